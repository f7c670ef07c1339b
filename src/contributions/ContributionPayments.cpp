/*
 * Functions for contribution payments: they build and parse member list entries, find which
 * members have paid a period through PaymentPeriods::isPaid, write payment records and start an
 * income booking. The booking amount comes from ContributionClasses::amountOf. All of them work on
 * tables passed in or held by TDataModule1 and keep no state of their own.
 */
#include "contributions/ContributionPayments.h"

#include "contributions/ContributionClasses.h"
#include "core/TDataModule1.h"
#include "core/Table.h"

namespace ContributionPayments {

QString memberEntry(int id, const QString &vorname, const QString &nachname)
{
    // Note the two spaces after the dash: 17, "Anna", "Berg" gives "17 -  Anna Berg".
    return QString::number(id) + QStringLiteral(" -  ") + vorname + QLatin1Char(' ') + nachname;
}

int memberIdFromEntry(const QString &entry)
{
    // Takes the text before the first space: "17 -  Anna Berg" gives "17" and so 17; an entry like
    // "Anna" fails toInt and gives -1.
    const QString head = entry.section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const int id = head.toInt(&ok);
    return ok ? id : -1;
}

QStringList unpaidEntries(const Table &members, const Table &payments, int year, int period, PaymentPeriods::Mode mode)
{
    QStringList out;
    const int fId = members.fieldIndex(u"ID");
    const int fVor = members.fieldIndex(u"Vorname");
    const int fNach = members.fieldIndex(u"Nachname");
    // Walks view positions, so the table's current filter and order apply; records with a null ID
    // are skipped.
    for (int pos = 0; pos < members.recordCount(); ++pos) {
        const int slot = members.viewSlot(pos);
        const Value id = members.slotValue(slot, fId);
        if (id.isNull())
            continue;
        if (!PaymentPeriods::isPaid(payments, id.toInt(), year, period, mode))
            out << memberEntry(id.toInt(), members.slotValue(slot, fVor).toText(),
                               members.slotValue(slot, fNach).toText());
    }
    return out;
}

QString surnameFilter(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''")); // O'Brien stays one name
    // The trailing asterisk makes it a prefix search: "Ber" gives "Nachname ='Ber*'".
    return QStringLiteral("Nachname ='") + quoted + QStringLiteral("*'");
}

bool recordPayment(Table &payments, int memberId, int year, int period, PaymentPeriods::Mode mode, QString *error)
{
    // In yearly mode no period is checked; any value passes.
    if (mode == PaymentPeriods::Monthly && (period < 1 || period > 12)) {
        if (error)
            *error = QStringLiteral("Bitte einen Monat (1 bis 12) auswählen.");
        return false;
    }
    if (mode == PaymentPeriods::Quarterly && (period < 1 || period > 4)) {
        if (error)
            *error = QStringLiteral("Bitte ein Quartal (1 bis 4) auswählen.");
        return false;
    }
    // the table has no key: a second record would count the same period twice
    if (PaymentPeriods::isPaid(payments, memberId, year, period, mode)) {
        if (error)
            *error = QStringLiteral("Der Beitrag für diesen Zeitraum ist für dieses Mitglied bereits gebucht.");
        return false;
    }
    // A failed append returns false without setting error.
    if (!payments.append())
        return false;
    payments.setInteger(u"Mitgliedsnummer", memberId);
    // Both period fields start at 0 and only the one the mode uses is overwritten: quarterly
    // period 3 stores Quartal 3 and Monat 0.
    payments.setInteger(u"Quartal", 0);
    payments.setInteger(u"Monat", 0);
    payments.setInteger(u"Jahr", year);
    if (mode == PaymentPeriods::Monthly)
        payments.setInteger(u"Monat", period);
    else if (mode == PaymentPeriods::Quarterly)
        payments.setInteger(u"Quartal", period);
    // post fills error itself; cancel drops the appended record so nothing is stored.
    if (!payments.post(error)) {
        payments.cancel();
        return false;
    }
    return true;
}

QString bookingText(PaymentPeriods::Mode mode, int period, int year)
{
    if (mode == PaymentPeriods::Yearly)
        return QStringLiteral("Beitragszahlung ") + QString::number(year);
    return QStringLiteral("Beitragszahlung ") + QString::number(period) + QStringLiteral(" - ") + QString::number(year);
}

bool prepareBooking(TDataModule1 &dm, int memberId, PaymentPeriods::Mode mode, int period, int year, const QDate &today)
{
    Table &members = *dm.ClientDataSet1;
    Table &bookings = *dm.ClientDataSet5;
    // When no member has that ID, false is returned and no booking is started.
    if (!members.locate(QStringLiteral("ID"), {Value::integer(memberId)}))
        return false;
    const QString payer = members.asString(u"Vorname") + QLatin1Char(' ') + members.asString(u"Nachname");
    // The member's Betrag field holds the class name, which is looked up below for the amount.
    const QString cls = members.asString(u"Betrag");
    if (!bookings.insert())
        return false;
    bookings.setString(u"Empfaenger/Absender", payer);
    bookings.setDate(u"Datum", today);
    bookings.setString(u"Buchungstext", bookingText(mode, period, year));
    bookings.setString(u"Kategorie", QStringLiteral("Beiträge"));
    // the first class of that name; without one the treasurer types the amount
    if (const auto amount = ContributionClasses::amountOf(*dm.classes(), cls))
        bookings.setMoney(u"Betrag", *amount);
    return true;
}

QString arrearsFilter(const Table &members, const Table &payments, int year, int period, PaymentPeriods::Mode mode)
{
    QStringList terms;
    const int fId = members.fieldIndex(u"ID");
    for (int pos = 0; pos < members.recordCount(); ++pos) {
        const Value id = members.slotValue(members.viewSlot(pos), fId);
        // Only members who have paid give a term, so the joined filter keeps the unpaid ones: IDs
        // 1, 2 and 3 with 1 and 3 paid give "ID<>1 and ID<>3".
        if (!id.isNull() && PaymentPeriods::isPaid(payments, id.toInt(), year, period, mode))
            terms << QStringLiteral("ID<>") + QString::number(id.toInt());
    }
    return terms.join(QStringLiteral(" and "));
}

} // namespace ContributionPayments
