/*
 * Previews a year-end statement: the statement is moved into Job, drawn onto statementJob under
 * the title, and Job, as the first base, is complete before PrintPreview receives the job.
 */
#include "ui/TVorschauJahresabschlussF.h"

#include "printing/YearEndStatement.h"

YearEndPreview::Job::Job(YearEndSummary::Statement s, const QString &title) : statement(std::move(s))
{
    statementJob.setPageCount(100);
    // attach is handed the member, not the parameter, which was moved from; the member lives as
    // long as the window.
    YearEndStatement::attach(statementJob, statement, title);
}

TVorschauJahresabschlussF::TVorschauJahresabschlussF(YearEndSummary::Statement s, const QString &title,
                                                     Prompts &prompts, QWidget *parent)
    : YearEndPreview::Job(std::move(s), title), PrintPreview(statementJob, prompts, title, parent)
{
    setObjectName(QStringLiteral("VorschauJahresabschlussF"));
    setWindowTitle(QStringLiteral("Vorschau des Jahresabschlusses"));
}
