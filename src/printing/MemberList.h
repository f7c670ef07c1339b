#pragma once

#include "printing/PrintJob.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class RecordRef;
class RecordView;
class Table;

// The member list: the selected members as a table of the ticked member
// columns, laid out on an A4 design page (4961 x 7016 units, i.e. 600 dpi)
// and scaled to the real page.
namespace MemberList {

constexpr int kColumns = 29; // the member columns; DTAUS (22) is never printed
constexpr int kDtausColumn = 22;

struct Source
{
    const Table *members = nullptr;
    // The selection in its order; up to date when a layout is made.
    RecordView *selection = nullptr;
    const Table *classes = nullptr; // contribution classes, may be null
    QStringList titles; // the 29 member column titles (with the free-field labels)
    std::array<bool, kColumns> ticked{};
    QString title;
};

struct Layout
{
    double sx = 1, sy = 1;
    int gap = 0;
    std::array<int, kColumns> widths{}; // of ticked columns; 0 otherwise
    std::array<bool, kColumns> takesPart{};
    int y0 = 0; // baseline of the first member row
    int wraps = 0; // extra lines of one row
    int rowHeight = 0;
    int rowsPerPage = 0;
};

// The text of one member in one column, as the member table shows it; the
// contribution class with its amount.
class ColumnTexts
{
public:
    explicit ColumnTexts(const Source &source);
    QString text(const RecordRef &member, int column) const;

private:
    std::array<int, kColumns> m_field{};
    QHash<QString, qint64> m_classAmount;
};

// The fields ticked for printing the SEPA debit list: member number, names,
// bank data and class; the rest cleared, "Status" as it was.
std::array<bool, kColumns> debitListColumns(const std::array<bool, kColumns> &current);

// Measures the selection and the heading on the canvas (its font metrics).
Layout computeLayout(QSize page, PrintJob::Orientation orientation, Canvas &canvas, const Source &source);
// Draws page n (from 1) with a layout. True when the selection ends on this page.
bool drawPage(int page, QSize pageSize, Canvas &canvas, const Source &source, const Layout &layout);
// The pages a selection of that many members fills with a layout (at least 1).
int pageCount(const Layout &layout, int members);
// The selection a list prints: the member table's current filter and order,
// read apart from the table's cursor.
void followTable(RecordView &view, const Table &members);

// The list as a print job: lays out while the layout request is set (on
// every page drawn), and stops the job on the page where the members end.
// The job's page count follows the layout, so a list longer than the
// job's first guess of pages is printed whole.
class Print
{
public:
    // layoutRequest: a flag shared by the previews of a run; null keeps one of its own.
    explicit Print(Source source, bool *layoutRequest = nullptr)
        : m_source(std::move(source)), m_flag(layoutRequest ? layoutRequest : &m_ownFlag)
    {
    }
    // Takes the job's drawing events; the job keeps a pointer to this.
    void attach(PrintJob &job);
    void requestLayout() { *m_flag = true; }
    void clearLayoutRequest() { *m_flag = false; }
    bool layoutRequested() const { return *m_flag; }
    const Layout &layout() const { return m_layout; }
    Source &source() { return m_source; }

private:
    Source m_source;
    Layout m_layout;
    bool m_ownFlag = true;
    bool *m_flag;
};

} // namespace MemberList
