/*
 * Splits text lines into records at every separator and keeps empty parts, so "a;;b" gives three
 * values and an empty line gives one empty value.
 */
#include "exchange/PlainSplitter.h"

namespace PlainSplitter {

QStringList splitLine(QStringView line, QChar separator)
{
    QStringList cells;
    for (const QStringView part : line.split(separator))
        cells << part.toString();
    return cells;
}

ImportGrid parse(const QStringList &lines, QChar separator)
{
    ImportGrid grid;
    grid.records.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        grid.add(splitLine(line, separator));
    return grid;
}

bool readFile(const QString &path, QChar separator, ImportGrid *grid, QString *error)
{
    QStringList lines;
    if (!ImportText::readLines(path, &lines, error))
        return false;
    *grid = parse(lines, separator);
    return true;
}

} // namespace PlainSplitter
