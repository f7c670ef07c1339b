/*
 * Converts between QString and Windows-1252 bytes using the kHigh table for 0x80-0x9F. byteFor
 * serves encode, canEncode and firstUnencodable; refusalMessage builds on firstUnencodable.
 */
#include "core/Cp1252.h"

namespace {

// 0x80-0x9F; the five undefined bytes map to the C1 control of the same value,
// as Windows' own conversion does, so every byte survives a round trip.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

namespace Cp1252 {

int byteFor(char16_t ch)
{
    // Below 0x80 and from 0xA0 to 0xFF a character's code equals its byte, so 0xE9 gives 0xE9.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return int(ch);
    // Linear search of the 32 entries; entry i stands for byte 0x80 + i.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == ch)
            return 0x80 + i;
    }
    return -1;
}

QString decode(const char *data, qsizetype size)
{
    // Latin-1 agrees everywhere but 0x80-0x9F; Qt's Latin-1 decoder is fast
    QString out = QString::fromLatin1(data, size);
    // fromLatin1 gives exactly one QChar per byte, so out[i] belongs to data[i].
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b >= 0x80 && b < 0xA0)
            out[i] = QChar(kHigh[b - 0x80]);
    }
    return out;
}

char16_t charFor(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t(byte);
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QByteArray encode(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const QChar *src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(src[i].unicode());
        dst[i] = char(b < 0 ? '?' : b);
    }
    return out;
}

bool canEncode(const QString &text)
{
    for (QChar c : text) {
        if (byteFor(c.unicode()) < 0)
            return false;
    }
    return true;
}

QString firstUnencodable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (byteFor(c.unicode()) >= 0)
            continue;
        // A surrogate pair is returned whole, so the message shows the real character.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2);
        return QString(c);
    }
    return QString();
}

QString refusalMessage(const QString &text)
{
    const QString bad = firstUnencodable(text);
    if (bad.isEmpty())
        return QString();
    return QStringLiteral("Das Zeichen „%1“ kann nicht gespeichert werden. Bitte verwenden Sie ein anderes Zeichen.")
        .arg(bad);
}

} // namespace Cp1252
