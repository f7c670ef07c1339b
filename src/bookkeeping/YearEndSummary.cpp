/*
 * Builds the data of the year-end statement from a view of the booking table and the stored
 * balances. compute walks the view once. It feeds income and expense amounts into two CategoryList
 * objects and cuts a Block each time a booking falls into a later period. The lists keep their
 * names across blocks and only their sums are reset, so every block lists every category met so
 * far. currentBalances adds the stored balance of each listed stock account, and the headings only
 * prefix a block's label.
 */
#include "bookkeeping/YearEndSummary.h"

#include "bookkeeping/Balances.h"
#include "bookkeeping/BookingAccounts.h"
#include "core/Table.h"

#include <unordered_map>

namespace YearEndSummary {

namespace {

// One of the two category lists: names in the order first met, sums per period.
class CategoryList
{
public:
    void add(const QString &name, qint64 amount, const QStringList &stockAccounts)
    {
        // A name already listed keeps adding across periods; the stock-account test below is
        // needed only once, because no stock-account name ever enters the index.
        const auto it = m_index.find(name);
        if (it != m_index.end()) {
            m_entries[it->second].sum += amount;
            return;
        }
        // Transfers carry a stock account's name as category and are skipped; the match is
        // case-sensitive, so "bank" still counts when the account is "Bank".
        if (stockAccounts.contains(name, Qt::CaseSensitive))
            return;
        // The stored index is the entry's position, which stays valid because entries are only
        // appended.
        m_index.emplace(name, m_entries.size());
        m_entries.push_back({name, amount});
    }
    const std::vector<Entry> &entries() const { return m_entries; }
    void resetSums()
    {
        for (Entry &e : m_entries)
            e.sum = 0;
    }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<QString, size_t> m_index;
};

QDate periodStart(const QDate &d, bool monthly)
{
    return monthly ? QDate(d.year(), d.month(), 1) : QDate(d.year(), 1, 1);
}

QString label(const QDate &start, bool monthly)
{
    return monthly ? QStringLiteral("%1 / %2").arg(start.month()).arg(start.year()) : QString::number(start.year());
}

} // namespace

QString heading(const Statement &s, const Block &b)
{
    return (s.monthly ? QStringLiteral("Monatsabschluss ") : QStringLiteral("Jahresabschluss ")) + b.label;
}

QString continuationHeading(const Statement &s, const Block &b)
{
    return (s.monthly ? QStringLiteral("Monatsabschluss (Fortsetzung) ")
                      : QStringLiteral("Jahresabschluss (Fortsetzung) ")) +
        b.label;
}

Statement compute(const Table &bookings, const RecordView &view, const QDate &von, const QDate &bis, bool monthly,
                  const QStringList &stockAccounts)
{
    Statement s;
    s.monthly = monthly;
    const int fDate = bookings.fieldIndex(u"Datum");
    const int fMarker = bookings.fieldIndex(u"SollHaben");
    const int fAmount = bookings.fieldIndex(u"Betrag");
    const int fCategory = bookings.fieldIndex(u"Kategorie");

    CategoryList income, expense;
    // With von invalid no booking is read, and the single block is labelled after this fallback
    // date.
    QDate current = von.isValid() ? periodStart(von, monthly) : QDate(1899, 12, 1);
    const auto advance = [monthly](const QDate &d) { return monthly ? d.addMonths(1) : d.addYears(1); };
    // Monthly from 15.03.2022: current is 01.03.2022 and next is 01.04.2022.
    QDate next = advance(current);
    // Copies the current entries into a new block, zeroes the sums and moves both bounds one
    // period on.
    const auto close = [&]() {
        s.blocks.push_back({label(current, monthly), income.entries(), expense.entries()});
        income.resetSums();
        expense.resetSums();
        current = next;
        next = advance(current);
    };

    if (fDate >= 0 && fMarker >= 0 && fAmount >= 0 && fCategory >= 0 && von.isValid() && bis.isValid()) {
        const qint64 first = von.toJulianDay(), last = bis.toJulianDay();
        for (int i = 0; i < view.count(); ++i) {
            const RecordRef rec = view.record(i);
            if (rec.isNull(fDate))
                continue;
            // The date is compared as a Julian day number, like von and bis.
            const qint64 day = rec.number(fDate);
            if (day < first || day > last)
                continue;
            // A booking on 10.05.2022 while current is March closes March, then April with all
            // sums zero, and then counts in May.
            while (day >= next.toJulianDay())
                close();
            // Markers other than "E" and "A" count in neither list.
            const QStringView marker = rec.text(fMarker);
            if (marker == u"E")
                income.add(rec.text(fCategory).toString(), rec.number(fAmount), stockAccounts);
            else if (marker == u"A")
                expense.add(rec.text(fCategory).toString(), rec.number(fAmount), stockAccounts);
        }
    }
    // The open block is always added, so the statement has at least one block even with no
    // bookings.
    s.blocks.push_back({label(current, monthly), income.entries(), expense.entries()});
    return s;
}

std::vector<Balance> currentBalances(SettingsStore &settings)
{
    std::vector<Balance> out;
    const Balances store(settings);
    // Unlike computeBalances, this does not merge names: a name listed twice appears twice here.
    for (const QString &account : BookingAccounts::load(settings, BookingAccounts::List::Stock))
        out.push_back({account, store.balance(account)});
    return out;
}

} // namespace YearEndSummary
