/*
 * Sets up QPrinter objects for the program's 600-dpi full-page drawing and names the output target
 * for the dialog label. prepare() switches to PDF output when no printer is installed, and
 * prepareForPdf() always does; both finish with the shared resolution and margin setup.
 */
#include "printing/Printers.h"

#include "printing/PrintJob.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace Printers {

QStringList installed()
{
    return QPrinterInfo::availablePrinterNames();
}

bool anyInstalled()
{
    return !installed().isEmpty();
}

static void common(QPrinter &printer)
{
    // every layout of the program is given in pixels of a 600 dpi page
    printer.setResolution(PrintJob::kDpi);
    // With full page and zero margins the drawing origin is the sheet's physical top-left corner.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void prepare(QPrinter &printer)
{
    // PDF output is forced only when no printer exists; only PDF output is set to A4, while a
    // native printer keeps its own page size.
    if (!anyInstalled() && printer.outputFormat() != QPrinter::PdfFormat)
        printer.setOutputFormat(QPrinter::PdfFormat);
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setPageSize(QPageSize(QPageSize::A4));
    common(printer);
}

void prepareForPdf(QPrinter &printer, const QString &fileName)
{
    // set explicitly: once a printer is installed, native printing is the default
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    common(printer);
}

QString label(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return anyInstalled() ? QStringLiteral("PDF-Datei") : QStringLiteral("PDF-Datei (kein Drucker installiert)");
    const QString name = printer.printerName();
    // A printer with an empty name is shown as the default printer.
    return name.isEmpty() ? QStringLiteral("Standarddrucker") : name;
}

} // namespace Printers
