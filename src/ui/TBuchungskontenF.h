#pragma once

#include "bookkeeping/BookingAccounts.h"

#include <QDialog>

class Prompts;
class QLineEdit;
class QListWidget;
class SettingsStore;

// "Buchungskonten": the income and expense categories and the stock accounts
// side by side. Every change is stored at once.
class TBuchungskontenF : public QDialog
{
    Q_OBJECT
public:
    TBuchungskontenF(SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Column
    {
        BookingAccounts::List list;
        QListWidget *names = nullptr;
        QLineEdit *edit = nullptr;
    };

    void load(Column &c);
    void onHinzufuegenClicked(Column &c);
    void onLoeschenClicked(Column &c);

    SettingsStore &m_settings;
    Prompts &m_prompts;
    Column m_columns[3];
};
