/*
 * Prints the member list as a table whose columns are as wide as their widest entry. computeLayout
 * scales the 4961 x 7016 design (turned for landscape) to the page and measures every ticked
 * column over the selection. From these it works out the wraps, the row height and the rows per
 * page, running heading and walkRow without a canvas so that they only measure. drawPage repeats
 * heading and walkRow with the canvas and the stored Layout, and ColumnTexts supplies each cell's
 * text. Print::attach recomputes the layout before a page while its flag is set.
 */
#include "printing/MemberList.h"

#include "core/MemberColumns.h"
#include "core/Money.h"
#include "core/Table.h"

namespace MemberList {

namespace {

// Column numbers index MemberColumns::fields(); these four get special handling below.
constexpr int kStrasseColumn = 4;
constexpr int kVornameColumn = 2;
constexpr int kNachnameColumn = 3;
constexpr int kClassColumn = 21;

// Design page units to page units.
int hx(const Layout &l, double d)
{
    // sx and sy are the page size over the design size, so on a page of the design size a design
    // value maps to itself.
    return roundEven(d * l.sx);
}
int vy(const Layout &l, double d)
{
    return roundEven(d * l.sy);
}

bool bold(int column)
{
    return column == kVornameColumn || column == kNachnameColumn;
}

// Walks one row: the taking-part columns at their x; from "Straße" on, a
// column that would start beyond 90 % of the width goes to a new line.
// Returns the y after the wraps.
template<typename Put> int walkRow(const Layout &l, int pageWidth, int y, Put put)
{
    // Rows start at design x 216; wrapped lines start at 400, 108 lower.
    int x = hx(l, 216);
    for (int c = 0; c < kColumns; ++c) {
        // The kDtausColumn column is never printed.
        if (c == kDtausColumn)
            continue;
        // The wrap check runs before each column from Straße on, even for a column that does not
        // take part, so a skipped column can still start a new line.
        if (c >= kStrasseColumn && x > 0.9 * pageWidth) {
            x = hx(l, 400);
            y += vy(l, 108);
        }
        if (l.takesPart[size_t(c)]) {
            put(c, x, y);
            // Only printed columns move x on, by their measured width.
            x += l.widths[size_t(c)];
        }
    }
    return y;
}

// The heading: title between two lines, the column headings, two lines
// below. Returns the baseline of the first member row.
int heading(QSize page, Canvas *canvas, const Source &source, const Layout &l)
{
    const int W = page.width();
    if (canvas) {
        canvas->setFontName(QStringLiteral("Arial"));
        canvas->setFontHeight(vy(l, 100));
        canvas->setTextAlign(Canvas::HAlign::Center, Canvas::VAlign::Top);
        if (!source.title.isEmpty())
            canvas->textOut(roundEven(0.5 * W), vy(l, 183), source.title);
        canvas->setPenWidth(vy(l, 5));
    }
    // The heading's y steps are design units scaled vertically; computeLayout runs them with a
    // null canvas to find y0.
    int y = vy(l, 158);
    if (canvas)
        canvas->line(0, y, hx(l, 8000), y);
    y += vy(l, 151);
    if (canvas)
        canvas->line(0, y, hx(l, 8000), y);
    y += vy(l, 251);
    if (canvas) {
        canvas->setFontName(QStringLiteral("Arial Narrow"));
        canvas->setFontHeight(hx(l, 65));
        canvas->setTextAlign(Canvas::HAlign::Left, Canvas::VAlign::Baseline);
    }
    // Column headings wrap exactly as member rows do.
    y = walkRow(l, W, y, [&](int c, int x, int yy) {
        if (canvas)
            canvas->textOut(x, yy, source.titles.value(c));
    });
    if (canvas) {
        canvas->setFontName(QStringLiteral("Arial"));
        canvas->setPenWidth(vy(l, 2));
    }
    y += vy(l, 65);
    if (canvas)
        canvas->line(0, y, hx(l, 8000), y);
    y += vy(l, 12);
    if (canvas)
        canvas->line(0, y, hx(l, 8000), y);
    y += vy(l, 100);
    if (canvas)
        canvas->setFontHeight(vy(l, 71));
    // Returns the first row's baseline and leaves the row font height (71) set for drawPage.
    return y;
}

} // namespace

ColumnTexts::ColumnTexts(const Source &source)
{
    // Each list column maps to the member table's field, or -1 when the field is absent or there
    // is no table.
    const QStringList &names = MemberColumns::fields();
    for (int c = 0; c < kColumns; ++c)
        m_field[size_t(c)] = source.members ? source.members->fieldIndex(names.at(c)) : -1;
    if (source.classes && source.classes->isActive()) {
        const int fName = source.classes->fieldIndex(u"Name");
        const int fBeitrag = source.classes->fieldIndex(u"Beitrag");
        if (fName >= 0 && fBeitrag >= 0) {
            // insert replaces an existing entry, so walking the rows backwards leaves each name
            // with the amount of its first row.
            for (int i = source.classes->storedRowCount() - 1; i >= 0; --i) {
                // the first class of a name wins, as a look-up would find it
                const RecordRef rec = source.classes->record(source.classes->storedSlot(i));
                m_classAmount.insert(rec.text(fName).toString(), rec.number(fBeitrag));
            }
        }
    }
}

QString ColumnTexts::text(const RecordRef &member, int column) const
{
    const int field = m_field[size_t(column)];
    if (field < 0)
        return QString();
    // The class column shows the name and a space, followed by the class amount and " €" only when
    // the name is a known class.
    if (column == kClassColumn) {
        const QString name = member.text(field).toString();
        const auto it = m_classAmount.constFind(name);
        if (it == m_classAmount.constEnd())
            return name + QLatin1Char(' ');
        return name + QLatin1Char(' ') + Money::formatPlain(it.value(), false) + QStringLiteral(" €");
    }
    const Value v = member.value(field);
    // Money values use Money::format; every other value shows its plain text.
    return v.kind() == Value::Kind::Money ? Money::format(v.rawNumber()) : v.toText();
}

std::array<bool, kColumns> debitListColumns(const std::array<bool, kColumns> &current)
{
    // Only columns 0, 2, 3 and 17 to 21 are switched on; column 16 keeps the caller's choice and
    // every other column goes off.
    std::array<bool, kColumns> out{};
    for (int c : {0, 2, 3, 17, 18, 19, 20, 21})
        out[size_t(c)] = true;
    out[16] = current[16]; // Status
    return out;
}

Layout computeLayout(QSize page, PrintJob::Orientation orientation, Canvas &canvas, const Source &source)
{
    Layout l;
    const double W = page.width(), H = page.height();
    // Landscape divides by the swapped design size.
    if (orientation == PrintJob::Orientation::Portrait) {
        l.sx = W / 4961.0;
        l.sy = H / 7016.0;
    } else {
        l.sx = W / 7016.0;
        l.sy = H / 4961.0;
    }
    l.gap = hx(l, 60);

    canvas.setFontName(QStringLiteral("Arial"));
    canvas.setFontHeight(vy(l, 71));
    const ColumnTexts texts(source);
    if (source.selection && source.selection->isStale())
        source.selection->update();
    const int count = source.selection ? source.selection->count() : 0;
    // Each ticked column is as wide as its widest text over all selected members, measured in that
    // column's weight, plus the gap.
    for (int c = 0; c < kColumns; ++c) {
        if (c == kDtausColumn || !source.ticked[size_t(c)])
            continue;
        canvas.setBold(bold(c));
        int widest = 0;
        for (int i = 0; i < count; ++i)
            widest = std::max(widest, canvas.textWidth(texts.text(source.selection->record(i), c)));
        l.widths[size_t(c)] = widest + l.gap;
        // a column as narrow as the gap of a 600 dpi page holds nothing worth a column
        l.takesPart[size_t(c)] = l.widths[size_t(c)] > 60;
    }
    canvas.setBold(false);

    // heading with no canvas only advances y, which gives the first row's baseline.
    l.y0 = heading(page, nullptr, source, l);
    // Walking one row from y 0 measures how far its wraps push y down; dividing by the scaled 108
    // gives the number of extra lines.
    const int walked = walkRow(l, page.width(), 0, [](int, int, int) {});
    l.wraps = vy(l, 108) > 0 ? walked / vy(l, 108) : 0;
    // A row is 216 design units plus 108 for each wrap; drawPage's steps of 100 and 116 add up to
    // the same 216.
    l.rowHeight = vy(l, 216) + l.wraps * vy(l, 108);
    l.rowsPerPage = 0;
    if (l.rowHeight > 0) {
        // Counts rows while the next row's start stays within 95 % of the height; with y0 1000,
        // rowHeight 200 and H 7016, 1000 + n * 200 <= 6665.2 holds up to n 28, so rowsPerPage
        // becomes 29.
        while (l.y0 + double(l.rowsPerPage) * l.rowHeight <= 0.95 * H)
            ++l.rowsPerPage;
    }
    return l;
}

bool drawPage(int page, QSize pageSize, Canvas &canvas, const Source &source, const Layout &l)
{
    int y = heading(pageSize, &canvas, source, l);
    // later pages follow a changed table, with the layout they were given
    if (source.selection && source.selection->isStale())
        source.selection->update();
    const int count = source.selection ? source.selection->count() : 0;
    const ColumnTexts texts(source);
    const double bottom = 0.95 * pageSize.height();
    canvas.setTextColor(Qt::black);
    // a page too small for one row still shows one member per page
    const int perPage = std::max(1, l.rowsPerPage);
    // Page n starts at member (n - 1) * perPage; page 0 or below starts at the first member.
    int i = std::max(0, page - 1) * perPage;
    // rounding on odd page sizes must not let a page take a row of the next one
    const int end = std::min(count, i + perPage);
    for (; i < end; ++i) {
        const RecordRef member = source.selection->record(i);
        y = walkRow(l, pageSize.width(), y, [&](int c, int x, int yy) {
            canvas.setBold(bold(c));
            canvas.textOut(x, yy, texts.text(member, c));
        });
        canvas.setBold(false);
        y += vy(l, 100);
        canvas.setPenWidth(vy(l, 2));
        canvas.line(0, y, hx(l, 8000), y);
        y += vy(l, 116);
        // A row past the bottom ends the page early; i is advanced by hand because break skips the
        // loop's own increment for the row just drawn.
        if (y > bottom) {
            ++i;
            break;
        }
    }
    // True when this page reached the last member, which makes the job stop.
    return i >= count;
}

int pageCount(const Layout &l, int members)
{
    const int perPage = std::max(1, l.rowsPerPage);
    // Division rounded up, at least 1: 61 members at 29 rows give 3 pages.
    return std::max(1, (members + perPage - 1) / perPage);
}

void followTable(RecordView &view, const Table &members)
{
    // Same steps as MemberChoice::followSelection: order, the filter while one is active, then
    // update.
    view.setOrder(members.indexFieldNames());
    // the table took this filter, so the view takes it too
    view.setFilter(members.filtered() ? members.filter() : QString(), members.filterCaseInsensitive());
    view.update();
}

void Print::attach(PrintJob &job)
{
    job.onDraw = [this, &job](int page, Canvas &canvas) {
        // While *m_flag is true, the layout is measured again before each page from the job's
        // current page size and orientation.
        if (*m_flag)
            m_layout = computeLayout(job.pageSize(), job.orientation(), canvas, m_source);
        const bool last = drawPage(page, job.pageSize(), canvas, m_source, m_layout);
        // The page count is set again after every page from the current selection size, so it
        // follows members added or removed while printing.
        job.setPageCount(pageCount(m_layout, m_source.selection ? m_source.selection->count() : 0));
        if (last)
            job.stop();
    };
}

} // namespace MemberList
