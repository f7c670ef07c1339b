#pragma once

#include "exchange/MemberImport.h"

#include <QDialog>

class ImportGridModel;
class Prompts;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTableView;
class QTableWidget;
class TDataModule1;

// "Importassistent für Mitgliederdaten": members from a workbook, an Access
// database or a text file. Step one chooses and previews the source (one
// column per record), step two assigns source fields to member fields and
// imports. Made once; the assignments stay while the program runs.
class TWizzardF : public QDialog
{
    Q_OBJECT
public:
    TWizzardF(TDataModule1 &dm, Prompts &prompts, QWidget *parent = nullptr);

    const MemberImport::Assignment &assignment() const { return m_assignment; }
    const MemberImport::Result &lastResult() const { return m_result; }

private:
    QChar separator() const;
    void readSource();
    void onBDurchsuchenClicked();
    void onTableChosen();
    void onBWeiterClicked();
    void onBPfeilClicked();
    void onBXClicked();
    void onBZurueckClicked();
    void onBAbschlussClicked();
    void showAssignment(int field);

    TDataModule1 &m_dm;
    Prompts &m_prompts;
    std::vector<ImportField> m_fields;
    MemberImport::Assignment m_assignment;
    MemberImport::Result m_result;
    QString m_table; // the chosen sheet or table
    bool m_filling = false;

    QStackedWidget *m_pages;
    QLineEdit *m_quelle;
    QListWidget *m_tables;
    QButtonGroup *m_separators;
    QCheckBox *m_feldbezeichner;
    ImportGridModel *m_preview;
    QTableView *m_previewView;
    QTableWidget *m_left;
    ImportGridModel *m_sourceCopy;
    QTableView *m_right;
};
