#pragma once

#include "bookkeeping/YearEndSummary.h"
#include "printing/PrintJob.h"
#include "ui/PrintPreview.h"

class Prompts;

namespace YearEndPreview {
// The statement as computed when the preview opens, and the job drawing it.
struct Job
{
    Job(YearEndSummary::Statement statement, const QString &title);
    YearEndSummary::Statement statement;
    PrintJob statementJob;
};
} // namespace YearEndPreview

// "Vorschau des Jahresabschlusses".
class TVorschauJahresabschlussF : private YearEndPreview::Job, public PrintPreview
{
public:
    TVorschauJahresabschlussF(YearEndSummary::Statement statement, const QString &title, Prompts &prompts,
                              QWidget *parent = nullptr);

    PrintJob &printJob() { return statementJob; }
    const YearEndSummary::Statement &content() const { return statement; }
};
