#pragma once

#include "exchange/ImportGrid.h"

#include <QChar>
#include <QStringView>

// Delimited text as the member import reads it: cells split at the separator;
// a qualifier character switches between outside and inside a qualified part
// (where the separator is part of the cell) and is dropped, except that two
// qualifiers in a row inside a qualified part stand for one qualifier
// character (how our own export and other programs write it).
namespace DelimitedReader {

// qualifier: QChar() for none.
QStringList splitLine(QStringView line, QChar separator, QChar qualifier);
ImportGrid parse(const QStringList &lines, QChar separator, QChar qualifier);
// False with a German message; *grid is then left as it was.
bool readFile(const QString &path, QChar separator, QChar qualifier, ImportGrid *grid, QString *error);

} // namespace DelimitedReader
