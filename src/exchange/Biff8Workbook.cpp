#include "exchange/Biff8Workbook.h"

#include <algorithm>

namespace {

// record types
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodepage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kDatemode = 0x0022;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundsheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtsst = 0x00FF;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kWindow2 = 0x023E;
constexpr quint16 kLabelsst = 0x00FD;

constexpr quint16 kCellXf = 15; // the first cell format after the 15 style formats

void put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void set32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    put16(out, type);
    put16(out, quint32(data.size()));
    out += data;
}

bool fitsOneByte(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

void putChars(QByteArray &b, QStringView s, bool oneByte)
{
    for (QChar c : s) {
        if (oneByte)
            b.append(char(c.unicode()));
        else
            put16(b, c.unicode());
    }
}

// A short name (font, sheet): one-byte length, flags, characters.
void putShortString(QByteArray &b, const QString &s)
{
    const bool oneByte = fitsOneByte(s);
    b.append(char(s.size()));
    b.append(char(oneByte ? 0 : 1));
    putChars(b, s, oneByte);
}

QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600); // BIFF8
    put16(d, kind);
    put16(d, 0x0DBB); // build
    put16(d, 0x07CC); // year
    put32(d, 0);
    put32(d, 0x06); // lowest version that may read it: BIFF8
    return d;
}

QByteArray font()
{
    QByteArray d;
    put16(d, 200); // 10 points
    put16(d, 0);
    put16(d, 0x7FFF); // automatic colour
    put16(d, 400); // normal weight
    put16(d, 0);
    d.append(char(0)); // no underline
    d.append(char(0)); // family
    d.append(char(0)); // character set
    d.append(char(0));
    putShortString(d, QStringLiteral("Arial"));
    return d;
}

QByteArray xf(bool style, bool normalStyle)
{
    QByteArray d;
    put16(d, 0); // font
    put16(d, 0); // number format "General"
    put16(d, style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell the "Normal" style
    d.append(char(0x20)); // bottom aligned
    d.append(char(0)); // rotation
    d.append(char(0)); // indent
    d.append(char(style && !normalStyle ? 0xF4 : 0)); // attributes a style leaves to its cells
    put32(d, 0); // borders
    put32(d, 0);
    put16(d, 0x20C0); // default pattern colours
    return d;
}

} // namespace

Biff8Workbook::Biff8Workbook(const QString &sheetName) : m_sheet(sheetName.left(31)) {}

void Biff8Workbook::addText(int row, int column, const QString &text)
{
    if (text.isEmpty() || row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        return;
    auto it = m_stringIndex.constFind(text);
    quint32 index;
    if (it == m_stringIndex.constEnd()) {
        index = quint32(m_strings.size());
        m_strings.push_back(text);
        m_stringIndex.insert(text, index);
    } else {
        index = *it;
    }
    m_cells.push_back({quint16(row), quint16(column), index});
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

QByteArray Biff8Workbook::stream() const
{
    QByteArray out;
    record(out, kBof, bof(0x0005));
    {
        QByteArray d;
        put16(d, 1200); // texts are UTF-16
        record(out, kCodepage, d);
    }
    {
        QByteArray d;
        put16(d, 0);
        put16(d, 0);
        put16(d, 0x3A5C);
        put16(d, 0x23BE);
        put16(d, 0x0038); // scroll bars and sheet tabs shown
        put16(d, 0); // active sheet
        put16(d, 0); // first tab shown
        put16(d, 1); // selected sheets
        put16(d, 0x0258); // tab bar width
        record(out, kWindow1, d);
    }
    {
        QByteArray d;
        put16(d, 0); // dates count from 1900
        record(out, kDatemode, d);
    }
    // Excel skips font index 4, so four fonts cover every reference to "font 0"
    for (int i = 0; i < 4; ++i)
        record(out, kFont, font());
    for (int i = 0; i < 15; ++i)
        record(out, kXf, xf(true, i == 0));
    record(out, kXf, xf(false, false));
    {
        QByteArray d;
        put16(d, 0x8000); // built-in style of format 0
        d.append(char(0)); // "Normal"
        d.append(char(char(0xFF)));
        record(out, kStyle, d);
    }
    qsizetype sheetPosAt;
    {
        QByteArray d;
        put32(d, 0); // the sheet's position, set below
        d.append(char(0)); // visible
        d.append(char(0)); // worksheet
        putShortString(d, m_sheet);
        sheetPosAt = out.size() + 4;
        record(out, kBoundsheet, d);
    }

    // shared strings; a string's header never ends a record, its characters
    // may go on in the next one after a repeated flags byte
    const quint32 unique = quint32(m_strings.size());
    const quint32 perBucket = std::max<quint32>(8, unique / 128 + 1);
    struct Bucket
    {
        quint32 streamPos;
        quint16 recordOffset;
    };
    std::vector<Bucket> buckets;
    {
        QByteArray body;
        put32(body, quint32(m_cells.size()));
        put32(body, unique);
        quint16 type = kSst;
        const auto flush = [&]() {
            record(out, type, body);
            body.clear();
            type = kContinue;
        };
        for (quint32 i = 0; i < unique; ++i) {
            const QString &s = m_strings[i];
            const bool oneByte = fitsOneByte(s);
            const int width = oneByte ? 1 : 2;
            if (body.size() + 3 + width > kMaxRecordData)
                flush();
            if (i % perBucket == 0)
                buckets.push_back({quint32(out.size() + 4 + body.size()), quint16(4 + body.size())});
            put16(body, quint32(s.size()));
            body.append(char(oneByte ? 0 : 1));
            qsizetype done = 0;
            while (done < s.size()) {
                qsizetype room = (kMaxRecordData - body.size()) / width;
                if (room <= 0) {
                    flush();
                    body.append(char(oneByte ? 0 : 1));
                    room = (kMaxRecordData - 1) / width;
                }
                const qsizetype n = std::min(room, s.size() - done);
                putChars(body, QStringView(s).mid(done, n), oneByte);
                done += n;
            }
        }
        flush();
    }
    {
        QByteArray d;
        put16(d, perBucket);
        for (const Bucket &b : buckets) {
            put32(d, b.streamPos);
            put16(d, b.recordOffset);
            put16(d, 0);
        }
        record(out, kExtsst, d);
    }
    record(out, kEof, QByteArray());

    set32(out, sheetPosAt, quint32(out.size()));
    record(out, kBof, bof(0x0010));
    {
        QByteArray d;
        put32(d, 0);
        put32(d, quint32(m_rows));
        put16(d, 0);
        put16(d, quint32(m_columns));
        put16(d, 0);
        record(out, kDimensions, d);
    }
    {
        QByteArray d;
        put16(d, 0x06B6); // grid lines, headings, zeros, selected and shown tab
        put16(d, 0); // top row
        put16(d, 0); // left column
        put16(d, 0x40); // grid line colour: automatic
        put16(d, 0);
        put16(d, 0); // zoom of the page-break preview: default
        put16(d, 0); // zoom: default
        put32(d, 0);
        record(out, kWindow2, d);
    }
    QByteArray cell;
    for (const Cell &c : m_cells) {
        cell.clear();
        put16(cell, c.row);
        put16(cell, c.column);
        put16(cell, kCellXf);
        put32(cell, c.string);
        record(out, kLabelsst, cell);
    }
    record(out, kEof, QByteArray());
    return out;
}
