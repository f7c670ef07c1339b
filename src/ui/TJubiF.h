/*
 * Declares the birthday and anniversary dialog, which keeps its choices in a
 * MemberSelection::Birthdays and reaches its owner only through the openMember and print
 * callbacks.
 */
#pragma once

#include "members/MemberSelection.h"

#include <QDialog>

#include <array>
#include <functional>

class DataGrid;
class MemberColumns;
class Prompts;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataModule1;

// "Geburtstage und Jubiläen anzeigen": a filter on the member table while open.
class TJubiF : public QDialog
{
    Q_OBJECT
public:
    TJubiF(TDataModule1 &dm, MemberColumns &columns, Prompts &prompts, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // Run when a grid record is activated; left empty it does nothing.
    std::function<void()> openMember;
    // Printing the members shown; the button is enabled once set.
    void setPrint(std::function<void()> f);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onAnzeigen();

    MemberColumns &m_columns;
    Prompts &m_prompts;
    // Holds the choices between runs; the controls are read into it by onAnzeigen.
    MemberSelection::Birthdays m_sel;
    std::function<void()> m_print;

    QTabWidget *m_tabs = nullptr;
    QRadioButton *m_heute = nullptr;
    QRadioButton *m_monat = nullptr;
    QRadioButton *m_quartal = nullptr;
    // One box per anniversary index, in the order of MemberSelection::Birthdays::years; all are
    // set in the constructor.
    std::array<QCheckBox *, MemberSelection::Birthdays::kAnniversaries> m_boxes{};
    QGroupBox *m_boxGroup = nullptr;
    QRadioButton *m_eintritt = nullptr;
    QRadioButton *m_geburtstag = nullptr;
    QPushButton *m_bPrint = nullptr;
    DataGrid *m_grid = nullptr;
};
