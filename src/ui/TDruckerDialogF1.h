#pragma once

#include "bookkeeping/BookingEvaluation.h"

#include <QDialog>

#include <functional>

class Prompts;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class SettingsStore;
class Table;
class TDataModule1;
namespace YearEndSummary {
struct Statement;
}

// "Jahresabschluss drucken": title, date range and periods of the year-end
// statement; "Vorschau" shows it and closes the dialog.
class TDruckerDialogF1 : public QDialog
{
    Q_OBJECT
public:
    TDruckerDialogF1(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);

    // The statement of the dialog's choices as "Vorschau" computes it.
    YearEndSummary::Statement statement() const;
    // Shows the preview; by default the preview window, modally.
    std::function<void(const YearEndSummary::Statement &, const QString &title)> showPreview;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showDates();
    void onVorschau();

    Table &m_bookings;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    BookingEvaluation::Evaluation m_dates;

    QLabel *m_printer = nullptr;
    QLineEdit *m_title = nullptr;
    QDateEdit *m_von = nullptr;
    QDateEdit *m_bis = nullptr;
    QRadioButton *m_alle = nullptr;
    QCheckBox *m_kategorie = nullptr;
    QRadioButton *m_monatsweise = nullptr;
    QRadioButton *m_jahresweise = nullptr;
};
