#pragma once

#include <QDialog>

class BookingRules;
class DataGrid;
class Prompts;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class SettingsStore;
class TDataModule1;
class Table;

// "Bestandskonten": transfers between stock accounts and their start values.
// While open, the booking table shows only the bookings made since it opened.
class TBestandskontenF : public QDialog
{
    Q_OBJECT
public:
    static const QString kNoAccountsMessage;

    TBestandskontenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, BookingRules &rules,
                     QWidget *parent = nullptr);

    // What the menu entries call: with no stock account listed the message is
    // shown instead of the window.
    void openWindow();

    DataGrid *grid() const { return m_grid; }

    // Switches the booking filter off; after "Schließen" (not the frame)
    // recomputes all balances once the window is closed.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshBalances();
    void refreshStartValue();
    void onBBuchenClicked();
    void onBSpeichernClicked();

    TDataModule1 &m_dm;
    Table &m_bookings;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    BookingRules &m_rules;
    bool m_recomputeWanted = false;

    QListWidget *m_von = nullptr;
    QListWidget *m_an = nullptr;
    QLabel *m_vonSaldo = nullptr;
    QLabel *m_anSaldo = nullptr;
    QLineEdit *m_betrag = nullptr;
    QLineEdit *m_text = nullptr;
    QDateEdit *m_datum = nullptr;
    DataGrid *m_grid = nullptr;
    QListWidget *m_start = nullptr;
    QLineEdit *m_startwert = nullptr;
};
