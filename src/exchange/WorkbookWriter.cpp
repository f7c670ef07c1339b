// glib before Qt: its headers use names Qt defines as macros
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include "exchange/WorkbookWriter.h"

#include "core/Table.h"
#include "exchange/Biff8Workbook.h"
#include "exchange/ExportFields.h"
#include "exchange/ExportFile.h"

#include <QLocale>

namespace WorkbookWriter {

QString sheetName()
{
    return QStringLiteral("Buchung");
}

namespace {

// At most n UTF-16 units, never half a character.
QString cut(const QString &s, int n)
{
    if (s.size() <= n)
        return s;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

} // namespace

bool container(const QByteArray &workbookStream, QByteArray *out, QString *problem)
{
    gsf_init();
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(memory);
    bool ok = ole != nullptr;
    if (ok) {
        GsfOutput *stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
        ok = stream &&
            gsf_output_write(stream, gsize(workbookStream.size()),
                             reinterpret_cast<const guint8 *>(workbookStream.constData()));
        if (stream) {
            ok = gsf_output_close(stream) && ok;
            g_object_unref(stream);
        }
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    if (ok) {
        const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
        *out = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(gsf_output_size(memory)));
    }
    // closing the compound file closed its sink as well
    if (!gsf_output_is_closed(memory))
        gsf_output_close(memory);
    g_object_unref(memory);
    if (!ok && problem)
        *problem = QStringLiteral("Die Arbeitsmappe konnte nicht zusammengestellt werden.");
    return ok;
}

bool render(const Table &table, const RecordView &view, QByteArray *out, QString *problem)
{
    if (view.count() > kMaxRecords) {
        if (problem)
            *problem = QStringLiteral("Ein Excel-Arbeitsblatt nimmt höchstens %1 Datensätze auf, ausgewählt sind %2. "
                                      "Bitte die Auswahl eingrenzen oder als CSV exportieren.")
                           .arg(QLocale(QLocale::German).toString(kMaxRecords),
                                QLocale(QLocale::German).toString(view.count()));
        return false;
    }
    const int columns = std::min(table.fieldCount(), int(Biff8Workbook::kMaxColumns));
    Biff8Workbook book(sheetName());
    for (int c = 0; c < columns; ++c)
        book.addText(0, c, cut(table.fields()[size_t(c)].name, kMaxText));
    for (int r = 0; r < view.count(); ++r) {
        for (int c = 0; c < columns; ++c)
            book.addText(r + 1, c, cut(ExportFields::text(table, view, r, c), kMaxText));
    }
    return container(book.stream(), out, problem);
}

bool write(const QString &path, const Table &table, const RecordView &view, QString *error)
{
    QByteArray bytes;
    QString problem;
    if (!render(table, view, &bytes, &problem)) {
        if (error)
            *error = ExportFile::notWritten(path, problem);
        return false;
    }
    return ExportFile::write(path, bytes, error);
}

} // namespace WorkbookWriter
