#pragma once

#include "exchange/ImportGrid.h"

#include <QStringList>

// Access databases (.mdb, Jet 3 and Jet 4) read through mdbtools: every table
// by name (the system tables too), and one table as records of texts. Dates
// read as dd.mm.yyyy (with the time when it is not midnight), numbers with the
// decimal comma, yes/no as "Wahr"/"Falsch"; binary and OLE values stay empty.
namespace DatabaseSource {

bool tableNames(const QString &path, QStringList *names, QString *error);
bool read(const QString &path, const QString &table, ImportGrid *grid, QString *error);

} // namespace DatabaseSource
