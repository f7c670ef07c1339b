// The donation receipt: the amount in words, the page layout (on a recording
// canvas and in a real PDF), and the window "Spendenquittung drucken".
#include "ClubFixture.h"
#include "Printers.h"
#include "WindowDriver.h"
#include "core/Money.h"
#include "printing/Canvas.h"
#include "printing/DonationReceipt.h"
#include "printing/PrintJob.h"
#include "printing/Printers.h"
#include "ui/TSpendenF.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Tests the donation receipt in four parts: how the amount is spelled out digit by digit, where
// DonationReceipt::draw places its texts on a RecordingCanvas for an A4 sheet, the real PDF that
// PrintJob writes after DonationReceipt::attach, and the TSpendenF window driven through
// Drive::run. Positions are compared through xOf and yOf, not as raw pixels, and PDF positions are
// turned back from pixels into points by pt at 600 dpi. The window fixture replaces
// openBookingWindow with a hook that records the booking the window prepared and then cancels it.
// Tests can therefore check the hand-over without storing a booking. kA4 is an A4 sheet in pixels
// at 600 dpi.
const QSize kA4(4961, 7016);

// Fills every text field the layout tests look for. The amount has a thousands point and a decimal
// comma, so its words contain both Punkt and Komma. printDate is the date printed after the club's
// town; the flags such as nonCash and vorlaeufig are set by each test where they matter.
DonationReceipt::Data sample()
{
    DonationReceipt::Data d;
    d.clubName = QStringLiteral("TSV Gildorf 1898 e.V.");
    d.clubStreet = QStringLiteral("Sportplatzweg 3");
    d.clubTown = QStringLiteral("12345 Gildorf");
    d.finanzamt = QStringLiteral("Gildorf-Süd");
    d.steuernummer = QStringLiteral("12/345/67890");
    d.bescheiddatum = QStringLiteral("01.02.2024");
    d.gueltigAb = QStringLiteral("01.01.2024");
    d.zweck = QStringLiteral("Förderung des Sports");
    d.donorName = QStringLiteral("Eva Klein");
    d.donorStreet = QStringLiteral("Hauptstraße 1");
    d.donorTown = QStringLiteral("54321 Beispielheim");
    d.amount = QStringLiteral("1.250,50");
    d.date = QStringLiteral("03.05.2025");
    d.printDate = QDate(2025, 5, 10);
    return d;
}

// Returns the first recorded text that begins with prefix, or nullptr. It is used for long
// sentences where only the start is compared, and to check that a block is absent. The pointer
// points into c.texts and is valid only while c.texts is unchanged.
const RecordingCanvas::Text *startingWith(const RecordingCanvas &c, const QString &prefix)
{
    for (const auto &t : c.texts) {
        if (t.text.startsWith(prefix))
            return &t;
    }
    return nullptr;
}

} // namespace

// Each digit becomes a word followed by '*', ',' becomes Komma and '.' becomes Punkt. The first
// other character ends the scan, so "50 EUR" stops at the blank, while "-5", "€ 5" and the empty
// amount give no words at all.
TEST(DonationReceiptWords, DigitsCommaAndPointUntilTheFirstOtherCharacter)
{
    const struct
    {
        const char *amount;
        const char *words;
    } cases[] = {
        {"1.250,50", "eins*Punkt*zwei*fuenf*null*Komma*fuenf*null*"},
        {"50 EUR", "fuenf*null*"},
        {"", ""},
        {"-5", ""},
        {"€ 5", ""},
        {"0123456789", "null*eins*zwei*drei*vier*fuenf*sechs*sieben*acht*neun*"},
        {"7,5€", "sieben*Komma*fuenf*"},
    };
    // The amount is streamed as the failure message so that a broken case names itself.
    for (const auto &c : cases)
        EXPECT_EQ(DonationReceipt::amountInWords(QString::fromUtf8(c.amount)), QString::fromUtf8(c.words)) << c.amount;
}

TEST(DonationReceiptLayout, PositionsFollowTheHeightForXAndTheWidthForY)
{
    // 420 * 7016 / 3892 = 757.13..., 300 * 4961 / 2880 = 516.77...
    EXPECT_EQ(DonationReceipt::xOf(420, kA4), 757);
    EXPECT_EQ(DonationReceipt::yOf(300, kA4), 517);
    // 4000 * 4961 / 2880 = 6890.27..., which gives 6890, below the sheet height of 7016.
    EXPECT_EQ(DonationReceipt::yOf(4000, kA4), 6890); // the last line still on the sheet
    EXPECT_LT(DonationReceipt::yOf(4000, kA4), kA4.height());

    // nonCash is cleared so that the money receipt, with its Geldzuwendungen title and amount
    // line, is drawn.
    RecordingCanvas canvas;
    DonationReceipt::Data d = sample();
    d.nonCash = false;
    DonationReceipt::draw(kA4, canvas, d);
    // The club name sits at layout point (420, 300), which the checks above turn into 757 and 517
    // pixels, at 13 points on its baseline.
    const auto *club = canvas.find(QStringLiteral("TSV Gildorf 1898 e.V."));
    ASSERT_TRUE(club);
    EXPECT_EQ(club->x, 757);
    EXPECT_EQ(club->y, 517);
    EXPECT_EQ(club->font.points, 13);
    EXPECT_EQ(club->v, Canvas::VAlign::Baseline);
    const auto *title = canvas.find(QStringLiteral("Bestätigung über Geldzuwendungen/Mitgliedsbeitrag"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->h, Canvas::HAlign::Center);
    // The title is centred on layout x 1440 at 16 points.
    EXPECT_EQ(title->x, DonationReceipt::xOf(1440, kA4));
    EXPECT_EQ(title->font.points, 16);
    // The amount line joins the typed amount, the euro sign and the amount's words in parentheses.
    const auto *amount = canvas.find(QStringLiteral("1.250,50 € (eins*Punkt*zwei*fuenf*null*Komma*fuenf*null*)"));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->x, DonationReceipt::xOf(600, kA4));
    EXPECT_EQ(amount->y, DonationReceipt::yOf(1575, kA4));
    // The place line is the club's town, ", den " and printDate in dd.MM.yyyy form.
    const auto *place = canvas.find(QStringLiteral("12345 Gildorf, den 10.05.2025"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->y, DonationReceipt::yOf(3400, kA4));
    // The signature line is 87 blanks, underlined; find matches it by its exact text.
    const auto *signature = canvas.find(QString(87, QLatin1Char(' ')));
    ASSERT_TRUE(signature);
    EXPECT_TRUE(signature->font.underline);
    // Every recorded text uses Arial, whatever its size.
    for (const auto &t : canvas.texts)
        EXPECT_EQ(t.font.name, QStringLiteral("Arial"));
}

TEST(DonationReceiptLayout, ProvisionalNoticeSwitchesTheTwoBoxes)
{
    // Both values of vorlaeufig are drawn on a fresh canvas. The box at layout y 2600 is ticked
    // for a final notice and the one at 2800 for a provisional one; "[X]" marks a ticked box and
    // "[   ]", with three blanks, an empty one.
    for (bool vorlaeufig : {false, true}) {
        RecordingCanvas canvas;
        DonationReceipt::Data d = sample();
        d.vorlaeufig = vorlaeufig;
        DonationReceipt::draw(kA4, canvas, d);
        QString at2600, at2800;
        for (const auto &t : canvas.texts) {
            // Only the box column at layout x 400 is read, and a later text on the same row
            // overwrites an earlier one.
            if (t.x != DonationReceipt::xOf(400, kA4))
                continue;
            if (t.y == DonationReceipt::yOf(2600, kA4))
                at2600 = t.text;
            if (t.y == DonationReceipt::yOf(2800, kA4))
                at2800 = t.text;
        }
        EXPECT_EQ(at2600, vorlaeufig ? QStringLiteral("[   ]") : QStringLiteral("[X]"));
        EXPECT_EQ(at2800, vorlaeufig ? QStringLiteral("[X]") : QStringLiteral("[   ]"));
        // Both notice sentences are drawn whichever box is ticked, carrying the purpose, the tax
        // office, the tax number and the notice date from sample().
        EXPECT_TRUE(canvas.find(QStringLiteral("Wir sind wegen Förderung (Angabe des begünstigten Zwecks / der "
                                               "begünstigten Zwecke) \"Förderung des Sports\"")));
        EXPECT_TRUE(canvas.find(QStringLiteral("durch vorläufige Bescheinigung des Finanzamtes Gildorf-Süd, StNr. "
                                               "12/345/67890) vom 01.02.2024 ab ")));
    }
}

TEST(DonationReceiptLayout, MoneyAndNonCashReceiptsHaveTheirOwnBlocks)
{
    // One canvas is reused for two money receipts and cleared in between, so texts from the first
    // drawing cannot satisfy the second.
    RecordingCanvas money;
    DonationReceipt::Data d = sample();
    d.nonCash = false;
    d.verzicht = true;
    d.nichtMitgliedsbeitrag = false;
    DonationReceipt::draw(kA4, money, d);
    // The waiver answer sits at layout (2000, 2200), and verzicht ticks JA.
    const auto *verzicht = money.find(QStringLiteral("JA  [X]     Nein [   ]"));
    ASSERT_TRUE(verzicht);
    EXPECT_EQ(verzicht->x, DonationReceipt::xOf(2000, kA4));
    EXPECT_EQ(verzicht->y, DonationReceipt::yOf(2200, kA4));
    // The money receipt has the block for tax-privileged bodies and a box written with two blanks,
    // "[  ]", which differs from the three-blank box. It has no description line as a non-cash
    // receipt would.
    EXPECT_TRUE(startingWith(money, QStringLiteral("Nur für steuerbegünstigte Einrichtungen")));
    EXPECT_TRUE(money.find(QStringLiteral("[  ]")));
    EXPECT_FALSE(startingWith(money, QStringLiteral("Genaue Bezeichnung")));

    d.verzicht = false;
    d.nichtMitgliedsbeitrag = true;
    money.clear();
    DonationReceipt::draw(kA4, money, d);
    EXPECT_TRUE(money.find(QStringLiteral("JA  [   ]     Nein [X]")));
    // nichtMitgliedsbeitrag ticks the box at layout (400, 3300).
    QString memberBox;
    for (const auto &t : money.texts) {
        if (t.x == DonationReceipt::xOf(400, kA4) && t.y == DonationReceipt::yOf(3300, kA4))
            memberBox = t.text;
    }
    EXPECT_EQ(memberBox, QStringLiteral("[X]"));

    // The non-cash receipt reuses d, so nichtMitgliedsbeitrag is still set from above. Even so,
    // neither the waiver line nor the tax-privileged block appears.
    RecordingCanvas goods;
    d.nonCash = true;
    d.description = QStringLiteral("Fußballtore, 2 Jahre alt");
    d.privateAssets = true;
    DonationReceipt::draw(kA4, goods, d);
    EXPECT_TRUE(goods.find(QStringLiteral("Bestätigung über Sachzuwendungen")));
    EXPECT_FALSE(startingWith(goods, QStringLiteral("Es handelt sich um den Verzicht")));
    EXPECT_FALSE(startingWith(goods, QStringLiteral("Nur für steuerbegünstigte")));
    // The description is drawn on a line of its own at layout y 2000.
    const auto *item = goods.find(QStringLiteral("Fußballtore, 2 Jahre alt"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->y, DonationReceipt::yOf(2000, kA4));
    // The caption comes from privateAssetsCaption() so the test does not repeat its wording; it
    // sits right of the box column, at layout x 500.
    const auto *privat = goods.find(DonationReceipt::privateAssetsCaption());
    ASSERT_TRUE(privat);
    EXPECT_EQ(privat->x, DonationReceipt::xOf(500, kA4));
    // Collects the boxes in the box column above layout y 2600 in recorded order: four of them,
    // with only the second ticked by privateAssets.
    QStringList boxes;
    for (const auto &t : goods.texts) {
        if (t.x == DonationReceipt::xOf(400, kA4) && t.text.startsWith(QLatin1Char('[')) &&
            t.y < DonationReceipt::yOf(2600, kA4))
            boxes << t.text;
    }
    EXPECT_EQ(boxes,
              (QStringList{QStringLiteral("[   ]"), QStringLiteral("[X]"), QStringLiteral("[   ]"),
                           QStringLiteral("[   ]")}));
}

// --- real PDFs --------------------------------------------------------------------

namespace {

// One text line of a PDF page as pdftotext reports it. xMin is the line's left edge and yMax its
// lower edge, both in points measured from the top left, and page counts from 1.
struct PdfLine
{
    QString text;
    double xMin, yMax; // PDF points
    int page;
};

// The words of each page, joined into lines as pdftotext -bbox-layout finds them.
std::vector<PdfLine> pdfLines(const QString &pdf)
{
    // Runs pdftotext with -bbox-layout, writes to stdout and waits up to a minute. A failure is
    // recorded as a test failure, but parsing still goes on with whatever output there is.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Captures xMin, yMax and the inner markup of each line; yMin and xMax are matched but
    // dropped. DotMatchesEverything lets one line element span several output lines.
    static const QRegularExpression lineRe(
        QStringLiteral("<line xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">(.*?)</line>"),
        QRegularExpression::DotMatchesEverythingOption);
    // Captures each word's text; only &amp; and &quot; are turned back into characters.
    static const QRegularExpression wordRe(QStringLiteral("<word [^>]*>([^<]*)</word>"));
    std::vector<PdfLine> out;
    // Splitting on "<page " leaves the header before the first page as part 0, so real pages are
    // numbered from 1. This is why lineStarting defaults to page 1.
    int page = 0;
    for (const QString &part : html.split(QStringLiteral("<page "))) {
        auto it = lineRe.globalMatch(part);
        while (it.hasNext()) {
            const auto m = it.next();
            QStringList words;
            auto w = wordRe.globalMatch(m.captured(3));
            while (w.hasNext())
                words << w.next()
                             .captured(1)
                             .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                             .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            // Words are joined with single blanks, so comparisons see one blank between words
            // whatever the spacing on the page.
            out.push_back({words.join(QLatin1Char(' ')), m.captured(1).toDouble(), m.captured(2).toDouble(), page});
        }
        ++page;
    }
    return out;
}

// Returns the first line on the given page that begins with prefix, or nullptr; the pointer points
// into lines.
const PdfLine *lineStarting(const std::vector<PdfLine> &lines, const QString &prefix, int page = 1)
{
    for (const PdfLine &l : lines) {
        if (l.page == page && l.text.startsWith(prefix))
            return &l;
    }
    return nullptr;
}

// Converts sheet pixels at 600 dpi into PDF points; for example 1082 pixels are 1082 * 72 / 600 =
// 129.84 points.
double pt(double pixels)
{
    return pixels * 72.0 / 600.0;
}

} // namespace

TEST(DonationReceiptPdf, ThreeCopiesGiveThreeIdenticalPagesWithTheTextsInPlace)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("quittung.pdf"));
    PrintJob job;
    DonationReceipt::Data d = sample();
    d.nonCash = false;
    // Three copies are attached to one job, which must give one page for each copy.
    DonationReceipt::attach(job, d, 3);
    QString error;
    ASSERT_TRUE(job.printToPdf(file, QStringLiteral("Spendenquittung - Gildora"), &error)) << error.toStdString();

    const auto lines = pdfLines(file);
    // Every page must carry the same texts. For the amount, xOf(600) = 1082 pixels gives about
    // 129.8 points and yOf(1575) = 2713 pixels about 325.6 points, plus the descent.
    for (int page = 1; page <= 3; ++page) {
        const PdfLine *amount = lineStarting(lines, QStringLiteral("1.250,50 €"), page);
        ASSERT_TRUE(amount) << page;
        EXPECT_EQ(amount->text, QStringLiteral("1.250,50 € (eins*Punkt*zwei*fuenf*null*Komma*fuenf*null*)"));
        EXPECT_NEAR(amount->xMin, pt(DonationReceipt::xOf(600, kA4)), 1.5);
        // the box reaches the font's descent below the baseline (12 pt Arial: about 2.5 pt)
        EXPECT_NEAR(amount->yMax, pt(DonationReceipt::yOf(1575, kA4)) + 0.212 * 12, 1.0);
        const PdfLine *donor = lineStarting(lines, QStringLiteral("Eva Klein"), page);
        ASSERT_TRUE(donor);
        EXPECT_NEAR(donor->xMin, pt(DonationReceipt::xOf(600, kA4)), 1.5);
        EXPECT_TRUE(lineStarting(lines, QStringLiteral("Bestätigung über Geldzuwendungen/Mitgliedsbeitrag"), page));
        EXPECT_TRUE(lineStarting(lines, QStringLiteral("der Bestätigung zurückliegt (BMF vom 15.12.1994"), page));
    }
    // No fourth page exists.
    EXPECT_FALSE(lineStarting(lines, QStringLiteral("Eva Klein"), 4));
}

// --- the window -------------------------------------------------------------------

namespace {

// Fixture for the TSpendenF window: ClubData with a fixed date and time, two members, and a
// booking hook that keeps what the window put into the bookings table.
class SpendenWindowTest : public ::testing::Test, protected ClubData
{
protected:
    SpendenWindowTest() : ClubData(QDateTime(QDate(2025, 5, 10), QTime(10, 0)))
    {
        // Members are added with IDs 5 and 2 in that order; indexing by ID then lists 2 before 5.
        addMember(5, QStringLiteral("Eva"), QStringLiteral("Klein"), QStringLiteral("54321"),
                  QStringLiteral("Beispielheim"));
        addMember(2, QStringLiteral("Jörg"), QStringLiteral("Groß"), QStringLiteral("10115"), QStringLiteral("Berlin"));
        dm.members()->setIndexFieldNames(QStringLiteral("ID"));
        // The window is built only after the members exist and are indexed.
        window = std::make_unique<TSpendenF>(dm, settings, prompts);
        // Instead of opening a booking window, the hook reads the state and five fields of the
        // bookings table, then cancels the edit so nothing is stored. bookingState stays Inactive
        // if the hook never runs.
        window->openBookingWindow = [this]() {
            Table &b = *dm.bookings();
            bookingState = b.state();
            bookingFields = {b.asString(u"Empfaenger/Absender"), b.asString(u"Buchungstext"), b.asString(u"Kategorie"),
                             b.asString(u"Betrag"), b.asString(u"Datum")};
            b.cancel();
        };
    }
    // The window is destroyed first, while the members its hook captures still exist.
    ~SpendenWindowTest() override { window.reset(); }

    // An ASSERT in this void helper only returns from the helper, so the test goes on with one
    // member fewer. The street is "Weg " plus the ID.
    void addMember(int id, const QString &vorname, const QString &nachname, const QString &plz, const QString &ort)
    {
        Table &m = *dm.members();
        ASSERT_TRUE(m.insert());
        m.setInteger(u"ID", id);
        m.setString(u"Vorname", vorname);
        m.setString(u"Nachname", nachname);
        m.setString(u"Strasse", QStringLiteral("Weg %1").arg(id));
        m.setString(u"PLZ", plz);
        m.setString(u"Ort", ort);
        ASSERT_TRUE(m.post());
    }
    // Looks up a child of the window of type T by object name through Drive::child.
    template<typename T> T *w(const char *name) const { return Drive::child<T>(window.get(), name); }
    QString text(const char *name) const { return w<QLineEdit>(name)->text(); }

    std::unique_ptr<TSpendenF> window;
    // Inactive here means no booking was started.
    Table::State bookingState = Table::State::Inactive;
    QStringList bookingFields;
};

} // namespace

TEST_F(SpendenWindowTest, TheMemberDropDownFillsTheDonor)
{
    // The drop-down lists the number, " -  " and the first and last name, in ID order. The window
    // starts with the fixture's date, the booking box ticked and the non-cash tab shown.
    Drive::run(window.get(), [this]() {
        auto *member = w<QComboBox>("CBMitglied");
        EXPECT_EQ(Drive::items(member),
                  (QStringList{QStringLiteral("2 -  Jörg Groß"), QStringLiteral("5 -  Eva Klein")}));
        EXPECT_EQ(text("EDatum"), QStringLiteral("10.05.2025"));
        EXPECT_TRUE(w<QCheckBox>("CBBuchungssatz")->isChecked());
        EXPECT_EQ(w<QTabWidget>("PageControl1")->tabText(w<QTabWidget>("PageControl1")->currentIndex()),
                  QStringLiteral("Sachzuwendungen"));
        // Index 1 is member 5, whose name, street, and postcode with town fill the donor fields.
        member->setCurrentIndex(1);
        EXPECT_EQ(text("EName"), QStringLiteral("Eva Klein"));
        EXPECT_EQ(text("EStrasse"), QStringLiteral("Weg 5"));
        EXPECT_EQ(text("EPLZOrt"), QStringLiteral("54321 Beispielheim"));
        // a number no member has, or no blank at all, leaves the donor as it is
        member->setEditText(QStringLiteral("99 -  Niemand"));
        member->setEditText(QStringLiteral("2"));
        EXPECT_EQ(text("EName"), QStringLiteral("Eva Klein"));
    });
    EXPECT_EQ(dm.members()->recordCount(), 2); // the shared cursor was not needed
}

TEST_F(SpendenWindowTest, ClubDataAndTheThreeBoxesAreKeptOverEveryClosing)
{
    // The typed club data and the box states are written to settings when the window closes. A
    // reread store proves they reached the file, and a new window shows them.
    Drive::run(window.get(), [this]() {
        EXPECT_EQ(text("EVereinName"), QString()); // nothing stored yet
        EXPECT_FALSE(w<QCheckBox>("CBVorlaeufig")->isChecked());
        Drive::type(w<QLineEdit>("EVereinName"), QStringLiteral("TSV Gildorf"));
        Drive::type(w<QLineEdit>("EFinanzamt"), QStringLiteral("Gildorf-Süd"));
        Drive::type(w<QLineEdit>("EZweck"), QStringLiteral("Sport"));
        w<QCheckBox>("CBVorlaeufig")->setChecked(true);
        w<QCheckBox>("CBVerzicht")->setChecked(true);
    });
    EXPECT_EQ(settings.name(), QStringLiteral("TSV Gildorf"));
    EXPECT_EQ(settings.finanzamt(), QStringLiteral("Gildorf-Süd"));
    EXPECT_TRUE(settings.vorlaeufig());
    EXPECT_TRUE(settings.verzichtErstattungAufwendungen());
    // The box left unticked is stored as false.
    EXPECT_FALSE(settings.nichtMitgliedsbeitrag());

    // A second store on the same file reads what the first one wrote.
    SettingsStore reread(settings.filePath());
    EXPECT_EQ(reread.zweck(), QStringLiteral("Sport"));
    TSpendenF again(dm, reread, prompts);
    Drive::run(&again, [&again]() {
        EXPECT_EQ(Drive::child<QLineEdit>(&again, "EVereinName")->text(), QStringLiteral("TSV Gildorf"));
        EXPECT_TRUE(Drive::child<QCheckBox>(&again, "CBVorlaeufig")->isChecked());
        EXPECT_TRUE(Drive::child<QCheckBox>(&again, "CBVerzicht")->isChecked());
    });
}

TEST_F(SpendenWindowTest, AnAmountThatCannotBeBookedIsRefusedBeforeAnythingIsPrinted)
{
    const QString pdf = dir.filePath(QStringLiteral("quittung.pdf"));
    // The record count is kept to prove later that no booking was posted.
    const int bookings = dm.bookings()->recordCount();
    // With the booking box ticked, each of these is refused: text after the number, nothing at
    // all, no digits, and two commas.
    for (const char *bad : {"50 EUR", "", "zwölf", "1,2,3"}) {
        prompts.errors.clear();
        // One file answer is queued; because it is still in the queue afterwards, the save dialog
        // was never opened.
        prompts.fileAnswers = {pdf};
        bool printed = true;
        Drive::run(window.get(), [&]() {
            Drive::type(w<QLineEdit>("ESpendenbetrag"), QString::fromUtf8(bad));
            printed = window->saveReceiptAsPdf();
            EXPECT_TRUE(window->isVisible()); // stays open for a correction
        });
        EXPECT_FALSE(printed) << bad;
        ASSERT_EQ(prompts.errors.size(), 1) << bad;
        EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("kein gültiger Spendenbetrag"))) << bad;
        EXPECT_FALSE(QFile::exists(pdf)) << bad;
        EXPECT_EQ(prompts.fileAnswers.size(), 1u) << "no file was even asked for";
        EXPECT_EQ(bookingState, Table::State::Inactive);
        EXPECT_EQ(dm.bookings()->recordCount(), bookings);
        EXPECT_FALSE(dm.bookings()->isEditing());
    }

    // unticked, the amount is printed as typed and nothing is booked
    prompts.errors.clear();
    prompts.fileAnswers = {pdf};
    Drive::run(window.get(), [&]() {
        // With the booking box cleared, "50 EUR" is accepted and printed as typed, and its words
        // stop at the blank.
        w<QCheckBox>("CBBuchungssatz")->setChecked(false);
        Drive::type(w<QLineEdit>("ESpendenbetrag"), QStringLiteral("50 EUR"));
        EXPECT_TRUE(window->saveReceiptAsPdf());
    });
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(bookingState, Table::State::Inactive);
    const auto lines = pdfLines(pdf);
    EXPECT_TRUE(lineStarting(lines, QStringLiteral("50 EUR € (fuenf*null*)")));
}

TEST_F(SpendenWindowTest, PrintingHandsTheBookingOverAndCloses)
{
    const QString pdf = dir.filePath(QStringLiteral("quittung.pdf"));
    prompts.fileAnswers = {pdf};
    bool printed = false;
    // Selects member 5, the money tab at index 0 and three copies. Drive::run returns the dialog
    // result, which is Accepted because the window closes itself after printing.
    const int result = Drive::run(window.get(), [&]() {
        w<QComboBox>("CBMitglied")->setCurrentIndex(1);
        Drive::type(w<QLineEdit>("ESpendenbetrag"), QStringLiteral("1.250,50"));
        w<QSpinBox>("SEExemplare")->setValue(3);
        w<QTabWidget>("PageControl1")->setCurrentIndex(0);
        printed = window->saveReceiptAsPdf();
    });
    EXPECT_TRUE(printed);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(bookingState, Table::State::Insert);
    // The booking gets the donor's name, a fixed text and category, the amount without its
    // thousands point and the fixture's date.
    EXPECT_EQ(bookingFields,
              (QStringList{QStringLiteral("Eva Klein"), QStringLiteral("Spende"), QStringLiteral("Spenden"),
                           QStringLiteral("1250,50"), QStringLiteral("10.05.2025")}));
    const auto lines = pdfLines(pdf);
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(lineStarting(lines, QStringLiteral("Bestätigung über Geldzuwendungen/Mitgliedsbeitrag"), page));
    // Three copies, so no page 4.
    EXPECT_FALSE(lineStarting(lines, QStringLiteral("Bestätigung"), 4));
}

TEST_F(SpendenWindowTest, DruckenWithoutAPrinterWritesThePdfTheUserNames)
{
    // Without a printer, Drucken writes a PDF instead; with one installed it would print, so the
    // test is skipped.
    if (Printers::anyInstalled())
        GTEST_SKIP() << "a printer is installed: Drucken would print on it";
    // The name is given without an extension; the file is looked for with ".pdf" appended.
    const QString pdf = dir.filePath(QStringLiteral("gedruckt"));
    prompts.fileAnswers = {pdf};
    Drive::run(window.get(), [&]() {
        EXPECT_TRUE(w<QLabel>("LDrucker")->text().contains(QStringLiteral("kein Drucker installiert")));
        w<QCheckBox>("CBBuchungssatz")->setChecked(false);
        w<QSpinBox>("SEExemplare")->setValue(2);
        // The window closes after Drucken. Two copies of the default non-cash receipt give pages 1
        // and 2 only.
        Drive::child<QPushButton>(window.get(), "BDrucken")->click();
        EXPECT_FALSE(window->isVisible());
    });
    const auto lines = pdfLines(pdf + QStringLiteral(".pdf"));
    EXPECT_TRUE(lineStarting(lines, QStringLiteral("Bestätigung über Sachzuwendungen"), 2));
    EXPECT_FALSE(lineStarting(lines, QStringLiteral("Bestätigung"), 3));
}
