// The member selections: evaluation, birthdays and anniversaries, leavers,
// mass deletion and the statistics counts.
#include "ClubFixture.h"
#include "TableFixture.h"
#include "core/MemberColumns.h"
#include "members/MemberSelection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MemberSelection;

namespace {

// One member row as test data. An invalid QDate stands for an empty date field, as with member 4's
// birth date and the exit dates of members still in the club.
struct Person
{
    int id;
    const char *vorname;
    const char *nachname;
    const char *ort;
    const char *status;
    const char *geschlecht;
    QDate geburt;
    QDate eintritt;
    QDate austritt;
};

// Fixture for the selection tests. ClubData starts its clock at 15 August 2022, 10:00, so any test
// that never calls clock.set works with that day as "today", for example 2022 as the current year.
class SelectionTest : public ::testing::Test, protected ClubData
{
protected:
    SelectionTest() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(10, 0))) {}

    // The member table that every selection in these tests filters, sorts or deletes from.
    Table &members() { return *dm.ClientDataSet1; }

    // Inserts and posts one member. An ASSERT failing inside this void helper only returns from
    // the helper, so the calling test carries on with the row missing.
    void add(const Person &p)
    {
        Table &t = members();
        ASSERT_TRUE(t.insert());
        t.setInteger(u"ID", p.id);
        t.setString(u"Vorname", QString::fromUtf8(p.vorname));
        t.setString(u"Nachname", QString::fromUtf8(p.nachname));
        t.setString(u"Ort", QString::fromUtf8(p.ort));
        t.setString(u"Status", QString::fromUtf8(p.status));
        t.setString(u"Geschlecht", QString::fromUtf8(p.geschlecht));
        t.setValue(u"Geburtsdatum", Value::date(p.geburt));
        t.setValue(u"EintrittDatum", Value::date(p.eintritt));
        t.setValue(u"AustrittDatum", Value::date(p.austritt));
        // The id is streamed so that a failed post names the member it concerns.
        ASSERT_TRUE(t.post()) << p.id;
    }

    void addClub()
    {
        // Six members, each chosen for a case: "berlin" in lower case, the apostrophe in O'Brien,
        // a birth on 29 February 2000, no birth date for member 4, "anna" in lower case, and exit
        // dates in 2021 and 2022.
        const Person club[] = {
            {1, "Anna", "Berg", "Berlin", "aktiv", "Weiblich", QDate(1980, 3, 7), QDate(2012, 5, 1), QDate()},
            {2, "Bernd", "O'Brien", "berlin", "passiv", "Männlich", QDate(1972, 8, 20), QDate(1997, 1, 1),
             QDate(2021, 4, 30)},
            {3, "Carla", "Adler", "Bernau", "aktiv", "Weiblich", QDate(2000, 2, 29), QDate(2020, 1, 1), QDate()},
            {4, "Dieter", "Zeller", "Hamburg", "passiv", "Männlich", QDate(), QDate(2012, 9, 9), QDate(2022, 6, 30)},
            {5, "anna", "Brandt", "Köln", "aktiv", "Weiblich", QDate(1995, 12, 24), QDate(2000, 1, 1),
             QDate(2021, 11, 2)},
            {6, "Eva", "Adler", "Berlin", "passiv", "Weiblich", QDate(2015, 5, 15), QDate(2016, 1, 1),
             QDate(2021, 12, 31)},
        };
        for (const Person &p : club)
            add(p);
    }

    // Default column titles, shared by the Evaluation and MassDeletion objects the tests create.
    MemberColumns columns;
};

// --- the expressions ----------------------------------------------------------------------

struct ExpressionCase
{
    const char *name;
    // The three condition rows in the order of the dialog. A default Condition is an unused row.
    std::array<Condition, 3> rows;
    Evaluation::DateCondition date;
    // The exact filter text expected. An empty string means no filter at all.
    const char *expected;
};

// Builds a condition row from a caption and the value typed for it. The UTF-8 conversion keeps
// umlauts and ß in captions such as "Jubiläum" or "Straße".
Condition row(const char *caption, const char *value)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(value)};
}

TEST(EvaluationExpression, IsBuiltFromRowsAndDateCondition)
{
    using D = Evaluation::DateCondition;
    const Condition none;
    // Rows are joined with "and" right after the closing quote, with no space, while the date part
    // always gets " and " with spaces. Captions are mapped to field names ("Beitragsklasse" to
    // Betrag, "Straße" to Strasse), and an apostrophe in a value is doubled.
    const ExpressionCase cases[] = {
        {"nothing chosen", {none, none, none}, D::Aus, ""},
        {"second row alone has no leading and", {none, row("Vorname", "Anna"), none}, D::Aus, "Vorname = 'Anna'"},
        {"two rows joined right after the quote",
         {row("Vorname", "Anna"), row("Nachname", "Berg"), none},
         D::Aus,
         "Vorname = 'Anna'and Nachname = 'Berg'"},
        {"three rows",
         {row("Ort", "Ber*"), row("Status", "aktiv"), row("Geschlecht", "Weiblich")},
         D::Aus,
         "Ort = 'Ber*'and Status = 'aktiv'and Geschlecht = 'Weiblich'"},
        {"birth date alone",
         {none, none, none},
         D::Geburt,
         "Geburtsdatum >= '01.01.2022' and Geburtsdatum <= '31.12.2022'"},
        {"entry date after a row",
         {row("Status", "aktiv"), none, none},
         D::Eintritt,
         "Status = 'aktiv' and EintrittDatum >= '01.01.2022' and EintrittDatum <= '31.12.2022'"},
        {"exit date empty after a row",
         {row("Status", "aktiv"), none, none},
         D::AustrittLeer,
         "Status = 'aktiv' and Austrittdatum = NULL"},
        {"exit date empty alone", {none, none, none}, D::AustrittLeer, "Austrittdatum = NULL"},
        {"captions name their fields",
         {row("IBAN", "DE02*"), row("Beitragsklasse", "Voll"), row("Straße", "Weg 1")},
         D::Aus,
         "IBAN = 'DE02*'and Betrag = 'Voll'and Strasse = 'Weg 1'"},
        {"computed columns",
         {row("Jubiläum", "10-j*"), row("Beitrag akt. bez.", "Wahr"), none},
         D::Aus,
         "Jubilaeum = '10-j*'and BeitragAktuellBezahlt = 'Wahr'"},
        {"an apostrophe is doubled", {row("Nachname", "O'Brien"), none, none}, D::Aus, "Nachname = 'O''Brien'"},
    };
    // An empty table is enough, since expression() only builds text here.
    Table t;
    MemberColumns columns;
    for (const auto &c : cases) {
        // A fresh Evaluation for each case, so no row or date carries over from the case before.
        Evaluation e(t, columns);
        e.rows = c.rows;
        e.dateCondition = c.date;
        // Fixed bounds, so every date part reads '01.01.2022' to '31.12.2022' in day.month.year
        // form.
        e.von = QDate(2022, 1, 1);
        e.bis = QDate(2022, 12, 31);
        QString expr, error;
        // The case name and the error text are streamed, and ASSERT stops at the first case whose
        // expression is refused.
        ASSERT_TRUE(e.expression(&expr, &error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(expr, QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(EvaluationExpression, CustomLabelsAndCaseSensitiveCaptions)
{
    MemberColumns columns;
    // Renames the four labelled columns. "Instrument" becomes the title of field Sonstiges1, and
    // the third label repeats the existing title "Vorname".
    columns.setLabels({QStringLiteral("Instrument"), QStringLiteral("Sonstiges 2"), QStringLiteral("Vorname"),
                       QStringLiteral("Sonstiges 4")});
    const QStringList titles = columns.titles();
    EXPECT_EQ(fieldOfCaption(titles, QStringLiteral("Instrument")), QStringLiteral("Sonstiges1"));
    // Once renamed, the old caption no longer resolves to its field.
    EXPECT_EQ(fieldOfCaption(titles, QStringLiteral("Sonstiges 1")), QString());
    // a label equal to another title: the first column with it wins
    EXPECT_EQ(fieldOfCaption(titles, QStringLiteral("Vorname")), QStringLiteral("Vorname"));
    // Captions are matched case by case, so "vorname" names no field.
    EXPECT_EQ(fieldOfCaption(titles, QStringLiteral("vorname")), QString());
    // "LEER" is the empty choice and names no field.
    EXPECT_EQ(fieldOfCaption(titles, QStringLiteral("LEER")), QString());
    // sortOrder joins the two fields with ';'. An unknown caption leaves its part empty, which
    // gives "Nachname;".
    EXPECT_EQ(sortOrder(titles, QStringLiteral("ID"), QStringLiteral("ID")), QStringLiteral("ID;ID"));
    EXPECT_EQ(sortOrder(titles, QStringLiteral("Nachname"), QStringLiteral("Unsinn")), QStringLiteral("Nachname;"));
    Table t;
    Evaluation e(t, columns);
    // The condition list starts with "LEER", has 30 entries and shows the custom label. The sort
    // list has one entry fewer.
    EXPECT_EQ(e.conditionChoices().size(), 30);
    EXPECT_EQ(e.conditionChoices().first(), QStringLiteral("LEER"));
    EXPECT_TRUE(e.conditionChoices().contains(QStringLiteral("Instrument")));
    EXPECT_EQ(e.sortChoices().size(), 29);
}

TEST(EvaluationExpression, ARowThatNamesNoFieldIsRefused)
{
    Table t;
    MemberColumns columns;
    Evaluation e(t, columns);
    // A misspelled caption in the second row. The error numbers rows from one, so it must name
    // "Bedingung 2" and the text that was typed.
    e.rows[1] = row("Nachnahme", "Berg");
    QString expr, error;
    EXPECT_FALSE(e.expression(&expr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Bedingung 2"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Nachnahme"))) << error.toStdString();
}

struct PeriodCase
{
    // The day that the period function is asked about.
    QDate today;
    // One of currentQuarter, currentMonth or currentYear, compared against the expected first and
    // last day.
    Period (*period)(const QDate &);
    QDate from, to;
};

TEST(Periods, OnGivenDays)
{
    // The cases cover the first and last day of a quarter, February in the leap year 2024 (29
    // days) and in 2023 (28 days), December and a 30-day April.
    const PeriodCase cases[] = {
        {QDate(2022, 3, 15), currentQuarter, QDate(2022, 1, 1), QDate(2022, 3, 31)},
        {QDate(2022, 6, 15), currentQuarter, QDate(2022, 4, 1), QDate(2022, 6, 30)},
        {QDate(2022, 12, 5), currentQuarter, QDate(2022, 10, 1), QDate(2022, 12, 31)},
        {QDate(2022, 9, 30), currentQuarter, QDate(2022, 7, 1), QDate(2022, 9, 30)},
        {QDate(2022, 1, 1), currentQuarter, QDate(2022, 1, 1), QDate(2022, 3, 31)},
        {QDate(2024, 2, 10), currentMonth, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2023, 2, 10), currentMonth, QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {QDate(2022, 12, 31), currentMonth, QDate(2022, 12, 1), QDate(2022, 12, 31)},
        {QDate(2022, 4, 30), currentMonth, QDate(2022, 4, 1), QDate(2022, 4, 30)},
        {QDate(2022, 7, 4), currentYear, QDate(2022, 1, 1), QDate(2022, 12, 31)},
    };
    for (const auto &c : cases) {
        const Period p = c.period(c.today);
        EXPECT_EQ(p.from, c.from) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(p.to, c.to) << c.today.toString(Qt::ISODate).toStdString();
    }
}

// The period buttons take "today" from the fixture clock, so clock.set moves them.
TEST_F(SelectionTest, PeriodButtonsUseTheClock)
{
    Evaluation e(members(), columns);
    clock.set(QDateTime(QDate(2024, 2, 10), QTime(9, 0)));
    e.aktuellerMonat();
    // germanDate gives day.month.year with leading zeros, so the leap-year February ends on
    // "29.02.2024".
    EXPECT_EQ(germanDate(e.von), QStringLiteral("01.02.2024"));
    EXPECT_EQ(germanDate(e.bis), QStringLiteral("29.02.2024"));
    clock.set(QDateTime(QDate(2022, 6, 15), QTime(9, 0)));
    e.aktuellesQuartal();
    EXPECT_EQ(e.von, QDate(2022, 4, 1));
    EXPECT_EQ(e.bis, QDate(2022, 6, 30));
    // The clock still stands at 15 June 2022, so the year is 2022.
    e.aktuellesJahr();
    EXPECT_EQ(e.von, QDate(2022, 1, 1));
    EXPECT_EQ(e.bis, QDate(2022, 12, 31));
}

// --- the evaluation on the member table ------------------------------------------------------

TEST_F(SelectionTest, AnzeigenSelectsAndOrders)
{
    // The member table filled with the six club members, which every case below filters.
    addClub();
    struct Case
    {
        const char *name;
        std::array<Condition, 3> rows;
        Evaluation::DateCondition date;
        QDate von, bis;
        const char *sort1, *sort2;
        std::vector<int> ids;
    };
    using D = Evaluation::DateCondition;
    const Condition none;
    // Worked results. "Ber*" matches Berlin, berlin, Bernau and Berlin (1, 2, 3, 6). "ANNA"
    // matches Anna Berg and anna Brandt, and Berg sorts first. Active members by surname are
    // Adler, Berg, Brandt (3, 1, 5). Births from 1970 to 1999 leave only member 1, because Carla
    // was born in 2000. Entries in 2012 are members 1 (May) and 4 (September). The 10-year
    // anniversary holds for entries in 2012, ten years before the fixture's 2022.
    const Case cases[] = {
        {"everything, by member number", {none, none, none}, D::Aus, {}, {}, "ID", "ID", {1, 2, 3, 4, 5, 6}},
        {"town begins with ber, any case", {row("Ort", "Ber*"), none, none}, D::Aus, {}, {}, "ID", "ID", {1, 2, 3, 6}},
        {"first name in any case, by surname",
         {row("Vorname", "ANNA"), none, none},
         D::Aus,
         {},
         {},
         "Nachname",
         "Vorname",
         {1, 5}},
        {"by surname, then town", {row("Status", "aktiv"), none, none}, D::Aus, {}, {}, "Nachname", "Ort", {3, 1, 5}},
        {"apostrophe finds its member", {row("Nachname", "O'Brien"), none, none}, D::Aus, {}, {}, "ID", "ID", {2}},
        {"three conditions and a birth-date range",
         {row("Ort", "Ber*"), row("Status", "aktiv"), row("Geschlecht", "weiblich")},
         D::Geburt,
         QDate(1970, 1, 1),
         QDate(1999, 12, 31),
         "ID",
         "ID",
         {1}},
        {"entry dates",
         {none, none, none},
         D::Eintritt,
         QDate(2012, 1, 1),
         QDate(2012, 12, 31),
         "Eintrittsdatum",
         "ID",
         {1, 4}},
        {"still members", {row("Status", "aktiv"), none, none}, D::AustrittLeer, {}, {}, "Nachname", "ID", {3, 1}},
        {"anniversary column", {row("Jubiläum", "10-j*"), none, none}, D::Aus, {}, {}, "ID", "ID", {1, 4}},
    };
    for (const auto &c : cases) {
        Evaluation e(members(), columns);
        e.rows = c.rows;
        e.dateCondition = c.date;
        // Bounds are set only for cases that give them. Otherwise the Evaluation keeps its own von
        // and bis.
        if (c.von.isValid()) {
            e.von = c.von;
            e.bis = c.bis;
        }
        e.sort1 = QString::fromUtf8(c.sort1);
        e.sort2 = QString::fromUtf8(c.sort2);
        QString error;
        ASSERT_TRUE(e.Anzeigen(&error)) << c.name << ": " << error.toStdString();
        // Anzeigen leaves the table filtered and without case, which is why "ANNA" and "Ber*"
        // match lower-case values.
        EXPECT_TRUE(members().filtered()) << c.name;
        EXPECT_TRUE(members().filterCaseInsensitive()) << c.name;
        // On a mismatch the filter text that was applied is printed.
        EXPECT_EQ(viewIds(members()), c.ids) << c.name << " / " << members().filter().toStdString();
    }
}

TEST_F(SelectionTest, ComputedColumnsFilterAndSort)
{
    addClub();
    // Payment rows for members 4 and 2 with year 2022, month 8 and quarter 3, which matches the
    // fixture day of 15 August 2022. Only these two show "Wahr" in the computed column.
    Table &p = *dm.ClientDataBetrag2;
    for (int member : {4, 2}) {
        ASSERT_TRUE(p.append());
        p.setInteger(u"Mitgliedsnummer", member);
        p.setInteger(u"Jahr", 2022);
        p.setInteger(u"Monat", 8);
        p.setInteger(u"Quartal", 3);
        ASSERT_TRUE(p.post());
    }
    Evaluation e(members(), columns);
    e.rows[0] = row("Beitrag akt. bez.", "Wahr");
    QString error;
    ASSERT_TRUE(e.Anzeigen(&error)) << error.toStdString();
    // The default order by ID shows 2 before 4.
    EXPECT_EQ(viewIds(members()), (std::vector<int>{2, 4}));

    e.rows[0] = Condition();
    e.sort1 = QStringLiteral("Beitrag akt. bez.");
    e.sort2 = QStringLiteral("Eintrittsdatum");
    ASSERT_TRUE(e.Anzeigen(&error)) << error.toStdString();
    // unpaid first (Falsch < Wahr), then by entry date
    EXPECT_EQ(viewIds(members()), (std::vector<int>{5, 1, 6, 3, 2, 4}));
}

TEST_F(SelectionTest, ARefusedSelectionLeavesThePreviousOneWhole)
{
    addClub();
    Evaluation e(members(), columns);
    e.rows[0] = row("Status", "passiv");
    e.sort1 = QStringLiteral("Nachname");
    QString error;
    // A first selection that succeeds, so there is a filter, an order and a list to compare
    // against after each refusal.
    ASSERT_TRUE(e.Anzeigen(&error));
    const QString filter = members().filter();
    const QString order = members().indexFieldNames();
    const std::vector<int> shown = viewIds(members());

    struct Case
    {
        const char *name;
        Condition condition;
    };
    // There are two ways to be refused: a caption that is not in the list, and a value that cannot
    // be read as a date for a date field.
    const Case cases[] = {
        {"typed text that is no caption", row("Wohnort", "Berlin")},
        {"no date in a date field", row("Geburtsdatum", "gestern")},
    };
    for (const auto &c : cases) {
        e.rows[0] = c.condition;
        e.sort1 = QStringLiteral("Vorname"); // would change the order if applied
        error.clear();
        EXPECT_FALSE(e.Anzeigen(&error)) << c.name;
        // A refusal must always explain itself.
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(members().filter(), filter) << c.name;
        EXPECT_EQ(members().indexFieldNames(), order) << c.name;
        EXPECT_TRUE(members().filtered()) << c.name;
        EXPECT_EQ(viewIds(members()), shown) << c.name;
    }
}

TEST_F(SelectionTest, AllDataSortedAndClosing)
{
    addClub();
    Evaluation e(members(), columns);
    e.rows[0] = row("Status", "aktiv");
    QString error;
    ASSERT_TRUE(e.Anzeigen(&error));
    // Three members are active: 1, 3 and 5.
    ASSERT_EQ(members().recordCount(), 3);

    e.sort1 = QStringLiteral("Nachname");
    e.sort2 = QStringLiteral("Vorname");
    // Drops the filter but applies the chosen sort. The order is Adler Carla, Adler Eva, Berg,
    // Brandt, O'Brien, Zeller.
    e.AlleDatenSortiert();
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Nachname;Vorname"));
    EXPECT_EQ(viewIds(members()), (std::vector<int>{3, 6, 1, 5, 2, 4}));

    ASSERT_TRUE(e.Anzeigen(&error));
    // Closing removes the filter and goes back to sorting by ID, whatever sort was chosen.
    e.onClose();
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().indexFieldNames(), QStringLiteral("ID"));
    EXPECT_EQ(viewIds(members()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(SelectionTest, ShowingResetsChoosersButKeepsValuesAndDates)
{
    Evaluation e(members(), columns);
    e.rows[2] = row("Ort", "Berlin");
    e.sort1 = QStringLiteral("Nachname");
    e.dateCondition = Evaluation::DateCondition::Geburt;
    e.von = QDate(1990, 1, 1);
    // onShow resets the captions to "LEER" and the first sort to "ID". It keeps the typed values,
    // the date condition and its bounds, and the date box stays enabled because a date condition
    // is chosen.
    e.onShow();
    EXPECT_EQ(e.rows[2].caption, QStringLiteral("LEER"));
    EXPECT_EQ(e.rows[2].value, QStringLiteral("Berlin"));
    EXPECT_EQ(e.sort1, QStringLiteral("ID"));
    EXPECT_EQ(e.dateCondition, Evaluation::DateCondition::Geburt);
    EXPECT_TRUE(e.dateBoxEnabled());
    EXPECT_EQ(e.von, QDate(1990, 1, 1));
}

// --- birthdays and anniversaries ---------------------------------------------------------------

TEST(BirthdayExpression, ForEachChoice)
{
    using W = Birthdays::When;
    // Each choice with the day it is asked on and the expected filter text.
    const struct
    {
        W when;
        QDate today;
        const char *expected;
    } cases[] = {
        {W::Heute, QDate(2022, 3, 7), "Month(Geburtsdatum)=3 and Day(Geburtsdatum)=7"},
        {W::DiesenMonat, QDate(2022, 11, 30), "Month(Geburtsdatum)=11"},
        {W::DiesesQuartal, QDate(2022, 5, 15), "Month(Geburtsdatum)>=4 and Month(Geburtsdatum)<=6"},
        {W::DiesesQuartal, QDate(2022, 12, 20), "Month(Geburtsdatum)>=10 and Month(Geburtsdatum)<=12"},
        {W::DiesesQuartal, QDate(2022, 3, 31), "Month(Geburtsdatum)>=1 and Month(Geburtsdatum)<=3"},
        {W::None, QDate(2022, 3, 31), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Birthdays::birthdayExpression(c.when, c.today), QString::fromUtf8(c.expected));
    // Each year count n becomes "Year(field)-year=-n", joined with " or ". Reference None falls
    // back to Geburtsdatum, and no counts give an empty string.
    EXPECT_EQ(Birthdays::anniversaryExpression({10, 25}, Birthdays::Reference::Eintritt, 2022),
              QStringLiteral("Year(EintrittDatum)-2022=-10 or Year(EintrittDatum)-2022=-25"));
    EXPECT_EQ(Birthdays::anniversaryExpression({50}, Birthdays::Reference::None, 2022),
              QStringLiteral("Year(Geburtsdatum)-2022=-50"));
    EXPECT_EQ(Birthdays::anniversaryExpression({}, Birthdays::Reference::Eintritt, 2022), QString());
}

TEST_F(SelectionTest, BirthdaysSelectOnGivenDays)
{
    addClub();
    // Member 7 shares member 1's birthday, 7 March, in another year.
    add({7, "Fritz", "Kurz", "Bonn", "aktiv", "Männlich", QDate(1972, 3, 7), QDate(1972, 5, 1), QDate()});
    using W = Birthdays::When;
    const struct
    {
        const char *name;
        QDate today;
        W when;
        std::vector<int> ids;
    } cases[] = {
        {"today on 7 March", QDate(2022, 3, 7), W::Heute, {1, 7}},
        {"28 February of a common year leaves out 29 February", QDate(2023, 2, 28), W::Heute, {}},
        {"1 March of a common year leaves out 29 February", QDate(2023, 3, 1), W::Heute, {}},
        {"29 February of a leap year", QDate(2024, 2, 29), W::Heute, {3}},
        {"February shows 29 February", QDate(2023, 2, 1), W::DiesenMonat, {3}},
        {"quarter on 15 May", QDate(2022, 5, 15), W::DiesesQuartal, {6}},
        {"quarter on 20 December", QDate(2022, 12, 20), W::DiesesQuartal, {5}},
        {"quarter on 31 March", QDate(2022, 3, 31), W::DiesesQuartal, {1, 3, 7}},
        // member 4 has no birth date: only the empty expression shows it
        {"no choice shows everybody", QDate(2022, 3, 31), W::None, {1, 2, 3, 4, 5, 6, 7}},
    };
    // One Birthdays object serves all cases. The tab and the choice are set again each time.
    Birthdays b(members());
    for (const auto &c : cases) {
        // Birthdays reads "today" from the clock.
        clock.set(QDateTime(c.today, QTime(8, 0)));
        b.tab = Birthdays::Tab::Geburtstage;
        b.when = c.when;
        QString error;
        ASSERT_TRUE(b.Anzeigen(&error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(viewIds(members()), c.ids) << c.name;
    }
}

TEST_F(SelectionTest, AnniversariesSelectByYear)
{
    addClub();
    // The year is the fixture's 2022. Entry 10 years ago is 2012 (members 1 and 4), and 25 years
    // ago is 1997 (member 2). Birth 50 years ago is 1972 (member 2). Birth 5 years ago is 2017,
    // which is nobody, since Eva was born in 2015.
    Birthdays b(members());
    b.tab = Birthdays::Tab::Jubilaeen;
    const struct
    {
        const char *name;
        std::vector<int> boxes;
        Birthdays::Reference reference;
        std::vector<int> ids;
    } cases[] = {
        {"entry 10 and 25 years", {10, 25}, Birthdays::Reference::Eintritt, {1, 2, 4}},
        {"no reference: birth, 50 years", {50}, Birthdays::Reference::None, {2}},
        {"birth, 5 years", {5}, Birthdays::Reference::Geburtstag, {}},
        {"no box ticked shows everybody", {}, Birthdays::Reference::Eintritt, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto &c : cases) {
        // Clears every box, so only the boxes of this case are ticked.
        b.ticked.fill(false);
        for (int years : c.boxes)
            b.ticked[size_t(years / 5 - 1)] = true;
        b.reference = c.reference;
        QString error;
        ASSERT_TRUE(b.Anzeigen(&error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(viewIds(members()), c.ids) << c.name;
    }
}

TEST_F(SelectionTest, BirthdayListStartsEmptyAndClosingSwitchesTheFilterOff)
{
    addClub();
    Birthdays b(members());
    // A new Birthdays starts with only the 5-year box ticked.
    EXPECT_TRUE(b.ticked[0]);
    EXPECT_FALSE(b.ticked[1]);
    Evaluation e(members(), columns);
    e.rows[0] = row("Status", "aktiv");
    e.sort1 = QStringLiteral("Nachname");
    QString error;
    ASSERT_TRUE(e.Anzeigen(&error));

    // Showing the birthday list starts from an empty, filtered list rather than keeping the
    // evaluation's selection.
    b.onShow();
    EXPECT_TRUE(members().filtered());
    EXPECT_EQ(members().recordCount(), 0);
    b.onClose();
    // the evaluation's filter is gone, its order stays
    EXPECT_FALSE(members().filtered());
    // The order is "Nachname" from the evaluation's first sort, followed by its second sort, "ID".
    EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Nachname;ID"));
    EXPECT_EQ(members().recordCount(), 6);
}

// --- leavers ------------------------------------------------------------------------------------

TEST_F(SelectionTest, LeaversOfThePeriod)
{
    addClub();
    // An order set before the leavers list, so that closing it can be checked to keep this order.
    members().setIndexFieldNames(QStringLiteral("Nachname"));
    Leavers l(members());
    QString error;
    // On the fixture day, 15 August 2022, the leavers of the year are the exits in 2022, which is
    // only member 4 (30 June).
    ASSERT_TRUE(l.onShow(&error)) << error.toStdString();
    EXPECT_EQ(members().filter(), QStringLiteral("AustrittDatum >= '01.01.2022' and AustrittDatum <= '31.12.2022'"));
    EXPECT_EQ(viewIds(members()), (std::vector<int>{4}));

    // On 20 November 2021 the quarter is October to December: Eva (31 December) and Brandt (2
    // November) appear in surname order. The month holds Brandt alone, and the year adds O'Brien
    // (30 April).
    clock.set(QDateTime(QDate(2021, 11, 20), QTime(8, 0)));
    ASSERT_TRUE(l.aktuellesQuartal(&error));
    EXPECT_EQ(viewIds(members()), (std::vector<int>{6, 5}));
    ASSERT_TRUE(l.aktuellenMonat(&error));
    EXPECT_EQ(viewIds(members()), (std::vector<int>{5}));
    ASSERT_TRUE(l.aktuellesJahr(&error));
    EXPECT_EQ(viewIds(members()), (std::vector<int>{6, 5, 2}));

    // Closing removes the filter but leaves the order set before.
    l.onClose();
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Nachname"));
}

// --- mass deletion --------------------------------------------------------------------------------

TEST_F(SelectionTest, MassDeletionWithoutExitDates)
{
    // Two members, neither with an exit date.
    add({1, "Anna", "Berg", "Berlin", "aktiv", "Weiblich", QDate(1980, 3, 7), QDate(2012, 5, 1), QDate()});
    add({2, "Bernd", "Kurz", "Bonn", "passiv", "Männlich", QDate(1980, 3, 7), QDate(2012, 5, 1), QDate()});
    MassDeletion m(dm, columns);
    QString error;
    ASSERT_TRUE(m.onShow(&error)) << error.toStdString();
    EXPECT_EQ(germanDate(m.von), QStringLiteral("25.11.4637"));
    EXPECT_EQ(germanDate(m.bis), QStringLiteral("30.12.1899"));
    // With no exit date to bound them, the list is empty.
    EXPECT_EQ(members().recordCount(), 0);
    prompts.confirmAnswers = {true};
    // The question is still asked once, but deleting nothing returns 0.
    EXPECT_EQ(m.Loeschen(prompts), 0);
    EXPECT_EQ(prompts.questions,
              QStringList{QStringLiteral("Wollen Sie die unten angezeigten Mitglieder wirklich löschen?")});
    // storedRowCount counts stored rows whatever the filter, so both members are still there.
    EXPECT_EQ(members().storedRowCount(), 2);
}

TEST_F(SelectionTest, MassDeletionDeletesWhatIsShown)
{
    const struct
    {
        const char *name;
        // Whether the selection is limited to exit dates between von and bis.
        bool austrittsdatum;
        Condition condition;
        QDate today;
        bool year; // "aktuelles Jahr" instead of "alle Daten"
        bool answer;
        std::vector<int> remaining;
    } cases[] = {
        {"no condition, no date: everybody", false, Condition(), QDate(2022, 8, 15), false, true, {}},
        {"passive who left in 2021", true, row("Status", "passiv"), QDate(2021, 6, 1), true, true, {1, 3, 4, 5}},
        {"all exit dates", true, Condition(), QDate(2022, 8, 15), false, true, {1, 3}},
        {"answer no", true, Condition(), QDate(2022, 8, 15), false, false, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto &c : cases) {
        // Table and member numbers are refilled for each case, so every case starts from the same
        // six members.
        members().setRows({});
        dm.Nummern.Clear();
        addClub();
        clock.set(QDateTime(c.today, QTime(8, 0)));
        MassDeletion m(dm, columns);
        m.austrittsdatum = c.austrittsdatum;
        QString error;
        ASSERT_TRUE(m.onShow(&error)) << c.name;
        // The earliest and latest exit dates in the club are member 2's 30 April 2021 and member
        // 4's 30 June 2022.
        EXPECT_EQ(m.earliest(), QDate(2021, 4, 30)) << c.name;
        EXPECT_EQ(m.latest(), QDate(2022, 6, 30)) << c.name;
        m.rows[0] = c.condition;
        ASSERT_TRUE(c.year ? m.aktuellesJahr(&error) : m.alleDaten(&error)) << c.name;
        // The count shown before deleting is what Loeschen must return when the answer is yes.
        const int shown = members().recordCount();
        prompts.questions.clear();
        prompts.confirmAnswers = {c.answer};
        // Loeschen returns the number deleted, or 0 when the answer is no. It asks exactly one
        // question either way.
        EXPECT_EQ(m.Loeschen(prompts), c.answer ? shown : 0) << c.name;
        EXPECT_EQ(prompts.questions.size(), 1) << c.name;
        // Closing first, so that the list compared is the whole remaining table.
        m.onClose();
        EXPECT_EQ(viewIds(members()), c.remaining) << c.name;
        // numbers of deleted members are free again
        for (int id = 1; id <= 6; ++id) {
            const bool kept = std::find(c.remaining.begin(), c.remaining.end(), id) != c.remaining.end();
            // Find gives an index of 0 or more only for a number still in use.
            EXPECT_EQ(dm.Nummern.Find(id) >= 0, kept) << c.name << " " << id;
        }
    }
}

TEST_F(SelectionTest, MassDeletionDeletesNothingWhenTheListCannotBeShown)
{
    addClub();
    MassDeletion m(dm, columns);
    QString error;
    ASSERT_TRUE(m.onShow(&error));
    m.rows[0] = row("Status", "passiv");
    // The passive members 2, 4 and 6 are shown.
    ASSERT_TRUE(m.Anzeigen(&error));
    ASSERT_EQ(members().recordCount(), 3);
    // a typed text that is no caption: the old list must not be deleted in its place
    m.rows[0] = row("Stand", "aktiv");
    prompts.confirmAnswers = {true};
    // -1 means the selection could not be shown. No question is asked, one error is reported and
    // all six rows stay.
    EXPECT_EQ(m.Loeschen(prompts), -1);
    EXPECT_TRUE(prompts.questions.isEmpty());
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(members().storedRowCount(), 6);
}

// A member that comes to pass the filter while the question is open was not
// shown and stays; a member whose deletion is refused stays and ends no loop.
TEST_F(SelectionTest, MassDeletionDeletesOnlyWhoWasAskedAbout)
{
    // A prompt that runs a callback while "asking" and then always answers yes, to change the
    // table while the question is open.
    struct AddingWhileAsking : ScriptedPrompts
    {
        std::function<void()> meanwhile;
        bool confirm(const QString &text) override
        {
            if (meanwhile)
                meanwhile();
            questions << text;
            return true;
        }
    } asking;
    addClub();
    // Member 7 is passive and left in 2021, so they pass the current filter but were not shown
    // when the question came.
    asking.meanwhile = [&] {
        add({7, "Gustav", "Neu", "Bonn", "passiv", "Männlich", QDate(1990, 1, 1), QDate(2010, 1, 1),
             QDate(2021, 7, 1)});
    };
    // Keeps the table's own beforeDelete hook, chains it with a refusal for member 6, and puts it
    // back at the end.
    auto rulesBeforeDelete = members().beforeDelete;
    members().beforeDelete = [&](Table &t) { return t.asInteger(u"ID") != 6 && rulesBeforeDelete(t); };

    MassDeletion m(dm, columns);
    QString error;
    ASSERT_TRUE(m.onShow(&error));
    m.rows[0] = row("Status", "passiv");
    ASSERT_TRUE(m.Anzeigen(&error));
    ASSERT_EQ(viewIds(members()), (std::vector<int>{2, 4, 6}));
    // Only 2 and 4 are deleted. Member 6 is refused and member 7 was not asked about.
    EXPECT_EQ(m.Loeschen(asking), 2);
    EXPECT_EQ(asking.questions.size(), 1);
    m.onClose();
    EXPECT_EQ(viewIds(members()), (std::vector<int>{1, 3, 5, 6, 7}));
    members().beforeDelete = rulesBeforeDelete;
}

// Deletes exactly the shown members of a club of some thousands, in one pass.
TEST_F(SelectionTest, MassDeletionOfThousands)
{
    Table &t = members();
    // 6000 rows between beginBulkInsert and endBulkInsert. Every sixth row is active, so 1000 are
    // active and 5000 passive, and exit dates are spread over 700 days from 1 January 2020.
    t.beginBulkInsert();
    for (int id = 1; id <= 6000; ++id) {
        ASSERT_TRUE(t.append());
        t.setInteger(u"ID", id);
        t.setString(u"Status", id % 6 == 0 ? QStringLiteral("aktiv") : QStringLiteral("passiv"));
        t.setDate(u"AustrittDatum", QDate(2020, 1, 1).addDays(id % 700));
        ASSERT_TRUE(t.post());
    }
    t.endBulkInsert();
    MassDeletion m(dm, columns);
    QString error;
    ASSERT_TRUE(m.onShow(&error));
    m.rows[0] = row("Status", "passiv");
    ASSERT_TRUE(m.Anzeigen(&error));
    ASSERT_EQ(t.recordCount(), 5000);
    int resets = 0;
    // Counts view resets during the deletion.
    QObject::connect(&t, &Table::viewReset, [&] { ++resets; });
    prompts.confirmAnswers = {true};
    EXPECT_EQ(m.Loeschen(prompts), 5000);
    EXPECT_LE(resets, 2); // the grids follow once, not per member
    m.onClose();
    ASSERT_EQ(t.recordCount(), 1000);
    // Each remaining member has an ID that is a multiple of 6, so every one of them is active.
    for (int i = 0; i < t.recordCount(); ++i)
        EXPECT_EQ(t.valueAt(i, t.fieldIndex(u"ID")).toInt() % 6, 0);
    // One member number is kept for each of the 1000 remaining members.
    EXPECT_EQ(dm.Nummern.Count(), 1000);
}

// --- statistics ---------------------------------------------------------------------------------------

TEST(StatisticsFilters, DatesWithoutLeadingZeros)
{
    // For 5 March 2022 there are 15 filters: sex and status first, then eleven age bands from
    // under 7 years to 80 and over. Dates have no leading zeros.
    const QStringList f = Statistics::filters(QDate(2022, 3, 5));
    ASSERT_EQ(f.size(), 15);
    EXPECT_EQ(f[0], QStringLiteral("Geschlecht = 'Männlich'"));
    EXPECT_EQ(f[3], QStringLiteral("Status = 'passiv'"));
    EXPECT_EQ(f[4], QStringLiteral("Geburtsdatum < '5.3.2022' and Geburtsdatum >= '5.3.2015'"));
    EXPECT_EQ(f[5], QStringLiteral("Geburtsdatum < '5.3.2015' and Geburtsdatum >= '5.3.2009'"));
    EXPECT_EQ(f[13], QStringLiteral("Geburtsdatum < '5.3.1952' and Geburtsdatum >= '5.3.1942'"));
    EXPECT_EQ(f[14], QStringLiteral("Geburtsdatum < '5.3.1942'"));
    // 29 February: years without one use 1 March, leap years keep the day
    const QStringList leap = Statistics::filters(QDate(2024, 2, 29));
    // Seven years before 29 February 2024 has no 29 February, so the band starts on 1 March 2017.
    // 1944 is a leap year and keeps the day.
    EXPECT_EQ(leap[4], QStringLiteral("Geburtsdatum < '29.2.2024' and Geburtsdatum >= '1.3.2017'"));
    EXPECT_EQ(leap[14], QStringLiteral("Geburtsdatum < '29.2.1944'"));
}

TEST_F(SelectionTest, StatisticsCountsOnGivenBirthdays)
{
    const QDate today(2022, 8, 15);
    const struct
    {
        QDate born;
        // The age band the birth date must land in, by the bands of Statistics::filters.
        int group; // -1: none
    } people[] = {
        {today, -1},
        {today.addDays(-1), 0},
        {today.addYears(-7), 0},
        {today.addYears(-7).addDays(-1), 1},
        {today.addYears(-13), 1},
        {today.addYears(-18).addDays(-1), 3},
        {today.addYears(-80), 9},
        {today.addYears(-80).addDays(-1), 10},
        {today.addYears(-95), 10},
        {QDate(), -1},
    };
    // Expected band counts, built from the people listed rather than written out.
    std::array<int, 11> expected{};
    int id = 0;
    for (const auto &p : people) {
        ++id;
        // Odd ids are active (5 of 10). Ids 3, 6 and 9 are "weiblich" in lower case and all others
        // are Männlich (7).
        add({id, "X", "Y", "Ort", id % 2 ? "aktiv" : "passiv", id % 3 ? "Männlich" : "weiblich", p.born,
             QDate(2000, 1, 1), QDate()});
        if (p.group >= 0)
            ++expected[size_t(p.group)];
    }
    // Born today is in no band, because the first filter uses a strict "<" on today. Being exactly
    // 7 or 80 years old stays in the younger band, since its lower bound uses ">=". The missing
    // birth date is counted nowhere.
    const StatisticsCounts c = Statistics::compute(dm);
    EXPECT_EQ(c.total, 10);
    EXPECT_EQ(c.ages, expected);
    EXPECT_EQ(c.aktiv, 5);
    EXPECT_EQ(c.passiv, 5);
    EXPECT_EQ(c.maennlich, 7);
    EXPECT_EQ(c.weiblich, 3); // written in lower case, counted all the same
    // compute leaves the table unfiltered, but the filter text is still the last age band, for 15
    // August 2022.
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().filter(), QStringLiteral("Geburtsdatum < '15.8.1942'"));
}

TEST_F(SelectionTest, StatisticsTotalIsTheSelectionAndTheTableIsUnfilteredAfter)
{
    addClub();
    Evaluation e(members(), columns);
    e.rows[0] = row("Status", "aktiv");
    QString error;
    ASSERT_TRUE(e.Anzeigen(&error));
    const StatisticsCounts c = Statistics::compute(dm);
    // The total is taken from the evaluation's selection: three active members.
    EXPECT_EQ(c.total, 3);
    EXPECT_EQ(c.aktiv, 3);
    EXPECT_EQ(c.passiv, 3);
    EXPECT_FALSE(members().filtered());
    // Afterwards the table is unfiltered and shows all six again.
    EXPECT_EQ(members().recordCount(), 6);
}

TEST_F(SelectionTest, StatisticsOnTwentyNinthFebruary)
{
    // On 29 February 2024 the 7-year boundary is 1 March 2017, and the 80-year boundary is 29
    // February 1944.
    clock.set(QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    add({1, "A", "B", "O", "aktiv", "Männlich", QDate(2017, 2, 28), QDate(2020, 1, 1), QDate()}); // 7 since yesterday
    add({2, "A", "B", "O", "aktiv", "Männlich", QDate(2017, 3, 1), QDate(2020, 1, 1), QDate()}); // 7 tomorrow
    add({3, "A", "B", "O", "aktiv", "Männlich", QDate(1944, 2, 29), QDate(2020, 1, 1), QDate()}); // 80 today
    const StatisticsCounts c = Statistics::compute(dm);
    // Born 1 March 2017 is not before that boundary, so it is under 7. Born 28 February 2017 is
    // before it, so it is in the 7-year band. Born 29 February 1944 is not before '29.2.1944', so
    // it stays in band 9 and band 10 stays empty.
    EXPECT_EQ(c.ages[0], 1);
    EXPECT_EQ(c.ages[1], 1);
    EXPECT_EQ(c.ages[9], 1);
    EXPECT_EQ(c.ages[10], 0);
}

} // namespace
