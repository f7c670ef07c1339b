/*
 * Parses XML datapacket bytes into a DataPacket with a hand-written tag scanner. Reader walks the
 * tags of either a whole buffer or a sliding window that it refills through a ReadPiece. It
 * gathers FIELD columns from METADATA, then fills a TableStore from ROWDATA: rows in the program's
 * own layout go straight into their cells, and anything else takes the slower
 * attribute-by-attribute way. A ROW whose RowState is non-zero makes it drop the store, read the
 * row data again as RawRows and merge them through DatapacketChangeLog::resolve. parseRecords,
 * parseStreamed and parse wrap Reader, and apply maps the parsed columns onto a Table's fields and
 * hands the rearranged store to a TableLoader.
 */
#include "core/Datapacket.h"

#include "core/Cp1252.h"
#include "core/DatapacketChangeLog.h"
#include "core/MessageText.h"
#include "core/Money.h"
#include "core/TableStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_set>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using DatapacketChangeLog::RawRow;

QString tr(const char *s)
{
    return QCoreApplication::translate("Datapacket", s);
}

// No table of this program has more than a few dozen columns; a file that
// claims thousands is damaged or not ours, and checking it would take ages.
constexpr int kMaxColumns = 4000;
// Extra char16_t slots a text cell is asked for beyond the value's byte count. The SSE2 path of
// decodeInto stores whole groups of sixteen and may write up to 15 units past n: for n = 17 it
// stores dst[0..31].
constexpr int kDecodeSlack = 16;

// Indexed by the byte as unsigned char. The slash is absent on purpose, so it stays part of an
// attribute name.
constexpr std::array<bool, 256> kEndsName = [] {
    std::array<bool, 256> t{};
    t[' '] = t['\t'] = t['\r'] = t['\n'] = t['='] = t['>'] = true;
    return t;
}();

// Points into the reader's bytes without copying. In streamed mode it is only valid until the next
// refill() moves the window.
struct Attr
{
    const char *name;
    int nameLen;
    const char *value;
    int valueLen;
};

// Finer than FieldType: Date and DateTime both become FieldType::Date, but DateTime also accepts
// characters after the eight date digits.
enum class ColumnKind { Integer, Text, Date, DateTime, Boolean, Float };

struct RawColumn
{
    PacketColumn column;
    ColumnKind kind = ColumnKind::Text;
    QByteArray attrName; // as it appears in the file
};

// Holds per-run state (m_columns, m_problem, the store) that is never reset, so one Reader serves
// one parse.
class Reader
{
public:
    // m_more stays null and m_atEnd stays true, so refill() is never called. Every pointer the
    // reader hands out points into bytes, which must outlive it.
    explicit Reader(const QByteArray &bytes)
        : m_begin(bytes.constData()), m_p(bytes.constData()), m_end(bytes.constData() + bytes.size())
    {
    }
    // The bytes in pieces through one small window: anything the window
    // cannot hold (an element longer than half a piece, a change log to be
    // read again from afar, a fault whose message needs the whole file)
    // makes it give up with WholeFileNeeded.
    Reader(const Datapacket::ReadPiece &more, qint64 fileSize, qint64 piece)
        : m_window(new char[size_t(piece / 2 + piece)]),
          m_more(&more),
          m_piece(piece),
          m_fileSize(fileSize),
          m_atEnd(false)
    {
        // The window has room for half a piece plus a piece. refill() only runs when less than
        // half a piece is left, so what is kept plus a new piece always fits. m_atEnd starts false
        // here so the first refill happens.
        m_begin = m_p = m_end = m_window.get();
    }

    // m_problem holds only the first failure message; problem may be null.
    bool run(DataPacket *out, QString *problem)
    {
        const bool ok = parseDocument(out);
        if (!ok && problem)
            *problem = m_problem;
        return ok;
    }

    // The first refill() loads the first piece before the prolog is looked at. Only a failed read
    // becomes ReadFailed. Every other failure, real format faults included, becomes
    // WholeFileNeeded, so the whole-buffer parse can report it.
    Datapacket::Streamed runStreamed(DataPacket *out)
    {
        if (!refill())
            return Datapacket::Streamed::ReadFailed;
        if (parseDocument(out))
            return Datapacket::Streamed::Parsed;
        return m_readFailed ? Datapacket::Streamed::ReadFailed : Datapacket::Streamed::WholeFileNeeded;
    }

private:
    // Keeps what is left of the window and reads the next piece after it.
    bool refill()
    {
        // Bytes before m_p are dropped. Any pointer taken into them, such as an Attr or a tag
        // name, is stale after this.
        const qint64 keep = m_end - m_p;
        std::memmove(m_window.get(), m_p, size_t(keep));
        // Keeps offsetOf() true to the file: if m_p stood 200000 bytes into a window that began at
        // file offset 0, the window now begins at offset 200000.
        m_windowOffset += m_p - m_begin;
        m_begin = m_p = m_window.get();
        m_end = m_begin + keep;
        // Reads at most a full piece after what was kept.
        const qint64 got = (*m_more)(m_window.get() + keep, m_piece);
        if (got < 0) {
            m_readFailed = true;
            return false;
        }
        m_end += got;
        // ReadPiece is short only at the file's end. A file that is an exact multiple of the piece
        // size sets this on the following call, which gets 0.
        m_atEnd = got < m_piece;
        return true;
    }
    bool streamed() const { return m_more != nullptr; }
    qint64 offsetOf(const char *p) const { return m_windowOffset + (p - m_begin); }

    // Keeps the first message only and returns false, so callers can write `return fail(...)`.
    bool fail(const QString &message)
    {
        if (m_problem.isEmpty())
            m_problem = message;
        return false;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // blanks, '=' and '>' end an attribute name
    static bool endsName(char c) { return kEndsName[static_cast<unsigned char>(c)]; }
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    // Decodes the bytes first, then resolves the five named entities and decimal or hexadecimal
    // character references. Anything unknown or unterminated stays literal: "&#xE4;" becomes one
    // character, "&foo;" stays as written.
    QString decodeText(const char *s, int n) const
    {
        // entities and character references are ASCII in either encoding
        QString raw = m_utf8 ? QString::fromUtf8(s, n) : Cp1252::decode(s, n);
        // A value without '&' needs no second pass.
        if (!memchr(s, '&', size_t(n)))
            return raw;
        QString out;
        out.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            if (c != u'&') {
                out += c;
                continue;
            }
            const qsizetype semi = raw.indexOf(u';', i + 1);
            // An '&' whose ';' is more than twelve characters away is kept as a plain character.
            if (semi < 0 || semi - i > 12) {
                out += c;
                continue;
            }
            const QStringView ent = QStringView(raw).mid(i + 1, semi - i - 1);
            char32_t code = 0;
            bool known = true;
            if (ent == u"amp")
                code = '&';
            else if (ent == u"lt")
                code = '<';
            else if (ent == u"gt")
                code = '>';
            else if (ent == u"quot")
                code = '"';
            else if (ent == u"apos")
                code = '\'';
            else if (ent.startsWith(u'#')) {
                bool ok = false;
                const uint v = (ent.size() > 1 && (ent[1] == u'x' || ent[1] == u'X')) ? ent.mid(2).toUInt(&ok, 16)
                                                                                      : ent.mid(1).toUInt(&ok, 10);
                // References to 0, to a surrogate or beyond U+10FFFF are not resolved and stay
                // literal.
                known = ok && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
                code = v;
            } else {
                known = false;
            }
            if (!known) {
                out += c;
                continue;
            }
            // Code points above U+FFFF become a surrogate pair.
            if (code > 0xFFFF) {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else {
                out += QChar(char16_t(code));
            }
            i = semi;
        }
        return out;
    }

    // The characters of a value straight into a text cell: at most n of them,
    // with room for kDecodeSlack more to be written over.
    qsizetype decodeInto(const char *s, int n, char16_t *dst) const
    {
        // Returns the number of UTF-16 units written. For both encodings it never exceeds n, so n
        // + kDecodeSlack slots are always enough.
        const auto *b = reinterpret_cast<const unsigned char *>(s);
        qsizetype o = 0;
        if (n <= 0)
            return 0;
        if (!m_utf8) {
            // ASCII sixteen bytes at a time (the compiler widens those in one
            // go), the odd piece through a table
            static const std::array<char16_t, 256> kChars = [] {
                std::array<char16_t, 256> t{};
                for (int c = 0; c < 256; ++c)
                    t[size_t(c)] = c < 0x80 ? char16_t(c) : Cp1252::charFor((unsigned char)c);
                return t;
            }();
            int i = 0;
#ifdef __SSE2__
            // Whole pieces of sixteen widened at once; the last one may read
            // past the value (the file goes on) and write past the text (the
            // caller made room for kDecodeSlack more).
            if (m_end - s >= ((n + 15) & ~15)) {
                const __m128i zero = _mm_setzero_si128();
                const __m128i amp = _mm_set1_epi8('&');
                // Signed comparison: as signed bytes, only 0x80 to 0x9F are below 0xA0. ASCII and
                // 0xA0 to 0xFF are widened by plain zero extension.
                const __m128i below = _mm_set1_epi8(char(0xA0));
                bool entities = false;
                for (; i < n; i += 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
                    // Masks the flags to the bytes inside the value: with five left the mask is
                    // 0x1F, so bytes past the value never count as high or as '&'.
                    const unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
                    // only 0x80 to 0x9F differ from the character of the same number
                    const unsigned high = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, below))) & valid;
                    // Records whether an '&' lies within the value, so resolveEntities runs only
                    // when needed.
                    entities = entities || (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, amp))) & valid);
                    if (high) {
                        const int end = std::min(n, i + 16);
                        for (int k = i; k < end; ++k)
                            dst[k] = kChars[b[k]];
                    } else {
                        // Interleaving with zero widens the sixteen bytes to sixteen char16_t in
                        // two stores.
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_unpacklo_epi8(v, zero));
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
                    }
                }
                // Returns here, so the memchr check at the end is skipped for this path.
                return entities ? resolveEntities(dst, n) : n;
            }
#endif
            // Portable path: any set high bit in the two 64-bit words sends the whole group
            // through the table.
            for (; i + 16 <= n; i += 16) {
                quint64 w[2];
                std::memcpy(w, b + i, sizeof w);
                if ((w[0] | w[1]) & 0x8080808080808080ULL) {
                    for (int k = 0; k < 16; ++k)
                        dst[i + k] = kChars[b[i + k]];
                } else {
                    for (int k = 0; k < 16; ++k)
                        dst[i + k] = char16_t(b[i + k]);
                }
            }
            // The tail of fewer than sixteen bytes always goes through the table.
            for (; i < n; ++i)
                dst[i] = kChars[b[i]];
            o = n;
        } else {
            // checked as UTF-8 before the rows are read
            for (int i = 0; i < n;) {
                const unsigned char c = b[i];
                if (c < 0x80) {
                    dst[o++] = c;
                    ++i;
                } else if (c < 0xE0) {
                    dst[o++] = char16_t(((c & 0x1F) << 6) | (b[i + 1] & 0x3F));
                    i += 2;
                } else if (c < 0xF0) {
                    dst[o++] = char16_t(((c & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F));
                    i += 3;
                } else {
                    const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(b[i + 1] & 0x3F) << 12) |
                        (char32_t(b[i + 2] & 0x3F) << 6) | char32_t(b[i + 3] & 0x3F);
                    // A four-byte sequence gives two units, still no more than its bytes.
                    dst[o++] = QChar::highSurrogate(u);
                    dst[o++] = QChar::lowSurrogate(u);
                    i += 4;
                }
            }
        }
        // The table and UTF-8 paths resolve entities here, after decoding.
        if (memchr(s, '&', size_t(n)))
            o = resolveEntities(dst, o);
        return o;
    }

    // As decodeText() does it, in place: the result is never longer.
    static qsizetype resolveEntities(char16_t *buf, qsizetype n)
    {
        const QStringView raw(buf, n);
        qsizetype o = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = buf[i];
            if (c != u'&') {
                buf[o++] = c;
                continue;
            }
            const qsizetype semi = raw.indexOf(u';', i + 1);
            if (semi < 0 || semi - i > 12) {
                buf[o++] = c;
                continue;
            }
            const QStringView ent = raw.mid(i + 1, semi - i - 1);
            char32_t code = 0;
            bool known = true;
            if (ent == u"amp")
                code = '&';
            else if (ent == u"lt")
                code = '<';
            else if (ent == u"gt")
                code = '>';
            else if (ent == u"quot")
                code = '"';
            else if (ent == u"apos")
                code = '\'';
            else if (ent.startsWith(u'#')) {
                bool ok = false;
                const uint v = (ent.size() > 1 && (ent[1] == u'x' || ent[1] == u'X')) ? ent.mid(2).toUInt(&ok, 16)
                                                                                      : ent.mid(1).toUInt(&ok, 10);
                known = ok && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
                code = v;
            } else {
                known = false;
            }
            if (!known) {
                buf[o++] = c;
                continue;
            }
            if (code > 0xFFFF) {
                buf[o++] = QChar::highSurrogate(code);
                buf[o++] = QChar::lowSurrogate(code);
            } else {
                buf[o++] = char16_t(code);
            }
            i = semi;
        }
        return o;
    }

    // A name or value from the file as a message may show it.
    QString shown(const char *s, int n) const
    {
        // a few bytes per shown character are enough, whatever the encoding
        const int cut = std::min(n, MessageText::kShownChars * 8);
        QString text = MessageText::excerpt(decodeText(s, cut));
        if (cut < n && !text.endsWith(u'…'))
            text += u'…';
        return text;
    }
    QString shown(const QByteArray &bytes) const
    {
        return shown(bytes.constData(), int(bytes.size()));
    }

    // Skips "<?...?>", "<!--...-->" and "<!...>"; false at a normal tag.
    bool skipMarkup()
    {
        if (m_end - m_p >= 2 && m_p[1] == '?') {
            const char *e = static_cast<const char *>(memmem(m_p, size_t(m_end - m_p), "?>", 2));
            m_p = e ? e + 2 : m_end;
            return true;
        }
        if (m_end - m_p >= 4 && std::memcmp(m_p, "<!--", 4) == 0) {
            const char *e = static_cast<const char *>(memmem(m_p, size_t(m_end - m_p), "-->", 3));
            m_p = e ? e + 3 : m_end;
            return true;
        }
        if (m_end - m_p >= 2 && m_p[1] == '!') {
            const char *e = static_cast<const char *>(memchr(m_p, '>', size_t(m_end - m_p)));
            m_p = e ? e + 1 : m_end;
            return true;
        }
        return false;
    }

    // Reads one tag starting at '<'. Attribute names may hold any character but
    // blanks, '=' and '>' (a slash too, as in Empfaenger/Absender).
    bool readTag(QByteArray *name, std::vector<Attr> *attrs, bool *closing, bool *selfClosing)
    {
        attrs->clear();
        *closing = *selfClosing = false;
        ++m_p; // '<'
        if (m_p < m_end && *m_p == '/') {
            *closing = true;
            ++m_p;
        }
        const char *n = m_p;
        while (m_p < m_end && !isSpace(*m_p) && *m_p != '>' && *m_p != '/')
            ++m_p;
        if (m_p == n)
            return fail(tr("ein Element ohne Namen"));
        *name = QByteArray::fromRawData(n, int(m_p - n));
        while (true) {
            skipSpace();
            if (m_p >= m_end)
                return fail(tr("die Datei endet mitten in einem Element"));
            if (*m_p == '>') {
                ++m_p;
                return true;
            }
            if (*m_p == '/') {
                const char *q = m_p + 1;
                while (q < m_end && isSpace(*q))
                    ++q;
                if (q < m_end && *q == '>') {
                    *selfClosing = true;
                    m_p = q + 1;
                    return true;
                }
            }
            const char *an = m_p;
            while (m_p < m_end && !endsName(*m_p))
                ++m_p;
            const int anLen = int(m_p - an);
            skipSpace();
            // An attribute must have '=' after its name, with blanks allowed around it.
            if (anLen == 0 || m_p >= m_end || *m_p != '=')
                return fail(tr("ein Attribut ohne Wert in <%1>").arg(shown(*name)));
            ++m_p;
            skipSpace();
            if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
                return fail(tr("ein Attributwert ohne Anführungszeichen in <%1>").arg(shown(*name)));
            const char quote = *m_p++;
            const char *v = m_p;
            // The value runs to the next quote of the same kind, so '<' and '>' inside it are
            // allowed.
            const char *e = static_cast<const char *>(memchr(m_p, quote, size_t(m_end - m_p)));
            if (!e)
                return fail(tr("die Datei endet mitten in einem Attributwert"));
            m_p = e + 1;
            attrs->push_back({an, anLen, v, int(e - v)});
        }
    }

    // Moves to the next tag, skipping text and markup. False at the end.
    bool nextTag()
    {
        while (true) {
            const char *lt = static_cast<const char *>(memchr(m_p, '<', size_t(m_end - m_p)));
            if (!lt) {
                m_p = m_end;
                return false;
            }
            m_p = lt;
            if (!skipMarkup())
                return true;
        }
    }

    // Compares whole names, case-sensitively.
    static bool nameIs(const QByteArray &n, const char *s)
    {
        return n == QByteArray::fromRawData(s, int(std::strlen(s)));
    }
    // N - 1 leaves out the literal's terminator. The match is case-sensitive, so "AttrName" does
    // not match "attrname".
    template<size_t N> static bool attrIs(const Attr &a, const char (&s)[N])
    {
        return size_t(a.nameLen) == N - 1 && std::memcmp(a.name, s, N - 1) == 0;
    }

    // The first '"' in [p, end), or null.
    static const char *findQuote(const char *p, const char *end)
    {
#ifdef __SSE2__
        const __m128i quote = _mm_set1_epi8('"');
        for (; end - p >= 16; p += 16) {
            const int hits =
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), quote));
            if (hits)
                return p + __builtin_ctz(unsigned(hits));
        }
#endif
        return static_cast<const char *>(memchr(p, '"', size_t(end - p)));
    }

    // What a row as this program writes it is read by: each column's
    // attribute name, told at a glance.
    struct RowName
    {
        // Empty names and RowState get len 0, so the quick row path never matches them.
        int len = 0; // 0: never matched directly
        quint64 head = 0, headMask = 0; // the first 8 bytes
        bool firstOfName = false;
    };
    void prepareRowNames()
    {
        m_rowNames.assign(m_columns.size(), RowName());
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const QByteArray &name = m_columns[c].attrName;
            RowName &r = m_rowNames[c];
            // the change-log attribute is never a column's value
            if (name.isEmpty() || name == "RowState")
                continue;
            r.len = int(name.size());
            const size_t n = std::min<size_t>(8, size_t(name.size()));
            std::memcpy(&r.head, name.constData(), n);
            // For a two-byte name the mask is 0xFFFF, keeping exactly the bytes copied into head.
            r.headMask = n == 8 ? ~quint64(0) : (quint64(1) << (8 * n)) - 1;
            // Computed once here, so readPlainRow can skip past later duplicates of an attribute
            // name.
            r.firstOfName = firstOfName(int(c));
        }
    }
    // Whether column c's name followed by '="' stands at p.
    bool nameAt(const char *p, int c) const
    {
        const RowName &r = m_rowNames[size_t(c)];
        if (r.len == 0 || m_end - p < r.len + 2 + 8 || p[r.len] != '=' || p[r.len + 1] != '"')
            return false;
        quint64 head;
        std::memcpy(&head, p, 8);
        if ((head & r.headMask) != r.head)
            return false;
        return r.len <= 8 || std::memcmp(p + 8, m_columns[size_t(c)].attrName.constData() + 8, size_t(r.len - 8)) == 0;
    }

    // A row as this program writes it, `<ROW Name="value" .../>` with its
    // attributes in column order, straight into its cells. Anything else
    // (other blanks, quotes, order, a change log, a value that does not fit)
    // leaves the row empty and m_p where it was: the careful way reads it.
    bool readPlainRow(int row)
    {
        // The caller checked "<ROW ", so p starts at the space.
        const char *p = m_p + 4; // "<ROW"
        const int n = int(m_columns.size());
        int hint = 0;
        bool stored = false;
        while (p < m_end) {
            if (*p == '/') {
                if (p + 1 < m_end && p[1] == '>') {
                    m_p = p + 2;
                    return true;
                }
                break;
            }
            // Exactly one space between attributes; a tab, a newline or '>' (a row with content)
            // ends the quick path.
            if (*p != ' ')
                break;
            ++p;
            // the next column, or one a little further on (empty fields are left out)
            int c = -1;
            if (hint < n && nameAt(p, hint)) {
                c = hint;
            } else {
                for (int k = hint + 1; k < n && k < hint + 8; ++k) {
                    if (m_rowNames[size_t(k)].firstOfName && nameAt(p, k)) {
                        c = k;
                        break;
                    }
                }
            }
            if (c < 0)
                break;
            p += m_rowNames[size_t(c)].len + 2;
            // The value ends at the next '"'; storeCell resolves its entities.
            const char *e = findQuote(p, m_end);
            if (!e)
                break;
            if (!storeCell(c, p, int(e - p), row)) {
                // Cleared so the careful way's storeCell reports the same fault itself.
                m_problem.clear(); // the careful way tells it, in its order
                break;
            }
            stored = true;
            hint = c + 1;
            p = e + 1;
        }
        // Cells already stored are cleared so the careful way starts from an empty row.
        if (stored)
            m_store->clearRow(row);
        return false;
    }

    // Three leading marker bytes set UTF-8 at once, without a declaration being read. Otherwise
    // the declaration's encoding value decides: "utf-8" or "utf8" in either quote means UTF-8,
    // anything else, or no declaration, means Windows-1252. m_p is not moved past the declaration,
    // because nextTag skips it as "<?" markup.
    void readProlog()
    {
        const char *p = m_p;
        if (m_end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
            m_utf8 = true;
            m_p += 3;
            return;
        }
        while (p < m_end && isSpace(*p))
            ++p;
        if (m_end - p >= 5 && std::memcmp(p, "<?xml", 5) == 0) {
            const char *e = static_cast<const char *>(memmem(p, size_t(m_end - p), "?>", 2));
            const QByteArray decl = QByteArray(p, int((e ? e : m_end) - p)).toLower();
            const int enc = decl.indexOf("encoding");
            if (enc >= 0) {
                const QByteArray rest = decl.mid(enc + 8).trimmed();
                if (rest.startsWith('=')) {
                    const QByteArray v = rest.mid(1).trimmed();
                    m_utf8 = v.startsWith("\"utf-8") || v.startsWith("'utf-8") || v.startsWith("\"utf8") ||
                        v.startsWith("'utf8");
                }
            }
        }
    }

    // The FIELD attributes are matched case-sensitively as spelled here; others are ignored.
    bool columnFromField(const std::vector<Attr> &attrs, RawColumn *col)
    {
        QByteArray type, subtype;
        QString fieldName;
        bool haveName = false;
        for (const Attr &a : attrs) {
            if (attrIs(a, "attrname")) {
                col->attrName = QByteArray(a.value, a.valueLen);
                col->column.name = decodeText(a.value, a.valueLen);
                haveName = true;
            } else if (attrIs(a, "fieldname")) {
                fieldName = decodeText(a.value, a.valueLen);
            } else if (attrIs(a, "fieldtype")) {
                type = QByteArray(a.value, a.valueLen);
            } else if (attrIs(a, "SUBTYPE")) {
                subtype = QByteArray(a.value, a.valueLen);
            } else if (attrIs(a, "WIDTH")) {
                // A WIDTH that is not a number gives 0.
                col->column.width = QByteArray(a.value, a.valueLen).toInt();
            }
        }
        // The duplicate check in parseDocument is on the final name, so two columns may share an
        // attrName if their fieldnames differ.
        if (!haveName || col->column.name.isEmpty())
            return fail(tr("eine Spalte ohne Namen"));
        // the attribute keeps the file's spelling; the field its real name
        if (!fieldName.isEmpty())
            col->column.name = fieldName;
        const QByteArray t = type.toLower();
        // Every integer width maps to Integer. Unknown types, "string" among them, become Text.
        if (t == "i4" || t == "i2" || t == "i1" || t == "i8" || t == "ui1" || t == "ui2" || t == "ui4" || t == "ui8") {
            col->kind = ColumnKind::Integer;
            col->column.type = FieldType::Integer;
        } else if (t == "date") {
            col->kind = ColumnKind::Date;
            col->column.type = FieldType::Date;
        } else if (t == "datetime") {
            col->kind = ColumnKind::DateTime;
            col->column.type = FieldType::Date;
        } else if (t == "boolean") {
            col->kind = ColumnKind::Boolean;
            col->column.type = FieldType::Boolean;
        } else if (t == "r8" || t == "r4" || t == "fixed" || t == "fixedfmt") {
            col->kind = ColumnKind::Float;
            col->column.type = FieldType::Currency;
        } else {
            col->kind = ColumnKind::Text;
            col->column.type = FieldType::String;
        }
        Q_UNUSED(subtype);
        return true;
    }

    // Used by the change-log path, which gathers Values in RawRows instead of storing cells. An
    // empty value is a null Value.
    bool convert(const RawColumn &col, const char *s, int n, Value *out, int rowNumber)
    {
        if (n == 0) {
            *out = Value();
            return true;
        }
        if (col.kind == ColumnKind::Text) {
            *out = Value::text(decodeText(s, n));
            return true;
        }
        qint64 v = 0;
        if (!convertNumber(col, s, n, &v, rowNumber))
            return false;
        switch (col.kind) {
        // The narrowing is safe because convertNumber already checked the 32-bit range.
        case ColumnKind::Integer:
            *out = Value::integer(qint32(v));
            break;
        case ColumnKind::Date:
        case ColumnKind::DateTime:
            *out = Value::date(QDate::fromJulianDay(v));
            break;
        case ColumnKind::Boolean:
            *out = Value::boolean(v != 0);
            break;
        case ColumnKind::Float:
            *out = Value::money(v);
            break;
        case ColumnKind::Text:
            break;
        }
        return true;
    }

    // One value of a row straight into its cell.
    bool storeCell(int c, const char *s, int n, int row)
    {
        const RawColumn &col = m_columns[size_t(c)];
        if (n == 0) {
            m_store->setNull(row, c);
            return true;
        }
        if (col.kind == ColumnKind::Text) {
            char16_t *dst = m_store->beginText(c, n + kDecodeSlack);
            m_store->endText(row, c, decodeInto(s, n, dst));
            return true;
        }
        qint64 v = 0;
        // Nine characters always fit 32 bits ("999999999", "-99999999"). Ten-digit values take
        // convertNumber and its range check.
        if (col.kind == ColumnKind::Integer && n <= 9 && plainInteger(s, n, &v)) {
            m_store->setNumber(row, c, v);
            return true;
        }
        // row + 1 makes the row number in a message 1-based.
        if (!convertNumber(col, s, n, &v, row + 1))
            return false;
        m_store->setNumber(row, c, v);
        return true;
    }

    // Digits with an optional minus, at most nine characters: always a
    // 32-bit number.
    static bool plainInteger(const char *s, int n, qint64 *out)
    {
        // A lone "-" is rejected. A non-digit wraps to a large unsigned value and so fails the d >
        // 9 test.
        const bool negative = s[0] == '-';
        int i = negative ? 1 : 0;
        if (i == n)
            return false;
        qint64 v = 0;
        for (; i < n; ++i) {
            const unsigned d = unsigned(s[i] - '0');
            if (d > 9)
                return false;
            v = v * 10 + d;
        }
        *out = negative ? -v : v;
        return true;
    }

    // Integer, day number, 0/1 or ten-thousandths of a non-empty value.
    bool convertNumber(const RawColumn &col, const char *s, int n, qint64 *out, int rowNumber)
    {
        switch (col.kind) {
        case ColumnKind::Text:
            break;
        case ColumnKind::Integer: {
            // plain digits are the rule; anything else takes the careful way
            int i = (s[0] == '-') ? 1 : 0;
            qint64 v = 0;
            // Up to ten digits are read by hand. Anything longer, or with blanks or a '+', goes to
            // QByteArray::toLongLong on the trimmed text.
            bool plain = n > i && n - i <= 10;
            for (int k = i; plain && k < n; ++k) {
                if (s[k] < '0' || s[k] > '9')
                    plain = false;
                else
                    v = v * 10 + (s[k] - '0');
            }
            bool ok = plain;
            if (plain) {
                if (i)
                    v = -v;
            } else {
                v = QByteArray::fromRawData(s, n).trimmed().toLongLong(&ok);
            }
            // Values outside 32 bits fail even when they parse: "2147483648" is rejected.
            if (ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
                *out = v;
                return true;
            }
            break;
        }
        case ColumnKind::Date:
        case ColumnKind::DateTime: {
            // The first eight characters must be digits, read as YYYYMMDD. Date needs exactly
            // eight; DateTime ignores whatever follows them.
            if (n >= 8) {
                int y = 0, m = 0, d = 0;
                bool digits = true;
                for (int i = 0; i < 8; ++i)
                    digits = digits && s[i] >= '0' && s[i] <= '9';
                if (digits && (n == 8 || col.kind == ColumnKind::DateTime)) {
                    y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
                    m = (s[4] - '0') * 10 + (s[5] - '0');
                    d = (s[6] - '0') * 10 + (s[7] - '0');
                    if (const qint64 day = julianDay(y, m, d); day != kNoDay) {
                        *out = day;
                        return true;
                    }
                }
            }
            break;
        }
        case ColumnKind::Boolean: {
            // The exact upper-case forms are checked first. Then trimmed text in any case, or "1"
            // or "0", is accepted.
            if (n == 4 && std::memcmp(s, "TRUE", 4) == 0) {
                *out = 1;
                return true;
            }
            if (n == 5 && std::memcmp(s, "FALSE", 5) == 0) {
                *out = 0;
                return true;
            }
            const QByteArray v = QByteArray::fromRawData(s, n).trimmed().toUpper();
            if (v == "TRUE" || v == "1") {
                *out = 1;
                return true;
            }
            if (v == "FALSE" || v == "0") {
                *out = 0;
                return true;
            }
            break;
        }
        case ColumnKind::Float: {
            // plainMoney handles the usual form. Money::fromPacketText gets the rest as trimmed
            // Latin-1 text.
            if (plainMoney(s, n, out))
                return true;
            qint64 v = 0;
            if (Money::fromPacketText(QString::fromLatin1(s, n).trimmed(), &v)) {
                *out = v;
                return true;
            }
            break;
        }
        }
        return fail(tr("der Wert „%1“ in Zeile %2 passt nicht zum Feld „%3“")
                        .arg(shown(s, n))
                        .arg(rowNumber)
                        .arg(MessageText::excerpt(col.column.name)));
    }

    // No valid day number reaches this value, so it can mark an invalid date.
    static constexpr qint64 kNoDay = std::numeric_limits<qint64>::min();
    // The day number of a valid date of the years 1 to 9999 (as QDate has
    // it), else kNoDay; a file holds a great many dates.
    static qint64 julianDay(int y, int m, int d)
    {
        // February gets a 29th day in leap years: year 100 is not one, year 400 is. Trace for year
        // 1, March 1: yy = 1, era = 0, yoe = 1, doy = 0, doe = 365, result 1721485.
        static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (y < 1 || m < 1 || m > 12 || d < 1)
            return kNoDay;
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
            return kNoDay;
        // days from 1 March of year 0 in the proleptic Gregorian calendar
        const qint64 yy = m <= 2 ? y - 1 : y;
        // yy is never negative here (y ≥ 1), so truncating division is floor division.
        const qint64 era = yy / 400;
        const qint64 yoe = yy - era * 400;
        const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
        const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe + 1721120;
    }

    // "-12.5" and the like (up to four decimals, up to 14 digits before the
    // point) without the careful way
    static bool plainMoney(const char *s, int n, qint64 *out)
    {
        int i = s[0] == '-' ? 1 : 0;
        qint64 whole = 0;
        const int start = i;
        while (i < n && s[i] >= '0' && s[i] <= '9' && i - start < 14)
            whole = whole * 10 + (s[i++] - '0');
        if (i == start)
            return false;
        qint64 frac = 0;
        int fracDigits = 0;
        if (i < n && s[i] == '.') {
            ++i;
            while (i < n && s[i] >= '0' && s[i] <= '9' && fracDigits < 4) {
                frac = frac * 10 + (s[i++] - '0');
                ++fracDigits;
            }
        }
        if (i != n)
            return false;
        // Scales the fraction to four places: "-12.5" gives frac 5000 and then -(12 ×
        // Money::kScale + 5000).
        for (int k = fracDigits; k < 4; ++k)
            frac *= 10;
        const qint64 v = whole * Money::kScale + frac;
        *out = s[0] == '-' ? -v : v;
        return true;
    }

    // Returns the column for a row attribute, or -1 when no column has that name.
    int findColumn(const Attr &a, int hint)
    {
        // rows list their attributes in column order: the hint is nearly always right
        const int n = int(m_columns.size());
        if (hint < n) {
            const QByteArray &name = m_columns[size_t(hint)].attrName;
            if (name.size() == a.nameLen && std::memcmp(name.constData(), a.name, size_t(a.nameLen)) == 0)
                return hint;
        }
        // an empty field is left out: the column is a few further on
        for (int c = hint + 1; c < n && c < hint + 8; ++c) {
            const QByteArray &name = m_columns[size_t(c)].attrName;
            if (name.size() == a.nameLen && std::memcmp(name.constData(), a.name, size_t(a.nameLen)) == 0 &&
                firstOfName(c))
                return c;
        }
        // The hash is built on first need and rebuilt if the column count changed since. Filling
        // it from the last column to the first lets the first column of a name overwrite later
        // ones.
        if (m_indexedColumns != n) {
            m_indexedColumns = n;
            m_columnOfAttr.clear();
            for (int c = n - 1; c >= 0; --c) // the first column of a name wins
                m_columnOfAttr.insert(m_columns[size_t(c)].attrName, c);
        }
        return m_columnOfAttr.value(QByteArray::fromRawData(a.name, a.nameLen), -1);
    }

    // True when no column before c has the same attribute name (the first wins).
    bool firstOfName(int c)
    {
        const QByteArray &name = m_columns[size_t(c)].attrName;
        if (m_firstChecked.size() != m_columns.size())
            m_firstChecked.assign(m_columns.size(), -1);
        signed char &known = m_firstChecked[size_t(c)];
        if (known < 0) {
            known = 1;
            for (int k = 0; k < c && known; ++k)
                known = m_columns[size_t(k)].attrName == name ? 0 : 1;
        }
        return known == 1;
    }

    // Splits on any whitespace and silently drops parts that are not numbers. Values are capped at
    // 0x7FFFFFFF, so the int never turns negative.
    static std::vector<int> numberList(const Attr &a)
    {
        std::vector<int> out;
        const auto parts = QByteArray(a.value, a.valueLen).simplified().split(' ');
        for (const QByteArray &p : parts) {
            bool ok = false;
            const uint v = p.toUInt(&ok);
            if (ok)
                out.push_back(int(std::min<uint>(v, 0x7FFFFFFF)));
        }
        return out;
    }

    // Length of the well-formed UTF-8 sequence at p, or 0 when there is none
    // (overlong forms, surrogates and code points beyond U+10FFFF are not).
    static int utf8SequenceLength(const unsigned char *p, const unsigned char *end)
    {
        const unsigned char b = *p;
        if (b < 0x80)
            return 1;
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return 0;
        }
        if (end - p < len || p[1] < lo || p[1] > hi)
            return 0;
        for (int k = 2; k < len; ++k) {
            if (p[k] < 0x80 || p[k] > 0xBF)
                return 0;
        }
        return len;
    }

    // A file that says it is UTF-8 but is not (typically Windows-1252 with a
    // copied prolog) would lose every umlaut to a replacement character.
    bool checkUtf8()
    {
        const auto *begin = reinterpret_cast<const unsigned char *>(m_begin);
        const auto *end = reinterpret_cast<const unsigned char *>(m_end);
        for (const unsigned char *p = begin; p < end;) {
            if (*p < 0x80) {
                ++p;
                continue;
            }
            const int len = utf8SequenceLength(p, end);
            if (len > 0) {
                p += len;
                continue;
            }
            QString bytes;
            for (const unsigned char *q = p; q < end && q < p + 4 && (q == p || *q >= 0x80); ++q)
                bytes += MessageText::byte(*q);
            const qsizetype offset = p - begin;
            const qsizetype line = std::count(begin, p, '\n') + 1;
            return fail(
                tr("sie ist als UTF-8 gekennzeichnet, enthält aber bei Byte %1 (Zeile %2) ungültiges UTF-8 (%3); "
                   "vielleicht ist sie in Windows-1252 geschrieben")
                    .arg(offset + 1)
                    .arg(line)
                    .arg(bytes));
        }
        return true;
    }

    // A state machine over the tags. It returns false with m_problem set, or, in streamed mode,
    // with it empty when the window cannot serve.
    bool parseDocument(DataPacket *out)
    {
        readProlog();
        // UTF-8 is checked all at once, with the place of a fault
        if (m_utf8 && (streamed() || !checkUtf8()))
            return false;
        QByteArray name;
        std::vector<Attr> attrs;
        bool closing = false, selfClosing = false;
        if (!nextTag())
            return fail(tr("die Datei ist leer oder enthält kein XML"));
        if (!readTag(&name, &attrs, &closing, &selfClosing))
            return false;
        if (closing || !nameIs(name, "DATAPACKET"))
            return fail(tr("das Element DATAPACKET fehlt"));
        // A self-closing DATAPACKET has no METADATA inside, so that is what the message names.
        if (selfClosing)
            return fail(tr("das Element METADATA fehlt"));

        // rowDataWhere is the state to return to when the row data is read a second time.
        enum class Where { Packet, Metadata, Fields, RowData, Done } where = Where::Packet;
        Where rowDataWhere = Where::RowData;
        bool sawMetadata = false, sawRowData = false, sawFields = false;
        std::vector<int> changeLog;
        std::vector<RawRow> rows;
        bool logged = false;
        // Nesting depth inside an element being skipped; while it is above 0, tags only adjust it.
        int depthUnknown = 0;
        std::unordered_set<QString> columnNames; // case-folded

        // Ends only at </DATAPACKET>. Running out of tags first is reported as an incomplete file.
        while (where != Where::Done) {
            // nothing from an earlier tag is pointed into past this point
            if (!m_atEnd && m_end - m_p < m_piece / 2 && !refill())
                return false;
            if (!nextTag())
                return fail(tr("die Datei ist unvollständig (das Ende von DATAPACKET fehlt)"));
            int plainRow = -1; // a row readPlainRow() could not read: its place
            // The quick row path is tried only in plain row data, outside skipped elements, with
            // more than five bytes left.
            if (where == Where::RowData && !logged && depthUnknown == 0 && m_end - m_p > 5 &&
                std::memcmp(m_p, "<ROW ", 5) == 0) {
                // The row is added before trying. If the quick way fails, plainRow passes this
                // index to the careful way so no empty row is left behind.
                const int row = m_store->addRow();
                if (readPlainRow(row)) {
                    // Reserving needs the first row's length, hence only after row 0.
                    if (row == 0)
                        reserveRows();
                    continue;
                }
                plainRow = row;
            }
            if (!readTag(&name, &attrs, &closing, &selfClosing))
                return false;
            if (depthUnknown > 0) { // inside an element we do not know: skip it whole
                if (closing)
                    --depthUnknown;
                else if (!selfClosing)
                    ++depthUnknown;
                continue;
            }
            switch (where) {
            case Where::Packet:
                if (closing) {
                    if (!nameIs(name, "DATAPACKET"))
                        return fail(tr("unerwartetes </%1>").arg(shown(name)));
                    where = Where::Done;
                } else if (nameIs(name, "METADATA")) {
                    // METADATA after ROWDATA is rejected too.
                    if (sawMetadata || sawRowData)
                        return fail(tr("die Spaltenbeschreibung (METADATA) kommt mehr als einmal vor"));
                    sawMetadata = true;
                    if (!selfClosing)
                        where = Where::Metadata;
                } else if (nameIs(name, "ROWDATA")) {
                    // ROWDATA requires FIELDS first, so the store's column kinds are known.
                    if (!sawFields)
                        return fail(tr("die Spaltenbeschreibung (METADATA) fehlt"));
                    // Only the first ROWDATA creates the store and records where its rows begin; a
                    // later ROWDATA appends to the same store.
                    if (!sawRowData) {
                        m_rowDataStart = m_p;
                        m_rowDataOffset = offsetOf(m_p);
                        // When this ROWDATA is self-closing, the replay resumes in Packet, after
                        // it.
                        rowDataWhere = selfClosing ? Where::Packet : Where::RowData;
                        m_store = std::make_unique<TableStore>(storeKinds());
                        prepareRowNames();
                    }
                    sawRowData = true;
                    if (!selfClosing)
                        where = Where::RowData;
                } else if (!selfClosing) {
                    // An unknown element in the packet is skipped whole.
                    depthUnknown = 1;
                }
                break;
            case Where::Metadata:
                if (closing) {
                    where = Where::Packet;
                } else if (nameIs(name, "FIELDS")) {
                    if (sawFields)
                        return fail(tr("die Spaltenbeschreibung (FIELDS) kommt mehr als einmal vor"));
                    sawFields = true;
                    if (!selfClosing)
                        where = Where::Fields;
                } else if (nameIs(name, "PARAMS")) {
                    for (const Attr &a : attrs) {
                        if (attrIs(a, "DEFAULT_ORDER")) {
                            for (int v : numberList(a)) {
                                // Only the low 14 bits are taken, as a 1-based column number: 3
                                // gives column index 2, and 0 is dropped.
                                const int c = (v & 0x3FFF) - 1;
                                if (c >= 0)
                                    out->defaultOrder.push_back(c);
                            }
                        } else if (attrIs(a, "PRIMARY_KEY") || attrIs(a, "UNIQUE_KEY")) {
                            for (int v : numberList(a)) {
                                if ((v & 0x3FFF) >= 1)
                                    out->uniqueKey.push_back((v & 0x3FFF) - 1);
                            }
                        } else if (attrIs(a, "CHANGE_LOG")) {
                            // The flat list is read as (row, prior row, kind) triples by
                            // DatapacketChangeLog::resolve.
                            changeLog = numberList(a);
                        }
                    }
                    if (!selfClosing)
                        depthUnknown = 1;
                } else if (!selfClosing) {
                    depthUnknown = 1;
                }
                break;
            case Where::Fields:
                if (closing) {
                    where = Where::Metadata;
                } else if (nameIs(name, "FIELD")) {
                    // Checked before adding, so a file may hold exactly kMaxColumns columns.
                    if (m_columns.size() >= size_t(kMaxColumns))
                        return fail(tr("sie beschreibt mehr als %1 Spalten; so viele hat keine Tabelle des Programms")
                                        .arg(QLocale(QLocale::German).toString(kMaxColumns)));
                    RawColumn col;
                    if (!columnFromField(attrs, &col))
                        return false;
                    // Duplicates are found on the case-folded final name, so "Name" and "NAME"
                    // clash.
                    if (!columnNames.insert(col.column.name.toCaseFolded()).second)
                        return fail(tr("die Spalte „%1“ kommt zweimal vor").arg(MessageText::excerpt(col.column.name)));
                    m_columns.push_back(std::move(col));
                    // A FIELD with content is skipped; its content is ignored.
                    if (!selfClosing)
                        depthUnknown = 1; // nested datasets are not ours
                } else if (!selfClosing) {
                    depthUnknown = 1;
                }
                break;
            case Where::RowData:
                if (closing) {
                    where = Where::Packet;
                } else if (nameIs(name, "ROW") && !logged) {
                    // rows without a change log go straight into their cells
                    const int row = plainRow >= 0 ? plainRow : m_store->addRow();
                    int hint = 0;
                    bool restart = false;
                    for (const Attr &a : attrs) {
                        if (attrIs(a, "RowState")) {
                            // A RowState of 0 counts as no change log; any other value restarts
                            // the row data in logged mode.
                            if (QByteArray(a.value, a.valueLen).trimmed().toInt() != 0) {
                                restart = true;
                                break;
                            }
                            continue;
                        }
                        const int c = findColumn(a, hint);
                        // An attribute without a column is ignored.
                        if (c < 0)
                            continue;
                        hint = c + 1;
                        if (!storeCell(c, a.value, a.valueLen, row))
                            return false;
                    }
                    if (restart) {
                        // In streamed mode the start of the rows is gone once the window has
                        // moved. Returning false without a message turns into WholeFileNeeded.
                        // With a whole buffer the offset is always 0.
                        if (m_windowOffset != 0)
                            return false; // the rows' start has left the window
                        // a change log: all rows again, one by one
                        logged = true;
                        // The fresh store drops every cell stored so far; all rows are then
                        // gathered as RawRows from the start of the row data.
                        m_store = std::make_unique<TableStore>(storeKinds());
                        m_p = m_rowDataStart;
                        where = rowDataWhere;
                        continue;
                    }
                    if (row == 0)
                        reserveRows();
                    // A ROW with content is skipped; its content is ignored.
                    if (!selfClosing)
                        depthUnknown = 1;
                } else if (nameIs(name, "ROW")) {
                    RawRow row;
                    // Values start null for every column. present is only kept for modified rows
                    // (state 8), so resolve lays just the given values over the prior state.
                    row.values.resize(m_columns.size());
                    int hint = 0;
                    for (const Attr &a : attrs) {
                        if (attrIs(a, "RowState")) {
                            row.state = QByteArray(a.value, a.valueLen).trimmed().toInt();
                            continue;
                        }
                        const int c = findColumn(a, hint);
                        if (c < 0)
                            continue; // an attribute without a column carries nothing we can keep
                        hint = c + 1;
                        if (!convert(m_columns[size_t(c)], a.value, a.valueLen, &row.values[size_t(c)],
                                     int(rows.size()) + 1))
                            return false;
                        if (row.state & 8) {
                            row.present.resize(m_columns.size());
                            row.present[size_t(c)] = true;
                        }
                    }
                    rows.push_back(std::move(row));
                    if (!selfClosing)
                        depthUnknown = 1;
                } else if (!selfClosing) {
                    depthUnknown = 1;
                }
                break;
            case Where::Done:
                break;
            }
        }
        // ROWDATA may be absent; the packet then gets an empty store with the column kinds.
        if (!sawMetadata || !sawFields)
            return fail(tr("die Spaltenbeschreibung (METADATA) fehlt"));

        for (RawColumn &c : m_columns)
            out->columns.push_back(c.column);
        for (int c : out->defaultOrder) {
            if (size_t(c) >= out->columns.size())
                out->defaultOrder.clear();
        }
        for (int c : out->uniqueKey) {
            if (size_t(c) >= out->columns.size())
                out->uniqueKey.clear();
        }
        // Without a change log, the store built while reading is handed over; unique_ptr converts
        // to the shared_ptr.
        if (!logged) {
            if (m_store)
                out->store = std::move(m_store);
            else
                out->store = std::make_shared<TableStore>(storeKinds());
            return true;
        }
        // the resolved rows feed the loader as a file without log does
        DatapacketChangeLog::resolve(rows, changeLog, out);
        // Frees the raw rows before the store is built, to lower peak memory.
        std::vector<RawRow>().swap(rows);
        auto store = std::make_shared<TableStore>(storeKinds());
        store->reserve(int(out->rows.size()));
        // Each resolved Row is freed once copied. out->rows ends empty, so apply() takes the
        // store.
        for (Row &r : out->rows) {
            const int row = store->addRow();
            for (size_t c = 0; c < r.size() && c < m_columns.size(); ++c)
                store->setValue(row, int(c), r[c]);
            Row().swap(r);
        }
        out->rows.clear();
        out->store = std::move(store);
        return true;
    }

    // Room for the rows to come, from the first one's length: grown step by
    // step the columns would be copied again and again.
    void reserveRows()
    {
        const qint64 first = std::max<qint64>(16, offsetOf(m_p) - m_rowDataOffset);
        // In streamed mode the window is not the file, so the rest comes from the file size.
        const qint64 rest = streamed() ? std::max<qint64>(0, m_fileSize - offsetOf(m_p)) : qint64(m_end - m_p);
        m_store->reserve(int(std::min<qint64>(rest / first * 5 / 4 + 16, rest / 6 + 16)));
    }

    // One store kind per column, in column order.
    std::vector<Value::Kind> storeKinds() const
    {
        std::vector<Value::Kind> kinds;
        for (const RawColumn &c : m_columns)
            kinds.push_back(kindForFieldType(c.column.type));
        return kinds;
    }

    // A unique_ptr until parseDocument hands it to out->store.
    std::unique_ptr<TableStore> m_store; // rows in column order
    // firstOfName's cache: -1 unknown, 0 later duplicate, 1 first of its name.
    std::vector<signed char> m_firstChecked;
    std::vector<RowName> m_rowNames;
    // Points into the window just after the ROWDATA tag; only usable while m_windowOffset is still
    // 0. m_rowDataOffset is the same place as a file offset, for reserveRows.
    const char *m_rowDataStart = nullptr;
    qint64 m_rowDataOffset = 0;
    // read in pieces: the window, where it stands in the file, what fills it
    std::unique_ptr<char[]> m_window;
    const Datapacket::ReadPiece *m_more = nullptr;
    qint64 m_piece = 0;
    qint64 m_windowOffset = 0;
    qint64 m_fileSize = 0;
    // True by default so a whole-buffer reader never refills.
    bool m_atEnd = true;
    bool m_readFailed = false;
    const char *m_begin;
    const char *m_p;
    const char *m_end;
    // Filled lazily by findColumn; m_indexedColumns is the column count it was built for.
    QHash<QByteArray, int> m_columnOfAttr;
    int m_indexedColumns = 0;
    // False means Windows-1252, decoded through Cp1252.
    bool m_utf8 = false;
    QString m_problem;
    std::vector<RawColumn> m_columns;
};

// Exact equality: a Currency column does not fit an Integer field.
bool typesFit(FieldType program, FieldType file)
{
    return program == file;
}

// German type names for apply()'s messages; empty for an unlisted type.
QString typeName(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
        return tr("Ganzzahl");
    case FieldType::String:
        return tr("Text");
    case FieldType::Date:
        return tr("Datum");
    case FieldType::Boolean:
        return tr("Ja/Nein");
    case FieldType::Currency:
        return tr("Währung");
    }
    return QString();
}

} // namespace

namespace Datapacket {

// out is reset before and again on failure, so a caller never sees a partly filled packet.
bool parseRecords(const QByteArray &bytes, DataPacket *out, QString *problem)
{
    *out = DataPacket();
    Reader reader(bytes);
    if (!reader.run(out, problem)) {
        *out = DataPacket();
        return false;
    }
    return true;
}

Streamed parseStreamed(const ReadPiece &more, qint64 fileSize, DataPacket *out, qint64 piece)
{
    *out = DataPacket();
    // piece is raised to at least 64 bytes before the window is sized from it.
    Reader reader(more, fileSize, std::max<qint64>(piece, 64));
    const Streamed result = reader.runStreamed(out);
    if (result != Streamed::Parsed)
        *out = DataPacket();
    return result;
}

// Turns the store into out->rows and drops it, so the packet carries plain rows.
bool parse(const QByteArray &bytes, DataPacket *out, QString *problem)
{
    if (!parseRecords(bytes, out, problem))
        return false;
    if (out->store) {
        const TableStore &store = *out->store;
        out->rows.resize(size_t(store.rowCount()));
        for (int r = 0; r < store.rowCount(); ++r)
            store.readRow(r, out->rows[size_t(r)]);
        out->store.reset();
    }
    return true;
}

bool apply(Table &table, DataPacket &&packet, QString *problem)
{
    // The table's key and order are taken before setFields replaces the fields, so they can be put
    // back when the table keeps its own fields.
    const int unique = table.uniqueKey();
    const std::vector<int> defaultOrder = table.defaultOrder();
    std::vector<FieldDef> fields = table.fields();
    // columns kept from an earlier file are not the program's own: drop them
    const size_t known = size_t(table.definedFieldCount());
    fields.resize(known);
    std::vector<int> fieldOfColumn(packet.columns.size(), -1);

    // A table without defined fields takes every column as a field, in file order; a width is kept
    // only for String columns.
    if (known == 0) {
        for (size_t c = 0; c < packet.columns.size(); ++c) {
            const PacketColumn &col = packet.columns[c];
            fields.push_back({col.name, col.type, col.type == FieldType::String ? col.width : 0, false, col.type});
            fieldOfColumn[c] = int(c);
        }
    } else {
        for (size_t f = 0; f < known; ++f) {
            int found = -1;
            for (size_t c = 0; c < packet.columns.size(); ++c) {
                // The first column whose name matches case-insensitively is used.
                if (packet.columns[c].name.compare(fields[f].name, Qt::CaseInsensitive) == 0) {
                    found = int(c);
                    break;
                }
            }
            // A computed field need not have a column. If it has one, -2 keeps that column from
            // being loaded or added as an extra field.
            if (fields[f].computed) {
                if (found >= 0)
                    fieldOfColumn[size_t(found)] = -2; // its column is carried, its values are not
                continue;
            }
            if (found < 0) {
                if (problem)
                    *problem = tr("das Feld „%1“ fehlt").arg(fields[f].name);
                return false;
            }
            if (!typesFit(fields[f].type, packet.columns[size_t(found)].type)) {
                if (problem)
                    *problem = tr("das Feld „%1“ hat den Typ %2 statt %3")
                                   .arg(fields[f].name, typeName(packet.columns[size_t(found)].type),
                                        typeName(fields[f].type));
                return false;
            }
            // Only reached after the name and type checks, so a failure returns before the table
            // is touched.
            fieldOfColumn[size_t(found)] = int(f);
        }
        // columns the program does not know are kept, so nothing is lost on the next write
        for (size_t c = 0; c < packet.columns.size(); ++c) {
            if (fieldOfColumn[c] != -1)
                continue;
            const PacketColumn &col = packet.columns[c];
            fields.push_back({col.name, col.type, col.type == FieldType::String ? col.width : 0, false, col.type});
            fieldOfColumn[c] = int(fields.size()) - 1;
        }
    }

    // file order: the file's columns, then fields the file lacks (computed ones)
    std::vector<int> fileOrder;
    std::vector<bool> placed(fields.size(), false);
    for (size_t c = 0; c < packet.columns.size(); ++c) {
        int f = fieldOfColumn[c];
        // The computed field's index is found again by name, so it keeps its place in the file
        // order.
        if (f == -2) {
            for (size_t k = 0; k < known; ++k) {
                if (fields[k].computed && fields[k].name.compare(packet.columns[c].name, Qt::CaseInsensitive) == 0)
                    f = int(k);
            }
        }
        // placed keeps a field from appearing twice in the file order.
        if (f >= 0 && !placed[size_t(f)]) {
            fileOrder.push_back(f);
            placed[size_t(f)] = true;
        }
    }
    for (size_t f = 0; f < fields.size(); ++f) {
        if (!placed[f])
            fileOrder.push_back(int(f));
    }

    // the columns are put into field order whole
    std::shared_ptr<TableStore> columns = std::move(packet.store);
    // A packet from parse() carries rows instead of a store; they are copied into a fresh store in
    // column order, each Row freed once copied.
    if (!columns || !packet.rows.empty()) {
        std::vector<Value::Kind> kinds;
        for (const PacketColumn &c : packet.columns)
            kinds.push_back(kindForFieldType(c.type));
        columns = std::make_shared<TableStore>(std::move(kinds));
        columns->reserve(int(packet.rows.size()));
        for (Row &src : packet.rows) {
            const int row = columns->addRow();
            for (size_t c = 0; c < src.size() && c < packet.columns.size(); ++c)
                columns->setValue(row, int(c), src[c]);
            Row().swap(src);
        }
    }
    // For each field, the packet column its values come from, or -1 when there is none; those
    // fields get Null values.
    std::vector<int> from(fields.size(), -1);
    for (size_t c = 0; c < fieldOfColumn.size(); ++c) {
        if (fieldOfColumn[c] >= 0)
            from[size_t(fieldOfColumn[c])] = int(c);
    }
    TableLoader records(fields);
    {
        std::vector<Value::Kind> kinds;
        for (const FieldDef &f : fields)
            kinds.push_back(f.computed ? Value::Kind::Null : kindForFieldType(f.type));
        records.setStore(columns->rearranged(from, kinds));
    }

    // The table is changed only here, after every check has passed.
    table.setFields(std::move(fields), std::move(fileOrder));
    table.setDefinedFieldCount(int(known));
    if (known == 0) {
        // A unique key is taken only when the file names exactly one column. The column indexes go
        // through fieldOfColumn, which here maps each column to itself.
        if (packet.uniqueKey.size() == 1)
            table.setUniqueKey(fieldOfColumn[size_t(packet.uniqueKey.front())]);
        std::vector<int> order;
        for (int c : packet.defaultOrder)
            order.push_back(fieldOfColumn[size_t(c)]);
        table.setDefaultOrder(order);
    } else {
        // A table with its own fields keeps its own key and default order, whatever the file says.
        table.setUniqueKey(unique);
        table.setDefaultOrder(defaultOrder);
    }
    table.setRecords(std::move(records));
    return true;
}

} // namespace Datapacket
