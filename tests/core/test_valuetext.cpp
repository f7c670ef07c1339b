// One value in each of the forms the program writes it.
#include "core/Datapacket.h"
#include "core/Table.h"
#include "core/ValueText.h"

#include <gtest/gtest.h>

namespace {

// One value and its expected text in each of the four forms ValueText produces.
struct Case
{
    const char *what;
    Value value;
    const char *display, *plain, *packet, *cli;
};

// A null value gives empty text in every form. The amount 12345000 ten-thousandths is 1234.5:
// display groups and adds "€", plain keeps two decimals with a comma, and packet and cli use a
// point with no trailing zeros. Only cli escapes tab, backslash, CR and LF.
std::vector<Case> cases()
{
    return {
        {"null", Value(), "", "", "", ""},
        {"integer", Value::integer(-42), "-42", "-42", "-42", "-42"},
        {"date", Value::date(QDate(2022, 3, 5)), "05.03.2022", "05.03.2022", "20220305", "05.03.2022"},
        {"yes", Value::boolean(true), "Wahr", "Wahr", "TRUE", "Wahr"},
        {"no", Value::boolean(false), "Falsch", "Falsch", "FALSE", "Falsch"},
        {"amount", Value::money(12345000), "1.234,50 €", "1234,50", "1234.5", "1234.5"},
        {"negative amount", Value::money(-32500), "-3,25 €", "-3,25", "-3.25", "-3.25"},
        {"text with control characters", Value::text(QStringLiteral("Müller\tA\\B\r\n")), "Müller\tA\\B\r\n",
         "Müller\tA\\B\r\n", "Müller\tA\\B\r\n", "Müller\\tA\\\\B\\r\\n"},
    };
}

} // namespace

TEST(ValueText, EachFormOfEachKind)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ValueText::display(c.value), QString::fromUtf8(c.display));
        EXPECT_EQ(ValueText::plain(c.value), QString::fromUtf8(c.plain));
        EXPECT_EQ(ValueText::packet(c.value), QString::fromUtf8(c.packet));
        EXPECT_EQ(ValueText::cli(c.value), QString::fromUtf8(c.cli));
    }
}

// The packet form is what a table file holds for the value.
TEST(ValueText, PacketFormIsWhatTheFileHolds)
{
    // Each value is stored in a one-record table, which is then serialized. Every field must
    // appear as NAME="packet form", which ties ValueText::packet to what the file writer stores.
    Table t(QStringLiteral("t"));
    t.setFields({FieldDef::integer(QStringLiteral("N")), FieldDef::date(QStringLiteral("D")),
                 FieldDef::boolean(QStringLiteral("B")), FieldDef::currency(QStringLiteral("M"))});
    t.open();
    const Value values[] = {Value::integer(7), Value::date(QDate(1999, 12, 31)), Value::boolean(true),
                            Value::money(-1234500)};
    ASSERT_TRUE(t.append());
    // Fields are set by index in setFields order, so values[f] lands in names[f].
    for (int f = 0; f < 4; ++f)
        ASSERT_TRUE(t.setValue(f, values[f]));
    ASSERT_TRUE(t.post());
    const QByteArray file = Datapacket::serialize(t);
    const char *names[] = {"N", "D", "B", "M"};
    for (int f = 0; f < 4; ++f) {
        // toLatin1 is enough because these packet forms are all ASCII: "7", "19991231", "TRUE" and
        // "-123.45".
        const QByteArray attribute = QByteArray(names[f]) + "=\"" + ValueText::packet(values[f]).toLatin1() + '"';
        EXPECT_TRUE(file.contains(attribute)) << attribute.constData() << " in " << file.constData();
    }
}
