// Booking rules, balances, recomputation, transfers and year closing on a real data module.
#include "ClubFixture.h"
#include "Printers.h"
#include "ScriptedPrompts.h"
#include "bookkeeping/BalanceOverview.h"
#include "bookkeeping/Balances.h"
#include "bookkeeping/BookingAccounts.h"
#include "bookkeeping/BookingRules.h"
#include "bookkeeping/Recompute.h"
#include "bookkeeping/Transfers.h"
#include "bookkeeping/YearClosing.h"
#include "core/Clock.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Drives the bookkeeping modules against a real data module and a settings file in a temporary
// folder, with the clock fixed at 2023-01-01 15:39:04.400. The BookkeepingTest fixture attaches
// BookingRules to the booking table, so every insert, post, edit, cancel and delete made through
// that table passes through the rules. The rules move balances, fill the account lists and propose
// booking numbers in the settings store. The tests compare those stored values with what Balances,
// Recompute, Transfers, YearClosing and BalanceOverview produce, including failures where earlier
// steps must be undone. Money is an integer in ten-thousandths of a euro, so cents multiplies a
// cent count by 100: cents(1250) is 125000 and shows as 12,50.
constexpr qint64 cents(qint64 c)
{
    return c * 100;
}

const QString kKasse = QStringLiteral("Kasse");
const QString kBank = QStringLiteral("Bank");

// Fixture for the tests that go through the booking rules. ClubFiles is a base class, so its data
// module, settings, prompts, clock and folder exist before the rules member is built from them.
class BookkeepingTest : public ::testing::Test, protected ClubFiles
{
protected:
    BookkeepingTest() : ClubFiles(QDateTime(QDate(2023, 1, 1), QTime(15, 39, 4, 400))), rules(dm, settings, prompts)
    {
        // Hooks the rules into the booking table; the table's beforePost and beforeDelete then
        // hold them, which later tests save, wrap and put back. Without this call a post would
        // change no balance, list or number.
        rules.attach();
    }

    // The booking table the rules watch; every helper below works on its current row.
    Table &bookings() { return *dm.ClientDataSet5; }

    // One booking started, filled and saved through the rules.
    bool book(const QString &marker, qint64 amount, const QString &account, const QString &category = QString(),
              std::optional<int> number = std::nullopt)
    {
        Table &t = bookings();
        // A refused insert leaves no row to fill.
        if (!t.insert())
            return false;
        // Without a number, the one the rules proposed on insert stays; it continues from the
        // booking saved last.
        if (number)
            t.setInteger(u"Buchungsnummer", *number);
        t.setString(u"SollHaben", marker);
        t.setMoney(u"Betrag", amount);
        t.setString(u"Bestandskonto", account);
        t.setString(u"Kategorie", category);
        t.setString(u"Buchungstext", QStringLiteral("Text"));
        // False when a rule refuses; the row then stays in insert state with its fields, so the
        // caller can complete or cancel it.
        return t.post();
    }
    // Makes the booking with number n current; false when no row has it.
    bool locateNumber(int n) { return bookings().locate(QStringLiteral("Buchungsnummer"), {Value::integer(n)}); }
    // Reads straight from the settings store rather than through Balances, so it shows what the
    // rules wrote.
    qint64 balance(const QString &account) const { return settings.readBalance(account); }
    QStringList list(BookingAccounts::List l) const { return BookingAccounts::load(settings, l); }

    BookingRules rules;
};

// A booking row in field order, for tables filled without the rules.
Row bookingRow(int number, const QString &marker, qint64 amount, const QString &account,
               const QString &category = QString())
{
    return {Value::integer(number),
            Value::date(QDate(2022, 5, 1)),
            Value::text(QStringLiteral("Anna Berg")),
            Value::text(QStringLiteral("Text")),
            marker.isNull() ? Value() : Value::text(marker),
            Value::money(amount),
            Value::text(category),
            Value::text(account)};
}

} // namespace

TEST(BookkeepingBalances, TheMarkerDecidesTheDirectionAndNamesIgnoreCase)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("e.reg")));
    Balances balances(settings);
    // Each case starts from before, makes one call on Kasse and expects after. putOn adds with E
    // and subtracts with A, and takeOff does the reverse: A taken off 70,00 with 30,00 gives
    // 100,00.
    struct Case
    {
        const char *marker;
        bool putOn; // else taken off
        qint64 before;
        qint64 amount;
        qint64 after;
    } cases[] = {
        {"E", true, 0, cents(1250), cents(1250)}, // no stored balance counts as 0
        {"A", true, cents(10000), cents(3000), cents(7000)},
        {"A", false, cents(7000), cents(3000), cents(10000)},
        {"E", false, cents(1250), cents(1250), 0},
        {"E", true, cents(100), cents(-50), cents(50)}, // a negative amount works the other way
        {"", true, cents(10000), cents(3000), cents(10000)},
        {"", false, cents(10000), cents(3000), cents(10000)},
        {"e", true, cents(10000), cents(3000), cents(10000)}, // only "E" and "A" count
        {"X", false, cents(10000), cents(3000), cents(10000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.marker) + (c.putOn ? " on" : " off"));
        // Clears every balance, so a case with before 0 starts from no stored entry at all.
        ASSERT_TRUE(settings.deleteBalances());
        if (c.before != 0) {
            ASSERT_TRUE(balances.setBalance(kKasse, c.before));
        }
        // written under one spelling, changed under another
        const bool ok = c.putOn ? balances.putOn(QStringLiteral("kasse"), QString::fromLatin1(c.marker), c.amount)
                                : balances.takeOff(QStringLiteral("KASSE"), QString::fromLatin1(c.marker), c.amount);
        // The call succeeds even for markers it ignores; only the balance shows they did nothing.
        EXPECT_TRUE(ok);
        EXPECT_EQ(balances.balance(kKasse), c.after);
    }

    // a sum beyond the range of money is refused, the balance stays
    ASSERT_TRUE(balances.setBalance(kBank, std::numeric_limits<qint64>::max() - 5));
    EXPECT_FALSE(balances.putOn(kBank, QStringLiteral("E"), 10));
    EXPECT_FALSE(balances.lastError().isEmpty());
    EXPECT_EQ(balances.balance(kBank), std::numeric_limits<qint64>::max() - 5);
}

TEST_F(BookkeepingTest, BalanceFollowsSaveEditAndDelete)
{
    // Kasse goes from no entry to 12,50.
    ASSERT_TRUE(book(QStringLiteral("E"), cents(1250), kKasse));
    EXPECT_EQ(balance(kKasse), cents(1250));

    ASSERT_TRUE(settings.writeBalance(kBank, cents(10000)));
    // Bank starts at 100,00; an A of 30,00 leaves 70,00.
    ASSERT_TRUE(book(QStringLiteral("A"), cents(3000), kBank));
    EXPECT_EQ(balance(kBank), cents(7000));

    // an edit moves the booking to another account with another amount
    ASSERT_TRUE(bookings().edit());
    EXPECT_EQ(balance(kBank), cents(10000)); // the old effect is off while editing
    // The marker stays A, so after post Bank is back at 100,00 and Kasse falls from 12,50 by 2,00
    // to 10,50.
    bookings().setString(u"Bestandskonto", kKasse);
    bookings().setMoney(u"Betrag", cents(200));
    ASSERT_TRUE(bookings().post());
    EXPECT_EQ(balance(kBank), cents(10000));
    EXPECT_EQ(balance(kKasse), cents(1050));

    // Deletes the row just posted; taking off its A of 2,00 returns Kasse to 12,50.
    ASSERT_TRUE(bookings().deleteRecord());
    EXPECT_EQ(balance(kKasse), cents(1250));

    // a booking with an empty marker touches no balance, whatever happens to it
    ASSERT_TRUE(book(QString(), cents(999), kKasse));
    ASSERT_TRUE(bookings().edit());
    bookings().setMoney(u"Betrag", cents(5));
    ASSERT_TRUE(bookings().post());
    ASSERT_TRUE(bookings().deleteRecord());
    EXPECT_EQ(balance(kKasse), cents(1250));
    // No rule reported an error through the prompts during any of these steps.
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(BookkeepingTest, ADiscardedEditLeavesTheBalanceAsItWas)
{
    ASSERT_TRUE(book(QStringLiteral("E"), cents(5000), kKasse, QString(), 1));
    ASSERT_TRUE(book(QStringLiteral("A"), cents(3000), kBank, QString(), 2));
    // Kasse 50,00 and Bank −30,00 after both saves; every discarded edit must end back here.
    const qint64 kasse = balance(kKasse);
    const qint64 bank = balance(kBank);

    struct Case
    {
        const char *what;
        std::function<void(Table &)> change;
    } cases[] = {
        {"nothing changed", [](Table &) {}},
        {"amount", [](Table &t) { t.setMoney(u"Betrag", cents(1)); }},
        {"account and marker",
         [](Table &t) {
             t.setString(u"Bestandskonto", kBank);
             t.setString(u"SollHaben", QStringLiteral("A"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(locateNumber(1));
        ASSERT_TRUE(bookings().edit());
        c.change(bookings());
        // Cancel must put back the effect that edit took off, even when the account and marker
        // were changed in between.
        bookings().cancel();
        EXPECT_EQ(balance(kKasse), kasse);
        EXPECT_EQ(balance(kBank), bank);
    }

    // deleting from editing takes the effect off exactly once
    ASSERT_TRUE(locateNumber(1));
    ASSERT_TRUE(bookings().edit());
    bookings().setMoney(u"Betrag", cents(1));
    // The effect has been off since edit, so delete must not take it off again: Kasse ends at 0,
    // not −50,00, and the changed 0,01 plays no part.
    ASSERT_TRUE(bookings().deleteRecord());
    EXPECT_EQ(balance(kKasse), 0);

    // a new booking that is discarded never had an effect
    ASSERT_TRUE(bookings().insert());
    bookings().setString(u"Bestandskonto", kBank);
    bookings().setMoney(u"Betrag", cents(7));
    bookings().cancel();
    EXPECT_EQ(balance(kBank), bank);
}

TEST_F(BookkeepingTest, BalancesKeptByTheRulesMatchARecomputation)
{
    // any mix of saves, edits, discarded edits and deletes ends where a recomputation starts
    const QStringList accounts = {kKasse, kBank, QStringLiteral("Sparbuch")};
    // A fixed seed, so the 150 steps are the same on every run.
    QRandomGenerator rng(20230101);
    for (int step = 0; step < 150; ++step) {
        Table &t = bookings();
        // 0 saves a new booking, 1 edits and saves, 2 edits and cancels, 3 deletes; an empty table
        // always gets a new booking instead.
        const int op = rng.bounded(4);
        const QString marker = rng.bounded(2) ? QStringLiteral("E") : QStringLiteral("A");
        // A whole number of euros from 1 to 99999, in money units.
        const qint64 amount = rng.bounded(1, 100000) * 100;
        const QString account = accounts[rng.bounded(3)];
        if (op == 0 || t.isEmpty()) {
            ASSERT_TRUE(book(marker, amount, account));
            continue;
        }
        // A random row becomes current before it is edited or deleted.
        ASSERT_TRUE(t.moveTo(rng.bounded(t.recordCount())));
        if (op == 3) {
            ASSERT_TRUE(t.deleteRecord());
            continue;
        }
        ASSERT_TRUE(t.edit());
        t.setString(u"SollHaben", marker);
        t.setMoney(u"Betrag", amount);
        t.setString(u"Bestandskonto", account);
        if (op == 1)
            ASSERT_TRUE(t.post());
        else
            t.cancel();
    }
    std::vector<Recompute::AccountBalance> expected;
    QString error;
    // The recomputation starts from start values, none stored here, and counts every booking, so
    // it must agree with the balances the rules kept step by step.
    ASSERT_TRUE(Recompute::computeBalances(bookings(), settings, &expected, &error)) << error.toStdString();
    // The rules put each booked account on the stock list, and the seeded run books all three.
    ASSERT_EQ(expected.size(), 3u);
    for (const auto &e : expected)
        EXPECT_EQ(balance(e.account), e.balance) << e.account.toStdString();
}

TEST_F(BookkeepingTest, NumbersContinueFromTheBookingSavedLast)
{
    // the main window hands over LastBuchungsID; missing means 0
    rules.setLastBuchungsID(settings.lastBuchungsID());
    // The proposal is LastBuchungsID plus one, dated by the fixed clock and marked E.
    ASSERT_TRUE(bookings().insert());
    EXPECT_EQ(bookings().asInteger(u"Buchungsnummer"), 1);
    EXPECT_EQ(bookings().asDate(u"Datum"), QDate(2023, 1, 1));
    EXPECT_EQ(bookings().asString(u"SollHaben"), QStringLiteral("E"));
    bookings().setString(u"Bestandskonto", kKasse);
    ASSERT_TRUE(bookings().post());

    ASSERT_TRUE(book(QStringLiteral("E"), 1, kKasse));
    // Saving the proposed 2 raises lastBuchungsID to 2.
    EXPECT_EQ(rules.lastBuchungsID(), 2);
    for (int n = 3; n <= 20; ++n)
        ASSERT_TRUE(book(QStringLiteral("E"), 1, kKasse));

    // Each act is followed by a fresh insert whose proposed number is read and then cancelled. A
    // typed 100 makes the proposal 101. A duplicate 7 is saved without any check and makes it 8,
    // so the proposal follows the booking saved last, not the highest number.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        int nextProposal;
    } steps[] = {
        {"edit of an older booking",
         [&]() {
             // After 20 saves the proposal would be 21; re-saving booking 5 makes 5 the last
             // saved, so the proposal drops to 6.
             ASSERT_TRUE(locateNumber(5));
             ASSERT_TRUE(bookings().edit());
             bookings().setString(u"Buchungstext", QStringLiteral("geändert"));
             ASSERT_TRUE(bookings().post());
         },
         6},
        {"number typed over", [&]() { ASSERT_TRUE(book(QStringLiteral("A"), 1, kKasse, QString(), 100)); }, 101},
        {"number field emptied",
         [&]() {
             ASSERT_TRUE(bookings().insert());
             bookings().clearField(u"Buchungsnummer");
             bookings().setString(u"Bestandskonto", kKasse);
             // A booking saved with no number leaves lastBuchungsID at the typed 100, so the
             // proposal stays 101.
             ASSERT_TRUE(bookings().post());
         },
         101},
        {"duplicate number allowed", [&]() { ASSERT_TRUE(book(QStringLiteral("A"), 1, kKasse, QString(), 7)); }, 8},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        ASSERT_TRUE(bookings().insert());
        EXPECT_EQ(bookings().asInteger(u"Buchungsnummer"), s.nextProposal);
        // Discards the proposal row so it neither counts nor moves the numbering.
        bookings().cancel();
    }
}

TEST_F(BookkeepingTest, ABookingWithoutStockAccountIsRefused)
{
    ASSERT_TRUE(bookings().insert());
    bookings().setString(u"Kategorie", QStringLiteral("Spende"));
    bookings().setMoney(u"Betrag", cents(10));
    // Refused because Bestandskonto is empty; the category, and the marker E set on insert, are
    // not listed, and no number is used up.
    EXPECT_FALSE(bookings().post());
    EXPECT_EQ(prompts.informations,
              QStringList{QStringLiteral(
                  "Bitte ein Bestandskonto eingeben, ansonsten kann die Buchung nicht gespeichert werden.")});
    EXPECT_EQ(bookings().state(), Table::State::Insert); // still there to be completed
    EXPECT_EQ(bookings().recordCount(), 0);
    EXPECT_TRUE(list(BookingAccounts::List::Income).isEmpty());
    EXPECT_EQ(rules.lastBuchungsID(), 0);

    // With the account filled the same row posts, and the default marker E adds 0,10 to Kasse.
    bookings().setString(u"Bestandskonto", kKasse);
    EXPECT_TRUE(bookings().post());
    EXPECT_EQ(balance(kKasse), cents(10));
}

TEST_F(BookkeepingTest, SavedNamesJoinTheListOfTheirKind)
{
    using BookingAccounts::List;
    // Each case resets the three lists, saves one booking and expects the lists after it. An E
    // category joins Income, an A category joins Expense, a new account joins Stock, and a name
    // already listed is not added again.
    struct Case
    {
        const char *marker;
        const char *category;
        const char *account;
        QStringList income;
        QStringList expense;
        QStringList stock;
    } cases[] = {
        {"E", "Sommerfest", "Kasse", {"Beiträge", "Sommerfest"}, {"Miete"}, {"Kasse"}},
        {"A", "Miete", "Kasse", {"Beiträge"}, {"Miete"}, {"Kasse"}},
        {"A", "Strom", "Bank", {"Beiträge"}, {"Miete", "Strom"}, {"Kasse", "Bank"}},
        {"", "Sonstiges", "Kasse", {"Beiträge"}, {"Miete"}, {"Kasse"}}, // no list for other markers
        {"E", "", "Kasse", {"Beiträge"}, {"Miete"}, {"Kasse"}}, // no empty entry
        {"E", "beiträge", "kasse", {"Beiträge", "beiträge"}, {"Miete"}, {"Kasse", "kasse"}}, // lists compare exactly
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        // The reset keeps each case independent even though the booked rows stay in the table
        // between cases.
        ASSERT_TRUE(BookingAccounts::store(settings, List::Income, {QStringLiteral("Beiträge")}));
        ASSERT_TRUE(BookingAccounts::store(settings, List::Expense, {QStringLiteral("Miete")}));
        ASSERT_TRUE(BookingAccounts::store(settings, List::Stock, {kKasse}));
        ASSERT_TRUE(
            book(QString::fromUtf8(c.marker), cents(1), QString::fromUtf8(c.account), QString::fromUtf8(c.category)));
        EXPECT_EQ(list(List::Income), c.income);
        EXPECT_EQ(list(List::Expense), c.expense);
        EXPECT_EQ(list(List::Stock), c.stock);
    }
}

TEST_F(BookkeepingTest, NamesTheListsCannotHoldAreRefusedBeforeSaving)
{
    using BookingAccounts::List;
    const QString lodz =
        QStringLiteral("Das Zeichen „Ł“ kann nicht gespeichert werden. Bitte verwenden Sie ein anderes Zeichen.");
    struct Case
    {
        const char *marker;
        const char *category;
        const char *account;
        QString message; // empty: saved and listed as typed
    } cases[] = {
        {"E", "Spende Łódź", "Kasse", lodz},
        {"A", "Miete", "Łódź", lodz},
        {"E", "Spende", "Kasse ő",
         QStringLiteral("Das Zeichen „ő“ kann nicht gespeichert werden. Bitte verwenden Sie ein anderes Zeichen.")},
        {"A", "Œlheizung", "Šparkasse", QString()}, // in the code page: kept exactly
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        // Cleared per case so only this save's message is compared.
        prompts.informations.clear();
        ASSERT_TRUE(BookingAccounts::store(settings, List::Income, {QStringLiteral("Beiträge")}));
        ASSERT_TRUE(BookingAccounts::store(settings, List::Expense, {QStringLiteral("Miete")}));
        ASSERT_TRUE(BookingAccounts::store(settings, List::Stock, {kKasse}));
        // Cleared so a refused save can be shown to leave its account at 0.
        ASSERT_TRUE(settings.deleteBalances());
        const bool saved =
            book(QString::fromUtf8(c.marker), cents(500), QString::fromUtf8(c.account), QString::fromUtf8(c.category));
        if (!c.message.isEmpty()) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(prompts.informations, QStringList{c.message});
            EXPECT_EQ(bookings().state(), Table::State::Insert); // nothing typed is lost
            EXPECT_EQ(bookings().asString(u"Kategorie"), QString::fromUtf8(c.category));
            // Discards the refused row before the lists and balance are checked.
            bookings().cancel();
            EXPECT_EQ(list(List::Income), QStringList{QStringLiteral("Beiträge")});
            EXPECT_EQ(list(List::Expense), QStringList{QStringLiteral("Miete")});
            EXPECT_EQ(list(List::Stock), QStringList{kKasse});
            EXPECT_EQ(balance(QString::fromUtf8(c.account)), 0);
        } else {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(prompts.informations.isEmpty());
            // Œlheizung and Šparkasse are stored exactly as typed, at the end of their lists.
            EXPECT_EQ(list(List::Expense).last(), QString::fromUtf8(c.category));
            EXPECT_EQ(list(List::Stock).last(), QString::fromUtf8(c.account));
        }
    }
    // a recomputation finds no "?" account
    EXPECT_FALSE(list(List::Stock).join(QString()).contains(u'?'));

    // the lists themselves never store a name changed
    QString error;
    // append refuses with the same message the booking rules show, and Stock keeps its two names.
    EXPECT_FALSE(BookingAccounts::append(settings, List::Stock, QStringLiteral("Łódź"), &error));
    EXPECT_EQ(error, lodz);
    EXPECT_EQ(list(List::Stock).size(), 2);
}

TEST_F(BookkeepingTest, SavingABookingWritesTheSettingsOnce)
{
    using BookingAccounts::List;
    struct Case
    {
        const char *marker;
        const char *category;
        const char *account;
    } cases[] = {
        {"E", "Sommerfest", "Kasse"}, // new category and new account: two lists and a balance
        {"A", "Strom", "Bank"},
        {"E", "Sommerfest", "Kasse"}, // nothing new: the balance only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        // Whether a booking adds two list entries and a balance or only a balance, saveCount must
        // grow by exactly one.
        const int before = settings.saveCount();
        ASSERT_TRUE(
            book(QString::fromUtf8(c.marker), cents(5), QString::fromUtf8(c.account), QString::fromUtf8(c.category)));
        EXPECT_EQ(settings.saveCount() - before, 1);
        EXPECT_TRUE(list(c.marker[0] == 'E' ? List::Income : List::Expense).contains(QString::fromUtf8(c.category)));
        EXPECT_TRUE(list(List::Stock).contains(QString::fromUtf8(c.account)));
    }
    // Kasse gets two E bookings of 0,05 and Bank one A of 0,05.
    EXPECT_EQ(balance(kKasse), cents(10));
    EXPECT_EQ(balance(kBank), cents(-5));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST(BookkeepingAccounts, TheSavedFormTakesACapitalOnlyWhenThatIsListed)
{
    // The first letter is raised only within a to z, and the result is kept only if that exact
    // form is listed; otherwise the typed text comes back. So miete becomes Miete, mIETE stays
    // because MIETE is not listed, and miete2 stays because Miete2 is not listed.
    const QStringList listed = {QStringLiteral("Miete"), QStringLiteral("Ärger"), QStringLiteral("miete2")};
    struct Case
    {
        const char *typed;
        const char *saved;
    } cases[] = {
        {"miete", "Miete"},
        {"Miete", "Miete"},
        {"ärger", "ärger"}, // only a to z
        {"mIETE", "mIETE"}, // no other character changes
        {"miete2", "miete2"}, // listed as typed
        {"strom", "strom"}, // nothing listed
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BookingAccounts::listedForm(QString::fromUtf8(c.typed), listed), QString::fromUtf8(c.saved))
            << c.typed;
}

TEST_F(BookkeepingTest, RecomputationStartsFromStartValuesAndCountsEveryListedBooking)
{
    struct Start
    {
        const char *account;
        qint64 value;
    };
    // Each case lists stock accounts, writes start values, loads rows, runs SaldenNeu and checks
    // the balance of each expected account.
    struct Case
    {
        const char *what;
        QStringList listed;
        std::vector<Start> starts;
        std::vector<Row> rows;
        std::vector<Start> expected;
    } cases[] = {
        {"start value plus E and A",
         {"Kasse"},
         {{"Kasse", cents(10000)}},
         {bookingRow(1, "E", cents(5000), kKasse), bookingRow(2, "A", cents(3000), kKasse)},
         {{"Kasse", cents(12000)}}},
        {"empty marker counts as expense",
         {"Kasse"},
         {},
         {bookingRow(1, "E", cents(1000), kKasse), bookingRow(2, "", cents(400), kKasse),
          bookingRow(3, QString(), cents(100), kKasse)},
         {{"Kasse", cents(500)}}},
        {"a name listed twice has one balance",
         {"Kasse", "Bank", "Kasse"},
         {{"Kasse", cents(100)}},
         {bookingRow(1, "E", cents(1000), kKasse)},
         {{"Kasse", cents(1100)}, {"Bank", 0}}},
        {"names that differ in case are one account",
         {"Kasse", "KASSE"},
         {{"kasse", cents(100)}},
         {bookingRow(1, "E", cents(1000), QStringLiteral("KASSE")),
          bookingRow(2, "A", cents(300), QStringLiteral("kasse"))},
         {{"Kasse", cents(800)}}},
        {"unlisted accounts are left out",
         {"Kasse"},
         {},
         {bookingRow(1, "E", cents(1000), QStringLiteral("Alt")), bookingRow(2, "E", cents(5), kKasse)},
         {{"Kasse", cents(5)}, {"Alt", cents(999)}}}, // Alt keeps what it had
        {"transfer to itself",
         {"Kasse"},
         {{"Kasse", cents(5000)}},
         {bookingRow(1, "E", cents(2500), kKasse, kKasse), bookingRow(2, "A", cents(2500), kKasse, kKasse)},
         {{"Kasse", cents(5000)}}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.informations.clear();
        ASSERT_TRUE(settings.deleteBalances());
        ASSERT_TRUE(BookingAccounts::store(settings, BookingAccounts::List::Stock, c.listed));
        // stale balances that the recomputation must replace
        for (const char *name : {"Kasse", "Bank", "Alt"})
            ASSERT_TRUE(settings.writeBalance(QString::fromLatin1(name), cents(999)));
        for (const Start &s : c.starts)
            ASSERT_TRUE(settings.writeStartValue(QString::fromLatin1(s.account), s.value));
        // Rows go in directly, so the rules change no balance while they are loaded.
        bookings().setRows(c.rows);
        // a narrowed view must not narrow the recomputation
        ASSERT_TRUE(bookings().setFilter(QStringLiteral("Buchungsnummer > '1'")));
        bookings().setFiltered(true);

        // Start value plus E minus A per listed account, for example 100,00 + 50,00 − 30,00 =
        // 120,00. An empty or null marker subtracts like A: 10,00 − 4,00 − 1,00 = 5,00. Names
        // match ignoring case: start value under kasse with bookings under KASSE and kasse gives
        // 1,00 + 10,00 − 3,00 = 8,00 for Kasse.
        EXPECT_TRUE(Recompute::SaldenNeu(dm, settings, prompts));
        EXPECT_EQ(prompts.informations, QStringList{QStringLiteral("Die Kontosalden wurden aktualisiert")});
        // SaldenNeu switches the filter off and leaves it off.
        EXPECT_FALSE(bookings().filtered());
        // A listed Bank with no bookings is rewritten from the stale 9,99 to 0, while the unlisted
        // Alt keeps its 9,99.
        for (const Start &e : c.expected)
            EXPECT_EQ(balance(QString::fromLatin1(e.account)), e.value) << e.account;
    }
}

TEST_F(BookkeepingTest, ATransferBooksTwoHalvesThroughTheRules)
{
    using BookingAccounts::List;
    ASSERT_TRUE(BookingAccounts::store(settings, List::Stock, {kKasse, kBank}));
    ASSERT_TRUE(settings.writeBalance(kKasse, cents(10000)));
    // The two halves take the next two numbers, 8 and 9.
    rules.setLastBuchungsID(7);
    QString error;
    // Fields are the giving account, the receiving account, the text, the date and the amount as
    // typed; 25,00 becomes cents(2500).
    ASSERT_TRUE(Transfers::book(
        bookings(), {kKasse, kBank, QStringLiteral("Einzahlung"), QDate(2023, 1, 2), QStringLiteral("25,00")}, &error))
        << error.toStdString();
    ASSERT_EQ(bookings().recordCount(), 2);
    struct Half
    {
        int number;
        const char *marker;
        const QString &category;
        const QString &account;
    } halves[] = {{8, "E", kKasse, kBank}, {9, "A", kBank, kKasse}};
    for (const Half &h : halves) {
        ASSERT_TRUE(locateNumber(h.number));
        EXPECT_EQ(bookings().asString(u"SollHaben"), QString::fromLatin1(h.marker));
        EXPECT_EQ(bookings().asString(u"Kategorie"), h.category);
        EXPECT_EQ(bookings().asString(u"Bestandskonto"), h.account);
        EXPECT_EQ(bookings().asString(u"Empfaenger/Absender"), QStringLiteral("Umbuchung"));
        EXPECT_EQ(bookings().asString(u"Buchungstext"), QStringLiteral("Einzahlung"));
        EXPECT_EQ(bookings().asDate(u"Datum"), QDate(2023, 1, 2));
        EXPECT_EQ(bookings().asMoney(u"Betrag"), cents(2500));
    }
    // Kasse 100,00 − 25,00 = 75,00; Bank goes from no entry to 25,00.
    EXPECT_EQ(balance(kBank), cents(2500));
    EXPECT_EQ(balance(kKasse), cents(7500));
    // Each category joins the list of its half's marker.
    EXPECT_EQ(list(List::Income), QStringList{kKasse});
    EXPECT_EQ(list(List::Expense), QStringList{kBank});

    // to itself: two bookings, no change
    ASSERT_TRUE(Transfers::book(
        bookings(), {kKasse, kKasse, QStringLiteral("Kasse"), QDate(2023, 1, 2), QStringLiteral("10")}, &error));
    EXPECT_EQ(bookings().recordCount(), 4);
    EXPECT_EQ(balance(kKasse), cents(7500));
}

TEST_F(BookkeepingTest, NoHalfTransferStaysSaved)
{
    ASSERT_TRUE(BookingAccounts::store(settings, BookingAccounts::List::Stock, {kKasse, kBank}));
    ASSERT_TRUE(settings.writeBalance(kKasse, cents(10000)));
    // One ordinary booking, so the checks can show that the row count does not move.
    ASSERT_TRUE(book(QStringLiteral("E"), cents(1), kBank));
    const qint64 kasse = balance(kKasse);
    const qint64 bank = balance(kBank);

    // amounts that are no amounts: refused before anything is started
    for (const char *text : {"", "abc", "25,x", "12.5", "1,2,3", "25 Euro"}) {
        QString error;
        EXPECT_FALSE(Transfers::book(
            bookings(), {kKasse, kBank, QStringLiteral("x"), QDate(2023, 1, 2), QString::fromUtf8(text)}, &error))
            << text;
        EXPECT_EQ(error, QStringLiteral("Bitte einen gültigen Betrag ohne Währung eingeben (z.B. 50,00)."));
    }
    EXPECT_EQ(bookings().recordCount(), 1);
    // Browse state shows that no half was started.
    EXPECT_EQ(bookings().state(), Table::State::Browse);

    // a rule that refuses the second half: the first one goes again
    auto rulesBeforePost = bookings().beforePost;
    // Any A row is refused while E rows still pass through the rules; the transfer saves its E
    // half first and then fails on the A half.
    bookings().beforePost = [&](Table &t) { return t.asString(u"SollHaben") != u"A" && rulesBeforePost(t); };
    QString error;
    EXPECT_FALSE(Transfers::book(
        bookings(), {kKasse, kBank, QStringLiteral("x"), QDate(2023, 1, 2), QStringLiteral("25")}, &error));
    bookings().beforePost = rulesBeforePost;
    // The saved E half is removed again and its effect on Bank undone.
    EXPECT_EQ(bookings().recordCount(), 1);
    EXPECT_EQ(bookings().state(), Table::State::Browse);
    EXPECT_EQ(balance(kKasse), kasse);
    EXPECT_EQ(balance(kBank), bank);
}

TEST_F(BookkeepingTest, StartValuesAreStoredExactlyAndLeaveTheBalance)
{
    // The Kasse balance of 5,00 must survive every start value write.
    ASSERT_TRUE(settings.writeBalance(kKasse, cents(500)));
    struct Case
    {
        const char *text;
        bool stored;
        qint64 value;
        const char *shown;
    } cases[] = {
        {"1.234,5", true, cents(123450), "1234,50"},
        {"-30", true, cents(-3000), "-30,00"},
        {"0,0001", true, 1, "0,00"},
        {"50 Euro", false, 1, "0,00"},
        {"", false, 1, "0,00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_EQ(Transfers::storeStartValue(settings, kKasse, QString::fromUtf8(c.text), &error), c.stored);
        if (!c.stored) {
            EXPECT_EQ(error, QStringLiteral("Bitte einen gültigen Betrag ohne Währung eingeben (z.B. 50,00)."));
        }
        EXPECT_EQ(settings.readStartValue(kKasse), c.value);
        EXPECT_EQ(balance(kKasse), cents(500));
    }
    EXPECT_EQ(Transfers::startValueText(settings, QStringLiteral("kasse")), QStringLiteral("0,00"));
    ASSERT_TRUE(settings.writeStartValue(kKasse, cents(123450)));
    // The text has no thousands dot, unlike the amounts of the balance overview.
    EXPECT_EQ(Transfers::startValueText(settings, kKasse), QStringLiteral("1234,50"));
}

TEST(BookkeepingYearClosing, TheArchiveIsNamedByTheDayNumberOfTheMoment)
{
    // The moment becomes a day number with the time of day as a fraction, a comma separator and no
    // trailing zeros. 15:39:04.400 is 56344.4 s, and 56344.4 / 86400 = 0.6521342593; one second
    // more adds about 0.0000115741. Midnight has no fraction and 06:00 is 0.25. 2000-01-01 lies
    // 8401 days, 23 years plus 6 leap days, before 2023-01-01. The suffix stays buchung23 even in
    // 2000.
    struct Case
    {
        QDateTime moment;
        const char *name;
    } cases[] = {
        {QDateTime(QDate(2023, 1, 1), QTime(15, 39, 4, 400)), "44927,6521342593_buchung23.xml"},
        {QDateTime(QDate(2023, 1, 1), QTime(15, 39, 5, 400)), "44927,6521458333_buchung23.xml"}, // a second later
        {QDateTime(QDate(2023, 1, 1), QTime(0, 0)), "44927_buchung23.xml"},
        {QDateTime(QDate(2000, 1, 1), QTime(6, 0)), "36526,25_buchung23.xml"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(YearClosing::archiveFileName(c.moment), QString::fromLatin1(c.name));
}

TEST_F(BookkeepingTest, ClosingTheYearArchivesAndStartsAfresh)
{
    using BookingAccounts::List;
    ASSERT_TRUE(BookingAccounts::store(settings, List::Stock, {kKasse, kBank}));
    ASSERT_TRUE(settings.writeStartValue(kKasse, cents(100)));
    // 120 bookings: every third is an A, odd numbers go to Kasse, all have the category Spende.
    for (int n = 1; n <= 120; ++n)
        ASSERT_TRUE(book(n % 3 ? QStringLiteral("E") : QStringLiteral("A"), cents(n), n % 2 ? kKasse : kBank,
                         QStringLiteral("Spende")));
    // Pins LastBuchungsID in the settings so its reset can be seen.
    ASSERT_TRUE(settings.setLastBuchungsID(120));
    const QStringList income = list(List::Income);

    QString error;
    // The clock still stands at the fixture's moment, so the archive gets the name worked out in
    // the name test.
    ASSERT_TRUE(YearClosing::close(dm, settings, rules, &error)) << error.toStdString();

    Table archive;
    // The empty table is given the booking fields and their order in the file before the archive
    // is read into it.
    archive.setFields(TDataModule1::bookingFields(), TDataModule1::bookingFileOrder());
    ASSERT_TRUE(Datapacket::readFile(archive, dir.filePath(QStringLiteral("44927,6521342593_buchung23.xml")), &error))
        << error.toStdString();
    EXPECT_EQ(archive.storedRowCount(), 120);

    // All rows are gone and numbering starts again, and the listed accounts have balance and start
    // value 0, while the stock and income lists stay as they were.
    EXPECT_EQ(bookings().storedRowCount(), 0);
    EXPECT_EQ(rules.lastBuchungsID(), 0);
    EXPECT_EQ(settings.lastBuchungsID(), 0);
    for (const QString &a : {kKasse, kBank}) {
        EXPECT_EQ(balance(a), 0);
        EXPECT_EQ(settings.readStartValue(a), 0);
    }
    EXPECT_EQ(list(List::Stock), QStringList({kKasse, kBank}));
    EXPECT_EQ(list(List::Income), income);
    for (const BalanceOverview::Text &t : BalanceOverview::texts(settings)) {
        // Only the amount column is checked, picked out by its x position.
        if (t.x == BalanceOverview::kAmountX) {
            EXPECT_EQ(t.text, QStringLiteral("0,00 €"));
        }
    }
    ASSERT_TRUE(bookings().insert());
    EXPECT_EQ(bookings().asInteger(u"Buchungsnummer"), 1);
    bookings().cancel();

    // a second closing a second later writes a file of its own
    clock.set(clock.now().addSecs(1));
    ASSERT_TRUE(YearClosing::close(dm, settings, rules, &error));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("44927,6521458333_buchung23.xml"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("44927,6521342593_buchung23.xml"))));
}

TEST_F(BookkeepingTest, ClosingTheYearDeletesNothingWhenTheArchiveCannotBeWritten)
{
    // the data folder is a regular file, so nothing can be written inside it
    const QString plain = dir.filePath(QStringLiteral("plain"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A second data module on the blocked path, with its own rules on the shared settings.
    TDataModule1 blocked(plain);
    BookingRules blockedRules(blocked, settings, prompts);
    blockedRules.attach();
    ASSERT_TRUE(settings.writeStartValue(kKasse, cents(100)));
    Table &t = *blocked.ClientDataSet5;
    // The rows keep the insert default marker E, so three bookings of 0,10 put Kasse at 0,30.
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(t.insert());
        t.setString(u"Bestandskonto", kKasse);
        t.setMoney(u"Betrag", cents(10));
        ASSERT_TRUE(t.post());
    }
    ASSERT_TRUE(settings.setLastBuchungsID(3));
    // The fresh rules numbered the three rows themselves, ending at 3.
    ASSERT_EQ(blockedRules.lastBuchungsID(), 3);
    ASSERT_EQ(balance(kKasse), cents(30));

    QString error;
    // The archive cannot be written and the error names it; bookings, numbers, balance and start
    // value must all stay.
    EXPECT_FALSE(YearClosing::close(blocked, settings, blockedRules, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("_buchung23.xml"))) << error.toStdString();
    EXPECT_EQ(t.storedRowCount(), 3);
    EXPECT_EQ(blockedRules.lastBuchungsID(), 3);
    EXPECT_EQ(settings.lastBuchungsID(), 3);
    EXPECT_EQ(balance(kKasse), cents(30));
    EXPECT_EQ(settings.readStartValue(kKasse), cents(100));
}

TEST_F(BookkeepingTest, ClosingTheYearPutsTheBookingsBackWhenTheSettingsCannotBeSaved)
{
    ASSERT_TRUE(book(QStringLiteral("E"), cents(10), kKasse));
    ASSERT_TRUE(book(QStringLiteral("A"), cents(3), kKasse));
    ASSERT_TRUE(settings.setLastBuchungsID(2));
    // a folder where the settings file was: every later save fails
    ASSERT_TRUE(QFile::remove(settings.filePath()));
    ASSERT_TRUE(QDir().mkdir(settings.filePath()));

    QString error;
    // The failed settings save must undo the closing: both rows come back, and Kasse stays at 0,10
    // − 0,03 = 0,07.
    EXPECT_FALSE(YearClosing::close(dm, settings, rules, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bookings().storedRowCount(), 2);
    EXPECT_TRUE(locateNumber(1));
    EXPECT_TRUE(locateNumber(2));
    EXPECT_EQ(rules.lastBuchungsID(), 2);
    EXPECT_EQ(balance(kKasse), cents(7));
    EXPECT_EQ(settings.lastBuchungsID(), 2);
}

TEST_F(BookkeepingTest, ClosingTheYearChangesNothingWhenABookingCannotBeDeleted)
{
    using BookingAccounts::List;
    ASSERT_TRUE(BookingAccounts::store(settings, List::Stock, {kKasse, kBank}));
    ASSERT_TRUE(settings.writeStartValue(kKasse, cents(100)));
    for (int n = 1; n <= 5; ++n)
        ASSERT_TRUE(book(QStringLiteral("E"), cents(10 * n), n % 2 ? kKasse : kBank));
    ASSERT_TRUE(settings.setLastBuchungsID(5));
    // The exact bytes of the settings file before the attempt, to show that the failed closing
    // left the file untouched.
    const QByteArray settingsBefore = [&]() {
        QFile f(settings.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(settingsBefore.isEmpty());

    // another rule refuses the third deletion, after two have gone through the booking rules
    Table &t = bookings();
    const auto bookingRule = t.beforeDelete;
    int asked = 0;
    // The first two calls pass to the booking rule; the third returns false before reaching it,
    // after two rows are already gone.
    t.beforeDelete = [&](Table &tab) { return ++asked < 3 && bookingRule(tab); };

    QString error;
    EXPECT_FALSE(YearClosing::close(dm, settings, rules, &error));
    t.beforeDelete = bookingRule;
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(error.contains(QStringLiteral("Buchungsjahr wurde nicht abgeschlossen"))) << error.toStdString();
    // Both deleted rows are restored, so numbers 1 to 5 are all found again. Kasse is back at 0,10
    // + 0,30 + 0,50 = 0,90 and Bank at 0,20 + 0,40 = 0,60; the start value is not part of the
    // balance.
    EXPECT_EQ(t.storedRowCount(), 5);
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(locateNumber(n)) << n;
    EXPECT_EQ(rules.lastBuchungsID(), 5);
    EXPECT_EQ(settings.lastBuchungsID(), 5);
    EXPECT_EQ(balance(kKasse), cents(90));
    EXPECT_EQ(balance(kBank), cents(60));
    EXPECT_EQ(settings.readStartValue(kKasse), cents(100));
    // in memory and in the file
    QFile f(settings.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), settingsBefore);
    // no archive of a year that was not closed
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*_buchung23.xml")}).isEmpty());

    // with nothing in the way it closes
    ASSERT_TRUE(YearClosing::close(dm, settings, rules, &error)) << error.toStdString();
    EXPECT_EQ(t.storedRowCount(), 0);
    EXPECT_EQ(rules.lastBuchungsID(), 0);
}

TEST(BookkeepingOverview, OneLinePerStockAccountThirtyPixelsApart)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("e.reg")));
    // Three listed accounts: Kasse and, under the spelling sparbuch, Sparbuch have balances, while
    // Bank has none.
    ASSERT_TRUE(
        BookingAccounts::store(settings, BookingAccounts::List::Stock, {kKasse, kBank, QStringLiteral("Sparbuch")}));
    ASSERT_TRUE(settings.writeBalance(kKasse, cents(123450)));
    ASSERT_TRUE(settings.writeBalance(QStringLiteral("sparbuch"), cents(-300)));
    // Two texts per listed account in list order: the name at x 30 and the amount at x 300, the
    // first line at y 50 and each next one 30 further down. Sparbuch's balance is found under
    // sparbuch, Bank's missing one shows 0,00 €, and amounts use dot grouping, comma decimals and
    // a euro sign.
    const auto texts = BalanceOverview::texts(settings);
    ASSERT_EQ(texts.size(), 6u);
    const struct
    {
        int x, y;
        const char *text;
    } expected[] = {{30, 50, "Kasse"},   {300, 50, "1.234,50 €"}, {30, 80, "Bank"},
                    {300, 80, "0,00 €"}, {30, 110, "Sparbuch"},   {300, 110, "-3,00 €"}};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].x, expected[i].x) << i;
        EXPECT_EQ(texts[i].y, expected[i].y) << i;
        EXPECT_EQ(texts[i].text, QString::fromUtf8(expected[i].text)) << i;
    }
}
