#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli sichern ZIELORDNER
// The backup of "Datenbank sichern" on the current user's data folder and settings.
int runBackupCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// gildora-cli zuruecklesen QUELLORDNER [--ja]
// The restore of "Zurücklesen"; without --ja the question is asked on the
// terminal. Do not run it while the program has the same data open.
// Both return the exit status: 0 done, 1 failed or declined (German message
// on err), 2 usage error.
int runRestoreCommand(const QStringList &args, QTextStream &out, QTextStream &err, QTextStream &in);
