/*
 * Drives the CSV import window TImportF, the import wizard TWizzardF and the main-window entries
 * that open them through their named child widgets, the way a user would. Each ImportWindows test
 * writes or picks a source file and queues its path in prompts.fileAnswers before clicking
 * BDurchsuchen. It then checks the preview, pairs target-field rows with source rows using pick,
 * and finishes with BOK or BAbschluss. Outcomes are read back from the member table and from the
 * messages the prompts double collected. The ImportMenu tests start the whole program; because the
 * windows are modal, they act on them from a zero-delay timer or through Drive::whileOpen before
 * the triggered action returns.
 */
#include "ClubFixture.h"
#include "ProgramFixture.h"
#include "WindowDriver.h"

#include "core/MemberColumns.h"
#include "ui/DataGrid.h"
#include "ui/TImportF.h"
#include "ui/TWizzardF.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Joins the shared fixtures directory, a string literal from the build, with the given file name.
QString fixture(const char *name)
{
    return QStringLiteral(GILDORA_SHARED_DIR "/fixtures/") + QString::fromUtf8(name);
}

// ClubData provides dm, prompts and dir to every test here; it is built with one fixed QDateTime,
// so each test starts from the same clock value.
class ImportWindows : public ::testing::Test, protected ClubData
{
protected:
    ImportWindows() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(10, 0))) {}

    // Writes the bytes unchanged to quelle.csv in the test directory and returns its path, so each
    // call overwrites the same file.
    QString writeCsv(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("quelle.csv"));
        QFile f(path);
        // EXPECT_TRUE only records a failed open; the test carries on with the path either way.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // QFile closes on leaving scope, so the bytes are on disk before a window reads the
        // returned path.
        return path;
    }

    // Makes one assignment as a user would: it selects the target-field row in column 0 of the
    // left table, selects the source row in the right view and presses the arrow. It works through
    // model() so the right side can be a QTableWidget or a QTableView. The arrow click must come
    // last, since it acts on both current selections.
    static void pick(QTableWidget *left, int field, QAbstractItemView *right, int source, QPushButton *arrow)
    {
        left->setCurrentCell(field, 0);
        right->setCurrentIndex(right->model()->index(source, 0));
        arrow->click();
    }

    // The member table owned by dm; locate moves its current record, and the asString, asDate and
    // isNull reads that follow refer to that record.
    Table &members() { return *dm.members(); }
    // Handed to each TImportF this fixture builds.
    MemberColumns columns;
};

TEST_F(ImportWindows, CsvImportReadsAssignsClearsAndImports)
{
    // Semicolon-separated quoted values, CRLF line ends and a trailing separator on every line;
    // the third value of the first record holds a semicolon inside its quotes.
    const QString path = writeCsv("\"ID\";\"Vorname\";\"Nachname\";\"Klasse\";\r\n"
                                  "\"7\";\"Anna\";\"Berg; Anna\";\"25\";\r\n"
                                  "\"8\";\"Bert\";\"Dorn\";\"25\";\r\n");
    TImportF window(dm, columns, prompts);
    window.show();
    auto *weiter = Drive::child<QPushButton>(&window, "BWeiter");
    // BWeiter stays disabled until a file has been read.
    EXPECT_FALSE(weiter->isEnabled());
    auto *preview = Drive::child<QTableView>(&window, "SGVorschau");
    // Queued before the click so the file prompt behind BDurchsuchen answers with this path.
    prompts.fileAnswers.push_back(path);
    Drive::child<QPushButton>(&window, "BDurchsuchen")->click();
    EXPECT_TRUE(weiter->isEnabled());
    EXPECT_EQ(preview->model()->columnCount(), 1); // tab chosen at start: one cell a line
    // The preview follows separator and qualifier changes without another BDurchsuchen click. The
    // counts below hold only once both RBSemikolon and RBAnfuehrung are chosen.
    Drive::child<QRadioButton>(&window, "RBSemikolon")->click();
    Drive::child<QRadioButton>(&window, "RBAnfuehrung")->click();
    ASSERT_EQ(preview->model()->columnCount(), 5); // the trailing separator adds an empty column
    EXPECT_EQ(preview->model()->rowCount(), 2); // the title line is the heading
    EXPECT_EQ(preview->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Vorname"));
    // Because of the quote qualifier, "Berg; Anna" stays in one cell instead of splitting at its
    // semicolon.
    EXPECT_EQ(preview->model()->index(0, 2).data().toString(), QStringLiteral("Berg; Anna"));
    // With the title box off, the heading line becomes a data row: 2 + 1 = 3. The box is checked
    // again so that the title line is not imported as a member.
    Drive::child<QCheckBox>(&window, "CBTitelzeile")->setChecked(false);
    EXPECT_EQ(preview->model()->rowCount(), 3);
    Drive::child<QCheckBox>(&window, "CBTitelzeile")->setChecked(true);

    weiter->click();
    auto *left = Drive::child<QTableWidget>(&window, "SGZuordnung");
    auto *right = Drive::child<QTableWidget>(&window, "SGDatei");
    auto *arrow = Drive::child<QPushButton>(&window, "BPfeil");
    // The left table lists 27 target fields. The right table lists all 5 source columns, the empty
    // trailing one included, with the first data row's value in column 1.
    ASSERT_EQ(left->rowCount(), 27);
    ASSERT_EQ(right->rowCount(), 5);
    EXPECT_EQ(right->item(2, 0)->text(), QStringLiteral("Nachname"));
    EXPECT_EQ(right->item(2, 1)->text(), QStringLiteral("Berg; Anna"));
    pick(left, 0, right, 0, arrow); // ID
    pick(left, 2, right, 1, arrow); // Vorname
    pick(left, 3, right, 2, arrow); // Nachname
    pick(left, 21, right, 3, arrow); // Beitragsklasse
    // An assigned field row shows the source name in column 1 and its sample value in column 2.
    EXPECT_EQ(left->item(3, 1)->text(), QStringLiteral("Nachname"));
    EXPECT_EQ(left->item(3, 2)->text(), QStringLiteral("Berg; Anna"));
    // BZuordnungLoeschen clears only the current field row: its text empties and assignment()
    // holds -1 there, the value used for no source column.
    left->setCurrentCell(21, 0);
    Drive::child<QPushButton>(&window, "BZuordnungLoeschen")->click();
    EXPECT_EQ(left->item(21, 1)->text(), QString());
    EXPECT_EQ(window.assignment()[21], -1);
    EXPECT_EQ(window.assignment()[3], 2); // the others keep theirs

    EXPECT_FALSE(Drive::child<QLabel>(&window, "LWarten")->isVisible());
    // The import runs within the click, so lastResult(), the member table and the messages are all
    // settled when click() returns.
    Drive::child<QPushButton>(&window, "BOK")->click();
    EXPECT_EQ(window.lastResult().imported, 2);
    ASSERT_TRUE(members().locate(QStringLiteral("ID"), {Value::integer(7)}));
    EXPECT_EQ(members().asString(u"Nachname"), QStringLiteral("Berg; Anna"));
    // Fields with no source get nothing: Betrag reads back empty and EintrittDatum stays null.
    EXPECT_EQ(members().asString(u"Betrag"), QString());
    EXPECT_TRUE(members().isNull(u"EintrittDatum"));
    // Exactly one information message, which opens with the imported count.
    ASSERT_EQ(prompts.informations.size(), 1);
    EXPECT_TRUE(prompts.informations.first().startsWith(QStringLiteral("2 Mitglieder wurden importiert.")));
    EXPECT_TRUE(Drive::child<QPushButton>(&window, "BSchliessen2")->isEnabled());
}

TEST_F(ImportWindows, CsvImportWithoutTitleLineNamesColumnsFeldN)
{
    // No title line and no quotes: two records of two values each.
    const QString path = writeCsv("1;Anna\r\n2;Bert\r\n");
    TImportF window(dm, columns, prompts);
    window.show();
    prompts.fileAnswers.push_back(path);
    // Here the separator is chosen before the file is read, the reverse of the order in the test
    // above.
    Drive::child<QRadioButton>(&window, "RBSemikolon")->click();
    Drive::child<QPushButton>(&window, "BDurchsuchen")->click();
    // With no title line, the source columns are named FELD 1, FELD 2 and so on by position.
    Drive::child<QCheckBox>(&window, "CBTitelzeile")->setChecked(false);
    Drive::child<QPushButton>(&window, "BWeiter")->click();
    auto *left = Drive::child<QTableWidget>(&window, "SGZuordnung");
    auto *right = Drive::child<QTableWidget>(&window, "SGDatei");
    EXPECT_EQ(right->item(0, 0)->text(), QStringLiteral("FELD 1"));
    EXPECT_EQ(right->item(1, 0)->text(), QStringLiteral("FELD 2"));
    pick(left, 2, right, 1, Drive::child<QPushButton>(&window, "BPfeil"));
    Drive::child<QPushButton>(&window, "BOK")->click();
    // Only field row 2 has a source, yet both lines become records.
    EXPECT_EQ(members().recordCount(), 2); // the first line is a member too
}

TEST_F(ImportWindows, WizardImportsAWorkbookSheetAndKeepsItsAssignment)
{
    TWizzardF wizard(dm, prompts);
    wizard.show();
    // A workbook fixture with three sheets; the first one, Sheet1, is selected on reading.
    prompts.fileAnswers.push_back(fixture("xls/test2.xls"));
    Drive::child<QPushButton>(&wizard, "BDurchsuchen")->click();
    auto *tables = Drive::child<QListWidget>(&wizard, "LBTabellen");
    ASSERT_EQ(tables->count(), 3);
    EXPECT_EQ(tables->currentItem()->text(), QStringLiteral("Sheet1"));
    auto *preview = Drive::child<QTableView>(&wizard, "SGVorschau");
    EXPECT_EQ(preview->model()->columnCount(), 24); // transposed: one column per sheet row
    // Since the preview is transposed, its 11 rows stand for the sheet's columns.
    EXPECT_EQ(preview->model()->rowCount(), 11);
    // CBFeldbezeichner takes the first sheet row as field names. That leaves 24 − 1 = 23 data
    // rows, which imported plus blank must add up to.
    Drive::child<QCheckBox>(&wizard, "CBFeldbezeichner")->setChecked(true);
    Drive::child<QPushButton>(&wizard, "BWeiter")->click();
    auto *left = Drive::child<QTableWidget>(&wizard, "SGZuordnung");
    auto *right = Drive::child<QTableView>(&wizard, "SGQuelle");
    // The wizard offers 26 target fields, one fewer than TImportF's 27.
    ASSERT_EQ(left->rowCount(), 26);
    pick(left, 1, right, 1, Drive::child<QPushButton>(&wizard, "BPfeil")); // Nachname <- column b
    EXPECT_EQ(left->item(1, 0)->text(), QStringLiteral("Nachname"));
    EXPECT_EQ(left->item(1, 1)->text(), QStringLiteral("b")); // the field name row
    EXPECT_EQ(left->item(1, 2)->text(), QStringLiteral("This"));
    // Field 0 gets source row 2 and is then cleared with BX, so at the end only field 1 has a
    // source.
    pick(left, 0, right, 2, Drive::child<QPushButton>(&wizard, "BPfeil"));
    left->setCurrentCell(0, 0);
    Drive::child<QPushButton>(&wizard, "BX")->click();
    EXPECT_EQ(left->item(0, 1)->text(), QString());
    // BAbschluss imports and hides the wizard.
    Drive::child<QPushButton>(&wizard, "BAbschluss")->click();
    EXPECT_FALSE(wizard.isVisible());
    const int imported = wizard.lastResult().imported;
    EXPECT_GT(imported, 0);
    EXPECT_EQ(imported + wizard.lastResult().blank, 23); // the field-name row is not imported
    // The sample value "This" from the preview now sits in a member's Nachname.
    EXPECT_TRUE(members().locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("This"))}));
    // One summary message per finished import.
    ASSERT_EQ(prompts.informations.size(), 1);

    // opened again in the same run: the assignment is still in force
    wizard.show();
    // The wizard is not rebuilt between showings: the left pointer taken earlier is still valid,
    // and assignment() keeps field 1 on source 1 and field 0 at -1.
    Drive::child<QPushButton>(&wizard, "BWeiter")->click();
    EXPECT_EQ(left->item(1, 1)->text(), QStringLiteral("b"));
    EXPECT_EQ(wizard.assignment()[1], 1);
    EXPECT_EQ(wizard.assignment()[0], -1);
}

TEST_F(ImportWindows, WizardReadsTextWithoutQualifiersAndNamesBrokenSources)
{
    // A single line in which only the first value is quoted.
    const QString path = writeCsv("\"Anna\";Berg;Hauptstr. 1;12345;Bonn\r\n");
    TWizzardF wizard(dm, prompts);
    wizard.show();
    prompts.fileAnswers.push_back(path);
    Drive::child<QPushButton>(&wizard, "BDurchsuchen")->click();
    auto *preview = Drive::child<QTableView>(&wizard, "SGVorschau");
    // Transposed as above: the line's 5 values make 5 preview rows.
    ASSERT_EQ(preview->model()->rowCount(), 5);
    // The wizard strips no qualifier, so the quotes stay part of the value; the Vorname imported
    // below includes them too.
    EXPECT_EQ(preview->model()->index(0, 0).data().toString(), QStringLiteral("\"Anna\""));
    Drive::child<QPushButton>(&wizard, "BWeiter")->click();
    pick(Drive::child<QTableWidget>(&wizard, "SGZuordnung"), 0, Drive::child<QTableView>(&wizard, "SGQuelle"), 0,
         Drive::child<QPushButton>(&wizard, "BPfeil"));
    Drive::child<QPushButton>(&wizard, "BAbschluss")->click();
    ASSERT_TRUE(members().locate(QStringLiteral("Vorname"), {Value::text(QStringLiteral("\"Anna\""))}));

    // a text file named .xls: the message, the preview kept
    wizard.show();
    // BZurueck returns to the first page so that BDurchsuchen can be used again.
    Drive::child<QPushButton>(&wizard, "BZurueck")->click();
    const QString fake = dir.filePath(QStringLiteral("falsch.xls"));
    // CSV text saved under an .xls name, to be read as a workbook.
    QFile::copy(path, fake);
    prompts.fileAnswers.push_back(fake);
    Drive::child<QPushButton>(&wizard, "BDurchsuchen")->click();
    // Reading fails with exactly one error, and the earlier 5-row preview stays in place.
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.first().startsWith(QStringLiteral("Exceldatei konnte nicht gefunden werden")));
    EXPECT_EQ(preview->model()->rowCount(), 5);
}

// Starts a full program from ProgramFixture, which also provides settingsPath, initialisedStart,
// prompts and m_home.
class ImportMenu : public ProgramFixture
{
};

TEST_F(ImportMenu, BothEntriesAndTheToolButtonOpenTheirWindows)
{
    SettingsStore settings(settingsPath());
    auto program = initialisedStart(settings);
    // Both menus have an entry with the same text, so the menu name alone decides which window an
    // action opens.
    QAction *wizardEntry = program->mainForm->action(QStringLiteral("Programm"), QStringLiteral("Daten importieren"));
    QAction *csvEntry = program->mainForm->action(QStringLiteral("Buchungen"), QStringLiteral("Daten importieren"));
    ASSERT_TRUE(wizardEntry && csvEntry);
    EXPECT_TRUE(wizardEntry->isEnabled());
    EXPECT_TRUE(csvEntry->isEnabled());
    // The tool button's action is found by an object name that joins a prefix, the menu and the
    // entry.
    auto *tool = program->mainForm->findChild<QAction *>(QStringLiteral("Werkzeug/Programm/Daten importieren"));
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->isEnabled());
    // Triggers the tool action and runs the check while the wizard is open.
    Drive::whileOpen(program->wizzard, tool, [&]() { EXPECT_EQ(QApplication::activeModalWidget(), program->wizzard); });
    bool sawCsv = false;
    // The CSV window is modal, so trigger() below blocks. This zero-delay timer fires inside its
    // event loop, records the title and rejects the dialog so that trigger() can return. If no
    // modal dialog is up, w is null and sawCsv stays false.
    QTimer::singleShot(0, [&]() {
        auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        sawCsv = w && w->windowTitle() == QStringLiteral("Daten importieren");
        if (w)
            w->reject();
    });
    csvEntry->trigger();
    EXPECT_TRUE(sawCsv);
}

// What a club switching to Gildora does: workbook, database and a CSV file
// into an empty register, each seen in the member grid afterwards.
TEST_F(ImportMenu, FixtureWorkbookDatabaseAndCsvLandInTheMemberGrid)
{
    SettingsStore settings(settingsPath());
    auto program = initialisedStart(settings);
    QAction *wizardEntry = program->mainForm->action(QStringLiteral("Programm"), QStringLiteral("Daten importieren"));
    TWizzardF *wizard = program->wizzard;
    DataGrid *grid = program->mainForm->memberGrid();
    // The register starts empty, so the grid's row count later equals the records imported.
    ASSERT_EQ(grid->model()->rowCount(), 0);
    // Runs one full wizard pass. It picks the file and, if a name is given, a sheet or table,
    // which must match exactly one list entry. Because the wizard keeps its assignments from the
    // previous run, BX first clears every field, then the (field row, source row) pairs are
    // applied. ASSERT_EQ in here only leaves the lambda.
    const auto runWizard = [&](const QString &path, const QString &table,
                               const std::vector<std::pair<int, int>> &pairs) {
        Drive::whileOpen(wizard, wizardEntry, [&]() {
            prompts.fileAnswers.push_back(path);
            Drive::child<QPushButton>(wizard, "BDurchsuchen")->click();
            if (!table.isEmpty()) {
                auto *tables = Drive::child<QListWidget>(wizard, "LBTabellen");
                const auto found = tables->findItems(table, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                tables->setCurrentItem(found.first());
            }
            Drive::child<QPushButton>(wizard, "BWeiter")->click();
            auto *left = Drive::child<QTableWidget>(wizard, "SGZuordnung");
            auto *right = Drive::child<QTableView>(wizard, "SGQuelle");
            for (int f = 0; f < left->rowCount(); ++f) {
                left->setCurrentCell(f, 0);
                Drive::child<QPushButton>(wizard, "BX")->click();
            }
            for (const auto &[field, source] : pairs) {
                left->setCurrentCell(field, 0);
                right->setCurrentIndex(right->model()->index(source, 0));
                Drive::child<QPushButton>(wizard, "BPfeil")->click();
            }
            Drive::child<QPushButton>(wizard, "BAbschluss")->click();
        });
    };
    // types.xls, sheet guess_me: text in column 5, dates in column 3
    runWizard(fixture("xls/types.xls"), QStringLiteral("guess_me"), {{1, 4}, {11, 2}});
    EXPECT_EQ(grid->model()->rowCount(), wizard->lastResult().imported);
    // the database: Table1, names in A and B, the date in G
    const int before = grid->model()->rowCount();
    runWizard(fixture("mdb/testV1997.mdb"), QStringLiteral("Table1"), {{0, 0}, {1, 1}, {11, 6}});
    // Table1 adds exactly two members.
    EXPECT_EQ(grid->model()->rowCount(), before + 2);
    Table &m = *program->dm->members();
    ASSERT_TRUE(m.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("hijklmnop"))}));
    EXPECT_EQ(m.asString(u"Vorname"), QStringLiteral("abcdefg"));
    EXPECT_EQ(m.asDate(u"Geburtsdatum"), QDate(1974, 9, 21));
    // A second locate moves the current record, so asDate now reads the member named hello.
    ASSERT_TRUE(m.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("hello"))}));
    EXPECT_EQ(m.asDate(u"Geburtsdatum"), QDate(2017, 2, 27));

    // a CSV file as the export writes it, through "Buchungen" -> "Daten importieren"
    const QString csv = m_home.filePath(QStringLiteral("export.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Comma-separated, with an unquoted ID, a trailing comma and single-byte Latin-1 umlauts; the
    // checks below expect these to come back as ö and ß.
    f.write("\"ID\",\"Vorname\",\"Nachname\",\"Ort\",\r\n100,\"J\xf6rg\",\"Wei\xdf\",\"K\xf6ln\",\r\n");
    f.close();
    QAction *csvEntry = program->mainForm->action(QStringLiteral("Buchungen"), QStringLiteral("Daten importieren"));
    bool ran = false;
    // Runs inside the modal CSV window opened by the trigger below. The separator is chosen before
    // reading and the qualifier after.
    QTimer::singleShot(0, [&]() {
        auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        ran = true;
        prompts.fileAnswers.push_back(csv);
        Drive::child<QRadioButton>(w, "RBKomma")->click();
        Drive::child<QPushButton>(w, "BDurchsuchen")->click();
        Drive::child<QRadioButton>(w, "RBAnfuehrung")->click();
        Drive::child<QPushButton>(w, "BWeiter")->click();
        auto *left = Drive::child<QTableWidget>(w, "SGZuordnung");
        auto *right = Drive::child<QTableWidget>(w, "SGDatei");
        for (const auto &[field, column] : std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {3, 2}, {7, 3}}) {
            left->setCurrentCell(field, 0);
            // Here the right side is a QTableWidget, so setCurrentCell picks the source row.
            right->setCurrentCell(column, 0);
            Drive::child<QPushButton>(w, "BPfeil")->click();
        }
        Drive::child<QPushButton>(w, "BOK")->click();
        // BOK leaves the window open; reject() closes it so that trigger() returns.
        w->reject();
    });
    csvEntry->trigger();
    EXPECT_TRUE(ran);
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(100)}));
    EXPECT_EQ(m.asString(u"Nachname"), QStringLiteral("Weiß"));
    EXPECT_EQ(m.asString(u"Ort"), QStringLiteral("Köln"));
    // Three summaries, one each from the workbook, database and CSV imports.
    EXPECT_EQ(prompts.informations.size(), 3); // one summary per import
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'|').toStdString();
}

} // namespace
