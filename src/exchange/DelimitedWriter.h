#pragma once

#include "exchange/ExportFields.h"

#include <QByteArray>
#include <QString>

#include <vector>

class ExportChoices;
class RecordView;
class Table;

// CSV and TXT: one line per record of the view, every ticked field followed by
// the separator (so every line ends with one), the record number bare and
// every other value between qualifiers, a qualifier inside a value doubled;
// Windows-1252 with CR LF line ends.
namespace DelimitedWriter {

// False with a German message when a value or caption holds a character
// Windows-1252 lacks; nothing is written then.
bool render(const Table &table, const RecordView &view, const std::vector<ExportField> &fields,
            const ExportChoices &choices, QByteArray *out, QString *problem);
// render, then the file as a whole (see ExportFile).
bool write(const QString &path, const Table &table, const RecordView &view, const std::vector<ExportField> &fields,
           const ExportChoices &choices, QString *error);

} // namespace DelimitedWriter
