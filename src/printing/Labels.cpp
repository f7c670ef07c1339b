/*
 * Builds address labels from a view of members and draws them page by page in a grid of up to 20
 * rows and 3 columns. labelLines turns the ticked fields of one record into text lines, each with
 * its offset and font height. drawPage places the labels of one page and reports the page count
 * and whether that page was the last. attach wires drawPage into the job's draw callback and
 * updates the job's page count after every page.
 */
#include "printing/Labels.h"

#include "core/Table.h"
#include "printing/PrintJob.h"

#include <algorithm>

namespace Labels {

std::vector<Line> labelLines(const Table &members, const RecordRef &member, const Fields &f)
{
    // A field the table lacks gives empty text; drawPage skips empty lines.
    auto text = [&](const char16_t *name) {
        const int field = members.fieldIndex(QStringView(name));
        return field < 0 ? QString() : member.value(field).toText();
    };
    std::vector<Line> lines;
    // The number line sits 125 above the label's point, in a smaller font (75 against 100).
    if (f.id)
        lines.push_back({-125, 75, text(u"ID")});
    if (f.anrede)
        lines.push_back({0, 100, text(u"Anrede")});
    // The name line appears only when both Vorname and Nachname are ticked.
    if (f.vorname && f.nachname)
        lines.push_back({125, 100, text(u"Vorname") + QLatin1Char(' ') + text(u"Nachname")});
    if (f.strasse)
        lines.push_back({250, 100, text(u"Strasse")});
    // a member without a country gets no lone "-" before the postal code
    if (f.land && f.plz && f.ort && !text(u"Land").isEmpty())
        lines.push_back({400, 100, text(u"Land") + QLatin1Char('-') + text(u"PLZ") + QLatin1Char(' ') + text(u"Ort")});
    else if (f.plz && f.ort)
        lines.push_back({400, 100, text(u"PLZ") + QLatin1Char(' ') + text(u"Ort")});
    return lines;
}

PageOutcome drawPage(int page, QSize pageSize, Canvas &canvas, const Source &source)
{
    const int R = std::clamp(source.rows, 1, 20);
    const int C = std::clamp(source.columns, 1, 3);
    // Labels share 88 % of the height and 90 % of the width; 7016 pixels high with 6 rows gives
    // about 1029 pixels per label.
    const int h = roundEven(0.88 * pageSize.height() / R);
    const int w = roundEven(0.9 * pageSize.width() / C);
    // A stale selection is refreshed first, so count and records match the table.
    if (source.selection && source.selection->isStale())
        source.selection->update();
    const int count = source.selection ? source.selection->count() : 0;
    const int perPage = R * C;

    PageOutcome out;
    // a full last page is the last one: no empty sheet of labels after it
    out.pageCount = std::max(1, (count + perPage - 1) / perPage);
    // A page past the end draws the last page, and page 0 or below draws the first.
    const int shown = std::clamp(page, 1, out.pageCount);
    out.last = page >= out.pageCount;

    canvas.setFontName(QStringLiteral("Arial"));
    canvas.setTextAlign(Canvas::HAlign::Left, Canvas::VAlign::Baseline);
    const int first = (shown - 1) * perPage;
    const int end = std::min(count, first + perPage);
    for (int i = first; i < end; ++i) {
        const int k = i - first;
        // Labels fill a row left to right before moving down; the grid starts at (500, 750).
        const int x = 500 + (k % C) * w;
        const int y = 750 + (k / C) * h;
        for (const Line &line : labelLines(*source.members, source.selection->record(i), source.fields)) {
            if (line.text.isEmpty())
                continue;
            canvas.setFontHeight(line.height);
            canvas.textOut(x, y + line.dy, line.text);
        }
    }
    return out;
}

void attach(PrintJob &job, const Source &source)
{
    job.onDraw = [&job, &source](int page, Canvas &canvas) {
        const PageOutcome o = drawPage(page, job.pageSize(), canvas, source);
        job.setPageCount(o.pageCount);
        if (o.last)
            job.stop();
    };
}

} // namespace Labels
