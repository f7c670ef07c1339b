#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class RecordView;
class SettingsStore;
class Table;

// What the year-end statement says: per month or per year, the income and the
// expense categories with their sums, and the current balance of every stock
// account. Transfers (a stock account's name as category) are counted nowhere.
namespace YearEndSummary {

struct Entry
{
    QString name;
    qint64 sum = 0; // ten-thousandths, as booked (expenses positive)
};

struct Block
{
    QString label; // "3 / 2022" or "2022"
    // every name met so far, in the order first met; a name without
    // bookings in this period has the sum 0
    std::vector<Entry> income;
    std::vector<Entry> expense;
};

struct Balance
{
    QString account;
    qint64 amount = 0;
};

struct Statement
{
    bool monthly = false;
    std::vector<Block> blocks;
    std::vector<Balance> balances;
};

// "Monatsabschluss " or "Jahresabschluss " + label
QString heading(const Statement &s, const Block &b);
QString continuationHeading(const Statement &s, const Block &b);

// The blocks of the bookings dated from von to bis, taken in the view's order
// (booking number): a booking dated on or after the start of the next period
// closes the current block (and any empty one between); one dated before the
// current period counts in the current one. stockAccounts names the transfers.
Statement compute(const Table &bookings, const RecordView &view, const QDate &von, const QDate &bis, bool monthly,
                  const QStringList &stockAccounts);

// The stored balance of every stock account, in list order.
std::vector<Balance> currentBalances(SettingsStore &settings);

} // namespace YearEndSummary
