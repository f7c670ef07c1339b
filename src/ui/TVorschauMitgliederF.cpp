/*
 * Previews the member list through a view of its own and hands PrintPreview a job whose layout is
 * redone only when a shared flag asks for it. The constructor builds that view, lets it follow the
 * member table, gives it to the list print along with the flag, attaches the print and only then
 * starts the preview. Every button press sets or clears the flag, and closing sets it again.
 */
#include "ui/TVorschauMitgliederF.h"

#include "core/Table.h"

namespace {

PrintPreview::Tools memberListTools()
{
    PrintPreview::Tools t;
    t.last = false; // the page count is known only once the last page has been drawn
    t.zoom = true;
    t.printerSetup = true;
    t.orientation = true;
    t.fit = PrintPreview::Fit::Width;
    return t;
}

} // namespace

// Deferred() keeps the preview from starting inside the base constructor; start() at the end runs
// once the print is attached.
TVorschauMitgliederF::TVorschauMitgliederF(MemberList::Source source, bool &layoutRequest, Prompts &prompts,
                                           PrinterSetup &printer, QWidget *parent)
    : PrintPreview(m_job, prompts, source.title, memberListTools(), &printer, parent, Deferred()),
      m_layoutRequest(layoutRequest)
{
    setObjectName(QStringLiteral("VorschauMitgliederF"));
    // A view of its own, so moving through the list leaves the table's cursor where it is.
    m_selection = std::make_unique<RecordView>(*source.members);
    MemberList::followTable(*m_selection, *source.members);
    // Replaces whatever selection the caller passed.
    source.selection = m_selection.get();
    m_print = std::make_unique<MemberList::Print>(std::move(source), &m_layoutRequest);
    m_print->attach(m_job);
    m_job.setOrientation(PrintJob::Orientation::Portrait);
    m_job.setPageCount(100);
    // Orientation and printer setup change the page, so the list must be laid out again; any other
    // button keeps the current layout.
    buttonPressed = [this](Button b) {
        if (b == Button::Orientation || b == Button::PrinterSetup)
            m_layoutRequest = true;
        else
            m_layoutRequest = false;
    };
    // Called last, after the job has its print, orientation and handler.
    start();
}

TVorschauMitgliederF::~TVorschauMitgliederF() = default;

void TVorschauMitgliederF::done(int result)
{
    // the next preview lays its list out anew
    m_layoutRequest = true;
    PrintPreview::done(result);
}
