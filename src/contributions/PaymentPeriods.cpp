/*
 * Turns the Zahlungszeitraum setting into a mode and answers period questions about payment
 * records. It offers choices for the period and year boxes and the current period of a date.
 * isPaid checks for a record through the table's contains look-up on the mode's field list.
 * displayLines lists a member's records by walking every stored row.
 */
#include "contributions/PaymentPeriods.h"

#include "core/Table.h"

namespace PaymentPeriods {

Mode modeFromSetting(int value)
{
    // 1 gives Quarterly and 2 Yearly; any other value, such as 7, gives Monthly.
    switch (value) {
    case 1:
        return Quarterly;
    case 2:
        return Yearly;
    default:
        return Monthly;
    }
}

int quarterOf(const QDate &date)
{
    // Month 5 gives (5 - 1) / 3 + 1 = 2.
    return (date.month() - 1) / 3 + 1;
}

int currentPeriod(Mode mode, const QDate &today)
{
    switch (mode) {
    case Monthly:
        return today.month();
    case Quarterly:
        return quarterOf(today);
    case Yearly:
        break;
    }
    // Yearly gives 0, which isPaid ignores in that mode.
    return 0;
}

QStringList periodChoices(Mode mode)
{
    const int count = mode == Monthly ? 12 : mode == Quarterly ? 4 : 0;
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QString::number(i);
    return out;
}

QString periodCaption(Mode mode)
{
    return mode == Quarterly ? QStringLiteral("Quartal") : QStringLiteral("Monat");
}

QStringList yearChoices(int thisYear)
{
    QStringList out;
    // Inclusive on both ends, so 21 entries from thisYear - 15 to thisYear + 5.
    for (int y = thisYear - 15; y <= thisYear + 5; ++y)
        out << QString::number(y);
    return out;
}

bool isPaid(const Table &payments, int memberId, int year, int period, Mode mode)
{
    // cached exact-match indexes of the table: no scan per question
    switch (mode) {
    case Monthly:
        return payments.contains(QStringLiteral("Mitgliedsnummer;Jahr;Monat"),
                                 {Value::integer(memberId), Value::integer(year), Value::integer(period)});
    case Quarterly:
        return payments.contains(QStringLiteral("Mitgliedsnummer;Jahr;Quartal"),
                                 {Value::integer(memberId), Value::integer(year), Value::integer(period)});
    // Only member and year are looked up, so the period argument plays no part.
    case Yearly:
        return payments.contains(QStringLiteral("Mitgliedsnummer;Jahr"),
                                 {Value::integer(memberId), Value::integer(year)});
    }
    return false;
}

bool currentPeriodPaid(const Table &payments, int memberId, Mode mode, const QDate &today)
{
    return isPaid(payments, memberId, today.year(), currentPeriod(mode, today), mode);
}

QStringList displayLines(const Table &payments, int memberId, Mode mode)
{
    QStringList lines;
    const int fMember = payments.fieldIndex(u"Mitgliedsnummer");
    const int fYear = payments.fieldIndex(u"Jahr");
    // Only quarterly mode reads Quartal; yearly mode still needs a Monat field, or the list stays
    // empty.
    const int fPeriod = payments.fieldIndex(mode == Quarterly ? u"Quartal" : u"Monat");
    if (fMember < 0 || fYear < 0 || fPeriod < 0)
        return lines;
    for (int i = 0; i < payments.storedRowCount(); ++i) {
        const int slot = payments.storedSlot(i);
        // Records with a null member number are skipped before the number is compared.
        if (payments.isNull(slot, fMember) || payments.number(slot, fMember) != memberId)
            continue;
        const QString year = payments.slotValue(slot, fYear).toText();
        if (mode == Yearly)
            lines << year;
        else
            lines << payments.slotValue(slot, fPeriod).toText() + QStringLiteral(" - ") + year;
    }
    return lines;
}

} // namespace PaymentPeriods
