#pragma once

#include "bookkeeping/YearEndSummary.h"

#include <QSize>
#include <QString>

class Canvas;
class PrintJob;

// The year-end statement ("Vorschau des Jahresabschlusses"): one flow of
// period blocks broken into pages, the stock-account balances at its end.
// Laid out on an A4 design page (4961 x 7016 units, i.e. 600 dpi) and scaled
// to the real page.
namespace YearEndStatement {

// Draws page n (from 1) of the flow; returns how many pages the flow takes.
// A page beyond the flow stays empty.
int drawPage(int page, QSize pageSize, Canvas &canvas, const YearEndSummary::Statement &statement,
             const QString &title);

// The statement as a print job: each page drawn tells the job the page count
// and stops it on the last page. The statement must outlive the job's use.
void attach(PrintJob &job, const YearEndSummary::Statement &statement, const QString &title);

} // namespace YearEndStatement
