/*
 * Declares the mass-deletion dialog, which owns a MassDeletion selection and the controls that
 * feed it. run() takes a pointer to any MassDeletion step with the bool(QString*) signature, so
 * buttons and date edits share one read, call and write-back path. m_filling marks that write-back
 * so it does not retrigger itself.
 */
#pragma once

#include "members/MemberSelection.h"
#include "ui/SelectionControls.h"

#include <QDialog>

#include <functional>
#include <memory>

class DataGrid;
class MemberColumns;
class Prompts;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TDataModule1;

// "Sammellöschen": shows members by conditions and an exit-date range and
// deletes exactly the members shown, after one question.
class TSammelloeschenF : public QDialog
{
    Q_OBJECT
public:
    TSammelloeschenF(TDataModule1 &dm, MemberColumns &columns, Prompts &prompts, QWidget *parent = nullptr);
    ~TSammelloeschenF() override;

    DataGrid *grid() const { return m_grid; }
    // Set by the owner; left empty, activating a grid row does nothing.
    std::function<void()> openMember;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readControls();
    void run(bool (MemberSelection::MassDeletion::*step)(QString *));
    void onLoeschen();

    MemberColumns &m_columns;
    Prompts &m_prompts;
    MemberSelection::MassDeletion m_sel;
    bool m_filling = false;

    std::unique_ptr<SelectionControls::ConditionRows> m_rows;
    QCheckBox *m_austrittsdatum = nullptr;
    QGroupBox *m_dateGroup = nullptr;
    QDateEdit *m_von = nullptr;
    QDateEdit *m_bis = nullptr;
    QPushButton *m_bLoeschen = nullptr;
    DataGrid *m_grid = nullptr;
};
