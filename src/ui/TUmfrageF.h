#pragma once

#include <QDialog>

class Prompts;
class QComboBox;
class QPlainTextEdit;

// The feedback survey: a few questions whose answers go out as an e-mail
// through the user's mail program.
class TUmfrageF : public QDialog
{
    Q_OBJECT
public:
    explicit TUmfrageF(Prompts &prompts, QWidget *parent = nullptr);
    QString mailBody() const;

private:
    void onBSendenClicked();

    Prompts &m_prompts;
    QComboBox *m_rating;
    QComboBox *m_use;
    QPlainTextEdit *m_wishes;
};
