/*
 * A dialog that shows a PrintJob page by page as a scaled image, with print, PDF export and close
 * buttons. Tools decides whether it also offers printer setup, last page, zoom and orientation.
 * Page layout comes from a PrinterSetup that is either passed in or owned by the dialog, and it is
 * applied to the job before pages are drawn. showPage renders at m_scale and takes the page count
 * the job reports after drawing. While m_fitted holds, the scale follows the window, refitted by a
 * single-shot timer after resizes; manual zoom ends fitting.
 */
#include "ui/PrintPreview.h"

#include "core/Prompts.h"
#include "printing/PrintJob.h"
#include "printing/Printers.h"
#include "ui/PrinterSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QToolButton *toolButton(QWidget *parent, QHBoxLayout *row, const QString &text, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(b);
    return b;
}

// Zoom multiplies or divides the scale by 1.25 and keeps it between 4% and 100% of printer size.
// At 0.9, zooming in gives 1.125, which is clamped to 1.0.
constexpr double kZoomStep = 1.25;
constexpr double kSmallest = 0.04;
constexpr double kLargest = 1.0; // printer size

} // namespace

// Uses the default tools and a printer setup of its own, and shows the first page at once.
PrintPreview::PrintPreview(PrintJob &job, Prompts &prompts, const QString &title, QWidget *parent)
    : PrintPreview(job, prompts, title, Tools(), nullptr, parent)
{
}

PrintPreview::PrintPreview(PrintJob &job, Prompts &prompts, const QString &title, const Tools &tools,
                           PrinterSetup *printer, QWidget *parent)
    : PrintPreview(job, prompts, title, tools, printer, parent, Deferred())
{
    start();
}

// The Deferred variant builds the window but draws nothing; the caller must call start() itself.
PrintPreview::PrintPreview(PrintJob &job, Prompts &prompts, const QString &title, const Tools &tools,
                           PrinterSetup *printer, QWidget *parent, Deferred)
    : QDialog(parent), m_job(job), m_prompts(prompts), m_title(title), m_tools(tools), m_printer(printer)
{
    // Without a given PrinterSetup the dialog owns one, so m_printer is never null afterwards.
    if (!m_printer) {
        m_ownPrinter = std::make_unique<PrinterSetup>();
        m_printer = m_ownPrinter.get();
    }
    build();
}

PrintPreview::~PrintPreview() = default;

void PrintPreview::build()
{
    setWindowTitle(QStringLiteral("Druckvorschau"));
    setObjectName(QStringLiteral("PrintPreview"));

    auto *tools = new QHBoxLayout;
    auto *print = toolButton(this, tools, QStringLiteral("Drucken"), "BDrucken");
    auto *pdf = toolButton(this, tools, QStringLiteral("Als PDF speichern"), "BAlsPdf");
    QToolButton *setup = nullptr;
    if (m_tools.printerSetup) {
        setup = toolButton(this, tools, QStringLiteral("Drucker einrichten"), "BDruckerEinrichten");
        setup->setToolTip(QStringLiteral("Drucker auswählen und einrichten"));
    }
    tools->addSpacing(16);
    m_first = toolButton(this, tools, QStringLiteral("|<"), "BErsteSeite");
    m_first->setToolTip(QStringLiteral("Erste Seite"));
    m_previous = toolButton(this, tools, QStringLiteral("<"), "BVorigeSeite");
    m_previous->setToolTip(QStringLiteral("Vorige Seite"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("LSeite"));
    tools->addWidget(m_pageLabel);
    m_next = toolButton(this, tools, QStringLiteral(">"), "BNaechsteSeite");
    m_next->setToolTip(QStringLiteral("Nächste Seite"));
    if (m_tools.last) {
        m_last = toolButton(this, tools, QStringLiteral(">|"), "BLetzteSeite");
        m_last->setToolTip(QStringLiteral("Letzte Seite"));
    }
    QToolButton *zoomOut = nullptr, *zoomIn = nullptr;
    if (m_tools.zoom) {
        tools->addSpacing(16);
        zoomOut = toolButton(this, tools, QStringLiteral("−"), "BVerkleinern");
        zoomOut->setToolTip(QStringLiteral("Verkleinern"));
        zoomIn = toolButton(this, tools, QStringLiteral("+"), "BVergroessern");
        zoomIn->setToolTip(QStringLiteral("Vergrößern"));
    }
    if (m_tools.orientation) {
        tools->addSpacing(16);
        m_orientation = toolButton(this, tools, QStringLiteral("Hochformat/Querformat"), "BHochQuer");
    }
    tools->addStretch();
    auto *close = toolButton(this, tools, QStringLiteral("Schließen"), "BSchliessen");
    // below the page, so that the tools fit a narrow window
    m_printerLabel = new QLabel(this);
    m_printerLabel->setObjectName(QStringLiteral("LDrucker"));

    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("Seite"));
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_printerLabel);
    // Whole-page fitting gets a narrower starting window than width fitting.
    resize(m_tools.fit == Fit::WholePage ? 720 : 820, 900);

    // a window being resized is refitted once it has settled
    m_refit = new QTimer(this);
    m_refit->setSingleShot(true);
    m_refit->setInterval(60);
    // Refitting happens only while the scale is fitted. The page is drawn again only when the
    // scale actually changed.
    connect(m_refit, &QTimer::timeout, this, [this]() {
        if (!m_fitted)
            return;
        const double before = m_scale;
        fit();
        if (m_scale != before)
            showPage(m_page);
    });

    m_printerLabel->setText(m_printer->label());

    connect(print, &QToolButton::clicked, this, [this]() { this->print(); });
    connect(pdf, &QToolButton::clicked, this, [this]() { saveAsPdf(); });
    if (setup)
        connect(setup, &QToolButton::clicked, this, [this]() { setupPrinter(); });
    connect(m_first, &QToolButton::clicked, this, [this]() {
        press(Button::First);
        showPage(1);
    });
    connect(m_previous, &QToolButton::clicked, this, [this]() { previousPage(); });
    connect(m_next, &QToolButton::clicked, this, [this]() { nextPage(); });
    if (m_last) {
        connect(m_last, &QToolButton::clicked, this, [this]() {
            press(Button::Last);
            showPage(m_pageCount);
        });
    }
    if (zoomOut) {
        connect(zoomOut, &QToolButton::clicked, this, [this]() { this->zoomOut(); });
        connect(zoomIn, &QToolButton::clicked, this, [this]() { this->zoomIn(); });
    }
    if (m_orientation)
        connect(m_orientation, &QToolButton::clicked, this, [this]() { switchOrientation(); });
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
}

void PrintPreview::start()
{
    // The page layout is applied before fit(), because fit() reads the job's page size.
    m_printer->applyPage(m_job);
    fit();
    showPage(1);
}

void PrintPreview::press(Button b)
{
    if (buttonPressed)
        buttonPressed(b);
}

// Width fitting divides the room by the page width; whole-page fitting takes the smaller of the
// width and height ratios. For an 800x600 viewport, the room is 776x576. With a 2480x3508 page,
// width gives 0.313 and height 0.164, so whole-page uses 0.164. An empty page size leaves the
// scale unchanged.
void PrintPreview::fit()
{
    const QSize page = m_job.pageSize();
    if (page.isEmpty())
        return;
    // before the window is laid out its viewport is not yet its final size
    QSize room = m_scroll->viewport()->size();
    if (!isVisible())
        room = size() - QSize(40, 80);
    room -= QSize(24, 24);
    double s = double(room.width()) / page.width();
    if (m_tools.fit == Fit::WholePage)
        s = std::min(s, double(room.height()) / page.height());
    setScale(s);
}

void PrintPreview::setScale(double scale)
{
    m_scale = std::clamp(scale, kSmallest, kLargest);
}

void PrintPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Each resize restarts the 60 ms timer, so the refit runs once after resizing stops.
    if (m_fitted && m_refit)
        m_refit->start();
}

void PrintPreview::showPage(int page)
{
    // The page is first clamped against the old count and checked again after drawing, because the
    // job knows its count only then. If the old count was 3 and page 5 is asked for, page 3 is
    // drawn. If the job then reports 2 pages, page 2 is drawn again.
    m_page = std::clamp(page, 1, std::max(1, m_pageCount));
    m_image = m_job.renderPage(m_page, m_scale);
    // the job knows its pages once it has drawn one
    m_pageCount = std::max(1, m_job.pageCount());
    if (m_page > m_pageCount) {
        m_page = m_pageCount;
        m_image = m_job.renderPage(m_page, m_scale);
    }
    m_view->setPixmap(QPixmap::fromImage(m_image));
    updateControls();
}

void PrintPreview::nextPage()
{
    press(Button::Next);
    showPage(m_page + 1);
}

void PrintPreview::previousPage()
{
    press(Button::Previous);
    showPage(m_page - 1);
}

void PrintPreview::zoomIn()
{
    press(Button::ZoomIn);
    // Zooming ends fitting, so later resizes, printer changes and orientation switches keep the
    // chosen scale.
    m_fitted = false;
    setScale(m_scale * kZoomStep);
    showPage(m_page);
}

void PrintPreview::zoomOut()
{
    press(Button::ZoomOut);
    m_fitted = false;
    setScale(m_scale / kZoomStep);
    showPage(m_page);
}

void PrintPreview::switchOrientation()
{
    press(Button::Orientation);
    m_job.setOrientation(m_job.orientation() == PrintJob::Orientation::Portrait ? PrintJob::Orientation::Landscape
                                                                                : PrintJob::Orientation::Portrait);
    // the pages are drawn anew from the first, with the job's first guess of pages
    m_job.restart();
    // The count read right after restart is only the job's guess; showPage corrects it once page 1
    // is drawn.
    m_pageCount = m_job.pageCount();
    if (m_fitted)
        fit();
    showPage(1);
}

void PrintPreview::setupPrinter()
{
    press(Button::PrinterSetup);
    // The changed page layout goes to the job, and the label and page are refreshed whether or not
    // anything was changed.
    m_printer->change(this);
    m_printer->applyPage(m_job);
    m_printerLabel->setText(m_printer->label());
    if (m_fitted)
        fit();
    showPage(m_page);
}

void PrintPreview::updateControls()
{
    m_pageLabel->setText(QStringLiteral("Seite %1 von %2").arg(m_page).arg(m_pageCount));
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_pageCount);
    if (m_last)
        m_last->setEnabled(m_page < m_pageCount);
}

QString PrintPreview::askPdfName()
{
    QString path = m_prompts.saveFileName(QStringLiteral("Als PDF speichern"), QDir::homePath(),
                                          QStringLiteral("PDF-Dateien (*.pdf)"));
    // ".pdf" is added only when the name has no suffix: "bericht" becomes "bericht.pdf", while
    // "bericht.txt" stays as it is.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    return path;
}

bool PrintPreview::print()
{
    press(Button::Print);
    QPrinter &printer = m_printer->printer();
    Printers::prepare(printer);
    QString error;
    bool ok = false;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // no printer installed (or a file chosen as printer): the pages go into a PDF file
        QString path = printer.outputFileName();
        if (path.isEmpty())
            path = askPdfName();
        // A cancelled file dialog returns false without an error message.
        if (path.isEmpty())
            return false;
        ok = m_job.printToPdf(path, m_title, &error);
        // As in saveAsPdf, the printer's page layout is applied again after the PDF has been
        // written.
        m_printer->applyPage(m_job);
    } else {
        printer.setDocName(m_title);
        ok = m_job.print(printer, &error);
    }
    // Any error text from the job is shown, and the current page is redrawn whether printing
    // succeeded or not.
    if (!ok)
        m_prompts.error(error);
    showPage(m_page);
    return ok;
}

bool PrintPreview::saveAsPdf()
{
    press(Button::SavePdf);
    const QString path = askPdfName();
    if (path.isEmpty())
        return false;
    QString error;
    const bool ok = m_job.printToPdf(path, m_title, &error);
    if (!ok)
        m_prompts.error(error);
    // the preview goes on with the selected printer's page, not the PDF's A4
    m_printer->applyPage(m_job);
    showPage(m_page);
    return ok;
}
