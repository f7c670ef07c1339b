// File errors in German: the system's reasons are replaced, whatever the file operation.
#include "TableFixture.h"
#include "core/Datapacket.h"
#include "core/FileErrors.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

// Returns the C library's own wording for an errno code, decoded from the local 8-bit encoding, so
// the tests can check that this wording never reaches a message and that the classifier still
// recognises it.
QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// No English system wording and no "unknown" reason may reach the user.
void expectGerman(const QString &message)
{
    // Each common system reason is searched for in any capitalisation, so "permission denied"
    // inside a longer sentence is caught as well.
    for (int code : {ENOENT, EACCES, EPERM, ENOSPC, EROFS, EISDIR, ENOTDIR, EIO})
        EXPECT_FALSE(message.contains(systemText(code), Qt::CaseInsensitive)) << message.toStdString();
    // These fragments catch fallbacks such as Qt's "Unknown error" and English wording that is not
    // an exact strerror text.
    for (const char *word : {"Unknown", "Unbekannt", "error", "directory", "file to open"})
        EXPECT_FALSE(message.contains(QLatin1String(word), Qt::CaseInsensitive)) << message.toStdString();
}

// A file that cannot be opened gives an empty array, the same as an empty file, so comparisons
// against a saved copy treat both alike.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE inside a helper returning void only leaves the helper, so the calling test continues
// even after a failed open.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// For each code, three routes must give one identical German text: fromErrno directly, fromErrno
// after errnoOfText recognises the system wording, and reason given that wording.
TEST(FileErrors, EverySystemReasonOfTheCommonFileErrorsHasItsGermanText)
{
    // The fragment is only part of the expected sentence. EACCES and EPERM share one fragment
    // because both read as missing permission.
    struct Case
    {
        int code;
        const char *german;
    } cases[] = {
        {ENOENT, "nicht vorhanden"},
        {EACCES, "Keine Berechtigung"},
        {EPERM, "Keine Berechtigung"},
        {ENOSPC, "Datenträger ist voll"},
        {EDQUOT, "Speicherplatz ist aufgebraucht"},
        {EROFS, "schreibgeschützt"},
        {EISDIR, "ein Ordner, keine Datei"},
        {ENOTDIR, "kein Ordner"},
        {ENAMETOOLONG, "zu lang"},
        {EMFILE, "zu viele Dateien"},
        {EIO, "Lese- oder Schreibfehler"},
        {EBUSY, "anderen Programm"},
    };
    for (const Case &c : cases) {
        const QString german = FileErrors::fromErrno(c.code);
        EXPECT_TRUE(german.contains(QString::fromUtf8(c.german))) << c.code << ": " << german.toStdString();
        expectGerman(german);
        // the system's wording is recognised wherever it turns up
        EXPECT_EQ(FileErrors::fromErrno(FileErrors::errnoOfText(systemText(c.code))), german) << c.code;
        // The wording names a known reason, so reason returns that reason's text. The error kind
        // (here WriteError) and the empty third argument do not change the result.
        EXPECT_EQ(FileErrors::reason(systemText(c.code), QFileDevice::WriteError, QString()), german) << c.code;
    }
    // Qt's own wording of four of them
    EXPECT_EQ(FileErrors::errnoOfText(QStringLiteral("No such file or directory")), ENOENT);
    EXPECT_EQ(FileErrors::errnoOfText(QStringLiteral("Permission denied")), EACCES);
    EXPECT_EQ(FileErrors::errnoOfText(QStringLiteral("No space left on device")), ENOSPC);
    // a rare number still reads German, a text without a number is none
    EXPECT_EQ(FileErrors::fromErrno(EDOM), QStringLiteral("Systemfehler Nr. %1.").arg(EDOM));
    // A German sentence contains no system wording, so errnoOfText returns 0, meaning no code was
    // recognised.
    EXPECT_EQ(FileErrors::errnoOfText(QStringLiteral("Auf dem Datenträger ist kein Platz mehr.")), 0);
    // Qt's texts without a system reason fall back on the kind of error
    EXPECT_EQ(FileErrors::reason(QStringLiteral("Unknown error"), QFileDevice::RenameError, QString()),
              QStringLiteral("Die neue Fassung der Datei kann nicht an die Stelle der alten treten."));
    // Even with the vaguest kind and Qt's generic text, the result must be free of English and of
    // "unknown".
    expectGerman(FileErrors::reason(QStringLiteral("Unknown error"), QFileDevice::UnspecifiedError, QString()));
}

// Provokes real failures on disk, reading through QFile and saving through QSaveFile, and checks
// that reason(f) turns each failure into its German text.
TEST(FileErrors, RealSituationsAreReportedInGerman)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("datei"));
    writeBytes(file, "x");
    const QString folder = dir.filePath(QStringLiteral("ordner"));
    // A real folder, so that opening it as a file fails with the folder-instead-of-file reason.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
    // Read opens with QFile in read-only mode. Save opens with QSaveFile in write-only mode.
    enum Op { Read, Save };
    struct Case
    {
        const char *what;
        Op op;
        QString path;
        const char *german;
    } cases[] = {
        {"missing file", Read, dir.filePath(QStringLiteral("fehlt.xml")), "nicht vorhanden"},
        {"folder in place of the file", Read, folder, "ein Ordner, keine Datei"},
        {"file in place of a folder", Read, file + QStringLiteral("/x.xml"), "kein Ordner"},
        {"save onto a folder", Save, folder, "ein Ordner, keine Datei"},
        {"save below a file", Save, file + QStringLiteral("/x.xml"), "kein Ordner"},
        {"save into a missing folder", Save, dir.filePath(QStringLiteral("fehlt/x.xml")), "nicht vorhanden"},
    };
    // Each case must fail to open; the message is then taken from the file object's own error
    // state.
    for (const Case &c : cases) {
        QString message;
        if (c.op == Read) {
            QFile f(c.path);
            ASSERT_FALSE(f.open(QIODevice::ReadOnly)) << c.what;
            message = FileErrors::reason(f);
        } else {
            QSaveFile f(c.path);
            ASSERT_FALSE(f.open(QIODevice::WriteOnly)) << c.what;
            message = FileErrors::reason(f);
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.german))) << c.what << ": " << message.toStdString();
        expectGerman(message);
    }

    // a full disk: every byte goes to /dev/full, and the flush says so
    QFile full(QStringLiteral("/dev/full"));
    // On Linux every write to /dev/full fails with "no space left". Where the device cannot be
    // opened, this part is skipped without a failure.
    if (full.open(QIODevice::WriteOnly)) {
        // writeAll must report the failure itself, and the object must keep an error that reason
        // maps to the exact full-disk sentence.
        EXPECT_FALSE(FileErrors::writeAll(full, QByteArray(100, 'x')));
        EXPECT_EQ(FileErrors::reason(full), QStringLiteral("Der Datenträger ist voll."));
    }
}

// Datapacket wraps the reason in a sentence that names the file with native separators in German
// quotation marks, for both reading and writing.
TEST(FileErrors, TableFilesNameTheFileAndTheReasonInGerman)
{
    QTemporaryDir dir;
    Table t;
    fillSmallMembers(t);
    QString error;
    const QString missing = dir.filePath(QStringLiteral("mitglieder20.xml"));
    EXPECT_FALSE(Datapacket::readFile(t, missing, &error));
    EXPECT_EQ(error,
              QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: Die Datei oder der Ordner ist nicht vorhanden.")
                  .arg(QDir::toNativeSeparators(missing)));
    // A folder carrying a file name, so reading and writing meet a folder where a table file is
    // expected.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("buchung23.xml")));
    const QString folder = dir.filePath(QStringLiteral("buchung23.xml"));
    EXPECT_FALSE(Datapacket::readFile(t, folder, &error));
    // Only the end is checked here; the start of the sentence contains the path.
    EXPECT_TRUE(error.endsWith(QStringLiteral("Unter diesem Namen liegt ein Ordner, keine Datei.")))
        << error.toStdString();
    EXPECT_FALSE(Datapacket::writeFile(t, folder, &error));
    EXPECT_EQ(error,
              QStringLiteral(
                  "Die Datei „%1“ kann nicht geschrieben werden: Unter diesem Namen liegt ein Ordner, keine Datei.")
                  .arg(QDir::toNativeSeparators(folder)));

    // the settings store says the same
    writeBytes(dir.filePath(QStringLiteral("block")), "x");
    // The settings file would lie below the regular file "block", so creating it cannot succeed.
    // The message must name "block" and stay German.
    SettingsStore settings(dir.filePath(QStringLiteral("block/einstellungen.reg")));
    EXPECT_FALSE(settings.setSort(QStringLiteral("Nachname")));
    EXPECT_TRUE(settings.lastError().contains(QStringLiteral("block"))) << settings.lastError().toStdString();
    expectGerman(settings.lastError());
}

// A full disk, for real: a small memory file system (needs the right to mount; skipped elsewhere).
class FullDisk : public ::testing::Test
{
protected:
    // Mounts a 64 KiB tmpfs inside the temporary folder. mount needs administrator rights; without
    // them GTEST_SKIP ends SetUp and the test body does not run.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_mount = m_dir.filePath(QStringLiteral("klein"));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("klein")));
        if (::mount("tmpfs", QFile::encodeName(m_mount).constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "no right to mount a small file system here";
        // Set only after a successful mount, so TearDown never unmounts a folder that was not
        // mounted.
        m_mounted = true;
    }
    // TearDown runs before the fixture's members are destroyed, so the file system is unmounted
    // before QTemporaryDir removes its folder.
    void TearDown() override
    {
        if (m_mounted)
            ::umount(QFile::encodeName(m_mount).constData());
    }
    // Writes 4096-byte blocks until a write comes back short or a flush fails. The ballast file
    // stays, so less than one block remains free.
    void fill()
    {
        QFile ballast(QDir(m_mount).filePath(QStringLiteral("ballast")));
        ASSERT_TRUE(ballast.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'b');
        while (ballast.write(block) == block.size() && ballast.flush()) {}
    }
    QTemporaryDir m_dir;
    QString m_mount;
    bool m_mounted = false;
};

TEST_F(FullDisk, ATableThatDoesNotFitLeavesTheOldFileWholeAndSaysTheDiskIsFull)
{
    const QString path = QDir(m_mount).filePath(QStringLiteral("betrag2.xml"));
    Table small;
    small.setFields({FieldDef::integer(QStringLiteral("Jahr"))});
    small.setRows({{Value::integer(2022)}});
    QString error;
    // The one-row table fits easily; its bytes are kept to prove that failed saves later leave
    // them untouched.
    ASSERT_TRUE(Datapacket::writeFile(small, path, &error)) << error.toStdString();
    const QByteArray before = fileBytes(path);

    // larger than the whole disk: the write comes back short
    Table large;
    large.setFields({FieldDef::integer(QStringLiteral("Jahr")), FieldDef::string(QStringLiteral("Text"), 50)});
    std::vector<Row> rows;
    // 5000 rows with a text each add up to far more than 64 KiB, so the save runs out of room
    // partway through.
    for (int i = 0; i < 5000; ++i)
        rows.push_back({Value::integer(i), Value::text(QStringLiteral("Zeile %1").arg(i))});
    large.setRows(std::move(rows));
    EXPECT_FALSE(Datapacket::writeFile(large, path, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("Der Datenträger ist voll."))) << error.toStdString();
    // The old file must be byte-for-byte unchanged, so a failed save may not have overwritten it
    // in place.
    EXPECT_EQ(fileBytes(path), before);

    // a few bytes on a disk already full: only the flush at the end notices
    fill();
    small.setRows({{Value::integer(2023)}});
    EXPECT_FALSE(Datapacket::writeFile(small, path, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("Der Datenträger ist voll."))) << error.toStdString();
    EXPECT_EQ(fileBytes(path), before);

    // The settings store writes to the same full disk and must give the same ending as the table
    // files.
    SettingsStore settings(QDir(m_mount).filePath(QStringLiteral("einstellungen.reg")));
    EXPECT_FALSE(settings.setSort(QStringLiteral("Nachname")));
    EXPECT_TRUE(settings.lastError().endsWith(QStringLiteral("Der Datenträger ist voll.")))
        << settings.lastError().toStdString();
}

// Runs the command-line tool with "table" on a missing file and then on a folder; each run must
// exit with code 1 and report the reason in German on standard error.
TEST(FileErrors, TheCliReportsMissingFilesAndFoldersInGerman)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("fehlt.xml"));
    for (const QString &path : {missing, dir.path()}) {
        QProcess p;
        p.start(QStringLiteral(GILDORA_CLI), {QStringLiteral("table"), path});
        // Allows the child process up to 30 seconds; a hang makes the test fail instead of
        // blocking it.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QStringLiteral("kann nicht gelesen werden: "))) << err.toStdString();
        EXPECT_TRUE(err.contains(path == missing ? QStringLiteral("nicht vorhanden")
                                                 : QStringLiteral("ein Ordner, keine Datei")))
            << err.toStdString();
        expectGerman(err);
    }
}
