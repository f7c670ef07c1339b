/*
 * Builds the delimited export text for the records of a view and writes it through ExportFile.
 * render() checks each caption and value for Windows-1252 before appending it and stops at the
 * first that fails. write() hands bytes on only after render() succeeded, so a bad character
 * leaves the target untouched.
 */
#include "exchange/DelimitedWriter.h"

#include "core/Cp1252.h"
#include "core/Table.h"
#include "exchange/ExportChoices.h"
#include "exchange/ExportFile.h"

namespace DelimitedWriter {

namespace {

QString unwritable(const QString &character, const QString &where)
{
    return QStringLiteral("Das Zeichen „%1“ (%2) gibt es im Zeichensatz Windows-1252 der Textdatei nicht. "
                          "Bitte den Wert ändern oder als HTML oder Excel exportieren.")
        .arg(character, where);
}

} // namespace

bool render(const Table &table, const RecordView &view, const std::vector<ExportField> &fields,
            const ExportChoices &choices, QByteArray *out, QString *problem)
{
    const QChar sep = choices.separatorChar();
    const QString q = choices.qualifierText();
    const QString doubled = q + q;
    const QLatin1String lineEnd("\r\n");

    QString text;
    // Wraps the value in the qualifier unless it is bare or no qualifier is chosen, and always
    // appends the separator. With '"', the value a"b is written as "a""b".
    const auto put = [&](const QString &value, bool bare) {
        if (bare || q.isEmpty()) {
            text += value;
        } else {
            text += q;
            text += value.contains(q) ? QString(value).replace(q, doubled) : value;
            text += q;
        }
        text += sep;
    };

    if (choices.titleLine) {
        for (const ExportField &f : fields) {
            const QString bad = Cp1252::firstUnencodable(f.caption);
            if (!bad.isEmpty()) {
                if (problem)
                    *problem = unwritable(bad, QStringLiteral("Feldbezeichnung „%1“").arg(f.caption));
                return false;
            }
            // Captions are always qualified, including the record number's caption.
            put(f.caption, false);
        }
        text += lineEnd;
    }

    std::vector<int> index;
    for (const ExportField &f : fields)
        index.push_back(table.fieldIndex(f.field));
    // The error message names the record by the value of the table's first field; a table without
    // fields gives index -1 and so an empty text.
    const int numberField = table.fieldCount() > 0 ? 0 : -1;
    for (int r = 0; r < view.count(); ++r) {
        for (size_t i = 0; i < fields.size(); ++i) {
            // A field name the table lacks gives index -1, for which ExportFields::text returns an
            // empty text.
            const QString value = ExportFields::text(table, view, r, index[i]);
            const QString bad = Cp1252::firstUnencodable(value);
            if (!bad.isEmpty()) {
                if (problem)
                    *problem = unwritable(bad,
                                          QStringLiteral("Datensatz %1, Feld %2")
                                              .arg(ExportFields::text(table, view, r, numberField), fields[i].caption));
                return false;
            }
            put(value, fields[i].plain);
        }
        text += lineEnd;
    }
    *out = Cp1252::encode(text);
    return true;
}

bool write(const QString &path, const Table &table, const RecordView &view, const std::vector<ExportField> &fields,
           const ExportChoices &choices, QString *error)
{
    QByteArray bytes;
    QString problem;
    if (!render(table, view, fields, choices, &bytes, &problem)) {
        if (error)
            *error = ExportFile::notWritten(path, problem);
        return false;
    }
    return ExportFile::write(path, bytes, error);
}

} // namespace DelimitedWriter
