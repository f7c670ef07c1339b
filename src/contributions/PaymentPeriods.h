#pragma once

#include <QDate>
#include <QStringList>

class Table;

// Payment-period mode (settings value Zahlungszeitraum) and the questions
// asked of the payment records.
namespace PaymentPeriods {

enum Mode { Monthly = 0, Quarterly = 1, Yearly = 2 };

// Unknown values count as monthly.
Mode modeFromSetting(int value);
int quarterOf(const QDate &date);
// The period number today falls in: month, quarter, or 0 for yearly.
int currentPeriod(Mode mode, const QDate &today);

// What the period boxes offer: the months "1" … "12", the quarters "1" … "4",
// nothing for yearly; and their caption, "Monat" or "Quartal".
QStringList periodChoices(Mode mode);
QString periodCaption(Mode mode);
// The years offered for payments and arrears: fifteen back, five ahead.
QStringList yearChoices(int thisYear);

// True if payments holds a record for member id in that year and period.
// Yearly: any record of the member in that year counts.
bool isPaid(const Table &payments, int memberId, int year, int period, Mode mode);
bool currentPeriodPaid(const Table &payments, int memberId, Mode mode, const QDate &today);

// One line per payment record of the member, in table order:
// "3 - 2022" (month or quarter and year) or "2022" (yearly).
QStringList displayLines(const Table &payments, int memberId, Mode mode);

} // namespace PaymentPeriods
