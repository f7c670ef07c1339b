/*
 * Tests saving the club's four tables and its settings into a backup folder, reading them back,
 * resetting the program, and making automatic backups at the end of a run. The checks run at three
 * levels: Backup and Reset called directly on a data module and settings store built in a
 * temporary folder; the program's windows, with dialog answers queued in the fixture; and the
 * command-line tool run as a separate process. BackupTest fills the tables with generated records
 * and captures a State (each table serialized as in memory, plus the exported settings). Tests
 * then compare that State before a backup, after damage() and after a restore. A restore must
 * check all five files before it replaces anything, and it must keep a safety copy of the current
 * data first.
 */
#include "CliRunner.h"
#include "ClubFixture.h"
#include "ProgramFixture.h"
#include "WindowDriver.h"
#include "bookkeeping/BookingRules.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "maintenance/Backup.h"
#include "maintenance/Reset.h"
#include "members/MemberRules.h"
#include "ui/DataGrid.h"
#include "ui/Program.h"
#include "ui/TDatenSichernF.h"
#include "ui/TMainForm.h"
#include "ui/TZuruecksetzenF.h"
#include "ui/TdtausF.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A fixed moment handed to ClubFiles, so every fixture starts from the same time whatever the
// clock says.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 0));

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper leaves only this helper on failure; the calling test carries on
// with its next statement.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Seven names with umlauts, ß, a hyphen, a non-German letter and an apostrophe; n % 7 keeps the
// index in range for any non-negative n, e.g. n = 9 picks index 2.
QString nameOf(int n)
{
    static const char *const names[] = {"Müller", "Weiß", "Öztürk", "Jäger-Böhm", "Łukasz", "O'Brien", "Groß"};
    return QString::fromUtf8(names[n % 7]);
}

// n records of every stored field, texts with umlauts and ß, cut to the width.
void fill(Table &t, int n)
{
    // Rows are built apart from the table and handed over at once by setRows, which replaces
    // whatever rows the table held.
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        // The row has a slot for every field, computed ones included; skipped slots keep their
        // default value.
        Row r(t.fields().size());
        for (size_t f = 0; f < t.fields().size(); ++f) {
            const FieldDef &d = t.fields()[f];
            // For i = 4, 9, 14, … every field but the first is left empty, so the first field is
            // still filled on every record.
            if (d.computed || (i % 5 == 4 && f > 0))
                continue; // every fifth record has empty fields
            switch (d.type) {
            case FieldType::Integer:
                // Field 0 gets i + 1, so it runs 1..n without duplicates; other integer fields get
                // i * 7 % 1000, e.g. i = 3 gives 21 and i = 200 gives 400.
                r[f] = Value::integer(f == 0 ? i + 1 : int(i * 7 % 1000));
                break;
            case FieldType::String:
                // The name depends on both record and field, and the suffix adds ä, &, < and a
                // double quote to exercise escaping. left(d.size) cuts to the field width, e.g. i
                // = 2, f = 1 gives nameOf(3) + " 2 ä&<\"" before the cut.
                r[f] = Value::text((nameOf(i + int(f)) + QStringLiteral(" %1 ä&<\"").arg(i)).left(d.size));
                break;
            case FieldType::Date:
                // Days after 1950-01-01, taken modulo 27000 so the date stays bounded; i = 1, f =
                // 2 gives 39 days, which is 1950-02-09.
                r[f] = Value::date(QDate(1950, 1, 1).addDays((i * 37 + int(f)) % 27000));
                break;
            case FieldType::Boolean:
                // Alternates true and false, starting with true for record 0.
                r[f] = Value::boolean(i % 2 == 0);
                break;
            case FieldType::Currency:
                // Grows by 12345 per record from -5000, so record 0 is negative (-5000) and record
                // 1 is 7345: both signs get stored.
                r[f] = Value::money(qint64(i) * 12345 - 5000);
                break;
            }
        }
        rows.push_back(std::move(r));
    }
    t.setRows(std::move(rows));
}

// A name for SCOPED_TRACE and the record counts that makeClub passes to fill, in the order
// members, bookings, payments, classes.
struct Club
{
    const char *name;
    int members, bookings, payments, classes;
};

// The program's tables and settings of a club, made in a temporary data folder.
class BackupTest : public ::testing::Test
{
protected:
    // DBErstellen creates the table files in the fixture's folder. EXPECT is used because gtest's
    // ASSERT cannot appear in a constructor, so a failure is recorded and construction goes on.
    // The backup target is a nested folder made ahead of each test.
    BackupTest() : files(kNow)
    {
        QString error;
        EXPECT_TRUE(files.dm.DBErstellen(files.settings, &error)) << error.toStdString();
        backupDir = files.dir.filePath(QStringLiteral("Stick/Sicherung"));
        QDir().mkpath(backupDir);
    }

    // Because fill replaces the rows, calling this again gives each table exactly the club's
    // counts, whatever earlier rounds left. The settings are set to the same values each time.
    void makeClub(const Club &c)
    {
        fill(*dm().members(), c.members);
        fill(*dm().bookings(), c.bookings);
        fill(*dm().payments(), c.payments);
        fill(*dm().classes(), c.classes);
        SettingsStore &s = files.settings;
        s.setIban(QStringLiteral("DE89370400440532013000"));
        s.setKontoinhaber(QStringLiteral("Turnverein Jöhstadt e. V."));
        s.setS(1, QStringLiteral("Mannschaft"));
        s.setKategorienPlus({QStringLiteral("Beiträge"), QStringLiteral("Spenden")});
        s.setBestandskonten({QStringLiteral("Kasse"), QStringLiteral("Girokonto")});
        // A positive balance and a negative start value, so a restore must bring back both signs.
        s.writeBalance(QStringLiteral("Kasse"), 1234500);
        s.writeStartValue(QStringLiteral("Girokonto"), -50000);
    }

    TDataModule1 &dm() { return files.dm; }
    // The order is members, bookings, payments, classes, the same as the first four
    // Backup::fileNames(); the tests pair tables()[i] with fileNames()[i] by index.
    std::vector<Table *> tables() { return {dm().members(), dm().bookings(), dm().payments(), dm().classes()}; }
    QString backupFile(const QString &name) const { return QDir(backupDir).filePath(name); }
    QString dataFile(const QString &name) const { return files.dir.filePath(name); }

    // What must come back: the tables in memory and the settings.
    struct State
    {
        std::vector<QByteArray> tables;
        QByteArray settings;
        bool operator==(const State &o) const { return tables == o.tables && settings == o.settings; }
    };
    // Serializes each table as it stands in memory, saved or not, and exports the settings; two
    // States are equal only when all five byte arrays match.
    State state()
    {
        State s;
        for (Table *t : tables())
            s.tables.push_back(Datapacket::serialize(*t));
        s.settings = files.settings.exportBytes();
        return s;
    }
    // The table files in the data folder.
    std::vector<QByteArray> dataFiles()
    {
        // Reads the first four backup names from the data folder itself; a missing file gives an
        // empty entry.
        std::vector<QByteArray> out;
        for (const QString &name : Backup::fileNames().mid(0, 4))
            out.push_back(bytesOf(dataFile(name)));
        return out;
    }

    // Deletes every member, adds one booking, changes the IBAN and a label, then saves. This way
    // the data folder's files differ from a backup as well, not just memory; with no members the
    // delete loop does nothing.
    void damage()
    {
        Table &m = *dm().members();
        m.first();
        while (!m.isEmpty())
            m.deleteRecord();
        Table &b = *dm().bookings();
        ASSERT_TRUE(b.append());
        b.setString(u"Buchungstext", QStringLiteral("Fehlbuchung"));
        ASSERT_TRUE(b.post());
        // The setters report success, so a setting that fails to change would stop the test here
        // rather than hide in the compare.
        ASSERT_TRUE(files.settings.setIban(QStringLiteral("falsch")));
        ASSERT_TRUE(files.settings.setS(1, QStringLiteral("Verrutscht")));
        QString error;
        ASSERT_TRUE(dm().DatenSpeichern(&error)) << error.toStdString();
    }

    // Holds the data module, the settings store and the temporary folder the data files live in.
    ClubFiles files;
    QString backupDir;
};

} // namespace

// A backup holds the five files with what is in memory; after damage a
// restore brings back byte-identical tables and the same settings, in memory
// and in the data folder.
TEST_F(BackupTest, BackupThenRestoreGivesTheSameTablesAndSettings)
{
    // An empty club, a small one and a large one, all in the same fixture, so later rounds run
    // over the data and safety copies left by the earlier ones.
    const Club clubs[] = {
        {"leer", 0, 0, 0, 0},
        {"klein", 4, 6, 5, 3},
        {"groß", 5000, 20000, 20000, 12},
    };
    for (const Club &c : clubs) {
        SCOPED_TRACE(c.name);
        makeClub(c);
        // The postal-code table is not one of the five backup files; its row count is taken to
        // show that a restore leaves it alone.
        const int postalCodes = dm().postalCodes()->storedRowCount();
        const State before = state();
        QString error;
        // chosen without a separator at its end
        ASSERT_TRUE(Backup::write(dm(), files.settings, backupDir, &error)) << error.toStdString();
        // Five names in a fixed order: the four tables, then the settings at index 4, which the
        // loops below rely on.
        const QStringList names = Backup::fileNames();
        ASSERT_EQ(names,
                  QStringList({QStringLiteral("mitglieder20.xml"), QStringLiteral("buchung23.xml"),
                               QStringLiteral("betrag2.xml"), QStringLiteral("beitragsklassen.xml"),
                               QStringLiteral("einstellungen.reg")}));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bytesOf(backupFile(names[i])), before.tables[size_t(i)]) << names[i].toStdString();
        EXPECT_EQ(bytesOf(backupFile(names[4])), before.settings);
        // Only files are counted, so exactly five shows that the write left no temporary file next
        // to them.
        EXPECT_EQ(QDir(backupDir).entryList(QDir::Files).size(), 5); // no temporary left over

        damage();
        const State damaged = state();
        // Without this guard a damage() that changed nothing would let the restore checks pass
        // trivially.
        ASSERT_FALSE(damaged == before);
        // Receives the folder where the restore put the safety copy of the data it replaced.
        QString kept;
        // Here the folder is given with a trailing separator, while the write above used none, so
        // both forms are covered.
        ASSERT_TRUE(Backup::restore(dm(), files.settings, Backup::withSeparator(backupDir), &error, &kept))
            << error.toStdString();
        // Success alone is not enough: the error text must also stay empty, so no warning came
        // along.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(state() == before);
        // The files in the data folder must match too, not just the tables in memory.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dataFiles()[size_t(i)], before.tables[size_t(i)]) << names[i].toStdString();
        EXPECT_EQ(files.settings.iban(), QStringLiteral("DE89370400440532013000"));
        EXPECT_EQ(files.settings.s(1), QStringLiteral("Mannschaft"));
        EXPECT_EQ(files.settings.readBalance(QStringLiteral("Kasse")), 1234500);
        EXPECT_EQ(files.settings.readStartValue(QStringLiteral("Girokonto")), -50000);
        EXPECT_EQ(dm().postalCodes()->storedRowCount(), postalCodes);
        // the restored tables are the files': nothing to write back
        for (Table *t : tables()) {
            // After the restore each table is loaded, unmodified and linked to its file, so
            // nothing is written back when the program ends.
            EXPECT_TRUE(t->isActive());
            EXPECT_FALSE(t->isModified());
            EXPECT_TRUE(t->holdsFile());
        }
        // the damaged state was kept before it was replaced
        EXPECT_TRUE(kept.startsWith(Backup::safetyRoot(dm().dataFolder()))) << kept.toStdString();
        // damage() saved its tables, so the data files it left equal the damaged serialization;
        // the safety copy must hold exactly those bytes.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bytesOf(QDir(kept).filePath(names[i])), damaged.tables[size_t(i)]) << names[i].toStdString();
        EXPECT_EQ(bytesOf(QDir(kept).filePath(names[4])), damaged.settings);
    }
}

// A second backup into a folder that already holds one, named with a trailing slash this time,
// must overwrite all five files with the now-damaged state.
TEST_F(BackupTest, ASecondBackupIntoTheSameFolderReplacesTheFiles)
{
    makeClub({"klein", 3, 2, 2, 1});
    QString error;
    ASSERT_TRUE(Backup::write(dm(), files.settings, backupDir, &error)) << error.toStdString();
    damage();
    ASSERT_TRUE(Backup::write(dm(), files.settings, backupDir + QLatin1Char('/'), &error)) << error.toStdString();
    const State now = state();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytesOf(backupFile(Backup::fileNames()[i])), now.tables[size_t(i)]);
    EXPECT_EQ(bytesOf(backupFile(QStringLiteral("einstellungen.reg"))), now.settings);
}

// A table the program has not loaded (the class table before its window
// opened) goes into the backup as its file stands, not as an empty table.
TEST_F(BackupTest, ATableNotLoadedIsBackedUpFromItsFile)
{
    // The class table gets four rows and is saved to its file, then closed without saving. The
    // backup must therefore read it from disk, and the compare is against the file's bytes.
    makeClub({"klein", 2, 2, 2, 4});
    QString error;
    ASSERT_TRUE(Datapacket::save(*dm().classes(), &error)) << error.toStdString();
    const QByteArray classes = bytesOf(dm().classes()->fileName());
    dm().classes()->closeWithoutSaving();
    ASSERT_TRUE(Backup::write(dm(), files.settings, backupDir, &error)) << error.toStdString();
    EXPECT_EQ(bytesOf(backupFile(QStringLiteral("beitragsklassen.xml"))), classes);
}

// A restore reads and checks all five files first: one missing or broken
// file is named and nothing changes (no table, no setting, no safety copy).
TEST_F(BackupTest, ARestoreFromAnIncompleteOrBrokenBackupChangesNothingAndNamesTheFile)
{
    // After the backup, the tables and the class file are saved so every data file exists, then
    // damaged; both memory and files are captured for the compare.
    makeClub({"klein", 4, 3, 3, 2});
    QString error;
    ASSERT_TRUE(Backup::write(dm(), files.settings, backupDir, &error)) << error.toStdString();
    ASSERT_TRUE(dm().DatenSpeichern(&error)) << error.toStdString();
    ASSERT_TRUE(Datapacket::save(*dm().classes(), &error)) << error.toStdString();
    damage();
    const State damaged = state();
    const std::vector<QByteArray> damagedFiles = dataFiles();

    // Missing deletes the file; Broken writes XML cut off mid-element; WrongTable puts the class
    // table's file under another table's name, so it parses but is the wrong table.
    enum Kind { Missing, Broken, WrongTable };
    // Two cases spoil two files at once; the error must name both, so a restore may not stop at
    // the first bad file.
    const struct
    {
        std::vector<std::pair<const char *, Kind>> files;
    } cases[] = {
        {{{"mitglieder20.xml", Missing}}},  {{{"buchung23.xml", Broken}}},
        {{{"betrag2.xml", WrongTable}}},    {{{"beitragsklassen.xml", Missing}, {"einstellungen.reg", Broken}}},
        {{{"einstellungen.reg", Missing}}}, {{{"mitglieder20.xml", Broken}, {"betrag2.xml", Missing}}},
    };
    // The good backup is moved aside once and copied back fresh for every case, so each case
    // spoils only its own files.
    const QString good = files.dir.filePath(QStringLiteral("gut"));
    ASSERT_TRUE(QDir(backupDir).rename(backupDir, good));
    for (const auto &c : cases) {
        // Removing and remaking the folder clears every file left by the previous case.
        QDir(backupDir).removeRecursively();
        QDir().mkpath(backupDir);
        for (const QString &name : Backup::fileNames())
            QFile::copy(QDir(good).filePath(name), backupFile(name));
        QStringList named;
        for (const auto &[file, kind] : c.files) {
            const QString path = backupFile(QString::fromLatin1(file));
            named << QString::fromLatin1(file);
            // QFile::copy does not overwrite an existing file, so the file is removed first; for
            // Missing nothing more is done.
            QFile::remove(path);
            if (kind == Broken)
                writeBytes(path, "<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>kaputt");
            else if (kind == WrongTable) // a file of another table
                QFile::copy(QDir(good).filePath(QStringLiteral("beitragsklassen.xml")), path);
        }
        SCOPED_TRACE(named.join(QLatin1Char(',')).toStdString());
        error.clear();
        // No kept pointer here: a failed restore must not produce a safety copy.
        EXPECT_FALSE(Backup::restore(dm(), files.settings, backupDir, &error));
        for (const QString &name : named)
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(backupFile(name)))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("nichts zurückgelesen"))) << error.toStdString();
        EXPECT_TRUE(state() == damaged);
        EXPECT_EQ(dataFiles(), damagedFiles);
        // The safety root must not even exist, so the checks come before any copy is made.
        EXPECT_FALSE(QFileInfo::exists(Backup::safetyRoot(dm().dataFolder())));
    }
}

// The current state is kept before anything is replaced: when it cannot be
// kept, nothing is restored.
TEST_F(BackupTest, ARestoreThatCannotKeepTheCurrentDataReplacesNothing)
{
    makeClub({"klein", 3, 3, 3, 1});
    QString error;
    ASSERT_TRUE(Backup::write(dm(), files.settings, backupDir, &error)) << error.toStdString();
    damage();
    const State damaged = state();
    const std::vector<QByteArray> damagedFiles = dataFiles();
    // A plain file where the safety root folder would go, so the safety copy cannot be made; the
    // restore must then fail, mention "Sicherungen" and leave memory and files unchanged.
    writeBytes(Backup::safetyRoot(dm().dataFolder()), "eine Datei, wo der Ordner hingehört");
    EXPECT_FALSE(Backup::restore(dm(), files.settings, backupDir, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Sicherungen"))) << error.toStdString();
    EXPECT_TRUE(state() == damaged);
    EXPECT_EQ(dataFiles(), damagedFiles);
}

// A backup that cannot write one of its files says which and why, leaves no
// half-written or temporary file, and keeps an earlier backup there whole.
TEST_F(BackupTest, AFailedBackupLeavesNoHalfFileAndKeepsTheEarlierOne)
{
    // The first backup succeeds and its bytes are kept to check that a failed second backup leaves
    // it whole.
    makeClub({"klein", 3, 3, 3, 1});
    QString error;
    ASSERT_TRUE(Backup::write(dm(), files.settings, backupDir, &error)) << error.toStdString();
    QMap<QString, QByteArray> earlier;
    for (const QString &name : Backup::fileNames())
        earlier[name] = bytesOf(backupFile(name));
    damage();

    // a folder in the place of the last file
    QFile::remove(backupFile(QStringLiteral("einstellungen.reg")));
    // A folder named like the settings file makes the last file impossible to write.
    ASSERT_TRUE(QDir(backupDir).mkdir(QStringLiteral("einstellungen.reg")));
    EXPECT_FALSE(Backup::write(dm(), files.settings, backupDir, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(backupFile(QStringLiteral("einstellungen.reg")))))
        << error.toStdString();
    // The table files must still hold the first backup, not the damaged state, so none may be
    // replaced when the settings file fails.
    for (const QString &name : Backup::fileNames().mid(0, 4))
        EXPECT_EQ(bytesOf(backupFile(name)), earlier[name]) << name.toStdString();
    // The folder named like the settings file is not counted, so four files means no temporary
    // file stayed behind.
    EXPECT_EQ(QDir(backupDir).entryList(QDir::Files).size(), 4);

    // a folder that cannot be made
    const QString blocked = files.dir.filePath(QStringLiteral("datei"));
    writeBytes(blocked, "kein Ordner");
    EXPECT_FALSE(Backup::write(dm(), files.settings, blocked + QStringLiteral("/Sicherung"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kann nicht angelegt werden"))) << error.toStdString();
    EXPECT_EQ(bytesOf(blocked), QByteArray("kein Ordner"));
}

TEST_F(BackupTest, ABackupIntoAFolderThatCannotBeWrittenLeavesNothingThere)
{
    makeClub({"klein", 3, 3, 3, 1});
    QString error;
    const QString locked = files.dir.filePath(QStringLiteral("gesperrt"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and search rights only, so files cannot be created in the folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A probe write tells whether the rights are honoured; if it works, as for the superuser, the
    // rights are given back and the test is skipped.
    QFile probe(QDir(locked).filePath(QStringLiteral("probe")));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "the superuser writes into any folder";
    }
    EXPECT_FALSE(Backup::write(dm(), files.settings, locked, &error));
    // The first file the backup tries to write, the member table, must be named.
    EXPECT_TRUE(error.contains(QStringLiteral("mitglieder20.xml"))) << error.toStdString();
    // Hidden entries are counted too, so a hidden temporary file would also fail the check.
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Write permission is given back before the test ends.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Before the reset, all four tables are saved to files and captured, one table file is then
// removed, and an unrelated file stands in for the postal codes.
TEST_F(BackupTest, ResetKeepsACopyDeletesSettingsAndTablesAndCreatesThemEmpty)
{
    makeClub({"klein", 4, 3, 3, 2});
    QString error;
    ASSERT_TRUE(dm().DatenSpeichern(&error)) << error.toStdString();
    ASSERT_TRUE(Datapacket::save(*dm().classes(), &error)) << error.toStdString();
    const State before = state();
    // one table file is missing already: the reset still completes
    ASSERT_TRUE(QFile::remove(dataFile(QStringLiteral("betrag2.xml"))));
    const QString plz = dataFile(QStringLiteral("plz.xml"));
    // plz.xml is not among the backup files; its content must survive the reset.
    writeBytes(plz, "bleibt");

    QString kept;
    ASSERT_TRUE(Reset::run(dm(), files.settings, &kept, &error)) << error.toStdString();
    for (Table *t : tables()) {
        EXPECT_TRUE(QFileInfo::exists(t->fileName())) << t->fileName().toStdString();
        // Every table comes back empty and its file holds exactly the serialization of that empty
        // table.
        EXPECT_EQ(t->storedRowCount(), 0);
        EXPECT_EQ(bytesOf(t->fileName()), Datapacket::serialize(*t));
    }
    EXPECT_EQ(bytesOf(plz), QByteArray("bleibt"));
    // every setting reads as on a first start
    EXPECT_EQ(files.settings.iban(), QString());
    // With the settings gone, the label reads its default "Sonstiges 1" and the salutations their
    // two defaults.
    EXPECT_EQ(files.settings.s(1), QStringLiteral("Sonstiges 1"));
    EXPECT_EQ(files.settings.readBalance(QStringLiteral("Kasse")), 0);
    EXPECT_TRUE(files.settings.kategorienPlus().isEmpty());
    EXPECT_EQ(files.settings.anrede(), QStringList({QStringLiteral("Herrn"), QStringLiteral("Frau")}));
    // what was there is kept
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytesOf(QDir(kept).filePath(Backup::fileNames()[i])), before.tables[size_t(i)]);
    EXPECT_EQ(bytesOf(QDir(kept).filePath(QStringLiteral("einstellungen.reg"))), before.settings);
    // The safety folder of a reset is recognised by the ending of its name.
    EXPECT_TRUE(QFileInfo(kept).fileName().endsWith(QStringLiteral("vor dem Zurücksetzen")));
}

TEST_F(BackupTest, ARunLeavesAnAutomaticBackupOnlyWhenItChangedTheTablesAndKeepsTheNewest)
{
    const QString folder = dm().dataFolder();
    QString error;
    ASSERT_TRUE(dm().DatenSpeichern(&error)) << error.toStdString();
    ASSERT_TRUE(Datapacket::save(*dm().classes(), &error)) << error.toStdString();
    // Taken straight after saving every table, so comparing against the same folder must show no
    // change.
    Backup::TableState start = Backup::tableState(folder);
    EXPECT_FALSE(Backup::changedSince(start, folder));
    // new empty tables are no data
    Backup::TableState missing;
    // Four default digests, one per table file, compared against the empty tables just written.
    missing.digests.resize(4);
    EXPECT_FALSE(Backup::changedSince(missing, folder));

    // Each run adds 1, 2, 3, then 4 members, saves, and must show a change; automatic is told to
    // keep 3 folders, so after four runs the oldest is gone.
    for (int run = 1; run <= 4; ++run) {
        start = Backup::tableState(folder);
        fill(*dm().members(), run);
        ASSERT_TRUE(dm().DatenSpeichern(&error)) << error.toStdString();
        ASSERT_TRUE(Backup::changedSince(start, folder));
        QString written;
        ASSERT_TRUE(Backup::automatic(dm(), files.settings, 3, &written, &error)) << error.toStdString();
        // The automatic backup holds the members as they were saved in this run.
        EXPECT_EQ(bytesOf(QDir(written).filePath(QStringLiteral("mitglieder20.xml"))),
                  Datapacket::serialize(*dm().members()));
    }
    const QStringList kept = Backup::automaticFolders(folder);
    ASSERT_EQ(kept.size(), 3);
    // the newest three, oldest first: members 2, 3 and 4
    for (int i = 0; i < 3; ++i) {
        Table t;
        ASSERT_TRUE(Datapacket::readFile(t, QDir(kept[i]).filePath(QStringLiteral("mitglieder20.xml")), &error));
        // kept[0] is run 2, so the expected member count is i + 2.
        EXPECT_EQ(t.storedRowCount(), i + 2);
    }
    // an automatic backup is restored like any other
    ASSERT_TRUE(Backup::restore(dm(), files.settings, kept.first(), &error)) << error.toStdString();
    EXPECT_EQ(dm().members()->storedRowCount(), 2);
}

// One file's bytes appear in three moments here: stamped state, reading ahead and load.
// takeFirstLoads adds digests from the first load, so saving the same bytes into a new file does
// not count as a change.
TEST_F(BackupTest, AStartTakesTheDigestsOfTheLargeTablesFromTheirFirstLoad)
{
    const QString folder = dm().dataFolder();
    QString error;
    fill(*dm().members(), 3);
    ASSERT_TRUE(dm().DatenSpeichern(&error)) << error.toStdString();
    ASSERT_TRUE(Datapacket::save(*dm().classes(), &error)) << error.toStdString();

    // a run as the program makes it: state, reading ahead, load, the minute's
    // save writing the same bytes into a new file
    TDataModule1 run(folder);
    // Taken before the new module reads anything.
    const Backup::TableState stamped = Backup::stateAtStart(folder);
    run.startReading();
    ASSERT_TRUE(run.DatenLaden(&error)) << error.toStdString();
    ASSERT_TRUE(run.DatenSpeichern(&error)) << error.toStdString();
    Backup::TableState start = stamped;
    Backup::takeFirstLoads(start, run);
    EXPECT_FALSE(Backup::changedSince(start, folder));
    // without the load's digests only the stamps tell, and the files are new ones
    EXPECT_TRUE(Backup::changedSince(stamped, folder));
    // A real change to another table after the load must still be seen.
    fill(*run.bookings(), 1);
    ASSERT_TRUE(run.DatenSpeichern(&error)) << error.toStdString();
    EXPECT_TRUE(Backup::changedSince(start, folder));

    // a file replaced between the start and the load (a conversion) counts as changed
    TDataModule1 converted(folder);
    start = Backup::stateAtStart(folder);
    fill(*dm().members(), 5);
    ASSERT_TRUE(Datapacket::save(*dm().members(), &error)) << error.toStdString();
    ASSERT_TRUE(converted.DatenLaden(&error)) << error.toStdString();
    Backup::takeFirstLoads(start, converted);
    // The digests taken at that load must not hide the replacement made before it.
    EXPECT_TRUE(Backup::changedSince(start, folder));
}

// --- the windows in the running program ---------------------------------------

namespace {

// Window tests on a whole program started by ProgramFixture; dialog answers are queued in prompts
// and the questions and errors shown are recorded there.
class BackupWindowTest : public ProgramFixture
{
protected:
    // Starts an initialised program and adds three members, splitting each name at its space into
    // first and last name. EXPECT is used because gtest's ASSERT only works in functions returning
    // void.
    std::unique_ptr<Program> club(SettingsStore &settings)
    {
        auto p = initialisedStart(settings);
        Table &m = *p->dm->members();
        for (const char *name : {"Jörg Weiß", "Ännchen Groß", "Ute Öztürk"}) {
            EXPECT_TRUE(m.insert());
            const QStringList parts = QString::fromUtf8(name).split(QLatin1Char(' '));
            m.setString(u"Vorname", parts[0]);
            m.setString(u"Nachname", parts[1]);
            EXPECT_TRUE(m.post());
        }
        return p;
    }

    // A backup folder inside the fixture's home, apart from the data folder.
    QString backupDir() const { return m_home.filePath(QStringLiteral("Sicherung")); }
};

// Finds the "Nachname" column by its header text on every row, so the column may stand anywhere in
// the grid; an empty grid gives an empty list.
QStringList memberNames(const Program &p)
{
    QStringList out;
    const QAbstractItemModel *model = p.mainForm->memberGrid()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Nachname"))
                out << model->index(r, c).data().toString();
        }
    }
    return out;
}

} // namespace

TEST_F(BackupWindowTest, TheWindowBacksUpAndRestoresAndTheMainWindowShowsTheRestoredData)
{
    SettingsStore settings(settingsPath());
    auto p = club(settings);
    settings.setS(1, QStringLiteral("Mannschaft"));
    settings.setIban(QStringLiteral("DE89370400440532013000"));
    // Called after each settings change in these tests so the main form takes up the new values.
    p->mainForm->settingsRestored();
    const QStringList before = memberNames(*p);
    ASSERT_EQ(before.size(), 3);
    // The member number counter is remembered, because a restore must bring it back as well.
    const int lastId = p->rules->lastMitgliedsID();
    QDir().mkpath(backupDir());

    QAction *entry = p->mainForm->action(QStringLiteral("Programm"), QStringLiteral("Datenbank sichern/zurücklesen"));
    ASSERT_TRUE(entry->isEnabled());
    // The window is opened through the menu entry and the lambda runs while it is open.
    Drive::whileOpen(p->datenSichern, entry, [&]() {
        auto *edit1 = Drive::child<QLineEdit>(p->datenSichern, "Edit1");
        EXPECT_TRUE(edit1->isReadOnly());
        // The folder field cannot be typed into and starts at the home folder.
        EXPECT_EQ(edit1->text(), QDir::toNativeSeparators(QDir::homePath()));
        EXPECT_TRUE(p->datenSichern->findChild<QLabel *>(QStringLiteral("Label1"))->text() ==
                    QStringLiteral("Datenbank sichern in folgendes Verzeichnis"));
        // The queued answer is what the folder chooser behind BOrdner1 returns.
        prompts.fileAnswers = {backupDir()};
        Drive::child<QPushButton>(p->datenSichern, "BOrdner1")->click();
        EXPECT_EQ(edit1->text(), QDir::toNativeSeparators(backupDir()));
        Drive::child<QPushButton>(p->datenSichern, "BSichern")->click();
        // After the backup the field shows the folder with a trailing separator.
        EXPECT_EQ(edit1->text(), QDir::toNativeSeparators(backupDir() + QLatin1Char('/')));
    });
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
    for (const QString &name : Backup::fileNames())
        EXPECT_TRUE(QFileInfo::exists(QDir(backupDir()).filePath(name))) << name.toStdString();

    // damage: members gone, a label renamed, the numbers moved on
    Table &m = *p->dm->members();
    m.first();
    while (!m.isEmpty())
        m.deleteRecord();
    settings.setS(1, QStringLiteral("Verrutscht"));
    settings.setIban(QStringLiteral("DE02120300000000202051"));
    p->mainForm->settingsRestored();
    // The counter is moved on by 40, so its return to lastId proves the restore reset it.
    p->rules->setLastMitgliedsID(lastId + 40);
    ASSERT_TRUE(memberNames(*p).isEmpty());

    // No to the question changes nothing
    Drive::whileOpen(p->datenSichern, entry, [&]() {
        prompts.fileAnswers = {backupDir()};
        // BOrdner2 chooses the folder to restore from.
        Drive::child<QPushButton>(p->datenSichern, "BOrdner2")->click();
        // The confirmation is answered No; the window stays open and nothing changes.
        prompts.confirmAnswers = {false};
        Drive::child<QPushButton>(p->datenSichern, "BZuruecklesen")->click();
        EXPECT_TRUE(p->datenSichern->isVisible());
    });
    EXPECT_EQ(prompts.questions.last(),
              QStringLiteral("Beim Zurücklesen der Datenbank werden alle jetzigen Daten mit der "
                             "zurückgelesenen Version überschrieben! Sind Sie sicher?"));
    EXPECT_TRUE(memberNames(*p).isEmpty());
    // Answering No must not even make the safety folder.
    EXPECT_FALSE(QFileInfo::exists(Backup::safetyRoot(folder)));

    Drive::whileOpen(p->datenSichern, entry, [&]() {
        // No folder answer is queued: the folder chosen in the previous opening is still set, and
        // on success the window closes.
        prompts.confirmAnswers = {true};
        Drive::child<QPushButton>(p->datenSichern, "BZuruecklesen")->click();
        EXPECT_FALSE(p->datenSichern->isVisible());
    });
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(memberNames(*p), before);
    // The first free column's header shows the restored label, not the damaged one.
    EXPECT_EQ(p->mainForm->memberGrid()->model()->headerData(MemberColumns::kFirstFree, Qt::Horizontal).toString(),
              QStringLiteral("Mannschaft"));
    EXPECT_EQ(p->rules->lastMitgliedsID(), lastId);
    // Exactly one safety copy was made, for the restore that went through.
    EXPECT_EQ(QDir(Backup::safetyRoot(folder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    // other windows show the restored settings when they open
    Drive::whileOpen(
        p->dtaus, p->mainForm->action(QStringLiteral("Buchungen"), QStringLiteral("Sepa erstellen")), [&]() {
            // The SEPA window opened afterwards shows the restored IBAN.
            EXPECT_EQ(Drive::child<QLineEdit>(p->dtaus, "EIBAN")->text(), QStringLiteral("DE89370400440532013000"));
        });
}

TEST_F(BackupWindowTest, ARestoreThatFailsSaysWhyAndLeavesTheWindowAndTheDataAsTheyWere)
{
    SettingsStore settings(settingsPath());
    auto p = club(settings);
    // The empty folder lacks every file; exactly one error is shown, it names the member file, the
    // window stays open and the three members remain.
    QDir().mkpath(backupDir()); // empty: every file missing
    QAction *entry = p->mainForm->action(QStringLiteral("Programm"), QStringLiteral("Datenbank sichern/zurücklesen"));
    Drive::whileOpen(p->datenSichern, entry, [&]() {
        prompts.fileAnswers = {backupDir()};
        Drive::child<QPushButton>(p->datenSichern, "BOrdner2")->click();
        prompts.confirmAnswers = {true};
        Drive::child<QPushButton>(p->datenSichern, "BZuruecklesen")->click();
        EXPECT_TRUE(p->datenSichern->isVisible());
    });
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.first().contains(QStringLiteral("mitglieder20.xml")));
    EXPECT_EQ(memberNames(*p).size(), 3);
}

// The reset deletes everything, ends the program at once without its closing
// work, and the next start is a fresh one.
TEST_F(BackupWindowTest, ResetEndsWithoutWritingBackAndTheNextStartIsFresh)
{
    {
        SettingsStore settings(settingsPath());
        auto p = club(settings);
        settings.setIban(QStringLiteral("DE89370400440532013000"));
        QString error;
        // The members are saved, then a booking is posted after that, so the program holds data
        // that ending without its closing work would not write.
        ASSERT_TRUE(p->dm->DatenSpeichern(&error));
        Table &b = *p->dm->bookings();
        ASSERT_TRUE(b.append());
        b.setString(u"Buchungstext", QStringLiteral("Spende"));
        b.setString(u"SollHaben", QStringLiteral("E"));
        b.setString(u"Bestandskonto", QStringLiteral("Kasse"));
        b.setMoney(u"Betrag", 500000);
        ASSERT_TRUE(b.post()) << b.lastError().toStdString();
        ASSERT_GT(p->bookingRules->lastBuchungsID(), 0);
        // The count of end signals before the reset, to check the reset asks for exactly one end.
        const int ends = endSignals;

        QAction *entry = p->mainForm->action(QStringLiteral("Programm"), QStringLiteral("Programm zurücksetzen"));
        ASSERT_TRUE(entry->isEnabled());
        // No leaves the window open and changes nothing
        Drive::whileOpen(p->zuruecksetzen, entry, [&]() {
            // The window's five label lines, read in order.
            QStringList lines;
            for (int i = 1; i <= 5; ++i)
                lines << p->zuruecksetzen->findChild<QLabel *>(QStringLiteral("Label%1").arg(i))->text();
            EXPECT_EQ(lines,
                      QStringList({QStringLiteral("Es werden alle Einstellungen, Kontostände, und Datenbankdateien"),
                                   QStringLiteral("gelöscht!"),
                                   QStringLiteral("Wenn Sie sicher sind, dass Sie alle Daten zurücksetzen wollen,"),
                                   QStringLiteral("drücken Sie bitte auf \"Zurücksetzen\""),
                                   QStringLiteral("Bitte starten Sie das Programm danach neu!")}));
            // No leaves the IBAN and the three members in place.
            prompts.confirmAnswers = {false};
            Drive::child<QPushButton>(p->zuruecksetzen, "BZuruecksetzen")->click();
            EXPECT_TRUE(p->zuruecksetzen->isVisible());
        });
        EXPECT_EQ(prompts.questions.last(),
                  QStringLiteral("Sind Sie sicher, dass Sie ALLE Daten löschen möchten? Betroffen "
                                 "ist die gesamte Datenbank und ALLE Eingaben!!"));
        EXPECT_EQ(settings.iban(), QStringLiteral("DE89370400440532013000"));
        EXPECT_EQ(memberNames(*p).size(), 3);

        Drive::whileOpen(p->zuruecksetzen, entry, [&]() {
            prompts.confirmAnswers = {true};
            Drive::child<QPushButton>(p->zuruecksetzen, "BZuruecksetzen")->click();
        });
        // Queued events are let through so the end request can arrive.
        QCoreApplication::processEvents();
        EXPECT_EQ(endSignals, ends + 1);
        EXPECT_TRUE(p->mainForm->endRequested());
        // The save count and the member file are taken after the reset; closing and finish must
        // change neither.
        const int saves = settings.saveCount();
        const QByteArray members = bytesOf(dataFile(QStringLiteral("mitglieder20.xml")));
        // closing the window as the program ends stores nothing either
        p->mainForm->close();
        ASSERT_TRUE(p->finish(&error)) << error.toStdString();
        EXPECT_EQ(settings.saveCount(), saves);
        EXPECT_EQ(bytesOf(dataFile(QStringLiteral("mitglieder20.xml"))), members);
        // The end after a reset leaves no automatic backup either.
        EXPECT_TRUE(Backup::automaticFolders(folder).isEmpty());
    }
    // A new store on the same path reads the settings as deleted.
    SettingsStore settings(settingsPath());
    EXPECT_EQ(settings.iban(), QString());
    // Earlier messages are cleared, so only errors from the new start are checked.
    prompts.informations.clear();
    prompts.errors.clear();
    auto p = start(settings);
    EXPECT_FALSE(p->mainForm->endRequested());
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(p->dm->members()->recordCount(), 0);
    EXPECT_EQ(p->dm->bookings()->recordCount(), 0);
    Table &m = *p->dm->members();
    ASSERT_TRUE(m.insert());
    // Member and booking numbers start again at 1, so the counters were reset too.
    EXPECT_EQ(m.asInteger(u"ID"), 1);
    m.cancel();
    Table &b = *p->dm->bookings();
    ASSERT_TRUE(b.append());
    b.setString(u"Buchungstext", QStringLiteral("erste"));
    b.setString(u"SollHaben", QStringLiteral("E"));
    b.setString(u"Bestandskonto", QStringLiteral("Kasse"));
    b.setMoney(u"Betrag", 10000);
    ASSERT_TRUE(b.post()) << b.lastError().toStdString();
    EXPECT_EQ(b.asInteger(u"Buchungsnummer"), 1);
    // the postal-code look-up still works
    Table &plz = *p->dm->postalCodes();
    // The postal-code table still answers a lookup after the reset.
    EXPECT_TRUE(plz.locate(QStringLiteral("PLZ"), {Value::text(QStringLiteral("10115"))}));
    EXPECT_EQ(plz.asString(u"Ort"), QStringLiteral("Berlin"));
}

TEST_F(BackupWindowTest, TheEndOfARunThatChangedDataLeavesAnAutomaticBackup)
{
    SettingsStore settings(settingsPath());
    {
        // A run that changed nothing leaves no automatic backup.
        auto p = initialisedStart(settings);
        QString error;
        ASSERT_TRUE(p->finish(&error)) << error.toStdString();
        EXPECT_TRUE(Backup::automaticFolders(folder).isEmpty()); // nothing changed
    }
    {
        auto p = start(settings);
        Table &m = *p->dm->members();
        ASSERT_TRUE(m.insert());
        m.setString(u"Nachname", QStringLiteral("Weiß"));
        ASSERT_TRUE(m.post());
        QString error;
        ASSERT_TRUE(p->finish(&error)) << error.toStdString();
    }
    const QStringList made = Backup::automaticFolders(folder);
    ASSERT_EQ(made.size(), 1);
    // The automatic backup's member file equals the data file as the run left it, and the settings
    // file is there too.
    EXPECT_EQ(bytesOf(QDir(made.first()).filePath(QStringLiteral("mitglieder20.xml"))),
              bytesOf(dataFile(QStringLiteral("mitglieder20.xml"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(made.first()).filePath(QStringLiteral("einstellungen.reg"))));
}

// --- gildora-cli ------------------------------------------------------------------

namespace {

// Runs the tool with HOME and the XDG data and config folders under home, writes input to its
// standard input and closes it, so a prompt reads one line and then end of input. It waits up to
// 60000 ms and returns the exit code and both outputs decoded as UTF-8.
CliRun runCliWithInput(const QStringList &args, const QString &home, const QByteArray &input)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GILDORA_CLI), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(BackupCli, SichernAndZuruecklesenWorkHeadless)
{
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data/Gildora 2012"));
    ASSERT_TRUE(QDir().mkpath(data));
    {
        TDataModule1 dm(data);
        SettingsStore settings(home.filePath(QStringLiteral("config/Gildora/einstellungen.reg")));
        QString error;
        ASSERT_TRUE(dm.DBErstellen(settings, &error)) << error.toStdString();
        fill(*dm.members(), 5);
        ASSERT_TRUE(dm.DatenSpeichern(&error)) << error.toStdString();
        ASSERT_TRUE(settings.setIban(QStringLiteral("DE89370400440532013000")));
    }
    const QString members = QDir(data).filePath(QStringLiteral("mitglieder20.xml"));
    const QByteArray original = bytesOf(members);
    const QString target = home.filePath(QStringLiteral("nachts/sicherung"));

    // runCli writes no input; sichern needs none and must exit 0 with a message containing
    // "gesichert".
    CliRun r = runCli({QStringLiteral("sichern"), target}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("gesichert"))) << r.out.toStdString();
    for (const QString &name : Backup::fileNames())
        EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath(name))) << name.toStdString();
    EXPECT_EQ(bytesOf(QDir(target).filePath(QStringLiteral("mitglieder20.xml"))), original);

    // The member file is overwritten with the class table's file, so it is damaged but still a
    // readable table file.
    writeBytes(members, bytesOf(QDir(data).filePath(QStringLiteral("beitragsklassen.xml")))); // damaged
    // the question is answered No on the terminal
    r = runCliWithInput({QStringLiteral("zuruecklesen"), target}, home.path(), "n\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Sind Sie sicher?"))) << r.err.toStdString();
    EXPECT_NE(bytesOf(members), original);

    // --ja answers the question in advance; the member file comes back and a "Sicherungen" folder
    // appears in the data folder.
    r = runCli({QStringLiteral("zuruecklesen"), target, QStringLiteral("--ja")}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(bytesOf(members), original);
    EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("Sicherungen"))));

    // a backup folder lacking a file: nothing changes, the file is named
    QFile::remove(QDir(target).filePath(QStringLiteral("betrag2.xml")));
    writeBytes(members, "kaputt");
    r = runCli({QStringLiteral("zuruecklesen"), target, QStringLiteral("--ja")}, home.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("betrag2.xml"))) << r.err.toStdString();
    EXPECT_EQ(bytesOf(members), QByteArray("kaputt"));

    // A missing folder argument and an unknown option both give exit code 2.
    EXPECT_EQ(runCli({QStringLiteral("sichern")}, home.path()).exitCode, 2);
    EXPECT_EQ(runCli({QStringLiteral("zuruecklesen"), target, QStringLiteral("--nein")}, home.path()).exitCode, 2);
}
