// The export windows driven like a user: formats grey out what they do not
// use, "Exportieren" waits for a file name, the file is written and the
// window closes; the main window's entries and the arrears window open them.
#include "ClubFixture.h"
#include "Printers.h"
#include "ProgramFixture.h"
#include "WindowDriver.h"
#include "core/Cp1252.h"
#include "core/MemberColumns.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "ui/Program.h"
#include "ui/TBeitragssaumF.h"
#include "ui/TBuchungsexportF.h"
#include "ui/TExportF.h"
#include "ui/TMainForm.h"
#include "ui/TMitgliederExportierenF.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Drive::child;

// Records the filter each save dialog was opened with.
class FilePrompts : public ScriptedPrompts
{
public:
    // Each saveFileName call appends its filter here, so a test can compare the whole sequence of
    // save dialogs, in call order, against one expected list.
    QStringList filters;
    // The filter is recorded before deferring to ScriptedPrompts, so a dialog answered with an
    // empty, cancelled name still counts, as the member export test's two Excel entries show.
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        filters << filter;
        return ScriptedPrompts::saveFileName(caption, dir, filter);
    }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file yields a placeholder instead of an empty array, so a missing file fails
    // an equality check with a readable difference rather than matching an expected empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every test gets a fixed date and time for the base, attached rules, two posted members and a
// fresh temporary output directory.
class ExportWindowTest : public ::testing::Test, protected ClubFiles
{
protected:
    // rules takes files by reference; files is declared before rules, so it is constructed first,
    // and dm and settings come from the base, which is built before any member.
    ExportWindowTest() : ClubFiles(QDateTime(QDate(2022, 8, 15), QTime(10, 0))), rules(dm, settings, files)
    {
        // Attached before the two inserts below, so both members are posted with the rules in
        // place.
        rules.attach();
        // Both members share the first name Anna; the tests tell them apart by surname and by the
        // IDs 1 and 2 that the exported files show.
        for (const char *name : {"Müller", "Schmidt"}) {
            Table &m = *dm.ClientDataSet1;
            EXPECT_TRUE(m.insert());
            m.setString(u"Vorname", QStringLiteral("Anna"));
            // The surname literals hold UTF-8 bytes, so fromUtf8 is needed for the ü in Müller.
            m.setString(u"Nachname", QString::fromUtf8(name));
            EXPECT_TRUE(m.post());
        }
    }

    // The tests pass names without an extension; the windows add the one for the chosen format, as
    // the expected paths such as liste.txt show.
    QString target(const char *name) const { return out.filePath(QString::fromLatin1(name)); }

    FilePrompts files;
    MemberRules rules;
    // Default columns; a test changes their mask and labels before building a window.
    MemberColumns columns;
    QTemporaryDir out;
};

// Checks the separator and qualifier groups together and four single buttons apart, since a group
// can stay enabled while some of its buttons are greyed: under CSV the comma stays enabled but
// tab, semicolon, single and none do not.
void expectGreying(QDialog *w, bool separatorGroup, bool others)
{
    EXPECT_EQ(child<QGroupBox>(w, "GBTrennzeichen")->isEnabled(), separatorGroup);
    EXPECT_EQ(child<QGroupBox>(w, "GBKennzeichner")->isEnabled(), separatorGroup);
    for (const char *name : {"RBTabulator", "RBSemikolon", "RBEinfach", "RBKeine"})
        EXPECT_EQ(child<QRadioButton>(w, name)->isEnabled(), others) << name;
}

} // namespace

TEST_F(ExportWindowTest, FormatsGreyOutSeparatorAndQualifierAndExportWaitsForAFileName)
{
    TExportF window(dm, columns, files);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Daten exportieren"));
    // The plain data export offers no Excel choice; only the member export adds it.
    EXPECT_FALSE(window.findChild<QRadioButton *>(QStringLiteral("RBExcel")));
    Drive::run(&window, [&]() {
        auto *exportieren = child<QPushButton>(&window, "BExportieren");
        auto *ziel = child<QLineEdit>(&window, "EZieldatei");
        EXPECT_TRUE(ziel->text().isEmpty());
        EXPECT_FALSE(exportieren->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(&window, "RBCSV")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(&window, "RBKomma")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(&window, "RBKomma")->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(&window, "RBDoppelt")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(&window, "CBTitelzeile")->isChecked());
        // CSV starts with both groups enabled but every choice other than comma and double quotes
        // greyed.
        expectGreying(&window, true, false);

        // HTML greys both groups as a whole.
        child<QRadioButton>(&window, "RBHTML")->click();
        EXPECT_FALSE(child<QGroupBox>(&window, "GBTrennzeichen")->isEnabled());
        EXPECT_FALSE(child<QGroupBox>(&window, "GBKennzeichner")->isEnabled());

        // TXT is the one format that enables every separator and qualifier.
        child<QRadioButton>(&window, "RBTXT")->click();
        expectGreying(&window, true, true);
        child<QRadioButton>(&window, "RBSemikolon")->click();
        child<QRadioButton>(&window, "RBKeine")->click();
        child<QRadioButton>(&window, "RBHTML")->click();
        child<QRadioButton>(&window, "RBTXT")->click(); // keeps the choices
        EXPECT_TRUE(child<QRadioButton>(&window, "RBSemikolon")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(&window, "RBKeine")->isChecked());

        // Going back to CSV selects comma and double quotes again, overriding the semicolon and
        // none picked under TXT.
        child<QRadioButton>(&window, "RBCSV")->click();
        EXPECT_TRUE(child<QRadioButton>(&window, "RBKomma")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(&window, "RBDoppelt")->isChecked());
        expectGreying(&window, true, false);

        // Any non-empty text enables export, and clearing the field disables it again.
        Drive::type(ziel, QStringLiteral("x"));
        EXPECT_TRUE(exportieren->isEnabled());
        Drive::type(ziel, QString());
        EXPECT_FALSE(exportieren->isEnabled());
    });
}

TEST_F(ExportWindowTest, BoxesFollowTheVisibleColumnsAndLabelsAndTheFileIsWrittenOnExport)
{
    // Clearing bit 3 hides the fourth column, so box 3 starts unchecked while box 2 stays checked.
    qint32 mask = MemberColumns::kAllVisible & ~(1 << 3); // "Nachname" hidden
    columns.setMask(mask);
    // The first label replaces a column title, which shows up as the text of box 21.
    columns.setLabels({QStringLiteral("Abteilung"), QString(), QString(), QString()});
    TExportF window(dm, columns, files);
    // One scripted answer for the single Browse click below.
    files.fileAnswers = {target("liste")};
    Drive::run(&window, [&]() {
        const auto &boxes = window.fieldBoxes();
        ASSERT_EQ(boxes.size(), 27u);
        EXPECT_EQ(boxes[0]->text(), QStringLiteral("Mitgliedsnr."));
        EXPECT_EQ(boxes[21]->text(), QStringLiteral("Abteilung"));
        EXPECT_EQ(boxes[26]->text(), QStringLiteral("Beitrag bez. im akt. Jahr"));
        EXPECT_TRUE(boxes[2]->isChecked());
        EXPECT_FALSE(boxes[3]->isChecked());
        // All boxes are cleared and only 0 and 3 set, so the file holds just the ID and the
        // surname, in that order.
        for (QCheckBox *b : boxes)
            b->setChecked(false);
        boxes[0]->setChecked(true);
        boxes[3]->setChecked(true);
        child<QRadioButton>(&window, "RBTXT")->click();
        child<QRadioButton>(&window, "RBSemikolon")->click();
        child<QRadioButton>(&window, "RBKeine")->click();
        child<QPushButton>(&window, "BDurchsuchen")->click();
        // Browse appends .txt because TXT is selected, and the field shows the path with native
        // separators.
        EXPECT_EQ(child<QLineEdit>(&window, "EZieldatei")->text(), QDir::toNativeSeparators(target("liste.txt")));
        child<QPushButton>(&window, "BExportieren")->click();
        // A successful export hides the window.
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_EQ(files.filters, QStringList{QStringLiteral("Text-Dateien (*.txt)")});
    // Without a qualifier, every field, the last one included, is followed by a semicolon, and
    // lines end in CR LF; the text is CP1252, so ü takes one byte.
    EXPECT_EQ(readFile(target("liste.txt")),
              Cp1252::encode(QStringLiteral("ID;Nachname;\r\n1;Müller;\r\n2;Schmidt;\r\n")));
    EXPECT_TRUE(files.errors.isEmpty());
    EXPECT_TRUE(files.informations.isEmpty());

    // opened again: no file name, CSV, the boxes of the visible columns
    Drive::run(&window, [&]() {
        // Reopening resets the name and format and takes the box states from the visible columns
        // again: box 2 is checked though it was cleared before the export.
        EXPECT_TRUE(child<QLineEdit>(&window, "EZieldatei")->text().isEmpty());
        EXPECT_TRUE(child<QRadioButton>(&window, "RBCSV")->isChecked());
        EXPECT_TRUE(window.fieldBoxes()[2]->isChecked());
    });
}

TEST_F(ExportWindowTest, AFailedExportSaysSoAndTheWindowStaysOpen)
{
    TExportF window(dm, columns, files);
    Drive::run(&window, [&]() {
        // The subdirectory fehlt does not exist, so writing must fail.
        Drive::type(child<QLineEdit>(&window, "EZieldatei"), target("fehlt/liste.csv"));
        child<QPushButton>(&window, "BExportieren")->click();
        EXPECT_TRUE(window.isVisible());
    });
    // Exactly one error, and only its start is compared: the message naming the native path.
    ASSERT_EQ(files.errors.size(), 1);
    EXPECT_TRUE(files.errors[0].startsWith(QStringLiteral("Die Datei „%1“ wurde nicht geschrieben")
                                               .arg(QDir::toNativeSeparators(target("fehlt/liste.csv")))))
        << files.errors[0].toStdString();
}

TEST_F(ExportWindowTest, MitgliederExportierenAddsExcelAndKeepsItsOwnChoices)
{
    // The data export window is switched to TXT with tab first; the member window's output later
    // uses its own semicolon choice.
    TExportF daten(dm, columns, files);
    TMitgliederExportierenF window(dm, columns, files);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mitglieder exportieren"));
    Drive::run(&daten, [&]() {
        child<QRadioButton>(&daten, "RBTXT")->click();
        child<QRadioButton>(&daten, "RBTabulator")->click();
    });
    // Three answers in order: a name for Excel, an empty one that cancels, and a name for TXT.
    files.fileAnswers = {target("mitglieder"), QString(), target("liste")};
    Drive::run(&window, [&]() {
        child<QRadioButton>(&window, "RBExcel")->click();
        EXPECT_FALSE(child<QGroupBox>(&window, "GBTrennzeichen")->isEnabled());
        EXPECT_FALSE(child<QGroupBox>(&window, "GBKennzeichner")->isEnabled());
        auto *ziel = child<QLineEdit>(&window, "EZieldatei");
        child<QPushButton>(&window, "BDurchsuchen")->click();
        EXPECT_EQ(ziel->text(), QDir::toNativeSeparators(target("mitglieder.xls")));
        child<QPushButton>(&window, "BDurchsuchen")->click(); // cancelled
        // A cancelled dialog empties the field, which disables export again.
        EXPECT_TRUE(ziel->text().isEmpty());
        EXPECT_FALSE(child<QPushButton>(&window, "BExportieren")->isEnabled());
        child<QRadioButton>(&window, "RBTXT")->click();
        child<QRadioButton>(&window, "RBSemikolon")->click();
        child<QRadioButton>(&window, "RBKeine")->click();
        child<QPushButton>(&window, "BDurchsuchen")->click();
        for (QCheckBox *b : window.fieldBoxes())
            b->setChecked(false);
        window.fieldBoxes()[0]->setChecked(true);
        // Boxes 0 and 2 give the ID and first name columns of the expected file.
        window.fieldBoxes()[2]->setChecked(true);
        child<QPushButton>(&window, "BExportieren")->click();
    });
    // Both Excel dialogs are recorded, the cancelled one included, then the TXT one.
    EXPECT_EQ(files.filters,
              (QStringList{QStringLiteral("Excel-Dateien (*.xls)"), QStringLiteral("Excel-Dateien (*.xls)"),
                           QStringLiteral("Text-Dateien (*.txt)")}));
    // Plain ASCII content, so no CP1252 encoding is needed for the comparison.
    EXPECT_EQ(readFile(target("liste.txt")), QByteArray("ID;Vorname;\r\n1;Anna;\r\n2;Anna;\r\n"));

    Drive::run(&window, [&]() {
        child<QRadioButton>(&window, "RBExcel")->click();
        // A full name typed in, extension included, needs no Browse.
        Drive::type(child<QLineEdit>(&window, "EZieldatei"), target("alle.xls"));
        child<QPushButton>(&window, "BExportieren")->click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(readFile(target("alle.xls")).startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")); // an OLE2 file
    EXPECT_TRUE(files.errors.isEmpty());
}

TEST_F(ExportWindowTest, TheBookingExportKeepsItsBoxesAndWritesTheCurrentBookingView)
{
    // Two bookings numbered 1 and 2, dated the first and second of May.
    Table &b = *dm.ClientDataSet5;
    for (int n : {1, 2}) {
        ASSERT_TRUE(b.append());
        b.setInteger(u"Buchungsnummer", n);
        b.setDate(u"Datum", QDate(2022, 5, n));
        b.setString(u"SollHaben", QStringLiteral("E"));
        // The expected file shows 123450000 as 12345,00: the stored amount carries four places
        // beyond the two shown.
        b.setMoney(u"Betrag", 123450000);
        ASSERT_TRUE(b.post());
    }
    // Only booking 2 passes the filter, and the export writes just that one row, following the
    // filtered view.
    ASSERT_TRUE(b.setFilter(QStringLiteral("Buchungsnummer = 2")));
    b.setFiltered(true);

    TBuchungsexportF window(dm, files);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Buchungsdaten exportieren"));
    files.fileAnswers = {target("buchungen")};
    Drive::run(&window, [&]() {
        const auto &boxes = window.fieldBoxes();
        ASSERT_EQ(boxes.size(), 8u);
        for (QCheckBox *box : boxes)
            EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(boxes[2]->text(), QStringLiteral("Abs./Empf."));
        // Boxes 0, 1, 4 and 5 remain, giving the four fields of the expected line: number, date,
        // the E mark and the amount.
        for (int i : {2, 3, 6, 7})
            boxes[size_t(i)]->setChecked(false);
        child<QCheckBox>(&window, "CBTitelzeile")->setChecked(false);
        child<QRadioButton>(&window, "RBHTML")->click();
        // HTML greys both groups and all four single buttons here too.
        expectGreying(&window, false, false);
        child<QRadioButton>(&window, "RBCSV")->click();
        child<QPushButton>(&window, "BDurchsuchen")->click();
        child<QPushButton>(&window, "BExportieren")->click();
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_EQ(files.filters, QStringList{QStringLiteral("CSV-Dateien (*.csv)")});
    // No title line, since its box was cleared; the number stays unquoted, the date, mark and
    // amount are in double quotes, and a comma follows the last field.
    EXPECT_EQ(readFile(target("buchungen.csv")), QByteArray("2,\"02.05.2022\",\"E\",\"12345,00\",\r\n"));

    // the choices last while the program runs
    Drive::run(&window, [&]() {
        // The unchecked box 2, checked box 5 and cleared title line survive closing; only the file
        // name is emptied.
        EXPECT_FALSE(window.fieldBoxes()[2]->isChecked());
        EXPECT_TRUE(window.fieldBoxes()[5]->isChecked());
        EXPECT_FALSE(child<QCheckBox>(&window, "CBTitelzeile")->isChecked());
        EXPECT_TRUE(child<QLineEdit>(&window, "EZieldatei")->text().isEmpty());
    });
}

class ExportInProgram : public ProgramFixture
{
};

TEST_F(ExportInProgram, TheMenuEntriesAndTheArrearsWindowOpenTheExports)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    TMainForm &main = *p->mainForm;
    // Each of the three menu entries must exist and be enabled.
    for (const auto &[menu, entry] :
         {std::pair{"Programm", "Daten exportieren"}, std::pair{"Mitglieder", "Exportieren"},
          std::pair{"Buchungen", "Buchungen exportieren"}}) {
        QAction *a = main.action(QString::fromUtf8(menu), QString::fromUtf8(entry));
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isEnabled()) << entry;
    }
    // The toolbar action is found by its object name path.
    EXPECT_TRUE(main.findChild<QAction *>(QStringLiteral("Werkzeug/Programm/Daten exportieren"))->isEnabled());
    // An empty body: only the opening of each window through its menu action is exercised.
    Drive::whileOpen(p->mitgliederExportieren, main.action(QStringLiteral("Mitglieder"), QStringLiteral("Exportieren")),
                     []() {});
    Drive::whileOpen(p->buchungsexport,
                     main.action(QStringLiteral("Buchungen"), QStringLiteral("Buchungen exportieren")), []() {});

    // two members, the first has paid this month: the arrears export holds the second
    Table &m = *p->dm->members();
    // Inserted in this order, so the payment for Mitgliedsnummer 1 below goes to Bezahlt.
    for (const char *name : {"Bezahlt", "Säumig"}) {
        ASSERT_TRUE(m.insert());
        m.setString(u"Nachname", QString::fromUtf8(name));
        ASSERT_TRUE(m.post());
    }
    Table &pay = *p->dm->payments();
    const QDate today = QDate::currentDate();
    ASSERT_TRUE(pay.append());
    pay.setInteger(u"Mitgliedsnummer", 1);
    pay.setInteger(u"Jahr", today.year());
    pay.setInteger(u"Monat", today.month());
    // The quarter follows from the month: August gives (8 + 2) / 3 = 3, January 1, December 4.
    pay.setInteger(u"Quartal", (today.month() + 2) / 3);
    ASSERT_TRUE(pay.post());

    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("saeumige.csv"));
    bool exported = false;
    Drive::whileOpen(p->beitragssaum,
                     main.action(QStringLiteral("Mitglieder"), QStringLiteral("Beitragssäumige anzeigen")), [&]() {
                         auto *button = child<QPushButton>(p->beitragssaum, "BExportieren");
                         ASSERT_TRUE(button->isEnabled());
                         // The steps are queued with a zero-delay timer before the click, so they
                         // run from the event loop once the click has opened the export window.
                         QTimer::singleShot(0, p->exportF, [&]() {
                             for (QCheckBox *b : p->exportF->fieldBoxes())
                                 b->setChecked(false);
                             // Only box 3 stays checked, the surname column, which is the one
                             // column in the expected file.
                             p->exportF->fieldBoxes()[3]->setChecked(true);
                             Drive::type(child<QLineEdit>(p->exportF, "EZieldatei"), file);
                             child<QPushButton>(p->exportF, "BExportieren")->click();
                             // If the export did not close the window, it is rejected so that it
                             // closes either way, and the flag records the failure.
                             exported = !p->exportF->isVisible();
                             if (!exported)
                                 p->exportF->reject();
                         });
                         button->click();
                     });
    EXPECT_TRUE(exported);
    // Only Säumig appears, with no payment this month; CSV puts the title and the name in double
    // quotes, CP1252-encoded.
    EXPECT_EQ(readFile(file), Cp1252::encode(QStringLiteral("\"Nachname\",\r\n\"Säumig\",\r\n")));
    // Any error texts are joined into the failure message.
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
}
