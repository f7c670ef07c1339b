// Recording payments, the unpaid list, the prepared booking and the arrears list.
#include "ClubFixture.h"
#include "Printers.h"
#include "contributions/ContributionPayments.h"
#include "core/Clock.h"
#include "core/MemberColumns.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"
#include "ui/DataGrid.h"
#include "ui/TBeitragBuchenF.h"
#include "ui/TBeitragssaumF.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Four members: 7 and 10 in Gold, 9 in Silber, and 8 without a class. The surnames of 7 and 8 both
// begin with "mü" in different cases, and member 10's surname has an apostrophe, for the name
// search.
class PaymentsTest : public ::testing::Test, protected ClubData
{
protected:
    // The fixed clock makes month 8 and quarter 3 the current periods.
    PaymentsTest() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(9, 0)))
    {
        member(7, "Anna", "Müller", "Gold");
        member(8, "Bernd", "mülheim", "");
        member(9, "Carla", "Schmidt", "Silber");
        member(10, "Dora", "O'Brien", "Gold");
        Table &c = *dm.DataSetBeitragsklassen;
        // Gold costs 125000 and Silber 80000; these are the amounts a prepared booking takes from
        // the member's class.
        for (auto [name, amount] : {std::pair{"Gold", 125000}, std::pair{"Silber", 80000}}) {
            EXPECT_TRUE(c.append());
            c.setString(u"Name", QString::fromLatin1(name));
            c.setMoney(u"Beitrag", amount);
            EXPECT_TRUE(c.post());
        }
    }

    // Each member is inserted and posted one at a time through the member table.
    void member(int id, const char *vorname, const char *nachname, const char *klasse)
    {
        Table &m = *dm.ClientDataSet1;
        ASSERT_TRUE(m.insert());
        m.setInteger(u"ID", id);
        m.setString(u"Vorname", QString::fromUtf8(vorname));
        m.setString(u"Nachname", QString::fromUtf8(nachname));
        m.setString(u"Betrag", QString::fromUtf8(klasse));
        ASSERT_TRUE(m.post());
    }
    // Records one payment and stops the test at once if recordPayment refuses it, printing the
    // error.
    void pay(int id, int year, int period, PaymentPeriods::Mode mode)
    {
        QString error;
        ASSERT_TRUE(ContributionPayments::recordPayment(*dm.ClientDataBetrag2, id, year, period, mode, &error))
            << error.toStdString();
    }
    // Turns the unpaid list's entries back into member IDs with memberIdFromEntry, in list order.
    QStringList unpaidIds(int year, int period, PaymentPeriods::Mode mode)
    {
        QStringList ids;
        for (const QString &e :
             ContributionPayments::unpaidEntries(*dm.ClientDataSet1, *dm.ClientDataBetrag2, year, period, mode))
            ids << QString::number(ContributionPayments::memberIdFromEntry(e));
        return ids;
    }

    // Passed to the arrears window, which takes a MemberColumns.
    MemberColumns columns;
};

} // namespace

TEST_F(PaymentsTest, UnpaidListPerMode)
{
    using PaymentPeriods::Monthly;
    using PaymentPeriods::Quarterly;
    using PaymentPeriods::Yearly;
    // Member 7 pays month 3, member 8 pays quarter 2, and member 9 pays the year.
    pay(7, 2022, 3, Monthly);
    pay(8, 2022, 2, Quarterly);
    pay(9, 2022, 0, Yearly);
    // A monthly or quarterly query counts only a payment of that kind and period, so 9's yearly
    // payment does not pay month 3. A yearly query counts any payment in the year, so only 10 is
    // unpaid for 2022.
    struct Case
    {
        int year, period;
        PaymentPeriods::Mode mode;
        QStringList unpaid;
    } cases[] = {
        {2022, 3, Monthly, {"8", "9", "10"}},     {2022, 4, Monthly, {"7", "8", "9", "10"}},
        {2022, 2, Quarterly, {"7", "9", "10"}},   {2022, 0, Yearly, {"10"}},
        {2021, 0, Yearly, {"7", "8", "9", "10"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(unpaidIds(c.year, c.period, c.mode), c.unpaid) << c.year << "/" << c.period;

    // a yearly payment stores 0 in both period fields
    Table &p = *dm.ClientDataBetrag2;
    // last() reaches member 9's yearly payment, the last one recorded.
    p.last();
    EXPECT_EQ(p.asInteger(u"Monat"), 0);
    EXPECT_EQ(p.asInteger(u"Quartal"), 0);
    EXPECT_FALSE(p.isNull(u"Quartal"));
}

TEST_F(PaymentsTest, EntriesSearchAndBadPeriods)
{
    // An entry is the ID, then " -  " with two spaces, then first name and surname.
    // memberIdFromEntry reads the ID back and gives -1 for an empty entry.
    EXPECT_EQ(ContributionPayments::memberEntry(17, QStringLiteral("Anna"), QStringLiteral("Berg")),
              QStringLiteral("17 -  Anna Berg"));
    EXPECT_EQ(ContributionPayments::memberIdFromEntry(QStringLiteral("17 -  Anna Berg")), 17);
    EXPECT_EQ(ContributionPayments::memberIdFromEntry(QString()), -1);

    Table &m = *dm.ClientDataSet1;
    // Case-insensitive matching is switched on, so "mü" finds surnames beginning with either "Mü"
    // or "mü".
    m.setFilterCaseInsensitive(true);
    // With "O'B" the apostrophe must not break the filter, and it still finds member 10; "x"
    // matches nobody.
    for (auto [text, ids] :
         {std::pair{"mü", QStringList{"7", "8"}}, std::pair{"O'B", QStringList{"10"}}, std::pair{"x", QStringList{}}}) {
        ASSERT_TRUE(m.setFilter(ContributionPayments::surnameFilter(QString::fromUtf8(text))));
        m.setFiltered(true);
        // Nobody has paid month 8, so every member the name filter lets through is listed.
        EXPECT_EQ(unpaidIds(2022, 8, PaymentPeriods::Monthly), ids) << text;
    }
    m.setFiltered(false);

    struct Bad
    {
        int period;
        PaymentPeriods::Mode mode;
        const char *message;
    } bad[] = {{0, PaymentPeriods::Monthly, "Monat"},
               {13, PaymentPeriods::Monthly, "Monat"},
               {0, PaymentPeriods::Quarterly, "Quartal"},
               {5, PaymentPeriods::Quarterly, "Quartal"}};
    // Months 0 and 13 and quarters 0 and 5 are refused, with an error naming Monat or Quartal.
    // Nothing is recorded and the table is not left in edit.
    for (const Bad &b : bad) {
        QString error;
        EXPECT_FALSE(ContributionPayments::recordPayment(*dm.ClientDataBetrag2, 7, 2022, b.period, b.mode, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(b.message))) << error.toStdString();
    }
    EXPECT_EQ(dm.ClientDataBetrag2->recordCount(), 0);
    EXPECT_FALSE(dm.ClientDataBetrag2->isEditing());
}

TEST_F(PaymentsTest, PreparedBookingCarriesTextCategoryAndClassAmount)
{
    // The text is "Beitragszahlung <period> - <year>", or "Beitragszahlung <year>" for a yearly
    // payment. The amount comes from the member's class, and member 8 has none.
    struct Case
    {
        int member;
        PaymentPeriods::Mode mode;
        int period;
        const char *text;
        const char *payer;
        qint64 amount; // -1: left empty
    } cases[] = {
        {7, PaymentPeriods::Quarterly, 2, "Beitragszahlung 2 - 2022", "Anna Müller", 125000},
        {9, PaymentPeriods::Monthly, 3, "Beitragszahlung 3 - 2022", "Carla Schmidt", 80000},
        {8, PaymentPeriods::Yearly, 0, "Beitragszahlung 2022", "Bernd mülheim", -1},
    };
    Table &b = *dm.ClientDataSet5;
    for (const Case &c : cases) {
        // prepareBooking also makes the member current in the member table and leaves the booking
        // table in Insert.
        ASSERT_TRUE(ContributionPayments::prepareBooking(dm, c.member, c.mode, c.period, 2022, QDate(2022, 8, 15)));
        EXPECT_EQ(dm.ClientDataSet1->asInteger(u"ID"), c.member);
        EXPECT_EQ(b.state(), Table::State::Insert);
        EXPECT_EQ(b.asString(u"Buchungstext"), QString::fromUtf8(c.text));
        EXPECT_EQ(b.asString(u"Empfaenger/Absender"), QString::fromUtf8(c.payer));
        EXPECT_EQ(b.asString(u"Kategorie"), QStringLiteral("Beiträge"));
        EXPECT_EQ(b.asDate(u"Datum"), QDate(2022, 8, 15));
        if (c.amount < 0)
            EXPECT_TRUE(b.isNull(u"Betrag"));
        else
            EXPECT_EQ(b.asMoney(u"Betrag"), c.amount);
        // cancel drops the prepared insert, so the next case starts from Browse.
        b.cancel();
    }
}

TEST_F(PaymentsTest, ArrearsFilterListsTheUnpaid)
{
    Table &m = *dm.ClientDataSet1;
    // Applies the arrears filter, reads the IDs from column 0 of the filtered view, then switches
    // the filter off again, so each call starts unfiltered.
    auto arrears = [&](int year, int period, PaymentPeriods::Mode mode) {
        const QString f = ContributionPayments::arrearsFilter(m, *dm.ClientDataBetrag2, year, period, mode);
        EXPECT_TRUE(m.setFilter(f)) << f.toStdString();
        m.setFiltered(true);
        QStringList ids;
        for (int i = 0; i < m.recordCount(); ++i)
            ids << m.valueAt(i, 0).toText();
        m.setFiltered(false);
        return ids;
    };
    EXPECT_EQ(arrears(2022, 3, PaymentPeriods::Monthly), QStringList({"7", "8", "9", "10"})); // nobody paid
    pay(7, 2022, 3, PaymentPeriods::Monthly);
    pay(9, 2022, 3, PaymentPeriods::Monthly);
    // The filter excludes each member who paid; after payments by 7 and 9 it is "ID<>7 and ID<>9".
    EXPECT_EQ(ContributionPayments::arrearsFilter(m, *dm.ClientDataBetrag2, 2022, 3, PaymentPeriods::Monthly),
              QStringLiteral("ID<>7 and ID<>9"));
    EXPECT_EQ(arrears(2022, 3, PaymentPeriods::Monthly), QStringList({"8", "10"}));
    EXPECT_EQ(arrears(2022, 4, PaymentPeriods::Monthly), QStringList({"7", "8", "9", "10"}));
    // The year counts as paid for 7 and 9 because of their month 3 payments, which leaves 8 and
    // 10.
    EXPECT_EQ(arrears(2022, 0, PaymentPeriods::Yearly), QStringList({"8", "10"}));
    pay(8, 2022, 0, PaymentPeriods::Yearly);
    pay(10, 2022, 0, PaymentPeriods::Yearly);
    EXPECT_EQ(arrears(2022, 0, PaymentPeriods::Yearly), QStringList()); // everybody paid
}

TEST_F(PaymentsTest, TheTypicalRoadThroughTheContributionWindow)
{
    TBeitragBuchenF window(dm, settings, prompts);
    window.setMode(1); // quarterly, stored at once
    EXPECT_EQ(settings.zahlungszeitraum(), 1);
    int bookingWindowOpened = 0;
    // Replaces the booking window with a function. It checks the prepared booking for quarter 2 at
    // Gold's 125000, fills the account fields and posts, so exactly one booking is stored.
    window.openBookingWindow = [&]() {
        ++bookingWindowOpened;
        Table &b = *dm.ClientDataSet5;
        EXPECT_EQ(b.asString(u"Buchungstext"), QStringLiteral("Beitragszahlung 2 - 2022"));
        EXPECT_EQ(b.asMoney(u"Betrag"), 125000);
        b.setString(u"Bestandskonto", QStringLiteral("Kasse"));
        b.setString(u"SollHaben", QStringLiteral("E"));
        EXPECT_TRUE(b.post());
    };
    // The zero timer fires inside openFor once the window's loop runs, so these steps act on the
    // open window.
    QTimer::singleShot(0, &window, [&]() {
        auto *members = window.findChild<QComboBox *>(QStringLiteral("CBMitglieder"));
        auto *period = window.findChild<QComboBox *>(QStringLiteral("CBMonatQuartal"));
        auto *ok = window.findChild<QPushButton *>(QStringLiteral("BOK"));
        EXPECT_EQ(members->currentText(), QStringLiteral("7 -  Anna Müller")); // preselected
        EXPECT_EQ(period->currentText(), QStringLiteral("1")); // the opening period, shown
        EXPECT_EQ(dm.ClientDataBetrag2->recordCount(), 0);
        // Choosing quarter 2 and member 7, then OK, records the payment, drops member 7 from the
        // list and leaves no member selected.
        period->setCurrentText(QStringLiteral("2"));
        members->setCurrentText(QStringLiteral("7 -  Anna Müller"));
        ok->click();
        EXPECT_EQ(dm.ClientDataBetrag2->recordCount(), 1);
        EXPECT_FALSE(window.listedEntries().contains(QStringLiteral("7 -  Anna Müller")));
        EXPECT_EQ(members->currentIndex(), -1);
        // the name search lists the unpaid of the quarter shown (2), surnames beginning with mü
        window.findChild<QLineEdit *>(QStringLiteral("EName"))->setText(QStringLiteral("MÜ"));
        // Upper-case "MÜ" matches both "mü" surnames, but member 7 has paid quarter 2, so only 8
        // is listed and selected.
        EXPECT_EQ(window.listedEntries(), QStringList({QStringLiteral("8 -  Bernd mülheim")}));
        EXPECT_EQ(members->currentIndex(), 0);
        // Clearing the search removes the member filter.
        window.findChild<QLineEdit *>(QStringLiteral("EName"))->clear();
        EXPECT_FALSE(dm.ClientDataSet1->filtered());
        window.reject();
    });
    window.openFor(QStringLiteral("7 -  Anna Müller"));
    EXPECT_EQ(bookingWindowOpened, 1);
    EXPECT_EQ(dm.ClientDataSet5->recordCount(), 1);
    // the member's paid column shows the current quarter (3) unpaid, quarter 2 paid
    EXPECT_TRUE(PaymentPeriods::isPaid(*dm.ClientDataBetrag2, 7, 2022, 2, PaymentPeriods::Quarterly));
    ASSERT_TRUE(dm.ClientDataSet1->locate(QStringLiteral("ID"), {Value::integer(7)}));
    EXPECT_FALSE(dm.ClientDataSet1->asBool(u"BeitragAktuellBezahlt"));
    // Moving the clock into quarter 2 turns the same computed column to paid without any new
    // record.
    clock.set(QDateTime(QDate(2022, 5, 2), QTime(9, 0)));
    EXPECT_TRUE(dm.ClientDataSet1->asBool(u"BeitragAktuellBezahlt"));
}

TEST_F(PaymentsTest, ArrearsWindowFiltersWhileOpenAndRebuildsOnChange)
{
    TBeitragBuchenF payments(dm, settings, prompts);
    // Monthly mode is stored through the contribution window before the arrears window is built.
    payments.setMode(0);
    // Member 7 pays month 8 and member 8 pays month 9.
    pay(7, 2022, 8, PaymentPeriods::Monthly);
    pay(8, 2022, 9, PaymentPeriods::Monthly);
    TBeitragssaumF window(dm, settings, columns, prompts);
    QTimer::singleShot(0, &window, [&]() {
        Table &m = *dm.ClientDataSet1;
        EXPECT_TRUE(m.filtered());
        EXPECT_EQ(m.recordCount(), 3); // August: 7 paid
        EXPECT_EQ(window.grid()->model()->rowCount(), 3);
        // For month 9, member 8 is now the one left out, so three members still show.
        window.findChild<QComboBox *>(QStringLiteral("CBMonatQuartal"))->setCurrentText(QStringLiteral("9"));
        EXPECT_EQ(m.recordCount(), 3);
        EXPECT_EQ(m.filter(), QStringLiteral("ID<>8"));
        // Nobody paid in 2021, so all four members show.
        window.findChild<QComboBox *>(QStringLiteral("CBJahr"))->setCurrentText(QStringLiteral("2021"));
        EXPECT_EQ(m.recordCount(), 4);
        EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("BDrucken"))->isEnabled());
        window.reject();
    });
    window.exec();
    // After the window ends, the member filter is off and all four members show again.
    EXPECT_FALSE(dm.ClientDataSet1->filtered());
    EXPECT_EQ(dm.ClientDataSet1->recordCount(), 4);
}

// The arrears window takes mode and period from the settings and the clock,
// also when the contribution window was never opened in this run.
TEST_F(PaymentsTest, ArrearsWindowOpensOnTheCurrentPeriodOfTheStoredMode)
{
    // The expected filters follow the stored payments: month 8 leaves out 7, quarter 3 leaves out
    // 9, and the year leaves out all three payers.
    const struct
    {
        const char *what;
        int mode;
        QString period, caption;
        QString filter; // who paid that period is left out
    } cases[] = {
        {"monthly: August", 0, QStringLiteral("8"), QStringLiteral("Monat"), QStringLiteral("ID<>7")},
        {"quarterly: the third quarter", 1, QStringLiteral("3"), QStringLiteral("Quartal"), QStringLiteral("ID<>9")},
        {"yearly: no period box", 2, QString(), QString(), QStringLiteral("ID<>7 and ID<>8 and ID<>9")},
    };
    // Member 7 pays month 8, member 8 pays quarter 2, and member 9 pays quarter 3.
    pay(7, 2022, 8, PaymentPeriods::Monthly);
    pay(8, 2022, 2, PaymentPeriods::Quarterly);
    pay(9, 2022, 3, PaymentPeriods::Quarterly);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is stored in the settings before the window is built; no contribution window
        // exists in this test.
        ASSERT_TRUE(settings.setZahlungszeitraum(c.mode));
        TBeitragssaumF window(dm, settings, columns, prompts);
        QTimer::singleShot(0, &window, [&]() {
            auto *period = window.findChild<QComboBox *>(QStringLiteral("CBMonatQuartal"));
            auto *caption = window.findChild<QLabel *>(QStringLiteral("LMonatQuartal"));
            EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("CBJahr"))->currentText(), QStringLiteral("2022"));
            // The period box shows only for monthly and quarterly, and its caption names the kind
            // of period.
            EXPECT_EQ(period->isVisible(), !c.period.isEmpty());
            if (!c.period.isEmpty()) {
                EXPECT_EQ(period->currentText(), c.period);
                EXPECT_EQ(caption->text(), c.caption);
            }
            EXPECT_EQ(dm.ClientDataSet1->filter(), c.filter);
            window.reject();
        });
        window.exec();
    }
}

TEST_F(PaymentsTest, APeriodAlreadyPaidIsNotRecordedAgain)
{
    using PaymentPeriods::Monthly;
    using PaymentPeriods::Quarterly;
    using PaymentPeriods::Yearly;
    pay(7, 2022, 3, Monthly);
    pay(8, 2022, 4, Quarterly);
    // A payment is refused when the member already paid that period. For a yearly payment, any
    // payment in that year counts, as member 7's month 3 shows.
    struct Case
    {
        const char *what;
        int member, year, period;
        PaymentPeriods::Mode mode;
        bool recorded;
    } cases[] = {
        {"the same month again", 7, 2022, 3, Monthly, false},
        {"the next month", 7, 2022, 4, Monthly, true},
        {"the same month a year later", 7, 2023, 3, Monthly, true},
        {"the same quarter again", 8, 2022, 4, Quarterly, false},
        {"another member, same quarter", 9, 2022, 4, Quarterly, true},
        {"a year in which a month is paid counts as paid", 7, 2022, 0, Yearly, false},
        {"a year without payments", 10, 2022, 0, Yearly, true},
        {"that year again", 10, 2022, 0, Yearly, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = dm.ClientDataBetrag2->recordCount();
        QString error;
        EXPECT_EQ(
            ContributionPayments::recordPayment(*dm.ClientDataBetrag2, c.member, c.year, c.period, c.mode, &error),
            c.recorded);
        // A refusal records nothing and leaves the table out of edit while setting this exact
        // error text. A success leaves the error empty.
        EXPECT_EQ(dm.ClientDataBetrag2->recordCount(), before + (c.recorded ? 1 : 0));
        EXPECT_FALSE(dm.ClientDataBetrag2->isEditing());
        if (c.recorded)
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else
            EXPECT_EQ(error,
                      QStringLiteral("Der Beitrag für diesen Zeitraum ist für dieses Mitglied bereits gebucht."));
    }
}

TEST_F(PaymentsTest, TheListIsAlwaysBuiltForThePeriodShown)
{
    using PaymentPeriods::Quarterly;
    pay(7, 2022, 4, Quarterly);
    pay(9, 2022, 3, PaymentPeriods::Monthly); // a monthly record: no quarter paid
    TBeitragBuchenF window(dm, settings, prompts);
    // The window starts monthly. The booking hook cancels each prepared booking, so only payments
    // are stored.
    window.setMode(0);
    window.openBookingWindow = [&]() { dm.ClientDataSet5->cancel(); };
    auto *period = window.findChild<QComboBox *>(QStringLiteral("CBMonatQuartal"));
    auto *year = window.findChild<QComboBox *>(QStringLiteral("CBJahr"));
    auto *members = window.findChild<QComboBox *>(QStringLiteral("CBMitglieder"));
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("BOK"));
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("EName"));
    // every listed member is unpaid for the year and period the boxes show
    auto listMatchesBoxes = [&](const char *where) {
        SCOPED_TRACE(where);
        ASSERT_FALSE(period->currentText().isEmpty()) << "a period is shown";
        const QStringList expected =
            unpaidIds(year->currentText().toInt(), period->currentText().toInt(), window.mode());
        QStringList listed;
        for (const QString &e : window.listedEntries())
            listed << QString::number(ContributionPayments::memberIdFromEntry(e));
        EXPECT_EQ(listed, expected);
    };

    QTimer::singleShot(0, &window, [&]() {
        // switching to quarterly with no quarter chosen yet
        window.findChild<QRadioButton *>(QStringLiteral("RBZeitraum1"))->click();
        EXPECT_EQ(window.mode(), Quarterly);
        listMatchesBoxes("after switching to quarterly");
        EXPECT_TRUE(window.listedEntries().contains(QStringLiteral("9 -  Carla Schmidt")));
        // Member 7 has paid quarter 4, so choosing it drops 7 from the list.
        period->setCurrentText(QStringLiteral("4"));
        listMatchesBoxes("quarter 4 chosen");
        EXPECT_FALSE(window.listedEntries().contains(QStringLiteral("7 -  Anna Müller")));
        // the name search keeps the period shown
        name->setText(QStringLiteral("mü"));
        listMatchesBoxes("name search");
        // "mü" leaves only member 8, since 7 paid quarter 4.
        EXPECT_EQ(window.listedEntries(), QStringList({QStringLiteral("8 -  Bernd mülheim")}));
        window.reject();
    });
    window.openFor();

    // reopened: the box and the list agree again
    QTimer::singleShot(0, &window, [&]() {
        listMatchesBoxes("reopened");
        // whatever is offered and recorded is a new period for the member
        const int before = dm.ClientDataBetrag2->recordCount();
        // At most four OKs, each on the first listed entry. The loop stops early if the list
        // empties, and after each OK the list must still match the boxes.
        for (int i = 0; i < 4 && members->count() > 0; ++i) {
            members->setCurrentIndex(0);
            ok->click();
            listMatchesBoxes("after OK");
        }
        EXPECT_GT(dm.ClientDataBetrag2->recordCount(), before);
        window.reject();
    });
    window.openFor();
    // The already-paid text never appeared among the window's information messages, so no OK tried
    // a period already paid.
    EXPECT_FALSE(prompts.informations.contains(
        QStringLiteral("Der Beitrag für diesen Zeitraum ist für dieses Mitglied bereits gebucht.")));
    // no member and period is recorded twice
    Table &p = *dm.ClientDataBetrag2;
    // Each stored payment is keyed by member, year, month and quarter; a repeated key would be a
    // period recorded twice.
    QSet<QString> seen;
    for (int i = 0; i < p.storedRowCount(); ++i) {
        const int s = p.storedSlot(i);
        const QString key = QStringLiteral("%1/%2/%3/%4")
                                .arg(p.slotValue(s, 0).toInt())
                                .arg(p.slotValue(s, 1).toInt())
                                .arg(p.slotValue(s, 2).toInt())
                                .arg(p.slotValue(s, 3).toInt());
        EXPECT_FALSE(seen.contains(key)) << key.toStdString();
        seen.insert(key);
    }
}

TEST_F(PaymentsTest, ClosingTheWindowSwitchesTheNameSearchOff)
{
    TBeitragBuchenF window(dm, settings, prompts);
    window.setMode(0);
    QTimer::singleShot(0, &window, [&]() {
        // "Schm" leaves only member 9 in the member table while the window is open.
        window.findChild<QLineEdit *>(QStringLiteral("EName"))->setText(QStringLiteral("Schm"));
        EXPECT_TRUE(dm.ClientDataSet1->filtered());
        EXPECT_EQ(dm.ClientDataSet1->recordCount(), 1);
        // Closing by BAbbrechen also takes the name filter away.
        window.findChild<QPushButton *>(QStringLiteral("BAbbrechen"))->click();
    });
    window.openFor();
    EXPECT_FALSE(dm.ClientDataSet1->filtered());
    EXPECT_EQ(dm.ClientDataSet1->recordCount(), 4);
}

// A member grid sorted or filtered on the paid column follows a change of the
// payment mode at once: the paid test depends on it.
TEST_F(PaymentsTest, AViewOnThePaidColumnFollowsTheModeSwitch)
{
    TBeitragBuchenF window(dm, settings, prompts);
    window.setMode(PaymentPeriods::Monthly);
    pay(7, 2022, 3, PaymentPeriods::Quarterly); // 15.08.2022: quarter 3
    Table &m = *dm.ClientDataSet1;
    const int fId = m.fieldIndex(u"ID");
    auto ids = [&]() {
        std::vector<int> out;
        for (int i = 0; i < m.recordCount(); ++i)
            out.push_back(m.valueAt(i, fId).toInt());
        return out;
    };
    m.setIndexFieldNames(QStringLiteral("BeitragAktuellBezahlt;ID")); // unpaid first
    // In monthly mode the quarterly payment does not pay month 8, so every member is unpaid and
    // the order is by ID.
    EXPECT_EQ(ids(), std::vector<int>({7, 8, 9, 10}));
    // Switching to quarterly makes member 7 paid at once, so it moves to the end without any
    // refresh by the test.
    window.setMode(PaymentPeriods::Quarterly);
    EXPECT_EQ(ids(), std::vector<int>({8, 9, 10, 7}));

    // With a filter on the paid column, member 7 drops out in quarterly mode and comes back when
    // the mode switches to monthly.
    ASSERT_TRUE(m.setFilter(QStringLiteral("BeitragAktuellBezahlt = Falsch")));
    m.setFiltered(true);
    EXPECT_EQ(ids(), std::vector<int>({8, 9, 10}));
    window.setMode(PaymentPeriods::Monthly);
    EXPECT_EQ(ids(), std::vector<int>({7, 8, 9, 10}));
}
