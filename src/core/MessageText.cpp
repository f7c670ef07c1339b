#include "core/MessageText.h"

namespace MessageText {

QString byte(unsigned char b)
{
    return QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

QString excerpt(QStringView text, int maxChars)
{
    QString out;
    int shown = 0;
    qsizetype i = 0;
    for (; i < text.size() && shown < maxChars; ++i, ++shown) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        // Space prints, but other whitespace, controls and U+FFFD are spelled out.
        const bool prints = c == u' ' || (c > 0x20 && c != 0xFFFD && QChar::isPrint(c));
        if (prints) {
            out += QString::fromUcs4(&c, 1);
        } else if (c < 0x100) {
            out += byte(static_cast<unsigned char>(c));
        } else {
            out += QStringLiteral("\\u{") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0') + u'}';
        }
    }
    if (i < text.size())
        out += u'…';
    return out;
}

} // namespace MessageText
