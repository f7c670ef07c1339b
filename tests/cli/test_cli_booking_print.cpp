// gildora-cli druck buchungsliste|jahresabschluss: the PDFs, their texts and
// where they stand (pdftotext -bbox), and sums that agree with the table.
#include "BookingRows.h"
#include "CliRunner.h"
#include "Printers.h"
#include "bookkeeping/Balances.h"
#include "bookkeeping/BookingAccounts.h"
#include "core/Datapacket.h"
#include "core/Money.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 600 dpi page units in PDF points
constexpr double kPt = 72.0 / 600.0;

// One word from pdftotext -bbox output with its box in PDF points; page counts from 1 in document
// order.
struct Word
{
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};

// Runs pdftotext on the PDF and turns its bbox HTML into Word records. A single regex matches both
// page starts and words; each "<page " match advances the page counter and is then skipped. Only
// &amp; and &apos; are unescaped, which covers the "&" and "'" in the booking names used here. The
// 60 s wait fails the test, instead of hanging, if pdftotext stalls.
std::vector<Word> words(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression token(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> out;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        out.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble(), text});
    }
    return out;
}

// The first word equal to text (on page, when given).
const Word *find(const std::vector<Word> &ws, const QString &text, int page = 0)
{
    // With page 0 any page matches, so the result is the first occurrence in document order.
    for (const Word &w : ws) {
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    }
    return nullptr;
}

// The words of one line, starting at the word "first" on the line of yMin.
QString lineFrom(const std::vector<Word> &ws, const Word &first)
{
    QStringList parts;
    for (const Word &w : ws) {
        // A word belongs to the line when it is on the same page, its top is within 1 point of the
        // first word's top, and it starts no more than 0.1 point left of it; words are joined in
        // pdftotext's order.
        if (w.page == first.page && std::abs(w.yMin - first.yMin) < 1 && w.xMin >= first.xMin - 0.1)
            parts << w.text;
    }
    return parts.join(QLatin1Char(' '));
}

class CliBookingPrint : public ::testing::Test
{
protected:
    // Builds a data folder and settings file under a temporary home. It then creates the database,
    // stores eight bookings (amounts in cents, 50000 = 500,00 €), marks Kasse and Bank as stock
    // accounts, gives them balances and stores a print title. Booking 7 is dated 2021 but numbered
    // after the January bookings, which the yearly statement test relies on.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        folder = home.filePath(QStringLiteral("data/Gildora 2012"));
        const QString settingsPath = home.filePath(QStringLiteral("config/Gildora/einstellungen.reg"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath).path()));
        TDataModule1 dm(folder);
        SettingsStore settings(settingsPath);
        QString error;
        // DBErstellen must succeed before ClientDataSet5 exists to take the bookings.
        ASSERT_TRUE(dm.DBErstellen(settings, &error)) << error.toStdString();
        addBookings(*dm.ClientDataSet5,
                    {
                        {1, QDate(2022, 1, 10), "Vermieter", "Miete Januar", "A", 50000, "Miete", "Bank"},
                        {2, QDate(2022, 1, 15), "Müller's Laden", "Einkauf", "A", 1234, "Bürobedarf", "Kasse"},
                        {3, QDate(2022, 2, 1), "Anna", "Beitrag", "E", 123456, "Beiträge", "Bank"},
                        {4, QDate(2022, 2, 2), "", "Umbuchung", "A", 10000, "Kasse", "Bank"},
                        {5, QDate(2022, 2, 2), "", "Umbuchung", "E", 10000, "Bank", "Kasse"},
                        {6, QDate(2022, 3, 3), "Spender", "Spende", "E", 5001, "Spenden", "Kasse"},
                        {7, QDate(2021, 12, 30), "Vermieter", "Miete Dezember", "A", 45000, "Miete", "Bank"},
                        {8, QDate(2022, 3, 4), "Anna", "Beitrag", "E", 3333, "Beiträge", "Kasse"},
                    });
        // The bookings reach the file only through this save; tableSum and the CLI read them from
        // disk.
        ASSERT_TRUE(Datapacket::save(*dm.ClientDataSet5, &error)) << error.toStdString();
        BookingAccounts::store(settings, BookingAccounts::List::Stock,
                               {QStringLiteral("Kasse"), QStringLiteral("Bank")});
        // The March block expects these balances to print as 98,77 € and -12,34 €.
        Balances(settings).setBalance(QStringLiteral("Kasse"), 987650);
        Balances(settings).setBalance(QStringLiteral("Bank"), -123400);
        // Used by the year-end statement when no --titel is given.
        settings.setTitelBuchungenDruck(QStringLiteral("Gespeicherter Titel"));
    }

    // Every call is prefixed with the "druck" command and runs against the same temporary home
    // that SetUp filled.
    CliRun cli(const QStringList &args) { return runCli(QStringList{QStringLiteral("druck")} + args, home.path()); }

    // Income minus expenses of the bookings the filter matches, summed from
    // what gildora-cli table prints of the booking file.
    QString tableSum(const QString &filter)
    {
        // Asks "table" for only SollHaben and Betrag of the matching bookings, so each output line
        // is "A\t…" or "E\t…".
        const CliRun r =
            runCli({QStringLiteral("table"), QDir(folder).filePath(QStringLiteral("buchung23.xml")),
                    QStringLiteral("--filter"), filter, QStringLiteral("--fields"), QStringLiteral("SollHaben,Betrag")},
                   home.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        qint64 sum = 0;
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Starts at 1 to skip the header line.
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(QLatin1Char('\t'));
            qint64 amount = 0;
            // f.value yields an empty string for a short line, and the parse then fails the
            // expectation instead of indexing out of range.
            EXPECT_TRUE(Money::fromPacketText(f.value(1), &amount)) << lines[i].toStdString();
            // Expenses (A) count negative. For 2022: -500,00 - 12,34 + 1234,56 - 100,00 + 100,00 +
            // 50,01 + 33,33 = 805,56.
            sum += f.value(0) == QLatin1String("A") ? -amount : amount;
        }
        return Money::format(sum);
    }

    QTemporaryDir home;
    QString folder;
};

// A two-column list of the 2022 bookings; kPt is 0.12, so 250 units = 30 pt.
TEST_F(CliBookingPrint, BookingListOfTwoColumnsStandsWhereLaidOut)
{
    const QString pdf = home.filePath(QStringLiteral("liste.pdf"));
    const CliRun r = cli({QStringLiteral("buchungsliste"), QStringLiteral("--pdf"), pdf, QStringLiteral("--felder"),
                          QStringLiteral("Datum,betrag"), QStringLiteral("--von"), QStringLiteral("1.1.2022"),
                          QStringLiteral("--bis"), QStringLiteral("31.12.2022"), QStringLiteral("--titel"),
                          QStringLiteral("Kasse 2022")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The printed sum is checked against a total computed independently from the table view.
    const QString expectedSum = tableSum(QStringLiteral("Datum >= '01.01.2022' and Datum <= '31.12.2022'"));
    EXPECT_EQ(expectedSum, QStringLiteral("805,56 €"));
    EXPECT_TRUE(r.out.contains(QStringLiteral("7 Buchungen auf 1 Seite(n)"))) << r.out.toStdString();

    const auto ws = words(pdf);
    const Word *date = find(ws, QStringLiteral("Datum"));
    const Word *amount = find(ws, QStringLiteral("Betrag"));
    const Word *firstDate = find(ws, QStringLiteral("10.01.2022"));
    const Word *summe = find(ws, QStringLiteral("Summe:"));
    ASSERT_TRUE(date && amount && firstDate && summe);
    // Booking 7 (30.12.2021) lies before --von, which gives 7 bookings.
    EXPECT_FALSE(find(ws, QStringLiteral("30.12.2021")));
    // Only the fields named in --felder appear; betrag is matched regardless of case.
    EXPECT_FALSE(find(ws, QStringLiteral("Kategorie")));
    EXPECT_NEAR(date->xMin, 250 * kPt, 1.0);
    EXPECT_NEAR(firstDate->xMin, 250 * kPt, 1.0);
    // the date column is as wide as its widest date plus 60
    EXPECT_NEAR(amount->xMin, firstDate->xMax + 60 * kPt, 1.0);
    const Word *title = find(ws, QStringLiteral("Kasse"));
    ASSERT_TRUE(title);
    // The title is centred at 2200 units (264 pt): the midpoint of "Kasse"'s left edge and
    // "2022"'s right edge must be there.
    EXPECT_NEAR((title->xMin + find(ws, QStringLiteral("2022"))->xMax) / 2, 2200 * kPt, 1.5);
    // one row a 216 below the other, the sum after the last one
    EXPECT_NEAR(summe->xMin, 250 * kPt, 1.0);
    // 7 rows × 216 units = 1512 units = 181.44 pt from the first row's top to the sum's top.
    EXPECT_NEAR(summe->yMin - firstDate->yMin, 7 * 216 * kPt, 1.0);
    EXPECT_EQ(lineFrom(ws, *summe), QStringLiteral("Summe: ") + expectedSum);
}

// --monatsweise from January to March gives one block per month, all on one page.
TEST_F(CliBookingPrint, YearEndStatementMonthlyAndYearly)
{
    const QString pdf = home.filePath(QStringLiteral("abschluss.pdf"));
    CliRun r = cli({QStringLiteral("jahresabschluss"), QStringLiteral("--pdf"), pdf, QStringLiteral("--monatsweise"),
                    QStringLiteral("--von"), QStringLiteral("01.01.2022"), QStringLiteral("--bis"),
                    QStringLiteral("31.03.2022")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("3 Abschnitt(en) auf 1 Seite(n)"))) << r.out.toStdString();
    auto ws = words(pdf);
    const Word *march = nullptr;
    // Matching the whole line picks the March heading among the three "Monatsabschluss" lines.
    for (const Word &w : ws) {
        if (w.text == QLatin1String("Monatsabschluss") && lineFrom(ws, w) == QLatin1String("Monatsabschluss 3 / 2022"))
            march = &w;
    }
    ASSERT_TRUE(march);
    EXPECT_NEAR(march->xMin, 200 * kPt, 1.0);
    ASSERT_TRUE(find(ws, QStringLiteral("Gespeicherter")));
    // Without --titel the stored title "Gespeicherter Titel" is used, centred at 2268 units
    // (272.16 pt).
    EXPECT_NEAR((find(ws, QStringLiteral("Gespeicherter"))->xMin + find(ws, QStringLiteral("Titel"))->xMax) / 2,
                2268 * kPt, 1.5);

    // the March block: its income rows and totals; right-aligned amounts end where laid out
    QStringList lines;
    const Word *incomeTotal = nullptr;
    for (const Word &w : ws) {
        // 60 * 600 / 72 is integer arithmetic giving 500 units, i.e. 60 pt: every word starting
        // left of that, below the March heading, contributes its line.
        if (w.xMin < 60 * 600 / 72 * kPt && w.yMin > march->yMin)
            lines << lineFrom(ws, w);
        // Only the first "Einnahmen:" below the March heading is kept: the March income total.
        if (w.text == QLatin1String("Einnahmen:") && w.yMin > march->yMin && !incomeTotal)
            incomeTotal = &w;
    }
    ASSERT_TRUE(incomeTotal);
    const Word *euro = nullptr;
    for (const Word &w : ws) {
        // The last "€" on that line left of 260 pt is the left column's amount. Its right edge at
        // 1728 units (207.36 pt) shows right alignment.
        if (std::abs(w.yMin - incomeTotal->yMin) < 1 && w.text == QStringLiteral("€") && w.xMax < 260)
            euro = &w;
    }
    ASSERT_TRUE(euro);
    EXPECT_NEAR(euro->xMax, 1728 * kPt, 1.0);
    const QString page = lines.join(QLatin1Char('|'));
    // Income categories stand left and expense categories right on the same line; a category
    // without March bookings still shows 0,00 €.
    EXPECT_TRUE(page.contains(QStringLiteral("Beiträge 33,33 € Miete 0,00 €"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Spenden 50,01 € Bürobedarf 0,00 €"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Saldo Kasse: 98,77 €"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Saldo Bank: -12,34 €"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Kasse 100,00"))) << "transfers are no category";
    // The first "Saldo" in the document, which sits in the first block at 300 units (36 pt).
    const Word *saldo = find(ws, QStringLiteral("Saldo"));
    ASSERT_TRUE(saldo);
    EXPECT_NEAR(saldo->xMin, 300 * kPt, 1.0);

    // yearly over all bookings: 2021 and 2022, the income of 2022 to the cent
    r = cli({QStringLiteral("jahresabschluss"), QStringLiteral("--pdf"), pdf, QStringLiteral("--titel"),
             QStringLiteral("Bericht")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ws = words(pdf);
    QStringList all;
    for (const Word &w : ws)
        all << w.text;
    const QString text = all.join(QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("Jahresabschluss 2021"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Jahresabschluss 2022")));
    // Income of 2022: 1234,56 + 50,01 + 33,33 = 1317,90.
    EXPECT_TRUE(text.contains(QStringLiteral("Summe Einnahmen: 1.317,90 €"))) << text.toStdString();
    // booking 7 (30.12.2021) was entered after January's bookings: it counts in
    // 2022, and the block of 2021 is empty
    EXPECT_TRUE(text.contains(QStringLiteral("Summe Einnahmen: 0,00 € Summe Ausgaben: 0,00 € Jahresabschluss 2022")))
        << text.toStdString();
    // Miete -950,00 is the two rents of 500,00 and 450,00; with Bürobedarf -12,34 the expenses
    // total -962,34.
    EXPECT_TRUE(text.contains(QStringLiteral("Miete Bürobedarf -950,00 € -12,34 € Summe Ausgaben: -962,34 €")));
}

// Exit code 2 is expected for wrong options: a missing --pdf, an option meant for the other print,
// an invalid or reversed date range, or an unknown field. Exit code 1 is expected for a filter
// that cannot be used or a PDF that cannot be written.
TEST_F(CliBookingPrint, BadCallsAreRefusedInGerman)
{
    const QString pdf = home.filePath(QStringLiteral("x.pdf"));
    const struct
    {
        QStringList args;
        int code;
        const char *says;
    } cases[] = {
        {{QStringLiteral("buchungsliste")}, 2, "--pdf DATEI fehlt"},
        {{QStringLiteral("buchungsliste"), QStringLiteral("--pdf"), pdf, QStringLiteral("--monatsweise")},
         2,
         "nur für den Jahresabschluss"},
        {{QStringLiteral("jahresabschluss"), QStringLiteral("--pdf"), pdf, QStringLiteral("--felder"),
          QStringLiteral("Datum")},
         2,
         "nur für die Buchungsliste"},
        {{QStringLiteral("jahresabschluss"), QStringLiteral("--pdf"), pdf, QStringLiteral("--von"),
          QStringLiteral("31.02.2022")},
         2,
         "TT.MM.JJJJ"},
        {{QStringLiteral("jahresabschluss"), QStringLiteral("--pdf"), pdf, QStringLiteral("--von"),
          QStringLiteral("02.01.2022"), QStringLiteral("--bis"), QStringLiteral("01.01.2022")},
         2,
         "nach --bis"},
        {{QStringLiteral("buchungsliste"), QStringLiteral("--pdf"), pdf, QStringLiteral("--felder"),
          QStringLiteral("Preis")},
         2,
         "Preis"},
        {{QStringLiteral("buchungsliste"), QStringLiteral("--pdf"), pdf, QStringLiteral("--filter"),
          QStringLiteral("Kategorie = ")},
         1,
         "Filter"},
        {{QStringLiteral("buchungsliste"), QStringLiteral("--pdf"), home.filePath(QStringLiteral("fehlt/x.pdf"))},
         1,
         "kann nicht geschrieben werden"},
    };
    for (const auto &c : cases) {
        // SCOPED_TRACE tags every failure in this iteration with its argument list.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    // No case may leave a PDF behind, not even a partial one.
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// Only the two 2022 matches count: Miete Januar -500,00 and Spende +50,01 give -449,99. The 2021
// rent also matches "Kategorie = 'miete'" but stays out, so --von limits the whole or-expression.
// 'miete' finds "Miete", so the comparison ignores case.
TEST_F(CliBookingPrint, FilterWithOrStaysInsideTheDateRange)
{
    const QString pdf = home.filePath(QStringLiteral("miete.pdf"));
    const CliRun r = cli({QStringLiteral("buchungsliste"), QStringLiteral("--pdf"), pdf, QStringLiteral("--filter"),
                          QStringLiteral("Kategorie = 'miete' or Kategorie = 'spenden'"), QStringLiteral("--von"),
                          QStringLiteral("01.01.2022")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("2 Buchungen"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Summe: -449,99 €"))) << r.out.toStdString();
}

} // namespace
