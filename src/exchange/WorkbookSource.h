#pragma once

#include "exchange/ImportGrid.h"

#include <QStringList>

// Excel 97-2003 workbooks (.xls) read through libfreexl: the sheets by name,
// and one sheet as records of texts, its first row being data like any other.
// Numbers read as whole numbers without decimals or with the decimal comma,
// date cells as dd.mm.yyyy.
namespace WorkbookSource {

// False with a German message (the file is no workbook we can read, or a
// protected one).
bool sheetNames(const QString &path, QStringList *names, QString *error);
// Reads the sheet of that name; a row keeps its empty cells up to the last
// used column of the sheet.
bool read(const QString &path, const QString &sheet, ImportGrid *grid, QString *error);

} // namespace WorkbookSource
