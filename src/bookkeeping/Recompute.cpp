/*
 * Recomputes every stock account's balance from its start value and the stored bookings, then
 * writes the results to the settings. computeBalances only reads: it collects the listed accounts,
 * then walks all stored rows whatever the current filter shows. SaldenNeu wraps it: it first
 * settles a pending edit, disconnects the database while the table is unfiltered and read,
 * reconnects, and then writes all balances in one settings batch, reporting any failure through
 * prompts.
 */
#include "bookkeeping/Recompute.h"

#include "bookkeeping/Balances.h"
#include "bookkeeping/BookingAccounts.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

#include <QHash>

namespace Recompute {

bool computeBalances(const Table &bookings, const SettingsStore &settings, std::vector<AccountBalance> *out,
                     QString *error)
{
    out->clear();
    // The value is the index into out, so a later spelling of the same account (say "Kasse" after
    // "kasse") adds to the first entry, and the first spelling is kept.
    QHash<QString, size_t> byName; // folded name -> entry
    for (const QString &name : BookingAccounts::load(settings, BookingAccounts::List::Stock)) {
        const QString key = name.toCaseFolded();
        if (byName.contains(key))
            continue;
        byName.insert(key, out->size());
        out->push_back({name, settings.readStartValue(name)});
    }
    // With a column missing no booking can be read; the start values alone are the result, and the
    // call still succeeds.
    const int fAccount = bookings.fieldIndex(u"Bestandskonto");
    const int fMarker = bookings.fieldIndex(u"SollHaben");
    const int fAmount = bookings.fieldIndex(u"Betrag");
    if (fAccount < 0 || fMarker < 0 || fAmount < 0)
        return true;
    for (int i = 0; i < bookings.storedRowCount(); ++i) {
        const RecordRef booking = bookings.record(bookings.storedSlot(i));
        const auto it = byName.constFind(booking.text(fAccount).toString().toCaseFolded());
        if (it == byName.constEnd())
            continue;
        AccountBalance &entry = (*out)[*it];
        const qint64 amount = booking.number(fAmount);
        // Any marker other than "E", an empty one included, subtracts: start 100, then E 50 and A
        // 20, gives 130.
        const int sign = booking.text(fMarker) == u"E" ? 1 : -1;
        if (!Balances::add(entry.balance, amount, sign)) {
            if (error)
                *error =
                    QStringLiteral(
                        "Der Kontostand von „%1“ kann nicht berechnet werden: Die Summe der Buchungen ist zu groß.")
                        .arg(entry.account);
            return false;
        }
    }
    return true;
}

bool SaldenNeu(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts)
{
    Table &bookings = *dm.ClientDataSet5;
    QString error;
    // An empty error means the booking rules refused the save and have already told the user, so
    // nothing is shown twice.
    if (!bookings.checkBrowseMode(&error)) {
        if (!error.isEmpty())
            prompts.error(error);
        return false; // the rules have said why the booking cannot be saved
    }
    dm.DisconnectDB();
    bookings.setFiltered(false);
    std::vector<AccountBalance> balances;
    const bool computed = computeBalances(bookings, settings, &balances, &error);
    // Reconnected before the result is checked, so a failed computation does not leave the
    // database disconnected.
    dm.ConnectDB();
    if (!computed) {
        prompts.error(error);
        return false;
    }
    settings.beginBatch();
    for (const AccountBalance &b : balances)
        settings.writeBalance(b.account, b.balance);
    if (!settings.endBatch()) {
        prompts.error(settings.lastError());
        return false;
    }
    prompts.information(kDoneMessage);
    return true;
}

} // namespace Recompute
