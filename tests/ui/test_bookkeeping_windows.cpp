// The bookkeeping windows driven offscreen on a real data module.
#include "ClubFixture.h"
#include "Printers.h"
#include "ScriptedPrompts.h"
#include "WindowDriver.h"
#include "bookkeeping/BookingAccounts.h"
#include "bookkeeping/BookingRules.h"
#include "bookkeeping/Recompute.h"
#include "bookkeeping/Transfers.h"
#include "core/Clock.h"
#include "core/MemberColumns.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/DataGrid.h"
#include "ui/TBeitragBuchenF.h"
#include "ui/TBeitragssaumF.h"
#include "ui/TBestandskontenF.h"
#include "ui/TBuchungAbschlF.h"
#include "ui/TBuchungF.h"
#include "ui/TBuchungskontenF.h"
#include "ui/TkontosaldoF.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using BookingAccounts::List;

// Money is kept in ten-thousandths of the currency unit, so this turns an amount in cents into the
// stored value. For example, cents(10000) is 1000000, which the booking window shows as "100,00
// €".
constexpr qint64 cents(qint64 c)
{
    return c * 100;
}

// Stock account names used in the stored lists, the balances and the combo boxes. A booking names
// its account by this text.
const QString kKasse = QStringLiteral("Kasse");
const QString kBank = QStringLiteral("Bank");

// A fixture shared by all tests. ClubFiles supplies the data module, the settings, the scripted
// prompts and the temporary directory, with its clock fixed at 1 January 2023, 10:00. Every test
// gets the booking window and the account window built fresh.
class BookkeepingWindowTest : public ::testing::Test, protected ClubFiles
{
protected:
    // The rules are attached before either window exists, and the booking window receives them.
    // The account lists are stored only after the windows are built, so the combo items the tests
    // check come from the settings as they stand when the window shows.
    BookkeepingWindowTest() : ClubFiles(QDateTime(QDate(2023, 1, 1), QTime(10, 0))), rules(dm, settings, prompts)
    {
        rules.attach();
        accounts = std::make_unique<TBuchungskontenF>(settings, prompts);
        window = std::make_unique<TBuchungF>(dm, settings, prompts, rules);
        // BBuchungskonten opens the shared account dialog modally. A test scripts that dialog with
        // a zero timer on accounts before clicking the button.
        window->openAccounts = [this]() { accounts->exec(); };
        // There is one income category and two expense categories. "Ärger" starts with a letter
        // outside a to z, which the case-matching test relies on.
        BookingAccounts::store(settings, List::Income, {QStringLiteral("Beiträge")});
        BookingAccounts::store(settings, List::Expense, {QStringLiteral("Miete"), QStringLiteral("Ärger")});
        BookingAccounts::store(settings, List::Stock, {kKasse, kBank});
    }
    // The booking window is destroyed first, while the rules, the account window and the data
    // module it was built on still exist.
    ~BookkeepingWindowTest() override { window.reset(); }

    // The bookings table that the booking window and the stock account window read and write.
    Table &bookings() { return *dm.ClientDataSet5; }

    // Both overloads look up a named child of type T, either in a given widget or in the booking
    // window.
    template<typename T> static T *w(QWidget *in, const char *name) { return Drive::child<T>(in, name); }
    template<typename T> T *w(const char *name) const { return Drive::child<T>(window.get(), name); }
    static void type(QWidget *in, const char *edit, const QString &text) { Drive::type(w<QLineEdit>(in, edit), text); }
    void type(const char *edit, const QString &text) { type(window.get(), edit, text); }
    // Sets the combo's edit text as if typed, without choosing a listed item, so names that are
    // not in the list can be entered.
    void combo(const char *name, const QString &text) { w<QComboBox>(name)->setEditText(text); }
    static QStringList items(QComboBox *c) { return Drive::items(c); }
    // Runs body while the dialog is open and returns the dialog's result. Test 460 compares that
    // result with QDialog::Accepted.
    static int run(QDialog *dialog, const std::function<void()> &body) { return Drive::run(dialog, body); }
    // The booking window asks before closing over a new or changed booking; a
    // test that leaves one behind discards it.
    int run(const std::function<void()> &body)
    {
        // The visibility check skips the cancel when the body has already closed the window.
        return run(window.get(), [&]() {
            body();
            if (window->isVisible() && bookings().isEditing())
                bookings().cancel();
        });
    }
    // Moves to the booking with number n and reports whether one was found.
    bool locateNumber(int n) { return bookings().locate(QStringLiteral("Buchungsnummer"), {Value::integer(n)}); }

    BookingRules rules;
    std::unique_ptr<TBuchungskontenF> accounts;
    std::unique_ptr<TBuchungF> window;
};

} // namespace

// A new category or stock account typed into a booking is offered at once
// once the booking is saved, whether by Speichern or by leaving it in the grid.
TEST_F(BookkeepingWindowTest, NewNamesAreOfferedAsSoonAsTheBookingIsSaved)
{
    // Two stored bookings give the grid a row 1 to move to.
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(bookings().append());
        bookings().setString(u"Bestandskonto", kKasse);
        bookings().setMoney(u"Betrag", cents(1000));
        ASSERT_TRUE(bookings().post());
    }
    // Each pass uses its own new names, so the second pass cannot succeed on names the first pass
    // already added.
    for (bool byGrid : {false, true}) {
        SCOPED_TRACE(byGrid ? "left in the grid" : "Speichern");
        const QString account = byGrid ? QStringLiteral("Sparbuch") : QStringLiteral("Handkasse");
        const QString category = byGrid ? QStringLiteral("Spenden") : QStringLiteral("Zuschüsse");
        run([&]() {
            bookings().first();
            // The first booking is put into edit by typing names that are in neither list.
            combo("CBKategorie", category);
            combo("CBBestand", account);
            ASSERT_TRUE(bookings().isEditing());
            if (byGrid) {
                // Leaving the row through the grid must save the booking. The editing check below
                // then shows it was posted and not dropped.
                w<DataGrid>("DBGrid1")->selectRow(1);
                EXPECT_EQ(bookings().recNo(), 1);
            } else {
                w<QPushButton>("BSpeichern")->click();
            }
            EXPECT_FALSE(bookings().isEditing());
            EXPECT_TRUE(items(w<QComboBox>("CBBestand")).contains(account));
            // Back on the first booking, whose category was just typed, before its category list
            // is checked.
            bookings().first();
            EXPECT_TRUE(items(w<QComboBox>("CBKategorie")).contains(category));
        });
        // No error prompt may appear in either way of saving.
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'|').toStdString();
    }
}

TEST_F(BookkeepingWindowTest, BooksIncomeAndExpenseAndShowsTheBalance)
{
    // Kasse starts at 100,00 so that the label can show the effect of each save on top of an
    // existing balance.
    ASSERT_TRUE(settings.writeBalance(kKasse, cents(10000)));
    ASSERT_TRUE(bookings().insert()); // what "Neu" in the main window does
    run([&]() {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Buchungen editieren"));
        // The first booking gets number 1, and the date defaults to the fixture's clock.
        EXPECT_EQ(w<QLineEdit>("DBBuchungsnummer")->text(), QStringLiteral("1"));
        EXPECT_EQ(w<QLineEdit>("DBDatum")->text(), QStringLiteral("01.01.2023"));
        EXPECT_TRUE(w<QRadioButton>("RBEinnahme")->isChecked());
        EXPECT_EQ(items(w<QComboBox>("CBKategorie")), QStringList{QStringLiteral("Beiträge")});
        EXPECT_EQ(items(w<QComboBox>("CBBestand")), QStringList({kKasse, kBank}));
        EXPECT_TRUE(w<QPushButton>("BSpeichern")->isEnabled());

        type("DBEmpfaenger", QStringLiteral("Jürgen Weiß"));
        type("DBBuchungstext", QStringLiteral("Beitrag 2023"));
        // Amounts are typed in German form, with a point between thousands and a comma before the
        // cents.
        type("DBBetrag", QStringLiteral("1.234,50"));
        combo("CBKategorie", QStringLiteral("Beiträge"));
        combo("CBBestand", kKasse);
        // Before saving, the label still shows the stored balance of 100,00.
        EXPECT_EQ(w<QLabel>("LKontostand")->text(), QStringLiteral("100,00 €"));
        w<QPushButton>("BSpeichern")->click();
        // Once saved with nothing changed, Speichern is greyed out. The balance rises by the
        // income: 100,00 + 1.234,50 = 1.334,50.
        EXPECT_FALSE(w<QPushButton>("BSpeichern")->isEnabled());
        EXPECT_EQ(w<QLabel>("LKontostand")->text(), QStringLiteral("1.334,50 €"));

        w<QPushButton>("BNeu")->click();
        // BNeu starts the next number, 2.
        EXPECT_EQ(w<QLineEdit>("DBBuchungsnummer")->text(), QStringLiteral("2"));
        // Switching to Ausgabe swaps the category list from the income list to the expense list.
        w<QRadioButton>("RBAusgabe")->click();
        EXPECT_EQ(items(w<QComboBox>("CBKategorie")), QStringList({QStringLiteral("Miete"), QStringLiteral("Ärger")}));
        type("DBBuchungstext", QStringLiteral("Miete Januar"));
        type("DBBetrag", QStringLiteral("300"));
        combo("CBKategorie", QStringLiteral("Miete"));
        combo("CBBestand", kKasse);
        w<QPushButton>("BSpeichern")->click();
        // An expense of 300 lowers the balance: 1.334,50 − 300,00 = 1.034,50.
        EXPECT_EQ(w<QLabel>("LKontostand")->text(), QStringLiteral("1.034,50 €"));
    });
    // No input was refused along the way.
    EXPECT_TRUE(prompts.informations.isEmpty()) << prompts.informations.join(u'|').toStdString();
    ASSERT_EQ(bookings().recordCount(), 2);
    ASSERT_TRUE(locateNumber(1));
    EXPECT_EQ(bookings().asString(u"Empfaenger/Absender"), QStringLiteral("Jürgen Weiß"));
    EXPECT_EQ(bookings().asMoney(u"Betrag"), cents(123450));
    // An income booking is stored with SollHaben "E", and an expense with "A".
    EXPECT_EQ(bookings().asString(u"SollHaben"), QStringLiteral("E"));
    ASSERT_TRUE(locateNumber(2));
    EXPECT_EQ(bookings().asString(u"SollHaben"), QStringLiteral("A"));
    EXPECT_EQ(bookings().asDate(u"Datum"), QDate(2023, 1, 1));
    EXPECT_EQ(settings.readBalance(kKasse), cents(103450));
}

TEST_F(BookkeepingWindowTest, SpeichernTakesTheListedCapitalisedName)
{
    // One typed category and account per case, with what the booking must end up holding.
    struct Case
    {
        const char *radio;
        const char *typedCategory;
        const char *typedAccount;
        const char *savedCategory;
        const char *savedAccount;
    } cases[] = {
        {"RBAusgabe", "miete", "kasse", "Miete", "Kasse"},
        {"RBAusgabe", "ärger", "Kasse", "ärger", "Kasse"}, // not one of a to z
        {"RBEinnahme", "miete", "bank", "miete", "Bank"}, // Miete is no income category
        {"RBEinnahme", "spende", "sparbuch", "spende", "sparbuch"},
    };
    // The ASSERT on the state stops the loop if a save is refused, so later cases never run on a
    // booking left in insert.
    run([&]() {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typedCategory);
            // Each case is a new booking. Its amount is 1, and the names are typed in the given
            // case.
            w<QPushButton>("BNeu")->click();
            w<QRadioButton>(c.radio)->click();
            type("DBBetrag", QStringLiteral("1"));
            combo("CBKategorie", QString::fromUtf8(c.typedCategory));
            combo("CBBestand", QString::fromUtf8(c.typedAccount));
            w<QPushButton>("BSpeichern")->click();
            ASSERT_EQ(bookings().state(), Table::State::Browse);
            EXPECT_EQ(bookings().asString(u"Kategorie"), QString::fromUtf8(c.savedCategory));
            EXPECT_EQ(bookings().asString(u"Bestandskonto"), QString::fromUtf8(c.savedAccount));
            EXPECT_EQ(w<QComboBox>("CBKategorie")->currentText(), QString::fromUtf8(c.savedCategory));
        }
    });
    // A typed name that matches no listed name in the current list is saved as typed and appended
    // to that list. That is why "ärger" joins the expense list and "sparbuch" joins the stock
    // list, while "bank" is saved as "Bank".
    EXPECT_EQ(BookingAccounts::load(settings, List::Expense),
              QStringList({QStringLiteral("Miete"), QStringLiteral("Ärger"), QStringLiteral("ärger")}));
    EXPECT_EQ(BookingAccounts::load(settings, List::Stock), QStringList({kKasse, kBank, QStringLiteral("sparbuch")}));
}

TEST_F(BookkeepingWindowTest, InputThatCannotBeSavedIsRefusedWithAMessage)
{
    // Each case fills every required field except one and names the message that must refuse it.
    struct Case
    {
        const char *edit; // null: the stock account stays empty
        const char *text;
        QString message;
    } cases[] = {
        {nullptr, "",
         QStringLiteral("Bitte ein Bestandskonto eingeben, ansonsten kann die Buchung nicht gespeichert werden.")},
        {"DBBetrag", "12,5x",
         QStringLiteral("„12,5x“ ist kein gültiger Betrag. Bitte den Betrag ohne Währung eingeben, z. B. 1.234,50.")},
        {"DBBetrag", "12.5",
         QStringLiteral("„12.5“ ist kein gültiger Betrag. Bitte den Betrag ohne Währung eingeben, z. B. 1.234,50.")},
        {"DBDatum", "31.02.2023",
         QStringLiteral(
             "„31.02.2023“ ist kein gültiges Datum. Bitte das Datum als TT.MM.JJJJ eingeben, z. B. 24.12.2022.")},
        {"DBBuchungsnummer", "7a",
         QStringLiteral("„7a“ ist keine gültige Buchungsnummer. Bitte eine ganze Zahl eingeben.")},
    };
    run([&]() {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            // The messages are cleared per case so that each case is checked for exactly its own
            // message.
            prompts.informations.clear();
            w<QPushButton>("BNeu")->click();
            // A valid amount is typed every time. For the cases with an edit, Kasse is also
            // chosen, so only the edited field is left wrong.
            type("DBBetrag", QStringLiteral("10"));
            if (c.edit) {
                combo("CBBestand", kKasse);
                type(c.edit, QString::fromUtf8(c.text));
            }
            w<QPushButton>("BSpeichern")->click();
            // The refused booking stays in insert and is not counted as stored. The test then
            // discards it itself.
            EXPECT_EQ(prompts.informations, QStringList{c.message});
            EXPECT_EQ(bookings().state(), Table::State::Insert);
            EXPECT_EQ(bookings().recordCount(), 0);
            bookings().cancel();
        }
    });
    // No refused booking may change the Kasse balance.
    EXPECT_EQ(settings.readBalance(kKasse), 0);
}

TEST_F(BookkeepingWindowTest, ClosingWithChangesAsksAndNoPutsTheBalanceBack)
{
    // Bank starts at 100,00. Posting the expense of 30,00 lowers it to 70,00 before the window
    // opens on that booking.
    ASSERT_TRUE(settings.writeBalance(kBank, cents(10000)));
    ASSERT_TRUE(bookings().insert());
    bookings().setString(u"SollHaben", QStringLiteral("A"));
    bookings().setMoney(u"Betrag", cents(3000));
    bookings().setString(u"Bestandskonto", kBank);
    ASSERT_TRUE(bookings().post());
    ASSERT_EQ(settings.readBalance(kBank), cents(7000));
    // The answer given to the save question, whether the window must still be open, and the stored
    // amount and Bank balance afterwards.
    struct Case
    {
        Prompts::Answer answer;
        bool stillOpen;
        qint64 amount;
        qint64 balance;
    } cases[] = {
        {Prompts::Answer::Cancel, true, cents(3000), cents(7000)},
        {Prompts::Answer::No, false, cents(3000), cents(7000)},
        {Prompts::Answer::Yes, false, cents(5000), cents(5000)},
    };
    for (const Case &c : cases) {
        // One answer is queued for the one question that closing with a change raises.
        prompts.questionAnswers = {c.answer};
        bool open = false;
        run([&]() {
            // Typing 50 puts the stored booking into edit, which is what makes closing ask.
            type("DBBetrag", QStringLiteral("50"));
            EXPECT_EQ(bookings().state(), Table::State::Edit);
            window->reject();
            open = window->isVisible();
            if (open)
                bookings().cancel(); // leave without another question
        });
        EXPECT_EQ(open, c.stillOpen);
        // takeLast removes the question, so each case checks only the question it raised.
        EXPECT_EQ(prompts.questions.takeLast(), QStringLiteral("Änderungen speichern beim aktuellen Datensatz?"));
        EXPECT_EQ(bookings().state(), Table::State::Browse);
        EXPECT_EQ(bookings().asMoney(u"Betrag"), c.amount);
        EXPECT_EQ(settings.readBalance(kBank), c.balance);
    }
}

TEST_F(BookkeepingWindowTest, DeletingAsksAndTakesTheEffectOff)
{
    // A single income of 20,00 to Kasse to be deleted.
    ASSERT_TRUE(bookings().insert());
    bookings().setMoney(u"Betrag", cents(2000));
    bookings().setString(u"Bestandskonto", kKasse);
    ASSERT_TRUE(bookings().post());
    // The first confirmation is declined, so the booking must still be there. The second is
    // accepted and deletes it.
    prompts.confirmAnswers = {false, true};
    run([&]() {
        w<QPushButton>("BLoeschen")->click();
        EXPECT_EQ(bookings().recordCount(), 1);
        w<QPushButton>("BLoeschen")->click();
    });
    EXPECT_EQ(prompts.questions, QStringList(2, QStringLiteral("Möchten Sie diesen Buchungssatz wirklich löschen?")));
    EXPECT_EQ(bookings().recordCount(), 0);
    // Once the booking is deleted, its effect on Kasse is taken off and the balance is back to 0.
    EXPECT_EQ(settings.readBalance(kKasse), 0);
}

TEST_F(BookkeepingWindowTest, ATransferBookingHidesPartnerCategoryAndAccount)
{
    // Booking 1 is an ordinary booking that has a partner and an account. Booking 2 comes from the
    // transfer from Kasse to Bank.
    ASSERT_TRUE(bookings().insert());
    bookings().setString(u"Empfaenger/Absender", QStringLiteral("Anna Berg"));
    bookings().setString(u"Bestandskonto", kKasse);
    ASSERT_TRUE(bookings().post());
    QString error;
    ASSERT_TRUE(Transfers::book(
        bookings(), {kKasse, kBank, QStringLiteral("Einzahlung"), QDate(2023, 1, 1), QStringLiteral("5")}, &error));
    ASSERT_TRUE(locateNumber(2));
    run([&]() {
        // findChild is used because the fields are of different widget types. The check covers
        // each field, named in the output.
        for (const char *name : {"DBEmpfaenger", "CBKategorie", "CBBestand"})
            EXPECT_TRUE(window->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()) << name;
        EXPECT_FALSE(w<QLineEdit>("DBBuchungstext")->isHidden());
        // Moving back to an ordinary booking must show the hidden fields again.
        w<QPushButton>("BVorherige")->click();
        EXPECT_EQ(bookings().asInteger(u"Buchungsnummer"), 1);
        for (const char *name : {"DBEmpfaenger", "CBKategorie", "CBBestand"})
            EXPECT_FALSE(window->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()) << name;
    });
}

TEST_F(BookkeepingWindowTest, TheAccountWindowKeepsTheListsAndTheBookingWindowFollows)
{
    // All settings are deleted, so every list in the account window starts empty.
    ASSERT_TRUE(settings.deleteSettings());
    ASSERT_TRUE(bookings().insert());
    // The three confirmations are No and then Yes for the two stock account deletions, and Yes for
    // the expense account deletion.
    prompts.confirmAnswers = {false, true, true};
    run([&]() {
        // The zero timer fires once the account dialog's modal loop is running, that is, after
        // BBuchungskonten has opened it below.
        QTimer::singleShot(0, accounts.get(), [&]() {
            QWidget *a = accounts.get();
            EXPECT_EQ(a->windowTitle(), QStringLiteral("Buchungskonten"));
            for (const char *list : {"LBPlus", "LBMinus", "LBBestand"})
                EXPECT_EQ(w<QListWidget>(a, list)->count(), 0) << list;
            // With the edit empty, adding stores nothing at all.
            w<QPushButton>(a, "BHinzufuegenBestand")->click(); // empty edit: nothing
            EXPECT_TRUE(settings.readString(QStringLiteral("bestandskonten")).isEmpty());
            // Duplicates and names made only of spaces are added as they are. The list afterwards
            // holds Kasse, Kasse and "  " once Bank is removed.
            for (const char *name : {"Kasse", "Bank", "Kasse", "  "}) {
                type(a, "EBestand", QString::fromLatin1(name));
                w<QPushButton>(a, "BHinzufuegenBestand")->click();
            }
            EXPECT_TRUE(w<QLineEdit>(a, "EBestand")->text().isEmpty());
            QListWidget *stock = w<QListWidget>(a, "LBBestand");
            // Row 1 is Bank. The first delete is declined, and the second is confirmed.
            stock->setCurrentRow(1);
            w<QPushButton>(a, "BLoeschenBestand")->click(); // No
            w<QPushButton>(a, "BLoeschenBestand")->click(); // Yes
            // Miete is added and then deleted again, which leaves the expense list empty.
            type(a, "EMinus", QStringLiteral("Miete"));
            w<QPushButton>(a, "BHinzufuegenMinus")->click();
            w<QListWidget>(a, "LBMinus")->setCurrentRow(0);
            w<QPushButton>(a, "BLoeschenMinus")->click(); // Yes
            w<QPushButton>(a, "BSchliessen")->click();
        });
        w<QPushButton>("BBuchungskonten")->click();
        // After the dialog closes, the stock combo lists exactly the stored list.
        EXPECT_EQ(items(w<QComboBox>("CBBestand")), QStringList({kKasse, kKasse, QStringLiteral("  ")}));
    });
    EXPECT_EQ(prompts.questions,
              QStringList({QStringLiteral("Möchten Sie dieses Bestandskonto wirklich löschen?"),
                           QStringLiteral("Möchten Sie dieses Bestandskonto wirklich löschen?"),
                           QStringLiteral("Möchten Sie dieses Buchungskonto wirklich löschen?")}));
    EXPECT_EQ(BookingAccounts::load(settings, List::Stock), QStringList({kKasse, kKasse, QStringLiteral("  ")}));
    EXPECT_TRUE(BookingAccounts::load(settings, List::Expense).isEmpty());
}

TEST_F(BookkeepingWindowTest, StockAccountWindowTransfersSetsStartValuesAndRecomputesOnSchliessen)
{
    // One stock account window serves three openings. It is first opened without accounts, then
    // closed with Schliessen, then closed with reject.
    TBestandskontenF stockWindow(dm, settings, prompts, rules);
    // no stock account: the message instead of the window
    ASSERT_TRUE(BookingAccounts::store(settings, List::Stock, {}));
    bool shown = false;
    // A guard that records whether the window showed and closes it, so that openWindow cannot hang
    // if it does open.
    QTimer::singleShot(0, &stockWindow, [&]() {
        shown = stockWindow.isVisible();
        stockWindow.reject();
    });
    stockWindow.openWindow();
    QCoreApplication::processEvents(); // the guard fires here when no window was shown
    EXPECT_FALSE(shown);
    EXPECT_EQ(prompts.informations,
              QStringList{QStringLiteral("Es sind noch keine Bestandskonten bei Buchungen angelegt worden.")});
    prompts.informations.clear();

    // Kasse's balance is 100,00 and its start value is 1.234,50. The stored 0,01 below raises the
    // balance to 100,01.
    ASSERT_TRUE(BookingAccounts::store(settings, List::Stock, {kKasse, kBank}));
    ASSERT_TRUE(settings.writeBalance(kKasse, cents(10000)));
    ASSERT_TRUE(settings.writeStartValue(kKasse, cents(123450)));
    ASSERT_TRUE(bookings().insert());
    bookings().setString(u"Bestandskonto", kKasse);
    bookings().setMoney(u"Betrag", cents(1));
    ASSERT_TRUE(bookings().post()); // Kasse 100,01, booked before the window opens
    QTimer::singleShot(0, &stockWindow, [&]() {
        QWidget *s = &stockWindow;
        EXPECT_EQ(s->windowTitle(), QStringLiteral("Bestandskonten"));
        EXPECT_EQ(stockWindow.grid()->model()->rowCount(), 0); // only what is booked from now on
        // The start value is shown without a thousands separator.
        EXPECT_EQ(w<QLineEdit>(s, "EStartwert")->text(), QStringLiteral("1234,50"));
        // Both sides show Kasse's balance at first. Choosing Bank (row 1) on the receiving side
        // shows Bank's balance, which is 0,00.
        EXPECT_EQ(w<QLabel>(s, "LVonSaldo")->text(), QStringLiteral("100,01 €"));
        EXPECT_EQ(w<QLabel>(s, "LAnSaldo")->text(), QStringLiteral("100,01 €"));
        EXPECT_EQ(w<QDateEdit>(s, "DTDatum")->date(), QDate(2023, 1, 1));
        w<QListWidget>(s, "LBAn")->setCurrentRow(1);
        EXPECT_EQ(w<QLabel>(s, "LAnSaldo")->text(), QStringLiteral("0,00 €"));

        // An amount that is not valid is refused, and no booking is added: only the one earlier
        // booking is stored.
        type(s, "EBetrag", QStringLiteral("25,x"));
        w<QPushButton>(s, "BBuchen")->click();
        EXPECT_EQ(prompts.informations.takeLast(),
                  QStringLiteral("Bitte einen gültigen Betrag ohne Währung eingeben (z.B. 50,00)."));
        EXPECT_EQ(bookings().storedRowCount(), 1);

        type(s, "EBetrag", QStringLiteral("25,00"));
        type(s, "EBuchungstext", QStringLiteral("Einzahlung"));
        // One transfer adds two rows to the grid, and it moves 25,00: Kasse 100,01 − 25,00 =
        // 75,01, Bank 0,00 + 25,00 = 25,00.
        w<QPushButton>(s, "BBuchen")->click();
        EXPECT_EQ(stockWindow.grid()->model()->rowCount(), 2);
        EXPECT_EQ(w<QLabel>(s, "LVonSaldo")->text(), QStringLiteral("75,01 €"));
        EXPECT_EQ(w<QLabel>(s, "LAnSaldo")->text(), QStringLiteral("25,00 €"));

        // A start value that is not an amount is refused with the same message as the transfer
        // amount.
        type(s, "EStartwert", QStringLiteral("zehn"));
        w<QPushButton>(s, "BSpeichern")->click();
        EXPECT_EQ(prompts.informations.takeLast(),
                  QStringLiteral("Bitte einen gültigen Betrag ohne Währung eingeben (z.B. 50,00)."));
        type(s, "EStartwert", QStringLiteral("10"));
        w<QPushButton>(s, "BSpeichern")->click();
        // A saved start value is shown again with two decimals.
        EXPECT_EQ(w<QLineEdit>(s, "EStartwert")->text(), QStringLiteral("10,00"));
        EXPECT_EQ(w<QLabel>(s, "LVonSaldo")->text(), QStringLiteral("75,01 €")); // not until recomputed
        w<QPushButton>(s, "BSchliessen")->click();
    });
    // Schliessen drops the filter, recomputes every balance and reports it. Three bookings are
    // stored: the 0,01 and the two from the transfer.
    stockWindow.openWindow();
    EXPECT_FALSE(bookings().filtered());
    EXPECT_EQ(bookings().recordCount(), 3);
    EXPECT_EQ(prompts.informations, QStringList{QStringLiteral("Die Kontosalden wurden aktualisiert")});
    // The recomputed Kasse balance is the new start value 10,00 + 0,01 − 25,00, which is −14,99.
    // Bank gets the 25,00.
    EXPECT_EQ(settings.readBalance(kKasse), cents(1000 + 1 - 2500));
    EXPECT_EQ(settings.readBalance(kBank), cents(2500));

    // the frame closes without recomputing
    prompts.informations.clear();
    // A marker balance on Bank. It is still there after the window closes with reject, which shows
    // no recompute ran.
    ASSERT_TRUE(settings.writeBalance(kBank, cents(1)));
    QTimer::singleShot(0, &stockWindow, [&]() {
        // The bookings are filtered only while the window is open.
        EXPECT_TRUE(bookings().filtered());
        stockWindow.reject();
    });
    stockWindow.openWindow();
    EXPECT_FALSE(bookings().filtered());
    EXPECT_TRUE(prompts.informations.isEmpty());
    EXPECT_EQ(settings.readBalance(kBank), cents(1));
}

TEST_F(BookkeepingWindowTest, YearClosingWindowCancelsOrCloses)
{
    TBuchungAbschlF closing(dm, settings, prompts, rules);
    // Three incomes of 0,10 to Kasse give 0,30 and booking IDs up to 3.
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(bookings().insert());
        bookings().setString(u"Bestandskonto", kKasse);
        bookings().setMoney(u"Betrag", cents(10));
        ASSERT_TRUE(bookings().post());
    }
    run(&closing, [&]() {
        EXPECT_EQ(closing.windowTitle(), QStringLiteral("Jahresabschluss durchführen"));
        // Abbrechen leaves the bookings, the ID counter and the balance as they were.
        w<QPushButton>(&closing, "BAbbrechen")->click();
    });
    EXPECT_EQ(bookings().recordCount(), 3);
    EXPECT_EQ(rules.lastBuchungsID(), 3);
    EXPECT_EQ(settings.readBalance(kKasse), cents(30));

    // BJa accepts the dialog. It clears the bookings, resets the ID counter and the Kasse balance
    // to 0, and writes an XML file into the fixture directory under the expected name.
    const int result = run(&closing, [&]() { w<QPushButton>(&closing, "BJa")->click(); });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(bookings().recordCount(), 0);
    EXPECT_EQ(rules.lastBuchungsID(), 0);
    EXPECT_EQ(settings.readBalance(kKasse), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("44927,4166666667_buchung23.xml"))));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(BookkeepingWindowTest, BalanceOverviewDrawsEveryAccountOnWhite)
{
    // Only Kasse has a balance. The overview still draws four texts for the two stock accounts,
    // and the second of them is Kasse's amount.
    ASSERT_TRUE(settings.writeBalance(kKasse, cents(123450)));
    TkontosaldoF overview(settings);
    QImage shot;
    run(&overview, [&]() {
        EXPECT_EQ(overview.windowTitle(), QStringLiteral("Kontosalden"));
        // The grab is taken while the dialog is shown, so it holds the painted texts.
        shot = overview.grab().toImage();
    });
    ASSERT_EQ(overview.texts().size(), 4u);
    EXPECT_EQ(overview.texts()[1].text, QStringLiteral("1.234,50 €"));
    ASSERT_FALSE(shot.isNull());
    // The corner pixel shows that the background is painted white.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::white));
    // something dark where the first name stands
    bool ink = false;
    // The scan stops at the first pixel whose lightness is below 128 in the 60 × 20 area.
    for (int x = 30; x < 90 && !ink; ++x)
        for (int y = 50; y < 70 && !ink; ++y)
            ink = shot.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(ink);
}

TEST_F(BookkeepingWindowTest, AGridClickDoesNotDropTextThatIsNoAmountYet)
{
    // Two stored bookings of 10,00 give the grid a row to move to.
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(bookings().append());
        bookings().setString(u"Bestandskonto", kKasse);
        bookings().setMoney(u"Betrag", cents(1000));
        ASSERT_TRUE(bookings().post());
    }
    run([&]() {
        bookings().first();
        type("DBBetrag", QStringLiteral("12,5x"));
        auto *grid = w<DataGrid>("DBGrid1");
        // Selecting another row with an invalid amount is refused with one message. The record and
        // the typed text stay as they are.
        grid->selectRow(1);
        EXPECT_EQ(bookings().recNo(), 0); // stays on the booking with the typed text
        EXPECT_EQ(w<QLineEdit>("DBBetrag")->text(), QStringLiteral("12,5x"));
        ASSERT_EQ(prompts.informations.size(), 1);
        EXPECT_TRUE(prompts.informations.first().contains(QStringLiteral("„12,5x“ ist kein gültiger Betrag")));
        // Once the amount is valid, the same grid click saves it and moves on. Booking 1 then
        // holds 12,50.
        type("DBBetrag", QStringLiteral("12,50"));
        grid->selectRow(1);
        EXPECT_EQ(bookings().recNo(), 1);
    });
    ASSERT_TRUE(locateNumber(1));
    EXPECT_EQ(bookings().asMoney(u"Betrag"), cents(1250));
}

TEST_F(BookkeepingWindowTest, SpeichernAsksForWhatTheBookingLacksAndKeepsEverythingTyped)
{
    const QString noAmount =
        QStringLiteral("Bitte einen Betrag eingeben, ansonsten kann die Buchung nicht gespeichert werden.");
    const QString lodz =
        QStringLiteral("Das Zeichen „Ł“ kann nicht gespeichert werden. Bitte verwenden Sie ein anderes Zeichen.");
    // Each case leaves out one thing or types something that cannot be stored. It names the
    // message and the input that must then have the focus.
    struct Case
    {
        const char *amount; // typed into "Betrag"; empty: left empty
        const char *category;
        const char *account;
        QString message;
        const char *focus; // the input that gets the focus
    } cases[] = {
        {"", "Spende", "Kasse", noAmount, "DBBetrag"},
        {"  ", "Spende", "Kasse", noAmount, "DBBetrag"},
        {"12,50", "Spende Łódź", "Kasse", lodz, "CBKategorie"},
        {"12,50", "Spende", "Łódź", lodz, "CBBestand"},
    };
    run([&]() {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.message.toStdString() + " " + c.category + " " + c.account);
            prompts.informations.clear();
            w<QPushButton>("BNeu")->click();
            type("DBBuchungstext", QStringLiteral("Sommerfest"));
            // An empty case string leaves Betrag untouched after BNeu.
            if (*c.amount)
                type("DBBetrag", QString::fromUtf8(c.amount));
            combo("CBKategorie", QString::fromUtf8(c.category));
            combo("CBBestand", QString::fromUtf8(c.account));
            w<QPushButton>("BSpeichern")->click();
            EXPECT_EQ(prompts.informations, QStringList{c.message});
            // The focus is checked by identity. The output names the widget that has it instead.
            QWidget *focus = window->focusWidget();
            EXPECT_EQ(focus, window->findChild<QWidget *>(QString::fromLatin1(c.focus)))
                << (focus ? focus->objectName().toStdString() : "none");
            // nothing typed is lost, nothing is saved or listed
            EXPECT_EQ(bookings().state(), Table::State::Insert);
            EXPECT_EQ(bookings().recordCount(), 0);
            EXPECT_EQ(w<QLineEdit>("DBBuchungstext")->text(), QStringLiteral("Sommerfest"));
            EXPECT_EQ(w<QComboBox>("CBKategorie")->currentText(), QString::fromUtf8(c.category));
            EXPECT_EQ(w<QComboBox>("CBBestand")->currentText(), QString::fromUtf8(c.account));
            EXPECT_TRUE(w<QPushButton>("BSpeichern")->isEnabled());
            bookings().cancel();
        }
    });
    // A refused save neither adds its names to any list nor changes any balance.
    EXPECT_EQ(BookingAccounts::load(settings, List::Income), QStringList{QStringLiteral("Beiträge")});
    EXPECT_EQ(BookingAccounts::load(settings, List::Stock), QStringList({kKasse, kBank}));
    EXPECT_EQ(settings.readBalance(kKasse), 0);
}

TEST_F(BookkeepingWindowTest, EnterSavesTheBooking)
{
    run([&]() {
        // Speichern is the default button, so Return in any input presses it.
        EXPECT_TRUE(w<QPushButton>("BSpeichern")->isDefault());
        const char *inputs[] = {"DBBetrag", "DBBuchungstext", "CBBestand"};
        for (const char *input : inputs) {
            SCOPED_TRACE(input);
            w<QPushButton>("BNeu")->click();
            type("DBBetrag", QStringLiteral("5"));
            combo("CBBestand", kKasse);
            QWidget *target = window->findChild<QWidget *>(QString::fromLatin1(input));
            ASSERT_TRUE(target);
            // For a combo, the key goes to its line edit, which is where the focus sits while
            // typing.
            if (auto *box = qobject_cast<QComboBox *>(target))
                target = box->lineEdit();
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            // Return saves the booking but leaves the window open.
            EXPECT_EQ(bookings().state(), Table::State::Browse);
            EXPECT_TRUE(window->isVisible());
        }
    });
    // Three saves of 5,00 to Kasse give 15,00.
    EXPECT_EQ(bookings().recordCount(), 3);
    EXPECT_EQ(settings.readBalance(kKasse), cents(1500));
}

TEST_F(BookkeepingWindowTest, TheAccountWindowRefusesANameItCannotStore)
{
    run(accounts.get(), [&]() {
        QWidget *a = accounts.get();
        // A name with "Ł" is refused. It stays in the edit to be corrected, and the list keeps
        // only Beiträge.
        type(a, "EPlus", QStringLiteral("Spende Łódź"));
        w<QPushButton>(a, "BHinzufuegenPlus")->click();
        EXPECT_EQ(prompts.informations,
                  QStringList{QStringLiteral(
                      "Das Zeichen „Ł“ kann nicht gespeichert werden. Bitte verwenden Sie ein anderes Zeichen.")});
        EXPECT_EQ(w<QLineEdit>(a, "EPlus")->text(), QStringLiteral("Spende Łódź")); // to be corrected
        EXPECT_EQ(w<QListWidget>(a, "LBPlus")->count(), 1);
        // A name with "Œ" is accepted. The edit is cleared, and the name is appended to the income
        // list.
        type(a, "EPlus", QStringLiteral("Spende Œ"));
        w<QPushButton>(a, "BHinzufuegenPlus")->click();
        EXPECT_TRUE(w<QLineEdit>(a, "EPlus")->text().isEmpty());
    });
    EXPECT_EQ(BookingAccounts::load(settings, List::Income),
              QStringList({QStringLiteral("Beiträge"), QStringLiteral("Spende Œ")}));
    // Only the one refusal produced a message.
    EXPECT_EQ(prompts.informations.size(), 1);
}

TEST_F(BookkeepingWindowTest, TheBalanceOverviewClosesWithSchliessenOrEscape)
{
    // The same dialog is opened twice, once closed with the button and once with Escape.
    TkontosaldoF overview(settings);
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Schließen");
        bool closed = false;
        QTimer::singleShot(0, &overview, [&]() {
            auto *schliessen = w<QPushButton>(&overview, "BSchliessen");
            // Without the button, the dialog is rejected so that exec returns and closed stays
            // false.
            if (!schliessen) {
                overview.reject();
                return;
            }
            EXPECT_EQ(schliessen->text(), QStringLiteral("Schließen"));
            EXPECT_TRUE(schliessen->isVisible());
            if (escape)
                QTest::keyClick(&overview, Qt::Key_Escape);
            else
                schliessen->click();
            // If the dialog is still open, it is rejected so that exec returns and the test fails
            // instead of hanging.
            closed = !overview.isVisible();
            if (!closed)
                overview.reject();
        });
        overview.exec();
        EXPECT_TRUE(closed);
    }
}

TEST_F(BookkeepingWindowTest, TheArrearsWindowClosesWithSchliessenOrEscapeAndDropsItsFilter)
{
    // Default member columns are all the arrears window is given here.
    MemberColumns columns;
    TBeitragssaumF arrears(dm, settings, columns, prompts);
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Schließen");
        bool closed = false;
        QTimer::singleShot(0, &arrears, [&]() {
            auto *schliessen = w<QPushButton>(&arrears, "BSchliessen");
            if (!schliessen) {
                arrears.reject();
                return;
            }
            EXPECT_EQ(schliessen->text(), QStringLiteral("Schließen"));
            EXPECT_TRUE(schliessen->isVisible());
            // While the arrears window is open, the member table is filtered. Both ways of closing
            // must drop that filter.
            EXPECT_TRUE(dm.ClientDataSet1->filtered());
            if (escape)
                QTest::keyClick(&arrears, Qt::Key_Escape);
            else
                schliessen->click();
            closed = !arrears.isVisible();
            if (!closed)
                arrears.reject();
        });
        arrears.exec();
        EXPECT_TRUE(closed);
        EXPECT_FALSE(dm.ClientDataSet1->filtered());
    }
}

TEST_F(BookkeepingWindowTest, TheTransferInputsShowATypicalAmountAndTextWhole)
{
    TBestandskontenF stockWindow(dm, settings, prompts, rules);
    run(&stockWindow, [&]() {
        QWidget *s = &stockWindow;
        // Typical contents for the two transfer inputs: a large amount and a long booking text.
        const struct
        {
            const char *edit;
            QString typical;
        } cases[] = {{"EBetrag", QStringLiteral("1.234.567,89")},
                     {"EBuchungstext", QStringLiteral("Beitragszahlung 2 - 2022")}};
        for (const auto &c : cases) {
            QLineEdit *edit = w<QLineEdit>(s, c.edit);
            const QFontMetrics fm = edit->fontMetrics();
            // Each edit must be at least as wide as its typical text in its own font, plus two
            // average characters of room.
            EXPECT_GE(edit->width(), fm.horizontalAdvance(c.typical) + 2 * fm.averageCharWidth()) << c.edit;
        }
    });
}
