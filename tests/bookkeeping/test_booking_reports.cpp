// Booking evaluation, year-end statement and booking list: the rules and the
// pages as drawn on a recording canvas.
#include "BookingRows.h"
#include "ClubFixture.h"
#include "Printers.h"
#include "bookkeeping/Balances.h"
#include "bookkeeping/BookingAccounts.h"
#include "bookkeeping/BookingEvaluation.h"
#include "bookkeeping/YearEndSummary.h"
#include "core/Money.h"
#include "printing/BookingList.h"
#include "printing/Canvas.h"
#include "printing/YearEndStatement.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Scales a booked amount by 100 into the unit that the summary sums and the page drawer use. In
// the layout test below, cents(123456) is drawn as 1.234,56 €, and booking amounts of 3000 and 2
// sum to cents(3002) in the year-end test.
constexpr qint64 cents(qint64 c)
{
    return c * 100;
}

// This page size is handed to every draw call; all x and y positions expected below are in the
// same units.
const QSize kPage(4961, 7016);

class BookingReportTest : public ::testing::Test, protected ClubFiles
{
protected:
    // The moment handed to ClubFiles fixes the "today" that aktuellesQuartal, aktuellenMonat and
    // aktuellesJahr count from.
    BookingReportTest() : ClubFiles(QDateTime(QDate(2023, 3, 15), QTime(9, 0))) {}

    // Every test here works on this one table of dm, which stays empty until a test adds bookings.
    Table &bookings() { return *dm.ClientDataSet5; }

    // Adds seven bookings: six in 2022 and number 7 in 2021. Amounts are in cents. Marker A
    // subtracts, while E and the empty marker add. Bookings 4 and 5 are a transfer between Kasse
    // and Bank that cancels out. Bookings 1 to 6 sum to -500,00 - 12,34 + 1.234,56 - 100,00 +
    // 100,00 + 50,00 = 772,22 €.
    void addSample()
    {
        addBookings(bookings(),
                    {
                        {1, QDate(2022, 1, 10), "Vermieter", "Miete Januar", "A", 50000, "Miete", "Bank"},
                        {2, QDate(2022, 1, 15), "Müller's Laden", "Einkauf", "A", 1234, "Bürobedarf", "Kasse"},
                        {3, QDate(2022, 2, 1), "Anna", "Beitrag", "E", 123456, "Mitgliedsbeiträge", "Bank"},
                        {4, QDate(2022, 2, 2), "", "Umbuchung", "A", 10000, "Kasse", "Bank"},
                        {5, QDate(2022, 2, 2), "", "Umbuchung", "E", 10000, "Bank", "Kasse"},
                        {6, QDate(2022, 3, 3), "Spender", "Spende", "", 5000, "Spenden", "Kasse"},
                        {7, QDate(2021, 1, 5), "Vermieter", "Miete", "A", 45000, "Miete", "Bank"},
                    });
    }
};

// --- evaluation --------------------------------------------------------------------

TEST_F(BookingReportTest, EvaluationExpressionJoinsTheInputsThenTheDates)
{
    // The expression puts the text inputs first, in a fixed order, and the date bounds last; empty
    // inputs are left out, so dates alone give only the two date terms.
    BookingEvaluation::Inputs in;
    in.von = QDate(2022, 1, 1);
    in.bis = QDate(2022, 12, 31);
    EXPECT_EQ(BookingEvaluation::expression(in), QStringLiteral("Datum >= '01.01.2022' and Datum <= '31.12.2022'"));
    in.kategorie = QStringLiteral("Miete");
    EXPECT_EQ(BookingEvaluation::expression(in),
              QStringLiteral("Kategorie = 'Miete' and Datum >= '01.01.2022' and Datum <= '31.12.2022'"));
    in.buchungstext = QStringLiteral("a");
    // The apostrophe gets doubled inside the quoted literal, and the field name containing a slash
    // gets square brackets.
    in.empfAbs = QStringLiteral("O'Brien");
    in.bestandskonto = QStringLiteral("Kasse");
    EXPECT_EQ(BookingEvaluation::expression(in),
              QStringLiteral("Buchungstext = 'a' and Kategorie = 'Miete' and [Empfaenger/Absender] = 'O''Brien' and "
                             "Bestandskonto = 'Kasse' and Datum >= '01.01.2022' and Datum <= '31.12.2022'"));
}

TEST_F(BookingReportTest, EvaluationShowsTheMatchingBookingsAndTheirBalance)
{
    addSample();
    struct Case
    {
        const char *what;
        BookingEvaluation::Inputs in;
        std::vector<int> numbers;
        const char *sum;
    };
    const QDate y1(2022, 12, 31), all0(2021, 1, 1);
    // Builds inputs from UTF-8 literals. Dates that are not given default to the whole of 2022,
    // which leaves booking 7 out.
    const auto in = [&](const char *text, const char *cat, const char *party, const char *account, QDate from = QDate(),
                        QDate to = QDate()) {
        BookingEvaluation::Inputs i;
        i.buchungstext = QString::fromUtf8(text);
        i.kategorie = QString::fromUtf8(cat);
        i.empfAbs = QString::fromUtf8(party);
        i.bestandskonto = QString::fromUtf8(account);
        i.von = from.isValid() ? from : QDate(2022, 1, 1);
        i.bis = to.isValid() ? to : QDate(2022, 12, 31);
        return i;
    };
    // Traced sums: Mi* matches Miete and Mitgliedsbeiträge, giving 1.234,56 - 500,00 = 734,56.
    // Widening the range to 2021 adds booking 7 (-450,00), giving 284,56. For kasse, bookings 2, 5
    // and 6 give -12,34 + 100,00 + 50,00 = 137,66. Letter case is ignored in both the text and the
    // stock account.
    const Case cases[] = {
        {"dates alone", in("", "", "", ""), {1, 2, 3, 4, 5, 6}, "Summe: 772,22 €"},
        {"Mi* in 2022", in("", "Mi*", "", ""), {1, 3}, "Summe: 734,56 €"},
        {"Mi* over both years", in("", "Mi*", "", "", all0, y1), {1, 3, 7}, "Summe: 284,56 €"},
        {"letter case ignored", in("miete januar", "", "", ""), {1}, "Summe: -500,00 €"},
        {"apostrophe", in("", "", "Müller's Laden", ""), {2}, "Summe: -12,34 €"},
        {"transfer cancels", in("Umbuchung", "", "", ""), {4, 5}, "Summe: 0,00 €"},
        {"stock account any case", in("", "", "", "kasse"), {2, 5, 6}, "Summe: 137,66 €"},
        {"empty marker is income", in("", "Spenden", "", ""), {6}, "Summe: 50,00 €"},
        {"nothing found", in("", "Gibt es nicht", "", ""), {}, "Summe: 0,00 €"},
        {"range before all", in("", "", "", "", QDate(2020, 1, 1), QDate(2020, 12, 31)), {}, "Summe: 0,00 €"},
    };
    // One Evaluation is reused for all cases, so each Anzeigen call must replace the filter left
    // by the case before rather than narrow it further.
    BookingEvaluation::Evaluation eval(bookings());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        eval.inputs = c.in;
        // Starting at -1 means a sum that Anzeigen leaves unset cannot pass as 0,00 €.
        qint64 sum = -1;
        QString error;
        ASSERT_TRUE(eval.Anzeigen(&sum, &error)) << error.toStdString();
        // Anzeigen leaves the table filtered to the matches, and viewNumbers reads their booking
        // numbers in view order.
        EXPECT_TRUE(bookings().filtered());
        EXPECT_EQ(viewNumbers(bookings()), c.numbers);
        EXPECT_EQ(BookingEvaluation::sumText(sum), QString::fromUtf8(c.sum));
    }
    // AlleDaten clears the filter again, which brings back all seven bookings, the 2021 one
    // included.
    eval.AlleDaten();
    EXPECT_FALSE(bookings().filtered());
    EXPECT_EQ(bookings().recordCount(), 7);
}

TEST_F(BookingReportTest, EvaluationDatesAndPeriods)
{
    BookingEvaluation::Evaluation eval(bookings());
    // onShow takes von and bis from the earliest and latest booking dates, so it is called again
    // once the sample is in.
    eval.onShow();
    // no booking: the empty range
    EXPECT_EQ(eval.inputs.von, QDate(4637, 11, 25));
    EXPECT_EQ(eval.inputs.bis, QDate(1899, 12, 30));
    addSample();
    eval.onShow();
    EXPECT_EQ(eval.inputs.von, QDate(2021, 1, 5));
    EXPECT_EQ(eval.inputs.bis, QDate(2022, 3, 3));
    // today is 15.03.2023
    eval.aktuellesQuartal();
    // 15.03.2023 lies in the first quarter, so the range becomes 01.01. to 31.03.
    EXPECT_EQ(eval.inputs.von, QDate(2023, 1, 1));
    EXPECT_EQ(eval.inputs.bis, QDate(2023, 3, 31));
    eval.aktuellenMonat();
    EXPECT_EQ(eval.inputs.von, QDate(2023, 3, 1));
    EXPECT_EQ(eval.inputs.bis, QDate(2023, 3, 31));
    eval.aktuellesJahr();
    EXPECT_EQ(eval.inputs.von, QDate(2023, 1, 1));
    EXPECT_EQ(eval.inputs.bis, QDate(2023, 12, 31));
    // alleDaten goes back to the span of the booking dates. This differs from AlleDaten above,
    // which clears the table's filter.
    eval.alleDaten();
    EXPECT_EQ(eval.inputs.von, QDate(2021, 1, 5));
    EXPECT_EQ(eval.inputs.bis, QDate(2022, 3, 3));
}

// --- year-end statement: content ------------------------------------------------------

struct Names
{
    // Name and sum pairs are kept in block order, so a comparison checks the order as well as the
    // values.
    std::vector<std::pair<QString, qint64>> income, expense;
};

Names namesOf(const YearEndSummary::Block &b)
{
    Names n;
    for (const auto &e : b.income)
        n.income.push_back({e.name, e.sum});
    for (const auto &e : b.expense)
        n.expense.push_back({e.name, e.sum});
    return n;
}

class YearEndTest : public BookingReportTest
{
protected:
    // The view is ordered by Buchungsnummer, and compute follows that order rather than the dates,
    // as the monthly test shows. Kasse and Bank are passed as the stock accounts; bookings whose
    // category is one of them are left out as transfers.
    YearEndSummary::Statement compute(QDate von, QDate bis, bool monthly)
    {
        RecordView view(bookings());
        view.setOrder(QStringLiteral("Buchungsnummer"));
        view.update();
        return YearEndSummary::compute(bookings(), view, von, bis, monthly,
                                       {QStringLiteral("Kasse"), QStringLiteral("Bank")});
    }
};

TEST_F(YearEndTest, OneYearYearlyWithTransfersLeftOut)
{
    addBookings(bookings(),
                {
                    {1, QDate(2022, 1, 3), "", "", "E", 3000, "Beiträge", "Kasse"},
                    {2, QDate(2022, 2, 3), "", "", "E", 1001, "Spenden", "Kasse"},
                    {3, QDate(2022, 3, 3), "", "", "A", 45099, "Miete", "Bank"},
                    {4, QDate(2022, 4, 3), "", "", "E", 2, "Beiträge", "Bank"},
                    {5, QDate(2022, 5, 3), "", "Umbuchung", "A", 10000, "Kasse", "Bank"},
                    {6, QDate(2022, 5, 3), "", "Umbuchung", "E", 10000, "Bank", "Kasse"},
                    {7, QDate(2022, 6, 3), "", "", "X", 999, "Beiträge", "Kasse"},
                    {8, QDate(2023, 1, 1), "", "", "E", 777, "Beiträge", "Kasse"},
                });
    const auto s = compute(QDate(2022, 1, 1), QDate(2022, 12, 31), false);
    ASSERT_EQ(s.blocks.size(), 1u);
    EXPECT_EQ(YearEndSummary::heading(s, s.blocks[0]), QStringLiteral("Jahresabschluss 2022"));
    const Names n = namesOf(s.blocks[0]);
    // Bookings 1 to 4 are kept, with Beiträge summing 3000 + 2 = 3002. Booking 7, marked X, and
    // booking 8, from 2023, are absent, and so are the transfers 5 and 6.
    const decltype(n.income) income = {{QStringLiteral("Beiträge"), cents(3002)},
                                       {QStringLiteral("Spenden"), cents(1001)}};
    const decltype(n.expense) expense = {{QStringLiteral("Miete"), cents(45099)}};
    EXPECT_EQ(n.income, income);
    EXPECT_EQ(n.expense, expense);
}

TEST_F(YearEndTest, MonthlyBlocksKeepTheNamesMetBefore)
{
    addBookings(bookings(),
                {
                    {1, QDate(2022, 1, 3), "", "", "E", 3000, "Beiträge", "Kasse"},
                    {2, QDate(2022, 1, 9), "", "", "A", 700, "Porto", "Kasse"},
                    {3, QDate(2022, 3, 3), "", "", "E", 1000, "Spenden", "Kasse"},
                    // dated in January, but booked after March's first booking: counts in March
                    {4, QDate(2022, 1, 20), "", "", "E", 50, "Beiträge", "Kasse"},
                });
    // A monthly run over January to March gives one block per month, three in all.
    const auto s = compute(QDate(2022, 1, 1), QDate(2022, 3, 31), true);
    ASSERT_EQ(s.blocks.size(), 3u);
    EXPECT_EQ(YearEndSummary::heading(s, s.blocks[1]), QStringLiteral("Monatsabschluss 2 / 2022"));
    EXPECT_EQ(YearEndSummary::continuationHeading(s, s.blocks[2]),
              QStringLiteral("Monatsabschluss (Fortsetzung) 3 / 2022"));
    using L = decltype(Names::income);
    EXPECT_EQ(namesOf(s.blocks[0]).income, (L{{QStringLiteral("Beiträge"), cents(3000)}}));
    // February has no bookings, yet Beiträge and Porto from January are listed again, each with
    // sum 0.
    EXPECT_EQ(namesOf(s.blocks[1]).income, (L{{QStringLiteral("Beiträge"), 0}}));
    EXPECT_EQ(namesOf(s.blocks[1]).expense, (L{{QStringLiteral("Porto"), 0}}));
    // Booking 4 comes after booking 3 in number order, so its 50 is counted in March next to
    // Spenden.
    EXPECT_EQ(namesOf(s.blocks[2]).income,
              (L{{QStringLiteral("Beiträge"), cents(50)}, {QStringLiteral("Spenden"), cents(1000)}}));
}

// --- year-end statement: pages ----------------------------------------------------------

YearEndSummary::Block block(const QString &label, int incomeRows, int expenseRows)
{
    // A made-up block with numbered names and sums of 1, 2, 3 … cents, so every row text is
    // distinct within its side.
    YearEndSummary::Block b;
    b.label = label;
    for (int i = 0; i < incomeRows; ++i)
        b.income.push_back({QStringLiteral("Einnahme %1").arg(i + 1), cents(i + 1)});
    for (int i = 0; i < expenseRows; ++i)
        b.expense.push_back({QStringLiteral("Ausgabe %1").arg(i + 1), cents(i + 1)});
    return b;
}

// Page 1 is drawn first because its call returns the page count, and each later page must report
// the same count. emplace_back gives every page a fresh recording canvas.
std::vector<RecordingCanvas> drawStatement(const YearEndSummary::Statement &s, int *pages)
{
    std::vector<RecordingCanvas> out;
    *pages = YearEndStatement::drawPage(1, kPage, out.emplace_back(), s, QStringLiteral("Verein 2022"));
    for (int p = 2; p <= *pages; ++p)
        EXPECT_EQ(YearEndStatement::drawPage(p, kPage, out.emplace_back(), s, QStringLiteral("Verein 2022")), *pages);
    return out;
}

TEST(YearEndPages, OneBlockAsLaidOut)
{
    YearEndSummary::Statement s;
    YearEndSummary::Block b;
    b.label = QStringLiteral("2022");
    b.income = {{QStringLiteral("Beiträge"), cents(123456)}, {QStringLiteral("Spenden"), cents(1)}};
    b.expense = {{QStringLiteral("Miete"), cents(50000)}};
    s.blocks = {b};
    // A negative balance is printed with a minus sign: -cents(5) becomes -0,05 €.
    s.balances = {{QStringLiteral("Kasse"), cents(1099)}, {QStringLiteral("Bank"), -cents(5)}};
    int pages = 0;
    const auto canvases = drawStatement(s, &pages);
    ASSERT_EQ(pages, 1);
    const RecordingCanvas &c = canvases[0];

    const auto *title = c.find(QStringLiteral("Verein 2022"));
    ASSERT_TRUE(title);
    EXPECT_EQ(std::make_pair(title->x, title->y), std::make_pair(2268, 108));
    EXPECT_EQ(title->h, Canvas::HAlign::Center);
    EXPECT_EQ(title->font.height, 130);
    // The first two recorded lines frame the header, one at the title's y and one below it.
    ASSERT_GE(c.lines.size(), 2u);
    EXPECT_EQ(c.lines[0].y1, 108);
    EXPECT_EQ(c.lines[1].y1, 259);
    EXPECT_EQ(c.lines[0].width, 11);
    EXPECT_EQ(c.lines[0].x2, 5000);

    struct Expect
    {
        const char *text;
        int x, y;
        Canvas::HAlign h;
        int height;
    };
    // Income names and amounts fill the left half and expenses the right, with rows 86 apart
    // starting at 570. The side totals sit 140 below the last row (656 to 796), and the balance
    // lines follow further down, 100 apart.
    const Expect expected[] = {
        {"Jahresabschluss 2022", 200, 376, Canvas::HAlign::Left, 120},
        {"Beiträge", 432, 570, Canvas::HAlign::Left, 86},
        {"1.234,56 €", 2160, 570, Canvas::HAlign::Right, 86},
        {"Miete", 2376, 570, Canvas::HAlign::Left, 86},
        {"-500,00 €", 4104, 570, Canvas::HAlign::Right, 86},
        {"Spenden", 432, 656, Canvas::HAlign::Left, 86},
        {"0,01 €", 2160, 656, Canvas::HAlign::Right, 86},
        {"Summe Einnahmen: 1.234,57 €", 1728, 796, Canvas::HAlign::Right, 86},
        {"Summe Ausgaben: -500,00 €", 3888, 796, Canvas::HAlign::Right, 86},
        {"Saldo Kasse: 10,99 €", 300, 1220, Canvas::HAlign::Left, 86},
        {"Saldo Bank: -0,05 €", 300, 1320, Canvas::HAlign::Left, 86},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.text);
        const auto *t = c.find(QString::fromUtf8(e.text));
        ASSERT_TRUE(t) << c.strings().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(t->x, e.x);
        EXPECT_EQ(t->y, e.y);
        EXPECT_EQ(t->h, e.h);
        EXPECT_EQ(t->font.height, e.height);
        // Only the block heading, at height 120, is underlined.
        EXPECT_EQ(t->font.underline, e.height == 120);
    }
}

TEST(YearEndPages, ThreePagesWithContinuationHeadingsAndBalancesAtTheEnd)
{
    YearEndSummary::Statement s;
    // 60 rows fill page 1 up to 5644; the next block starts below 6048:
    // no heading there, its rows begin on page 2 under the plain heading
    s.blocks = {block(QStringLiteral("2021"), 60, 2), block(QStringLiteral("2022"), 150, 10)};
    s.balances = {{QStringLiteral("Kasse"), cents(1)}};
    int pages = 0;
    const auto c = drawStatement(s, &pages);
    // Page 1 holds the 2021 block. The 150 income rows of 2022 fill pages 2 to 4, and page 4 also
    // carries the balances.
    ASSERT_EQ(pages, 4);

    EXPECT_TRUE(c[0].find(QStringLiteral("Jahresabschluss 2021")));
    EXPECT_FALSE(c[0].find(QStringLiteral("Jahresabschluss 2022")));
    EXPECT_TRUE(c[0].find(QStringLiteral("Einnahme 60")));

    const auto *plain = c[1].find(QStringLiteral("Jahresabschluss 2022"));
    ASSERT_TRUE(plain);
    // On the page where its rows begin, the 2022 heading is placed where continuation headings go,
    // not at the first page's 200/376.
    EXPECT_EQ(std::make_pair(plain->x, plain->y), std::make_pair(432, 378));
    EXPECT_EQ(plain->font.height, 119);
    EXPECT_TRUE(plain->font.underline);
    const auto *firstRow = c[1].find(QStringLiteral("Einnahme 1"));
    ASSERT_TRUE(firstRow);
    EXPECT_EQ(firstRow->y, 572);

    for (int p : {2, 3}) {
        SCOPED_TRACE(p);
        // Pages 3 and 4 repeat the block heading with "(Fortsetzung)" at that same spot.
        const auto *cont = c[size_t(p)].find(QStringLiteral("Jahresabschluss (Fortsetzung) 2022"));
        ASSERT_TRUE(cont);
        EXPECT_EQ(std::make_pair(cont->x, cont->y), std::make_pair(432, 378));
        EXPECT_TRUE(c[size_t(p)].find(QStringLiteral("Verein 2022"))) << "every page has the header";
    }
    // every row once, none below the break line
    std::multiset<QString> rows;
    for (const auto &page : c) {
        for (const auto &t : page.texts) {
            if (t.text.startsWith(QStringLiteral("Einnahme "))) {
                rows.insert(t.text);
                EXPECT_LE(t.y, 6048);
            }
        }
    }
    // There are 210 income rows, 60 from 2021 and 150 from 2022. Only 150 names are distinct,
    // because Einnahme 1 to 60 appear in both blocks. Together the two counts show that no row is
    // drawn twice or dropped.
    EXPECT_EQ(rows.size(), 210u);
    EXPECT_EQ(std::set<QString>(rows.begin(), rows.end()).size(), 150u);

    EXPECT_FALSE(c[2].find(QStringLiteral("Saldo Kasse: 0,01 €")));
    const auto *saldo = c[3].find(QStringLiteral("Saldo Kasse: 0,01 €"));
    ASSERT_TRUE(saldo);
    // 1 + 2 + ... + 150 cents
    const auto *total = c[3].find(QStringLiteral("Summe Einnahmen: 113,25 €"));
    ASSERT_TRUE(total) << c[3].strings().join(QLatin1Char('|')).toStdString();
    // The balance sits 424 below the income total, the same gap as in the one-page layout, from
    // 796 to 1220.
    EXPECT_EQ(saldo->y, total->y + 324 + 100);
}

// --- booking list ----------------------------------------------------------------------

class BookingListTest : public BookingReportTest
{
protected:
    // Prints the bookings in the order that followView gives the view. It measures first with a
    // separate canvas, then draws pages until drawPage reports the last one; the bound of 1000
    // only stops a drawer that never finishes. A fresh canvas is appended before each page, so the
    // result holds exactly the pages drawn.
    std::vector<RecordingCanvas> draw(std::array<bool, BookingList::kColumns> ticked,
                                      BookingList::Layout *layout = nullptr)
    {
        RecordView view(bookings());
        BookingEvaluation::followView(view, bookings());
        BookingList::Source src;
        src.bookings = &bookings();
        src.view = &view;
        src.ticked = ticked;
        src.title = QStringLiteral("Buchungen 2022");
        std::vector<RecordingCanvas> pages;
        RecordingCanvas measure;
        // The layout is computed once and shared by all pages, so the column widths and
        // rowsPerPage are the same on every page.
        const BookingList::Layout l = BookingList::computeLayout(kPage, measure, src);
        if (layout)
            *layout = l;
        for (int p = 1; p < 1000; ++p) {
            if (BookingList::drawPage(p, kPage, pages.emplace_back(), src, l))
                break;
        }
        return pages;
    }
    static std::array<bool, BookingList::kColumns> columns(const QStringList &names)
    {
        // Every column starts unticked. columnsOf sets the flags for the named columns, and an
        // unknown name fails the test.
        std::array<bool, BookingList::kColumns> t{};
        QString error;
        EXPECT_TRUE(BookingList::columnsOf(names, &t, &error)) << error.toStdString();
        return t;
    }
};

TEST_F(BookingListTest, TwoColumnsAsWideAsTheirWidestTextPlus60)
{
    addSample();
    BookingList::Layout l;
    // Column names match regardless of letter case, so "datum" ticks the Datum column.
    const auto pages = draw(columns({QStringLiteral("datum"), QStringLiteral("Betrag")}), &l);
    ASSERT_EQ(pages.size(), 1u);
    const RecordingCanvas &c = pages[0];
    // the recording canvas: a character is half the font height wide
    const int dateWidth = 10 * 71 / 2 + 60; // "10.01.2022" is wider than "Datum" at 80
    EXPECT_EQ(l.widths[1], dateWidth);
    EXPECT_EQ(l.widths[5], 10 * 71 / 2 + 60); // "1.234,56 €"

    const auto *title = c.find(QStringLiteral("Buchungen 2022"));
    ASSERT_TRUE(title);
    EXPECT_EQ(std::make_tuple(title->x, title->y, title->font.height), std::make_tuple(2200, 108, 130));
    const auto *hDate = c.find(QStringLiteral("Datum"));
    const auto *hAmount = c.find(QStringLiteral("Betrag"));
    ASSERT_TRUE(hDate && hAmount);
    EXPECT_EQ(std::make_tuple(hDate->x, hDate->y, hDate->font.name, hDate->font.height),
              std::make_tuple(250, 367, QStringLiteral("Arial Narrow"), 80));
    // Columns sit side by side from x 250, each one starting where the one before it ends: 250 +
    // 415 for the amount.
    EXPECT_EQ(hAmount->x, 250 + dateWidth);
    EXPECT_FALSE(c.find(QStringLiteral("Nr.")));
    EXPECT_FALSE(c.find(QStringLiteral("Kategorie")));

    // rows by booking number: 07 (2021) comes last
    const auto *first = c.find(QStringLiteral("10.01.2022"));
    ASSERT_TRUE(first);
    EXPECT_EQ(std::make_tuple(first->x, first->y, first->font.name, first->font.height),
              std::make_tuple(250, 544, QStringLiteral("Arial"), 71));
    const auto *amount = c.find(QStringLiteral("500,00 €")); // as booked, the marker says which way
    ASSERT_TRUE(amount);
    EXPECT_EQ(std::make_pair(amount->x, amount->y), std::make_pair(250 + dateWidth, 544));
    const auto *last = c.find(QStringLiteral("05.01.2021"));
    ASSERT_TRUE(last);
    // Rows are 216 apart, and booking 7 from 2021 is the seventh, at 544 + 6 × 216 = 1840.
    EXPECT_EQ(last->y, 544 + 6 * 216);
    // the transfer cancels out; the empty marker is income
    const auto *sum = c.find(QStringLiteral("Summe: 322,22 €"));
    ASSERT_TRUE(sum) << c.strings().join(QLatin1Char('|')).toStdString();
    // The sum takes the next row slot, 544 + 7 × 216 = 2056, in the first column. It is 772,22 for
    // 2022 minus 450,00 for 2021, which gives 322,22.
    EXPECT_EQ(std::make_pair(sum->x, sum->y), std::make_pair(250, 544 + 7 * 216));
}

TEST_F(BookingListTest, AnEmptyViewPrintsTheHeaderAndAZeroSum)
{
    const auto pages = draw(columns(BookingList::fields()));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].find(QStringLiteral("Buchungen 2022")));
    EXPECT_TRUE(pages[0].find(QStringLiteral("Bestandskonto")));
    const auto *sum = pages[0].find(QStringLiteral("Summe: 0,00 €"));
    ASSERT_TRUE(sum);
    // With no rows, the sum takes the place of the first row.
    EXPECT_EQ(std::make_pair(sum->x, sum->y), std::make_pair(250, 544));
}

TEST_F(BookingListTest, RowsPerPageAndTheSumOnTheLastPage)
{
    // 544 + 216 k <= 6300: 27 rows a page
    for (int i = 1; i <= 28; ++i)
        addBookings(bookings(), {{i, QDate(2022, 1, 1), "", "", "E", 100, "Beiträge", "Kasse"}});
    BookingList::Layout l;
    const auto pages = draw(columns({QStringLiteral("Buchungsnummer"), QStringLiteral("Betrag")}), &l);
    // The arithmetic: 544 + 216 × 26 = 6160 still fits, while 544 + 216 × 27 = 6376 exceeds 6300.
    EXPECT_EQ(l.rowsPerPage, 27);
    ASSERT_EQ(pages.size(), 2u);
    // Booking 28 goes alone to page 2, at the first row position, and the sum appears only on that
    // last page.
    EXPECT_TRUE(pages[0].find(QStringLiteral("27")));
    EXPECT_FALSE(pages[0].find(QStringLiteral("28")));
    EXPECT_FALSE(pages[0].find(QStringLiteral("Summe: 28,00 €")));
    const auto *row = pages[1].find(QStringLiteral("28"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->y, 544);
    EXPECT_TRUE(pages[1].find(QStringLiteral("Summe: 28,00 €")));
}

TEST_F(BookingListTest, WrappedRowsAreNeverLostBetweenPages)
{
    const char *longText = "Eine sehr lange Beschreibung der Buchung mit vielen Worten";
    // Long texts in every column force wrapping, so rows become taller than one line and the page
    // breaks depend on the wrapped heights.
    for (int i = 1; i <= 60; ++i)
        addBookings(bookings(), {{i, QDate(2022, 1, 1), longText, longText, "A", 100, "Miete", "Kasse"}});
    BookingList::Layout l;
    const auto pages = draw(columns(BookingList::fields()), &l);
    // wraps must be at least 1, which shows the layout really did wrap.
    ASSERT_GE(l.wraps, 1);
    // the headings wrap like the rows: continuation lines start at 324
    bool wrappedHeading = false;
    for (const auto &t : pages[0].texts)
        wrappedHeading = wrappedHeading || (t.x == 324 && t.y == 367 + 108);
    EXPECT_TRUE(wrappedHeading);
    std::multiset<QString> numbers;
    for (const auto &page : pages) {
        for (const auto &t : page.texts) {
            bool isNumber = false;
            t.text.toInt(&isNumber);
            // Booking numbers are recognised as integer texts at the first column's x. Each must
            // appear exactly once and no lower than the 6300 break line.
            if (isNumber && t.x == 250) {
                numbers.insert(t.text);
                EXPECT_LE(t.y, 6300);
            }
        }
    }
    EXPECT_EQ(numbers.size(), 60u);
    EXPECT_EQ(std::set<QString>(numbers.begin(), numbers.end()).size(), 60u);
    // Sixty expense bookings of 1,00 € each give the total.
    EXPECT_TRUE(pages.back().find(QStringLiteral("Summe: -60,00 €")));
}

TEST(BookingListColumns, UnknownFieldIsNamed)
{
    std::array<bool, BookingList::kColumns> t{};
    QString error;
    // An unknown name fails the whole call, and the error quotes that name.
    EXPECT_FALSE(BookingList::columnsOf({QStringLiteral("Datum"), QStringLiteral("Preis")}, &t, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("„Preis“"))) << error.toStdString();
    // Short forms, other spellings and any letter case select the same columns as the full names.
    const struct
    {
        QStringList names;
        std::array<bool, BookingList::kColumns> ticked;
    } cases[] = {
        {{QStringLiteral("sollhaben")}, {false, false, false, false, true, false, false, false}},
        {{QStringLiteral("Buchungsnr."), QStringLiteral("Empfänger"), QStringLiteral("Soll/Haben")},
         {true, false, true, false, true, false, false, false}},
        {{QStringLiteral("Nr."), QStringLiteral("E/A"), QStringLiteral("Empfaenger/Absender")},
         {true, false, true, false, true, false, false, false}},
        {BookingList::fields(), {true, true, true, true, true, true, true, true}},
    };
    // t is reused across cases, so comparing it with the whole expected array also checks that no
    // flag survives from an earlier call.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names.join(u',').toStdString());
        ASSERT_TRUE(BookingList::columnsOf(c.names, &t, &error)) << error.toStdString();
        EXPECT_EQ(t, c.ticked);
    }
}

} // namespace
