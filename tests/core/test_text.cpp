// Money, dates and the Windows-1252 codec.
#include "core/Cp1252.h"
#include "core/Money.h"
#include "core/Value.h"

#include <gtest/gtest.h>

// Decoding and then encoding all 256 byte values must give the same bytes back. Any byte that
// decodes to a character the encoder cannot turn back into that byte makes the comparison fail.
TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    // char(b) wraps the values above 127 to negative chars, but QByteArray stores the same byte,
    // so the array holds 0x00 to 0xFF in order.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(Cp1252::encode(Cp1252::decode(all)), all);
}

// In Windows-1252 the bytes 0x80 to 0x9F are printable characters such as the euro sign, where
// Latin-1 has control codes. encode writes a single '?' for a character outside the code page
// instead of failing; canEncode is how callers find out first.
TEST(Cp1252, MapsTheHighRangeUnlikeLatin1)
{
    EXPECT_EQ(Cp1252::decode(QByteArray("\x80\x9a\xe4\xdf", 4)), QString::fromUtf8("€šäß"));
    // The literal is split after \xdf because a hex escape takes every hex digit that follows, so
    // a joined "\xdfe" would not be two bytes.
    EXPECT_EQ(Cp1252::encode(QString::fromUtf8("Größe €")),
              QByteArray("Gr\xf6\xdf"
                         "e \x80"));
    EXPECT_EQ(Cp1252::encode(QString::fromUtf8("ł")), QByteArray("?"));
    EXPECT_FALSE(Cp1252::canEncode(QString::fromUtf8("Łódź")));
    EXPECT_TRUE(Cp1252::canEncode(QString::fromUtf8("Müller & Söhne €")));
}

TEST(Cp1252, TextThatWouldComeBackChangedIsRefusedNamingTheCharacter)
{
    // Each case pairs a text with the first character the checks must refuse, or with nothing.
    struct Case
    {
        const char *text;
        const char *refused; // empty: every character has its byte
    } cases[] = {
        {"Spende Łódź", "Ł"},
        {"Œuvre Šž Ÿ €", ""}, // all in 0x80-0x9F of the code page
        {"Müller & Söhne", ""},
        {"Kasse ő", "ő"}, // Hungarian o with double acute: not in the code page
        {"Bank \xF0\x9F\x98\x80 2", "\xF0\x9F\x98\x80"}, // beyond U+FFFF: the whole character
        {"", ""},
    };
    // The refused character, canEncode and refusalMessage must agree: the message is empty exactly
    // when canEncode is true.
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString refused = QString::fromUtf8(c.refused);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Cp1252::firstUnencodable(text), refused);
        EXPECT_EQ(Cp1252::canEncode(text), refused.isEmpty());
        // Only fully encodable texts are round-tripped, since any other text would come back with
        // '?' in place of the refused character.
        if (refused.isEmpty()) {
            EXPECT_TRUE(Cp1252::refusalMessage(text).isEmpty());
            EXPECT_EQ(Cp1252::decode(Cp1252::encode(text)), text);
        } else {
            // The message quotes the character between German quotation marks. For the emoji
            // beyond U+FFFF the whole surrogate pair is named, not one half of it.
            EXPECT_EQ(Cp1252::refusalMessage(text),
                      QStringLiteral("Das Zeichen „") + refused +
                          QStringLiteral("“ kann nicht gespeichert werden. Bitte verwenden Sie ein anderes Zeichen."));
        }
    }
}

// Amounts are qint64 counts of ten-thousandths. 125000 becomes "12.5": trailing zeros and a bare
// point are dropped, so 250000 gives "25". Each text parses back to the same count.
TEST(Money, PacketTextBothWays)
{
    struct Case
    {
        qint64 value;
        const char *text;
    } cases[] = {
        {125000, "12.5"},
        {250000, "25"},
        {-32500, "-3.25"},
        {1000, "0.1"},
        {1, "0.0001"},
        {0, "0"},
        {123456789012345, "12345678901.2345"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Money::toPacketText(c.value), QLatin1String(c.text)) << c.value;
        // back starts at -1, a value no case expects, so a parse that reports success without
        // storing shows up as a mismatch.
        qint64 back = -1;
        ASSERT_TRUE(Money::fromPacketText(QString::fromLatin1(c.text), &back)) << c.text;
        EXPECT_EQ(back, c.value) << c.text;
    }
    // more than 16 significant digits are rounded like the file's float writer
    EXPECT_EQ(Money::toPacketText(12345678901234567), QStringLiteral("1234567890123.457"));
}

// Exponents are accepted and the result is rounded half away from zero to ten-thousandths.
// "1.5E-3" is 0.0015, giving 15. "0.00005" is half a unit, giving 1, and "-0.00005" gives -1.
// "12.34567" is 123456.7 units, giving 123457.
TEST(Money, PacketTextReadsExponentsAndRoundsToTenThousandths)
{
    struct Case
    {
        const char *text;
        qint64 value;
    } cases[] = {
        {"1.5E-3", 15}, {"1E2", 1000000},     {"0.00005", 1}, {"-0.00005", -1},
        {"0.00004", 0}, {"12.34567", 123457}, {"+7", 70000},  {".5", 5000},
    };
    for (const Case &c : cases) {
        qint64 v = -99;
        ASSERT_TRUE(Money::fromPacketText(QString::fromLatin1(c.text), &v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // Refused: empty text, a lone sign, a comma, two points, letters, an exponent without digits,
    // an exponent out of range, and 20 digits, which exceed qint64 even before scaling.
    for (const char *bad : {"", "-", "1,5", "1.2.3", "abc", "1e", "1e99999", "99999999999999999999"}) {
        qint64 v = 0;
        EXPECT_FALSE(Money::fromPacketText(QString::fromLatin1(bad), &v)) << bad;
    }
}

// German input uses the point only to group thousands and the comma for decimals. "1.234,50" is
// 1234.50, giving 12345000. Surrounding spaces and a trailing "€" are allowed.
TEST(Money, GermanInputParsesExactly)
{
    struct Case
    {
        const char *text;
        qint64 value;
    } cases[] = {
        {"1.234,50", 12345000}, {"12,5", 125000},    {"-30", -300000}, {"1234,5678", 12345678},
        {"0,01", 100},          {"12,50 €", 125000}, {" 7 ", 70000},   {"1.000.000", 10000000000},
        {",5", 5000},
    };
    for (const Case &c : cases) {
        qint64 v = 0;
        ASSERT_TRUE(Money::parseGerman(QString::fromUtf8(c.text), &v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // "12.5" is refused because a point must start a group of three digits, and "1.23,4" has a
    // short group. Setting v to 42 first checks that a failed parse leaves the output untouched.
    for (const char *bad : {"", "abc", "12.5", "1.23,4", "12,", "1,2,3", "12a", "--3", "€"}) {
        qint64 v = 42;
        EXPECT_FALSE(Money::parseGerman(QString::fromUtf8(bad), &v)) << bad;
        EXPECT_EQ(v, 42) << bad;
    }
}

// format adds thousands points and " €". formatPlain rounds to two decimals half away from zero:
// -125050 is -12.505, giving -12,51. The second argument false drops the grouping: 12345678900
// gives 1234567,89.
TEST(Money, GermanDisplay)
{
    EXPECT_EQ(Money::format(12345000), QString::fromUtf8("1.234,50 €"));
    EXPECT_EQ(Money::formatPlain(125000), QStringLiteral("12,50"));
    EXPECT_EQ(Money::formatPlain(-5), QStringLiteral("0,00")); // rounds to zero: no "-0,00"
    EXPECT_EQ(Money::formatPlain(-125050), QStringLiteral("-12,51"));
    EXPECT_EQ(Money::formatPlain(12345678900, false), QStringLiteral("1234567,89"));
}

// Day and month may have one or two digits, but the year needs exactly four. Impossible days such
// as 31 February, or 29 February in a non-leap year, are refused.
TEST(GermanDate, ParsesWithAndWithoutLeadingZerosAndRejectsImpossibleDays)
{
    QDate d;
    ASSERT_TRUE(GermanDate::parse(u"1.1.1960", &d));
    EXPECT_EQ(d, QDate(1960, 1, 1));
    ASSERT_TRUE(GermanDate::parse(u"31.12.2022", &d));
    EXPECT_EQ(d, QDate(2022, 12, 31));
    for (const char16_t *bad : {u"31.2.2022", u"29.2.2023", u"1.13.2020", u"", u"1.1", u"a.b.c", u"1.1.20222",
                                u"1.1.70", u"01.01.70", u"1.1.970", u"1.1.0"})
        EXPECT_FALSE(GermanDate::parse(QStringView(bad), &d)) << QString::fromUtf16(bad).toStdString();
    // format pads the year to four digits, so year 905 is written "0905" and passes the four-digit
    // rule when read back.
    EXPECT_EQ(GermanDate::format(QDate(905, 2, 1)), QStringLiteral("01.02.0905"));
    ASSERT_TRUE(GermanDate::parse(GermanDate::format(QDate(905, 2, 1)), &d)); // what is written reads back
    EXPECT_EQ(d, QDate(905, 2, 1));
    bool ok = true;
    // Converting a text Value to a date applies the same rule, so a two-digit year fails there
    // too.
    Value::text(QStringLiteral("1.1.70")).convertedTo(FieldType::Date, &ok);
    EXPECT_FALSE(ok) << "typed dates need all four digits of the year";
    EXPECT_EQ(GermanDate::format(QDate()), QString());
}
