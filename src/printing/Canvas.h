#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

// The drawing surface every printed page is drawn on. Coordinates and font
// heights are in device units of the page (printer pixels at 600 dpi for
// every print, preview and PDF of this program).
class Canvas
{
public:
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Baseline };

    virtual ~Canvas() = default;

    // The state a fresh sheet starts with: "Arial" 10 point, black, no style;
    // thinnest black pen; white brush; text at its top-left corner.
    virtual void reset() = 0;

    virtual void setFontName(const QString &name) = 0;
    // Height of the characters in device units (the em size).
    virtual void setFontHeight(int deviceUnits) = 0;
    virtual void setFontPoints(int points) = 0;
    virtual void setBold(bool bold) = 0;
    virtual void setUnderline(bool underline) = 0;
    virtual void setTextColor(const QColor &color) = 0;
    virtual void setTextAlign(HAlign h, VAlign v) = 0;
    virtual void setPenWidth(int width) = 0;
    virtual void setBrushColor(const QColor &color) = 0;

    virtual void textOut(int x, int y, const QString &text) = 0;
    virtual int textWidth(const QString &text) = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
    virtual void fillRect(const QRect &rect) = 0;

    // The painter under the surface, for what it cannot draw itself (rich
    // text of letters); null where there is none (recording).
    virtual QPainter *painter() { return nullptr; }

    void line(int x1, int y1, int x2, int y2)
    {
        moveTo(x1, y1);
        lineTo(x2, y2);
    }
};

// Keeps what was drawn, for tests and for measuring without a device. Text
// widths come from a function of the text and the font state; by default
// every character is half the font height wide.
class RecordingCanvas : public Canvas
{
public:
    struct Font
    {
        QString name = QStringLiteral("Arial");
        int height = 0; // 0: given in points
        int points = 10;
        bool bold = false;
        bool underline = false;
        QColor color = Qt::black;
    };
    struct Text
    {
        int x, y;
        QString text;
        Font font;
        HAlign h;
        VAlign v;
    };
    struct Line
    {
        int x1, y1, x2, y2, width;
    };

    RecordingCanvas();

    void reset() override;
    void setFontName(const QString &name) override { m_font.name = name; }
    void setFontHeight(int h) override { m_font.height = h; }
    void setFontPoints(int p) override
    {
        m_font.points = p;
        m_font.height = 0;
    }
    void setBold(bool b) override { m_font.bold = b; }
    void setUnderline(bool u) override { m_font.underline = u; }
    void setTextColor(const QColor &c) override { m_font.color = c; }
    void setTextAlign(HAlign h, VAlign v) override
    {
        m_h = h;
        m_v = v;
    }
    void setPenWidth(int w) override { m_penWidth = w; }
    void setBrushColor(const QColor &c) override { m_brush = c; }
    void textOut(int x, int y, const QString &text) override;
    int textWidth(const QString &text) override;
    void moveTo(int x, int y) override { m_pos = QPoint(x, y); }
    void lineTo(int x, int y) override;
    void fillRect(const QRect &rect) override { rects.push_back(rect); }

    // Forgets what was drawn (a new page); the state stays.
    void clear();
    const Font &font() const { return m_font; }
    // The texts drawn, in order.
    QStringList strings() const;
    // The first text equal to s, or nullptr.
    const Text *find(const QString &s) const;

    std::function<int(const QString &, const Font &)> widthOf;
    std::vector<Text> texts;
    std::vector<Line> lines;
    std::vector<QRect> rects;

private:
    Font m_font;
    HAlign m_h = HAlign::Left;
    VAlign m_v = VAlign::Top;
    int m_penWidth = 1;
    QColor m_brush = Qt::white;
    QPoint m_pos;
};
