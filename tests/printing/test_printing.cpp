// Printed pages: the drawing surface, fonts, the member list's layout, the
// address labels and the SEPA sheet, on a recording canvas and in real PDFs.
#include "core/Datapacket.h"
#include "core/MemberColumns.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "printing/Labels.h"
#include "printing/MemberList.h"
#include "printing/PrintJob.h"
#include "printing/Printers.h"
#include "printing/SepaSheet.h"
#include "sepa/SepaRun.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A member table of the program's layout, with contribution classes.
struct Club
{
    // Builds a member table with the program's member fields, keyed on field 0, and a class table
    // holding one class "Voll". Every list column starts unticked, so each test ticks only the
    // columns it checks. The source points at both tables, and a view ordered by ID is the
    // selection it draws from.
    Club()
    {
        members.setFields(TDataModule1::memberFields());
        members.setUniqueKey(0);
        members.open();
        classes.setFields(TDataModule1::classFields());
        classes.open();
        classes.append();
        classes.setString(u"Name", QStringLiteral("Voll"));
        // The ColumnTexts test below expects this amount to be printed as "Voll 1234,50 €", so the
        // money value 12345000 is 1234.50 times 10000.
        classes.setMoney(u"Beitrag", 12345000); // 1234,50
        EXPECT_TRUE(classes.post());
        // The ticked flags are cleared one by one so that only the columns later passed to tick()
        // take part in a layout.
        for (int c = 0; c < MemberList::kColumns; ++c)
            source.ticked[size_t(c)] = false;
        source.members = &members;
        source.classes = &classes;
        // The headings drawn above each column come from these titles, for example "Nachname",
        // "Ort" and "Straße" in the tests below.
        source.titles = MemberColumns().titles();
        // The view is held by unique_ptr so that the raw pointer stored in source.selection keeps
        // pointing at it for as long as the Club lives.
        view = std::make_unique<RecordView>(members);
        view->setOrder(QStringLiteral("ID"));
        source.selection = view.get();
    }
    // Appends one member with its ID, first name and last name, then sets the optional field/value
    // pairs from more, and posts the record. An ASSERT failure only returns from this helper; the
    // calling test carries on and reports the failure afterwards.
    void add(int id, const QString &vorname, const QString &nachname, const QStringList &more = {})
    {
        ASSERT_TRUE(members.append());
        members.setInteger(u"ID", id);
        members.setString(u"Vorname", vorname);
        members.setString(u"Nachname", nachname);
        // The fields are read in pairs, for example {"Ort", "Köln"} runs once with i = 0. A
        // trailing name with no value after it is skipped, because the loop needs i + 1 < size.
        for (int i = 0; i + 1 < more.size(); i += 2)
            ASSERT_TRUE(members.setString(more[i], more[i + 1])) << more[i].toStdString();
        ASSERT_TRUE(members.post());
    }
    // The column numbers are indices into the same kColumns-sized arrays that a layout reports as
    // widths and takesPart.
    void tick(std::initializer_list<int> columns)
    {
        for (int c : columns)
            source.ticked[size_t(c)] = true;
    }

    Table members;
    Table classes;
    std::unique_ptr<RecordView> view;
    MemberList::Source source;
};

// A4 in pixels at 600 dpi: 210 mm / 25.4 * 600 = 4960.6 rounds to 4961, and 297 mm gives 7016. The
// printer test below expects these sizes.
const QSize kA4(4961, 7016);

// Collects, in drawing order, every recorded text whose baseline y equals y, that is one printed
// row. The pointers point into c.texts and become invalid once the canvas is cleared.
std::vector<const RecordingCanvas::Text *> textsAt(const RecordingCanvas &c, int y)
{
    std::vector<const RecordingCanvas::Text *> out;
    for (const auto &t : c.texts) {
        if (t.y == y)
            out.push_back(&t);
    }
    return out;
}

} // namespace

// Checks that each of the three font names used on the pages maps to the expected Liberation
// family, both through a live canvas and through PrintFonts::resolvedFamily. It then compares real
// text widths.
TEST(PrintFonts, TheThreeFontsResolveToTheLiberationFamilies)
{
    QString error;
    EXPECT_TRUE(PrintFonts::check(&error)) << error.toStdString();
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    const struct
    {
        const char *name, *family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Arial Narrow", "Liberation Sans Narrow"},
                 {"Times New Roman", "Liberation Serif"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        canvas.setFontName(QString::fromLatin1(c.name));
        // 71 is the same font height that the member list uses for its rows in the layout tests
        // below.
        canvas.setFontHeight(71);
        canvas.setBold(true);
        EXPECT_EQ(canvas.usedFamily(), QString::fromLatin1(c.family));
        EXPECT_EQ(PrintFonts::resolvedFamily(QString::fromLatin1(c.name)), QString::fromLatin1(c.family));
    }
    // narrow is narrower, bold is wider: the metrics are those of the real fonts
    canvas.setBold(false);
    canvas.setFontName(QStringLiteral("Arial"));
    // The reference width is regular Arial at height 71, kept from the loop above. Bold is
    // expected to be wider and Arial Narrow narrower than this.
    const int arial = canvas.textWidth(QStringLiteral("Mitgliedsnummer"));
    canvas.setBold(true);
    EXPECT_GT(canvas.textWidth(QStringLiteral("Mitgliedsnummer")), arial);
    canvas.setBold(false);
    canvas.setFontName(QStringLiteral("Arial Narrow"));
    EXPECT_LT(canvas.textWidth(QStringLiteral("Mitgliedsnummer")), arial);
}

// On A4 portrait with one member, this test checks the computed layout numbers, then where
// drawPage puts headings and data, then how the layout changes on a larger page and on a page
// twice as wide.
TEST(MemberListLayout, PortraitNumbersAndAColumnAsNarrowAsTheGapLeftOut)
{
    Club club;
    club.add(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    club.tick({0, 2, 3, 7}); // Ort is empty for everyone
    RecordingCanvas canvas;
    const MemberList::Layout l = MemberList::computeLayout(kA4, PrintJob::Orientation::Portrait, canvas, club.source);
    EXPECT_DOUBLE_EQ(l.sx, 1.0);
    EXPECT_EQ(l.gap, 60);
    // 35.5 units a character at height 71
    EXPECT_EQ(l.widths[0], 35 + 60);
    // 142 is four characters at 35.5 each. Adding the gap gives 202.
    EXPECT_EQ(l.widths[2], 142 + 60);
    // Column 7 has no text for any member. It keeps only the gap as its width and takes no part on
    // A4.
    EXPECT_EQ(l.widths[7], 60);
    EXPECT_FALSE(l.takesPart[7]);
    EXPECT_TRUE(l.takesPart[3]);
    EXPECT_EQ(l.wraps, 0);
    // The sum is 737, which is the baseline of the first data row checked below. The first two
    // parts, 158 and 158 + 151 = 309, are where the two title lines are drawn. The wrap test finds
    // the headings at 560 = 309 + 251.
    EXPECT_EQ(l.y0, 158 + 151 + 251 + 65 + 12 + 100);
    EXPECT_EQ(l.rowHeight, 216);
    EXPECT_EQ(l.rowsPerPage, 28); // 737 + 27 * 216 <= 0.95 * 7016 < 737 + 28 * 216

    canvas.clear();
    // Page 1 is drawn with the layout computed above rather than a freshly computed one.
    MemberList::drawPage(1, kA4, canvas, club.source, l);
    EXPECT_EQ(canvas.find(QStringLiteral("Ort")), nullptr); // no heading for a column left out
    const auto *heading = canvas.find(QStringLiteral("Nachname"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->font.name, QStringLiteral("Arial Narrow"));
    // The Nachname column starts after the first column's start at 216, plus the widths of columns
    // 0 and 2: 216 + 95 + 202 = 513. Column 1 is not ticked and adds nothing.
    EXPECT_EQ(heading->x, 216 + 95 + 202);
    const auto *name = canvas.find(QStringLiteral("Berg"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x, heading->x);
    EXPECT_EQ(name->y, 737);
    EXPECT_TRUE(name->font.bold);
    // The ID text "1" is drawn in regular weight, while the name "Berg" is bold.
    EXPECT_FALSE(canvas.find(QStringLiteral("1"))->font.bold);
    // an empty title prints no title, but both title lines are drawn
    ASSERT_GE(canvas.lines.size(), 2u);
    EXPECT_EQ(canvas.lines[0].y1, 158);
    EXPECT_EQ(canvas.lines[1].y1, 309);
    EXPECT_EQ(canvas.lines[0].width, 5);
    // The first recorded text is the "ID" heading, so an empty title draws no text at all.
    EXPECT_EQ(canvas.texts.front().text, QStringLiteral("ID"));

    // on a page of another size the gap scales and an empty column takes part again
    const MemberList::Layout big =
        MemberList::computeLayout(QSize(9922, 14032), PrintJob::Orientation::Portrait, canvas, club.source);
    EXPECT_EQ(big.gap, 120);
    EXPECT_TRUE(big.takesPart[7]);

    // a page twice as wide: horizontal lengths and the heading font follow sx, the rest sy
    const QSize wide(9922, 7016);
    club.source.title = QStringLiteral("Titel");
    const MemberList::Layout w = MemberList::computeLayout(wide, PrintJob::Orientation::Portrait, canvas, club.source);
    EXPECT_DOUBLE_EQ(w.sx, 2.0);
    EXPECT_DOUBLE_EQ(w.sy, 1.0);
    canvas.clear();
    MemberList::drawPage(1, wide, canvas, club.source, w);
    const auto *title = canvas.find(QStringLiteral("Titel"));
    ASSERT_NE(title, nullptr);
    // The title is centred at half of the wide page's width, 9922 / 2 = 4961.
    EXPECT_EQ(title->x, 4961);
    EXPECT_EQ(title->y, 183);
    EXPECT_EQ(title->h, Canvas::HAlign::Center);
    EXPECT_EQ(title->font.height, 100);
    EXPECT_EQ(canvas.find(QStringLiteral("ID"))->font.height, 130);
    // The first column's start also follows sx: 216 * 2 = 432.
    EXPECT_EQ(canvas.find(QStringLiteral("ID"))->x, 432);
    EXPECT_EQ(canvas.find(QStringLiteral("Berg"))->font.height, 71);
    EXPECT_EQ(canvas.lines[0].x2, 16000);
}

// Two members whose ticked columns don't fit across A4 portrait force one wrap. The test then
// checks the wrapped positions, a landscape re-layout, and that paging without a layout request
// keeps the old widths.
TEST(MemberListLayout, ALongRowWrapsInTheHeadingAndEveryRowAndLandscapeRecomputes)
{
    Club club;
    // Anrede, Vorname and Nachname as wide as their fields hold
    club.add(
        1, QString(50, QLatin1Char('v')), QString(50, QLatin1Char('x')),
        {QStringLiteral("Anrede"), QString(20, QLatin1Char('a')), QStringLiteral("Strasse"), QStringLiteral("Weg 1")});
    club.add(2, QStringLiteral("Bo"), QStringLiteral("Kurz"), {QStringLiteral("Strasse"), QStringLiteral("Gasse 22")});
    club.tick({0, 1, 2, 3, 4});
    RecordingCanvas canvas;
    PrintJob job;
    // Once attached, the job calls into print for each page. The layout is computed during the
    // first drawPage, and print.layout() reads the result afterwards.
    MemberList::Print print(club.source);
    print.attach(job);

    job.drawPage(1, canvas);
    MemberList::Layout l = print.layout();
    // 216 + 95 + 770 + 1835 + 1835 passes 0.9 * 4961 before "Straße"
    EXPECT_EQ(l.wraps, 1);
    // One wrap adds 108 both to each row's height and to the first row's baseline.
    EXPECT_EQ(l.rowHeight, 216 + 108);
    EXPECT_EQ(l.y0, 737 + 108);
    // 845 + 17 * 324 = 6353 fits under 0.95 * 7016 = 6665.2, but 845 + 18 * 324 = 6677 does not.
    // That leaves 18 rows per page.
    EXPECT_EQ(l.rowsPerPage, 18);
    const auto *streetHeading = canvas.find(QStringLiteral("Straße"));
    ASSERT_NE(streetHeading, nullptr);
    // The column that no longer fits starts again at x 400 on a second line, both for its heading
    // and for every data row.
    EXPECT_EQ(streetHeading->x, 400);
    EXPECT_EQ(streetHeading->y, 560 + 108);
    for (const char *street : {"Weg 1", "Gasse 22"}) {
        const auto *s = canvas.find(QString::fromLatin1(street));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->x, 400);
    }
    // The first row's wrapped line sits one wrap step below that row's baseline at 845. "Kurz" is
    // the second row, at 845 + 324.
    EXPECT_EQ(canvas.find(QStringLiteral("Weg 1"))->y, 845 + 108);
    EXPECT_EQ(canvas.find(QStringLiteral("Kurz"))->y, 845 + 324);
    // With two members and room for 18, the job is stopped after page 1, and the page count is 1.
    EXPECT_TRUE(job.stopped());
    EXPECT_EQ(job.pageCount(), 1);

    // landscape: the row fits, widths and rows per page are measured again
    job.setOrientation(PrintJob::Orientation::Landscape);
    // Changing the orientation alone does not re-measure. requestLayout makes the next drawPage
    // compute widths and rows per page again.
    print.requestLayout();
    canvas.clear();
    job.drawPage(1, canvas);
    l = print.layout();
    // Landscape swaps the A4 pixel sizes.
    EXPECT_EQ(job.pageSize(), QSize(7016, 4961));
    EXPECT_EQ(l.wraps, 0);
    // 737 + 18 * 216 = 4625 fits under 0.95 * 4961 = 4712.95, while 737 + 19 * 216 = 4841 does
    // not. So 19 rows fit.
    EXPECT_EQ(l.rowsPerPage, 19); // 737 + 18 * 216 <= 0.95 * 4961
    EXPECT_EQ(canvas.find(QStringLiteral("Weg 1"))->y, 737);

    // paging without a layout request keeps the widths, though the data changed
    print.clearLayoutRequest();
    club.add(3, QStringLiteral("Cleo"), QStringLiteral("Z"),
             {QStringLiteral("Strasse"), QString(40, QLatin1Char('s'))});
    canvas.clear();
    job.drawPage(1, canvas);
    EXPECT_EQ(print.layout().widths[4], l.widths[4]);
    // "Gasse 22" is 8 characters: 8 * 71 / 2 = 284, plus the gap of 60, is 344. The new street
    // would need 40 * 35.5 + 60 = 1480, but the column stays at 344.
    EXPECT_EQ(l.widths[4], 8 * 71 / 2 + 60); // "Gasse 22"
    EXPECT_NE(canvas.find(QString(40, QLatin1Char('s'))), nullptr); // the new member is drawn
    EXPECT_EQ(print.layout().rowsPerPage, 19);
}

// With 28 rows per page, 29 members need a second page, exactly 28 members fit on one page, and no
// members still give one page with the heading.
TEST(MemberListLayout, OneMemberMoreThanAPageHoldsGivesASecondPage)
{
    Club club;
    club.tick({0, 3});
    for (int id = 1; id <= 29; ++id)
        club.add(id, QStringLiteral("V"), QStringLiteral("N%1").arg(id));
    RecordingCanvas canvas;
    PrintJob job;
    MemberList::Print print(club.source);
    print.attach(job);
    job.drawPage(1, canvas);
    ASSERT_EQ(print.layout().rowsPerPage, 28);
    // After page 1 of 29 members the job is not stopped yet, because page 2 must still be drawn.
    EXPECT_FALSE(job.stopped());
    // laid out, the job knows its pages before the last one is drawn
    EXPECT_EQ(job.pageCount(), 2);
    EXPECT_NE(canvas.find(QStringLiteral("N28")), nullptr);
    EXPECT_EQ(canvas.find(QStringLiteral("N29")), nullptr);
    canvas.clear();
    job.drawPage(2, canvas);
    EXPECT_TRUE(job.stopped());
    EXPECT_EQ(job.pageCount(), 2);
    QStringList rows;
    // On page 2 the first row's baseline, 737, holds only member 29. It shows the two ticked
    // columns: ID (0) and Nachname (3).
    for (const auto *t : textsAt(canvas, 737))
        rows << t->text;
    EXPECT_EQ(rows, QStringList({QStringLiteral("29"), QStringLiteral("N29")}));
    EXPECT_EQ(canvas.find(QStringLiteral("N1")), nullptr);

    // exactly a page full: one page
    Club full;
    full.tick({0, 3});
    for (int id = 1; id <= 28; ++id)
        full.add(id, QStringLiteral("V"), QStringLiteral("N%1").arg(id));
    PrintJob job2;
    MemberList::Print print2(full.source);
    print2.attach(job2);
    job2.drawPage(1, canvas);
    EXPECT_TRUE(job2.stopped());
    EXPECT_EQ(job2.pageCount(), 1);

    // no members: the heading alone on one page
    Club none;
    none.tick({0, 3});
    none.source.title = QStringLiteral("Leer");
    PrintJob job3;
    MemberList::Print print3(none.source);
    print3.attach(job3);
    canvas.clear();
    job3.drawPage(1, canvas);
    EXPECT_TRUE(job3.stopped());
    EXPECT_EQ(job3.pageCount(), 1);
    // every column is as narrow as the gap then: the title alone
    EXPECT_EQ(canvas.strings(), QStringList({QStringLiteral("Leer")}));
}

TEST(MemberListLayout, ClassColumnTextsAndTheDebitListFields)
{
    Club club;
    club.add(1, QStringLiteral("A"), QStringLiteral("B"), {QStringLiteral("Betrag"), QStringLiteral("Voll")});
    club.add(2, QStringLiteral("C"), QStringLiteral("D"), {QStringLiteral("Betrag"), QStringLiteral("Unbekannt")});
    // The view is updated so that it includes the members added after it was built. record(0) is
    // then ID 1.
    club.view->update();
    const MemberList::ColumnTexts texts(club.source);
    // Column 21 shows the class name from the member's Betrag field. A name found in the class
    // table is followed by its amount and "€". An unknown name is followed only by a space.
    EXPECT_EQ(texts.text(club.view->record(0), 21), QStringLiteral("Voll 1234,50 €"));
    EXPECT_EQ(texts.text(club.view->record(1), 21), QStringLiteral("Unbekannt "));

    // Starting from every column ticked, debitListColumns is expected to leave 0, 2, 3 and 17 to
    // 21. Column 16 is added exactly when it was ticked before.
    std::array<bool, MemberList::kColumns> before{};
    before.fill(true);
    for (bool status : {true, false}) {
        before[16] = status;
        const auto after = MemberList::debitListColumns(before);
        std::vector<int> on;
        for (int c = 0; c < MemberList::kColumns; ++c) {
            if (after[size_t(c)])
                on.push_back(c);
        }
        std::vector<int> expected = {0, 2, 3, 17, 18, 19, 20, 21};
        if (status)
            expected = {0, 2, 3, 16, 17, 18, 19, 20, 21};
        EXPECT_EQ(on, expected);
    }
}

// Labels::labelLines is checked with one member and each field set in cases. A member without Land
// is also checked, and then each line's offset and font height.
TEST(AddressLabels, LabelLinesForTheTickedFields)
{
    Club club;
    club.add(7, QStringLiteral("Eva"), QStringLiteral("Ähler"),
             {QStringLiteral("Anrede"), QStringLiteral("Frau"), QStringLiteral("Strasse"), QStringLiteral("Weg 1"),
              QStringLiteral("Land"), QStringLiteral("D"), QStringLiteral("PLZ"), QStringLiteral("54321"),
              QStringLiteral("Ort"), QStringLiteral("Beispielheim")});
    club.view->update();
    const RecordRef member = club.view->record(0);
    using F = Labels::Fields;
    const struct
    {
        const char *what;
        F fields;
        QStringList lines;
    } cases[] = {
        {"all", F{}, {"7", "Frau", "Eva Ähler", "Weg 1", "D-54321 Beispielheim"}},
        {"no Land",
         F{true, true, true, true, true, false, true, true},
         {"7", "Frau", "Eva Ähler", "Weg 1", "54321 Beispielheim"}},
        {"no PLZ", F{true, true, true, true, true, true, false, true}, {"7", "Frau", "Eva Ähler", "Weg 1"}},
        {"no Ort", F{false, false, false, false, false, false, true, false}, {}},
        {"Vorname only", F{false, false, true, false, false, false, false, false}, {}},
        {"names only", F{false, false, true, true, false, false, false, false}, {"Eva Ähler"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList got;
        for (const Labels::Line &line : Labels::labelLines(club.members, member, c.fields))
            got << line.text;
        EXPECT_EQ(got, c.lines);
    }
    // no country: the postal code without a dash before it
    club.add(8, QStringLiteral("Max"), QStringLiteral("Ohneland"),
             {QStringLiteral("PLZ"), QStringLiteral("12345"), QStringLiteral("Ort"), QStringLiteral("Dorf")});
    club.view->update();
    QStringList noLand;
    for (const Labels::Line &line : Labels::labelLines(club.members, club.view->record(1), F{}))
        noLand << line.text;
    // A member without Land gets "12345 Dorf" as its last line, with no dash.
    EXPECT_EQ(noLand.value(noLand.size() - 1), QStringLiteral("12345 Dorf"));

    const auto lines = Labels::labelLines(club.members, club.view->record(0), F{});
    std::vector<std::pair<int, int>> placed;
    for (const auto &l : lines)
        placed.emplace_back(l.dy, l.height);
    // Lines are placed relative to the label's origin. The first line is 75 high at -125. The
    // others are 100 high, at steps of 125, except the last, which comes 150 lower at 400.
    EXPECT_EQ(placed, (std::vector<std::pair<int, int>>{{-125, 75}, {0, 100}, {125, 100}, {250, 100}, {400, 100}}));
}

// In each case the expected page count is the members divided by rows * columns, rounded up, with
// at least one page. For example, 13 on 6 x 2 gives 2, 61 on 20 x 3 gives 2, 0 gives 1, and 3 on 1
// x 1 gives 3.
TEST(AddressLabels, ThirteenMembersOnSixByTwoGiveTwoPagesWithOneLabelOnTheSecond)
{
    const struct
    {
        int members, rows, columns, pages;
    } cases[] = {{13, 6, 2, 2}, {12, 6, 2, 1}, {0, 6, 2, 1}, {61, 20, 3, 2}, {1, 1, 1, 1}, {3, 1, 1, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " on " << c.rows << "x" << c.columns);
        Club club;
        for (int id = 1; id <= c.members; ++id)
            club.add(id, QStringLiteral("V%1").arg(id), QStringLiteral("N"));
        Labels::Source source;
        source.members = &club.members;
        source.selection = club.view.get();
        source.rows = c.rows;
        source.columns = c.columns;
        // Only the first flag is on, so each label draws exactly one text. Counting texts over all
        // pages must therefore give the number of members.
        source.fields = Labels::Fields{true, false, false, false, false, false, false, false};
        int count = 0;
        for (int page = 1; page <= c.pages; ++page) {
            RecordingCanvas canvas;
            const Labels::PageOutcome o = Labels::drawPage(page, kA4, canvas, source);
            EXPECT_EQ(o.pageCount, c.pages);
            EXPECT_EQ(o.last, page == c.pages);
            count += int(canvas.texts.size());
            if (page == 1 && c.members > 0) {
                // The first label starts at x 500. Its first line sits 125 above the cell's
                // baseline at 750, with font height 75, matching the line offsets checked above.
                EXPECT_EQ(canvas.texts.front().x, 500);
                EXPECT_EQ(canvas.texts.front().y, 750 - 125);
                EXPECT_EQ(canvas.texts.front().font.height, 75);
            }
        }
        EXPECT_EQ(count, c.members);
    }

    // page 2 of 13 on 6 x 2: label 13 alone in the top-left cell; cells are
    // [0.9 W / C] wide and [0.88 H / R] high
    Club club;
    for (int id = 1; id <= 13; ++id)
        club.add(id, QStringLiteral("V"), QStringLiteral("N"));
    Labels::Source source;
    source.members = &club.members;
    source.selection = club.view.get();
    // Rows and columns are left at their defaults here. The test expects 12 labels on page 1, the
    // same as 6 x 2.
    source.fields = Labels::Fields{true, false, false, false, false, false, false, false};
    RecordingCanvas canvas;
    Labels::drawPage(2, kA4, canvas, source);
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, QStringLiteral("13"));
    EXPECT_EQ(canvas.texts[0].x, 500);
    canvas.clear();
    Labels::drawPage(1, kA4, canvas, source);
    ASSERT_EQ(canvas.texts.size(), 12u);
    EXPECT_EQ(canvas.texts[3].text, QStringLiteral("4"));
    // The cell width is 0.9 * 4961 / 2 = 2232.45, truncated to 2232. The cell height is 0.88 *
    // 7016 / 6 = 1029. Label 4 lands in the second column of the second row, so labels fill each
    // row left to right.
    EXPECT_EQ(canvas.texts[3].x, 500 + 2232);
    EXPECT_EQ(canvas.texts[3].y, 750 + 1029 - 125);
}

// --- real PDFs --------------------------------------------------------------------

namespace {

// One word from the pdftotext -bbox output. y grows downward, so yMin is the top of the word and
// yMax its bottom.
struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax; // PDF points
    // Counted from 1 for the first page. The header text before the first "<page " tag gets 0 and
    // holds no words.
    int page;
};

// Runs pdftotext with -bbox and output to stdout, then parses the word tags page by page. A
// timeout or a non-zero exit is only an EXPECT failure, so whatever was read is still returned.
std::vector<Word> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<Word> words;
    // The pattern expects the four attributes in exactly this order. It is static, so it is
    // compiled only once.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    int page = 0;
    for (const QString &part : html.split(QStringLiteral("<page "))) {
        auto it = word.globalMatch(part);
        while (it.hasNext()) {
            const auto m = it.next();
            QString t = m.captured(5);
            // Only "&amp;" is turned back into "&". Any other entity stays in the text as written.
            t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            words.push_back({t, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble(), page});
        }
        ++page;
    }
    return words;
}

// Returns the first word on the given page whose text matches exactly, or nullptr if none does.
const Word *findWord(const std::vector<Word> &words, const QString &text, int page = 1)
{
    for (const Word &w : words) {
        if (w.text == text && w.page == page)
            return &w;
    }
    return nullptr;
}

// A word's box reaches from above its capitals to the font's descent below the baseline.
void expectBaseline(const Word &w, double baselinePt, double fontPt)
{
    // The top of the box must be more than half the font size above the baseline. The bottom must
    // lie within 0.6 pt of baseline + 0.212 * font size. At 71 pixels, which is 8.52 pt, that is
    // about 1.81 pt below the baseline.
    EXPECT_LT(w.yMin, baselinePt - 0.5 * fontPt) << w.text.toStdString();
    EXPECT_NEAR(w.yMax, baselinePt + 0.212 * fontPt, 0.6) << w.text.toStdString();
}

// printer pixels at 600 dpi to PDF points
double pt(double pixels)
{
    // 600 pixels are one inch, or 72 pt. For example, 216 pixels are 25.92 pt.
    return pixels * 72.0 / 600.0;
}

} // namespace

// The member list is printed into a real PDF. Word positions from pdftotext are compared with the
// layout the print computed, converted to points.
TEST(PrintedPdf, TheMemberListLandsWhereLaidOut)
{
    QTemporaryDir dir;
    Club club;
    club.add(1, QStringLiteral("Annemarie"), QStringLiteral("Bergmannshausen"),
             {QStringLiteral("Ort"), QStringLiteral("Köln")});
    club.add(2, QStringLiteral("Jörg"), QStringLiteral("Weißenfels"),
             {QStringLiteral("Ort"), QStringLiteral("Müllheim")});
    club.tick({0, 2, 3, 7});
    club.source.title = QStringLiteral("Mitgliederliste");
    PrintJob job;
    MemberList::Print print(club.source);
    print.attach(job);
    const QString file = dir.filePath(QStringLiteral("liste.pdf"));
    QString error;
    ASSERT_TRUE(job.printToPdf(file, QStringLiteral("Mitgliederliste"), &error)) << error.toStdString();
    EXPECT_EQ(job.pageCount(), 1);
    // The layout is read after printing, so it is the one used for the PDF's pages.
    const MemberList::Layout l = print.layout();

    const auto words = pdfWords(file);
    const Word *title = findWord(words, QStringLiteral("Mitgliederliste"));
    ASSERT_NE(title, nullptr);
    // The title is centred at pt(2480.5) = 297.66 pt.
    EXPECT_NEAR((title->xMin + title->xMax) / 2, pt(4961 / 2.0), 1.0); // centred
    EXPECT_NEAR(title->yMin, pt(183), 3.0);
    const Word *heading = findWord(words, QStringLiteral("Nachname"));
    const Word *berg = findWord(words, QStringLiteral("Bergmannshausen"));
    const Word *weiss = findWord(words, QStringLiteral("Weißenfels"));
    const Word *koeln = findWord(words, QStringLiteral("Köln"));
    // If any word is missing, the lambda puts every extracted word into the failure message.
    ASSERT_TRUE(heading && berg && weiss && koeln) << [&] {
        std::string all;
        for (const Word &w : words)
            all += w.text.toStdString() + " ";
        return all;
    }();
    const int xName = 216 + l.widths[0] + l.widths[2];
    EXPECT_NEAR(berg->xMin, pt(xName), 1.0);
    EXPECT_NEAR(heading->xMin, pt(xName), 1.0);
    // "Köln" gives column 7 text, so it takes part here and starts right after the Nachname
    // column.
    EXPECT_NEAR(koeln->xMin, pt(xName + l.widths[3]), 1.0);
    // baselines: the descent-free words end about at their baseline
    expectBaseline(*berg, pt(l.y0), pt(71));
    expectBaseline(*weiss, pt(l.y0 + l.rowHeight), pt(71));
    // the widths were measured with the fonts the PDF uses: the widest name (bold) fills its column
    EXPECT_NEAR(berg->xMax, pt(xName + l.widths[3] - l.gap), 0.5);
}

TEST(PrintedPdf, LabelsAndTheSepaSheet)
{
    QTemporaryDir dir;
    Club club;
    // The last digit of the PLZ is id % 10, so members 3 and 13 both get 54323. Only member 13 is
    // on page 2, and on page 1 the search for 54322 finds member 2.
    for (int id = 1; id <= 13; ++id)
        club.add(id, QStringLiteral("Eva"), QStringLiteral("Ähler"),
                 {QStringLiteral("Land"), QStringLiteral("D"), QStringLiteral("PLZ"),
                  QStringLiteral("5432%1").arg(id % 10), QStringLiteral("Ort"), QStringLiteral("Beispielheim")});
    Labels::Source source;
    source.members = &club.members;
    source.selection = club.view.get();
    PrintJob job;
    // Labels::drawPage only reports its outcome. This handler stops the job and sets the page
    // count when the last page has been drawn.
    job.onDraw = [&](int page, Canvas &canvas) {
        const Labels::PageOutcome o = Labels::drawPage(page, job.pageSize(), canvas, source);
        if (o.last) {
            job.stop();
            job.setPageCount(o.pageCount);
        }
    };
    const QString labels = dir.filePath(QStringLiteral("etiketten.pdf"));
    QString error;
    ASSERT_TRUE(job.printToPdf(labels, QStringLiteral("Etikettendruck"), &error)) << error.toStdString();
    EXPECT_EQ(job.pageCount(), 2);
    auto words = pdfWords(labels);
    const Word *last = findWord(words, QStringLiteral("D-54323"), 2);
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->xMin, pt(500), 1.0);
    // With all fields on, the postal-code line is the last one, at offset 400 with height 100.
    expectBaseline(*last, pt(750 + 400), pt(100));
    const Word *second = findWord(words, QStringLiteral("D-54322"), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->xMin, pt(500 + 2232), 1.0);
    // Page 2 holds label 13 alone, so member 4's code does not appear there.
    EXPECT_EQ(findWord(words, QStringLiteral("D-54324"), 2), nullptr);

    SepaSheet::Data data;
    data.printDate = QDate(2026, 12, 13);
    data.fileName = QStringLiteral("lastschrift.xml");
    SepaRun::Outcome run;
    run.checked = true;
    run.messageId = QStringLiteral("13-12-26-02:30:00");
    run.count = 3;
    run.sum = 12345000; // 1234,5 €
    // The run's outcome goes into the sheet data. Its message number and its sum, printed as
    // "1234,50", are checked in the PDF below.
    data.takeRun(run);
    data.bic = QStringLiteral("COBADEFFXXX");
    data.iban = QStringLiteral("DE89370400440532013000");
    data.sender = QStringLiteral("Schützenverein Müllheim");
    PrintJob sheet;
    // The sheet's draw function never sets a page count or stops the job, so the single page is
    // fixed before printing.
    sheet.setPageCount(1);
    sheet.onDraw = [&](int, Canvas &canvas) { SepaSheet::draw(sheet.pageSize(), canvas, data); };
    const QString sheetFile = dir.filePath(QStringLiteral("beiblatt.pdf"));
    ASSERT_TRUE(sheet.printToPdf(sheetFile, QStringLiteral("Begleitzettel"), &error)) << error.toStdString();
    words = pdfWords(sheetFile);
    // Points per millimetre: 72 / 25.4 ≈ 2.835.
    const double mm = 72.0 / 25.4;
    const Word *summe = findWord(words, QStringLiteral("Summe"));
    const Word *amount = findWord(words, QStringLiteral("1234,50"));
    ASSERT_TRUE(summe && amount);
    EXPECT_NEAR(summe->xMin, 30 * mm, 1.0);
    EXPECT_NEAR(amount->xMin, 90 * mm, 1.0);
    EXPECT_NEAR(summe->yMin, 56 * mm, 2.5); // the top of the text at 56 mm
    EXPECT_NEAR(amount->yMin, summe->yMin, 0.5);
    EXPECT_NE(findWord(words, QStringLiteral("13-12-26-02:30:00")), nullptr);
    // The print date is shown as day.month.year.
    EXPECT_NE(findWord(words, QStringLiteral("13.12.2026")), nullptr);
    const Word *signature = findWord(words, QStringLiteral("Unterschrift"));
    ASSERT_NE(signature, nullptr);
    EXPECT_NEAR(signature->xMin, 70 * mm, 1.0);
    EXPECT_LT(signature->yMax - signature->yMin, summe->yMax - summe->yMin); // the smaller font

    // before any run: 0, 0,00 and no number
    SepaSheet::Data before;
    before.takeRun(SepaRun::Outcome());
    RecordingCanvas canvas;
    SepaSheet::draw(sheet.pageSize(), canvas, before);
    EXPECT_TRUE(canvas.strings().contains(QStringLiteral("0,00")));
    const auto *count = canvas.find(QStringLiteral("Anzahl Datensätze:"));
    ASSERT_NE(count, nullptr);
    // Each value is drawn as the text right after its label. Its index comes from the label's
    // position in texts.
    EXPECT_EQ(canvas.texts[size_t(count - canvas.texts.data()) + 1].text, QStringLiteral("0"));
    EXPECT_EQ(canvas.texts[size_t(canvas.find(QStringLiteral("Übermittlungsnummer:")) - canvas.texts.data()) + 1].text,
              QString());
}

// The directory "fehlt" is never created, so the file cannot be opened. printToPdf must fail with
// a message and leave no file behind.
TEST(PrintedPdf, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    QTemporaryDir dir;
    PrintJob job;
    job.setPageCount(1);
    QString error;
    const QString file = dir.filePath(QStringLiteral("fehlt/liste.pdf"));
    EXPECT_FALSE(job.printToPdf(file, QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kann nicht geschrieben werden"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A scale of 0.1 gives 4961 * 0.1 = 496.1, rounded to 496, and 7016 * 0.1 = 701.6, rounded to 702.
// The label's baseline at 875 pixels becomes row 87.5, and its start at x 500 becomes column 50.
TEST(PrintedPdf, APreviewImageShowsThePageAtItsScale)
{
    Club club;
    club.add(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    Labels::Source source;
    source.members = &club.members;
    source.selection = club.view.get();
    source.fields = Labels::Fields{false, false, true, true, false, false, false, false};
    PrintJob job;
    job.onDraw = [&](int page, Canvas &canvas) { Labels::drawPage(page, job.pageSize(), canvas, source); };
    const QImage image = job.renderPage(1, 0.1);
    ASSERT_EQ(image.size(), QSize(496, 702));
    // "Anna Berg" with its baseline at 750 + 125, from x 500: ink just above, none below the descent
    auto inkIn = [&](const QRect &r) {
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 160;
        return dark;
    };
    // The rectangle covers rows 80 to 87 from x 50, just above the scaled baseline. The other
    // rectangles check above, below and to the left of the text for no ink.
    EXPECT_GT(inkIn(QRect(50, 80, 40, 8)), 10);
    EXPECT_EQ(inkIn(QRect(0, 0, 496, 75)), 0);
    EXPECT_EQ(inkIn(QRect(0, 92, 496, 600)), 0);
    EXPECT_EQ(inkIn(QRect(0, 75, 48, 20)), 0);
}

// Prints the labels through a QPrinter set up for PDF output. The printer's 600 dpi A4 page must
// match the pixel sizes used elsewhere, and the text must land in the same place.
TEST(PrintedPdf, APrinterSetToPdfGetsTheSamePagesAt600Dpi)
{
    QTemporaryDir dir;
    Club club;
    for (int id = 1; id <= 13; ++id)
        club.add(id, QStringLiteral("V"), QStringLiteral("N"),
                 {QStringLiteral("PLZ"), QStringLiteral("5432%1").arg(id % 10), QStringLiteral("Ort"),
                  QStringLiteral("Ort")});
    Labels::Source source;
    source.members = &club.members;
    source.selection = club.view.get();
    PrintJob job;
    job.onDraw = [&](int page, Canvas &canvas) {
        const Labels::PageOutcome o = Labels::drawPage(page, job.pageSize(), canvas, source);
        if (o.last) {
            job.stop();
            job.setPageCount(o.pageCount);
        }
    };
    QPrinter printer(QPrinter::HighResolution);
    const QString file = dir.filePath(QStringLiteral("drucker.pdf"));
    // After prepareForPdf the printer reports 600 dpi and a label starting with "PDF-Datei".
    Printers::prepareForPdf(printer, file);
    EXPECT_EQ(printer.resolution(), 600);
    EXPECT_TRUE(Printers::label(printer).startsWith(QStringLiteral("PDF-Datei")));
    QString error;
    ASSERT_TRUE(job.print(printer, &error)) << error.toStdString();
    // the printer's whole A4 page at 600 dpi (its own rounding of A4)
    EXPECT_NEAR(job.pageSize().width(), 4961, 4);
    EXPECT_NEAR(job.pageSize().height(), 7016, 4);
    const auto words = pdfWords(file);
    const Word *last = findWord(words, QStringLiteral("54323"), 2); // no Land: no "-" before the code
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->xMin, pt(500), 1.0);
    expectBaseline(*last, pt(750 + 400), pt(100));

    // without any printer, printing goes to a PDF file instead of failing
    if (!Printers::anyInstalled()) {
        QPrinter plain;
        Printers::prepare(plain);
        EXPECT_EQ(plain.outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(Printers::label(plain), QStringLiteral("PDF-Datei (kein Drucker installiert)"));
    }
}
