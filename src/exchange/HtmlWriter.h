#pragma once

#include "exchange/ExportFields.h"

#include <QByteArray>
#include <QString>

#include <vector>

class RecordView;
class Table;

// An HTML table of the view: a row of captions (or an empty row), then one
// row per record. Values and captions are escaped, so a name like "<script>"
// or "Müller & Söhne" shows as written; ISO-8859-1 as the page declares,
// characters beyond it (€ too) as character references, CR LF line ends.
namespace HtmlWriter {

QByteArray render(const Table &table, const RecordView &view, const std::vector<ExportField> &fields, bool titleLine);
bool write(const QString &path, const Table &table, const RecordView &view, const std::vector<ExportField> &fields,
           bool titleLine, QString *error);

// &, <, > and " as entities; characters outside ISO-8859-1 as &#n;.
QString escape(QStringView text);

} // namespace HtmlWriter
