// glib before Qt: its headers use names Qt defines as macros
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include "exchange/WorkbookWriter.h"

#include "core/SharedLibrary.h"
#include "core/Table.h"
#include "exchange/Biff8Workbook.h"
#include "exchange/ExportFields.h"
#include "exchange/ExportFile.h"

#include <QLocale>

namespace WorkbookWriter {

// The name of the single sheet in every written workbook.
QString sheetName()
{
    return QStringLiteral("Buchung");
}

namespace {

// At most n UTF-16 units, never half a character.
QString cut(const QString &s, int n)
{
    // n must be at least 1 once the text is longer. With n 5 and a high surrogate at index 4, only
    // 4 units are kept so the pair is not split.
    if (s.size() <= n)
        return s;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

// libgsf's functions (and glib's it brings along), loaded with the first
// workbook written.
struct Gsf
{
    // Pointers to libgsf and glib functions, bound at run time from the shared library.
    decltype(&gsf_init) init;
    decltype(&gsf_output_memory_new) memoryNew;
    decltype(&gsf_output_memory_get_bytes) memoryBytes;
    decltype(&gsf_outfile_msole_new) msoleNew;
    decltype(&gsf_outfile_new_child) newChild;
    decltype(&gsf_output_write) write;
    decltype(&gsf_output_size) size;
    decltype(&gsf_output_close) close;
    decltype(&gsf_output_is_closed) isClosed;
    decltype(&g_object_unref) unref;
};

const Gsf *gsf(QString *error)
{
    static SharedLibrary::Api<Gsf> api(GILDORA_SONAME_GSF, [](SharedLibrary::Binder &b, Gsf &g) {
        GILDORA_BIND(b, g.init, gsf_init);
        GILDORA_BIND(b, g.memoryNew, gsf_output_memory_new);
        GILDORA_BIND(b, g.memoryBytes, gsf_output_memory_get_bytes);
        GILDORA_BIND(b, g.msoleNew, gsf_outfile_msole_new);
        GILDORA_BIND(b, g.newChild, gsf_outfile_new_child);
        GILDORA_BIND(b, g.write, gsf_output_write);
        GILDORA_BIND(b, g.size, gsf_output_size);
        GILDORA_BIND(b, g.close, gsf_output_close);
        GILDORA_BIND(b, g.isClosed, gsf_output_is_closed);
        // found through libgsf's own dependencies
        GILDORA_BIND(b, g.unref, g_object_unref);
        // gsf_init runs once, and only when every symbol was found.
        if (b.ok())
            g.init();
    });
    return api.get(error);
}

} // namespace

// Wraps the stream from Biff8Workbook as the "Workbook" stream of a compound file built in memory;
// if the library cannot be loaded, its reason is appended to the message.
bool container(const QByteArray &workbookStream, QByteArray *out, QString *problem)
{
    QString missing;
    const Gsf *g = gsf(&missing);
    if (!g) {
        if (problem)
            *problem = QStringLiteral("Die Arbeitsmappe konnte nicht zusammengestellt werden. ") + missing;
        return false;
    }
    // plain casts: glib's checked casts (GSF_OUTPUT()) would call into it directly
    GsfOutput *memory = g->memoryNew();
    GsfOutfile *ole = g->msoleNew(memory);
    bool ok = ole != nullptr;
    if (ok) {
        GsfOutput *stream = g->newChild(ole, "Workbook", FALSE);
        ok = stream &&
            g->write(stream, gsize(workbookStream.size()), reinterpret_cast<const guint8 *>(workbookStream.constData()));
        if (stream) {
            // Each close runs even after a failed write, the child before the compound file, so
            // the structure is finished and every object can be released.
            ok = g->close(stream) && ok;
            g->unref(stream);
        }
        ok = g->close(reinterpret_cast<GsfOutput *>(ole)) && ok;
        g->unref(ole);
    }
    if (ok) {
        // The bytes are copied into *out before the memory sink is released, since the buffer
        // belongs to it.
        const guint8 *bytes = g->memoryBytes(reinterpret_cast<GsfOutputMemory *>(memory));
        *out = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(g->size(memory)));
    }
    // closing the compound file closed its sink as well
    if (!g->isClosed(memory))
        g->close(memory);
    g->unref(memory);
    // Failures after loading get one general message, and *out is only set on success.
    if (!ok && problem)
        *problem = QStringLiteral("Die Arbeitsmappe konnte nicht zusammengestellt werden.");
    return ok;
}

bool render(const Table &table, const RecordView &view, QByteArray *out, QString *problem)
{
    // The record limit is checked before any cell is built; the counts are shown with German digit
    // grouping, so 70000 appears as "70.000".
    if (view.count() > kMaxRecords) {
        if (problem)
            *problem = QStringLiteral("Ein Excel-Arbeitsblatt nimmt höchstens %1 Datensätze auf, ausgewählt sind %2. "
                                      "Bitte die Auswahl eingrenzen oder als CSV exportieren.")
                           .arg(QLocale(QLocale::German).toString(kMaxRecords),
                                QLocale(QLocale::German).toString(view.count()));
        return false;
    }
    // Fields beyond the sheet's column limit are left out. Row 0 holds the field names, record r
    // goes to row r + 1, and every text is cut to kMaxText units.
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
        // A render failure is wrapped by ExportFile::notWritten with the path, so the user sees
        // which file was not written.
        if (error)
            *error = ExportFile::notWritten(path, problem);
        return false;
    }
    return ExportFile::write(path, bytes, error);
}

} // namespace WorkbookWriter
