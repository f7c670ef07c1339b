#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

class SettingsStore;
class Table;

// Moving money between two stock accounts, and their start values.
namespace Transfers {

inline const QString kUmbuchung = QStringLiteral("Umbuchung");
inline const QString kBadAmountMessage =
    QStringLiteral("Bitte einen gültigen Betrag ohne Währung eingeben (z.B. 50,00).");

struct Transfer
{
    QString from;
    QString to;
    QString text;
    QDate date;
    QString amountText; // German, as typed
};

// Two bookings through the booking rules: income on `to` (category `from`),
// then expense on `from` (category `to`). The amount is checked before
// anything is started; if the second booking cannot be saved the first is
// deleted again, so no half transfer stays. False with a German message.
bool book(Table &bookings, const Transfer &transfer, QString *error);

// The start-value edit: "1234,50", two decimals, no thousands separator.
QString startValueText(const SettingsStore &settings, const QString &account);
// Parses text as a German amount and stores it as the account's start value.
// The balance stays until the next recomputation. False with a German message.
bool storeStartValue(SettingsStore &settings, const QString &account, const QString &text, QString *error);

// The filter that shows only bookings numbered after lastNumber.
QString filterAfter(int lastNumber);

} // namespace Transfers
