/*
 * Builds a made-up club with a fixed random sequence and writes it into the data module's member,
 * booking and payment tables, appending and posting one record at a time. Every random choice
 * comes from one splitmix64 state, so the same seed and the same order of calls always give the
 * same rows. fill must run members, then bookings, then payments: bookings take partner names that
 * fillMembers stores, and all three draw from the same stream. The postal codes are read once from
 * the module's built-in rows and cached with the indexes of the Berlin entries. writeFiles then
 * saves the three filled tables.
 */
#include "ClubGenerator.h"

#include "CpuClock.h"

#include "core/Datapacket.h"
#include "core/Money.h"
#include "core/TDataModule1.h"
#include "core/Table.h"

namespace {

// Only the length of each pool matters to pick(), which draws an index uniformly with below(N);
// adding or removing a name changes every later draw.
const char16_t *const kMaleNames[] = {
    u"Jürgen", u"Jörg",     u"Björn",      u"Sören",   u"Günter", u"Horst", u"Klaus",     u"Hans-Peter", u"Matthias",
    u"Thomas", u"Stefan",   u"Andreas",    u"Michael", u"Uwe",    u"Frank", u"Dieter",    u"Jens",       u"Lukas",
    u"Leon",   u"Jonas",    u"Maximilian", u"Felix",   u"Paul",   u"Ömer",  u"Jan",       u"Tobias",     u"Rüdiger",
    u"Bernd",  u"Wolfgang", u"Holger",     u"Kai",     u"Nils",   u"Timo",  u"Sebastian", u"Torsten"};

// The female pool is used when chance(48) is true, so about 48 of every 100 generated members draw
// from it.
const char16_t *const kFemaleNames[] = {u"Jutta",  u"Bärbel",  u"Käthe",   u"Jördis", u"Anna",   u"Marie",  u"Sophie",
                                        u"Hannah", u"Lena",    u"Ursula",  u"Renate", u"Gisela", u"Monika", u"Petra",
                                        u"Sabine", u"Claudia", u"Susanne", u"Andrea", u"Birgit", u"Heike",  u"Katrin",
                                        u"Anja",   u"Julia",   u"Laura",   u"Lea",    u"Mia",    u"Emma",   u"Annegret",
                                        u"Dörte",  u"Frauke",  u"Gönül",   u"Maren",  u"Wiebke", u"Änne",   u"Ilse"};

// Common surnames first; the prefix filter looks for "mü".
const char16_t *const kSurnames[] = {
    u"Müller",   u"Schmidt",  u"Schneider", u"Fischer",    u"Weber",   u"Meyer",     u"Wagner",     u"Becker",
    u"Schulz",   u"Hoffmann", u"Schäfer",   u"Koch",       u"Bauer",   u"Richter",   u"Klein",      u"Wolf",
    u"Schröder", u"Neumann",  u"Schwarz",   u"Zimmermann", u"Braun",   u"Krüger",    u"Hofmann",    u"Hartmann",
    u"Lange",    u"Schmitt",  u"Werner",    u"Schmitz",    u"Krause",  u"Meier",     u"Lehmann",    u"Schmid",
    u"Schulze",  u"Maier",    u"Köhler",    u"Herrmann",   u"König",   u"Walter",    u"Mayer",      u"Huber",
    u"Kaiser",   u"Fuchs",    u"Peters",    u"Lang",       u"Scholz",  u"Möller",    u"Weiß",       u"Jung",
    u"Hahn",     u"Schubert", u"Vogel",     u"Friedrich",  u"Keller",  u"Günther",   u"Frank",      u"Berger",
    u"Winkler",  u"Roth",     u"Beck",      u"Lorenz",     u"Baumann", u"Franke",    u"Albrecht",   u"Schuster",
    u"Simon",    u"Ludwig",   u"Böhm",      u"Winter",     u"Kraus",   u"Martin",    u"Schumacher", u"Krämer",
    u"Vogt",     u"Stein",    u"Jäger",     u"Otto",       u"Sommer",  u"Groß",      u"Seidel",     u"Heinrich",
    u"Brandt",   u"Haas",     u"Schreiber", u"Graf",       u"Schulte", u"Dietrich",  u"Ziegler",    u"Kuhn",
    u"Kühn",     u"Pohl",     u"Engel",     u"Horn",       u"Busch",   u"Bergmann",  u"Thomas",     u"Voigt",
    u"Sauer",    u"Arnold",   u"Wolff",     u"Pfeiffer",   u"Münch",   u"Mühlbauer", u"Müßig",      u"Mücke",
    u"Mündler",  u"Strauß",   u"Voß",       u"Süß",        u"Öztürk",  u"Ünal",      u"Mueller",    u"Muth",
    u"Mutlu",    u"Bäcker",   u"Fößel",     u"Grün",       u"Jürgens", u"Löffler"};

// Each street is combined in fillMembers with a house number from 1 to 180 and, one time in ten, a
// trailing "a".
const char16_t *const kStreets[] = {u"Hauptstraße",
                                    u"Bahnhofstraße",
                                    u"Schloßallee",
                                    u"Lindenweg",
                                    u"Gartenstraße",
                                    u"Am Mühlbach",
                                    u"Königsallee",
                                    u"Goethestraße",
                                    u"Schillerstraße",
                                    u"Marktplatz",
                                    u"Kirchgasse",
                                    u"Brückenstraße",
                                    u"Höhenweg",
                                    u"Lärchenweg",
                                    u"Buchenweg",
                                    u"Rosenstraße",
                                    u"Friedrich-Ebert-Straße",
                                    u"Am Sportplatz",
                                    u"Mühlenstraße",
                                    u"Jahnstraße",
                                    u"Grüner Weg",
                                    u"Waldstraße",
                                    u"Fröbelstraße",
                                    u"Görlitzer Straße",
                                    u"Straße des 17. Juni",
                                    u"Kölner Straße",
                                    u"Münchener Allee",
                                    u"Zur Schützenwiese"};

// "aktiv" appears three times, so pick() returns it with probability 3/6; members who left get
// "ausgetreten" instead of any entry here.
const char16_t *const kStatus[] = {u"aktiv", u"aktiv", u"aktiv", u"passiv", u"Jugend", u"Ehrenmitglied"};

// Written into the member field "Betrag" as the name of the contribution class.
const char16_t *const kClasses[] = {u"Erwachsene", u"Jugendliche",    u"Familie",
                                    u"Senioren",   u"Fördermitglied", u"Ehrenmitglied (beitragsfrei)",
                                    u"Ermäßigt"};

// kBanks and kBics are parallel: fillMembers draws one index and uses it for both the bank name
// and the BIC, so the two arrays must keep the same length and order.
const char16_t *const kBanks[] = {
    u"Sparkasse KölnBonn", u"Volksbank Mittelhessen", u"Commerzbank",           u"Deutsche Bank",     u"Postbank",
    u"Berliner Sparkasse", u"Stadtsparkasse München", u"GLS Gemeinschaftsbank", u"Raiffeisenbank Süd"};

const char16_t *const kBics[] = {u"COLSDE33XXX", u"VBMHDE5FXXX", u"COBADEFFXXX", u"DEUTDEDBXXX", u"PBNKDEFFXXX",
                                 u"BELADEBEXXX", u"SSKMDEMMXXX", u"GENODEM1GLS", u"GENODEF1S01"};

// A department goes into Sonstiges1 behind the word "Abteilung ", one per member.
const char16_t *const kDepartments[] = {u"Fußball",   u"Turnen",    u"Leichtathletik", u"Tischtennis",
                                        u"Schwimmen", u"Gymnastik", u"Handball",       u"Wandern"};

// Income texts and income categories are drawn independently of each other, so a booking's text
// and category need not belong together.
const char16_t *const kIncomeTexts[] = {u"Mitgliedsbeitrag",    u"Spende",          u"Zuschuss Stadtsportbund",
                                        u"Eintritt Sommerfest", u"Getränkeverkauf", u"Kursgebühr Yoga"};
const char16_t *const kIncomeCategories[] = {u"Mitgliedsbeiträge", u"Spenden", u"Zuschüsse", u"Veranstaltungen",
                                             u"Verkauf"};
// Expense texts get the month name of the booking date appended.
const char16_t *const kExpenseTexts[] = {u"Hallenmiete",     u"Übungsleiterpauschale", u"Trikots Jugend",
                                         u"Bälle und Netze", u"Verbandsabgabe",        u"Büromaterial",
                                         u"Getränkeeinkauf", u"Platzpflege",           u"Fahrtkosten Auswärtsspiel"};
const char16_t *const kExpenseCategories[] = {u"Miete",      u"Übungsleiter",    u"Sportmaterial", u"Verbandsabgaben",
                                              u"Bürobedarf", u"Veranstaltungen", u"Reisekosten"};
// Partners are used for every expense and for the income that is not a member's contribution.
const char16_t *const kPartners[] = {u"Stadtwerke Köln",      u"Getränke Köhler GmbH", u"Sporthaus Weiß",
                                     u"Landessportbund",      u"Büro-Müller KG",       u"Hausmeister Jäger",
                                     u"Gaststätte Zur Mühle", u"Druckerei Strauß"};
// Indexed by QDate::month() - 1, so the array must keep twelve entries in calendar order.
const char16_t *const kMonths[] = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                                   u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};

// Turns a null-terminated UTF-16 literal from the pools into a QString.
QString str(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Plain ASCII for e-mail addresses.
QString asciiFold(const QString &s)
{
    // Builds a lowercase ASCII form for the e-mail part: umlauts of either case become two-letter
    // spellings, ß becomes "ss", ASCII letters, digits and hyphens are kept in lower case, and
    // every other character is dropped. Examples: "Hans-Peter" gives "hans-peter", "Öztürk" gives
    // "oeztuerk", "Müßig" gives "muessig".
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'ä':
            out += QLatin1String("ae");
            break;
        case u'ö':
            out += QLatin1String("oe");
            break;
        case u'ü':
            out += QLatin1String("ue");
            break;
        case u'Ä':
            out += QLatin1String("ae");
            break;
        case u'Ö':
            out += QLatin1String("oe");
            break;
        case u'Ü':
            out += QLatin1String("ue");
            break;
        case u'ß':
            out += QLatin1String("ss");
            break;
        default:
            // Spaces, dots and any non-ASCII letter other than the seven handled above fall
            // through here and are left out.
            if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-'))
                out += c.toLower();
        }
    }
    return out;
}

// Resolves field names of one table to indexes. Q_ASSERT checks in debug builds that each name
// exists; in release builds a missing name returns the negative index unchanged.
class Fields
{
public:
    // Holds a reference to the table, so a Fields object must not outlive it.
    explicit Fields(Table &t) : m_table(t) {}
    int operator()(const char *name) const
    {
        const int f = m_table.fieldIndex(QString::fromLatin1(name));
        Q_ASSERT(f >= 0);
        return f;
    }

private:
    Table &m_table;
};

} // namespace

// Adds a fixed increment to the 64-bit state and mixes the result, returning the upper 32 bits.
// Each call advances the state exactly once, so adding or removing a single draw anywhere shifts
// every value drawn after it.
quint32 ClubGenerator::next32()
{
    // splitmix64: the same numbers on every compiler and library
    m_state += 0x9E3779B97F4A7C15ull;
    quint64 z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return quint32((z ^ (z >> 31)) >> 32);
}

// Returns the remainder of a fresh 32-bit draw by n, giving 0 .. n-1; n must be positive, since
// zero would divide by zero.
int ClubGenerator::below(int n)
{
    return int(next32() % quint32(n));
}

// Builds count decimal digits, one draw per digit.
QString ClubGenerator::digits(int count)
{
    QString out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out += QChar(char16_t(u'0' + below(10)));
    return out;
}

bool ClubGenerator::fill(TDataModule1 &data, const Sizes &sizes, FillTimes *times, QString *error)
{
    // Places are loaded only on the first fill of a generator; later fills on the same object
    // reuse the cached vectors.
    if (m_places.empty()) {
        for (const Row &r : TDataModule1::builtInPostalCodes()) {
            // A row needs at least a postal code and a place name; shorter rows are skipped.
            if (r.size() < 2)
                continue;
            // The Berlin index is taken before emplace_back, so m_places.size() is the index the
            // row is about to receive.
            if (r[1].rawText() == QLatin1String("Berlin"))
                m_berlin.push_back(int(m_places.size()));
            m_places.emplace_back(r[0].rawText(), r[1].rawText());
        }
        // Both vectors must be non-empty because fillMembers passes their sizes to below(), which
        // cannot take zero.
        if (m_places.empty() || m_berlin.empty()) {
            *error = QStringLiteral("the built-in postal codes are missing");
            return false;
        }
    }
    // Each table is timed separately in thread CPU milliseconds, and a time is written only after
    // its table filled; on failure the earlier tables' times are already set.
    double start = cpuMs();
    if (!fillMembers(*data.ClientDataSet1, sizes.members, error))
        return false;
    times->members = cpuMs() - start;
    start = cpuMs();
    // Bookings receive the member count so they can draw a member number and read the name
    // fillMembers stored for it.
    if (!fillBookings(*data.ClientDataSet5, sizes.bookings, sizes.members, error))
        return false;
    times->bookings = cpuMs() - start;
    start = cpuMs();
    if (!fillPayments(*data.ClientDataBetrag2, sizes.payments, sizes.members, error))
        return false;
    times->payments = cpuMs() - start;
    return true;
}

// Saves the tables in a fixed order and stops at the first failure, so the files written before it
// stay on disk.
bool ClubGenerator::writeFiles(TDataModule1 &data, QString *error)
{
    for (Table *t : {data.ClientDataSet1, data.ClientDataSet5, data.ClientDataBetrag2}) {
        if (!Datapacket::save(*t, error))
            return false;
    }
    return true;
}

bool ClubGenerator::fillMembers(Table &t, int count, QString *error)
{
    // The table is emptied first, so a refill never adds to an earlier club.
    t.setRows({});
    // One slot per member, filled after each successful post; index i belongs to ID i + 1.
    m_memberNames.assign(size_t(count), QString());
    const Fields f(t);
    // All field indexes are resolved once before the loop rather than per record.
    const int fId = f("ID"), fAnrede = f("Anrede"), fVorname = f("Vorname"), fNachname = f("Nachname"),
              fStrasse = f("Strasse"), fLand = f("Land"), fPlz = f("PLZ"), fOrt = f("Ort"), fTel1 = f("Telefon1"),
              fTel2 = f("Telefon2"), fEmail = f("Email"), fGeb = f("Geburtsdatum"), fEin = f("EintrittDatum"),
              fAus = f("AustrittDatum"), fSex = f("Geschlecht"), fStatus = f("Status"), fIban = f("IBAN"),
              fBic = f("BIC"), fMandat = f("Mandatsreferenz"), fInhaber = f("Kontoinhaber"), fBank = f("Bank"),
              fKlasse = f("Betrag"), fDtaus = f("DTAUS"), fSonst1 = f("Sonstiges1"), fSonst2 = f("Sonstiges2");
    // lastDay caps the joining date and bounds the leaving date.
    const QDate lastDay(kYear, 12, 31);

    // Controls are disabled around the bulk append so each post does not notify the table's views
    // one by one.
    t.disableControls();
    for (int i = 0; i < count; ++i) {
        const int id = i + 1;
        const bool female = chance(48);
        // a skewed pick: the common names come up more often, as in a real club
        const int nameIdx = chance(60) ? below(24) : below(int(std::size(kSurnames)));
        const QString vorname = str(female ? pick(kFemaleNames) : pick(kMaleNames));
        // With the 60% branch limited to the first 24 surnames, each of those gets about 2.5% from
        // that branch alone, plus its share of the uniform 40%.
        const QString nachname = str(kSurnames[nameIdx]);
        // One member in eight comes from a Berlin entry; the rest draw uniformly from all places,
        // which include Berlin again.
        const auto &place = chance(12) ? m_places[size_t(m_berlin[size_t(below(int(m_berlin.size())))])]
                                       : m_places[size_t(below(int(m_places.size())))];
        // The birth day is a uniform offset of up to 88 * 365 days from a fixed start.
        const QDate born = QDate(1930, 1, 1).addDays(below(88 * 365));
        QDate joined = QDate(1960, 1, 1).addDays(below(65 * 365));
        // A member joins no earlier than the sixth birthday; the cap to lastDay runs after this
        // floor, so someone born less than six years before lastDay joins on lastDay.
        if (joined < born.addYears(6))
            joined = born.addYears(6);
        if (joined > lastDay)
            joined = lastDay;
        // Only members who joined before lastDay may leave, because the leaving day is drawn from
        // the days between joining and lastDay, and that count must be positive.
        const bool left = chance(8) && joined < lastDay;

        // A refused append reports its own message; a refused post returns the message the table
        // wrote.
        if (!t.append()) {
            *error = QStringLiteral("member table refuses append");
            return false;
        }
        t.setValue(fId, Value::integer(id));
        t.setValue(fAnrede, Value::text(female ? QStringLiteral("Frau") : QStringLiteral("Herrn")));
        t.setValue(fVorname, Value::text(vorname));
        t.setValue(fNachname, Value::text(nachname));
        // The street comes out in a form such as "Lindenweg 17" or "Lindenweg 17a".
        t.setValue(fStrasse,
                   Value::text(str(pick(kStreets)) + QLatin1Char(' ') + QString::number(1 + below(180)) +
                               (chance(10) ? QStringLiteral("a") : QString())));
        t.setValue(fLand, Value::text(QStringLiteral("D")));
        t.setValue(fPlz, Value::text(place.first));
        t.setValue(fOrt, Value::text(place.second));
        t.setValue(fTel1, Value::text(QStringLiteral("0") + digits(3) + QLatin1Char(' ') + digits(7)));
        if (chance(40))
            t.setValue(fTel2, Value::text(QStringLiteral("01") + digits(2) + QLatin1Char(' ') + digits(8)));
        // Seven members in ten get an e-mail address; the ID appended after the surname keeps
        // addresses distinct even when first and last names repeat.
        if (chance(70))
            t.setValue(fEmail,
                       Value::text(asciiFold(vorname) + QLatin1Char('.') + asciiFold(nachname) + QString::number(id) +
                                   QStringLiteral("@example.org")));
        t.setValue(fGeb, Value::date(born));
        t.setValue(fEin, Value::date(joined));
        // The leaving day is 1 .. daysTo(lastDay) days after joining: for a member who joined 10
        // days before lastDay, below(10) gives 0..9, so the day falls 1 to 10 days later and never
        // after lastDay.
        if (left)
            t.setValue(fAus, Value::date(joined.addDays(1 + below(int(joined.daysTo(lastDay))))));
        t.setValue(fSex, Value::text(female ? QStringLiteral("weiblich") : QStringLiteral("männlich")));
        // Leaving overrides the drawn status.
        t.setValue(fStatus, Value::text(left ? QStringLiteral("ausgetreten") : str(pick(kStatus))));
        // One bank index serves BIC and bank name, keeping them paired.
        const int bank = below(int(std::size(kBanks)));
        // The IBAN is "DE" followed by 20 drawn digits, 22 characters in all.
        t.setValue(fIban, Value::text(QStringLiteral("DE") + digits(20)));
        t.setValue(fBic, Value::text(str(kBics[bank])));
        // The ID is padded to six digits and the joining year appended: ID 42 gives "GLD-000042-"
        // followed by that year.
        t.setValue(fMandat,
                   Value::text(QStringLiteral("GLD-%1-%2").arg(id, 6, 10, QLatin1Char('0')).arg(joined.year())));
        t.setValue(fInhaber, Value::text(vorname + QLatin1Char(' ') + nachname));
        t.setValue(fBank, Value::text(str(kBanks[bank])));
        t.setValue(fKlasse, Value::text(str(pick(kClasses))));
        // Only members who are still in the club can carry the direct-debit flag, three in four of
        // them.
        t.setValue(fDtaus, Value::boolean(!left && chance(75)));
        t.setValue(fSonst1, Value::text(QStringLiteral("Abteilung ") + str(pick(kDepartments))));
        // One member in five gets a year from kYear to kYear + 3.
        if (chance(20))
            t.setValue(fSonst2, Value::text(QStringLiteral("Übungsleiterschein bis %1").arg(kYear + below(4))));
        if (!t.post(error))
            return false;
        // The name is stored only after the post succeeded; bookings read it through member number
        // - 1.
        m_memberNames[size_t(i)] = vorname + QLatin1Char(' ') + nachname;
    }
    t.enableControls();
    return true;
}

bool ClubGenerator::fillBookings(Table &t, int count, int members, QString *error)
{
    t.setRows({});
    const Fields f(t);
    const int fNr = f("Buchungsnummer"), fDatum = f("Datum"), fPartner = f("Empfaenger/Absender"),
              fText = f("Buchungstext"), fSH = f("SollHaben"), fBetrag = f("Betrag"), fKat = f("Kategorie"),
              fKonto = f("Bestandskonto");
    const QDate firstDay(kYear, 1, 1);
    const int days = firstDay.daysInYear();

    t.disableControls();
    // Dates are spread evenly: booking i falls on day i * days / count of the year, so with
    // 100,000 bookings in a 366-day year booking 50,000 lands on day 183; the qint64 keeps i *
    // days from overflowing, and std::max only guards a count of zero.
    for (int i = 0; i < count; ++i) {
        // numbers follow the dates, as when a year's bookings are typed in order
        const QDate date = firstDay.addDays(qint64(i) * days / std::max(1, count));
        // Roughly 55 bookings in 100 are income.
        const bool income = chance(55);
        qint64 cents;
        QString text, category, partner;
        // Member contributions need at least one member; the partner is the stored name of member
        // 1 .. members, so fillMembers must have filled at least that many names in this
        // generator.
        if (income && chance(70) && members > 0) {
            const int member = 1 + below(members);
            partner = m_memberNames[size_t(member - 1)];
            text = QStringLiteral("Mitgliedsbeitrag %1 Nr. %2").arg(str(kMonths[date.month() - 1])).arg(member);
            category = QStringLiteral("Mitgliedsbeiträge");
            // Contributions run from 500 to 5,250 cents in steps of 250.
            cents = 500 + 250 * below(20);
        } else if (income) {
            partner = str(pick(kPartners));
            text = str(pick(kIncomeTexts));
            category = str(pick(kIncomeCategories));
            // Other income runs from 100 to 250,099 cents.
            cents = 100 + below(250000);
        } else {
            partner = str(pick(kPartners));
            text = str(pick(kExpenseTexts)) + QLatin1Char(' ') + str(kMonths[date.month() - 1]);
            category = str(pick(kExpenseCategories));
            // Expenses run from 100 to 400,099 cents.
            cents = 100 + below(400000);
        }
        if (!t.append()) {
            *error = QStringLiteral("booking table refuses append");
            return false;
        }
        t.setValue(fNr, Value::integer(i + 1));
        t.setValue(fDatum, Value::date(date));
        t.setValue(fPartner, Value::text(partner));
        t.setValue(fText, Value::text(text));
        // "E" marks income and "A" an expense.
        t.setValue(fSH, Value::text(income ? QStringLiteral("E") : QStringLiteral("A")));
        // now and then a fraction of a cent, as interest and fees bring them
        t.setValue(fBetrag, Value::money(cents * (Money::kScale / 100) + (chance(3) ? below(100) : 0)));
        t.setValue(fKat, Value::text(category));
        // Three bookings in ten go to "Kasse", the rest to "Girokonto".
        t.setValue(fKonto, Value::text(chance(30) ? QStringLiteral("Kasse") : QStringLiteral("Girokonto")));
        if (!t.post(error))
            return false;
    }
    t.enableControls();
    return true;
}

bool ClubGenerator::fillPayments(Table &t, int count, int members, QString *error)
{
    // The table is emptied even with no members; the early return then avoids the i % members
    // below dividing by zero.
    t.setRows({});
    if (members <= 0)
        return true;
    const Fields f(t);
    const int fMitglied = f("Mitgliedsnummer"), fJahr = f("Jahr"), fMonat = f("Monat"), fQuartal = f("Quartal");
    // each member pays in one mode; some are behind by a few periods
    enum Mode { Monthly, Quarterly, Yearly };
    // Each member's payment mode and arrears are fixed once, before the rows, and indexed by
    // member number - 1.
    std::vector<Mode> mode(static_cast<size_t>(members));
    std::vector<int> behind(static_cast<size_t>(members));
    for (int m = 0; m < members; ++m) {
        const int r = below(100);
        // r below 40 gives Monthly (40%), 40..74 Quarterly (35%), 75..99 Yearly (25%).
        mode[size_t(m)] = r < 40 ? Monthly : r < 75 ? Quarterly : Yearly;
        // 15% of members are behind by 1 to 4 periods of their own mode.
        behind[size_t(m)] = chance(15) ? 1 + below(4) : 0;
    }

    t.disableControls();
    // one booking run per period: every member's record of a period together
    for (int i = 0; i < count; ++i) {
        // Row i belongs to member i % members in round i / members; with 20,000 members, row
        // 45,001 is member 5,002 in round 2, and a backlog of 3 gives k = 5: monthly month 7 of
        // kYear, quarterly quarter 3 of kYear - 1, yearly kYear - 5.
        const int m = i % members;
        const int k = i / members + behind[size_t(m)]; // periods back from the last one
        // The field a mode does not use stays 0: monthly rows have quarter 0, quarterly rows month
        // 0, yearly rows both 0. A monthly member behind by 2 has October as the latest paid
        // month.
        int year = kYear, month = 0, quarter = 0;
        switch (mode[size_t(m)]) {
        case Monthly:
            year = kYear - k / 12;
            month = 12 - k % 12;
            break;
        case Quarterly:
            year = kYear - k / 4;
            quarter = 4 - k % 4;
            break;
        case Yearly:
            year = kYear - k;
            break;
        }
        if (!t.append()) {
            *error = QStringLiteral("payment table refuses append");
            return false;
        }
        // Member number m + 1 matches the IDs fillMembers wrote.
        t.setValue(fMitglied, Value::integer(m + 1));
        t.setValue(fJahr, Value::integer(year));
        t.setValue(fMonat, Value::integer(month));
        t.setValue(fQuartal, Value::integer(quarter));
        if (!t.post(error))
            return false;
    }
    t.enableControls();
    return true;
}
