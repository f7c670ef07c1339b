#pragma once

#include "exchange/MemberImport.h"

#include <QDialog>

class ImportGridModel;
class MemberColumns;
class Prompts;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class TDataModule1;

// "Daten importieren": a delimited text file into new members. Page one
// reads the file into the preview, page two assigns file columns to member
// fields and runs the import. Made anew for every opening.
class TImportF : public QDialog
{
    Q_OBJECT
public:
    TImportF(TDataModule1 &dm, const MemberColumns &columns, Prompts &prompts, QWidget *parent = nullptr);

    const MemberImport::Assignment &assignment() const { return m_assignment; }
    const MemberImport::Result &lastResult() const { return m_result; }

private:
    QChar separator() const;
    QChar qualifier() const;
    void readFile();
    void onBDurchsuchenClicked();
    void onOptionChanged();
    void onTitelzeileToggled();
    void onBWeiterClicked();
    void onBPfeilClicked();
    void onBZuordnungLoeschenClicked();
    void onBOKClicked();
    QString columnName(int column) const;

    TDataModule1 &m_dm;
    Prompts &m_prompts;
    std::vector<ImportField> m_fields;
    MemberImport::Assignment m_assignment;
    MemberImport::Result m_result;

    QStackedWidget *m_pages;
    QLineEdit *m_quelldatei;
    QButtonGroup *m_separators;
    QButtonGroup *m_qualifiers;
    QCheckBox *m_titelzeile;
    ImportGridModel *m_preview;
    QTableView *m_previewView;
    QPushButton *m_weiter;
    QPushButton *m_schliessen;
    QTableWidget *m_left;
    QTableWidget *m_right;
    QLabel *m_warten;
    QPushButton *m_ok;
    QPushButton *m_schliessen2;
};
