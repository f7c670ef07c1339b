#include "core/Datapacket.h"
#include "core/TableStore.h"

#include "core/Cp1252.h"
#include "core/FileErrors.h"
#include "core/Money.h"
#include "core/Pages.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

// Characters below 0x80 that are written as references.
constexpr bool needsEscape(char16_t c)
{
    switch (c) {
    case '&':
    case '<':
    case '>':
    case '"':
    case '\'':
    case '\r':
    case '\n':
    case '\t':
    case '\\':
        return true;
    default:
        return false;
    }
}

// Characters below 0x100 that are written as their own byte.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x80; ++c)
        t[size_t(c)] = !needsEscape(char16_t(c));
    for (int c = 0xA0; c < 0x100; ++c)
        t[size_t(c)] = true;
    return t;
}();

void appendSpecial(QByteArray &out, const QString &text, qsizetype *i)
{
    const char16_t c = text.at(*i).unicode();
    if (QChar::isHighSurrogate(c) && *i + 1 < text.size() && QChar::isLowSurrogate(text.at(*i + 1).unicode())) {
        // one reference for the whole character, not one per half
        out += "&#" + QByteArray::number(QChar::surrogateToUcs4(c, text.at(*i + 1).unicode())) + ';';
        ++*i;
        return;
    }
    switch (c) {
    case '&':
        out += "&amp;";
        return;
    case '<':
        out += "&lt;";
        return;
    case '>':
        out += "&gt;";
        return;
    case '"':
        out += "&quot;";
        return;
    case '\'':
        out += "&apos;";
        return;
    case '\r':
        out += "&#013;";
        return;
    case '\n':
        out += "&#010;";
        return;
    case '\t':
        out += "&#009;";
        return;
    case '\\':
        out += "&#092;";
        return;
    default:
        break;
    }
    const int b = Cp1252::byteFor(c);
    if (b >= 0)
        out += char(b);
    else // outside the code page: a character reference keeps it (readers accept them)
        out += "&#" + QByteArray::number(uint(c)) + ';';
}

void appendEscaped(QByteArray &out, const QString &text)
{
    // Plain characters (ASCII, Latin-1 letters) are copied straight into the
    // buffer; everything else is rare and goes the long way.
    const qsizetype n = text.size();
    const QChar *src = text.constData();
    qsizetype i = 0;
    while (i < n) {
        qsizetype start = out.size();
        if (out.capacity() < start + (n - i))
            out.reserve(std::max(out.capacity() * 2, start + (n - i) + 64));
        out.resize(start + (n - i));
        char *dst = out.data() + start;
        char *p = dst;
        for (; i < n; ++i) {
            const char16_t c = src[i].unicode();
            if ((c < 0x80 && !needsEscape(c)) || (c >= 0xA0 && c <= 0xFF))
                *p++ = char(c);
            else
                break;
        }
        out.resize(start + (p - dst));
        if (i < n) {
            appendSpecial(out, text, &i);
            ++i;
        }
    }
}

// What is handed to a sink at a time.
constexpr qsizetype kPiece = qsizetype(1) << 20;

// The rows of a file written straight into the buffer: room is made once per
// value, not once per piece.
class RowWriter
{
public:
    // With a sink the buffer is handed on whenever it is full, else it grows.
    RowWriter(QByteArray &out, const Datapacket::Sink *sink) : m_out(out), m_len(out.size()), m_sink(sink) {}
    char *room(qsizetype n)
    {
        if (m_len + n > m_out.size())
            grow(n);
        return m_out.data() + m_len;
    }
    void done(const char *end) { m_len = end - m_out.constData(); }
    void append(const char *s, qsizetype n)
    {
        char *p = room(n);
        std::memcpy(p, s, size_t(n));
        m_len += n;
    }
    void append(const QByteArray &b) { append(b.constData(), b.size()); }
    // As appendEscaped() does it; no character takes more than ten bytes.
    void appendText(QStringView text)
    {
        const qsizetype n = text.size();
        char *p = room(n * 10);
        const char16_t *src = text.utf16();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = src[i];
            if (c < 0x100 && kPlainByte[c]) {
                *p++ = char(c);
                continue;
            }
            const char *named = nullptr;
            switch (c) {
            case '&':
                named = "&amp;";
                break;
            case '<':
                named = "&lt;";
                break;
            case '>':
                named = "&gt;";
                break;
            case '"':
                named = "&quot;";
                break;
            case '\'':
                named = "&apos;";
                break;
            case '\r':
                named = "&#013;";
                break;
            case '\n':
                named = "&#010;";
                break;
            case '\t':
                named = "&#009;";
                break;
            case '\\':
                named = "&#092;";
                break;
            default:
                break;
            }
            if (named) {
                const size_t len = std::strlen(named);
                std::memcpy(p, named, len);
                p += len;
                continue;
            }
            uint code = c;
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
                code = QChar::surrogateToUcs4(c, src[i + 1]); // one reference for the whole character
                ++i;
            } else if (const int b = Cp1252::byteFor(c); b >= 0) {
                *p++ = char(b);
                continue;
            }
            *p++ = '&';
            *p++ = '#';
            p = std::to_chars(p, p + 8, code).ptr;
            *p++ = ';';
        }
        done(p);
    }
    void finish()
    {
        if (m_sink)
            flush();
        else
            m_out.resize(m_len);
    }
    // bytes written so far, handed on or not
    qint64 size() const { return m_flushed + m_len; }
    bool sinkFailed() const { return m_sinkFailed; }
    // ` Name="` of a column (already escaped).
    void putPrefix(const QByteArray &prefix)
    {
        char *p = room(prefix.size());
        std::memcpy(p, prefix.constData(), size_t(prefix.size()));
        m_len += prefix.size();
    }

private:
    void flush()
    {
        if (m_len > 0 && !m_sinkFailed && !(*m_sink)(m_out.constData(), m_len))
            m_sinkFailed = true;
        m_flushed += m_len;
        m_len = 0;
    }
    void grow(qsizetype n)
    {
        if (m_sink) {
            flush();
            if (n > m_out.size())
                m_out.resize(std::max(n, kPiece));
            return;
        }
        // First the room already reserved: doubling past it would copy all
        // that was written so far into a new buffer.
        const qsizetype need = m_len + n;
        if (need <= m_out.capacity())
            m_out.resize(m_out.capacity());
        else
            m_out.resize(std::max(m_out.capacity() * 2, need + 4096));
    }

    QByteArray &m_out;
    qsizetype m_len;
    const Datapacket::Sink *m_sink;
    qint64 m_flushed = 0;
    bool m_sinkFailed = false;
};

// yyyymmdd of a day, for the years 1 to 9999; false for any other day.
bool writeDay(char *p, qint64 julianDay)
{
    constexpr qint64 kFirst = 1721426; // 1 January 1
    constexpr qint64 kLast = 5373484; // 31 December 9999
    if (julianDay < kFirst || julianDay > kLast)
        return false;
    // days from 1 March of year 0 in the proleptic Gregorian calendar
    const qint64 z = julianDay - 1721120;
    const qint64 era = z / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    for (int k = 3; k >= 0; --k, year /= 10)
        p[k] = char('0' + year % 10);
    p[4] = char('0' + month / 10);
    p[5] = char('0' + month % 10);
    p[6] = char('0' + day / 10);
    p[7] = char('0' + day % 10);
    return true;
}

// An amount as the file writes it (Money::toPacketText), without temporary
// strings for every amount below 10^12 euros.
char *writeMoney(char *p, qint64 v)
{
    const bool negative = v < 0;
    const quint64 a = negative ? quint64(0) - quint64(v) : quint64(v);
    if (negative)
        *p++ = '-';
    p = std::to_chars(p, p + 20, a / 10000).ptr;
    unsigned frac = unsigned(a % 10000);
    if (frac) {
        *p++ = '.';
        int digits = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int d = digits - 1; d >= 0; --d) {
            p[d] = char('0' + frac % 10);
            frac /= 10;
        }
        p += digits;
    }
    return p;
}

const char *fieldTypeText(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
        return "i4";
    case FieldType::String:
        return "string";
    case FieldType::Date:
        return "date";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::Currency:
        return "r8";
    }
    return "string";
}

} // namespace

namespace Datapacket {

QByteArray serialize(const Table &table)
{
    return serialize(table, nullptr, nullptr);
}

QByteArray serialize(const Table &table, const Reuse *reuse, WrittenTableFile *written)
{
    QByteArray out;
    bool copyFailed = false;
    if (!serializeTo(table, reuse, written, nullptr, &out, &copyFailed))
        serializeTo(table, nullptr, written, nullptr, &out, &copyFailed);
    return out;
}

bool serializeTo(const Table &table, const Reuse *reuse, WrittenTableFile *written, const Sink *sink,
                 QByteArray *outBuffer, bool *copyFailed)
{
    const auto &fields = table.fields();
    const auto &order = table.fileOrder();
    QByteArray &out = *outBuffer;
    out.resize(0);
    *copyFailed = false;
    if (sink) {
        out.reserve(kPiece);
    } else {
        // about as large as the last write: a buffer grown and copied halfway
        // through costs as much as the rest of the work
        const qint64 guess = 256 + qint64(table.storedRowCount()) * 64 * qint64(std::max<size_t>(1, fields.size() / 4));
        const qint64 last = table.writtenFile().stamp.size;
        out.reserve(qsizetype(std::max(guess, last + last / 8 + 4096)));
        if (size_t(out.capacity()) >= Pages::kLarge)
            Pages::prepare(out.data(), size_t(out.capacity()));
    }
    out += "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    std::vector<QByteArray> attrNames;
    attrNames.reserve(order.size());
    // A name that cannot stand as an attribute name is written with '_' in
    // place of the odd characters (the real name goes into fieldname); a
    // number makes it differ from every other column's attribute.
    std::vector<QString> attrNameOf(fields.size());
    QSet<QString> taken;
    auto plain = [](const QString &name) {
        QString a = name;
        for (QChar &ch : a) {
            if (QStringView(u" \t\r\n!#$%()*?=<>\"'&").contains(ch))
                ch = u'_';
        }
        return a;
    };
    for (size_t f = 0; f < fields.size(); ++f) {
        if (plain(fields[f].name) == fields[f].name && fields[f].name != u"RowState") {
            attrNameOf[f] = fields[f].name;
            taken.insert(fields[f].name.toCaseFolded());
        }
    }
    for (size_t f = 0; f < fields.size(); ++f) {
        if (!attrNameOf[f].isEmpty())
            continue;
        const QString base = plain(fields[f].name) + (fields[f].name == u"RowState" ? QStringLiteral("_") : QString());
        QString candidate = base;
        for (int n = 2;
             taken.contains(candidate.toCaseFolded()) || candidate.compare(u"RowState", Qt::CaseInsensitive) == 0; ++n)
            candidate = base + QLatin1Char('_') + QString::number(n);
        attrNameOf[f] = candidate;
        taken.insert(candidate.toCaseFolded());
    }
    for (int f : order) {
        const FieldDef &def = fields[size_t(f)];
        const QString attrName = attrNameOf[size_t(f)];
        QByteArray attr;
        appendEscaped(attr, attrName);
        attrNames.push_back(attr);
        const FieldType type = def.computed ? def.fileType : def.type;
        out += "<FIELD attrname=\"" + attr + '"';
        if (attrName != def.name) {
            out += " fieldname=\"";
            appendEscaped(out, def.name);
            out += '"';
        }
        out += QByteArray(" fieldtype=\"") + fieldTypeText(type) + '"';
        if (type == FieldType::String)
            out += " WIDTH=\"" + QByteArray::number(def.size > 0 ? def.size : 255) + '"';
        else if (type == FieldType::Currency)
            out += " SUBTYPE=\"Money\"";
        out += "/>";
    }
    out += "</FIELDS><PARAMS";
    auto columnNumber = [&](int field) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == field)
                return int(i) + 1;
        return 0;
    };
    if (!table.defaultOrder().empty()) {
        QByteArray nums;
        for (int f : table.defaultOrder())
            nums += (nums.isEmpty() ? "" : " ") + QByteArray::number(columnNumber(f));
        out += " DEFAULT_ORDER=\"" + nums + '"';
        if (table.uniqueKey() >= 0 && table.defaultOrder().size() == 1 &&
            table.defaultOrder().front() == table.uniqueKey())
            out += " PRIMARY_KEY=\"" + nums + '"';
    }
    out += "/></METADATA><ROWDATA>";
    std::vector<QByteArray> attrPrefixes;
    attrPrefixes.reserve(attrNames.size());
    for (const QByteArray &a : attrNames)
        attrPrefixes.push_back(' ' + a + "=\"");
    const TableStore &store = *table.m_store;
    // Rows are copied only under the same head and store: the same columns
    // written the same way, and a watch that saw every change since.
    const WrittenTableFile *from =
        reuse && reuse->last && reuse->read && reuse->last->storeId == store.id() && reuse->last->head == out
        ? reuse->last
        : nullptr;
    const quint64 fromSize = from ? quint64(std::max<qint64>(0, reuse->size)) : 0;
    auto copyable = [&](int slot) -> const WrittenTableFile::RowSpan * {
        if (!from || size_t(slot) >= from->rows.size() || !store.unchangedSinceWatch(slot))
            return nullptr;
        const WrittenTableFile::RowSpan &r = from->rows[size_t(slot)];
        if (r.length < 6 || quint64(r.offset) + r.length > fromSize)
            return nullptr;
        return &r;
    };
    if (written) {
        written->head = out;
        written->storeId = store.id();
        written->rows.assign(size_t(store.rowCount()), {});
        written->copiedRows = 0;
    }
    RowWriter w(out, sink);
    // Rows to copy that lie one after the other there go in one piece, read
    // straight into place. A piece that cannot be read or does not begin and
    // end as rows do (the file is not what we wrote after all) ends the
    // copying: everything is to be serialized anew.
    size_t runFrom = 0, runEnd = 0;
    auto flushRun = [&] {
        qint64 at = qint64(runFrom), left = qint64(runEnd - runFrom);
        runFrom = runEnd = 0;
        for (bool first = true; left > 0 && !*copyFailed; first = false) {
            const qsizetype n = qsizetype(sink ? std::min<qint64>(left, kPiece) : left);
            char *p = w.room(n);
            if (!reuse->read(at, p, n) || (first && std::memcmp(p, "<ROW", 4) != 0) ||
                (n == left && std::memcmp(p + n - 2, "/>", 2) != 0)) {
                *copyFailed = true;
                return;
            }
            w.done(p + n);
            at += n;
            left -= n;
        }
    };
    // The columns that are written, their arrays looked up once: the loop
    // below touches only the cells of each row.
    struct OutColumn
    {
        int field;
        Value::Kind kind;
        const qint64 *cells;
        const quint64 *set;
        const QByteArray *prefix; // ` Name="`
    };
    std::vector<OutColumn> columns;
    struct DayText
    {
        qint64 day = std::numeric_limits<qint64>::min();
        char text[8];
    };
    constexpr size_t kDays = 4096;
    std::vector<DayText> days(kDays);
    columns.reserve(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const int f = order[k];
        if (fields[size_t(f)].computed || !store.stores(f))
            continue;
        columns.push_back({f, store.kind(f), store.cellData(f), store.setBits(f), &attrPrefixes[k]});
    }
    // Row by row the columns are many streams at once, more than the processor
    // follows on its own: their cells are fetched a few rows ahead.
    constexpr int kAhead = 16;
    const int rows = table.storedRowCount();
    for (int i = 0; i < rows; ++i) {
        if (*copyFailed)
            return false;
        const int slot = table.storedSlot(i);
        if (const WrittenTableFile::RowSpan *same = copyable(slot)) {
            if (runEnd != same->offset || runEnd == 0) {
                flushRun();
                runFrom = runEnd = same->offset;
            }
            if (written) {
                written->rows[size_t(slot)] = {quint32(w.size() + qsizetype(runEnd - runFrom)), same->length};
                ++written->copiedRows;
            }
            runEnd += same->length;
            continue;
        }
        flushRun();
        const qsizetype rowStart = w.size();
        if ((i & 7) == 0 && i + kAhead < rows) {
            const int later = table.storedSlot(i + kAhead);
            for (const OutColumn &c : columns) {
                __builtin_prefetch(c.cells + later);
                __builtin_prefetch(c.set + (later >> 6));
            }
        }
        const size_t word = size_t(slot) >> 6;
        const quint64 bit = quint64(1) << (slot & 63);
        w.append("<ROW", 4);
        for (const OutColumn &c : columns) {
            if (!(c.set[word] & bit))
                continue;
            const QByteArray &prefix = *c.prefix;
            const qint64 n = c.cells[size_t(slot)];
            switch (c.kind) {
            case Value::Kind::Text:
                w.putPrefix(prefix);
                w.appendText(store.textOfCell(n));
                w.append("\"", 1);
                continue;
            case Value::Kind::Integer:
            case Value::Kind::Money:
            case Value::Kind::Date: {
                char *p = w.room(prefix.size() + 32);
                std::memcpy(p, prefix.constData(), size_t(prefix.size()));
                p += prefix.size();
                if (c.kind == Value::Kind::Integer) {
                    p = std::to_chars(p, p + 24, n).ptr;
                } else if (c.kind == Value::Kind::Money) {
                    if (n <= -1000000000000000 || n >= 1000000000000000)
                        break;
                    p = writeMoney(p, n);
                } else {
                    // a club's dates fall on few days: each is worked out once
                    DayText &known = days[size_t(n) & (kDays - 1)];
                    if (known.day != n) {
                        if (!writeDay(known.text, n))
                            break;
                        known.day = n;
                    }
                    std::memcpy(p, known.text, 8);
                    p += 8;
                }
                *p++ = '"';
                w.done(p);
                continue;
            }
            case Value::Kind::Boolean:
                w.putPrefix(prefix);
                if (n)
                    w.append("TRUE\"", 5);
                else
                    w.append("FALSE\"", 6);
                continue;
            case Value::Kind::Null:
                continue;
            }
            // the rare forms: huge amounts, days outside the years 1 to 9999
            w.putPrefix(prefix);
            if (c.kind == Value::Kind::Money) {
                w.append(Money::toPacketText(n).toLatin1());
            } else {
                const QDate d = QDate::fromJulianDay(n);
                w.append(QByteArray::number(d.year()).rightJustified(4, '0') +
                         QByteArray::number(d.month()).rightJustified(2, '0') +
                         QByteArray::number(d.day()).rightJustified(2, '0'));
            }
            w.append("\"", 1);
        }
        w.append("/>", 2);
        if (written)
            written->rows[size_t(slot)] = {quint32(rowStart), quint32(w.size() - rowStart)};
    }
    flushRun();
    if (*copyFailed)
        return false;
    // places past 4 GB do not fit the spans: the next save serializes all
    if (written && w.size() > qint64(std::numeric_limits<quint32>::max()))
        written->rows.clear();
    w.append("</ROWDATA></DATAPACKET>\r\n", 25);
    w.finish();
    return !w.sinkFailed();
}

bool write(const Table &table, QIODevice &device, QString *error)
{
    if (!FileErrors::writeAll(device, serialize(table))) {
        if (error)
            *error = FileErrors::reason(device);
        return false;
    }
    return true;
}

} // namespace Datapacket
