#pragma once

#include "members/MemberSelection.h"
#include "ui/SelectionControls.h"

#include <QDialog>

#include <functional>
#include <memory>

class DataGrid;
class MemberColumns;
class Prompts;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TDataModule1;

// "Mitglieder auswerten": narrows and orders the member register; what it
// leaves on the member table is the selection the windows opened from here use.
class TMitgliederAuswertenF : public QDialog
{
    Q_OBJECT
public:
    TMitgliederAuswertenF(TDataModule1 &dm, MemberColumns &columns, Prompts &prompts, QWidget *parent = nullptr);
    ~TMitgliederAuswertenF() override;

    DataGrid *grid() const { return m_grid; }
    // The member window on the current member, the birthday window.
    std::function<void()> openMember;
    std::function<void()> openBirthdays;
    // Printing and mailing the selection; the buttons are enabled once set.
    void setPrint(std::function<void()> f);
    void setMail(std::function<void()> f);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readControls();
    void showDates();
    void followDateCondition();
    void onAnzeigen();
    void onAlleDaten();

    TDataModule1 &m_dm;
    MemberColumns &m_columns;
    Prompts &m_prompts;
    MemberSelection::Evaluation m_sel;
    std::function<void()> m_print;
    std::function<void()> m_mail;

    std::unique_ptr<SelectionControls::ConditionRows> m_rows;
    QComboBox *m_sort1 = nullptr;
    QComboBox *m_sort2 = nullptr;
    QRadioButton *m_eintritt = nullptr;
    QRadioButton *m_geburt = nullptr;
    QRadioButton *m_austrittLeer = nullptr;
    QRadioButton *m_aus = nullptr;
    QGroupBox *m_dateBox = nullptr;
    QDateEdit *m_von = nullptr;
    QDateEdit *m_bis = nullptr;
    QPushButton *m_bPrint = nullptr;
    QPushButton *m_bMail = nullptr;
    DataGrid *m_grid = nullptr;
};
