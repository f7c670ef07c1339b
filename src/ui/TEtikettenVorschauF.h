#pragma once

#include "printing/Labels.h"
#include "printing/PrintJob.h"
#include "ui/PrintPreview.h"

#include <memory>

class RecordView;

// The label preview ("Etikettendruck"): the members of the member table as
// it is filtered and ordered, read through a view of its own, shown a whole
// page at a time.
class TEtikettenVorschauF : public PrintPreview
{
    Q_OBJECT
public:
    // source.selection is ignored: the preview follows the member table.
    TEtikettenVorschauF(Labels::Source source, Prompts &prompts, PrinterSetup &printer, QWidget *parent = nullptr);
    ~TEtikettenVorschauF() override;

    const PrintJob &job() const { return m_job; }

private:
    std::unique_ptr<RecordView> m_selection;
    Labels::Source m_source;
    PrintJob m_job;
};
