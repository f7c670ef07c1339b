#pragma once

#include <QDialog>

class QPlainTextEdit;

// "E-Mail-Verarbeitung abgeschlossen": the summary of a newsletter run.
class TEMailAbschlussF : public QDialog
{
    Q_OBJECT
public:
    explicit TEMailAbschlussF(QWidget *parent = nullptr);

    // Shows the text modally.
    void showText(const QString &text);
    QString text() const;

private:
    QPlainTextEdit *m_memo = nullptr;
};
