#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A source read for import: its records (text lines, sheet rows, database
// rows), each a list of texts, and the largest number of values in a record.
struct ImportGrid
{
    std::vector<QStringList> records;
    int width = 0;

    // The value, empty where the record is shorter.
    QString cell(int record, int field) const
    {
        if (record < 0 || record >= int(records.size()))
            return QString();
        const QStringList &r = records[size_t(record)];
        return field >= 0 && field < r.size() ? r.at(field) : QString();
    }
    void add(QStringList record)
    {
        if (record.size() > width)
            width = int(record.size());
        records.push_back(std::move(record));
    }
};

// Reading text sources: the whole file into memory, Windows-1252, one text a line.
namespace ImportText {

// Files larger than this are refused: the whole source is held in memory twice
// (bytes and texts) while it is read.
constexpr qint64 kMaxBytes = 256ll * 1024 * 1024;

// The lines of a file; a line ends with CR LF or LF, a final line end starts no
// further line. False with a German message naming the file.
bool readLines(const QString &path, QStringList *lines, QString *error);
QStringList splitLines(const QByteArray &bytes);

} // namespace ImportText

namespace ImportText {

// A number as the import shows it: whole numbers without decimals, others
// with the decimal comma.
QString numberText(double value);
// "1981-12-12", "1981-12-12 10:30:00" -> "12.12.1981", "12.12.1981 10:30:00"
// (a time of midnight is left out); other texts stay as they are.
QString isoDateText(const QString &iso);

} // namespace ImportText
