#pragma once

#include "bookkeeping/BookingEvaluation.h"

#include <QDialog>

#include <functional>

class DataGrid;
class Prompts;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SettingsStore;
class TDataModule1;

// "Buchungen auswerten": narrows the shared booking table by text, category,
// sender or recipient, stock account and dates, and shows the balance of what
// it shows. While it is open every reader of the booking table sees that view.
class TBuchungenAuswertenF : public QDialog
{
    Q_OBJECT
public:
    TBuchungenAuswertenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // The booking window on the booking double-clicked.
    std::function<void()> openBooking;
    // Printing the bookings shown; the button is enabled when it is set as
    // the window opens.
    std::function<void()> printBookings;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showDates();
    void onAnzeigen();

    SettingsStore &m_settings;
    Prompts &m_prompts;
    BookingEvaluation::Evaluation m_eval;

    QLineEdit *m_text = nullptr;
    QLineEdit *m_empfAbs = nullptr;
    QComboBox *m_kategorie = nullptr;
    QComboBox *m_konto = nullptr;
    QDateEdit *m_von = nullptr;
    QDateEdit *m_bis = nullptr;
    QRadioButton *m_alle = nullptr;
    QLabel *m_summe = nullptr;
    QPushButton *m_bPrint = nullptr;
    DataGrid *m_grid = nullptr;
};
