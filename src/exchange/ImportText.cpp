/*
 * Turns values read from workbooks into the texts the import works with: numbers in German
 * notation and ISO dates as dd.mm.yyyy; both are plain functions without shared state.
 */
#include "exchange/ImportGrid.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace ImportText {

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Whole values below 1e15 print as integers (42.0 → "42", -3.0 → "-3"); all others get 15
    // significant digits with a comma, so 3.25 → "3,25".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString isoDateText(const QString &iso)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}:\\d{2}:\\d{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(iso);
    if (!m.hasMatch())
        return iso;
    QString text = m.captured(3) + QLatin1Char('.') + m.captured(2) + QLatin1Char('.') + m.captured(1);
    const QString time = m.captured(4);
    // "1981-12-12 00:00:00" gives just "12.12.1981"; a text with a "T" before the time does not
    // match and stays unchanged.
    if (!time.isEmpty() && time != QLatin1String("00:00:00"))
        text += QLatin1Char(' ') + time;
    return text;
}

} // namespace ImportText
