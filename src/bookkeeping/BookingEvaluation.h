#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class RecordView;
class SettingsStore;
class Table;

// "Buchungen auswerten": narrows the shared booking table by text, category,
// sender or recipient, stock account and a date range, and sums what it shows.
// Plain rules; the window only reads its inputs into them.
namespace BookingEvaluation {

// Earliest and latest booking date of all bookings. Without any dated
// booking: 25.11.4637 and 30.12.1899 (the empty range).
struct DateRange
{
    QDate earliest;
    QDate latest;
};
DateRange dateRange(const Table &bookings);

struct Inputs
{
    QString buchungstext;
    QString kategorie;
    QString empfAbs;
    QString bestandskonto;
    QDate von;
    QDate bis;
};

// The filter expression of the inputs: each non-empty input as a quoted
// literal (an apostrophe doubled, so "Müller's Laden" is found), joined by
// " and ", then the date range.
QString expression(const Inputs &inputs);

// Income minus expenses in ten-thousandths: every booking whose marker is not
// "A" counts as income (an empty marker too).
qint64 balance(const Table &bookings); // the table's current view
qint64 balance(const Table &bookings, const RecordView &view);
// "Summe: 1.234,50 €"
QString sumText(qint64 balance);

// The income categories followed by the expense categories.
QStringList categoryChoices(const SettingsStore &settings);

// An independent view that follows the table's current order and filter, for
// readers that must not move the shared cursor (printing).
void followView(RecordView &view, const Table &bookings);

class Evaluation
{
public:
    explicit Evaluation(Table &bookings) : m_bookings(bookings) {}

    Inputs inputs;

    // Von and Bis at the earliest and latest booking date, both remembered.
    void onShow();
    // The period choices set the two dates only.
    void aktuellenMonat();
    void aktuellesQuartal();
    void aktuellesJahr();
    void alleDaten();
    const DateRange &remembered() const { return m_range; }

    // The filter on the booking table (case-insensitive, switched on) and its
    // balance. False with a German message when the expression is refused;
    // the previous view then stays.
    bool Anzeigen(qint64 *balance, QString *error);
    // Filtering off.
    void AlleDaten();
    void onClose();

private:
    Table &m_bookings;
    DateRange m_range;
};

} // namespace BookingEvaluation
