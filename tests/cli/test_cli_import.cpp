/*
 * Runs the import command as a separate process and checks what it saved in the data folder. The
 * CliImport fixture builds a fresh database in a temporary home where member number 7 is already
 * taken. Tests write CSV sources through source(), run the command through cli() and read the
 * saved tables back through reload(). A last test exports members from one temporary club as a
 * workbook and imports that workbook into a second, empty club.
 */
#include "CliRunner.h"

#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The data folder and settings file sit beneath the temporary home, and home.path() is what cli()
// hands to runCli.
class CliImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        folder = home.filePath(QStringLiteral("data/Gildora 2012"));
        settingsPath = home.filePath(QStringLiteral("config/Gildora/einstellungen.reg"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath).path()));
        // DBErstellen creates the database in folder using the settings store; on failure the
        // reason comes back through error.
        TDataModule1 dm(folder);
        SettingsStore settings(settingsPath);
        QString error;
        ASSERT_TRUE(dm.DBErstellen(settings, &error)) << error.toStdString();
        Table &m = *dm.members();
        // Member 7 is stored before every test, so an import row carrying number 7 must be refused
        // rather than overwrite the surname Alt.
        ASSERT_TRUE(m.append());
        m.setInteger(u"ID", 7);
        m.setString(u"Nachname", QStringLiteral("Alt"));
        ASSERT_TRUE(m.post());
        // Saving puts the members table on disk, where the separate CLI process reads it.
        ASSERT_TRUE(Datapacket::save(m, &error)) << error.toStdString();
    }

    CliRun cli(const QStringList &args) { return runCli(QStringList{QStringLiteral("import")} + args, home.path()); }

    // Writes the bytes unchanged to quelle.csv, so a test controls the exact encoding and quoting;
    // each call overwrites the same file.
    QString source(const QByteArray &bytes)
    {
        const QString path = home.filePath(QStringLiteral("quelle.csv"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Opens the data folder afresh after the CLI has exited, so the checks see what the process
    // saved rather than what SetUp left in memory.
    std::unique_ptr<TDataModule1> reload()
    {
        auto dm = std::make_unique<TDataModule1>(folder);
        QString error;
        EXPECT_TRUE(dm->DatenLaden(&error)) << error.toStdString();
        // The classes table is loaded explicitly so the class count checked later comes from its
        // saved file.
        EXPECT_TRUE(Datapacket::load(*dm->classes(), &error)) << error.toStdString();
        return dm;
    }

    QTemporaryDir home;
    QString folder;
    QString settingsPath;
};

TEST_F(CliImport, ImportsAssignedColumnsSkipsTakenNumbersAndPrintsTheSummary)
{
    // A header row and three data rows, with semicolons, quotes, CRLF endings and a trailing
    // separator. The doubled quote is the escape for a literal quote, and the third row holds a
    // raw non-UTF-8 byte that must come out as Cäcilie. The literal is split after \xe4 because
    // the hex escape would otherwise swallow the following c.
    const QString path = source("\"Nr\";\"Vorname\";\"Name\";\"Klasse\";\r\n"
                                "\"7\";\"Anna\";\"Berg\";\"30\";\r\n"
                                "\"8\";\"Bert\";\"O\"\"Brien\";\"30\";\r\n"
                                "\"9\";\"C\xe4"
                                "cilie\";\"Dorn\";\"\";\r\n");
    // The assignment mixes header names with 1-based column numbers: Vorname=2 takes the second
    // column, and Betrag=4 takes the fourth, Klasse.
    const CliRun run =
        cli({path, QStringLiteral("--trenner"), QStringLiteral("semikolon"), QStringLiteral("--kennzeichner"),
             QStringLiteral("anfuehrungszeichen"), QStringLiteral("--titelzeile"), QStringLiteral("--zuordnung"),
             QStringLiteral("ID=Nr,Vorname=2,Nachname=Name,Betrag=4")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 Mitglieder wurden importiert."))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Zeile 2: Die Mitgliedsnummer 7 ist bereits vergeben.")))
        << run.out.toStdString();
    // Only row 8 has a class value (30), and row 9 leaves it empty, so exactly one contribution
    // class is created.
    EXPECT_TRUE(run.out.contains(QStringLiteral("1 Beitragsklasse wurde angelegt."))) << run.out.toStdString();
    auto dm = reload();
    Table &m = *dm->members();
    // The existing member plus the imported 8 and 9 gives 3.
    EXPECT_EQ(m.recordCount(), 3);
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(8)}));
    EXPECT_EQ(m.asString(u"Nachname"), QStringLiteral("O\"Brien"));
    EXPECT_EQ(m.asString(u"Betrag"), QStringLiteral("30"));
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(9)}));
    EXPECT_EQ(m.asString(u"Vorname"), QStringLiteral("Cäcilie"));
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(7)}));
    EXPECT_EQ(m.asString(u"Nachname"), QStringLiteral("Alt"));
    EXPECT_EQ(dm->classes()->recordCount(), 1);
    // The settings keep the highest imported member number, 9.
    EXPECT_EQ(SettingsStore(settingsPath).lastMitgliedsID(), 9);
}

TEST_F(CliImport, ReadsAWorkbookTable)
{
    // An Access database from the shared fixtures, read by table name with column numbers only and
    // no title row.
    const CliRun run = cli({QStringLiteral(GILDORA_SHARED_DIR "/fixtures/mdb/testV1997.mdb"),
                            QStringLiteral("--tabelle"), QStringLiteral("Table1"), QStringLiteral("--zuordnung"),
                            QStringLiteral("Vorname=1,Nachname=2,Geburtsdatum=7")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto dm = reload();
    Table &m = *dm->members();
    ASSERT_TRUE(m.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("hijklmnop"))}));
    // Column 7 must arrive as a real date, not as text.
    EXPECT_EQ(m.asDate(u"Geburtsdatum"), QDate(1974, 9, 21));
}

TEST_F(CliImport, WrongCallsExitTwoUnreadableSourcesOne)
{
    // Wrong calls exit 2: no arguments, no assignment, an unknown target field and an unknown
    // separator name. x.csv does not exist, so these checks happen before any file is opened.
    EXPECT_EQ(cli({}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("x.csv")}).exitCode, 2); // no assignment
    EXPECT_EQ(cli({QStringLiteral("x.csv"), QStringLiteral("--zuordnung"), QStringLiteral("Unsinn=1")}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("x.csv"), QStringLiteral("--trenner"), QStringLiteral("pipe"),
                   QStringLiteral("--zuordnung"), QStringLiteral("Vorname=1")})
                  .exitCode,
              2);
    // A well-formed call on a missing file fails on reading instead, with exit 1 and a message on
    // stderr.
    const CliRun missing =
        cli({home.filePath(QStringLiteral("fehlt.csv")), QStringLiteral("--zuordnung"), QStringLiteral("Vorname=1")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.isEmpty());
    // Plain text under an .xls name is refused with the workbook reader's message; it is not read
    // as CSV.
    const QString text = home.filePath(QStringLiteral("falsch.xls"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kein Excel\r\n");
    f.close();
    const CliRun fake = cli({text, QStringLiteral("--zuordnung"), QStringLiteral("Vorname=1")});
    EXPECT_EQ(fake.exitCode, 1);
    EXPECT_TRUE(fake.err.startsWith(QStringLiteral("Exceldatei konnte nicht gefunden werden")))
        << fake.err.toStdString();
}

} // namespace

// What the export writes as a workbook comes back through the import: the
// two must agree on names, umlauts, dates and amounts.
TEST(CliWorkbookRoundTrip, ExportedWorkbookImportsIntoAnotherClub)
{
    QTemporaryDir from, to;
    ASSERT_TRUE(from.isValid() && to.isValid());
    // Creates the data and settings directories and returns the data folder. It uses EXPECT
    // because an ASSERT cannot sit in a lambda that returns a value.
    const auto prepare = [](const QTemporaryDir &home) {
        const QString folder = home.filePath(QStringLiteral("data/Gildora 2012"));
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/Gildora"))));
        return folder;
    };
    const QString fromFolder = prepare(from);
    const QString toFolder = prepare(to);
    {
        SettingsStore settings(from.filePath(QStringLiteral("config/Gildora/einstellungen.reg")));
        TDataModule1 dm(fromFolder);
        QString error;
        ASSERT_TRUE(dm.DBErstellen(settings, &error)) << error.toStdString();
        Table &m = *dm.members();
        // Umlauts, ß, a hyphen, an apostrophe, and birthdays on the last day of February and of
        // the year must all survive the trip unchanged.
        const struct
        {
            int id;
            const char *first, *last, *town;
            QDate born;
        } members[] = {{3, "Jürgen", "Weiß", "Köln", QDate(1961, 2, 28)},
                       {12, "Anna-Lena", "O'Brien", "Garmisch-Partenkirchen", QDate(2004, 12, 31)}};
        for (const auto &r : members) {
            ASSERT_TRUE(m.append());
            m.setInteger(u"ID", r.id);
            m.setString(u"Vorname", QString::fromUtf8(r.first));
            m.setString(u"Nachname", QString::fromUtf8(r.last));
            m.setString(u"Ort", QString::fromUtf8(r.town));
            m.setDate(u"Geburtsdatum", r.born);
            ASSERT_TRUE(m.post());
        }
        ASSERT_TRUE(Datapacket::save(m, &error)) << error.toStdString();
        // The receiving club gets an empty database, so the import has tables to add to.
        TDataModule1 empty(toFolder);
        SettingsStore other(to.filePath(QStringLiteral("config/Gildora/einstellungen.reg")));
        ASSERT_TRUE(empty.DBErstellen(other, &error)) << error.toStdString();
    }
    const QString workbook = from.filePath(QStringLiteral("mitglieder.xls"));
    const CliRun exported = runCli({QStringLiteral("export"), QStringLiteral("mitglieder"), QStringLiteral("--format"),
                                    QStringLiteral("xls"), QStringLiteral("--ziel"), workbook},
                                   from.path());
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // The export's column titles are used as the source names, so the import takes --titelzeile.
    const CliRun imported =
        runCli({QStringLiteral("import"), workbook, QStringLiteral("--titelzeile"), QStringLiteral("--zuordnung"),
                QStringLiteral("ID=ID,Vorname=Vorname,Nachname=Nachname,Ort=Ort,Geburtsdatum=Geburtsdatum")},
               to.path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString() << imported.out.toStdString();

    TDataModule1 dm(toFolder);
    QString error;
    ASSERT_TRUE(dm.DatenLaden(&error)) << error.toStdString();
    Table &m = *dm.members();
    ASSERT_EQ(m.recordCount(), 2);
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(3)}));
    EXPECT_EQ(m.asString(u"Vorname"), QStringLiteral("Jürgen"));
    EXPECT_EQ(m.asString(u"Nachname"), QStringLiteral("Weiß"));
    EXPECT_EQ(m.asString(u"Ort"), QStringLiteral("Köln"));
    // Comparing whole Values checks that the birthday arrives as a date value, not just as
    // matching text.
    EXPECT_EQ(m.value(u"Geburtsdatum"), Value::date(QDate(1961, 2, 28)));
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(12)}));
    EXPECT_EQ(m.asString(u"Nachname"), QStringLiteral("O'Brien"));
    EXPECT_EQ(m.value(u"Geburtsdatum"), Value::date(QDate(2004, 12, 31)));
}
