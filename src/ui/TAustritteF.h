#pragma once

#include "members/MemberSelection.h"

#include <QDialog>

#include <functional>

class DataGrid;
class MemberColumns;
class Prompts;
class QDateEdit;
class QPushButton;
class QRadioButton;
class TDataModule1;

// "Austritte anzeigen": the members who left in a period, as a filter on the
// member table while the window is open.
class TAustritteF : public QDialog
{
    Q_OBJECT
public:
    TAustritteF(TDataModule1 &dm, MemberColumns &columns, Prompts &prompts, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    std::function<void()> openMember;
    // Printing the members shown; the button is enabled once set.
    void setPrint(std::function<void()> f);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // runs a step of the rules and shows its dates and message
    void run(bool (MemberSelection::Leavers::*step)(QString *));

    MemberColumns &m_columns;
    Prompts &m_prompts;
    MemberSelection::Leavers m_sel;
    std::function<void()> m_print;

    QDateEdit *m_von = nullptr;
    QDateEdit *m_bis = nullptr;
    QRadioButton *m_jahr = nullptr;
    QPushButton *m_bPrint = nullptr;
    DataGrid *m_grid = nullptr;
};
