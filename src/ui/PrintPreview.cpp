#include "ui/PrintPreview.h"

#include "core/Prompts.h"
#include "printing/PrintJob.h"
#include "printing/Printers.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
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

} // namespace

PrintPreview::PrintPreview(PrintJob &job, Prompts &prompts, const QString &title, QWidget *parent)
    : QDialog(parent), m_job(job), m_prompts(prompts), m_title(title)
{
    setWindowTitle(QStringLiteral("Druckvorschau"));
    setObjectName(QStringLiteral("PrintPreview"));

    auto *tools = new QHBoxLayout;
    auto *print = toolButton(this, tools, QStringLiteral("Drucken"), "BDrucken");
    auto *pdf = toolButton(this, tools, QStringLiteral("Als PDF speichern"), "BAlsPdf");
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
    m_last = toolButton(this, tools, QStringLiteral(">|"), "BLetzteSeite");
    m_last->setToolTip(QStringLiteral("Letzte Seite"));
    tools->addStretch();
    m_printerLabel = new QLabel(this);
    m_printerLabel->setObjectName(QStringLiteral("LDrucker"));
    tools->addWidget(m_printerLabel);
    auto *close = toolButton(this, tools, QStringLiteral("Schließen"), "BSchliessen");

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

    // one page at a time, fitted to a readable screen width
    const QSize page = m_job.pageSize();
    m_scale = page.width() > 0 ? 760.0 / page.width() : 0.15;
    resize(820, 900);

    {
        QPrinter printer;
        Printers::prepare(printer);
        m_printerLabel->setText(QStringLiteral("Drucker: ") + Printers::label(printer));
    }

    connect(print, &QToolButton::clicked, this, [this]() { this->print(); });
    connect(pdf, &QToolButton::clicked, this, [this]() { saveAsPdf(); });
    connect(m_first, &QToolButton::clicked, this, [this]() { showPage(1); });
    connect(m_previous, &QToolButton::clicked, this, [this]() { previousPage(); });
    connect(m_next, &QToolButton::clicked, this, [this]() { nextPage(); });
    connect(m_last, &QToolButton::clicked, this, [this]() { showPage(m_pageCount); });
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    countPages();
    showPage(1);
}

void PrintPreview::countPages()
{
    // the job learns where it ends only by drawing its pages
    for (int page = 1; !m_job.stopped() && page <= m_job.pageCount(); ++page)
        m_job.renderPage(page, m_scale);
    m_pageCount = std::max(1, m_job.pageCount());
}

void PrintPreview::showPage(int page)
{
    m_page = std::clamp(page, 1, m_pageCount);
    m_image = m_job.renderPage(m_page, m_scale);
    m_view->setPixmap(QPixmap::fromImage(m_image));
    updateControls();
}

void PrintPreview::updateControls()
{
    m_pageLabel->setText(QStringLiteral("Seite %1 von %2").arg(m_page).arg(m_pageCount));
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_pageCount);
    m_last->setEnabled(m_page < m_pageCount);
}

QString PrintPreview::askPdfName()
{
    QString path = m_prompts.saveFileName(QStringLiteral("Als PDF speichern"), QDir::homePath(),
                                          QStringLiteral("PDF-Dateien (*.pdf)"));
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    return path;
}

bool PrintPreview::print()
{
    QPrinter printer;
    Printers::prepare(printer);
    // no printer installed: the pages go into a file the user names
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return saveAsPdf();
    printer.setDocName(m_title);
    QString error;
    const bool ok = m_job.print(printer, &error);
    if (!ok)
        m_prompts.error(error);
    showPage(m_page);
    return ok;
}

bool PrintPreview::saveAsPdf()
{
    const QString path = askPdfName();
    if (path.isEmpty())
        return false;
    QString error;
    const bool ok = m_job.printToPdf(path, m_title, &error);
    if (!ok)
        m_prompts.error(error);
    showPage(m_page);
    return ok;
}
