/*
 * Books a transfer between two stock accounts as an income record and an expense record in the
 * booking table, and reads and writes an account's start value as German text. book checks the
 * accounts and the amount, then saves the two halves through bookHalf in turn; when the second is
 * refused, it finds the first again by its storage slot and removes it through deleteSlot. Every
 * failure is reported through an optional error string.
 */
#include "bookkeeping/Transfers.h"

#include "core/Money.h"
#include "core/SettingsStore.h"
#include "core/Table.h"

namespace Transfers {

namespace {

// error may be null; the caller then only learns false.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Starts and saves one half; false (the half cancelled) when it is refused.
bool bookHalf(Table &bookings, const Transfer &t, qint64 amount, const QString &category, const QString &account,
              const QString &marker, QString *error)
{
    // appended, so the saved record is found again as the last stored one
    if (!bookings.append()) {
        setError(error, bookings.lastError());
        return false;
    }
    bookings.setDate(u"Datum", t.date);
    bookings.setString(u"Empfaenger/Absender", kUmbuchung);
    bookings.setString(u"Buchungstext", t.text);
    bookings.setMoney(u"Betrag", amount);
    bookings.setString(u"Kategorie", category);
    bookings.setString(u"Bestandskonto", account);
    bookings.setString(u"SollHaben", marker);
    // post fills error itself; cancelling afterwards drops the refused record so that it does not
    // stay pending.
    if (bookings.post(error))
        return true;
    bookings.cancel();
    return false;
}

// Deletes the record in slot through the rules, looking past a filter if need be.
void deleteSlot(Table &bookings, int slot)
{
    const bool wasFiltered = bookings.filtered();
    // Pass 0 searches the records the current view shows, pass 1 the same with the filter off; the
    // filter is set back however the search ends, and a slot found in neither pass is left alone.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < bookings.recordCount(); ++i) {
            if (bookings.viewSlot(i) == slot) {
                // If the cursor cannot be moved to the record, nothing is deleted.
                if (bookings.moveTo(i))
                    bookings.deleteRecord();
                bookings.setFiltered(wasFiltered);
                return;
            }
        }
        bookings.setFiltered(false);
    }
    bookings.setFiltered(wasFiltered);
}

} // namespace

bool book(Table &bookings, const Transfer &t, QString *error)
{
    if (error)
        error->clear();
    if (t.from.isEmpty() || t.to.isEmpty()) {
        setError(error, QStringLiteral("Bitte unter „von“ und „an“ je ein Bestandskonto auswählen."));
        return false;
    }
    qint64 amount = 0;
    if (!Money::parseGerman(t.amountText, &amount)) {
        setError(error, kBadAmountMessage);
        return false;
    }
    // Income half first: account t.to, category t.from, marker "E". A transfer from "Kasse" to
    // "Bank" makes an income on "Bank" with the category "Kasse".
    if (!bookHalf(bookings, t, amount, t.from, t.to, QStringLiteral("E"), error))
        return false;
    // Read right after the first save, while that record is still the last stored one; -1 when
    // nothing is stored.
    const int first = bookings.storedRowCount() > 0 ? bookings.storedSlot(bookings.storedRowCount() - 1) : -1;
    if (bookHalf(bookings, t, amount, t.to, t.from, QStringLiteral("A"), error))
        return true;
    // error keeps the message of the refused second half.
    if (first >= 0)
        deleteSlot(bookings, first);
    return false;
}

QString startValueText(const SettingsStore &settings, const QString &account)
{
    return Money::formatPlain(settings.readStartValue(account), false);
}

bool storeStartValue(SettingsStore &settings, const QString &account, const QString &text, QString *error)
{
    qint64 amount = 0;
    if (!Money::parseGerman(text, &amount)) {
        setError(error, kBadAmountMessage);
        return false;
    }
    if (!settings.writeStartValue(account, amount)) {
        setError(error, settings.lastError());
        return false;
    }
    return true;
}

QString filterAfter(int lastNumber)
{
    // filterAfter(41) yields Buchungsnummer > '41'.
    return QStringLiteral("Buchungsnummer > '") + QString::number(lastNumber) + QLatin1Char('\'');
}

} // namespace Transfers
