#pragma once

#include <QDialog>

class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QTextDocument;
class TDataModule1;

// "Serienbrief drucken": prints the letter once for every member whose number
// lies between the members chosen in "von" and "bis".
class TTextDruckerDialogF : public QDialog
{
    Q_OBJECT
public:
    TTextDruckerDialogF(TDataModule1 &dm, Prompts &prompts, QWidget *parent = nullptr);

    // Opens the dialog for a letter; onlyFirst ticks "nur 1. Mitglied drucken".
    int openFor(const QTextDocument &letter, bool onlyFirst);
    bool onlyFirst() const;
    void setOnlyFirst(bool on);

    // The member numbers the two choosers bound (0 to 65535).
    static quint16 boundOf(const QString &entry);

    // "Drucken": the letters in the print preview, where they are printed or
    // saved as one PDF. False when there was nothing to print.
    bool printLetters();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyOnlyFirst();

    TDataModule1 &m_dm;
    Prompts &m_prompts;
    const QTextDocument *m_letter = nullptr;
    QLabel *m_printerLabel = nullptr;
    QComboBox *m_from = nullptr;
    QComboBox *m_to = nullptr;
    QLabel *m_fromLabel = nullptr;
    QLabel *m_toLabel = nullptr;
    QCheckBox *m_onlyFirst = nullptr;
};
