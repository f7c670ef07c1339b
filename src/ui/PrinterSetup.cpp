#include "ui/PrinterSetup.h"

#include "printing/PrintJob.h"
#include "printing/Printers.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

PrinterSetup::PrinterSetup()
{
    selectDefault();
}

PrinterSetup::~PrinterSetup() = default;

void PrinterSetup::selectDefault()
{
    // a fresh QPrinter is the system's default printer
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Printers::prepare(*m_printer);
}

QString PrinterSetup::label() const
{
    return QStringLiteral("Drucker: ") + Printers::label(*m_printer);
}

bool PrinterSetup::change(QWidget *parent)
{
    bool chosen = false;
    if (dialog) {
        chosen = dialog(*m_printer, parent);
    } else {
        QPrintDialog d(m_printer.get(), parent);
        d.setWindowTitle(QStringLiteral("Drucker einrichten"));
        chosen = d.exec() == QDialog::Accepted;
    }
    // whatever was chosen, the program's pages stay at 600 dpi on the whole sheet
    Printers::prepare(*m_printer);
    return chosen;
}

void PrinterSetup::applyPage(PrintJob &job) const
{
    // from millimetres: Qt's pixel sizes go through whole points, which makes A4 4958 pixels wide, not 4961
    const QSizeF mm = m_printer->pageLayout().pageSize().size(QPageSize::Millimeter);
    const auto pixels = [](double v) { return int(std::lround(v / 25.4 * PrintJob::kDpi)); };
    const QSize size(pixels(mm.width()), pixels(mm.height()));
    job.setPortraitSize(size.width() <= size.height() ? size : size.transposed());
}
