#pragma once

#include "contributions/ContributionClasses.h"

#include <QDialog>

class DataGrid;
class QHBoxLayout;
class Prompts;
class QLineEdit;
class QPushButton;
class RecordBinder;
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
    void buildNavigator();
    QHBoxLayout *buildButtons();
    void load();
    // Fills the edits from the record; a record being edited keeps what was typed.
    void showRecord();
    void updateButtons();
    bool save();
    bool hasChanges() const;

    void onBNeuClicked();
    void onBSpeichernClicked();
    void onBLoeschenClicked();

    TDataModule1 &m_dm;
    Prompts &m_prompts;
    ContributionClasses m_rules;
    RecordBinder *m_binder;
    DataGrid *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_beitrag = nullptr;
    QWidget *m_navigator = nullptr;
    QPushButton *m_neu = nullptr;
    QPushButton *m_speichern = nullptr;
    QPushButton *m_loeschen = nullptr;
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
};
