#pragma once

#include "printing/PrintJob.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

class Canvas;
class RecordView;
class Table;

// The booking list ("Buchungen drucken"): the bookings of a view, one row
// each, in the ticked columns, and their balance. Laid out on an A4 design
// page (4961 x 7016 units, i.e. 600 dpi) and scaled to the real page.
namespace BookingList {

constexpr int kColumns = 8;

// The booking fields of the columns, in column order.
const QStringList &fields();
// "Nr.", "Datum", "Empfänger/Absender", "Buchungstext", "E/A", "Betrag", "Kategorie", "Bestandskonto"
const QStringList &headings();
// The columns of the given booking field names (any case; a column's heading
// or its check-box caption in the print dialog also names it). False with a
// German message naming an unknown field.
bool columnsOf(const QStringList &fieldNames, std::array<bool, kColumns> *ticked, QString *error);

struct Source
{
    const Table *bookings = nullptr;
    // The bookings in their order; brought up to date when laid out.
    RecordView *view = nullptr;
    std::array<bool, kColumns> ticked{};
    QString title;
};

struct Layout
{
    double sx = 1, sy = 1;
    std::array<int, kColumns> widths{}; // page units, of ticked columns
    int wraps = 0; // continuation lines of one row
    int y0 = 0; // baseline of the first row
    int rowStep = 0; // page units from one row to the next
    int rowsPerPage = 1;
    qint64 balance = 0; // of the whole view, ten-thousandths
};

// Measures headings and texts on the canvas (its font metrics) and sums the view.
Layout computeLayout(QSize page, Canvas &canvas, const Source &source);
// Draws page n (from 1). True when the bookings end on this page (its
// "Summe: " is drawn there).
bool drawPage(int page, QSize pageSize, Canvas &canvas, const Source &source, const Layout &layout);

// The list as a print job: laid out on the first page drawn, stopped on the
// page with the sum. The job keeps a pointer to this.
class Print
{
public:
    explicit Print(Source source) : m_source(std::move(source)) {}
    void attach(PrintJob &job);
    const Layout &layout() const { return m_layout; }
    const Source &source() const { return m_source; }

private:
    Source m_source;
    Layout m_layout;
    bool m_laidOut = false;
};

} // namespace BookingList
