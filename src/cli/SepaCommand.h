#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli sepa [--format 02|08] [--ziel DATEI] [--datum JJJJ-MM-TT] [--buchen JAHR[/MONAT-ODER-QUARTAL]]
// The direct-debit run on the current user's data folder and settings.
// Returns the exit status: 0 written, 1 refused or failed (German message on
// err), 2 usage error.
int runSepaCommand(const QStringList &args, QTextStream &out, QTextStream &err);
