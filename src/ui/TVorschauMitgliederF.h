#pragma once

#include "printing/MemberList.h"
#include "printing/PrintJob.h"
#include "ui/PrintPreview.h"

#include <memory>

class RecordView;

// "Druckvorschau" of the member list: the current member selection, read
// through a view of its own (the table's cursor stays where it is), laid out
// whenever the layout request is set. Paging, zooming and printing clear the
// request first and so keep the layout; "Hochformat/Querformat" and the
// printer setup set it, and closing sets it for the next preview.
class TVorschauMitgliederF : public PrintPreview
{
    Q_OBJECT
public:
    // source.selection is ignored: the preview follows the member table's filter and order.
    TVorschauMitgliederF(MemberList::Source source, bool &layoutRequest, Prompts &prompts, PrinterSetup &printer,
                         QWidget *parent = nullptr);
    ~TVorschauMitgliederF() override;

    const MemberList::Layout &layout() const { return m_print->layout(); }
    const PrintJob &job() const { return m_job; }

    void done(int result) override;

private:
    bool &m_layoutRequest;
    std::unique_ptr<RecordView> m_selection;
    PrintJob m_job;
    std::unique_ptr<MemberList::Print> m_print;
};
