#pragma once

#include "printing/Canvas.h"

#include <QFont>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QImage;
class QPainter;
class QPagedPaintDevice;

// The three fonts the printed pages ask for, and the metric-compatible
// Liberation fonts they are drawn with (package fonts-liberation).
namespace PrintFonts {

// "Arial" -> "Liberation Sans", "Arial Narrow" -> "Liberation Sans Narrow",
// "Times New Roman" -> "Liberation Serif"; any other name is itself.
QString familyFor(const QString &name);
// The family the font system really uses for a font asked for by that name.
QString resolvedFamily(const QString &name);
// Each of the three fonts resolves to its Liberation family; otherwise false
// with a German message naming the missing ones (the pages would still be
// drawn, with other widths than laid out for).
bool check(QString *error);

} // namespace PrintFonts

// A Canvas over a QPainter: screen image, printer or PDF.
class PainterCanvas : public Canvas
{
public:
    explicit PainterCanvas(QPainter &painter);

    void reset() override;
    void setFontName(const QString &name) override;
    void setFontHeight(int deviceUnits) override;
    void setFontPoints(int points) override;
    void setBold(bool bold) override;
    void setUnderline(bool underline) override;
    void setTextColor(const QColor &color) override;
    void setTextAlign(HAlign h, VAlign v) override;
    void setPenWidth(int width) override;
    void setBrushColor(const QColor &color) override;
    void textOut(int x, int y, const QString &text) override;
    int textWidth(const QString &text) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void fillRect(const QRect &rect) override;
    QPainter *painter() override { return &m_painter; }

    // The family the last text was drawn or measured with.
    QString usedFamily();

private:
    void applyFont();

    QPainter &m_painter;
    QFont m_font;
    bool m_fontDirty = true;
    QColor m_textColor = Qt::black;
    QColor m_brush = Qt::white;
    int m_penWidth = 1;
    HAlign m_h = HAlign::Left;
    VAlign m_v = VAlign::Top;
    QPoint m_pos;
};

// One paged print job: the caller says what goes on page n, the job draws
// pages for a preview, a printer or a PDF file. Every print of the program
// is made at 600 dots per inch, so layouts given in printer pixels (labels,
// member list) come out the same size on every printer and in every PDF.
class PrintJob
{
public:
    static constexpr int kDpi = 600;
    enum class Orientation { Portrait, Landscape };

    PrintJob();

    // W and H for the current orientation, in printer pixels at 600 dpi;
    // A4 until a printer says otherwise.
    QSize pageSize() const;
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation o) { m_orientation = o; }
    int pageCount() const { return m_pageCount; }
    void setPageCount(int n) { m_pageCount = n; }
    // The whole page of the selected printer, portrait, in printer pixels at 600 dpi.
    void setPortraitSize(QSize size)
    {
        if (!size.isEmpty())
            m_portrait = size;
    }
    // Drawing starts over (a new orientation): no stop, the first guess of pages.
    void restart(int pageCount = 100)
    {
        m_stopped = false;
        m_pageCount = pageCount;
    }
    // No page follows the one being drawn.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

    // Called for every page after the sheet was wiped and the canvas reset.
    std::function<void(Canvas &)> onInitDraw;
    std::function<void(int page, Canvas &)> onDraw;

    // Page n (from 1) onto a canvas: reset, onInitDraw, onDraw.
    void drawPage(int page, Canvas &canvas);
    // Page n as an image of the whole page at 600 dpi, scaled by scale.
    QImage renderPage(int page, double scale = 1.0);
    // Pages 1 to the page count onto a printer or PDF writer set to 600 dpi
    // and to its whole page (QPrinter: full page), until a stop. W and H are
    // taken from the device. False with a German message when the device
    // cannot be used.
    bool print(QPagedPaintDevice &device, QString *error);
    // The same pages into a PDF file (A4, 600 dpi, no margins).
    bool printToPdf(const QString &fileName, const QString &title, QString *error);

private:
    QSize m_portrait;
    Orientation m_orientation = Orientation::Portrait;
    int m_pageCount = 100;
    bool m_stopped = false;
};

// Whole numbers of the layouts: nearest, halves to the even neighbour.
int roundEven(double v);
