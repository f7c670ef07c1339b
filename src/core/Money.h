#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// Money is whole ten-thousandths of a euro (12,50 EUR == 125000).
namespace Money {

constexpr qint64 kScale = 10000;

// Datapacket form: full stop, no trailing zeros, at most 16 significant digits ("12.5", "-3.25", "25").
QString toPacketText(qint64 tenThousandths);
// Parses a plain decimal number with '.' and an optional exponent, rounding half
// away from zero to ten-thousandths. False on anything else or on overflow.
bool fromPacketText(QStringView text, qint64 *out);

// German display: "1.234,50 €" (with suffix) and "1.234,50" / "12,50".
QString format(qint64 tenThousandths);
QString formatPlain(qint64 tenThousandths, bool thousandsSeparator = true);
// German input: "1.234,50", "12,5", "-30", "1234,5678", optional " €" suffix.
// False (and *out untouched) when the text is no amount.
bool parseGerman(QStringView text, qint64 *out);

} // namespace Money

namespace GermanDate {

QString format(const QDate &date); // dd.mm.yyyy, empty for an invalid date
// d.m.yyyy, day and month with or without leading zeros, the year always with
// four digits; false for a date that does not exist or a shorter year.
bool parse(QStringView text, QDate *out);

} // namespace GermanDate
