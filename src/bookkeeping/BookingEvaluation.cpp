/*
 * Evaluates the booking table for the evaluation window: it finds the date range of all stored
 * bookings, builds a filter expression from the inputs, and sums signed amounts over the filtered
 * view. Evaluation holds the inputs; onShow remembers the range and sets the dates to it. Anzeigen
 * applies the expression to the shared table and sums the visible records. AlleDaten and onClose
 * switch filtering off again. followView copies the table's order and filter into a separate view
 * so it can be read without moving the shared cursor.
 */
#include "bookkeeping/BookingEvaluation.h"

#include "bookkeeping/BookingAccounts.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "core/Table.h"
#include "members/MemberSelection.h"

#include <limits>

namespace BookingEvaluation {

namespace {

// The amount with the sign of its marker: only "A" subtracts.
qint64 signedAmount(const RecordRef &rec, int fMarker, int fAmount)
{
    const qint64 amount = rec.number(fAmount);
    return rec.text(fMarker) == u"A" ? -amount : amount;
}

} // namespace

DateRange dateRange(const Table &bookings)
{
    // Without a Datum field no booking is dated and the empty range is returned.
    const int f = bookings.fieldIndex(u"Datum");
    // Starting at the extremes lets the first dated booking set both bounds.
    qint64 low = std::numeric_limits<qint64>::max();
    qint64 high = std::numeric_limits<qint64>::min();
    bool any = false;
    if (f >= 0) {
        // Walks every stored row, filtered or not, unlike balance, which walks the current view.
        for (int i = 0; i < bookings.storedRowCount(); ++i) {
            const RecordRef rec = bookings.record(bookings.storedSlot(i));
            if (rec.isNull(f))
                continue;
            const qint64 day = rec.number(f);
            low = std::min(low, day);
            high = std::max(high, day);
            any = true;
        }
    }
    if (!any)
        return {MemberSelection::MassDeletion::noEarliest(), MemberSelection::MassDeletion::noLatest()};
    // The stored day number is read as a Julian day.
    return {QDate::fromJulianDay(low), QDate::fromJulianDay(high)};
}

QString expression(const Inputs &in)
{
    QStringList clauses;
    const auto add = [&clauses](const QString &field, const QString &value) {
        if (!value.isEmpty())
            clauses << field + QStringLiteral(" = ") + MemberSelection::quoted(value);
    };
    add(QStringLiteral("Buchungstext"), in.buchungstext);
    add(QStringLiteral("Kategorie"), in.kategorie);
    add(QStringLiteral("[Empfaenger/Absender]"), in.empfAbs);
    add(QStringLiteral("Bestandskonto"), in.bestandskonto);
    // The date clause is always added, so inputs with only Kategorie "Miete" give "Kategorie =
    // 'Miete' and Datum >= '…' and Datum <= '…'".
    clauses << QStringLiteral("Datum >= '") + MemberSelection::germanDate(in.von) + QStringLiteral("' and Datum <= '") +
            MemberSelection::germanDate(in.bis) + QLatin1Char('\'');
    return clauses.join(QStringLiteral(" and "));
}

qint64 balance(const Table &bookings)
{
    const int fMarker = bookings.fieldIndex(u"SollHaben");
    const int fAmount = bookings.fieldIndex(u"Betrag");
    if (fMarker < 0 || fAmount < 0)
        return 0;
    qint64 sum = 0;
    // recordCount and viewSlot follow the table's current filter, so only visible bookings are
    // summed.
    for (int i = 0; i < bookings.recordCount(); ++i)
        sum += signedAmount(bookings.record(bookings.viewSlot(i)), fMarker, fAmount);
    return sum;
}

qint64 balance(const Table &bookings, const RecordView &view)
{
    const int fMarker = bookings.fieldIndex(u"SollHaben");
    const int fAmount = bookings.fieldIndex(u"Betrag");
    if (fMarker < 0 || fAmount < 0)
        return 0;
    qint64 sum = 0;
    for (int i = 0; i < view.count(); ++i)
        sum += signedAmount(view.record(i), fMarker, fAmount);
    return sum;
}

QString sumText(qint64 balance)
{
    return QStringLiteral("Summe: ") + Money::format(balance);
}

QStringList categoryChoices(const SettingsStore &settings)
{
    return BookingAccounts::load(settings, BookingAccounts::List::Income) +
        BookingAccounts::load(settings, BookingAccounts::List::Expense);
}

void followView(RecordView &view, const Table &bookings)
{
    view.setOrder(bookings.indexFieldNames());
    // An unfiltered table, or a filter the view refuses, leaves the view unfiltered rather than
    // keeping an old filter.
    if (!bookings.filtered() || !view.setFilter(bookings.filter(), bookings.filterCaseInsensitive()))
        view.setFilter(QString());
    // update runs after both order and filter are set, so the view is rebuilt once with both.
    view.update();
}

void Evaluation::onShow()
{
    // Recomputed on each show, so bookings added meanwhile widen the range.
    m_range = dateRange(m_bookings);
    alleDaten();
}

void Evaluation::aktuellenMonat()
{
    const MemberSelection::Period p = MemberSelection::currentMonth(Clock::current().today());
    inputs.von = p.from;
    inputs.bis = p.to;
}

void Evaluation::aktuellesQuartal()
{
    const MemberSelection::Period p = MemberSelection::currentQuarter(Clock::current().today());
    inputs.von = p.from;
    inputs.bis = p.to;
}

void Evaluation::aktuellesJahr()
{
    const MemberSelection::Period p = MemberSelection::currentYear(Clock::current().today());
    inputs.von = p.from;
    inputs.bis = p.to;
}

void Evaluation::alleDaten()
{
    inputs.von = m_range.earliest;
    inputs.bis = m_range.latest;
}

bool Evaluation::Anzeigen(qint64 *sum, QString *error)
{
    // On refusal the table is left as it was and nothing is summed.
    if (!MemberSelection::apply(m_bookings, expression(inputs), nullptr, error))
        return false;
    m_bookings.disableControls();
    // Sums over the view the expression just applied.
    const qint64 b = balance(m_bookings);
    m_bookings.enableControls();
    if (sum)
        *sum = b;
    return true;
}

void Evaluation::AlleDaten()
{
    // Filtering off is the only step here; the inputs and the remembered range stay.
    m_bookings.setFiltered(false);
}

void Evaluation::onClose()
{
    // Closing the window leaves the shared table unfiltered for other users.
    m_bookings.setFiltered(false);
}

} // namespace BookingEvaluation
