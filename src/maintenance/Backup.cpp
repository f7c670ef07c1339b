/*
 * Writes and restores backups of the four table files and the settings, and decides whether a run
 * changed data. collect() gathers each file's bytes in memory, and writeFiles() stages them all in
 * QSaveFile temporaries before committing any; write(), safetyCopy() and automatic() all build on
 * these two. restore() checks a backup through staged tables, keeps the current state in a safety
 * copy, then stages and commits the new table files, putting the old ones back when a commit
 * fails, and finally reloads the tables. tableState(), stateAtStart(), takeFirstLoads() and
 * changedSince() compare digests and stamps of the table files across a run.
 */
#include "maintenance/Backup.h"

#include "core/Clock.h"
#include "core/Datapacket.h"
#include "core/FileErrors.h"
#include "core/RegistryDocument.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace Backup {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// One file of a backup, held as bytes in memory with its target path. collect() keeps an absent
// entry rather than dropping it, so index i still matches table i.
struct PendingFile
{
    QString path;
    QByteArray bytes;
    bool present = true; // false: a table file that could not be read, left out
};

// The order is the same as the first four names of fileNames(); collect(), readTables() and
// restore() pair tables and names by index.
std::vector<Table *> tablesOf(const TDataModule1 &dm)
{
    return {dm.members(), dm.bookings(), dm.payments(), dm.classes()};
}

QString writeError(const QString &path, const QString &reason)
{
    return QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(native(path), reason);
}

// Both the open and the read are checked: a file that opens but fails while being read is an error
// too, not a short result.
bool readBytes(const QString &path, QByteArray *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(native(path), FileErrors::reason(file));
        return false;
    }
    *out = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error =
            QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(native(path), FileErrors::reason(file));
        return false;
    }
    return true;
}

// A table the program holds is written as it is in memory; one it has not
// loaded (or could not read) is its file as it stands, so a backup never
// passes off an empty table as the club's.
bool tableBytes(const Table &t, QByteArray *out, QString *error)
{
    // An inactive table whose file is missing is serialized from memory, so the backup still has
    // all four table files.
    if (t.isActive() || !QFileInfo::exists(t.fileName())) {
        *out = Datapacket::serialize(t);
        return true;
    }
    return readBytes(t.fileName(), out, error);
}

// The five files of the current state, for the folder.
// skipUnreadable: a table file that cannot be read is left out instead of failing.
bool collect(const TDataModule1 &dm, const SettingsStore &settings, const QString &folder,
             std::vector<PendingFile> *files, QString *error, bool skipUnreadable = false)
{
    // An empty folder, as the safety copies pass, leaves each path a bare file name; writeSafety()
    // then moves the files into the real folder.
    const QDir dir(folder);
    const QStringList names = fileNames();
    const std::vector<Table *> tables = tablesOf(dm);
    files->clear();
    for (size_t i = 0; i < tables.size(); ++i) {
        PendingFile f{dir.filePath(names[int(i)]), {}};
        if (!tableBytes(*tables[i], &f.bytes, error)) {
            // With skipUnreadable the entry stays, marked absent and without bytes.
            if (!skipUnreadable)
                return false;
            f.present = false;
        }
        files->push_back(std::move(f));
    }
    // The settings always come last and are always present.
    files->push_back({dir.filePath(settingsFileName()), settings.exportBytes()});
    return true;
}

// Every file is complete in its temporary file before the first takes its
// name; a target that could never take it (a folder in its place) is found
// before any does.
bool writeFiles(const std::vector<PendingFile> &files, QString *error)
{
    std::vector<std::unique_ptr<QSaveFile>> pending;
    for (const PendingFile &f : files) {
        // Absent entries write nothing, so a file of that name already in the target stays as it
        // was.
        if (!f.present)
            continue;
        auto out = std::make_unique<QSaveFile>(f.path);
        if (QFileInfo(f.path).isDir() || !out->open(QIODevice::WriteOnly) || !FileErrors::writeAll(*out, f.bytes)) {
            *error = writeError(f.path, FileErrors::reason(*out));
            return false; // the unfinished temporary files go with `pending`
        }
        pending.push_back(std::move(out));
    }
    for (const auto &out : pending) {
        if (!out->commit()) {
            *error = writeError(out->fileName(), FileErrors::reason(*out));
            return false;
        }
    }
    return true;
}

bool writeInto(const std::vector<PendingFile> &files, const QString &folder, QString *error)
{
    // mkpath also succeeds when the folder exists already.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(native(folder));
        return false;
    }
    return writeFiles(files, error);
}

// A new folder below the safety root, named so that folders sort by time.
QString newSafetyFolder(const QString &dataFolder, const QString &why)
{
    // Example: for a stamp S and the reason "automatisch", the first folder is "S automatisch"; a
    // second in the same second is "S-02 automatisch", then "S-03 automatisch". The zero-padded
    // stamp makes name order time order, which automaticFolders() relies on.
    const QDir root(safetyRoot(dataFolder));
    const QString stamp = Clock::current().now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString name = stamp + QLatin1Char(' ') + why;
    for (int n = 2; root.exists(name); ++n)
        name = QStringLiteral("%1-%2 %3").arg(stamp).arg(n, 2, 10, QLatin1Char('0')).arg(why);
    return root.filePath(name);
}

bool writeSafety(const TDataModule1 &dm, const std::vector<PendingFile> &current, const QString &why, QString *folder,
                 QString *error)
{
    // Each file keeps its name and is moved into the new folder; *folder is only set once all
    // files are written.
    const QString target = newSafetyFolder(dm.dataFolder(), why);
    std::vector<PendingFile> files = current;
    for (PendingFile &f : files)
        f.path = QDir(target).filePath(QFileInfo(f.path).fileName());
    if (!writeInto(files, target, error))
        return false;
    if (folder)
        *folder = target;
    return true;
}

void takeSchema(const Table &from, Table &to)
{
    // Only the first definedFieldCount() fields are taken, so the staged table has the program's
    // own layout, with the same unique key and order, before it reads the backup's file.
    const auto &all = from.fields();
    to.setFields(std::vector<FieldDef>(all.begin(), all.begin() + from.definedFieldCount()));
    to.setUniqueKey(from.uniqueKey());
    to.setDefaultOrder(from.defaultOrder());
}

bool readTables(const TDataModule1 &dm, const QString &folder, std::vector<std::unique_ptr<Table>> *staged,
                QString *error)
{
    const QDir dir(folder);
    const QStringList names = fileNames();
    const std::vector<Table *> tables = tablesOf(dm);
    // Every missing or unreadable file is collected instead of stopping at the first, so one
    // message names them all. A staged table is kept even when its read failed, so the indices
    // still match.
    QStringList problems;
    staged->clear();
    for (size_t i = 0; i < tables.size(); ++i) {
        const QString path = dir.filePath(names[int(i)]);
        auto t = std::make_unique<Table>(tables[i]->name());
        takeSchema(*tables[i], *t);
        QString problem;
        if (!QFileInfo::exists(path))
            problems << QStringLiteral("Die Datei „%1“ fehlt.").arg(native(path));
        else if (!Datapacket::readFile(*t, path, &problem))
            problems << problem;
        staged->push_back(std::move(t));
    }
    const QString settingsPath = dir.filePath(settingsFileName());
    QByteArray bytes;
    QString problem;
    if (!QFileInfo::exists(settingsPath)) {
        problems << QStringLiteral("Die Datei „%1“ fehlt.").arg(native(settingsPath));
    } else if (!readBytes(settingsPath, &bytes, &problem)) {
        problems << problem;
    } else {
        // The settings file must parse and must hold a non-empty tree under the main key; a file
        // that parses but lacks that tree is refused as well.
        const std::optional<RegistryDocument> doc = RegistryDocument::parse(bytes, &problem);
        if (!doc)
            problems << QStringLiteral("Die Datei „%1“ enthält keine lesbaren Einstellungen: %2")
                            .arg(native(settingsPath), problem);
        else if (doc->tree(SettingsStore::kMainKey).isEmpty())
            problems << QStringLiteral("Die Datei „%1“ enthält keine Einstellungen unter „%2“.")
                            .arg(native(settingsPath), SettingsStore::kMainKey);
    }
    if (problems.isEmpty())
        return true;
    *error = QStringLiteral("Aus „%1“ wurde nichts zurückgelesen, die jetzigen Daten bleiben unverändert:\n")
                 .arg(native(folder)) +
        problems.join(QLatin1Char('\n'));
    return false;
}

// Used only to put back replaced table files; any failed step returns false.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && FileErrors::writeAll(out, bytes) && out.commit();
}

bool holdsRecords(const QString &path)
{
    // A file that cannot be opened counts as holding no records.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    DataPacket packet;
    QString problem;
    // a file we cannot parse is still somebody's data
    return !Datapacket::parse(file.readAll(), &packet, &problem) || !packet.rows.empty();
}

// The reason part of automatic backup folder names. automaticFolders() finds them by this ending,
// so safety copies with any other reason are never pruned.
const QString kAutomatic = QStringLiteral("automatisch");

} // namespace

QStringList fileNames()
{
    // The order here fixes which table each of the first four names belongs to, through
    // tablesOf().
    return {QStringLiteral("mitglieder20.xml"), QStringLiteral("buchung23.xml"), QStringLiteral("betrag2.xml"),
            QStringLiteral("beitragsklassen.xml"), settingsFileName()};
}

QString safetyRoot(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Sicherungen"));
}

QString withSeparator(const QString &folder)
{
    // An empty folder stays empty, and "C:/Daten" becomes "C:/Daten/". A folder already ending in
    // either separator is returned as it is.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QLatin1Char('/');
}

bool write(const TDataModule1 &dm, const SettingsStore &settings, const QString &folder, QString *error)
{
    QString message;
    std::vector<PendingFile> files;
    // The && short-circuits: a read failure in collect() writes nothing and creates no folder.
    const bool ok = collect(dm, settings, folder, &files, &message) && writeInto(files, folder, &message);
    if (!ok && error)
        *error = QStringLiteral("Die Sicherung in „%1“ ist fehlgeschlagen.\n").arg(native(folder)) + message;
    return ok;
}

bool safetyCopy(const TDataModule1 &dm, const SettingsStore &settings, const QString &why, QString *folder,
                QString *error)
{
    QString message;
    std::vector<PendingFile> files;
    // a table file that cannot be read holds nothing to keep
    if (collect(dm, settings, QString(), &files, &message, true) && writeSafety(dm, files, why, folder, &message))
        return true;
    if (error)
        *error = QStringLiteral("Die jetzigen Daten konnten nicht in „%1“ aufbewahrt werden.\n")
                     .arg(native(safetyRoot(dm.dataFolder()))) +
            message;
    return false;
}

bool check(const TDataModule1 &dm, const QString &folder, QString *error)
{
    std::vector<std::unique_ptr<Table>> staged;
    QString message;
    // The staged tables are discarded; only the check counts.
    if (readTables(dm, folder, &staged, &message))
        return true;
    if (error)
        *error = message;
    return false;
}

bool restore(TDataModule1 &dm, SettingsStore &settings, const QString &folder, QString *error, QString *safetyFolder)
{
    QString message;
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    std::vector<std::unique_ptr<Table>> staged;
    if (!readTables(dm, folder, &staged, &message))
        return fail(message);

    // what is there now, kept where a wrong click can be undone
    std::vector<PendingFile> before;
    QString kept;
    if (!collect(dm, settings, QString(), &before, &message, true) ||
        !writeSafety(dm, before, QStringLiteral("vor dem Zurücklesen"), &kept, &message))
        return fail(QStringLiteral("Die jetzigen Daten konnten nicht in „%1“ aufbewahrt werden; es wurde nichts "
                                   "zurückgelesen.\n")
                        .arg(native(safetyRoot(dm.dataFolder()))) +
                    message);

    // the new table files are complete before the first takes its name
    const std::vector<Table *> tables = tablesOf(dm);
    // These are the staged temporaries. Returning through fail() destroys them uncommitted, so the
    // table files stay as they were.
    std::vector<std::unique_ptr<QSaveFile>> pending;
    for (size_t i = 0; i < tables.size(); ++i) {
        const QString path = tables[i]->fileName();
        auto out = std::make_unique<QSaveFile>(path);
        if (!out->open(QIODevice::WriteOnly) || !FileErrors::writeAll(*out, Datapacket::serialize(*staged[i])))
            return fail(writeError(path, FileErrors::reason(*out)) +
                        QStringLiteral("\nEs wurde nichts zurückgelesen."));
        pending.push_back(std::move(out));
    }
    // The settings are imported before any table file is committed, so a settings failure still
    // leaves the tables untouched.
    if (!settings.importFromFile(QDir(folder).filePath(settingsFileName())))
        return fail(settings.lastError() + QStringLiteral("\nEs wurde nichts zurückgelesen."));
    for (size_t i = 0; i < pending.size(); ++i) {
        if (pending[i]->commit())
            continue;
        // This is the rollback for a commit failing at table i. The settings are re-imported from
        // the safety copy, and tables 0 to i-1 are rewritten from the bytes collected before.
        // writeBytes() comes first in each && so every file is tried even after one failed.
        // Entries that were absent have no bytes to put back and are skipped.
        message = writeError(tables[i]->fileName(), FileErrors::reason(*pending[i]));
        // put back what was replaced already
        bool undone = settings.importFromFile(QDir(kept).filePath(settingsFileName()));
        for (size_t j = 0; j < i; ++j) {
            if (before[j].present)
                undone = writeBytes(tables[j]->fileName(), before[j].bytes) && undone;
        }
        if (undone)
            return fail(message + QStringLiteral("\nEs wurde nichts zurückgelesen."));
        return fail(message +
                    QStringLiteral("\nDie Daten sind nur teilweise zurückgelesen. Der vorige Stand liegt in „%1“.")
                        .arg(native(kept)));
    }

    // the program goes on with the restored tables; grids follow their tables
    QStringList problems;
    for (Table *t : tables) {
        // Each table is closed without saving and loaded from its new file, keeping its index
        // order. A table that fails to load is named, and the others still load.
        const QString order = t->indexFieldNames();
        t->closeWithoutSaving();
        QString problem;
        if (!Datapacket::load(*t, &problem)) {
            problems << problem;
            continue;
        }
        t->setIndexFieldNames(order);
    }
    dm.NummernListeAufbauen();
    if (safetyFolder)
        *safetyFolder = kept;
    // the files are in place: a table that cannot be read back is named like at start-up
    if (!problems.isEmpty() && error)
        *error = problems.join(QLatin1Char('\n'));
    return true;
}

TableState tableState(const QString &dataFolder)
{
    TableState state;
    const QStringList names = fileNames();
    // Only the four table files are covered; the settings file is not watched.
    for (int i = 0; i < 4; ++i) {
        const QString path = QDir(dataFolder).filePath(names[i]);
        state.stamps.push_back(FileStamp::of(path));
        state.digests.push_back(FileDigest::ofFile(path));
        state.pending.push_back(false);
    }
    return state;
}

TableState stateAtStart(const QString &dataFolder)
{
    TableState state;
    const QStringList names = fileNames();
    for (int i = 0; i < 4; ++i) {
        const QString path = QDir(dataFolder).filePath(names[i]);
        const FileStamp stamp = FileStamp::of(path);
        // members, bookings, payments: their load reads the bytes
        const bool later = i < 3 && stamp.exists;
        state.stamps.push_back(stamp);
        // Pending tables get an empty digest for now; the classes table and any missing file are
        // digested here.
        state.digests.push_back(later ? QByteArray() : FileDigest::ofFile(path));
        state.pending.push_back(later);
    }
    return state;
}

void takeFirstLoads(TableState &state, const TDataModule1 &dm)
{
    for (size_t i = 0; i < 3 && i < state.pending.size(); ++i) {
        const TDataModule1::FirstLoad &first = dm.firstLoad(int(i));
        // The load's digest is only taken when the load produced one and the file still has the
        // stamp seen at start. Otherwise the entry stays pending and changedSince() falls back to
        // the stamp.
        if (state.pending[i] && !first.digest.isEmpty() && first.stamp == state.stamps[i]) {
            state.digests[i] = first.digest;
            state.pending[i] = false;
        }
    }
}

bool changedSince(const TableState &before, const QString &dataFolder)
{
    const TableState now = tableState(dataFolder);
    const QStringList names = fileNames();
    for (size_t i = 0; i < now.digests.size() && i < before.digests.size(); ++i) {
        if (i < before.pending.size() && before.pending[i]) {
            // never read: only its stamp can say it is the same file
            if (now.stamps[i] != before.stamps[i])
                return true;
            continue;
        }
        // Example: a table file missing at start (empty digest) that the run created empty differs
        // in digest, but holdsRecords() is false, so it is no change.
        if (now.digests[i] == before.digests[i])
            continue;
        if (!before.digests[i].isEmpty() || holdsRecords(QDir(dataFolder).filePath(names[int(i)])))
            return true;
    }
    return false;
}

QStringList automaticFolders(const QString &dataFolder)
{
    const QDir root(safetyRoot(dataFolder));
    QStringList out;
    // Sorted by name, which for these stamped names is oldest first.
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.endsWith(QLatin1Char(' ') + kAutomatic))
            out << root.filePath(name);
    }
    return out;
}

bool automatic(const TDataModule1 &dm, const SettingsStore &settings, int keep, QString *folder, QString *error)
{
    QString message;
    std::vector<PendingFile> files;
    // a table that could not be read at start is left out (a restore from here names it)
    if (!collect(dm, settings, QString(), &files, &message, true) ||
        !writeSafety(dm, files, kAutomatic, folder, &message)) {
        if (error)
            *error = QStringLiteral("Die automatische Sicherung in „%1“ ist fehlgeschlagen.\n")
                         .arg(native(safetyRoot(dm.dataFolder()))) +
                message;
        return false;
    }
    QStringList all = automaticFolders(dm.dataFolder());
    // A keep below 1 is taken as 1, so the newest folder survives. With keep 3 and five automatic
    // folders, the two oldest are removed.
    while (all.size() > std::max(keep, 1))
        QDir(all.takeFirst()).removeRecursively();
    return true;
}

} // namespace Backup
