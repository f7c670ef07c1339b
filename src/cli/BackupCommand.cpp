/*
 * Runs the command-line backup and restore on the default data folder and the user's settings.
 * Each command checks its arguments first and returns 2 with a usage line on a mistake. It then
 * loads the data folder and hands the work to Backup; problems go to err as German text and end
 * with 1. The restore also checks the backup with Backup::check before asking for confirmation, so
 * the question is only asked for a backup that passed that check.
 */
#include "cli/BackupCommand.h"

#include "cli/DataFolder.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "maintenance/Backup.h"

#include <QDir>

namespace {

int usage(QTextStream &err, const QString &problem, const char *call)
{
    // call is the argument part of the command, such as "sichern ZIELORDNER".
    err << "gildora-cli: " << problem << "\nAufruf: gildora-cli " << call << '\n';
    return 2;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The settings file could not be read at start: the store holds defaults.
void warnAboutSettings(const SettingsStore &settings, QTextStream &err)
{
    if (!settings.startupMessage().isEmpty())
        err << settings.startupMessage() << '\n';
}

} // namespace

int runBackupCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const char call[] = "sichern ZIELORDNER";
    // An argument beginning with "--" is taken as a misplaced option, not as a folder.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return usage(err, QStringLiteral("Bitte genau einen Zielordner angeben."), call);
    // Converted to forward slashes and passed through Backup::withSeparator before Backup writes
    // to it.
    const QString target = Backup::withSeparator(QDir::fromNativeSeparators(args.first()));

    const QString folder = TDataModule1::defaultDataFolder();
    TDataModule1 dm(folder);
    // a backup of a table that could not be read would not be one
    if (!loadDataFolder(dm, folder, {dm.ClientDataSet1, dm.ClientDataSet5, dm.ClientDataBetrag2}, err))
        return 1;
    SettingsStore settings;
    // A settings file that could not be read only causes a warning; the backup goes on with what
    // the store holds.
    warnAboutSettings(settings, err);
    QString error;
    if (!Backup::write(dm, settings, target, &error)) {
        err << error << '\n';
        return 1;
    }
    out << QStringLiteral("Die Daten wurden in „%1“ gesichert: %2.\n")
               .arg(native(target), Backup::fileNames().join(QStringLiteral(", ")));
    return 0;
}

int runRestoreCommand(const QStringList &args, QTextStream &out, QTextStream &err, QTextStream &in)
{
    const char call[] = "zuruecklesen QUELLORDNER [--ja]";
    QString source;
    bool yes = false;
    // Options and the folder may come in any order; a second folder or an unknown option ends with
    // the usage line.
    for (const QString &a : args) {
        if (a == QLatin1String("--ja"))
            yes = true;
        else if (a.startsWith(QLatin1String("--")))
            return usage(err, QStringLiteral("unbekannte Option %1").arg(a), call);
        else if (!source.isEmpty())
            return usage(err, QStringLiteral("Bitte genau einen Quellordner angeben."), call);
        else
            source = a;
    }
    if (source.isEmpty())
        return usage(err, QStringLiteral("Bitte den Ordner der Sicherung angeben."), call);
    source = Backup::withSeparator(QDir::fromNativeSeparators(source));

    const QString folder = TDataModule1::defaultDataFolder();
    TDataModule1 dm(folder);
    // a table that cannot be read now is what a restore is for: it is kept as it is
    if (!loadDataFolder(dm, folder, {}, err))
        return 1;
    SettingsStore settings;
    QString error;
    if (!Backup::check(dm, source, &error)) {
        err << error << '\n';
        return 1;
    }
    if (!yes) {
        // The question goes to err so that out keeps only the result, and the flush makes it
        // visible before the answer is read.
        err << "Beim Zurücklesen der Datenbank werden alle jetzigen Daten mit der zurückgelesenen Version "
               "überschrieben! Sind Sie sicher? (j/n) ";
        err.flush();
        // Only "j" or "ja", in any case and with any surrounding spaces, confirms; an empty line
        // or the end of input declines.
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != QLatin1String("j") && answer != QLatin1String("ja")) {
            err << "Es wurde nichts zurückgelesen.\n";
            return 1;
        }
    }
    QString kept;
    const bool done = Backup::restore(dm, settings, source, &error, &kept);
    // restore may leave a message even when it succeeds, so the message is shown before the
    // outcome is checked.
    if (!error.isEmpty())
        err << error << '\n';
    if (!done)
        return 1;
    // the tables are written back as they were read; nothing else to close
    out << QStringLiteral("Die Sicherung aus „%1“ wurde zurückgelesen. Die bisherigen Daten liegen in „%2“.\n")
               .arg(native(source), native(kept));
    return 0;
}
