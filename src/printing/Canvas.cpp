/*
 * Records texts, lines and rectangles drawn on a RecordingCanvas along with the font and alignment
 * in force, so the output can be inspected or measured without a device.
 */
#include "printing/Canvas.h"

#include <QStringList>

RecordingCanvas::RecordingCanvas()
{
    reset();
}

void RecordingCanvas::reset()
{
    m_font = Font();
    m_h = HAlign::Left;
    m_v = VAlign::Top;
    m_penWidth = 1;
    m_brush = Qt::white;
    m_pos = QPoint();
}

void RecordingCanvas::textOut(int x, int y, const QString &text)
{
    texts.push_back({x, y, text, m_font, m_h, m_v});
}

int RecordingCanvas::textWidth(const QString &text)
{
    if (widthOf)
        return widthOf(text, m_font);
    // Without widthOf, a point size is converted to device units at 600 dpi: 10 points gives 83,
    // so "Abc" measures 3 * 83 / 2 = 124.
    const int height = m_font.height > 0 ? m_font.height : m_font.points * 600 / 72;
    return int(text.size()) * height / 2;
}

void RecordingCanvas::lineTo(int x, int y)
{
    // Records one Line from the current position, which line() sets with moveTo; the end point
    // becomes the new position.
    lines.push_back({m_pos.x(), m_pos.y(), x, y, m_penWidth});
    m_pos = QPoint(x, y);
}

void RecordingCanvas::clear()
{
    texts.clear();
    lines.clear();
    rects.clear();
}

QStringList RecordingCanvas::strings() const
{
    QStringList out;
    for (const Text &t : texts)
        out << t.text;
    return out;
}

const RecordingCanvas::Text *RecordingCanvas::find(const QString &s) const
{
    for (const Text &t : texts) {
        if (t.text == s)
            return &t;
    }
    return nullptr;
}
