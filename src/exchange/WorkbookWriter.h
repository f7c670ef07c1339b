#pragma once

#include <QByteArray>
#include <QString>

class RecordView;
class Table;

// The spreadsheet export: an Excel 97-2003 workbook (.xls) with the one
// worksheet "Buchung", the names of all the table's fields in the first row
// and one row of texts (at most 200 characters each) per record of the view,
// whatever fields the window has ticked.
namespace WorkbookWriter {

constexpr int kMaxText = 200;
// A worksheet holds 65,536 rows, the first one the headings.
constexpr int kMaxRecords = 65535;
QString sheetName();

// False with a German message when the view has more records than a
// worksheet holds or the container cannot be made.
bool render(const Table &table, const RecordView &view, QByteArray *out, QString *problem);
bool write(const QString &path, const Table &table, const RecordView &view, QString *error);

// The BIFF8 stream wrapped as the "Workbook" stream of an OLE2 compound file.
bool container(const QByteArray &workbookStream, QByteArray *out, QString *problem);

} // namespace WorkbookWriter
