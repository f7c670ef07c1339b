#pragma once

#include "exchange/ImportGrid.h"

#include <QChar>
#include <QStringView>

// Text lines split at every separator, nothing else special: quotes stay in
// the values. The import wizard reads text sources this way.
namespace PlainSplitter {

QStringList splitLine(QStringView line, QChar separator);
ImportGrid parse(const QStringList &lines, QChar separator);
bool readFile(const QString &path, QChar separator, ImportGrid *grid, QString *error);

} // namespace PlainSplitter
