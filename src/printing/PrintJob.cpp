/*
 * Draws paged output at 600 dpi: PrintJob runs reset, onInitDraw and onDraw for each page on a
 * PainterCanvas over a QPainter. The painter can target a scaled preview image, a paged device, or
 * a PDF written through QSaveFile. PrintFonts maps three requested families to substitutes so that
 * widths measured in a layout match the widths drawn. The canvas keeps its own font state and
 * hands it to the painter only when text is measured or drawn after a change. print() draws pages
 * until the page count is reached or onDraw calls stop().
 */
#include "printing/PrintJob.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>

#include <cmath>

int roundEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode: halves to even
}

namespace PrintFonts {

// The comparisons ignore case, so a name in any casing maps the same way; the returned name for an
// unmatched input keeps its own casing.
QString familyFor(const QString &name)
{
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (name.compare(QLatin1String("Arial Narrow"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans Narrow");
    if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    return name;
}

static QFont fontFor(const QString &name)
{
    QFont f;
    // The substitute family is tried first, and the requested name is the fallback when the
    // substitute is absent.
    f.setFamilies({familyFor(name), name});
    f.setStyleHint(QFont::AnyStyle, QFont::PreferOutline);
    f.setKerning(false); // widths add up the same way when measured and drawn
    return f;
}

QString resolvedFamily(const QString &name)
{
    return QFontInfo(fontFor(name)).family();
}

// Each of the three families is resolved by the font system and compared, ignoring case, with its
// mapped substitute. Every mismatch is listed with the substitute, the requested name and the
// family actually got. error may be null; the result is false either way.
bool check(QString *error)
{
    QStringList missing;
    for (const char *name : {"Arial", "Arial Narrow", "Times New Roman"}) {
        const QString n = QString::fromLatin1(name);
        const QString got = resolvedFamily(n);
        if (got.compare(familyFor(n), Qt::CaseInsensitive) != 0)
            missing << QStringLiteral("„%1“ (statt %2: %3)").arg(familyFor(n), n, got);
    }
    if (missing.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("Die Schriften %1 fehlen (Paket fonts-liberation); die Seiten werden mit anderen "
                                "Schriftbreiten gedruckt.")
                     .arg(missing.join(QStringLiteral(", ")));
    return false;
}

} // namespace PrintFonts

// --- PainterCanvas -------------------------------------------------------------

PainterCanvas::PainterCanvas(QPainter &painter) : m_painter(painter)
{
    reset();
}

void PainterCanvas::reset()
{
    // A fresh 10-point font is marked dirty, so the next text call pushes it to the painter.
    m_font = PrintFonts::fontFor(QStringLiteral("Arial"));
    m_font.setPointSize(10);
    m_fontDirty = true;
    m_textColor = Qt::black;
    m_brush = Qt::white;
    m_penWidth = 1;
    m_h = HAlign::Left;
    m_v = VAlign::Top;
    m_pos = QPoint();
}

void PainterCanvas::setFontName(const QString &name)
{
    // pixelSize() is -1 when the size was given in points, so the check picks the unit that was
    // last set. Only bold and underline carry over to the new family; any other attribute comes
    // from fontFor.
    const int pixels = m_font.pixelSize();
    const int points = m_font.pointSize();
    const bool bold = m_font.bold(), underline = m_font.underline();
    m_font = PrintFonts::fontFor(name);
    if (pixels > 0)
        m_font.setPixelSize(pixels);
    else
        m_font.setPointSize(points);
    m_font.setBold(bold);
    m_font.setUnderline(underline);
    m_fontDirty = true;
}

void PainterCanvas::setFontHeight(int deviceUnits)
{
    // A zero or negative height becomes 1.
    m_font.setPixelSize(std::max(1, deviceUnits));
    m_fontDirty = true;
}

void PainterCanvas::setFontPoints(int points)
{
    m_font.setPointSize(std::max(1, points));
    m_fontDirty = true;
}

void PainterCanvas::setBold(bool bold)
{
    // The dirty flag is set only on a real change, so repeated calls do not make the painter
    // re-apply the font.
    if (m_font.bold() != bold) {
        m_font.setBold(bold);
        m_fontDirty = true;
    }
}

void PainterCanvas::setUnderline(bool underline)
{
    if (m_font.underline() != underline) {
        m_font.setUnderline(underline);
        m_fontDirty = true;
    }
}

void PainterCanvas::setTextColor(const QColor &color)
{
    m_textColor = color;
}

void PainterCanvas::setTextAlign(HAlign h, VAlign v)
{
    m_h = h;
    m_v = v;
}

void PainterCanvas::setPenWidth(int width)
{
    m_penWidth = width;
}

void PainterCanvas::setBrushColor(const QColor &color)
{
    m_brush = color;
}

void PainterCanvas::applyFont()
{
    // Every measuring or drawing path calls this first, so metrics always belong to the current
    // m_font.
    if (m_fontDirty) {
        m_painter.setFont(m_font);
        m_fontDirty = false;
    }
}

void PainterCanvas::textOut(int x, int y, const QString &text)
{
    applyFont();
    const QFontMetrics fm = m_painter.fontMetrics();
    // Right alignment shifts x left by the full advance, and centre alignment by half of it with
    // integer division: an advance of 101 shifts by 50.
    if (m_h != HAlign::Left) {
        const int w = fm.horizontalAdvance(text);
        x -= m_h == HAlign::Center ? w / 2 : w;
    }
    // With top alignment y is the top of the text and the ascent moves it to the baseline; for any
    // other vertical alignment y is passed on as the baseline.
    if (m_v == VAlign::Top)
        y += fm.ascent();
    m_painter.setPen(QPen(m_textColor));
    m_painter.drawText(x, y, text);
}

int PainterCanvas::textWidth(const QString &text)
{
    applyFont();
    return m_painter.fontMetrics().horizontalAdvance(text);
}

void PainterCanvas::moveTo(int x, int y)
{
    m_pos = QPoint(x, y);
}

void PainterCanvas::lineTo(int x, int y)
{
    // a width of 0 or 1 is the thinnest line the device can draw
    m_painter.setPen(QPen(QBrush(Qt::black), m_penWidth <= 1 ? 0 : m_penWidth, Qt::SolidLine, Qt::FlatCap));
    // m_pos moves to the end point, so consecutive lineTo calls draw a connected polyline starting
    // from the last moveTo.
    m_painter.drawLine(m_pos, QPoint(x, y));
    m_pos = QPoint(x, y);
}

void PainterCanvas::fillRect(const QRect &rect)
{
    m_painter.fillRect(rect, m_brush);
}

QString PainterCanvas::usedFamily()
{
    // The font is applied first, so the family reported is the one the current font resolves to.
    applyFont();
    return m_painter.fontInfo().family();
}

// --- PrintJob ---------------------------------------------------------------------

// A4 at 600 dpi, the page every layout of the program is designed on.
static const QSize kA4At600(4961, 7016);

// The portrait page starts as A4 at 600 dpi; print() and setPortraitSize replace it with a
// device's size.
PrintJob::PrintJob() : m_portrait(kA4At600) {}

QSize PrintJob::pageSize() const
{
    // Landscape swaps width and height of the stored portrait size.
    return m_orientation == Orientation::Portrait ? m_portrait : m_portrait.transposed();
}

void PrintJob::drawPage(int page, Canvas &canvas)
{
    // The reset comes first, so each page starts from the canvas defaults whatever the previous
    // page left set.
    canvas.reset();
    if (onInitDraw)
        onInitDraw(canvas);
    if (onDraw)
        onDraw(page, canvas);
}

QImage PrintJob::renderPage(int page, double scale)
{
    const QSize size = pageSize();
    // The image is the page size times scale, at least 1 x 1: at scale 0.1 an A4 portrait page
    // gives 496 x 702.
    QImage image((QSizeF(size) * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // the image claims 600 dpi, so point sizes come out as on paper
    image.setDotsPerMeterX(int(std::lround(kDpi / 0.0254 * scale)));
    // 600 dpi is about 23622 dots per metre; scaled by 0.5 that becomes 11811, so the resolution
    // keeps step with the shrunken image.
    image.setDotsPerMeterY(int(std::lround(kDpi / 0.0254 * scale)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The painter's scale lets onDraw work in full 600-dpi page units while the image itself is
    // smaller.
    painter.scale(scale, scale);
    PainterCanvas canvas(painter);
    drawPage(page, canvas);
    return image;
}

bool PrintJob::print(QPagedPaintDevice &device, QString *error)
{
    // A stop left over from an earlier run is cleared, so this run starts at page 1 without being
    // cut short.
    m_stopped = false;
    device.setPageOrientation(m_orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("Der Druck konnte nicht begonnen werden.");
        return false;
    }
    PainterCanvas canvas(painter);
    // The condition re-reads m_pageCount on every pass, so a page count changed from onDraw takes
    // effect in the same run.
    for (int page = 1; page <= m_pageCount; ++page) {
        if (page > 1) {
            // an orientation switched while drawing counts from the next sheet on
            device.setPageOrientation(m_orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                             : QPageLayout::Landscape);
            // On failure the painter is ended before returning, so the device is not left in the
            // middle of drawing.
            if (!device.newPage()) {
                painter.end();
                if (error)
                    *error = QStringLiteral("Eine neue Seite konnte nicht begonnen werden.");
                return false;
            }
        }
        // W and H are the device's whole page at its resolution (600 dpi)
        const QSize size(device.width(), device.height());
        // The device reports its size in its current orientation; landscape is transposed back, so
        // pageSize() during onDraw gives the device's real page.
        m_portrait = m_orientation == Orientation::Portrait ? size : size.transposed();
        drawPage(page, canvas);
        // A stop ends the run after the page just drawn; no further newPage is requested.
        if (m_stopped)
            break;
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Der Druck konnte nicht abgeschlossen werden.");
        return false;
    }
    return true;
}

bool PrintJob::printToPdf(const QString &fileName, const QString &title, QString *error)
{
    // QSaveFile writes to a temporary file; the target is replaced only by commit(), and
    // cancelWriting() throws the partial output away.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error =
                QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(fileName, file.errorString());
        return false;
    }
    bool ok = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kDpi);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Gildora"));
        // A4 with zero margins in the job's orientation, so the whole sheet is the drawing area
        // that the layouts assume.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4),
                        m_orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                        QMarginsF(0, 0, 0, 0)));
        ok = print(writer, error);
    }
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error =
                QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
