/*
 * Builds the captions of the print dialog's field boxes and their ticks from the grid's column
 * mask, and turns ticked booking boxes into booking field names. The member captions come in
 * column order: 23 fixed entries with an empty one at index 22, then four free-field captions,
 * then two more, 29 in all, matching kMemberBoxes.
 */
#include "printing/PrintFields.h"

#include "core/MemberColumns.h"

namespace PrintFields {

QStringList memberCaptions(const QStringList &freeLabels)
{
    QStringList c = {
        QStringLiteral("Mitgliedsnr."),
        QStringLiteral("Anrede"),
        QStringLiteral("Vorname"),
        QStringLiteral("Nachname"),
        QStringLiteral("Strasse"),
        QStringLiteral("Land"),
        QStringLiteral("PLZ"),
        QStringLiteral("Ort"),
        QStringLiteral("Telefon 1"),
        QStringLiteral("Telefon 2"),
        QStringLiteral("Telefax"),
        QStringLiteral("e-Mail"),
        QStringLiteral("Geburtsdat."),
        QStringLiteral("Eintritt"),
        QStringLiteral("Austritt"),
        QStringLiteral("Geschlecht"),
        QStringLiteral("Status"),
        QStringLiteral("IBAN"),
        QStringLiteral("Kontoinh."),
        QStringLiteral("BIC"),
        QStringLiteral("Mandatsref."),
        QStringLiteral("Beitrag"),
        QString(),
    };
    // The free-field captions fill indices 23 to 26. value() yields an empty string past the
    // list's end, so a short or blank label list falls back to numbered captions; an empty third
    // label gives "Sonstiges 3".
    for (int n = 0; n < 4; ++n) {
        const QString label = freeLabels.value(n);
        c << (label.isEmpty() ? QStringLiteral("Sonstiges %1").arg(n + 1) : label);
    }
    c << QStringLiteral("Jubiläum") << QStringLiteral("Beitrag akt. bez.");
    return c;
}

std::array<bool, kMemberBoxes> memberTicksFromMask(qint32 visibleColumns)
{
    std::array<bool, kMemberBoxes> t{};
    // Index 22 is never ticked, whatever the mask says; every other box follows
    // MemberColumns::visible for that column.
    for (int c = 0; c < kMemberBoxes; ++c)
        t[size_t(c)] = c != 22 && MemberColumns::visible(visibleColumns, c);
    return t;
}

QStringList bookingCaptions()
{
    return {QStringLiteral("Buchungsnr."),  QStringLiteral("Datum"),        QStringLiteral("Empfänger"),
            QStringLiteral("Buchungstext"), QStringLiteral("Soll/Haben"),   QStringLiteral("Betrag"),
            QStringLiteral("Kategorie"),    QStringLiteral("Bestandskonto")};
}

QStringList bookingFieldNames(const std::array<bool, kBookingBoxes> &ticked)
{
    QStringList names;
    const QStringList &fields = MemberColumns::bookingFields();
    // Names keep column order; at() expects the booking field list to hold an entry for every
    // ticked index below kBookingBoxes.
    for (int c = 0; c < kBookingBoxes; ++c) {
        if (ticked[size_t(c)])
            names << fields.at(c);
    }
    return names;
}

} // namespace PrintFields
