#pragma once

#include <QSize>
#include <QString>

#include <vector>

class Canvas;
class PrintJob;
class RecordRef;
class RecordView;
class Table;

// Address labels: a grid of rows x columns per page. Positions and font
// heights are printer pixels of a 600 dpi page and are not scaled.
namespace Labels {

struct Fields
{
    bool id = true, anrede = true, vorname = true, nachname = true, strasse = true, land = true, plz = true, ort = true;
};

struct Line
{
    int dy; // from the label's point
    int height; // font height
    QString text;
};

struct Source
{
    const Table *members = nullptr;
    RecordView *selection = nullptr;
    Fields fields;
    int rows = 6; // 1 to 20
    int columns = 2; // 1 to 3
};

// The lines of one member's label, top to bottom; lines left empty by the
// ticked fields are not listed.
std::vector<Line> labelLines(const Table &members, const RecordRef &member, const Fields &fields);

struct PageOutcome
{
    bool last = false; // no page follows
    int pageCount = 0; // the pages the members fill (at least 1)
};

// Draws page n (from 1). A page beyond the last shows the last one.
PageOutcome drawPage(int page, QSize pageSize, Canvas &canvas, const Source &source);
// The labels as a print job: its page count follows the members (also
// beyond its first guess), and it stops after the last page. The source
// must outlive the job's use.
void attach(PrintJob &job, const Source &source);

} // namespace Labels
