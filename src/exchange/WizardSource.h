#pragma once

#include "exchange/ImportGrid.h"

#include <QChar>
#include <QStringList>

// The sources of the import wizard, told apart by the file name's extension
// exactly as written: ".xls" a workbook, ".mdb" an Access database, anything
// else (also ".XLS" or ".xlsx") text lines split at the separator.
namespace WizardSource {

enum class Kind { Workbook, Database, Text };

Kind kindOf(const QString &path);
// "Exceldatei konnte nicht gefunden werden" and its siblings.
QString failureMessage(Kind kind);

// Reads the source. For workbooks and databases an empty *tables is filled
// with the sheet or table names and an empty *table becomes the first of
// them. False with *error: the kind's message, a line break and the reason.
bool read(const QString &path, QStringList *tables, QString *table, QChar separator, ImportGrid *grid, QString *error);

} // namespace WizardSource
