#include "printing/Rtf.h"

#include "core/Cp1252.h"

#include <QColor>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

namespace Rtf {

// --- writing ---------------------------------------------------------------------

namespace {

// Twenty twips per point: 12.3 points gives 246.
int twips(qreal points)
{
    return int(std::lround(points * 20.0));
}

QString cleanFontName(const QString &name)
{
    QString s = name;
    // a ';' would end the entry, a control character is no part of a name
    s.removeIf([](QChar c) { return c.unicode() < 0x20 || c == QLatin1Char(';') || c.unicode() == 0xFFFC; });
    return s.trimmed();
}

// The format's first family is used when it is still non-empty after cleaning; otherwise the
// default font's family.
QString familyOf(const QTextCharFormat &f, const QFont &fallback)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !cleanFontName(families.first()).isEmpty())
        return cleanFontName(families.first());
    return cleanFontName(fallback.family());
}

void appendText(QByteArray &out, const QString &text)
{
    // The text is walked one UTF-16 unit at a time, so each unit gets its own escape.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == 0x2028 || c == u'\n' || c == u'\r') {
            out += "\\line ";
        } else if (c == 0xFFFC) {
            // an embedded object: nothing of it is kept
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (c < 0x20) {
            // control characters have no place in a letter
        } else if (const int b = Cp1252::byteFor(c); b >= 0) {
            // The byte is written as \' with two lower-case hex digits: 0xE4 gives \'e4, 0x09
            // gives \'09.
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        } else {
            // \uN takes a signed 16-bit number; the '?' is for readers without Unicode
            out += "\\u" + QByteArray::number(qint16(c)) + '?';
        }
    }
}

} // namespace

QByteArray write(const QTextDocument &document)
{
    const QFont defaultFont = document.defaultFont();
    QStringList fonts;
    QList<QColor> colors;
    // Fonts are numbered by first appearance, and a family seen again reuses its number.
    const auto fontIndex = [&fonts](const QString &family) {
        qsizetype i = fonts.indexOf(family);
        if (i < 0) {
            fonts << family;
            i = fonts.size() - 1;
        }
        return int(i);
    };
    // Colours are deduplicated the same way, but numbered from 1.
    const auto colorIndex = [&colors](const QColor &c) {
        qsizetype i = colors.indexOf(c);
        if (i < 0) {
            colors << c;
            i = colors.size() - 1;
        }
        return int(i) + 1; // entry 0 is the automatic colour
    };

    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        body += "\\pard";
        // Masking leaves only the horizontal flags without AlignAbsolute; left, leading and
        // anything unmatched become \ql.
        switch (bf.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
        case Qt::AlignHCenter:
            body += "\\qc";
            break;
        case Qt::AlignRight:
            body += "\\qr";
            break;
        case Qt::AlignJustify:
            body += "\\qj";
            break;
        default:
            body += "\\ql";
        }
        // Margins that round to zero twips are left out.
        if (const int li = twips(bf.leftMargin()))
            body += "\\li" + QByteArray::number(li);
        if (const int ri = twips(bf.rightMargin()))
            body += "\\ri" + QByteArray::number(ri);
        if (const int fi = twips(bf.textIndent()))
            body += "\\fi" + QByteArray::number(fi);
        body += ' ';
        // Each fragment is its own group, so its formatting ends at the closing brace and cannot
        // leak into the next fragment.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat cf = fragment.charFormat();
            qreal size = cf.fontPointSize();
            // A fragment without a point size takes the default font's, or 12 when the default
            // font is sized in pixels and pointSizeF() is not positive.
            if (size <= 0)
                size = defaultFont.pointSizeF() > 0 ? defaultFont.pointSizeF() : 12;
            body += "{\\f" + QByteArray::number(fontIndex(familyOf(cf, defaultFont)));
            // The size is given in half points, at least 1: 10.5 points gives \fs21.
            body += "\\fs" + QByteArray::number(std::max(1, int(std::lround(size * 2))));
            // DemiBold and heavier weights all count as bold.
            if (cf.fontWeight() >= QFont::DemiBold)
                body += "\\b";
            if (cf.fontItalic())
                body += "\\i";
            if (cf.fontUnderline())
                body += "\\ul";
            // A colour is written only when the fragment sets a foreground brush; otherwise the
            // reader's automatic colour applies.
            if (cf.foreground().style() != Qt::NoBrush)
                body += "\\cf" + QByteArray::number(colorIndex(cf.foreground().color()));
            body += ' ';
            appendText(body, fragment.text());
            body += '}';
        }
        // \par goes only between blocks; the last block is closed by the \par written after the
        // body.
        if (block.next().isValid())
            body += "\\par\r\n";
    }

    // The header is assembled after the body, because the font and colour tables are complete only
    // once every fragment has been seen.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl";
    // An empty document still gets one font entry, so \deff0 names a font.
    if (fonts.isEmpty())
        fonts << defaultFont.family();
    for (int i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil ";
        appendText(out, cleanFontName(fonts.at(i)));
        out += ";}";
    }
    // The leading ";" is colour entry 0, the automatic colour, which is why colorIndex counts from
    // 1.
    out += "}\r\n{\\colortbl ;";
    for (const QColor &c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
            QByteArray::number(c.blue()) + ';';
    out += "}\r\n\\viewkind4\\uc1 ";
    out += body;
    out += "\\par\r\n}\r\n";
    return out;
}

// --- reading ---------------------------------------------------------------------

namespace {

// Where plain text goes: into the document, nowhere, or into the font or colour table being read.
enum class Destination { Text, Skip, FontTable, ColorTable };

// One group's formatting. A copy is pushed on every '{' and popped on '}', so changes made inside
// a group end with it.
struct State
{
    Destination destination = Destination::Text;
    int font = -1;
    // 24 half points: 12 points until \fs says otherwise.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = 0;
    int skipAfterUnicode = 1;
    // paragraph
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    // the font-table entry being read
    int tableFont = -1;
};

// Groups nested deeper than this are skipped whole: no letter needs them, and
// a file of a million '{' must not eat the stack.
constexpr int kMaxDepth = 200;

class Reader
{
public:
    Reader(const QByteArray &data, QTextDocument &doc) : m_data(data), m_cursor(&doc) {}

    void run();

private:
    void controlWord(const QByteArray &word, bool hasParam, int param);
    void controlSymbol(char c);
    void text(const QString &s);
    void flush();
    void paragraph();
    void applyBlockFormat();
    QTextCharFormat charFormat() const;
    void skipGroup();
    State &st() { return m_stack.back(); }

    const QByteArray &m_data;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    std::vector<State> m_stack{State()};
    // The font number given by \deff, used when the state's font is -1.
    int m_deff = 0;
    std::vector<std::pair<int, QString>> m_fonts; // number, name
    QString m_fontName; // of the entry being read
    // Entry 0 stands for the automatic colour; an entry given with no colour words is stored as an
    // invalid QColor.
    std::vector<QColor> m_colors{QColor()}; // entry 0: automatic
    int m_red = 0, m_green = 0, m_blue = 0;
    // Whether any of \red, \green or \blue was seen since the last ';' of the colour table.
    bool m_colorSet = false;
    bool m_colorTableStarted = false;
    bool m_nextIsIgnorable = false; // after \*
    int m_pendingSkip = 0; // characters to drop after \uN
    // Text gathered in one format, written out by flush() when the format changes, at a group
    // boundary or at a paragraph end.
    QString m_run;
    QTextCharFormat m_runFormat;
    bool m_runStarted = false;
    // a \par ended the paragraph; the next one begins with what follows
    bool m_blockPending = false;
};

// Linear search by number; the first entry with that number wins, and an unknown number gives an
// empty name.
QString fontName(const std::vector<std::pair<int, QString>> &fonts, int number)
{
    for (const auto &f : fonts) {
        if (f.first == number)
            return f.second;
    }
    return QString();
}

QTextCharFormat Reader::charFormat() const
{
    const State &s = m_stack.back();
    QTextCharFormat f;
    // Font -1 (never set, or reset by \plain) falls back to the \deff font; when no name is found
    // the format gets no family.
    const QString name = fontName(m_fonts, s.font >= 0 ? s.font : m_deff);
    if (!name.isEmpty())
        f.setFontFamilies({name});
    // Half points are clamped to 2..3276, so sizes range from 1 to 1638 points.
    f.setFontPointSize(std::clamp(s.halfPoints, 2, 3276) / 2.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    // Colour 0, an index past the table, or an invalid entry leaves the foreground unset.
    if (s.color > 0 && s.color < int(m_colors.size()) && m_colors[size_t(s.color)].isValid())
        f.setForeground(m_colors[size_t(s.color)]);
    return f;
}

void Reader::flush()
{
    if (!m_run.isEmpty())
        m_cursor.insertText(m_run, m_runFormat);
    m_run.clear();
}

void Reader::text(const QString &raw)
{
    // control characters, embedded-object marks and paragraph separators are
    // no text of a letter (a paragraph ends only by \par)
    QString s = raw;
    // Tabs and U+2028 (from \line) are kept; other control characters, U+FFFC and U+2029 are
    // dropped.
    s.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t') || u == 0xFFFC || u == 0x2029;
    });
    if (s.isEmpty())
        return;
    // A block held back by \par is created only now that text follows.
    if (m_blockPending) {
        m_cursor.insertBlock();
        m_blockPending = false;
    }
    const QTextCharFormat f = charFormat();
    // A new run starts whenever the format differs from the current run's, so equal neighbouring
    // text becomes one insertion.
    if (!m_runStarted || f != m_runFormat) {
        flush();
        m_runFormat = f;
        m_runStarted = true;
    }
    m_run += s;
}

void Reader::applyBlockFormat()
{
    const State &s = m_stack.back();
    QTextBlockFormat bf;
    bf.setAlignment(s.alignment);
    bf.setLeftMargin(s.leftTwips / 20.0);
    bf.setRightMargin(s.rightTwips / 20.0);
    bf.setTextIndent(s.firstTwips / 20.0);
    m_cursor.setBlockFormat(bf);
}

// Text so far goes into the current block; if a previous \par is still waiting, its block is
// created now, so consecutive \par keep their empty paragraphs. For "a\par\par b" the first \par
// formats block a, the second inserts and formats an empty block, and b opens a third.
void Reader::paragraph()
{
    flush();
    if (m_blockPending)
        m_cursor.insertBlock();
    applyBlockFormat();
    m_blockPending = true;
}

// Braces are counted to find the partner. Control words are parsed only so that \bin N can jump
// over N raw bytes, which may contain braces.
void Reader::skipGroup()
{
    // the opening brace was read; skip to its partner, \bin data included
    int depth = 1;
    while (m_pos < m_data.size() && depth > 0) {
        const char c = m_data[m_pos++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\' && m_pos < m_data.size()) {
            const qsizetype start = m_pos;
            while (m_pos < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data[m_pos])))
                ++m_pos;
            const QByteArray word = m_data.mid(start, m_pos - start);
            if (word.isEmpty()) {
                ++m_pos; // a symbol: "\{" is no brace
                continue;
            }
            qint64 n = 0;
            bool neg = false, digits = false;
            if (m_pos < m_data.size() && m_data[m_pos] == '-') {
                neg = true;
                ++m_pos;
            }
            while (m_pos < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[m_pos]))) {
                // The number is capped at the largest int, so the jump stays bounded.
                n = std::min<qint64>(n * 10 + (m_data[m_pos] - '0'), std::numeric_limits<int>::max());
                digits = true;
                ++m_pos;
            }
            if (m_pos < m_data.size() && m_data[m_pos] == ' ')
                ++m_pos;
            // A \bin jump never goes past the end of the data.
            if (word == "bin" && digits && !neg)
                m_pos = std::min<qsizetype>(m_data.size(), m_pos + n);
        }
    }
}

void Reader::run()
{
    while (m_pos < m_data.size()) {
        const char c = m_data[m_pos++];
        if (c == '{') {
            // At the depth limit, or inside a skipped destination, the whole group is passed over
            // without pushing a state.
            if (int(m_stack.size()) >= kMaxDepth || st().destination == Destination::Skip) {
                skipGroup();
                continue;
            }
            flush();
            m_stack.push_back(st());
            // A \* seen before this brace does not carry over into the new group.
            m_nextIsIgnorable = false;
            continue;
        }
        if (c == '}') {
            flush();
            // A font-table entry in its own group is registered at its closing brace if the number
            // has no name yet, so the first definition of a number wins.
            if (st().destination == Destination::FontTable && st().tableFont >= 0) {
                const QString name = cleanFontName(m_fontName);
                if (!name.isEmpty() && fontName(m_fonts, st().tableFont).isEmpty())
                    m_fonts.emplace_back(st().tableFont, name);
                m_fontName.clear();
            }
            if (m_stack.size() > 1) {
                m_stack.pop_back();
                continue;
            }
            // The outermost closing brace ends the parse; any bytes after it are ignored.
            break; // the document's closing brace
        }
        if (c == '\\') {
            // A backslash as the last byte ends the parse.
            if (m_pos >= m_data.size())
                break;
            const char d = m_data[m_pos];
            if (!std::isalpha(static_cast<unsigned char>(d))) {
                ++m_pos;
                controlSymbol(d);
                continue;
            }
            const qsizetype start = m_pos;
            while (m_pos < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data[m_pos])))
                ++m_pos;
            // no control word is that long; the name is cut, not the file
            const QByteArray word = m_data.mid(start, std::min<qsizetype>(m_pos - start, 32));
            bool neg = false, hasParam = false;
            qint64 n = 0;
            if (m_pos < m_data.size() && m_data[m_pos] == '-') {
                neg = true;
                ++m_pos;
            }
            while (m_pos < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[m_pos]))) {
                // The parameter is capped at 1e9, so it fits an int with either sign.
                n = std::min<qint64>(n * 10 + (m_data[m_pos] - '0'), 1000000000);
                hasParam = true;
                ++m_pos;
            }
            // The one space that ends a control word belongs to it, not to the text.
            if (m_pos < m_data.size() && m_data[m_pos] == ' ')
                ++m_pos;
            controlWord(word, hasParam, int(neg ? -n : n));
            continue;
        }
        // CR and LF in the data carry no meaning and are skipped.
        if (c == '\r' || c == '\n')
            continue;
        // plain text
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            continue;
        }
        // The text runs up to the next brace, backslash or line end and is decoded from code page
        // 1252 in one piece.
        const qsizetype start = m_pos - 1;
        while (m_pos < m_data.size()) {
            const char e = m_data[m_pos];
            if (e == '{' || e == '}' || e == '\\' || e == '\r' || e == '\n')
                break;
            ++m_pos;
        }
        const QString s = Cp1252::decode(m_data.constData() + start, m_pos - start);
        switch (st().destination) {
        case Destination::Text:
            text(s);
            break;
        case Destination::FontTable: {
            // "Arial;" ends an entry; a table without subgroups names several
            for (const QChar ch : s) {
                if (ch == QLatin1Char(';')) {
                    const QString name = cleanFontName(m_fontName);
                    if (st().tableFont >= 0 && !name.isEmpty() && fontName(m_fonts, st().tableFont).isEmpty())
                        m_fonts.emplace_back(st().tableFont, name);
                    m_fontName.clear();
                    st().tableFont = -1;
                } else {
                    m_fontName += ch;
                }
            }
            break;
        }
        case Destination::ColorTable:
            for (const QChar ch : s) {
                // The very first ';' with no colour words is the automatic entry, already present
                // as entry 0, and is not pushed again. Later empty entries push an invalid colour,
                // keeping the numbers in step: ";\red255\green0\blue0;" makes index 1 red.
                if (ch == QLatin1Char(';')) {
                    // the first entry, given without colour words, is "automatic"
                    if (m_colorTableStarted || m_colorSet)
                        m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
                    m_colorTableStarted = true;
                    m_colorSet = false;
                    m_red = m_green = m_blue = 0;
                }
            }
            break;
        case Destination::Skip:
            break;
        }
    }
    // The last run is written; a block still waiting from \par already has its format, otherwise
    // the current block gets the state's format.
    flush();
    // the last paragraph, when no \par ended it
    if (!m_blockPending)
        applyBlockFormat();
}

void Reader::controlSymbol(char c)
{
    // The flag applies to the next control word, which decides whether the group is skipped.
    if (c == '*') {
        m_nextIsIgnorable = true;
        return;
    }
    if (c == '\'') {
        // With fewer than two bytes left, or no valid hex, the symbol is ignored and the following
        // characters are read as plain text.
        int value = -1;
        if (m_pos + 2 <= m_data.size()) {
            bool ok = false;
            value = QByteArray(m_data.constData() + m_pos, 2).toInt(&ok, 16);
            if (!ok)
                value = -1;
            else
                m_pos += 2;
        }
        if (value < 0)
            return;
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        const char byte = char(value);
        const QString s = Cp1252::decode(&byte, 1);
        if (st().destination == Destination::Text)
            text(s);
        else if (st().destination == Destination::FontTable)
            m_fontName += s;
        return;
    }
    // Other symbols matter only in text; in tables and skipped groups they are dropped.
    if (st().destination != Destination::Text)
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        text(QString(QLatin1Char(c)));
        break;
    case '~':
        // \~ is a non-breaking space and \_ a non-breaking hyphen.
        text(QString(QChar(0xA0)));
        break;
    case '_':
        text(QString(QChar(0x2011)));
        break;
    case '\r':
    case '\n':
        paragraph(); // "\" before a line end is a \par
        break;
    default:
        break; // \- (optional hyphen), \: and the rest
    }
}

void Reader::controlWord(const QByteArray &w, bool hasParam, int n)
{
    State &s = st();
    // After \* only the font and colour tables are read; any other destination marks the group
    // skipped.
    if (m_nextIsIgnorable) {
        m_nextIsIgnorable = false;
        // a destination we do not know: its group is skipped whole
        if (w != "fonttbl" && w != "colortbl") {
            s.destination = Destination::Skip;
            return;
        }
    }
    // \bin is handled before the skip check, because the bytes of a skipped group are still parsed
    // here, and its binary data must be jumped.
    if (w == "bin") {
        if (hasParam && n > 0)
            m_pos = std::min<qsizetype>(m_data.size(), m_pos + n);
        return;
    }
    if (s.destination == Destination::Skip)
        return;
    if (w == "fonttbl") {
        s.destination = Destination::FontTable;
        return;
    }
    if (w == "colortbl") {
        s.destination = Destination::ColorTable;
        // A colour table starts over from the automatic entry alone.
        m_colors.assign(1, QColor());
        m_colorTableStarted = false;
        return;
    }
    // Groups opened by these words add nothing to the document; everything up to their closing
    // brace is skipped.
    static const char *const skipped[] = {"stylesheet", "info",
                                          "pict",       "object",
                                          "header",     "headerl",
                                          "headerr",    "headerf",
                                          "footer",     "footerl",
                                          "footerr",    "footerf",
                                          "footnote",   "fldinst",
                                          "listtable",  "listoverridetable",
                                          "revtbl",     "rsidtbl",
                                          "generator",  "xmlnstbl",
                                          "themedata",  "colorschememapping",
                                          "datastore",  "latentstyles",
                                          "filetbl",    "shp",
                                          "nonshppict", "blipuid",
                                          "bkmkstart",  "bkmkend",
                                          "annotation", "atnid",
                                          "atnauthor",  "mmathPr",
                                          "pgdsctbl",   "wgrffmtfilter",
                                          "userprops",  "docvar",
                                          "xe",         "tc"};
    for (const char *name : skipped) {
        if (w == name) {
            s.destination = Destination::Skip;
            return;
        }
    }
    if (s.destination == Destination::FontTable) {
        // Only \f sets the entry's number; other control words inside the font table are ignored.
        if (w == "f")
            s.tableFont = n;
        return;
    }
    if (s.destination == Destination::ColorTable) {
        // Colour values are clamped to 0..255.
        const int v = std::clamp(n, 0, 255);
        if (w == "red") {
            m_red = v;
            m_colorSet = true;
        } else if (w == "green") {
            m_green = v;
            m_colorSet = true;
        } else if (w == "blue") {
            m_blue = v;
            m_colorSet = true;
        }
        return;
    }

    // text
    const auto toggle = [&](bool &flag) { flag = !hasParam || n != 0; };
    // Section and page breaks become plain paragraph ends.
    if (w == "par" || w == "sect" || w == "page") {
        paragraph();
    } else if (w == "line") {
        text(QString(QChar(0x2028)));
    } else if (w == "tab") {
        text(QStringLiteral("\t"));
    } else if (w == "u") {
        const char16_t code = char16_t(qint16(std::clamp(n, -32768, 65535) & 0xFFFF));
        if (code != 0)
            text(QString(QChar(code)));
        // Returning here keeps the skip count; every other control word that reaches the end
        // clears it.
        m_pendingSkip = s.skipAfterUnicode;
        return;
    } else if (w == "uc") {
        s.skipAfterUnicode = std::clamp(n, 0, 10);
    } else if (w == "deff") {
        m_deff = n;
    } else if (w == "plain") {
        s.font = -1;
        s.halfPoints = 24;
        s.bold = s.italic = s.underline = false;
        s.color = 0;
    } else if (w == "pard") {
        s.alignment = Qt::AlignLeft;
        s.leftTwips = s.rightTwips = s.firstTwips = 0;
    } else if (w == "f") {
        s.font = n;
    } else if (w == "fs") {
        // \fs without a parameter, or with zero or a negative value, keeps the size.
        if (hasParam && n > 0)
            s.halfPoints = n;
    } else if (w == "b") {
        toggle(s.bold);
    } else if (w == "i") {
        toggle(s.italic);
    } else if (w == "ul") {
        toggle(s.underline);
    } else if (w == "ulnone") {
        s.underline = false;
    } else if (w == "cf") {
        s.color = n;
    } else if (w == "ql") {
        s.alignment = Qt::AlignLeft;
    } else if (w == "qc") {
        s.alignment = Qt::AlignHCenter;
    } else if (w == "qr") {
        s.alignment = Qt::AlignRight;
    } else if (w == "qj") {
        s.alignment = Qt::AlignJustify;
    } else if (w == "li") {
        // Indents are clamped to ±31680 twips.
        s.leftTwips = std::clamp(n, -31680, 31680);
    } else if (w == "ri") {
        s.rightTwips = std::clamp(n, -31680, 31680);
    } else if (w == "fi") {
        s.firstTwips = std::clamp(n, -31680, 31680);
    } else if (w == "emdash") {
        text(QString(QChar(0x2014)));
    } else if (w == "endash") {
        text(QString(QChar(0x2013)));
    } else if (w == "lquote") {
        text(QString(QChar(0x2018)));
    } else if (w == "rquote") {
        text(QString(QChar(0x2019)));
    } else if (w == "ldblquote") {
        text(QString(QChar(0x201C)));
    } else if (w == "rdblquote") {
        text(QString(QChar(0x201D)));
    } else if (w == "bullet") {
        text(QString(QChar(0x2022)));
    }
    // any other control word changes nothing we keep
    m_pendingSkip = 0;
}

} // namespace

bool read(const QByteArray &rtf, QTextDocument *document, QString *error)
{
    // The data must begin exactly with "{\rtf"; otherwise the document is left unchanged and false
    // is returned.
    if (!rtf.startsWith("{\\rtf")) {
        if (error)
            *error = QStringLiteral("Die Datei ist keine RTF-Datei (Richtext-Format).");
        return false;
    }
    // Undo is off while loading, so the import is no undo step; the old setting is restored and
    // the document is marked unmodified. document must not be null.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    Reader reader(rtf, *document);
    reader.run();
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    return true;
}

} // namespace Rtf
