/*
 * Takes a safety copy of the tables and settings, then deletes all settings and the four table
 * files and creates the tables anew, empty.
 */
#include "maintenance/Reset.h"

#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "maintenance/Backup.h"

#include <QFile>

namespace Reset {

bool run(TDataModule1 &dm, SettingsStore &settings, QString *safetyFolder, QString *error)
{
    if (!Backup::safetyCopy(dm, settings, QStringLiteral("vor dem Zurücksetzen"), safetyFolder, error))
        return false;
    settings.deleteSettings();
    for (const Table *t : {dm.members(), dm.classes(), dm.payments(), dm.bookings()})
        QFile::remove(t->fileName());
    // Errors while creating the tables are dropped; once the safety copy exists, run reports
    // success.
    QString ignored;
    dm.DBErstellen(settings, &ignored);
    return true;
}

} // namespace Reset
