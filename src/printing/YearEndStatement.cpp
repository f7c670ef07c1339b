/*
 * Lays the year-end statement out as one continuous flow and draws only the requested page of it.
 * drawPage replays the whole flow from the top on each call. Flow counts pages as blocks overflow,
 * and its text and lines reach the canvas only while the current page is the wanted one; font
 * settings always pass through. Each block prints a heading, income and expense rows side by side,
 * and their totals. The balances follow the last block.
 */
#include "printing/YearEndStatement.h"

#include "core/Money.h"
#include "printing/Canvas.h"
#include "printing/PrintJob.h"

#include <algorithm>

namespace YearEndStatement {

namespace {

using YearEndSummary::Block;
using YearEndSummary::Statement;

// The flow of the whole statement; only what falls on the wanted page reaches
// the canvas, the font state always does.
class Flow
{
public:
    // Scale factors map design units to the real page. For example, a page 2480 pixels wide gives
    // m_sx = 0.5, so design x 2268 becomes 1134.
    Flow(Canvas &canvas, int wanted, QSize page, const QString &title)
        : m_canvas(canvas), m_wanted(wanted), m_sx(page.width() / 4961.0), m_sy(page.height() / 7016.0), m_title(title)
    {
    }

    int pages() const { return m_page; }
    // The current vertical position in design units, advanced by block and drawPage.
    int y = 0;

    void header()
    {
        font(130, false);
        text(2268, 108, m_title, Canvas::HAlign::Center);
        m_canvas.setPenWidth(vy(11));
        if (on()) {
            m_canvas.line(0, vy(108), hx(5000), vy(108));
            m_canvas.line(0, vy(259), hx(5000), vy(259));
        }
    }
    // m_page starts at 1 and drawPage draws the first header itself, so only later pages come
    // through here.
    void newPage()
    {
        ++m_page;
        header();
    }
    void font(int height, bool underline)
    {
        m_canvas.setFontName(QStringLiteral("Arial"));
        m_canvas.setFontHeight(vy(height));
        m_canvas.setBold(false);
        m_canvas.setUnderline(underline);
    }
    void text(int x, int yy, const QString &s, Canvas::HAlign h = Canvas::HAlign::Left)
    {
        if (!on())
            return;
        m_canvas.setTextAlign(h, Canvas::VAlign::Top);
        m_canvas.textOut(hx(x), vy(yy), s);
    }

private:
    // Every drawing call checks this, which is how one full layout pass draws a single page.
    bool on() const { return m_page == m_wanted; }
    int hx(double d) const { return roundEven(d * m_sx); }
    int vy(double d) const { return roundEven(d * m_sy); }

    Canvas &m_canvas;
    int m_wanted;
    double m_sx, m_sy;
    QString m_title;
    int m_page = 1;
};

QString number(qint64 amount)
{
    return Money::format(amount);
}

void block(Flow &f, const Statement &s, const Block &b)
{
    // The heading is skipped below 6048. The first row will then exceed 5820 and start a new page
    // that repeats the heading.
    if (f.y <= 6048) {
        f.font(120, true);
        f.text(200, f.y, YearEndSummary::heading(s, b));
    }
    f.y += 194;
    f.font(86, false);
    qint64 incomeTotal = 0, expenseTotal = 0;
    // The longer list sets the row count. With 3 incomes and 5 expenses there are 5 rows, and the
    // income column stays blank in the last 2.
    const size_t rows = std::max(b.income.size(), b.expense.size());
    for (size_t i = 0; i < rows; ++i) {
        // The first row breaks earlier than the rest. The continuation heading is used only when
        // earlier rows of this block already stand on the previous page.
        if (f.y > (i == 0 ? 5820 : 6048)) {
            f.newPage();
            f.y = 378;
            f.font(119, true);
            f.text(432, f.y, i > 0 ? YearEndSummary::continuationHeading(s, b) : YearEndSummary::heading(s, b));
            f.y += 194;
            f.font(86, false);
        }
        if (i < b.income.size()) {
            f.text(432, f.y, b.income[i].name);
            f.text(2160, f.y, number(b.income[i].sum), Canvas::HAlign::Right);
            incomeTotal += b.income[i].sum;
        }
        if (i < b.expense.size()) {
            f.text(2376, f.y, b.expense[i].name);
            // Expenses are shown negated, and expenseTotal sums them negated as well.
            f.text(4104, f.y, number(-b.expense[i].sum), Canvas::HAlign::Right);
            expenseTotal -= b.expense[i].sum;
        }
        f.y += 86;
    }
    f.y += 54;
    f.text(1728, f.y, QStringLiteral("Summe Einnahmen: ") + number(incomeTotal), Canvas::HAlign::Right);
    f.text(3888, f.y, QStringLiteral("Summe Ausgaben: ") + number(expenseTotal), Canvas::HAlign::Right);
    f.y += 324;
}

} // namespace

// The balances are placed after the blocks without any page-break check.
int drawPage(int page, QSize pageSize, Canvas &canvas, const Statement &statement, const QString &title)
{
    Flow f(canvas, page, pageSize, title);
    f.header();
    f.y = 376;
    for (const Block &b : statement.blocks)
        block(f, statement, b);
    // the balances follow the last block on its page
    f.y += 100;
    for (const YearEndSummary::Balance &b : statement.balances) {
        f.text(300, f.y, QStringLiteral("Saldo ") + b.account + QStringLiteral(": ") + Money::format(b.amount));
        f.y += 100;
    }
    return f.pages();
}

void attach(PrintJob &job, const Statement &statement, const QString &title)
{
    // The job and the statement are captured by reference and the title by value. Every call
    // recomputes the page count, and the job stops once the drawn page reaches it.
    job.onDraw = [&job, &statement, title](int page, Canvas &canvas) {
        const int pages = drawPage(page, job.pageSize(), canvas, statement, title);
        job.setPageCount(pages);
        if (page >= pages)
            job.stop();
    };
}

} // namespace YearEndStatement
