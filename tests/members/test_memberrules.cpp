// Rules every member record obeys, and the payment periods they rest on.
#include "ClubFixture.h"
#include "Printers.h"
#include "contributions/PaymentPeriods.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test runs on a club data module whose clock stands at 10:00 on 15 August 2022. Members live
// in ClientDataSet1 and payments in ClientDataBetrag2.
class MemberRulesTest : public ::testing::Test, protected ClubData
{
protected:
    MemberRulesTest() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(10, 0))) {}

    Table &members() { return *dm.ClientDataSet1; }

    // Adds a member the way a window does: insert, take the proposed number or set one, post.
    bool addMember(int id = -1, const QString &anrede = QString())
    {
        if (!members().insert())
            return false;
        // An id of -1 keeps the number the insert proposed.
        if (id >= 0)
            members().setInteger(u"ID", id);
        if (!anrede.isEmpty())
            members().setString(u"Anrede", anrede);
        return members().post();
    }

    // Month 0 with a quarter marks a quarterly payment, a month with quarter 0 a monthly one, and
    // both 0 a yearly one. A failed append or post ends only this helper.
    void addPayment(int member, int year, int month, int quarter)
    {
        Table &p = *dm.ClientDataBetrag2;
        ASSERT_TRUE(p.append());
        p.setInteger(u"Mitgliedsnummer", member);
        p.setInteger(u"Jahr", year);
        p.setInteger(u"Monat", month);
        p.setInteger(u"Quartal", quarter);
        ASSERT_TRUE(p.post());
    }
};

} // namespace

TEST_F(MemberRulesTest, TheFirstMemberGetsNumberOneAndTodaysDate)
{
    ASSERT_TRUE(members().insert());
    // The insert proposes number 1 on an empty table and takes the entry date from the clock.
    EXPECT_EQ(members().asInteger(u"ID"), 1);
    EXPECT_EQ(members().asDate(u"EintrittDatum"), QDate(2022, 8, 15));
    ASSERT_TRUE(members().post());
    EXPECT_EQ(rules.lastMitgliedsID(), 1);
    // Find gives the number's position in Nummern, and -1 when the number is absent.
    EXPECT_EQ(dm.Nummern.Find(1), 0);
}

TEST_F(MemberRulesTest, ATakenNumberIsRefusedWithTheNextFreeOne)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(addMember());
    // The next free number is the last number plus one: 5 + 1 = 6.
    EXPECT_FALSE(addMember(3));
    ASSERT_EQ(prompts.informations.size(), 1);
    EXPECT_EQ(
        prompts.informations.last(),
        QStringLiteral("Die Mitgliedsnummer ist bereits in der Datenbank vorhanden.\rNächste freie Nummer ist 6."));
    // The refused record stays in Insert, so the user can correct the number and post again.
    EXPECT_EQ(members().state(), Table::State::Insert); // nothing entered is lost
    members().setInteger(u"ID", 6);
    EXPECT_TRUE(members().post());
    EXPECT_EQ(members().recordCount(), 6);
}

TEST_F(MemberRulesTest, NumbersFollowTheLastNumberNotTheGaps)
{
    for (int id : {1, 2, 7})
        ASSERT_TRUE(addMember(id));
    EXPECT_EQ(rules.lastMitgliedsID(), 7);
    ASSERT_TRUE(members().insert());
    // 7 + 1 = 8; the gaps 3 to 6 are not offered.
    EXPECT_EQ(members().asInteger(u"ID"), 8);
    members().setInteger(u"ID", 5);
    ASSERT_TRUE(members().post());
    // Posting a lower number does not lower the last number.
    EXPECT_EQ(rules.lastMitgliedsID(), 7);

    // deleting the highest member does not hand its number out again
    ASSERT_TRUE(members().locate(QStringLiteral("ID"), {Value::integer(7)}));
    ASSERT_TRUE(members().deleteRecord());
    // Deleting removes 7 from Nummern, but the next proposal is still 8.
    EXPECT_EQ(dm.Nummern.Find(7), -1);
    ASSERT_TRUE(members().insert());
    EXPECT_EQ(members().asInteger(u"ID"), 8);
    // Cancel discards the pending insert.
    members().cancel();
}

TEST_F(MemberRulesTest, AnEmptyNumberIsReportedAndStoredAsZero)
{
    ASSERT_TRUE(members().insert());
    members().clearField(u"ID");
    // The post succeeds: the rule reports the empty number and stores 0 rather than null.
    ASSERT_TRUE(members().post());
    EXPECT_EQ(prompts.informations,
              QStringList({QStringLiteral("Bitte eine Mitgliedsnummer eingeben! Das Feld darf nicht leer bleiben.")}));
    EXPECT_EQ(members().asInteger(u"ID"), 0);
    EXPECT_FALSE(members().isNull(u"ID"));
}

TEST_F(MemberRulesTest, ChangingAnExistingNumberToATakenOneIsRefusedByTheKey)
{
    ASSERT_TRUE(addMember(1));
    ASSERT_TRUE(addMember(2));
    ASSERT_TRUE(members().edit());
    members().setInteger(u"ID", 1);
    QString error;
    // The unique key refuses the post with an error text and the record stays in Edit. No prompt
    // is shown, unlike a taken number on insert.
    EXPECT_FALSE(members().post(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(members().state(), Table::State::Edit);
    EXPECT_TRUE(prompts.informations.isEmpty());
}

TEST_F(MemberRulesTest, NewFormsOfAddressAreLearntExactly)
{
    settings.setAnrede({QStringLiteral("Herrn"), QStringLiteral("Frau")});
    // Worked example: "Dr." is added once although posted twice. "dr." is added as its own entry
    // because the comparison is exact. "Frau" is already listed.
    ASSERT_TRUE(addMember(-1, QStringLiteral("Dr.")));
    ASSERT_TRUE(addMember(-1, QStringLiteral("Dr.")));
    ASSERT_TRUE(addMember(-1, QStringLiteral("dr.")));
    ASSERT_TRUE(addMember(-1, QStringLiteral("Frau")));
    EXPECT_EQ(
        settings.anrede(),
        QStringList({QStringLiteral("Herrn"), QStringLiteral("Frau"), QStringLiteral("Dr."), QStringLiteral("dr.")}));
}

// With no list stored yet the offered forms are kept: the first new one is
// added to them, not stored alone, whether or not a window is open.
TEST_F(MemberRulesTest, TheFirstLearntFormOfAddressJoinsTheOfferedOnes)
{
    ASSERT_TRUE(settings.anrede().isEmpty());
    ASSERT_TRUE(addMember(-1, QStringLiteral("Dr.")));
    // The three offered forms are kept, and the new one is appended after them.
    EXPECT_EQ(settings.anrede(),
              QStringList(
                  {QStringLiteral("Herrn"), QStringLiteral("Frau"), QStringLiteral("Familie"), QStringLiteral("Dr.")}));
}

TEST_F(MemberRulesTest, AFormOfAddressTheListCannotHoldIsRefused)
{
    settings.setAnrede({QStringLiteral("Herrn"), QStringLiteral("Frau")});
    // The post is refused, with the message naming the character that cannot be stored.
    EXPECT_FALSE(addMember(-1, QStringLiteral("Pani Łucja")));
    EXPECT_EQ(prompts.informations,
              QStringList{QStringLiteral(
                  "Das Zeichen „Ł“ kann nicht gespeichert werden. Bitte verwenden Sie ein anderes Zeichen.")});
    // The value entered is kept for correction, and a form without that character is posted and
    // learnt.
    EXPECT_EQ(members().state(), Table::State::Insert); // still there to be corrected
    EXPECT_EQ(members().asString(u"Anrede"), QStringLiteral("Pani Łucja"));
    members().setString(u"Anrede", QStringLiteral("Madame Œ"));
    EXPECT_TRUE(members().post());
    EXPECT_EQ(settings.anrede(),
              QStringList({QStringLiteral("Herrn"), QStringLiteral("Frau"), QStringLiteral("Madame Œ")}));
}

TEST_F(MemberRulesTest, AnniversaryText)
{
    struct Case
    {
        QDate eintritt, geburt;
        const char *text;
    } cases[] = {
        {QDate(2000, 5, 1), QDate(1970, 3, 3), "22-jähriges Vereinsjubiläum und 52-jährigen Geburtstag"},
        {QDate(2000, 12, 20), QDate(), "22-jähriges Vereinsjubiläum"},
        {QDate(2022, 1, 1), QDate(), ""},
        {QDate(2022, 1, 1), QDate(1990, 12, 31), "32-jährigen Geburtstag"},
        {QDate(), QDate(), ""},
        {QDate(2030, 1, 1), QDate(2040, 1, 1), ""},
    };
    // Years are the given year minus the date's year, not counted to the day: 2000-12-20 and
    // 1990-12-31 still give 22 and 32. A count of 0, a null date or a future date adds nothing,
    // and two parts are joined with " und ".
    for (const Case &c : cases)
        EXPECT_EQ(MemberRules::jubilaeum(c.eintritt, c.geburt, 2022), QString::fromUtf8(c.text));

    ASSERT_TRUE(members().insert());
    members().setDate(u"EintrittDatum", QDate(2000, 5, 1));
    members().setDate(u"Geburtsdatum", QDate(1970, 3, 3));
    ASSERT_TRUE(members().post());
    // After a post, the computed Jubilaeum field uses the clock's year, 2022.
    EXPECT_EQ(members().asString(u"Jubilaeum"),
              QStringLiteral("22-jähriges Vereinsjubiläum und 52-jährigen Geburtstag"));
}

TEST_F(MemberRulesTest, CurrentPeriodPaidFollowsTheMode)
{
    ASSERT_TRUE(addMember(1));
    ASSERT_TRUE(addMember(2));
    addPayment(1, 2022, 0, 3); // quarter 3 of 2022
    addPayment(2, 2022, 8, 0); // August 2022
    struct Case
    {
        int mode;
        bool member1, member2;
    } cases[] = {{0, false, true}, {1, true, false}, {2, true, true}};
    // On 15 August 2022, mode 0 checks month 8, mode 1 checks quarter 3, and mode 2 checks the
    // year, which either kind of record pays.
    for (const Case &c : cases) {
        settings.setZahlungszeitraum(c.mode);
        ASSERT_TRUE(members().locate(QStringLiteral("ID"), {Value::integer(1)}));
        EXPECT_EQ(members().asBool(u"BeitragAktuellBezahlt"), c.member1) << c.mode;
        ASSERT_TRUE(members().locate(QStringLiteral("ID"), {Value::integer(2)}));
        EXPECT_EQ(members().asBool(u"BeitragAktuellBezahlt"), c.member2) << c.mode;
    }
}

TEST_F(MemberRulesTest, EveryMonthFallsInItsQuarterUpToItsLastDay)
{
    // member q paid quarter q of 2022 and nothing else
    for (int q = 1; q <= 4; ++q) {
        ASSERT_TRUE(addMember(q));
        addPayment(q, 2022, 0, q);
    }
    settings.setZahlungszeitraum(1);
    // Index 0 is unused, so the table can be indexed by month 1 to 12.
    const int quarterOfMonth[13] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    for (int month = 1; month <= 12; ++month) {
        // The first and last day of each month. For February, addMonths(1) gives 1 March, and one
        // day back is 28 February.
        for (const QDate day : {QDate(2022, month, 1), QDate(2022, month, 1).addMonths(1).addDays(-1)}) {
            SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(PaymentPeriods::quarterOf(day), quarterOfMonth[month]);
            EXPECT_EQ(PaymentPeriods::currentPeriod(PaymentPeriods::Quarterly, day), quarterOfMonth[month]);
            // 23:59 tests the very end of the day, which must still count for the month's quarter.
            clock.set(QDateTime(day, QTime(23, 59)));
            for (int q = 1; q <= 4; ++q) {
                ASSERT_TRUE(members().locate(QStringLiteral("ID"), {Value::integer(q)}));
                // Only the member who paid that quarter counts as paid.
                EXPECT_EQ(members().asBool(u"BeitragAktuellBezahlt"), q == quarterOfMonth[month]) << "member " << q;
            }
        }
    }
}

TEST_F(MemberRulesTest, AViewOnThePaidColumnFollowsTheBookedPayments)
{
    for (int id : {1, 2, 3})
        ASSERT_TRUE(addMember(id));
    // Yearly mode, so a payment with month and quarter both 0 marks the member as paid.
    settings.setZahlungszeitraum(2); // yearly
    auto ids = [&]() {
        std::vector<int> out;
        for (int i = 0; i < members().recordCount(); ++i)
            out.push_back(members().valueAt(i, members().fieldIndex(u"ID")).toInt());
        return out;
    };
    // Sorts by the paid flag, false first, then by ID.
    members().setIndexFieldNames(QStringLiteral("BeitragAktuellBezahlt;ID")); // unpaid first
    EXPECT_EQ(ids(), std::vector<int>({1, 2, 3}));
    addPayment(2, 2022, 0, 0);
    // Member 2 is now paid and moves behind the unpaid ones.
    EXPECT_EQ(ids(), std::vector<int>({1, 3, 2}));

    // changes while the display is suspended: a new member still finds its place
    members().disableControls();
    addPayment(1, 2022, 0, 0);
    ASSERT_TRUE(addMember(4));
    ASSERT_TRUE(addMember(5));
    members().enableControls();
    // Worked order: unpaid 3, 4, 5 by ID, then paid 1 and 2 by ID.
    EXPECT_EQ(ids(), std::vector<int>({3, 4, 5, 1, 2}));
    // The current record stays on the last member added, not the first row.
    EXPECT_EQ(members().asInteger(u"ID"), 5);

    // The filter literal is the German word for false.
    ASSERT_TRUE(members().setFilter(QStringLiteral("BeitragAktuellBezahlt = Falsch")));
    members().setFiltered(true);
    EXPECT_EQ(ids(), std::vector<int>({3, 4, 5}));
    addPayment(4, 2022, 0, 0);
    // Paying member 4 drops it from the filtered view at once, and deleting that payment brings it
    // back.
    EXPECT_EQ(ids(), std::vector<int>({3, 5}));
    Table &p = *dm.ClientDataBetrag2;
    ASSERT_TRUE(p.locate(QStringLiteral("Mitgliedsnummer"), {Value::integer(4)}));
    ASSERT_TRUE(p.deleteRecord());
    EXPECT_EQ(ids(), std::vector<int>({3, 4, 5}));
}

TEST_F(MemberRulesTest, SuspendedRulesLeaveRecordsAlone)
{
    rules.setSuspended(true);
    ASSERT_TRUE(members().insert());
    // With the rules suspended, an insert proposes no number.
    EXPECT_TRUE(members().isNull(u"ID"));
    members().setInteger(u"ID", 40);
    ASSERT_TRUE(members().post());
    // The last number and Nummern ignore the posted 40.
    EXPECT_EQ(rules.lastMitgliedsID(), 0);
    EXPECT_EQ(dm.Nummern.Find(40), -1);
    rules.setSuspended(false);
}

TEST(PaymentPeriods, PaidTestPerMode)
{
    Table p;
    p.setFields(TDataModule1::paymentFields(), TDataModule1::paymentFileOrder());
    // Builds a row of member, year, month and quarter, in that order.
    auto row = [](int m, int y, Value month, Value quarter) {
        return Row{Value::integer(m), Value::integer(y), month, quarter};
    };
    p.setRows({
        row(7, 2022, Value::integer(3), Value::integer(0)),
        row(8, 2022, Value::integer(0), Value::integer(0)), // yearly
        row(9, 2022, Value::integer(5), Value()), // written by a direct-debit run
        row(10, 2021, Value::integer(0), Value::integer(2)),
    });
    using PaymentPeriods::isPaid;
    struct Case
    {
        int member, year, period;
        PaymentPeriods::Mode mode;
        bool paid;
    } cases[] = {
        {7, 2022, 3, PaymentPeriods::Monthly, true},
        {7, 2022, 4, PaymentPeriods::Monthly, false},
        {7, 2022, 0, PaymentPeriods::Yearly, true},
        {9, 2022, 0, PaymentPeriods::Yearly, true}, // a monthly record counts for the year
        {8, 2022, 1, PaymentPeriods::Monthly, false}, // a yearly record pays no month
        {8, 2022, 0, PaymentPeriods::Yearly, true},
        {9, 2022, 2, PaymentPeriods::Quarterly, false},
        {10, 2021, 2, PaymentPeriods::Quarterly, true},
        {10, 2022, 2, PaymentPeriods::Quarterly, false},
        {11, 2022, 0, PaymentPeriods::Yearly, false},
    };
    // Worked cases: member 9's month-5 record, whose quarter is null, pays its year but not
    // quarter 2. Member 8's yearly record pays no month. Member 10 paid quarter 2 of 2021 only.
    // Member 11 has no record at all.
    for (const Case &c : cases)
        EXPECT_EQ(isPaid(p, c.member, c.year, c.period, c.mode), c.paid)
            << c.member << " " << c.year << " " << c.period;

    EXPECT_EQ(PaymentPeriods::currentPeriod(PaymentPeriods::Quarterly, QDate(2022, 8, 15)), 3);
    EXPECT_EQ(PaymentPeriods::currentPeriod(PaymentPeriods::Monthly, QDate(2022, 8, 15)), 8);
    // A setting of 7 falls back to monthly.
    EXPECT_EQ(PaymentPeriods::modeFromSetting(7), PaymentPeriods::Monthly);
    // Lines show "period - year"; yearly mode shows only the year.
    EXPECT_EQ(PaymentPeriods::displayLines(p, 7, PaymentPeriods::Monthly), QStringList({QStringLiteral("3 - 2022")}));
    EXPECT_EQ(PaymentPeriods::displayLines(p, 10, PaymentPeriods::Quarterly),
              QStringList({QStringLiteral("2 - 2021")}));
    EXPECT_EQ(PaymentPeriods::displayLines(p, 8, PaymentPeriods::Yearly), QStringList({QStringLiteral("2022")}));
}
