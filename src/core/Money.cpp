/*
 * Converts amounts held as signed ten-thousandths of a euro to and from text. The packet pair
 * works on a '.' decimal with optional exponent; parseGerman checks German grouping and comma,
 * rebuilds the number in packet form and lets fromPacketText do the exact parse, rounding and
 * overflow checks, while formatPlain first rounds to whole cents. Both directions work on the
 * magnitude as unsigned and apply the sign last. GermanDate converts dates to and from
 * day.month.year text.
 */
#include "core/Money.h"

#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Puts a '.' wherever the digits still to come are a multiple of three: "1234567" gives
// "1.234.567". Expects unsigned digits only.
QString groupThousands(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits.at(i);
    }
    return out;
}

// Rounds ten-thousandths to hundredths, half away from zero.
qint64 roundToCents(qint64 v, bool *negative)
{
    *negative = v < 0;
    // Negating in unsigned arithmetic gives the magnitude even for the smallest qint64. Example:
    // -125050 becomes 125050, (125050 + 50) / 100 = 1251 cents, shown as -12,51.
    quint64 a = *negative ? quint64(0) - quint64(v) : quint64(v);
    return qint64((a + 50) / 100);
}

} // namespace

namespace Money {

QString toPacketText(qint64 v)
{
    const bool negative = v < 0;
    quint64 a = negative ? quint64(0) - quint64(v) : quint64(v);
    // Digits of the exact value, then cut to 16 significant digits like the
    // file format's float writer does (only reached above 10^11 euros).
    QString digits = QString::number(a);
    int scale = 4; // digits after the decimal point
    // Seventeen digits drop one: p is 10 and the value rounds to whole tens, half up.
    if (digits.size() > 16) {
        const int drop = int(digits.size()) - 16;
        quint64 p = 1;
        for (int i = 0; i < drop; ++i)
            p *= 10;
        a = (a + p / 2) / p * p;
        digits = QString::number(a);
    }
    // Pads so at least one integer digit remains: 5 becomes "00005", read as 0.0005.
    while (digits.size() <= scale)
        digits.prepend(QLatin1Char('0'));
    QString intPart = digits.left(digits.size() - scale);
    QString frac = digits.mid(digits.size() - scale);
    // 125000 splits into "12" and "5000" and ends as "12.5"; 250000 has no fraction left and gives
    // "25".
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = negative && a != 0 ? QStringLiteral("-") : QString();
    out += intPart;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    return out;
}

bool fromPacketText(QStringView text, qint64 *out)
{
    // sign, digits, optional fraction, optional exponent; parsed exactly in decimal
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    QString digits;
    int fracDigits = 0;
    bool sawDigit = false, sawPoint = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        // QChar::isDigit also accepts digits of other scripts; the ASCII test keeps only 0 to 9. A
        // second '.' stops the scan and then fails the end check.
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            sawDigit = true;
            if (sawPoint)
                ++fracDigits;
        } else if (c == QLatin1Char('.') && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    if (!sawDigit)
        return false;
    int exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool expNeg = false;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            expNeg = text[i] == QLatin1Char('-');
            ++i;
        }
        bool any = false;
        for (; i < n && text[i].isDigit() && text[i].unicode() < 128; ++i) {
            any = true;
            exponent = exponent * 10 + (text[i].unicode() - '0');
            // Capping the exponent keeps it small; larger ones are refused outright.
            if (exponent > 400)
                return false;
        }
        if (!any)
            return false;
        if (expNeg)
            exponent = -exponent;
    }
    if (i != n)
        return false;
    // value = digits * 10^(exponent - fracDigits); we want it * 10^4
    int shift = exponent - fracDigits + 4;
    // strip leading zeros to keep the arithmetic small
    qsizetype lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == QLatin1Char('0'))
        ++lead;
    digits = digits.mid(lead);
    quint64 acc = 0;
    bool roundUp = false;
    qsizetype keep = digits.size();
    // A negative shift drops that many trailing digits and rounds on the first dropped one:
    // "1.23456" keeps 12345 of 123456, sees 6 and gives 12346. For "0.00005" the single digit 5 is
    // dropped and rounds up to 1.
    if (shift < 0) {
        const qsizetype cut = -shift;
        if (cut > digits.size()) {
            keep = 0; // everything lies below a ten-thousandth
        } else {
            keep = digits.size() - cut;
            roundUp = digits[keep].unicode() >= '5';
        }
        shift = 0;
    }
    for (qsizetype k = 0; k < keep; ++k) {
        const quint64 d = quint64(digits[k].unicode() - '0');
        // Checked before each step so acc never exceeds qint64's maximum, which also keeps the
        // negation below from overflowing.
        if (acc > (quint64(kMax) - d) / 10)
            return false;
        acc = acc * 10 + d;
    }
    for (int k = 0; k < shift; ++k) {
        if (acc > quint64(kMax) / 10)
            return false;
        acc *= 10;
    }
    if (roundUp) {
        if (acc == quint64(kMax))
            return false;
        ++acc;
    }
    *out = negative ? -qint64(acc) : qint64(acc);
    return true;
}

QString formatPlain(qint64 v, bool thousandsSeparator)
{
    bool negative = false;
    const qint64 cents = roundToCents(v, &negative);
    // Example: -123456789 rounds to 1234568 cents, so whole is "12345", grouped "12.345", and c is
    // 68, giving "-12.345,68".
    QString whole = QString::number(cents / 100);
    if (thousandsSeparator)
        whole = groupThousands(whole);
    const qint64 c = cents % 100;
    QString out = negative && cents != 0 ? QStringLiteral("-") : QString();
    out += whole + QLatin1Char(',') + QLatin1Char(char('0' + c / 10)) + QLatin1Char(char('0' + c % 10));
    return out;
}

QString format(qint64 v)
{
    return formatPlain(v) + QStringLiteral(" €");
}

bool parseGerman(QStringView input, qint64 *out)
{
    QStringView text = input.trimmed();
    if (text.endsWith(u'€'))
        text = text.chopped(1).trimmed();
    if (text.isEmpty())
        return false;
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text = text.mid(1);
    }
    const qsizetype comma = text.indexOf(u',');
    QStringView whole = comma < 0 ? text : text.left(comma);
    // A second comma ends up in frac and fails its digit check.
    QStringView frac = comma < 0 ? QStringView() : text.mid(comma + 1);
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    // thousands separators only as whole groups of three: "1.234" yes, "12.5" no
    QString digits;
    if (whole.contains(u'.')) {
        const auto groups = whole.split(u'.');
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QStringView part = groups[g];
            // The first group holds one to three digits, every later one exactly three: "1.234"
            // passes, "12.5" and ".234" fail.
            if (part.isEmpty() || (g > 0 && part.size() != 3) || (g == 0 && part.size() > 3))
                return false;
            digits += part;
        }
    } else {
        digits = whole.toString();
    }
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    for (QChar c : digits) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    for (QChar c : frac) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    if (comma >= 0 && frac.isEmpty())
        return false;
    // The rebuilt text carries no sign, so fromPacketText returns a non-negative value and the
    // sign is applied after.
    QString packet = digits;
    if (!frac.isEmpty())
        packet += QLatin1Char('.') + frac.toString();
    qint64 v = 0;
    if (!fromPacketText(packet, &v))
        return false;
    *out = negative ? -v : v;
    return true;
}

} // namespace Money

namespace GermanDate {

QString format(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

bool parse(QStringView text, QDate *out)
{
    const auto parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return false;
    int nums[3];
    for (int i = 0; i < 3; ++i) {
        const QStringView p = parts[i];
        // the year with all four digits: "1.1.70" is no date, not the year 70
        if (i == 2 ? p.size() != 4 : (p.isEmpty() || p.size() > 2))
            return false;
        int v = 0;
        for (QChar c : p) {
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        nums[i] = v;
    }
    // QDate rejects a day the month does not have, such as day 31 in April, and a day or month of
    // 0.
    const QDate d(nums[2], nums[1], nums[0]);
    if (!d.isValid())
        return false;
    *out = d;
    return true;
}

} // namespace GermanDate
