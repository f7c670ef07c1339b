/*
 * Reads and writes the registry editor's export text and keeps its keys and values in lists with
 * case-insensitive hash look-ups. parse decodes the bytes, walks the lines once and builds the
 * document through ensureKey, RegistryKey::set and remove, so deletion lines act on what was read
 * before them. toBytes walks the lists back out in their order as UTF-16LE. RegistryKey and
 * RegistryDocument share one indexing routine, indexedPlace, whose hash of case-folded names is
 * rebuilt when the list's size or storage address no longer matches what was recorded. String data
 * stays raw bytes in both directions; textOf and stringData convert between that stored form and
 * text.
 */
#include "core/RegistryDocument.h"

#include "core/Cp1252.h"

#include <QStringDecoder>
#include <QtEndian>

namespace {

// These are the only two first lines parse accepts; toBytes always writes kHeader, so a REGEDIT4
// file comes back out with the newer header.
const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kHeader4 = QStringLiteral("REGEDIT4");

// Registry names compare without regard to case, so every match of paths and value names in this
// file goes through here.
bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Reads size / 2 UTF-16 code units, one per byte pair, so an odd last byte is left out; code units
// are copied as they are, without any check that pairs match.
QString fromUtf16(const char *data, qsizetype size, bool bigEndian)
{
    QString text(size / 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < size / 2; ++i) {
        out[i] = bigEndian ? qFromBigEndian<quint16>(data + 2 * i) : qFromLittleEndian<quint16>(data + 2 * i);
    }
    return text;
}

// Regedit writes UTF-16LE with a mark; hand-made files are usually UTF-8 or
// ANSI. Invalid UTF-8 is taken as Windows-1252, which cannot fail.
std::optional<QString> decodeFile(const QByteArray &bytes)
{
    // Checks in order: a UTF-16 mark (FF FE little-endian, FE FF big-endian), then the UTF-8 mark,
    // then a guess from the first two bytes, then strict UTF-8.
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    // The mark is skipped. An odd total length is the one case that yields nothing, which parse
    // reports as a damaged UTF-16 file.
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        if (n % 2 != 0)
            return std::nullopt;
        return fromUtf16(bytes.constData() + 2, n - 2, b[0] == 0xFE);
    }
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return QString::fromUtf8(bytes.constData() + 3, n - 3);
    // Without a mark, a non-zero first byte followed by a zero byte is taken as UTF-16LE, as an
    // ASCII letter such as 'W' stored as the bytes 0x57 0x00 would look.
    if (n >= 2 && b[0] != 0 && b[1] == 0) {
        if (n % 2 != 0)
            return std::nullopt;
        return fromUtf16(bytes.constData(), n, false);
    }
    // Any decoding error here sends the whole file through Windows-1252, not just the bad bytes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Cp1252::decode(bytes);
}

// Gives the value of one hex digit in either case and -1 for anything else, so callers need no
// separate validity check.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// At most eight digits, so the value always fits in 32 bits: "ffffffff" gives 4294967295 and a
// ninth digit is refused. Empty text is refused too, which is how "dword:" without a number and an
// empty byte between commas fail.
std::optional<quint32> parseHexNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : text) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + quint32(d);
    }
    return value;
}

// Reads a quoted text starting at pos (which holds the opening quote); only
// \\ and \" are escapes, any other backslash stays as it is.
std::optional<QString> parseQuoted(const QString &line, qsizetype &pos)
{
    // Leaves pos just after the closing quote so the caller can go on with '=' or look for
    // trailing text; on the line "a\"b"=1 it returns a"b and leaves pos at 6, the '='. Without a
    // closing quote it returns nothing.
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == u'"') {
            ++pos;
            return out;
        }
        // A backslash escapes only a following backslash or quote; a path such as C:\temp keeps
        // its backslash, and so does a backslash at the very end of the line.
        if (c == u'\\' && pos + 1 < line.size() && (line.at(pos + 1) == u'\\' || line.at(pos + 1) == u'"')) {
            out += line.at(++pos);
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// Skips only spaces and tabs; parse calls it on both sides of the '=' of a value line.
void skipBlanks(const QString &line, qsizetype &pos)
{
    while (pos < line.size() && (line.at(pos) == u' ' || line.at(pos) == u'\t'))
        ++pos;
}

// Inverse of parseQuoted: backslash and quote get a backslash in front, so the text a\b is written
// "a\\b" and read back as a\b. Line breaks are not escaped, which is why toBytes checks texts with
// plainString first.
QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

// Two lower-case hex digits, e.g. 171 gives ab.
QString hexByte(unsigned char b)
{
    static const char16_t digits[] = u"0123456789abcdef";
    const QChar pair[2] = {QChar(digits[b >> 4]), QChar(digits[b & 15])};
    return QString(pair, 2);
}

// Appends line and then the bytes as comma-separated hex pairs, the last one without a comma. A
// line that would pass 78 characters ends with a backslash and CR LF, and the next starts with two
// spaces; requiring more than two characters lets every continuation line take at least one token.
// Empty data leaves just the lead, such as "x"=hex:, which parse reads back as no bytes.
void appendHex(QString &out, QString line, const QByteArray &data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        QString token = hexByte(static_cast<unsigned char>(data.at(i)));
        if (i + 1 < data.size())
            token += u',';
        if (line.size() + token.size() > 78 && line.size() > 2) {
            out += line;
            out += u"\\\r\n";
            line = QStringLiteral("  ");
        }
        line += token;
    }
    out += line;
    out += u"\r\n";
}

// Decides whether REG_SZ data can go out as quoted text and come back as the same bytes. parse
// always stores stringData, an even length ending in one NUL pair, so data of another shape, or
// text with CR, LF or an inner NUL (a second terminator included), must be written as hex(1).
bool plainString(const QByteArray &data)
{
    if (data.size() < 2 || data.size() % 2 != 0 || data.at(data.size() - 1) != 0 || data.at(data.size() - 2) != 0)
        return false;
    const QString text = RegistryDocument::textOf(data);
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n' || c.unicode() == 0)
            return false;
    }
    return true;
}

// parse counts lines from zero and messages from one; the text is split at every LF before blank
// lines are skipped, so the number matches the line as an editor shows it.
QString lineError(qsizetype lineNo, const QString &what)
{
    return QStringLiteral("Zeile %1: %2").arg(lineNo + 1).arg(what);
}

} // namespace

RegistryKey::RegistryKey(const QString &keyPath, const QList<RegistryValue> &keyValues)
    : path(keyPath), values(keyValues)
{
}

// The index is built again whenever the list is not the one it was built for;
// a hit is checked against the list, so a stale index can only cost time.
template<typename List, typename NameOf>
qsizetype indexedPlace(const List &list, QHash<QString, qsizetype> &index, qsizetype &indexedSize,
                       const typename List::value_type *&indexedData, const QString &name, NameOf nameOf)
{
    // Records the list's size and storage address next to the hash, which is what the check below
    // compares; reserve keeps a large key from rehashing while it is filled.
    auto rebuild = [&] {
        index.clear();
        index.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString folded = nameOf(list.at(i)).toCaseFolded();
            if (!index.contains(folded)) // the first of a name wins, as a scan would
                index.insert(folded, i);
        }
        indexedSize = list.size();
        indexedData = list.constData();
    };
    // Any append, removal or detach of the list changes one of these two, so the hash is redone
    // before it is trusted.
    if (indexedSize != list.size() || indexedData != list.constData())
        rebuild();
    // A hit whose place is out of range or holds another name means the list changed behind the
    // index; one rebuild and a second look-up settle it, so the loop runs at most twice. A miss
    // returns at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto it = index.constFind(name.toCaseFolded());
        if (it == index.cend())
            return -1;
        if (*it < list.size() && sameName(nameOf(list.at(*it)), name))
            return *it;
        rebuild();
    }
    return -1;
}

// The lambda hands out a reference, so neither indexing nor checking a hit copies the names.
qsizetype RegistryKey::indexOf(const QString &name) const
{
    return indexedPlace(values, m_index, m_indexedSize, m_indexedData, name,
                        [](const RegistryValue &v) -> const QString & { return v.name; });
}

// The pointer points into values and is valid only until the list next changes, since the list may
// move its storage.
const RegistryValue *RegistryKey::find(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i >= 0 ? &values.at(i) : nullptr;
}

// Setting Foo when foo exists keeps the spelling foo and its place in the list; only type and data
// change.
void RegistryKey::set(const QString &name, quint32 type, const QByteArray &data)
{
    const qsizetype i = indexOf(name);
    if (i >= 0) {
        RegistryValue &v = values[i];
        v.type = type;
        v.data = data;
        m_indexedData = values.constData(); // writing may have unshared the list; the places are the same
        return;
    }
    // A new name goes at the end, so its place is size - 1 and the hash takes it directly instead
    // of a rebuild; the recorded size and storage then match the grown list.
    values.append(RegistryValue{name, type, data});
    m_index.insert(name.toCaseFolded(), values.size() - 1);
    m_indexedSize = values.size();
    m_indexedData = values.constData();
}

// Returns false, changing nothing, when no value has that name, ignoring case.
bool RegistryKey::remove(const QString &name)
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return false;
    values.removeAt(i); // the places behind it move: indexed again on the next look-up
    return true;
}

// True for root itself and every path below it, ignoring case; the backslash test keeps siblings
// apart, so with root HKCU\A the path HKCU\A\B is inside and HKCU\AB is not.
bool RegistryDocument::isInTree(const QString &path, const QString &root)
{
    if (sameName(path, root))
        return true;
    return path.size() > root.size() && path.at(root.size()) == u'\\' &&
        sameName(QStringView(path).left(root.size()).toString(), root);
}

qsizetype RegistryDocument::indexOf(const QString &path) const
{
    return indexedPlace(keys, m_index, m_indexedSize, m_indexedData, path,
                        [](const RegistryKey &k) -> const QString & { return k.path; });
}

const RegistryKey *RegistryDocument::key(const QString &path) const
{
    const qsizetype i = indexOf(path);
    return i >= 0 ? &keys.at(i) : nullptr;
}

// Finds the key ignoring case or appends an empty one, spelled as given, at the end of the
// document. The reference is valid only until keys next grows or loses entries.
RegistryKey &RegistryDocument::ensureKey(const QString &path)
{
    const qsizetype i = indexOf(path);
    if (i >= 0) {
        RegistryKey &k = keys[i];
        m_indexedData = keys.constData(); // unsharing the list moves it, not its order
        return k;
    }
    keys.append(RegistryKey(path));
    m_index.insert(path.toCaseFolded(), keys.size() - 1);
    m_indexedSize = keys.size();
    m_indexedData = keys.constData();
    return keys.last();
}

// Keys outside the tree keep their order; a path that is not present changes nothing, and a
// shorter list is indexed again on the next look-up.
void RegistryDocument::removeTree(const QString &path)
{
    keys.removeIf([&](const RegistryKey &k) { return isInTree(k.path, path); });
}

// Returns copies, so the result can be placed into another document without touching this one.
QList<RegistryKey> RegistryDocument::tree(const QString &path) const
{
    QList<RegistryKey> out;
    for (const RegistryKey &k : keys) {
        if (isInTree(k.path, path))
            out.append(k);
    }
    return out;
}

// Always 2 x (size + 1) zero-filled bytes, so the last two remain the terminating NUL; "ab" gives
// 61 00 62 00 00 00, and an empty text gives only the two terminator bytes.
QByteArray RegistryDocument::stringData(const QString &text)
{
    QByteArray data(2 * (text.size() + 1), '\0');
    char *out = data.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), out + 2 * i);
    return data;
}

// Inverse of stringData: an odd last byte is dropped, then one trailing NUL pair if there is one;
// the bytes 61 00 00 00 give "a". Data without terminator is read whole.
QString RegistryDocument::textOf(const QByteArray &data)
{
    qsizetype size = data.size() & ~qsizetype(1);
    if (size >= 2 && data.at(size - 1) == 0 && data.at(size - 2) == 0)
        size -= 2;
    return fromUtf16(data.constData(), size, false);
}

std::optional<RegistryDocument> RegistryDocument::parse(const QByteArray &bytes, QString *error)
{
    // Every failure goes through here, so error is written only on failure and may be null.
    auto fail = [error](const QString &why) -> std::optional<RegistryDocument> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    const std::optional<QString> text = decodeFile(bytes);
    if (!text)
        return fail(QStringLiteral("Die Datei ist als UTF-16 gekennzeichnet, hat aber eine ungerade Länge."));

    // Splitting at LF and dropping one trailing CR handles both line ends with the same line
    // numbers.
    QStringList lines = text->split(u'\n');
    for (QString &l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }

    // Blank lines before the header are allowed, and the trimmed comparison also allows blanks
    // around it.
    qsizetype i = 0;
    while (i < lines.size() && lines.at(i).trimmed().isEmpty())
        ++i;
    if (i == lines.size())
        return fail(QStringLiteral("Die Datei ist leer."));
    const QString first = lines.at(i).trimmed();
    if (first != kHeader && first != kHeader4)
        return fail(lineError(i, QStringLiteral("„%1“ erwartet.").arg(kHeader)));

    // currentKey and haveKey track the last key line; a value line is accepted only while haveKey
    // is set.
    RegistryDocument doc;
    QString currentKey;
    bool haveKey = false;
    for (++i; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;

        // "[]" is refused by the size check, so every key path has at least one character.
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.size() < 3)
                return fail(lineError(i, QStringLiteral("Ungültige Schlüsselzeile.")));
            const QString path = line.mid(1, line.size() - 2);
            if (path.startsWith(u'-')) {
                // The editor's "delete this key" line: nothing may be set below it.
                const QString gone = path.mid(1);
                if (gone.isEmpty())
                    return fail(lineError(i, QStringLiteral("Ungültige Schlüsselzeile.")));
                // Removes whatever this file has set so far in that tree; key lines later in the
                // file create those keys again.
                doc.removeTree(gone);
                haveKey = false;
                continue;
            }
            // The key is created even when no value follows, so a key line on its own still
            // appears in the document and in toBytes.
            doc.ensureKey(path);
            currentKey = path;
            haveKey = true;
            continue;
        }

        if (!line.startsWith(u'"') && !line.startsWith(u'@'))
            return fail(lineError(i, QStringLiteral("Die Zeile ist weder Schlüssel noch Wert.")));
        if (!haveKey)
            return fail(lineError(i, QStringLiteral("Wert ohne vorangehenden Schlüssel.")));

        qsizetype pos = 0;
        QString name;
        // @ is the key's default value and is stored under the empty name.
        if (line.startsWith(u'@')) {
            pos = 1;
        } else {
            const std::optional<QString> n = parseQuoted(line, pos);
            if (!n)
                return fail(lineError(i, QStringLiteral("Der Name ist nicht abgeschlossen.")));
            name = *n;
        }
        skipBlanks(line, pos);
        if (pos >= line.size() || line.at(pos) != u'=')
            return fail(lineError(i, QStringLiteral("„=“ erwartet.")));
        ++pos;
        skipBlanks(line, pos);

        // currentKey already exists, so this is a hash look-up returning its place; the reference
        // is used only for this line.
        RegistryKey &key = doc.ensureKey(currentKey);
        QString rest = line.mid(pos);
        // "=-" deletes the value; a name that is not present is not an error.
        if (rest == u"-") {
            key.remove(name);
            continue;
        }
        // Only blanks may follow the closing quote; the text is stored as REG_SZ in the form
        // stringData gives.
        if (rest.startsWith(u'"')) {
            qsizetype p = 0;
            const std::optional<QString> value = parseQuoted(rest, p);
            if (!value)
                return fail(lineError(i, QStringLiteral("Der Text ist nicht abgeschlossen.")));
            if (!QStringView(rest).mid(p).trimmed().isEmpty())
                return fail(lineError(i, QStringLiteral("Unerwartete Zeichen nach dem Text.")));
            key.set(name, String, stringData(*value));
            continue;
        }
        // The prefix is matched ignoring case, and the one to eight hex digits are stored as four
        // little-endian bytes, so dword:000000ff becomes ff 00 00 00.
        if (rest.startsWith(u"dword:", Qt::CaseInsensitive)) {
            const std::optional<quint32> v = parseHexNumber(QStringView(rest).mid(6).trimmed());
            if (!v)
                return fail(lineError(i, QStringLiteral("Ungültige DWORD-Zahl.")));
            QByteArray data(4, '\0');
            qToLittleEndian<quint32>(*v, data.data());
            key.set(name, Dword, data);
            continue;
        }
        if (!rest.startsWith(u"hex", Qt::CaseInsensitive))
            return fail(lineError(i, QStringLiteral("Unbekannte Art von Wert.")));

        // hex: with nothing before the colon means REG_BINARY; hex(N): reads N as a hex type
        // number, so hex(7): gives 7 and hex(b): gives 11.
        quint32 type = Binary;
        // The first colon ends the type part; for "hexa:" that part is "a", which is refused as a
        // type.
        qsizetype colon = rest.indexOf(u':');
        if (colon < 0)
            return fail(lineError(i, QStringLiteral("„:“ erwartet.")));
        const QStringView typePart = QStringView(rest).mid(3, colon - 3).trimmed();
        if (!typePart.isEmpty()) {
            if (!typePart.startsWith(u'(') || !typePart.endsWith(u')'))
                return fail(lineError(i, QStringLiteral("Ungültige Typangabe.")));
            const std::optional<quint32> t = parseHexNumber(typePart.mid(1, typePart.size() - 2).trimmed());
            if (!t)
                return fail(lineError(i, QStringLiteral("Ungültige Typangabe.")));
            type = *t;
        }
        QString hex = rest.mid(colon + 1).trimmed();
        // Continuation lines are trimmed and joined after dropping the backslash; a missing or
        // blank next line is an error, and errors in the joined data report the value's first
        // line.
        const qsizetype startLine = i;
        while (hex.endsWith(u'\\')) {
            hex.chop(1);
            if (++i >= lines.size() || lines.at(i).trimmed().isEmpty())
                return fail(lineError(startLine, QStringLiteral("Fortsetzungszeile fehlt.")));
            hex += lines.at(i).trimmed();
        }
        QByteArray data;
        // Each token must be a hex number no greater than 0xFF, so 0ff is taken as 255 while 100
        // is refused. Only the last token may be empty, which allows a trailing comma and empty
        // data.
        const QList<QStringView> tokens = QStringView(hex).split(u',');
        for (qsizetype t = 0; t < tokens.size(); ++t) {
            const QStringView token = tokens.at(t).trimmed();
            if (token.isEmpty() && t + 1 == tokens.size())
                break; // a trailing comma
            const std::optional<quint32> b = parseHexNumber(token);
            if (!b || *b > 0xFF)
                return fail(lineError(startLine, QStringLiteral("Ungültiges Byte „%1“.").arg(token.toString())));
            data.append(char(*b));
        }
        key.set(name, type, data);
    }
    return doc;
}

// Keys and values go out in list order, the header and each key followed by a blank line.
QByteArray RegistryDocument::toBytes() const
{
    QString out = kHeader + QStringLiteral("\r\n\r\n");
    for (const RegistryKey &k : keys) {
        out += u'[' + k.path + QStringLiteral("]\r\n");
        for (const RegistryValue &v : k.values) {
            const QString lead = (v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name)) + u'=';
            // Texts that pass plainString are quoted, four-byte DWORDs get eight lower-case digits
            // (255 gives dword:000000ff), REG_BINARY is hex:, and anything else is hex(type): with
            // the type in lower-case hex, e.g. hex(b): for 11, so every type and size of data is
            // written in some form parse reads back.
            if (v.type == String && plainString(v.data)) {
                out += lead + quoted(textOf(v.data)) + QStringLiteral("\r\n");
            } else if (v.type == Dword && v.data.size() == 4) {
                const quint32 d = qFromLittleEndian<quint32>(v.data.constData());
                out += lead + QStringLiteral("dword:%1\r\n").arg(d, 8, 16, QChar(u'0'));
            } else if (v.type == Binary) {
                appendHex(out, lead + QStringLiteral("hex:"), v.data);
            } else {
                appendHex(out, lead + QStringLiteral("hex(%1):").arg(v.type, 0, 16), v.data);
            }
        }
        out += u"\r\n";
    }

    // The text goes out as UTF-16LE behind the mark FF FE, two bytes per code unit, which
    // decodeFile reads back through its first branch.
    QByteArray bytes(2 + 2 * out.size(), '\0');
    bytes[0] = char(0xFF);
    bytes[1] = char(0xFE);
    char *p = bytes.data() + 2;
    for (qsizetype i = 0; i < out.size(); ++i)
        qToLittleEndian<quint16>(out.at(i).unicode(), p + 2 * i);
    return bytes;
}
