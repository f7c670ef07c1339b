#pragma once

#include "core/FileDigest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class SettingsStore;
class TDataModule1;

// A backup is a plain folder with the four working tables under their usual
// names and the whole settings store as "einstellungen.reg". Backups are
// written all or nothing, and a restore reads and checks every file before
// it replaces anything; what it replaces is first kept in the data folder's
// "Sicherungen".
namespace Backup {

// The five files of a backup, in the order they are written: members,
// bookings, payments, contribution classes, settings.
QStringList fileNames();
inline QString settingsFileName()
{
    return QStringLiteral("einstellungen.reg");
}
// "<data folder>/Sicherungen"
QString safetyRoot(const QString &dataFolder);

// The folder path with a separator at its end.
QString withSeparator(const QString &folder);

// Writes the five files into folder (created when missing): the tables as
// they are in memory, unsaved changes included (a table the program has not
// loaded: its file in the data folder as it stands), and every settings
// value. The files are written to temporary files first and take their names
// only when all five are complete, so a failure leaves no half-written file
// and the files of an earlier backup there as they were. On failure *error
// names the file and the reason in German.
bool write(const TDataModule1 &dm, const SettingsStore &settings, const QString &folder, QString *error);

// Copies the current tables and settings into a new folder below
// safetyRoot() named after the moment and why ("2026-12-13 04-30-00 vor dem
// Zurücklesen"); a table file that cannot be read is left out, since there
// is nothing of it to keep. *folder: the folder written.
bool safetyCopy(const TDataModule1 &dm, const SettingsStore &settings, const QString &why, QString *folder,
                QString *error);

// Reads and checks the five files of folder; a missing or unreadable one is
// named (every one, one a line) and nothing is changed.
bool check(const TDataModule1 &dm, const QString &folder, QString *error);

// Replaces the four tables (in memory and in the data folder) and the
// settings by those of folder. Everything is read and checked first, then the
// current state is kept by safetyCopy() (*safetyFolder); the tables are
// reloaded from their new files, so windows showing them follow. On failure
// nothing is changed and *error says why. A restored table that the program
// then cannot load is named in *error although the restore is done (true).
bool restore(TDataModule1 &dm, SettingsStore &settings, const QString &folder, QString *error,
             QString *safetyFolder = nullptr);

// What the data folder's tables hold at one moment, to tell at the end of a
// run whether it changed data.
struct TableState
{
    std::vector<QByteArray> digests; // one per table file; empty when the file is missing
    // A digest still to come from the first load of the table, which reads
    // the bytes anyway (takeFirstLoads()); until then the file's stamp tells.
    std::vector<bool> pending;
    std::vector<FileStamp> stamps;
};
TableState tableState(const QString &dataFolder);
// The state at start without reading the large tables twice: their digests
// are left pending for takeFirstLoads().
TableState stateAtStart(const QString &dataFolder);
// Fills in the pending digests from the data module's first load, for each
// file that was still the one stamped at start.
void takeFirstLoads(TableState &state, const TDataModule1 &dm);
// A table file that differs from before; a file that was missing counts only
// when it now holds records (a new empty table is no data). A file whose
// digest is still pending counts when it is no longer the file stamped.
bool changedSince(const TableState &before, const QString &dataFolder);

// The backup at the end of a run that changed data: the tables and the
// settings into a new folder below safetyRoot() ("… automatisch"); only the
// newest `keep` of these are kept (earlier safety copies stay). *folder: the
// folder written.
bool automatic(const TDataModule1 &dm, const SettingsStore &settings, int keep, QString *folder, QString *error);
// The automatic backups below safetyRoot(), oldest first.
QStringList automaticFolders(const QString &dataFolder);

} // namespace Backup
