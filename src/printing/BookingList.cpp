/*
 * Lays out and draws the printed booking list. computeLayout scales the design page to the real
 * page, measures each ticked column and works out how many rows fit on a page. drawPage then draws
 * one page's share of the view with that same geometry, and Print::attach ties both to a print
 * job. walkRow is the only code that places cells and wraps long rows, so measuring, the header
 * and the drawn rows all agree on where a row ends.
 */
#include "printing/BookingList.h"

#include "bookkeeping/BookingEvaluation.h"
#include "core/Money.h"
#include "core/Table.h"
#include "core/ValueText.h"

#include <algorithm>

namespace BookingList {

namespace {

// Lowest baseline in design units that a row may start on; rowsPerPage counts only the rows whose
// baseline stays at or above it.
constexpr int kBottom = 6300;

// Design units to page units, horizontally with sx here and vertically with sy in vy, rounded
// through roundEven; sx 0.5 turns 250 into 125.
int hx(const Layout &l, double d)
{
    return roundEven(d * l.sx);
}
int vy(const Layout &l, double d)
{
    return roundEven(d * l.sy);
}

// One row: the ticked columns side by side from x = 250; after each of the
// first seven columns a row that has passed 4104 goes on at 324 one line lower.
// Returns the y after the wraps.
template<typename Put> int walkRow(const Layout &l, const std::array<bool, kColumns> &ticked, int y, Put put)
{
    int x = hx(l, 250);
    for (int c = 0; c < kColumns; ++c) {
        if (ticked[size_t(c)]) {
            put(c, x, y);
            x += l.widths[size_t(c)];
        }
        // The wrap test also runs after unticked columns, but not after the last column, since
        // nothing follows it on the row.
        if (c < kColumns - 1 && x > hx(l, 4104)) {
            x = hx(l, 324);
            y += vy(l, 108);
        }
    }
    return y;
}

// Title between two rules, the column headings, two rules below. Returns the
// baseline of the first row.
int header(Canvas *canvas, const Source &source, const Layout &l)
{
    // canvas is null when computeLayout only measures; the returned y is the same either way,
    // because only walkRow and the fixed offsets move it.
    if (canvas) {
        canvas->setFontName(QStringLiteral("Arial"));
        canvas->setFontHeight(vy(l, 130));
        canvas->setBold(false);
        canvas->setUnderline(false);
        canvas->setTextAlign(Canvas::HAlign::Center, Canvas::VAlign::Top);
        canvas->textOut(hx(l, 2200), vy(l, 108), source.title);
        canvas->setPenWidth(vy(l, 5));
        canvas->line(0, vy(l, 108), hx(l, 5000), vy(l, 108));
        canvas->line(0, vy(l, 108 + 151), hx(l, 5000), vy(l, 108 + 151));
        canvas->setFontName(QStringLiteral("Arial Narrow"));
        canvas->setFontHeight(vy(l, 80));
        canvas->setTextAlign(Canvas::HAlign::Left, Canvas::VAlign::Baseline);
    }
    // Headings go through walkRow with the measured widths, so the heading row wraps exactly where
    // the data rows will.
    int y = walkRow(l, source.ticked, vy(l, 367), [&](int c, int x, int yy) {
        if (canvas)
            canvas->textOut(x, yy, headings().at(c));
    });
    if (canvas) {
        canvas->setFontName(QStringLiteral("Arial"));
        canvas->setPenWidth(vy(l, 2));
        canvas->line(0, y + vy(l, 65), hx(l, 5000), y + vy(l, 65));
        canvas->line(0, y + vy(l, 77), hx(l, 5000), y + vy(l, 77));
        canvas->setFontHeight(vy(l, 71));
    }
    return y + vy(l, 177);
}

} // namespace

const QStringList &fields()
{
    static const QStringList f = {
        QStringLiteral("Buchungsnummer"), QStringLiteral("Datum"),         QStringLiteral("Empfaenger/Absender"),
        QStringLiteral("Buchungstext"),   QStringLiteral("SollHaben"),     QStringLiteral("Betrag"),
        QStringLiteral("Kategorie"),      QStringLiteral("Bestandskonto"),
    };
    return f;
}

const QStringList &headings()
{
    static const QStringList h = {
        QStringLiteral("Nr."),          QStringLiteral("Datum"),         QStringLiteral("Empfänger/Absender"),
        QStringLiteral("Buchungstext"), QStringLiteral("E/A"),           QStringLiteral("Betrag"),
        QStringLiteral("Kategorie"),    QStringLiteral("Bestandskonto"),
    };
    return h;
}

// For k = 0, 1, … each trimmed name is compared, ignoring case, with column k's field name,
// heading and caption, and the first matching column wins. Repeated names tick one column; an
// empty list ticks nothing and succeeds. On an unknown name *ticked is left as it was.
bool columnsOf(const QStringList &fieldNames, std::array<bool, kColumns> *ticked, QString *error)
{
    std::array<bool, kColumns> out{};
    for (const QString &name : fieldNames) {
        // the field name, or the column's heading or check-box caption
        static const QStringList captions = {
            QStringLiteral("Buchungsnr."),  QStringLiteral("Datum"),         QStringLiteral("Empfänger"),
            QStringLiteral("Buchungstext"), QStringLiteral("Soll/Haben"),    QStringLiteral("Betrag"),
            QStringLiteral("Kategorie"),    QStringLiteral("Bestandskonto"),
        };
        int c = -1;
        for (int k = 0; k < kColumns && c < 0; ++k) {
            for (const QStringList *names : {&fields(), &headings(), &captions}) {
                if (names->at(k).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                    c = k;
            }
        }
        if (c < 0) {
            if (error)
                *error = QStringLiteral("Unbekanntes Buchungsfeld „%1“; möglich: %2")
                             .arg(name.trimmed(), fields().join(QLatin1Char(',')));
            return false;
        }
        out[size_t(c)] = true;
    }
    *ticked = out;
    return true;
}

Layout computeLayout(QSize page, Canvas &canvas, const Source &source)
{
    Layout l;
    // A page 2480 units wide gives sx = 0.5.
    l.sx = page.width() / 4961.0;
    l.sy = page.height() / 7016.0;
    if (source.view && source.view->isStale())
        source.view->update();
    // Without a view there are no rows, and without a bookings table every field index is -1, so
    // each column is then measured by its heading alone.
    const int count = source.view ? source.view->count() : 0;
    std::array<int, kColumns> field{};
    for (int c = 0; c < kColumns; ++c)
        field[size_t(c)] = source.bookings ? source.bookings->fieldIndex(fields().at(c)) : -1;

    canvas.setBold(false);
    canvas.setUnderline(false);
    for (int c = 0; c < kColumns; ++c) {
        if (!source.ticked[size_t(c)])
            continue;
        canvas.setFontName(QStringLiteral("Arial Narrow"));
        canvas.setFontHeight(vy(l, 80));
        // A column is as wide as its widest text, either the heading in the heading font or any
        // view value in the row font, plus a gap of 60 design units. Unticked columns keep width
        // 0.
        int widest = canvas.textWidth(headings().at(c));
        canvas.setFontName(QStringLiteral("Arial"));
        canvas.setFontHeight(vy(l, 71));
        if (field[size_t(c)] >= 0) {
            for (int i = 0; i < count; ++i)
                widest = std::max(widest,
                                  canvas.textWidth(ValueText::display(source.view->record(i).value(field[size_t(c)]))));
        }
        l.widths[size_t(c)] = widest + hx(l, 60);
    }

    // Walking a row from y = 0 returns only the wrap offset, so dividing it by one line height
    // gives each row's continuation lines. The guard avoids dividing by zero.
    l.wraps = vy(l, 108) > 0 ? walkRow(l, source.ticked, 0, [](int, int, int) {}) / vy(l, 108) : 0;
    l.y0 = header(nullptr, source, l);
    // a row that wraps takes its continuation lines along: the rows a page
    // holds are counted with them, so no booking falls between two pages
    l.rowStep = vy(l, 216) + l.wraps * vy(l, 108);
    l.rowsPerPage = 0;
    // Counts every n from 0 whose baseline y0 + n * rowStep stays within kBottom. With sy = 1, no
    // wraps and y0 = 367 + 177 = 544, that is n = 0..26, so 27 rows.
    while (l.y0 + qint64(l.rowsPerPage) * l.rowStep <= vy(l, kBottom))
        ++l.rowsPerPage;
    l.rowsPerPage = std::max(1, l.rowsPerPage);
    // The sum covers the whole view and is drawn only on the last page.
    l.balance = source.bookings && source.view ? BookingEvaluation::balance(*source.bookings, *source.view) : 0;
    return l;
}

bool drawPage(int page, QSize pageSize, Canvas &canvas, const Source &source, const Layout &l)
{
    Q_UNUSED(pageSize);
    int y = header(&canvas, source, l);
    if (source.view && source.view->isStale())
        source.view->update();
    const int count = source.view ? source.view->count() : 0;
    // Pages count from 1; page 0 or below draws the rows of page 1.
    const int first = std::max(0, page - 1) * l.rowsPerPage;
    const int end = std::min(count, first + l.rowsPerPage);
    std::array<int, kColumns> field{};
    for (int c = 0; c < kColumns; ++c)
        field[size_t(c)] = source.bookings ? source.bookings->fieldIndex(fields().at(c)) : -1;
    canvas.setTextAlign(Canvas::HAlign::Left, Canvas::VAlign::Baseline);
    for (int i = first; i < end; ++i) {
        const RecordRef booking = source.view->record(i);
        y = walkRow(l, source.ticked, y, [&](int c, int x, int yy) {
            if (field[size_t(c)] >= 0)
                canvas.textOut(x, yy, ValueText::display(booking.value(field[size_t(c)])));
        });
        // 100 down to the rule, then 116 on to the next baseline: 216 in all, the same step
        // computeLayout counted with.
        y += vy(l, 100);
        canvas.line(0, y, hx(l, 5000), y);
        y += vy(l, 116);
    }
    // More bookings follow, so no sum is drawn. An empty view reaches the sum on page 1.
    if (end < count)
        return false;
    canvas.textOut(hx(l, 250), y, QStringLiteral("Summe: ") + Money::format(l.balance));
    return true;
}

void Print::attach(PrintJob &job)
{
    // The lambda keeps this and job by reference. The layout is measured once, with the metrics of
    // the first page's canvas, and reused for every later page.
    job.onDraw = [this, &job](int page, Canvas &canvas) {
        if (!m_laidOut) {
            m_layout = computeLayout(job.pageSize(), canvas, m_source);
            m_laidOut = true;
        }
        if (drawPage(page, job.pageSize(), canvas, m_source, m_layout)) {
            // The page count is known only once the sum has been drawn.
            job.stop();
            job.setPageCount(page);
        }
    };
}

} // namespace BookingList
