#pragma once

#include "contributions/ContributionClasses.h"

#include <QDialog>

class DataGrid;
class Prompts;
class QLineEdit;
class QPushButton;
class TDataModule1;
class Table;

// "Beitragsklassen": the user keeps the contribution classes. Loads the class
// table when built and again at every opening, writes it when closed, and
// holds the class-table rules for the whole run.
class TBeitragsklassenF : public QDialog
{
    Q_OBJECT
public:
    TBeitragsklassenF(TDataModule1 &dm, Prompts &prompts, QWidget *parent = nullptr);
    ~TBeitragsklassenF() override;

    Table &classes() const;
    DataGrid *grid() const { return m_grid; }
    ContributionClasses &rules() { return m_rules; }

    // Closing (button, frame, Escape) asks about a pending change first and
    // stays open on Cancel or when the change cannot be saved.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    // Fills the edits from the record; a record being edited keeps what was typed.
    void showRecord(bool force = false);
    void updateButtons();
    // Puts the record into insert or edit state for a change the user types.
    bool beginChange();
    bool save();
    bool hasChanges() const;
    bool amountAcceptable();

    void onBNeuClicked();
    void onBSpeichernClicked();
    void onBLoeschenClicked();
    void onNameEdited(const QString &text);
    void onBeitragEdited(const QString &text);

    TDataModule1 &m_dm;
    Prompts &m_prompts;
    ContributionClasses m_rules;
    DataGrid *m_grid;
    QLineEdit *m_name;
    QLineEdit *m_beitrag;
    QPushButton *m_neu;
    QPushButton *m_speichern;
    QPushButton *m_loeschen;
    QPushButton *m_prior;
    QPushButton *m_next;
    // The amount edit holds text that is no amount; the record must not be saved.
    bool m_amountInvalid = false;
};
