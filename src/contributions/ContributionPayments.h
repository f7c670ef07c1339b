#pragma once

#include "contributions/PaymentPeriods.h"

#include <QString>
#include <QStringList>

class Table;
class TDataModule1;

// Recording paid periods, the list of members who have not paid, and the
// income booking prepared for a payment.
namespace ContributionPayments {

// "17 -  Anna Berg"
QString memberEntry(int id, const QString &vorname, const QString &nachname);
// The member number at the front of an entry; -1 when there is none.
int memberIdFromEntry(const QString &entry);

// Entries of the members in the table's current order and filter who have not
// paid the period (period ignored in yearly mode).
QStringList unpaidEntries(const Table &members, const Table &payments, int year, int period, PaymentPeriods::Mode mode);

// Filter text of the surname search: surname begins with the text.
QString surnameFilter(const QString &text);

// Stores one payment record (the unused period field 0). False with a German
// message when the period is missing or out of range, or when the member has
// already paid it (paid test); nothing is stored then.
bool recordPayment(Table &payments, int memberId, int year, int period, PaymentPeriods::Mode mode, QString *error);

// "Beitragszahlung 3 - 2022" or "Beitragszahlung 2022".
QString bookingText(PaymentPeriods::Mode mode, int period, int year);

// Makes the member current and starts the income booking for the payment:
// payer, today's date, text, category "Beiträge" and the amount of the
// member's class. The booking stays open (insert state) for the booking window.
bool prepareBooking(TDataModule1 &dm, int memberId, PaymentPeriods::Mode mode, int period, int year,
                    const QDate &today);

// The arrears filter: "ID<>1 and ID<>3" for the members of the view who have
// paid, in view order; empty when nobody has. One pass with cached look-ups.
QString arrearsFilter(const Table &members, const Table &payments, int year, int period, PaymentPeriods::Mode mode);

} // namespace ContributionPayments
