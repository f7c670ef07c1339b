#pragma once

#include <QString>
#include <QStringList>

class QPrinter;

// The printers of the system and the setup every print of the program uses.
namespace Printers {

// Names of the installed printers; empty without a print system or printer.
QStringList installed();
bool anyInstalled();

// 600 dpi, the whole physical page as drawing area (origin at its top-left
// corner), A4 unless the printer says otherwise. Without any installed
// printer the output becomes a PDF file, since printing would fail.
void prepare(QPrinter &printer);
// The same pages into a PDF file, whatever printer is selected.
void prepareForPdf(QPrinter &printer, const QString &fileName);
// What the "Drucker:" label shows: the printer's name, or that PDF output is used.
QString label(const QPrinter &printer);

} // namespace Printers
