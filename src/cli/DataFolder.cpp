/*
 * Checks that the data folder holds a member file and then loads every table. A failed load only
 * matters when one of the tables the caller needs stayed inactive; failures of any other table are
 * passed over and true is returned.
 */
#include "cli/DataFolder.h"

#include "core/TDataModule1.h"
#include "core/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

bool loadDataFolder(TDataModule1 &dm, const QString &folder, std::initializer_list<const Table *> needed,
                    QTextStream &err)
{
    if (folder.isEmpty() || !QFileInfo::exists(dm.ClientDataSet1->fileName())) {
        err << QStringLiteral("Im Datenordner „") << QDir::toNativeSeparators(folder)
            << QStringLiteral("“ gibt es keine Mitgliederdatei. Bitte das Programm einmal starten.\n");
        return false;
    }
    QString error;
    if (dm.DatenLaden(&error))
        return true;
    // DatenLaden's message is printed only when a needed table is inactive. A table outside needed
    // may fail silently.
    for (const Table *t : needed) {
        if (!t->isActive()) {
            err << error << QLatin1Char('\n');
            return false;
        }
    }
    return true;
}
