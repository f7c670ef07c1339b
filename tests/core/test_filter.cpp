// The filter dialect the windows compose.
#include "TableFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// viewIds follows the view's own order, so the ids are sorted before being compared with each
// case's ascending list.
std::vector<int> sortedIds(const Table &t)
{
    std::vector<int> ids = viewIds(t);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// The fixture's records have ids 1, 2, 3, 5 and 7. "ID=1 or ID=2 and Nachname='Meier'" yields only
// {1}, so "and" binds tighter than "or". The cases also show that field names and wahr/falsch
// ignore case, NULL may stand on either side, dates may omit leading zeros, and Betrag accepts a
// decimal comma as well as a point.
TEST(Filter, DialectSelectsTheRightRecords)
{
    struct Case
    {
        const char *expression;
        bool caseInsensitive;
        std::vector<int> ids;
    } cases[] = {
        {"Nachname ='Mül*'", false, {3}},
        {"Nachname ='Mül*'", true, {3, 7}},
        {"Nachname = 'müller'", false, {}},
        {"Nachname = 'müller'", true, {3}},
        {"Nachname <> 'Mül*'", false, {1, 2, 5, 7}},
        {"Nachname = '*'", false, {1, 2, 3, 5, 7}},
        {"AustrittDatum = NULL", false, {2, 3, 7}},
        {"Austrittdatum <> NULL", false, {1, 5}},
        {"NULL = AustrittDatum", false, {2, 3, 7}},
        {"DTAUS = wahr", false, {2, 3, 5}},
        {"DTAUS = FALSCH", false, {1}},
        {"dtaus = Wahr", false, {2, 3, 5}},
        {"not DTAUS = wahr", false, {1, 7}},
        {"EintrittDatum >= '1.1.2000' and EintrittDatum <= '31.12.2022'", false, {3, 5, 7}},
        {"EintrittDatum < '01.01.1961'", false, {1}},
        {"'1.1.2015' < EintrittDatum", false, {3, 7}},
        {"Year(EintrittDatum)-2022=-5", false, {3}},
        {"Year(EintrittDatum) - 2022 = -5", false, {3}},
        {"month(EintrittDatum) = 12", false, {7}},
        {"Day(EintrittDatum) = 1", false, {1, 3}},
        {"ID > '2'", false, {3, 5, 7}},
        {"ID >= -10 and ID < 3", false, {1, 2}},
        {"ID - 1 = 4", false, {5}},
        {"ID<>3 and ID<>7", false, {1, 2, 5}},
        {"ID=1 or ID=2 and Nachname='Meier'", false, {1}},
        {"(ID=1 or ID=2) and Nachname='Schmidt'", false, {2}},
        {"Nachname = 'Schmidt'and Vorname = 'Dieter'", false, {2}},
        {"Nachname='Meier'or Nachname='Schmidt'", false, {1, 2}},
        {"nachname = 'Meier' OR NACHNAME = 'Schmidt'", false, {1, 2}},
        {"Betrag > '12,5'", false, {7}},
        {"Betrag < 0", false, {2}},
        {"Betrag = '0.1'", false, {5}},
        {"Betrag = 25", false, {7}},
        {"[Empfaenger/Absender] = NULL", false, {1, 2, 3, 5, 7}},
        {"[Nachname] = 'Meier'", false, {1}},
        {"Nachname = 'O''Brien'", false, {}},
        {"Nachname > 'M' and Nachname < 'N'", false, {1, 3}},
        {"Vorname = Vorname", false, {1, 2, 3, 5, 7}},
        // long chains become set look-ups and must mean the same
        {"ID<>1 and ID<>2 and ID<>3 and ID<>4 and ID<>6", false, {5, 7}},
        {"ID=1 or ID=2 or ID=3 or ID=4 or ID=99", false, {1, 2, 3}},
        {"Nachname='MEIER' or Nachname='SCHMIDT' or Nachname='x' or Nachname='y'", true, {1, 2}},
        {"Nachname='MEIER' or Nachname='SCHMIDT' or Nachname='x' or Nachname='y'", false, {}},
        {"DTAUS=wahr and ID<>2 and ID<>9 and ID<>10 and ID<>11", false, {3, 5}},
        // terms of every kind together
        {"Nachname ='m*' and EintrittDatum > '1.1.2000' and Betrag > 0", true, {3, 7}},
        {"Nachname = 'Schmidt' or Betrag = 25 or EintrittDatum < '01.01.1961'", false, {1, 2, 7}},
        {"not Nachname = 'Meier' and AustrittDatum <> NULL and Year(EintrittDatum) > 2000", false, {5}},
        {"Betrag >= '-3,25' and Betrag <= 0 and ID < 3", false, {1, 2}},
    };
    // Each case gets a fresh table, so neither the case switch nor the filter of the previous case
    // carries over.
    for (const Case &c : cases) {
        Table t;
        fillSmallMembers(t);
        t.setFilterCaseInsensitive(c.caseInsensitive);
        QString error;
        ASSERT_TRUE(t.setFilter(QString::fromUtf8(c.expression), &error))
            << c.expression << ": " << error.toStdString();
        t.setFiltered(true);
        EXPECT_EQ(sortedIds(t), c.ids) << c.expression << (c.caseInsensitive ? " (ci)" : "");
    }
}

// Each bad expression must be refused with a message that starts with the common prefix and names
// the problem, while the filter "ID = 1" set beforehand stays in force, in its text as well as in
// the records shown.
TEST(Filter, BadExpressionsSayWhatIsWrongAndKeepThePreviousFilter)
{
    struct Case
    {
        const char *expression;
        const char *messagePart;
    } cases[] = {
        {"Nachname = 'Müller", "schließende Hochkomma"},
        {"Gibtsnicht = 1", "Feld „Gibtsnicht“ nicht gefunden"},
        {"[Empfaenger] = 'x'", "Feld „Empfaenger“ nicht gefunden"},
        {"EintrittDatum = '31.2.2022'", "„31.2.2022“ ist kein gültiges Datum"},
        {"EintrittDatum = 5", "passt nicht"},
        {"ID = ", "Ende"},
        {"ID 5", "Vergleichsoperator erwartet"},
        {"ID > NULL", "NULL"},
        {"(ID = 1", "„)“ erwartet"},
        {"ID = 'abc'", "„abc“ ist keine Zahl"},
        {"DTAUS = 'vielleicht'", "kein Wahrheitswert"},
        {"Year(Nachname) = 1", "Datumsfeld"},
        {"ID = 1 and", "Ende"},
        {"ID = 1 ID = 2", "unerwartetes"},
        {"ID = 1 ; drop", "unerwartetes Zeichen"},
        {"Nachname - 1 = 2", "ganze Zahlen"},
        {"[Nachname = 'x'", "eckige Klammer"},
    };
    for (const Case &c : cases) {
        Table t;
        fillSmallMembers(t);
        ASSERT_TRUE(t.setFilter(QStringLiteral("ID = 1")));
        t.setFiltered(true);
        QString error;
        EXPECT_FALSE(t.setFilter(QString::fromUtf8(c.expression), &error)) << c.expression;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Ungültiger Filterausdruck"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.messagePart))) << c.expression << " -> " << error.toStdString();
        EXPECT_EQ(t.filter(), QStringLiteral("ID = 1"));
        EXPECT_EQ(viewIds(t), std::vector<int>({1}));
    }
}

TEST(Filter, DeepNestingIsRefusedInsteadOfOverflowingTheStack)
{
    Table t;
    fillSmallMembers(t);
    // 5000 nested brackets must be refused with a message, while 50 levels are accepted; the limit
    // lies somewhere between the two.
    const QString deep = QString(5000, u'(') + QStringLiteral("ID=1") + QString(5000, u')');
    QString error;
    EXPECT_FALSE(t.setFilter(deep, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("verschachtelt"))) << error.toStdString();
    const QString fine = QString(50, u'(') + QStringLiteral("ID=1") + QString(50, u')');
    EXPECT_TRUE(t.setFilter(fine));
}

TEST(Filter, ChainsOfThousandsOfTermsParseAndAgreeWithTheirMeaning)
{
    Table t;
    t.setFields({FieldDef::integer(QStringLiteral("ID"))});
    std::vector<Row> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.push_back({Value::integer(i)});
    t.setRows(std::move(rows));
    QStringList terms;
    // Every id not divisible by 3 gets an "ID<>i" term: 2000 terms, leaving the 1000 multiples of
    // 3 out of 3000 rows.
    for (int i = 1; i <= 3000; ++i) {
        if (i % 3 != 0)
            terms << QStringLiteral("ID<>%1").arg(i);
    }
    ASSERT_TRUE(t.setFilter(terms.join(QStringLiteral(" and "))));
    t.setFiltered(true);
    ASSERT_EQ(t.recordCount(), 1000);
    for (int i = 0; i < t.recordCount(); ++i)
        EXPECT_EQ(t.valueAt(i, 0).toInt() % 3, 0);
}

// Changing the case switch takes effect on the filter already in force, without calling setFilter
// again. Switching filtering off shows all 5 records, and an empty filter with filtering on shows
// all 5 too.
TEST(Filter, CaseSwitchAppliesToTheFilterInForce)
{
    Table t;
    fillSmallMembers(t);
    ASSERT_TRUE(t.setFilter(QStringLiteral("Nachname = 'meier'")));
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 0);
    t.setFilterCaseInsensitive(true);
    EXPECT_EQ(viewIds(t), std::vector<int>({1}));
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 5);
    ASSERT_TRUE(t.setFilter(QString()));
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 5);
}

TEST(Filter, SubtractionBeyondTheIntegerRangeMatchesNothing)
{
    Table t;
    fillSmallMembers(t);
    // Each expression overflows the integer range for every id: 1 - 2147483647 - 10 = -2147483656,
    // for example. The filter is accepted, but the overflowing comparison matches no record.
    for (const char *e : {"ID - -2147483648 = 5", "-2147483648 - ID = 0", "ID-2147483647-10=0"}) {
        ASSERT_TRUE(t.setFilter(QString::fromLatin1(e))) << e;
        t.setFiltered(true);
        EXPECT_EQ(t.recordCount(), 0) << e;
        t.setFiltered(false);
    }
    QString error;
    // "1-2147483648" is refused as too large, while "-2147483648" on its own is accepted above, so
    // only a directly preceding minus sign lets that number through.
    EXPECT_FALSE(t.setFilter(QStringLiteral("0-ID=1-2147483648-1"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("zu groß"))) << error.toStdString();
}

// Windows compose chains by concatenation; their length must not turn into
// recursion depth anywhere (parsing, matching, freeing the compiled filter).
TEST(Filter, ChainsOfTensOfThousandsOfOperatorsKeepTheirMeaning)
{
    // With n = 60000 in the cases below: subtracting 1 n times from ID equals 3 - n only for ID 3.
    // 0 minus n ones equals ID - (n + 5) only for ID 5. Comparing arithmetic with NULL matches
    // nothing. In the last case "and" binds first, so it reads "ID=7 or (Meier and ID>0)" and
    // yields {1, 7}.
    const int n = 60000;
    auto repeat = [n](const QString &piece) {
        QString out;
        out.reserve(piece.size() * n);
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    struct Case
    {
        QString expression;
        std::vector<int> ids;
    } cases[] = {
        {u"ID"_s + repeat(u"-0"_s) + u"=3"_s, {3}},
        {u"ID"_s + repeat(u"-1"_s) + u"=%1"_s.arg(3 - n), {3}},
        {u"ID"_s + repeat(u" - 1"_s) + u" = NULL"_s, {}},
        {u"0"_s + repeat(u"-1"_s) + u"=ID-%1"_s.arg(n + 5), {5}},
        {u"Year(EintrittDatum)"_s + repeat(u"-0"_s) + u"-2022=-5"_s, {3}},
        {u"ID>0"_s + repeat(u" and ID<>2"_s), {1, 3, 5, 7}},
        {u"ID=7"_s + repeat(u" or ID=1"_s), {1, 7}},
        {u"ID=7"_s + repeat(u" or Nachname='Meier' and ID>0"_s), {1, 7}},
    };
    for (const Case &c : cases) {
        Table t;
        fillSmallMembers(t);
        QString error;
        ASSERT_TRUE(t.setFilter(c.expression, &error))
            << c.expression.left(40).toStdString() << ": " << error.toStdString();
        t.setFiltered(true);
        EXPECT_EQ(sortedIds(t), c.ids) << c.expression.left(40).toStdString();
    }

    // nesting stays capped with the usual message, however it is spelled
    for (const QString &deep : {repeat(u"not "_s) + u"ID=1"_s, repeat(u"not ("_s) + u"ID=1"_s + repeat(u")"_s)}) {
        Table t;
        fillSmallMembers(t);
        QString error;
        EXPECT_FALSE(t.setFilter(deep, &error));
        EXPECT_TRUE(error.startsWith(u"Ungültiger Filterausdruck"_s)) << error.toStdString();
        EXPECT_TRUE(error.contains(u"verschachtelt"_s)) << error.toStdString();
    }
}

TEST(Filter, MessagesCutLongNamesAndSpellOutWhatDoesNotPrint)
{
    Table t;
    fillSmallMembers(t);
    // A name of one million characters: the messages must quote only its start and stay under 200
    // characters.
    const QString huge(1000000, u'N');
    struct Case
    {
        QString expression;
        QString messagePart;
    } cases[] = {
        {huge + u" = 1"_s, u"Feld „NNNNNNNNNN"_s},
        {u"EintrittDatum = '"_s + huge + u"'"_s, u"„NNNNNNNNNN"_s},
        {u"Nachname = 'x' \u0001"_s, u"„\\x01“"_s},
        {u"[Na\u0007me] = 'x'"_s, u"„Na\\x07me“"_s},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(t.setFilter(c.expression, &error));
        EXPECT_TRUE(error.contains(c.messagePart)) << error.left(200).toStdString();
        EXPECT_LT(error.size(), 200) << error.left(200).toStdString();
    }

    // the sort order comes from the settings file, which may be damaged
    t.setIndexFieldNames(huge);
    EXPECT_TRUE(t.lastError().contains(u"„NNNNNNNNNN"_s)) << t.lastError().left(200).toStdString();
    EXPECT_LT(t.lastError().size(), 200) << t.lastError().left(200).toStdString();
}
