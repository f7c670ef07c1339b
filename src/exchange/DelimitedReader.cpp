/*
 * Reads a text file whole, decodes it line by line as Windows-1252 and splits each line into cells
 * at a separator, with an optional qualifier. readFile chains readLines and parse, and every line,
 * an empty one included, becomes one record.
 */
#include "exchange/DelimitedReader.h"

#include "core/Cp1252.h"
#include "core/FileErrors.h"

#include <QFile>

namespace ImportText {

// Lines end at LF, and a CR is dropped only right before an LF, so "a\r\nb\r" gives "a" and "b\r".
// A last line without LF is kept, a final LF adds no empty line, and empty input gives no lines.
QStringList splitLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? n : end + 1;
        if (end < 0)
            end = n;
        qsizetype stop = end;
        if (stop > start && bytes.at(stop - 1) == '\r' && end < n)
            --stop;
        lines << Cp1252::decode(bytes.constData() + start, stop - start);
        start = next;
    }
    return lines;
}

bool readLines(const QString &path, QStringList *lines, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden: %2").arg(path, FileErrors::reason(file));
        return false;
    }
    // A file above kMaxBytes is refused before reading; the message gives the limit in MB by
    // shifting out 20 bits.
    if (file.size() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ ist zu groß zum Einlesen (mehr als %2 MB).")
                         .arg(path)
                         .arg(kMaxBytes >> 20);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(path, FileErrors::reason(file));
        return false;
    }
    *lines = splitLines(bytes);
    return true;
}

} // namespace ImportText

namespace DelimitedReader {

// With ';' and '"', the line a;"b;c";"say ""hi""" gives a, b;c and say "hi". A qualifier in
// mid-cell also toggles, so x"y;z" is the single cell xy;z. An unclosed qualifier runs to the line
// end, and an empty line gives one empty cell.
QStringList splitLine(QStringView line, QChar separator, QChar qualifier)
{
    QStringList cells;
    QString cell;
    bool inside = false;
    const bool qualified = !qualifier.isNull();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (qualified && c == qualifier) {
            // A doubled qualifier stands for one character only inside a qualified part; outside,
            // "" opens and closes at once and adds nothing.
            if (inside && i + 1 < line.size() && line.at(i + 1) == qualifier) {
                cell += qualifier;
                ++i;
                continue;
            }
            inside = !inside;
            continue;
        }
        if (c == separator && !inside) {
            cells << cell;
            cell.clear();
            continue;
        }
        cell += c;
    }
    cells << cell;
    return cells;
}

ImportGrid parse(const QStringList &lines, QChar separator, QChar qualifier)
{
    ImportGrid grid;
    grid.records.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        grid.add(splitLine(line, separator, qualifier));
    return grid;
}

bool readFile(const QString &path, QChar separator, QChar qualifier, ImportGrid *grid, QString *error)
{
    QStringList lines;
    if (!ImportText::readLines(path, &lines, error))
        return false;
    *grid = parse(lines, separator, qualifier);
    return true;
}

} // namespace DelimitedReader
