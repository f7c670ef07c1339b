/*
 * Renders the view's records as an HTML table declared as ISO-8859-1 and writes the page through
 * ExportFile. escape() replaces markup characters and turns everything outside ASCII and 0xA0-0xFF
 * into numeric references. That lets render() encode the whole page with toLatin1.
 */
#include "exchange/HtmlWriter.h"

#include "core/Table.h"
#include "exchange/ExportFile.h"

namespace HtmlWriter {

QString escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&':
            out += QLatin1String("&amp;");
            continue;
        case u'<':
            out += QLatin1String("&lt;");
            continue;
        case u'>':
            out += QLatin1String("&gt;");
            continue;
        case u'"':
            out += QLatin1String("&quot;");
            continue;
        default:
            break;
        }
        // the page says ISO-8859-1: everything beyond it (the euro sign too)
        // goes in as a character reference
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += QChar(c);
            continue;
        }
        // Everything else, 0x80-0x9F included, becomes a decimal reference; the euro sign gives
        // "&#8364;".
        char32_t code = c;
        // A valid surrogate pair becomes one reference for the full code point, so U+1F600 gives
        // "&#128512;"; a lone surrogate gets a reference to its own code unit.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            code = QChar::surrogateToUcs4(c, text[++i].unicode());
        out += QLatin1String("&#") + QString::number(uint(code)) + QLatin1Char(';');
    }
    return out;
}

QByteArray render(const Table &table, const RecordView &view, const std::vector<ExportField> &fields, bool titleLine)
{
    const QLatin1String lineEnd("\r\n");
    QString text;
    text += QLatin1String("<HTML><HEAD><TITLE>Exportierte Mitglieder</TITLE>\r\n"
                          "<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></HEAD>\r\n"
                          "<BODY>\r\n"
                          "<TABLE Border=\"1\" CellPadding=\"1\" CellSpacing=\"1\">\r\n"
                          "<TR>\r\n");
    // The header row's TR tags are written even without a title line, which leaves an empty first
    // row.
    if (titleLine) {
        for (const ExportField &f : fields)
            text += QLatin1String("<th>") + escape(f.caption) + QLatin1String("</th>") + lineEnd;
    }
    text += QLatin1String("</TR>\r\n");

    std::vector<int> index;
    for (const ExportField &f : fields)
        index.push_back(table.fieldIndex(f.field));
    // Each record gives one row with one cell per field; a field the table lacks gives an empty
    // cell.
    for (int r = 0; r < view.count(); ++r) {
        text += QLatin1String("<TR>\r\n");
        for (int field : index)
            text += QLatin1String("<td>") + escape(ExportFields::text(table, view, r, field)) + QLatin1String("</td>");
        text += QLatin1String("</TR>\r\n");
    }
    text += QLatin1String("</Table></BODY></HTML>\r\n");
    // After escape() every character is ASCII or in 0xA0-0xFF, so toLatin1 keeps all of them.
    return text.toLatin1();
}

bool write(const QString &path, const Table &table, const RecordView &view, const std::vector<ExportField> &fields,
           bool titleLine, QString *error)
{
    return ExportFile::write(path, render(table, view, fields, titleLine), error);
}

} // namespace HtmlWriter
