// The print windows driven as a user does: the print dialog and its member
// list preview, the booking mode's hand-over, the label window and its
// preview, the SEPA debit list, and the menu entries that open them.
#include "ClubFixture.h"
#include "Printers.h"
#include "ProgramFixture.h"
#include "WindowDriver.h"
#include "core/MemberColumns.h"
#include "printing/Labels.h"
#include "printing/MemberList.h"
#include "printing/PrintJob.h"
#include "printing/Printers.h"
#include "sepa/BankArithmetic.h"
#include "ui/PrinterSetup.h"
#include "ui/TAustritteF.h"
#include "ui/TBeitragssaumF.h"
#include "ui/TDruckerDialogF.h"
#include "ui/TEtikettenVorschauF.h"
#include "ui/TEtikettendruckF.h"
#include "ui/TJubiF.h"
#include "ui/TMitgliederAuswertenF.h"
#include "ui/TVorschauMitgliederF.h"
#include "ui/TdtausF.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using Drive::child;

namespace {

// Runs pdftotext as pdfText does and splits the output at form feeds. Each page ends with one, so
// the split leaves a last piece holding at most whitespace; removing it makes the list size equal
// the PDF's page count.
QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Returns nullptr when no modal widget is active or it is not a QDialog. The timer callbacks call
// it from inside a running exec() loop, where the dialog just opened is the active modal one.
QDialog *modal()
{
    return qobject_cast<QDialog *>(QApplication::activeModalWidget());
}

// Column indexes into the member fields, used both as bits of the column mask and as indexes into
// the layout arrays.
constexpr int kId = 0, kVorname = 2, kNachname = 3, kOrt = 7;

class PrintWindowsTest : public ::testing::Test, protected ClubData
{
protected:
    // Uses a fixed clock time and 70 members: odd IDs live in Köln and even IDs in Bonn, so a Köln
    // filter leaves 35. The PLZ is "5" plus the ID padded to four digits, e.g. ID 13 gives
    // "50013", which the label test looks for.
    PrintWindowsTest() : ClubData(QDateTime(QDate(2026, 3, 10), QTime(10, 0)))
    {
        Table &m = *dm.ClientDataSet1;
        for (int id = 1; id <= 70; ++id) {
            EXPECT_TRUE(m.append());
            m.setInteger(u"ID", id);
            m.setString(u"Vorname", QStringLiteral("Vera"));
            m.setString(u"Nachname", QStringLiteral("Nachname%1").arg(id));
            m.setString(u"Ort", id % 2 ? QStringLiteral("Köln") : QStringLiteral("Bonn"));
            m.setString(u"PLZ", QStringLiteral("5%1").arg(id, 4, 10, QLatin1Char('0')));
            m.setString(u"Land", QStringLiteral("D"));
            EXPECT_TRUE(m.post());
        }
        // Orders the table by ID so that moveTo and the printed lists follow ID order.
        m.setIndexFieldNames(QStringLiteral("ID"));
        // Bits 0, 2, 3 and 7 give mask 1 + 4 + 8 + 128 = 141. The print dialog starts with these
        // four boxes ticked.
        columns.setMask((1 << kId) | (1 << kVorname) | (1 << kNachname) | (1 << kOrt));
    }

    // Reads ID at the table's cursor, used to show that previews do not move that cursor.
    int currentId() { return dm.ClientDataSet1->asInteger(u"ID"); }

    MemberColumns columns;
};

} // namespace

// "Vorschau" of the print dialog opens the member list of the current
// selection; paging keeps the layout, "Hochformat/Querformat" lays it out
// anew; the pages are saved as PDF; closing the preview closes the dialog.
TEST_F(PrintWindowsTest, PrintDialogOpensThePreviewWhichPagesAndSwitchesOrientation)
{
    Table &m = *dm.ClientDataSet1;
    settings.setTitelMitgliederDruck(QStringLiteral("Alter Titel"));
    // The lower-case 'köln' matches only because the filter is made case-insensitive before it is
    // switched on; 35 odd IDs remain.
    ASSERT_TRUE(m.setFilter(QStringLiteral("Ort = 'köln'")));
    m.setFilterCaseInsensitive(true);
    m.setFiltered(true);
    ASSERT_EQ(m.recordCount(), 35);
    // Moves the cursor to a known record whose ID is compared inside the preview.
    m.moveTo(3);
    const int cursorId = currentId();
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));

    TDruckerDialogF dialog(dm, settings, prompts, columns);
    bool dialogSeen = false, previewSeen = false;
    // Queued before openMembers runs the dialog's modal loop, so it fires inside that loop while
    // the dialog is the active modal widget.
    QTimer::singleShot(0, &dialog, [&]() {
        ASSERT_EQ(modal(), &dialog);
        dialogSeen = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mitgliedsdaten drucken"));
        EXPECT_FALSE(child<QPushButton>(&dialog, "BEingrenzen")->isVisible());
        EXPECT_TRUE(child<QGroupBox>(&dialog, "GBMitgliederFelder")->isVisible());
        EXPECT_FALSE(child<QGroupBox>(&dialog, "GBBuchungenFelder")->isVisible());
        EXPECT_FALSE(child<QGroupBox>(&dialog, "GBDatenbereich")->isVisible());
        // ticked as the main grid shows its columns
        for (const char *on : {"CBID", "CBVorname", "CBNachname", "CBOrt"})
            EXPECT_TRUE(child<QCheckBox>(&dialog, on)->isChecked()) << on;
        for (const char *off : {"CBAnrede", "CBStrasse", "CBPLZ", "CBBetrag", "CBSonstiges1"})
            EXPECT_FALSE(child<QCheckBox>(&dialog, off)->isChecked()) << off;
        EXPECT_EQ(child<QCheckBox>(&dialog, "CBIBAN")->text(), QStringLiteral("IBAN"));
        EXPECT_EQ(child<QCheckBox>(&dialog, "CBKontoinhaber")->text(), QStringLiteral("Kontoinh."));
        EXPECT_EQ(dialog.findChild<QCheckBox *>(QStringLiteral("CBDTAUS")), nullptr);
        EXPECT_EQ(child<QLineEdit>(&dialog, "ETitel")->text(), QStringLiteral("Alter Titel"));
        if (!Printers::anyInstalled()) {
            EXPECT_EQ(child<QLabel>(&dialog, "LDrucker")->text(),
                      QStringLiteral("Drucker: PDF-Datei (kein Drucker installiert)"));
        }
        // The typed title must reach the printed page and be written back to settings (384).
        Drive::type(child<QLineEdit>(&dialog, "ETitel"), QStringLiteral("Kölner Mitglieder"));

        // Queued before the Vorschau click at the end of this lambda; that click blocks in the
        // preview's own loop, where this callback then runs.
        QTimer::singleShot(0, &dialog, [&]() {
            auto *preview = qobject_cast<TVorschauMitgliederF *>(modal());
            ASSERT_NE(preview, nullptr);
            previewSeen = true;
            EXPECT_EQ(preview->windowTitle(), QStringLiteral("Druckvorschau"));
            // no last page: the count is known only once the last page is drawn
            EXPECT_EQ(preview->findChild<QToolButton *>(QStringLiteral("BLetzteSeite")), nullptr);
            // Captured so that later paging, orientation changes and the PDF can be compared
            // against portrait.
            const MemberList::Layout portrait = preview->layout();
            EXPECT_EQ(portrait.sx, 1.0);
            EXPECT_TRUE(portrait.takesPart[kOrt]);
            EXPECT_FALSE(portrait.takesPart[1]);
            const int rows = portrait.rowsPerPage;
            // The 35 members fill exactly two pages only when 18 <= rows <= 34, because ceil(35 /
            // rows) = 2 there.
            ASSERT_GT(rows, 17);
            ASSERT_LT(rows, 35);
            EXPECT_EQ(preview->pageCount(), 2);
            auto *label = child<QLabel>(preview, "LSeite");
            EXPECT_EQ(label->text(), QStringLiteral("Seite 1 von 2"));
            // the list was read apart from the table's cursor
            EXPECT_EQ(currentId(), cursorId);

            // a member added while the preview is open: paging keeps the layout
            ASSERT_TRUE(m.append());
            m.setInteger(u"ID", 71);
            m.setString(u"Nachname", QStringLiteral("Überaus-Langer-Doppelname-von-und-zu-Hohenzollern"));
            m.setString(u"Ort", QStringLiteral("Köln"));
            ASSERT_TRUE(m.post());
            QTest::mouseClick(child<QToolButton>(preview, "BNaechsteSeite"), Qt::LeftButton);
            EXPECT_EQ(preview->page(), 2);
            EXPECT_EQ(preview->layout().widths, portrait.widths);
            EXPECT_EQ(label->text(), QStringLiteral("Seite 2 von 2"));
            EXPECT_FALSE(child<QToolButton>(preview, "BNaechsteSeite")->isEnabled());

            // landscape: new widths (the long name counts now) and fewer rows, from page 1
            QTest::mouseClick(child<QToolButton>(preview, "BHochQuer"), Qt::LeftButton);
            EXPECT_EQ(preview->job().orientation(), PrintJob::Orientation::Landscape);
            const MemberList::Layout landscape = preview->layout();
            EXPECT_GT(landscape.widths[kNachname], portrait.widths[kNachname]);
            EXPECT_LT(landscape.rowsPerPage, rows);
            EXPECT_EQ(preview->page(), 1);
            // The new layout reads the list again, so member 71 now counts: 36 rows divided by the
            // landscape rows, rounded up.
            EXPECT_EQ(preview->pageCount(), (36 + landscape.rowsPerPage - 1) / landscape.rowsPerPage);
            QTest::mouseClick(child<QToolButton>(preview, "BNaechsteSeite"), Qt::LeftButton);
            EXPECT_EQ(preview->page(), 2);
            EXPECT_EQ(preview->layout().rowsPerPage, landscape.rowsPerPage);
            // Zooming in changes only the scale; the page stays 2.
            const double wide = preview->scale();
            QTest::mouseClick(child<QToolButton>(preview, "BVergroessern"), Qt::LeftButton);
            EXPECT_GT(preview->scale(), wide);
            EXPECT_EQ(preview->page(), 2);

            // Queues the file for the PDF save. The PDF is checked after the dialog closes, and it
            // must contain member 71.
            prompts.fileAnswers.push_back(pdf);
            QTest::mouseClick(child<QToolButton>(preview, "BAlsPdf"), Qt::LeftButton);
            // and back to portrait
            QTest::mouseClick(child<QToolButton>(preview, "BHochQuer"), Qt::LeftButton);
            EXPECT_EQ(preview->job().orientation(), PrintJob::Orientation::Portrait);
            // Back in portrait, the rows per page return to the first value.
            EXPECT_EQ(preview->layout().rowsPerPage, rows);
            // Closing the preview ends the blocking Vorschau click, and the dialog closes with it
            // (383).
            QTest::mouseClick(child<QToolButton>(preview, "BSchliessen"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&dialog, "BVorschau"), Qt::LeftButton);
    });
    dialog.openMembers();
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(previewSeen);
    EXPECT_FALSE(dialog.isVisible()); // closed with its preview
    EXPECT_EQ(settings.titelMitgliederDruck(), QStringLiteral("Kölner Mitglieder"));
    // The filter set before the dialog survives, and the table's controls are enabled again after
    // the preview.
    EXPECT_TRUE(m.filtered());
    EXPECT_FALSE(m.controlsDisabled());
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'|').toStdString();

    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Kölner Mitglieder")));
    // "Nachname1 " with its space excludes Nachname11, Nachname13 and so on.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Nachname1 ")));
    const QString all = pages.join(QString());
    EXPECT_TRUE(all.contains(QStringLiteral("Hohenzollern")));
    // Bonn appears nowhere because only Köln members pass the filter, even though the Ort column
    // is printed.
    EXPECT_FALSE(all.contains(QStringLiteral("Bonn")));
    EXPECT_FALSE(all.contains(QStringLiteral("Nachname2 ")));
}

// The booking mode collects fields and title and hands them over.
TEST_F(PrintWindowsTest, BookingModeHandsFieldsAndTitleOver)
{
    settings.setTitelBuchungenDruck(QStringLiteral("Buchungen 2026"));
    TDruckerDialogF dialog(dm, settings, prompts, columns);
    QStringList handedFields;
    QString handedTitle;
    int previews = 0, narrowed = 0;
    // Receives the ticked booking fields and the title in place of a real booking preview.
    dialog.previewBookings = [&](const QStringList &fields, const QString &title) {
        ++previews;
        handedFields = fields;
        handedTitle = title;
    };
    dialog.narrowBookings = [&]() { ++narrowed; };

    QTimer::singleShot(0, &dialog, [&]() {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Buchungsdaten drucken"));
        EXPECT_FALSE(child<QGroupBox>(&dialog, "GBMitgliederFelder")->isVisible());
        EXPECT_TRUE(child<QGroupBox>(&dialog, "GBBuchungenFelder")->isVisible());
        auto *narrow = child<QPushButton>(&dialog, "BEingrenzen");
        EXPECT_TRUE(narrow->isVisible());
        EXPECT_EQ(narrow->text(), QStringLiteral("Daten eingrenzen/sortieren"));
        EXPECT_EQ(child<QLineEdit>(&dialog, "ETitel")->text(), QStringLiteral("Buchungen 2026"));
        QStringList captions;
        // All eight booking boxes CBB1 to CBB8 start ticked, and their captions match
        // PrintFields::bookingCaptions().
        for (int c = 1; c <= 8; ++c) {
            auto *box = child<QCheckBox>(&dialog, QStringLiteral("CBB%1").arg(c).toLatin1().constData());
            EXPECT_TRUE(box->isChecked());
            captions << box->text();
        }
        EXPECT_EQ(captions, PrintFields::bookingCaptions());
        child<QCheckBox>(&dialog, "CBB2")->setChecked(false); // "Datum"
        child<QCheckBox>(&dialog, "CBB8")->setChecked(false); // "Bestandskonto"
        Drive::type(child<QLineEdit>(&dialog, "ETitel"), QStringLiteral("Kasse März"));
        // This click ends the loop, after which the callbacks and settings are checked.
        child<QPushButton>(&dialog, "BVorschau")->click();
    });
    dialog.openBookings(true);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(narrowed, 0);
    // With boxes 2 and 8 unticked, six of the eight fields are handed over, in box order.
    EXPECT_EQ(handedFields,
              QStringList({QStringLiteral("Buchungsnummer"), QStringLiteral("Empfaenger/Absender"),
                           QStringLiteral("Buchungstext"), QStringLiteral("Sollhaben"), QStringLiteral("Betrag"),
                           QStringLiteral("Kategorie")}));
    EXPECT_EQ(handedTitle, QStringLiteral("Kasse März"));
    EXPECT_EQ(settings.titelBuchungenDruck(), QStringLiteral("Kasse März"));
    // The booking title is stored separately, and the member title stays empty.
    EXPECT_EQ(settings.titelMitgliederDruck(), QString());
    EXPECT_FALSE(dialog.isVisible());

    // "Daten eingrenzen/sortieren" closes the dialog, then the evaluation is asked for; the boxes kept their state
    QTimer::singleShot(0, &dialog, [&]() {
        EXPECT_FALSE(child<QCheckBox>(&dialog, "CBB2")->isChecked());
        child<QPushButton>(&dialog, "BEingrenzen")->click();
    });
    dialog.openBookings(true);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(narrowed, 1);
    // Clicking BEingrenzen in booking mode calls narrowBookings and leaves evaluationRequested()
    // false.
    EXPECT_FALSE(dialog.evaluationRequested());

    // member mode again: the member boxes, its own title and caption
    Drive::run(&dialog, [&]() {});
    QTimer::singleShot(0, &dialog, [&]() {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mitgliedsdaten drucken"));
        EXPECT_TRUE(child<QGroupBox>(&dialog, "GBMitgliederFelder")->isVisible());
        // Member mode shows the member title, which is still empty in settings here.
        EXPECT_EQ(child<QLineEdit>(&dialog, "ETitel")->text(), QString());
        dialog.reject();
    });
    dialog.openMembers();
}

// "Etikettendruck": first use offers 6 by 2, the number fields take only
// 1-20 and 1-3, the preview shows whole pages of the table's members, and
// closing stores rows and columns.
TEST_F(PrintWindowsTest, LabelWindowAndItsPreview)
{
    // Zero rows and columns mean first use, so the window offers 6 by 2.
    settings.setZeilenEtiketten(0);
    settings.setSpaltenEtiketten(0);
    Table &m = *dm.ClientDataSet1;
    // 13 members remain, which at 12 labels a page makes two pages.
    ASSERT_TRUE(m.setFilter(QStringLiteral("ID <= 13")));
    m.setFiltered(true);
    const QString pdf = dir.filePath(QStringLiteral("etiketten.pdf"));
    TEtikettendruckF window(dm, settings, prompts);
    bool previewSeen = false;
    QTimer::singleShot(0, &window, [&]() {
        auto *rows = child<QSpinBox>(&window, "SEZeilen");
        auto *cols = child<QSpinBox>(&window, "SESpalten");
        EXPECT_EQ(rows->value(), 6);
        EXPECT_EQ(cols->value(), 2);
        for (const char *box : {"CBID", "CBAnrede", "CBVorname", "CBNachname", "CBStrasse", "CBLand", "CBPLZ", "CBOrt"})
            EXPECT_TRUE(child<QCheckBox>(&window, box)->isChecked()) << box;
        // typed numbers outside the ranges are not taken
        const struct
        {
            QSpinBox *box;
            const char *typed;
        } typing[] = {{rows, "25"}, {rows, "0"}, {rows, "21"}, {cols, "4"}, {cols, "0"}, {cols, "x"}};
        for (const auto &t : typing) {
            t.box->setValue(t.box == rows ? 6 : 3);
            t.box->selectAll();
            QTest::keyClicks(t.box, QString::fromLatin1(t.typed));
            t.box->interpretText();
            EXPECT_GE(t.box->value(), 1) << t.typed;
            EXPECT_LE(t.box->value(), t.box == rows ? 20 : 3) << t.typed;
        }
        rows->setValue(6);
        cols->setValue(2);
        // Without the country the address shows no "D-5…" prefix, which the PDF check at the end
        // confirms.
        child<QCheckBox>(&window, "CBLand")->setChecked(false);

        QTimer::singleShot(0, &window, [&]() {
            auto *preview = qobject_cast<TEtikettenVorschauF *>(modal());
            ASSERT_NE(preview, nullptr);
            previewSeen = true;
            EXPECT_EQ(preview->windowTitle(), QStringLiteral("Etikettendruck"));
            // 13 labels of 6 x 2: the second page holds one
            EXPECT_EQ(preview->pageCount(), 2);
            EXPECT_TRUE(m.controlsDisabled()); // the grids stand still meanwhile
            // the whole page is in view
            EXPECT_LE(preview->pageImage().height(), preview->height());
            prompts.fileAnswers.push_back(pdf);
            QTest::mouseClick(child<QToolButton>(preview, "BAlsPdf"), Qt::LeftButton);
            // Closing the preview also closes the label window (523), which stores rows and
            // columns.
            preview->reject();
        });
        child<QPushButton>(&window, "BVorschau")->click();
    });
    window.exec();
    EXPECT_TRUE(previewSeen);
    EXPECT_FALSE(window.isVisible()); // the label window closes after its preview
    EXPECT_FALSE(m.controlsDisabled());
    EXPECT_EQ(settings.zeilenEtiketten(), 6);
    EXPECT_EQ(settings.spaltenEtiketten(), 2);
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    // Page 1 starts with ID 1 ("50001 Köln"). Page 2 holds only ID 13, so ID 12 ("50012") is
    // absent there.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("50001 Köln")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("D-5")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("50013 Köln")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("50012")));

    // stored values come back; the next closing stores the new ones
    settings.setZeilenEtiketten(8);
    settings.setSpaltenEtiketten(3);
    Drive::run(&window, [&]() {
        EXPECT_EQ(child<QSpinBox>(&window, "SEZeilen")->value(), 8);
        EXPECT_EQ(child<QSpinBox>(&window, "SESpalten")->value(), 3);
        child<QSpinBox>(&window, "SEZeilen")->setValue(10);
    });
    EXPECT_EQ(settings.zeilenEtiketten(), 10);
    EXPECT_EQ(settings.spaltenEtiketten(), 3);
}

// "Liste drucken" of the SEPA window: the members with the SEPA flag, with
// number, names, bank data and class; "Status" as the dialog had it.
TEST_F(PrintWindowsTest, SepaListPrintsTheDebitFieldsOfTheFlaggedMembers)
{
    Table &m = *dm.ClientDataSet1;
    // Only members 4 and 9 get bank data and the DTAUS flag, so only they belong on the debit
    // list.
    for (int id : {4, 9}) {
        ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(id)}));
        ASSERT_TRUE(m.edit());
        m.setString(u"Kontoinhaber", QStringLiteral("Inhaber %1").arg(id));
        // The IBAN is computed from an account number and a bank code.
        m.setString(u"IBAN", BerechneIBAN(QString::number(700 + id), 37040044));
        m.setString(u"BIC", QStringLiteral("COBADEFFXXX"));
        m.setString(u"Mandatsreferenz", QStringLiteral("M%1").arg(id));
        m.setBool(u"DTAUS", true);
        ASSERT_TRUE(m.post());
    }
    TDruckerDialogF dialog(dm, settings, prompts, columns);
    TdtausF window(dm, settings, prompts);
    // The list button stays disabled until setPrintList gives it a handler.
    auto *list = child<QPushButton>(&window, "BListe");
    EXPECT_FALSE(list->isEnabled());
    window.setPrintList([&]() { dialog.printDebitList(); });
    EXPECT_TRUE(list->isEnabled());
    // a Status box ticked before stays ticked, every other box follows the list
    std::array<bool, PrintFields::kMemberBoxes> before{};
    // Boxes 1, 7 and 16 are ticked before printing. Afterwards 1 and 7 are cleared, and 16 ends
    // ticked within 16 to 21.
    before[1] = before[7] = before[16] = true;
    dialog.setMemberTicks(before);

    const QString pdf = dir.filePath(QStringLiteral("sepa-liste.pdf"));
    bool previewSeen = false;
    Drive::run(&window, [&]() {
        QTimer::singleShot(0, &window, [&]() {
            auto *preview = qobject_cast<TVorschauMitgliederF *>(modal());
            ASSERT_NE(preview, nullptr);
            previewSeen = true;
            EXPECT_EQ(preview->pageCount(), 1);
            prompts.fileAnswers.push_back(pdf);
            QTest::mouseClick(child<QToolButton>(preview, "BAlsPdf"), Qt::LeftButton);
            preview->reject();
        });
        list->click();
    });
    EXPECT_TRUE(previewSeen);
    const auto ticks = dialog.memberTicks();
    for (int c = 0; c < PrintFields::kMemberBoxes; ++c) {
        // Expected ticks after printing: ID, first and last name (0, 2, 3) and boxes 16 to 21.
        const bool want = c == 0 || c == 2 || c == 3 || (c >= 16 && c <= 21);
        EXPECT_EQ(ticks[size_t(c)], want) << c;
    }
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Inhaber 4")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("COBADEFFXXX")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Mandatsreferenz")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Nachname9")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Nachname5")));
    // Ort (box 7) is not ticked, so no town appears on the list.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Köln")));
}

// A list longer than the job's first guess of 100 pages is printed whole.
TEST(PrintJobPages, ListsBeyondAHundredPagesArePrintedWhole)
{
    Table members;
    members.setFields(TDataModule1::memberFields());
    members.setUniqueKey(0);
    members.open();
    // PLZ is "1" plus the ID padded to four digits, so ID 101 gives "10101".
    for (int id = 1; id <= 3000; ++id) {
        ASSERT_TRUE(members.append());
        members.setInteger(u"ID", id);
        members.setString(u"Nachname", QStringLiteral("N%1").arg(id));
        members.setString(u"PLZ", QStringLiteral("1%1").arg(id, 4, 10, QLatin1Char('0')));
        members.setString(u"Ort", QStringLiteral("Ort"));
        ASSERT_TRUE(members.post());
    }
    RecordView view(members);
    view.setOrder(QStringLiteral("ID"));
    view.update();

    MemberList::Source list;
    list.members = &members;
    list.selection = &view;
    list.titles = MemberColumns().titles();
    list.ticked[0] = list.ticked[3] = true;
    PrintJob listJob;
    MemberList::Print print(list);
    print.attach(listJob);
    RecordingCanvas canvas;
    // Drawing page 1 lets the job work out its real count: ceil(3000 / rows), which must exceed
    // 100.
    listJob.drawPage(1, canvas);
    const int rows = print.layout().rowsPerPage;
    ASSERT_GT(rows, 0);
    EXPECT_EQ(listJob.pageCount(), (3000 + rows - 1) / rows);
    EXPECT_GT(listJob.pageCount(), 100);
    EXPECT_FALSE(listJob.stopped());
    canvas.clear();
    listJob.drawPage(listJob.pageCount(), canvas);
    // The job reports stopped only after its last page has been drawn.
    EXPECT_TRUE(listJob.stopped());
    EXPECT_NE(canvas.find(QStringLiteral("N3000")), nullptr);

    // 101 labels, one a page, into a PDF: 101 pages
    QTemporaryDir dir;
    members.setFilter(QStringLiteral("ID <= 101"));
    members.setFiltered(true);
    RecordView labelView(members);
    // Links the view to the table's filter, giving 101 records.
    MemberList::followTable(labelView, members);
    ASSERT_EQ(labelView.count(), 101);
    Labels::Source labels;
    labels.members = &members;
    labels.selection = &labelView;
    // One row and one column put one label on each page, so 101 labels need 101 pages.
    labels.rows = 1;
    labels.columns = 1;
    PrintJob labelJob;
    Labels::attach(labelJob, labels);
    const QString pdf = dir.filePath(QStringLiteral("etiketten.pdf"));
    QString error;
    ASSERT_TRUE(labelJob.printToPdf(pdf, QStringLiteral("Etikettendruck"), &error)) << error.toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 101);
    // pages[100] is the 101st page, which holds ID 101 with PLZ "10101".
    EXPECT_TRUE(pages[100].contains(QStringLiteral("10101 Ort")));
}

// --- in the whole program -------------------------------------------------------------

namespace {

class PrintInProgramTest : public ProgramFixture
{
};

} // namespace

// "Mitgliedslisten" offers "Mitglieder eingrenzen/sortieren", which opens the
// evaluation, whose "Auswahl Drucken" opens the dialog again (without that
// button); "Etiketten drucken" opens the label window; the selection windows
// print.
TEST_F(PrintInProgramTest, MenuEntriesOpenThePrintWindows)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    // Actions are looked up by menu name and entry name.
    QAction *lists = p->mainForm->action(QStringLiteral("Drucken"), QStringLiteral("Mitgliedslisten"));
    QAction *labels = p->mainForm->action(QStringLiteral("Drucken"), QStringLiteral("Etiketten drucken"));
    ASSERT_TRUE(lists && labels);
    EXPECT_TRUE(lists->isEnabled());
    EXPECT_TRUE(labels->isEnabled());
    EXPECT_TRUE(p->mainForm->action(QStringLiteral("Drucken"), QStringLiteral("Buchungsdaten"))->isEnabled());
    // Each selection window has an enabled BDrucken button.
    for (QWidget *w : std::initializer_list<QWidget *>{p->mitgliederAuswerten, p->jubi, p->austritte, p->beitragssaum})
        EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("BDrucken"))->isEnabled())
            << w->objectName().toStdString();

    QStringList seen;
    // Nested single-shot callbacks each fire in the next modal loop. The print dialog clicks
    // BEingrenzen, which opens the evaluation. The evaluation's BDrucken opens the dialog again
    // without that button, which is rejected, and then the evaluation is rejected. seen records
    // the three titles in order.
    QTimer::singleShot(0, p->mainForm.get(), [&]() {
        QDialog *d = modal();
        ASSERT_TRUE(d);
        seen << d->windowTitle();
        auto *narrow = child<QPushButton>(d, "BEingrenzen");
        EXPECT_TRUE(narrow->isVisible());
        EXPECT_EQ(narrow->text(), QStringLiteral("Mitglieder eingrenzen/sortieren"));
        QTimer::singleShot(0, p->mainForm.get(), [&]() {
            QDialog *evaluation = modal();
            ASSERT_TRUE(evaluation);
            seen << evaluation->windowTitle();
            QTimer::singleShot(0, evaluation, [&]() {
                QDialog *again = modal();
                ASSERT_TRUE(again);
                seen << again->windowTitle();
                EXPECT_FALSE(child<QPushButton>(again, "BEingrenzen")->isVisible());
                again->reject();
            });
            child<QPushButton>(evaluation, "BDrucken")->click();
            // Runs after the click returns, which is after the reopened dialog was rejected.
            evaluation->reject();
        });
        narrow->click();
    });
    lists->trigger();
    EXPECT_EQ(seen,
              QStringList({QStringLiteral("Mitgliedsdaten drucken"), QStringLiteral("Mitglieder auswerten"),
                           QStringLiteral("Mitgliedsdaten drucken")}));

    QString labelTitle;
    QTimer::singleShot(0, p->mainForm.get(), [&]() {
        QDialog *d = modal();
        ASSERT_TRUE(d);
        labelTitle = d->windowTitle();
        d->reject();
    });
    labels->trigger();
    EXPECT_EQ(labelTitle, QStringLiteral("Etikettendruck"));
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'|').toStdString();
}

// The printer setup lays the list out anew (it may bring another page);
// zooming keeps the layout; a resized window refits the page to its width.
TEST_F(PrintWindowsTest, PrinterSetupLaysOutAnewAndAResizedWindowRefitsThePage)
{
    Table &m = *dm.ClientDataSet1;
    // Trace: it stays true after construction, turns false on the first zoom or page change, and
    // turns true again when the preview closes (768).
    bool layoutRequest = true;
    PrinterSetup printer;
    int dialogs = 0;
    // Counts calls and returns true, so no real printer dialog opens and setup counts as accepted.
    printer.dialog = [&](QPrinter &, QWidget *) {
        ++dialogs;
        return true;
    };
    MemberList::Source source;
    source.members = &m;
    source.titles = columns.titles();
    source.ticked[kId] = source.ticked[kNachname] = true;
    TVorschauMitgliederF preview(source, layoutRequest, prompts, printer);
    const MemberList::Layout first = preview.layout();
    EXPECT_TRUE(layoutRequest);

    ASSERT_TRUE(m.append());
    m.setInteger(u"ID", 99);
    m.setString(u"Nachname", QStringLiteral("Überaus-Langer-Doppelname-von-und-zu-Hohenzollern"));
    ASSERT_TRUE(m.post());
    // Zooming after adding the long name clears layoutRequest but keeps the widths.
    preview.zoomOut();
    EXPECT_FALSE(layoutRequest);
    EXPECT_EQ(preview.layout().widths, first.widths);
    // Printer setup lays out anew, so the long name now widens the Nachname column.
    QTest::mouseClick(child<QToolButton>(&preview, "BDruckerEinrichten"), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_GT(preview.layout().widths[kNachname], first.widths[kNachname]);
    EXPECT_EQ(child<QLabel>(&preview, "LDrucker")->text(), printer.label());

    // closing asks the next preview for a new layout
    preview.nextPage();
    EXPECT_FALSE(layoutRequest);
    preview.reject();
    EXPECT_TRUE(layoutRequest);

    TVorschauMitgliederF fitted(source, layoutRequest, prompts, printer);
    const int smallest = fitted.minimumSizeHint().width();
    fitted.resize(smallest, 800);
    fitted.show();
    // The wait lets Qt process the show and resize events before the scale is read.
    QTest::qWait(200);
    const double narrow = fitted.scale();
    // the tools fit a small screen
    EXPECT_LT(smallest, 1000);
    fitted.resize(smallest + 600, 800);
    QTest::qWait(200);
    // 600 px more width must raise the fit-to-width scale by more than 30 %.
    EXPECT_GT(fitted.scale(), narrow * 1.3);
    // The page fills the viewport's width less 24 px, within 3 px.
    EXPECT_NEAR(fitted.pageImage().width(), fitted.findChild<QScrollArea *>()->viewport()->width() - 24, 3);
    fitted.close();
}
