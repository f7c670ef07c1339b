/*
 * Builds a demo club's data folder: the data module creates the empty tables, fillTables fills
 * them with fixed contribution classes, members, monthly payments and bookings and saves them, and
 * fillSettings writes balances, lists and club details to the settings store. create runs these
 * three steps in that order and stops at the first failure, leaving its message in error. The
 * bookings and payments all fall in kYear, and now gives a fixed moment in that year.
 * writeImportFile writes a separate semicolon-separated member list for trying out the import.
 */
#include "DemoClub.h"

#include "core/Datapacket.h"
#include "core/Money.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "sepa/BankArithmetic.h"

#include <QFile>
#include <QMap>

namespace {

// The one year shared by the bookings, the payment records and now().
constexpr int kYear = 2026;

struct Member
{
    const char16_t *anrede, *vorname, *nachname, *strasse, *plz, *ort, *telefon, *email;
    QDate geboren, eingetreten, ausgetreten;
    const char16_t *status, *klasse, *abteilung;
    qint64 bankCode;
    const char *account;
    bool sepa;
    // Payment records are made for months 1 through this number; 0 would make none.
    int paidUpTo; // months of this year paid
};

struct Bank
{
    qint64 code;
    const char16_t *name, *bic;
};

// Looked up by code for each member; every member's bankCode below appears here.
const Bank kBanks[] = {{37050198, u"Sparkasse KölnBonn", u"COLSDE33XXX"},
                       {37060590, u"Sparda-Bank West", u"GENODED1SPK"},
                       {37040044, u"Commerzbank Köln", u"COBADEFFXXX"},
                       {37010050, u"Postbank", u"PBNKDEFFXXX"},
                       {43060967, u"GLS Gemeinschaftsbank", u"GENODEM1GLS"}};

const Member kMembers[] = {
    {u"Herrn", u"Jürgen", u"Müller", u"Rheinuferstraße 12", u"50668", u"Köln", u"0221 7384512",
     u"juergen.mueller@example.org", QDate(1958, 4, 3), QDate(1979, 1, 1), QDate(), u"aktiv", u"Erwachsene",
     u"Vorstand", 37050198, "1023456789", true, 11},
    {u"Frau", u"Bärbel", u"Schröder", u"Lindenweg 4", u"50354", u"Hürth", u"02233 418877",
     u"baerbel.schroeder@example.org", QDate(1964, 9, 21), QDate(1991, 3, 1), QDate(), u"aktiv", u"Erwachsene",
     u"Gymnastik", 37060590, "0047110815", true, 11},
    {u"Herrn", u"Björn", u"Weiß", u"Am Sportplatz 7", u"50226", u"Frechen", u"02234 65321", u"bjoern.weiss@example.org",
     QDate(1985, 12, 2), QDate(2004, 8, 1), QDate(), u"aktiv", u"Erwachsene", u"Fußball", 37040044, "0211334455", true,
     10},
    {u"Frau", u"Käthe", u"Krüger", u"Goethestraße 88", u"50937", u"Köln", u"0221 4470012", u"", QDate(1941, 2, 14),
     QDate(1962, 5, 1), QDate(), u"passiv", u"Senioren", u"Wandern", 37010050, "0555123400", true, 11},
    {u"Herrn", u"Ömer", u"Öztürk", u"Kölner Straße 140", u"51063", u"Köln", u"0221 9671020",
     u"oemer.oeztuerk@example.org", QDate(1990, 7, 30), QDate(2015, 2, 1), QDate(), u"aktiv", u"Familie", u"Fußball",
     37050198, "1900223344", true, 9},
    {u"Frau", u"Lena", u"Öztürk", u"Kölner Straße 140", u"51063", u"Köln", u"0221 9671020",
     u"lena.oeztuerk@example.org", QDate(1992, 11, 5), QDate(2015, 2, 1), QDate(), u"aktiv", u"Familie", u"Turnen",
     37050198, "1900223344", false, 9},
    {u"Herrn", u"Lukas", u"Hoffmann", u"Schillerstraße 3a", u"51427", u"Bergisch Gladbach", u"02204 30455",
     u"lukas.hoffmann@example.org", QDate(2010, 3, 17), QDate(2018, 9, 1), QDate(), u"Jugend", u"Jugendliche",
     u"Leichtathletik", 43060967, "4021977300", true, 11},
    {u"Frau", u"Sophie", u"Becker", u"Brückenstraße 21", u"53111", u"Bonn", u"0228 6350091",
     u"sophie.becker@example.org", QDate(2011, 6, 9), QDate(2019, 1, 1), QDate(), u"Jugend", u"Jugendliche",
     u"Schwimmen", 37040044, "0388990011", true, 11},
    {u"Herrn", u"Hans-Peter", u"Schäfer", u"Mühlenweg 15", u"50354", u"Hürth", u"02233 77410",
     u"hp.schaefer@example.org", QDate(1953, 1, 28), QDate(1975, 4, 1), QDate(), u"Ehrenmitglied", u"Fördermitglied",
     u"Vorstand", 37060590, "0012345678", true, 11},
    {u"Frau", u"Gisela", u"Jäger", u"Kirchgasse 2", u"50667", u"Köln", u"0221 2587744", u"gisela.jaeger@example.org",
     QDate(1949, 8, 11), QDate(1983, 10, 1), QDate(), u"aktiv", u"Senioren", u"Gymnastik", 37010050, "0712300456", true,
     8},
    {u"Herrn", u"Tobias", u"Wagner", u"Friedrich-Ebert-Straße 60", u"53111", u"Bonn", u"0228 9183366",
     u"tobias.wagner@example.org", QDate(1979, 5, 23), QDate(2009, 1, 1), QDate(2026, 6, 30), u"ausgetreten",
     u"Erwachsene", u"Tischtennis", 43060967, "4021977301", false, 6},
    {u"Frau", u"Anna", u"Neumann", u"Rosenstraße 9", u"50226", u"Frechen", u"02234 202030", u"anna.neumann@example.org",
     QDate(1996, 10, 1), QDate(2021, 5, 1), QDate(), u"aktiv", u"Erwachsene", u"Tischtennis", 37050198, "1023456001",
     true, 11},
    {u"Herrn", u"Wolfgang", u"Koch", u"Höhenweg 33", u"51427", u"Bergisch Gladbach", u"02204 919190", u"",
     QDate(1944, 12, 24), QDate(1970, 7, 1), QDate(), u"passiv", u"Senioren", u"Wandern", 37040044, "0388990077", true,
     11},
    {u"Frau", u"Mia", u"Zimmermann", u"Gartenstraße 5", u"50668", u"Köln", u"0221 1390022",
     u"mia.zimmermann@example.org", QDate(2013, 4, 19), QDate(2022, 8, 1), QDate(), u"Jugend", u"Jugendliche",
     u"Turnen", 37060590, "0047110999", true, 10},
};

struct Booking
{
    QDate datum;
    const char16_t *partner, *text;
    bool einnahme;
    qint64 cents;
    const char16_t *kategorie, *konto;
};

const Booking kBookings[] = {
    {QDate(kYear, 1, 5), u"Stadt Köln, Sportamt", u"Hallenmiete Januar", false, 42000, u"Hallenmiete", u"Girokonto"},
    {QDate(kYear, 1, 31), u"Mitglieder (SEPA)", u"Beiträge Januar", true, 14300, u"Beiträge", u"Girokonto"},
    {QDate(kYear, 2, 12), u"Landessportbund NRW", u"Verbandsabgabe 2026", false, 31850, u"Verbandsabgaben",
     u"Girokonto"},
    {QDate(kYear, 3, 3), u"Sporthaus Weiß", u"Bälle und Netze", false, 18990, u"Sportmaterial", u"Kasse"},
    {QDate(kYear, 3, 20), u"Stadtsparkasse Köln", u"Zuschuss Jugendarbeit", true, 75000, u"Zuschüsse", u"Girokonto"},
    {QDate(kYear, 4, 30), u"Gisela Jäger", u"Übungsleiterpauschale April", false, 25000, u"Übungsleiter", u"Girokonto"},
    {QDate(kYear, 5, 17), u"Hans-Peter Schäfer", u"Spende Jugendfahrt", true, 20000, u"Spenden", u"Girokonto"},
    {QDate(kYear, 6, 21), u"Besucher Sommerfest", u"Eintritt Sommerfest", true, 48650, u"Veranstaltungen", u"Kasse"},
    {QDate(kYear, 6, 21), u"Getränke Köhler GmbH", u"Getränke Sommerfest", false, 21480, u"Veranstaltungen", u"Kasse"},
    {QDate(kYear, 8, 8), u"Druckerei Strauß", u"Vereinszeitung Herbst", false, 12750, u"Bürobedarf", u"Girokonto"},
    {QDate(kYear, 9, 30), u"Mitglieder (SEPA)", u"Beiträge 3. Quartal", true, 42900, u"Beiträge", u"Girokonto"},
    {QDate(kYear, 10, 14), u"Sporthaus Weiß", u"Trikots Jugend", false, 36400, u"Sportmaterial", u"Girokonto"},
    {QDate(kYear, 11, 2), u"Käthe Krüger", u"Spende Weihnachtsfeier", true, 5000, u"Spenden", u"Kasse"},
    {QDate(kYear, 11, 10), u"Stadt Köln, Sportamt", u"Hallenmiete November", false, 42000, u"Hallenmiete",
     u"Girokonto"},
};

// Name and monthly amount in cents; a member's klasse names one of these entries.
struct ContributionClass
{
    const char16_t *name;
    qint64 cents;
};

const ContributionClass kClasses[] = {
    {u"Erwachsene", 1200}, {u"Jugendliche", 600}, {u"Familie", 2000}, {u"Senioren", 800}, {u"Fördermitglied", 500}};

// ID, Anrede, Vorname, Nachname, Straße, PLZ, Ort, Telefon 1, e-Mail,
// Geburtsdatum, Eintritt, Status, Beitragsklasse and the first free field
constexpr qint32 kShownColumns = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4) | (1 << 6) | (1 << 7) | (1 << 8) |
    (1 << 11) | (1 << 12) | (1 << 13) | (1 << 16) | (1 << 21) | (1 << 23);

// Turns a null-terminated UTF-16 literal from the tables above into a QString.
QString str(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Cents to the Money scale: 1200 cents becomes 12 * Money::kScale.
Value money(qint64 cents)
{
    return Value::money(cents * (Money::kScale / 100));
}

// One record through append and post, as the program's windows add them.
template<typename Fill> bool add(Table &t, QString *error, Fill fill)
{
    // Without a new record there is nothing to fill, so the table's name goes into the message and
    // fill is skipped.
    if (!t.append()) {
        *error = QStringLiteral("Tabelle %1 nimmt keinen Datensatz an").arg(t.name());
        return false;
    }
    fill(t);
    // post supplies its own message in error when it refuses the record.
    return t.post(error);
}

bool fillTables(TDataModule1 &dm, QString *error)
{
    // Classes go in first, before any member refers to one by name.
    for (const ContributionClass &c : kClasses) {
        if (!add(*dm.classes(), error, [&](Table &t) {
                t.setString(u"Name", str(c.name));
                t.setValue(u"Beitrag", money(c.cents));
            }))
            return false;
    }

    // IDs count up from 1 in table order and are reused for each member's payment records and
    // mandate reference.
    int id = 0;
    for (const Member &m : kMembers) {
        ++id;
        const Bank *bank = nullptr;
        // Keeps the last kBanks entry whose code matches; since each code is listed once, that is
        // the only match.
        for (const Bank &b : kBanks)
            bank = b.code == m.bankCode ? &b : bank;
        const QString name = str(m.vorname) + QLatin1Char(' ') + str(m.nachname);
        if (!add(*dm.members(), error, [&](Table &t) {
                t.setInteger(u"ID", id);
                t.setString(u"Anrede", str(m.anrede));
                t.setString(u"Vorname", str(m.vorname));
                t.setString(u"Nachname", str(m.nachname));
                t.setString(u"Strasse", str(m.strasse));
                t.setString(u"Land", QStringLiteral("D"));
                t.setString(u"PLZ", str(m.plz));
                t.setString(u"Ort", str(m.ort));
                t.setString(u"Telefon1", str(m.telefon));
                // An empty e-mail text leaves the field unset rather than storing an empty string.
                if (*m.email)
                    t.setString(u"Email", str(m.email));
                t.setDate(u"Geburtsdatum", m.geboren);
                t.setDate(u"EintrittDatum", m.eingetreten);
                // An invalid QDate means no exit, so no exit date is written.
                if (m.ausgetreten.isValid())
                    t.setDate(u"AustrittDatum", m.ausgetreten);
                // Gender follows the salutation: only "Frau" gives weiblich, any other gives
                // männlich.
                t.setString(u"Geschlecht",
                            QStringView(m.anrede) == QStringView(u"Frau") ? QStringLiteral("weiblich")
                                                                          : QStringLiteral("männlich"));
                t.setString(u"Status", str(m.status));
                // The IBAN is computed from the account number and bank code rather than stored in
                // the tables above.
                t.setString(u"IBAN", BerechneIBAN(QString::fromLatin1(m.account), m.bankCode));
                t.setString(u"BIC", str(bank->bic));
                t.setString(u"Bank", str(bank->name));
                // Zero-padded to four digits: ID 7 gives TUS-0007.
                t.setString(u"Mandatsreferenz", QStringLiteral("TUS-%1").arg(id, 4, 10, QLatin1Char('0')));
                // the children's parents hold the account
                t.setString(u"Kontoinhaber",
                            QStringView(m.status) == QStringView(u"Jugend")
                                ? QStringLiteral("Eltern ") + str(m.nachname)
                                : name);
                // The member's Betrag column takes the contribution class name, not an amount.
                t.setString(u"Betrag", str(m.klasse));
                t.setValue(u"DTAUS", Value::boolean(m.sepa));
                t.setString(u"Sonstiges1", str(m.abteilung));
            }))
            return false;
        // One payment record per paid month of kYear, with Quartal set to 0.
        for (int month = 1; month <= m.paidUpTo; ++month) {
            if (!add(*dm.payments(), error, [&](Table &t) {
                    t.setInteger(u"Mitgliedsnummer", id);
                    t.setInteger(u"Jahr", kYear);
                    t.setInteger(u"Monat", month);
                    t.setInteger(u"Quartal", 0);
                }))
                return false;
        }
    }

    // Booking numbers count up from 1 in table order; fillSettings records their count as the last
    // booking ID.
    int number = 0;
    for (const Booking &b : kBookings) {
        ++number;
        if (!add(*dm.bookings(), error, [&](Table &t) {
                t.setInteger(u"Buchungsnummer", number);
                t.setDate(u"Datum", b.datum);
                t.setString(u"Empfaenger/Absender", str(b.partner));
                t.setString(u"Buchungstext", str(b.text));
                t.setString(u"SollHaben", b.einnahme ? QStringLiteral("E") : QStringLiteral("A"));
                t.setValue(u"Betrag", money(b.cents));
                t.setString(u"Kategorie", str(b.kategorie));
                t.setString(u"Bestandskonto", str(b.konto));
            }))
            return false;
    }
    // Each table is saved only after all records are in; the first save that fails stops the rest.
    for (Table *t : {dm.members(), dm.bookings(), dm.payments(), dm.classes()}) {
        if (!Datapacket::save(*t, error))
            return false;
    }
    return true;
}

bool fillSettings(SettingsStore &s, QString *error)
{
    // start values, and the balances the bookings leave
    QMap<QString, qint64> balance{{QStringLiteral("Girokonto"), 482000}, {QStringLiteral("Kasse"), 35000}};
    bool ok = true;
    // The start values are written before the loop below adds the bookings to the same map.
    for (auto it = balance.cbegin(); it != balance.cend(); ++it)
        ok = ok && s.writeStartValue(it.key(), it.value() * (Money::kScale / 100));
    for (const Booking &b : kBookings)
        balance[str(b.konto)] += b.einnahme ? b.cents : -b.cents;
    for (auto it = balance.cbegin(); it != balance.cend(); ++it)
        ok = ok && s.writeBalance(it.key(), it.value() * (Money::kScale / 100));

    const auto texts = [](std::initializer_list<const char16_t *> items) {
        QStringList out;
        for (const char16_t *item : items)
            out << str(item);
        return out;
    };
    // Because of the && chain, the first setter that fails skips all later ones, and its message
    // is fetched once at the end.
    ok = ok && s.setKategorienPlus(texts({u"Beiträge", u"Spenden", u"Zuschüsse", u"Veranstaltungen"})) &&
        s.setKategorienMinus(texts({u"Hallenmiete", u"Übungsleiter", u"Sportmaterial", u"Verbandsabgaben",
                                    u"Bürobedarf", u"Veranstaltungen"})) &&
        s.setBestandskonten(texts({u"Girokonto", u"Kasse"})) && s.setLastMitgliedsID(int(std::size(kMembers))) &&
        s.setLastBuchungsID(int(std::size(kBookings))) && s.setS(1, QStringLiteral("Abteilung")) &&
        s.setZahlungszeitraum(0) && s.setWidth(960) && s.setHeight(600) && s.setSpaltenMitglieder(kShownColumns) &&
        s.setTitelMitgliederDruck(QStringLiteral("Mitgliederliste TuS Rheinblick")) &&
        s.setTitelBuchungenDruck(QStringLiteral("Kassenbuch 2026"));
    // the club as creditor and as issuer of donation receipts
    const QString club = QStringLiteral("TuS Rheinblick 1921 e. V.");
    // The club's own IBAN is computed from an account number and a bank code that is also in
    // kBanks.
    ok = ok && s.setIban(BerechneIBAN(QStringLiteral("1921192100"), 37050198)) && s.setKontoinhaber(club) &&
        s.setDebtorID(QStringLiteral("DE98ZZZ09999999999")) &&
        s.setVerwendungszweck(QStringLiteral("Mitgliedsbeitrag TuS Rheinblick")) &&
        s.setZieldatei(QStringLiteral("/home/kassenwart/Dokumente/Lastschrift-November.xml")) && s.setName(club) &&
        s.setStrasse(QStringLiteral("Am Sportpark 1")) && s.setOrt(QStringLiteral("50968 Köln")) &&
        s.setFinanzamt(QStringLiteral("Köln-Süd")) && s.setSteuernummer(QStringLiteral("219/5714/0815")) &&
        s.setBescheiddatum(QStringLiteral("12.04.2024")) && s.setGueltigAb(QStringLiteral("2023")) &&
        s.setZweck(QStringLiteral("Förderung des Sports")) && s.setServername(QStringLiteral("smtp.example.org:587")) &&
        s.setBenutzername(QStringLiteral("vorstand@tus-rheinblick.example.org")) &&
        s.setAbsenderName(QStringLiteral("Vorstand TuS Rheinblick")) &&
        s.setAbsenderEMail(QStringLiteral("vorstand@tus-rheinblick.example.org"));
    // lastError is read only on failure, so error is left untouched when every write succeeds.
    if (!ok)
        *error = s.lastError();
    return ok;
}

// Semicolon-separated with a header line and CRLF line ends; every non-ASCII character in it is
// also in Latin-1.
const char16_t kImportFile[] = u"Nr;Name;Vorname;Straße;PLZ;Ort;Geburtstag;Eintritt;Abteilung\r\n"
                               u"101;Brandt;Heike;Lärchenweg 8;50859;Köln;14.05.1971;01.03.2001;Gymnastik\r\n"
                               u"102;Kaiser;Jonas;Bahnhofstraße 17;50226;Frechen;03.10.2008;01.09.2016;Fußball\r\n"
                               u"103;Vogel;Ursula;Am Mühlbach 2;53111;Bonn;22.01.1956;01.01.1980;Wandern\r\n"
                               u"104;Lorenz;Paul;Jahnstraße 41;51063;Köln;08.08.1999;01.04.2020;Tischtennis\r\n";

} // namespace

QString DemoClub::writeImportFile(const QString &folder)
{
    // as other programs write them: Windows-1252, semicolons, a title line
    const QString path = folder + QStringLiteral("/Mitgliederliste alter Verein.csv");
    QFile file(path);
    // toLatin1 gives the same bytes as Windows-1252 for the characters in kImportFile; a failed
    // open or write returns an empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(QString::fromUtf16(kImportFile).toLatin1()) < 0)
        return QString();
    return path;
}

QDateTime DemoClub::now()
{
    // A fixed moment in kYear, independent of the system clock, so dates in the demo stay the same
    // on every run.
    return QDateTime(QDate(kYear, 11, 16), QTime(10, 0));
}

bool DemoClub::create(const QString &dataFolder, SettingsStore &settings, QString *error)
{
    TDataModule1 dm(dataFolder);
    // The tables must exist before fillTables adds records, and && stops at the first failing step
    // with its message in error.
    return dm.DBErstellen(settings, error) && fillTables(dm, error) && fillSettings(settings, error);
}
