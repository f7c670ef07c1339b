/*
 * Sets up the label print preview. The member table is read through a RecordView owned by this
 * window, which is made to follow the table's filter and order. That view takes the place of the
 * selection in the label source. The job is set to portrait and given the labels before the
 * preview is started.
 */
#include "ui/TEtikettenVorschauF.h"

#include "core/Table.h"
#include "printing/MemberList.h"

namespace {

PrintPreview::Tools labelTools()
{
    PrintPreview::Tools t;
    t.last = false;
    t.zoom = true;
    t.printerSetup = true;
    t.orientation = false; // labels are laid out on a portrait sheet
    t.fit = PrintPreview::Fit::WholePage;
    return t;
}

} // namespace

TEtikettenVorschauF::TEtikettenVorschauF(Labels::Source source, Prompts &prompts, PrinterSetup &printer,
                                         QWidget *parent)
    : PrintPreview(m_job, prompts, QStringLiteral("Etikettendruck"), labelTools(), &printer, parent, Deferred()),
      m_source(std::move(source))
{
    setObjectName(QStringLiteral("EtikettenVorschauF"));
    setWindowTitle(QStringLiteral("Etikettendruck"));
    m_selection = std::make_unique<RecordView>(*m_source.members);
    MemberList::followTable(*m_selection, *m_source.members);
    // Any selection the caller passed is replaced by this window's own view.
    m_source.selection = m_selection.get();
    m_job.setOrientation(PrintJob::Orientation::Portrait);
    m_job.setPageCount(100);
    Labels::attach(m_job, m_source);
    start();
}

TEtikettenVorschauF::~TEtikettenVorschauF() = default;
