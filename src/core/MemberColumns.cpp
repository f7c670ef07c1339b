/*
 * Keeps the member column titles, which start as the default list and differ from it only where
 * the four free columns got labels through setLabels or SonstigesFelderSetzen. The field and
 * booking lists are built once per run and returned by reference. fields() and defaultTitles() run
 * parallel by index, 29 entries each, with field "Betrag" titled "Beitragsklasse"; the eight
 * booking fields and titles also pair by index.
 */
#include "core/MemberColumns.h"

#include "core/SettingsStore.h"

// Starting from the full default list gives setLabels the indexes 23 to 26 it writes to.
MemberColumns::MemberColumns() : m_titles(defaultTitles()) {}

const QStringList &MemberColumns::fields()
{
    // Built on the first call; the returned reference stays valid for the whole run.
    static const QStringList f = {
        QStringLiteral("ID"),
        QStringLiteral("Anrede"),
        QStringLiteral("Vorname"),
        QStringLiteral("Nachname"),
        QStringLiteral("Strasse"),
        QStringLiteral("Land"),
        QStringLiteral("PLZ"),
        QStringLiteral("Ort"),
        QStringLiteral("Telefon1"),
        QStringLiteral("Telefon2"),
        QStringLiteral("Telefax"),
        QStringLiteral("Email"),
        QStringLiteral("Geburtsdatum"),
        QStringLiteral("EintrittDatum"),
        QStringLiteral("AustrittDatum"),
        QStringLiteral("Geschlecht"),
        QStringLiteral("Status"),
        QStringLiteral("IBAN"),
        QStringLiteral("Kontoinhaber"),
        QStringLiteral("BIC"),
        QStringLiteral("Mandatsreferenz"),
        QStringLiteral("Betrag"),
        QStringLiteral("DTAUS"),
        QStringLiteral("Sonstiges1"),
        QStringLiteral("Sonstiges2"),
        QStringLiteral("Sonstiges3"),
        QStringLiteral("Sonstiges4"),
        QStringLiteral("Jubilaeum"),
        QStringLiteral("BeitragAktuellBezahlt"),
    };
    return f;
}

QStringList MemberColumns::defaultTitles()
{
    // A new list on each call, unlike the static lists, so the instance's copy can be changed
    // freely.
    return {
        QStringLiteral("ID"),
        QStringLiteral("Anrede"),
        QStringLiteral("Vorname"),
        QStringLiteral("Nachname"),
        QStringLiteral("Straße"),
        QStringLiteral("Land"),
        QStringLiteral("PLZ"),
        QStringLiteral("Ort"),
        QStringLiteral("Telefon 1"),
        QStringLiteral("Telefon 2"),
        QStringLiteral("Telefax"),
        QStringLiteral("e-Mail"),
        QStringLiteral("Geburtsdatum"),
        QStringLiteral("Eintrittsdatum"),
        QStringLiteral("Austrittsdatum"),
        QStringLiteral("Geschlecht"),
        QStringLiteral("Status"),
        QStringLiteral("IBAN"),
        QStringLiteral("Kontoinhaber"),
        QStringLiteral("BIC"),
        QStringLiteral("Mandatsreferenz"),
        QStringLiteral("Beitragsklasse"),
        QStringLiteral("DTAUS-Teilnahme"),
        QStringLiteral("Sonstiges 1"),
        QStringLiteral("Sonstiges 2"),
        QStringLiteral("Sonstiges 3"),
        QStringLiteral("Sonstiges 4"),
        QStringLiteral("Jubiläum"),
        QStringLiteral("Beitrag akt. bez."),
    };
}

const QStringList &MemberColumns::bookingFields()
{
    static const QStringList f = {
        QStringLiteral("Buchungsnummer"), QStringLiteral("Datum"),         QStringLiteral("Empfaenger/Absender"),
        QStringLiteral("Buchungstext"),   QStringLiteral("Sollhaben"),     QStringLiteral("Betrag"),
        QStringLiteral("Kategorie"),      QStringLiteral("Bestandskonto"),
    };
    return f;
}

const QStringList &MemberColumns::bookingTitles()
{
    static const QStringList t = {
        QStringLiteral("Nr."),          QStringLiteral("Datum"),         QStringLiteral("Empfänger/Absender"),
        QStringLiteral("Buchungstext"), QStringLiteral("E/A"),           QStringLiteral("Betrag"),
        QStringLiteral("Kategorie"),    QStringLiteral("Bestandskonto"),
    };
    return t;
}

QStringList MemberColumns::SonstigesFelderSetzen(SettingsStore &settings)
{
    QStringList labels;
    settings.beginBatch();
    for (int n = 1; n <= 4; ++n) {
        const QString label = settings.s(n); // "Sonstiges n" when empty
        // Writing the label back stores a filled-in default as well, so all four settings hold
        // text afterwards.
        settings.setS(n, label);
        labels << label;
    }
    settings.endBatch();
    // setLabels would also replace empty labels, but these are already filled.
    setLabels(labels);
    return labels;
}

void MemberColumns::setLabels(const QStringList &labels)
{
    // Labels beyond the fourth are ignored; with fewer than four, the remaining free columns keep
    // their titles.
    for (int n = 0; n < 4 && n < labels.size(); ++n) {
        const QString &l = labels.at(n);
        // n is zero-based: an empty first label becomes "Sonstiges 1" in column 23.
        m_titles[kFirstFree + n] = l.isEmpty() ? QStringLiteral("Sonstiges %1").arg(n + 1) : l;
    }
}
