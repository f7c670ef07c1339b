// The member window driven offscreen on a real data module.
#include "ClubFixture.h"
#include "Printers.h"
#include "WindowDriver.h"
#include "core/Clock.h"
#include "core/Datapacket.h"
#include "core/MemberColumns.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"
#include "ui/TDatenEingebenF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture that opens the member window on the club data module from ClubData; each test adds its
// own members, payments or classes before calling run.
class MemberWindowTest : public ::testing::Test, protected ClubData
{
protected:
    // The fixture's time is 15 Aug 2022 09:00, which is why new members show "15.08.2022" as entry
    // date and a 1970 birth date gives a 52nd birthday jubilee.
    MemberWindowTest() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(9, 0)))
    {
        // The window is built on the fixture's data module, settings and prompts plus the columns
        // member, so all of them must outlive it.
        window = std::make_unique<TDatenEingebenF>(dm, settings, prompts, columns);
    }
    // Destroys the window first, while the data module, settings, prompts and columns it was given
    // still exist.
    ~MemberWindowTest() override { window.reset(); }

    // Looks up a named child widget of the window with the requested widget type.
    template<typename T> T *w(const char *name) const { return Drive::child<T>(window.get(), name); }
    // Enters text into the named line edit through the driver, as a user typing would.
    void type(const char *edit, const QString &text) { Drive::type(w<QLineEdit>(edit), text); }
    // Inserts and posts a complete member in browse state; an ASSERT failure here only returns
    // from this helper, not from the calling test.
    void addMember(int id, const QString &vorname, const QString &nachname)
    {
        Table &m = *dm.ClientDataSet1;
        ASSERT_TRUE(m.insert());
        m.setInteger(u"ID", id);
        m.setString(u"Vorname", vorname);
        m.setString(u"Nachname", nachname);
        ASSERT_TRUE(m.post());
    }
    // Runs body while the window is open modally, then returns.
    int run(const std::function<void()> &body) { return Drive::run(window.get(), body); }

    // Declared before window, so it is destroyed after it.
    MemberColumns columns;
    std::unique_ptr<TDatenEingebenF> window;
};

} // namespace

// The window opens on a freshly inserted record, which it fills with the first free ID 1 and
// today's entry date, then saves, reopens and deletes it.
TEST_F(MemberWindowTest, EnterSaveReopenAndDeleteAMember)
{
    Table &m = *dm.ClientDataSet1;
    ASSERT_TRUE(m.insert()); // what "Neu" in the main window does
    run([&]() {
        EXPECT_EQ(w<QLineEdit>("EID")->text(), QStringLiteral("1"));
        EXPECT_EQ(w<QLineEdit>("EEintritt")->text(), QStringLiteral("15.08.2022"));
        EXPECT_TRUE(w<QPushButton>("BSpeichern")->isEnabled());
        type("EVorname", QStringLiteral("Jürgen"));
        type("ENachname", QStringLiteral("Weiß"));
        type("EGeburtsdatum", QStringLiteral("3.3.1970"));
        w<QComboBox>("CBAnrede")->setEditText(QStringLiteral("Dr."));
        w<QPushButton>("BSpeichern")->click();
        // After a successful save nothing is pending, so the save button is disabled again.
        EXPECT_FALSE(w<QPushButton>("BSpeichern")->isEnabled());
    });
    EXPECT_EQ(m.state(), Table::State::Browse);
    ASSERT_EQ(m.recordCount(), 1);
    EXPECT_EQ(m.asString(u"Nachname"), QStringLiteral("Weiß"));
    EXPECT_EQ(m.asDate(u"Geburtsdatum"), QDate(1970, 3, 3));
    // The jubilee is derived on save from the birth date and the fixture's year: 2022 - 1970 = 52.
    EXPECT_EQ(m.asString(u"Jubilaeum"), QStringLiteral("52-jährigen Geburtstag"));
    // A salutation typed into the combo box is added to the stored salutation list by the save.
    EXPECT_TRUE(settings.anrede().contains(QStringLiteral("Dr.")));

    // reopened on the stored member; delete asks by name
    prompts.confirmAnswers = {false, true};
    // Reopened without an insert, the window shows the record at the cursor.
    run([&]() {
        EXPECT_EQ(w<QLineEdit>("ENachname")->text(), QStringLiteral("Weiß"));
        w<QPushButton>("BLoeschen")->click();
        EXPECT_EQ(m.recordCount(), 1);
        w<QPushButton>("BLoeschen")->click();
    });
    // Both clicks ask the same question, built from first and last name.
    EXPECT_EQ(prompts.questions,
              QStringList({QStringLiteral("Mitglied Jürgen Weiß wirklich löschen?"),
                           QStringLiteral("Mitglied Jürgen Weiß wirklich löschen?")}));
    EXPECT_EQ(m.recordCount(), 0);
}

// Closing with a pending edit asks whether to save; Cancel keeps the window open, No discards and
// Yes stores the change.
TEST_F(MemberWindowTest, ClosingWithChangesAsksAndEachAnswerDoesItsPart)
{
    Table &m = *dm.ClientDataSet1;
    addMember(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    struct Case
    {
        // Queued as the single answer to the save question for this case.
        Prompts::Answer answer;
        // Whether the window must still be visible after reject.
        bool stillOpen;
        // The last name expected in the table after the window is gone.
        const char *stored;
    } cases[] = {
        {Prompts::Answer::Cancel, true, "Berg"},
        {Prompts::Answer::No, false, "Berg"},
        {Prompts::Answer::Yes, false, "Bergmann"},
    };
    // Every case starts on the same stored member, because the earlier cases either cancel or
    // discard and only the last one stores "Bergmann".
    for (const Case &c : cases) {
        prompts.questionAnswers = {c.answer};
        bool open = false;
        run([&]() {
            type("ENachname", QStringLiteral("Bergmann"));
            // Closes as Escape would, which triggers the save question since the typed name is
            // pending.
            window->reject();
            open = window->isVisible();
            // On Cancel the window stays open, so the test drops the pending edit itself so that
            // the record is back in browse state for the next case.
            if (open) {
                EXPECT_EQ(m.state(), Table::State::Edit); // the edit is still pending
                m.cancel();
            }
        });
        EXPECT_EQ(prompts.questions.last(), QStringLiteral("Änderungen speichern beim aktuellen Datensatz?"));
        EXPECT_EQ(open, c.stillOpen);
        EXPECT_EQ(m.asString(u"Nachname"), QString::fromLatin1(c.stored));
        EXPECT_EQ(m.state(), Table::State::Browse);
    }
    // without changes the window closes without asking
    prompts.questions.clear();
    // An empty body opens and closes the window with no pending change.
    run([]() {});
    EXPECT_TRUE(prompts.questions.isEmpty());
}

// A refused save must keep the record in insert state and every typed value in the form.
TEST_F(MemberWindowTest, BadInputIsRefusedAndNothingIsLost)
{
    Table &m = *dm.ClientDataSet1;
    addMember(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    addMember(2, QStringLiteral("Bernd"), QStringLiteral("Meier"));
    ASSERT_TRUE(m.insert());
    // Queued in case closing the window asks about pending changes.
    prompts.questionAnswers = {Prompts::Answer::Cancel};
    run([&]() {
        type("ENachname", QStringLiteral("Neu"));
        // 31 February does not exist, so the save must refuse it rather than roll it over into
        // March.
        type("EGeburtsdatum", QStringLiteral("31.02.1990"));
        w<QPushButton>("BSpeichern")->click();
        ASSERT_FALSE(prompts.informations.isEmpty());
        EXPECT_TRUE(prompts.informations.last().contains(QStringLiteral("„31.02.1990“ ist kein gültiges Datum")))
            << prompts.informations.last().toStdString();
        EXPECT_EQ(m.state(), Table::State::Insert);
        EXPECT_EQ(w<QLineEdit>("EGeburtsdatum")->text(), QStringLiteral("31.02.1990"));
        type("EGeburtsdatum", QStringLiteral("28.02.1990"));
        // IDs 1 and 2 are in use, so the message must name 3 as the next free number.
        type("EID", QStringLiteral("2")); // taken
        w<QPushButton>("BSpeichern")->click();
        EXPECT_TRUE(prompts.informations.last().endsWith(QStringLiteral("Nächste freie Nummer ist 3.")));
        EXPECT_EQ(m.state(), Table::State::Insert);
        EXPECT_EQ(w<QLineEdit>("ENachname")->text(), QStringLiteral("Neu"));
        type("EID", QStringLiteral("3"));
        w<QPushButton>("BSpeichern")->click();
        // With a valid date and a free ID the insert is posted.
        EXPECT_EQ(m.state(), Table::State::Browse);
    });
    // The two added members plus the new one.
    EXPECT_EQ(m.recordCount(), 3);

    // searching a number with text
    run([&]() {
        w<QComboBox>("CBSuchfeld")->setEditText(QStringLiteral("ID"));
        // The ID field is numeric, so a word cannot be searched there and is reported as an error.
        w<QLineEdit>("ESuche")->setText(QStringLiteral("zwei"));
        w<QPushButton>("BFinden")->click();
    });
    ASSERT_FALSE(prompts.errors.isEmpty());
    EXPECT_TRUE(prompts.errors.last().contains(QStringLiteral("„zwei“ ist keine gültige Mitgliedsnummer")));
}

TEST_F(MemberWindowTest, FindMatchesTheChosenFieldExactly)
{
    Table &m = *dm.ClientDataSet1;
    addMember(1, QStringLiteral("Anna"), QStringLiteral("Meier"));
    addMember(2, QStringLiteral("Bernd"), QStringLiteral("Schulz"));
    // Gives member 2 a value in a non-name field so that a search on that field can be checked.
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(2)}));
    ASSERT_TRUE(m.edit());
    m.setString(u"Sonstiges2", QStringLiteral("Tenor"));
    ASSERT_TRUE(m.post());
    // chooser names the field to search, text is what is looked for, found is the expected result,
    // and id the member the cursor must end on.
    struct Case
    {
        const char *chooser;
        const char *text;
        bool found;
        int id;
    } cases[] = {
        {"Nachname", "Meier", true, 1},   {"Nachname", "meier", false, 2}, {"Nachname", "Mei", false, 2},
        {"Sonstiges2", "Tenor", true, 2}, {"Name", "Meier", false, 2},     {"ID", "1", true, 1},
        {"Vorname", "", false, 2},
    };
    // Each search starts from member 2, so a failed search must leave the cursor there, which is
    // why the cases that find nothing expect 2.
    for (const Case &c : cases) {
        ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(2)}));
        QString error;
        EXPECT_EQ(TDatenEingebenF::find(m, QString::fromLatin1(c.chooser), QString::fromLatin1(c.text), &error),
                  c.found)
            << c.chooser << " " << c.text;
        EXPECT_EQ(m.asInteger(u"ID"), c.id) << c.chooser << " " << c.text;
        // Even a failed search with an unknown field or empty text reports no error here.
        EXPECT_TRUE(error.isEmpty());
    }
}

// The postal code look-up always refreshes the town list but writes the town only into an empty
// field.
TEST_F(MemberWindowTest, PostalCodeFillsTheTownOnlyWhenEmpty)
{
    Table &m = *dm.ClientDataSet1;
    ASSERT_TRUE(m.insert());
    // Answers No to the save question asked on close, discarding the inserted record.
    prompts.questionAnswers = {Prompts::Answer::No};
    run([&]() {
        type("EPLZ", QStringLiteral("01067"));
        // Called directly, with the same effect as leaving the postal code field.
        window->lookUpTown();
        QComboBox *ort = w<QComboBox>("CBOrt");
        EXPECT_GT(ort->count(), 1); // several towns share this code
        EXPECT_EQ(ort->itemText(0), QStringLiteral("Dresden"));
        EXPECT_EQ(m.asString(u"Ort"), QStringLiteral("Dresden"));
        // Fills the town with text not in the list, so the next look-up must not replace it.
        ort->setEditText(QStringLiteral("Dresden Neustadt"));
        type("EPLZ", QStringLiteral("80331"));
        window->lookUpTown();
        EXPECT_EQ(m.asString(u"Ort"), QStringLiteral("Dresden Neustadt")); // a filled town stays
        // The list now holds the towns for the new code even though the field kept its text.
        EXPECT_EQ(ort->itemText(0), QString::fromUtf8("München"));
        type("EPLZ", QStringLiteral("00000"));
        window->lookUpTown();
        // An unknown code empties the list without touching the stored town.
        EXPECT_EQ(ort->count(), 0);
        EXPECT_EQ(m.asString(u"Ort"), QStringLiteral("Dresden Neustadt"));
        type("EPLZ", QStringLiteral("0'1"));
        // The look-up runs with the typed code as its value, so a quote character must not fail or
        // be misread.
        window->lookUpTown(); // an apostrophe does not break the look-up
        EXPECT_EQ(ort->count(), 0);
    });
}

// Entering the account holder field fills in the member's first and last name, replacing the
// stored holder, and puts the record into edit state.
TEST_F(MemberWindowTest, EnteringTheAccountHolderFillsInTheMembersName)
{
    Table &m = *dm.ClientDataSet1;
    addMember(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    ASSERT_TRUE(m.edit());
    m.setString(u"Kontoinhaber", QStringLiteral("Karl Berg"));
    ASSERT_TRUE(m.post());
    // Answers Yes to the save question on close, so the filled-in name is stored.
    prompts.questionAnswers = {Prompts::Answer::Yes};
    run([&]() {
        // The account holder field is on the second tab, which must be current for it to take
        // focus.
        window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        QLineEdit *holder = w<QLineEdit>("EKontoinhaber");
        holder->setFocus();
        // Lets the focus-in event reach the field before its result is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(m.state(), Table::State::Edit);
        EXPECT_EQ(holder->text(), QStringLiteral("Anna Berg"));
    });
    EXPECT_EQ(prompts.questions.last(), QStringLiteral("Änderungen speichern beim aktuellen Datensatz?"));
    EXPECT_EQ(m.asString(u"Kontoinhaber"), QStringLiteral("Anna Berg"));
}

// Without contribution classes a hint is shown and the class list is empty; with classes, the
// chosen class shows its amount, and the paid periods decide whether booking is suggested.
TEST_F(MemberWindowTest, ClassListAmountHintAndPaidPeriods)
{
    Table &classes = *dm.DataSetBeitragsklassen;
    Table &m = *dm.ClientDataSet1;
    addMember(17, QStringLiteral("Anna"), QStringLiteral("Berg"));
    run([&]() {
        EXPECT_FALSE(w<QLabel>("LHinweisKlasse")->isHidden());
        EXPECT_EQ(w<QComboBox>("CBBeitragsklasse")->count(), 0);
    });
    // Amounts are in ten-thousandths of a euro: 125000 shows as 12,50 € and 12345000 as 1234,50 €.
    for (auto [name, amount] : {std::pair{"Gold", 125000}, std::pair{"Bronze", 12345000}}) {
        ASSERT_TRUE(classes.append());
        classes.setString(u"Name", QString::fromLatin1(name));
        classes.setMoney(u"Beitrag", amount);
        ASSERT_TRUE(classes.post());
    }
    Table &p = *dm.ClientDataBetrag2;
    // Yearly payments for member 17, with month and quarter left at 0, for 2021 and 2022.
    for (int year : {2021, 2022}) {
        ASSERT_TRUE(p.append());
        p.setInteger(u"Mitgliedsnummer", 17);
        p.setInteger(u"Jahr", year);
        p.setInteger(u"Monat", 0);
        p.setInteger(u"Quartal", 0);
        ASSERT_TRUE(p.post());
    }
    // With this payment period setting the 2022 record counts as paid for the fixture's year.
    settings.setZahlungszeitraum(2);
    QString booked;
    // Catches the entry the window hands on when a contribution is booked, instead of booking it.
    window->bookContribution = [&](const QString &entry) { booked = entry; };
    // The class choice is a pending change, so closing asks, and Yes stores it.
    prompts.questionAnswers = {Prompts::Answer::Yes};
    run([&]() {
        EXPECT_TRUE(w<QLabel>("LHinweisKlasse")->isHidden());
        QComboBox *klasse = w<QComboBox>("CBBeitragsklasse");
        // The list is sorted by name, so Bronze comes before Gold although it was appended later.
        EXPECT_EQ(klasse->itemText(0), QStringLiteral("Bronze")); // sorted
        klasse->setEditText(QStringLiteral("Gold"));
        EXPECT_EQ(w<QLabel>("LBetrag")->text(), QStringLiteral("12,50 €"));
        klasse->setEditText(QStringLiteral("Bronze"));
        EXPECT_EQ(w<QLabel>("LBetrag")->text(), QStringLiteral("1234,50 €"));
        // A name not in the list leaves the amount empty.
        klasse->setEditText(QStringLiteral("Platin"));
        EXPECT_TRUE(w<QLabel>("LBetrag")->text().isEmpty());
        // Ends on Gold so that this is the class stored on close.
        klasse->setEditText(QStringLiteral("Gold"));
        QListWidget *paid = w<QListWidget>("LBBezahlt");
        ASSERT_EQ(paid->count(), 2);
        EXPECT_EQ(paid->item(0)->text(), QStringLiteral("2021"));
        EXPECT_EQ(paid->item(1)->text(), QStringLiteral("2022"));
        EXPECT_FALSE(window->beitragBuchenWanted()); // paid for this year
    });
    // The class is stored by name in the Betrag field.
    EXPECT_EQ(m.asString(u"Betrag"), QStringLiteral("Gold"));

    // With period setting 0 the same payments no longer cover the current period, so booking is
    // wanted.
    settings.setZahlungszeitraum(0);
    run([&]() {
        EXPECT_TRUE(window->beitragBuchenWanted());
        w<QPushButton>("BBeitragBuchen")->click();
    });
    // The booked entry is the member number, a dash and the full name, including the double space
    // the window produces.
    EXPECT_EQ(booked, QStringLiteral("17 -  Anna Berg"));
}

// Moving with the navigator buttons must reload the paid period list for the member now current.
TEST_F(MemberWindowTest, TheNavigatorRefreshesThePaidPeriods)
{
    addMember(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    addMember(2, QStringLiteral("Bernd"), QStringLiteral("Meier"));
    Table &p = *dm.ClientDataBetrag2;
    ASSERT_TRUE(p.append());
    p.setInteger(u"Mitgliedsnummer", 2);
    p.setInteger(u"Jahr", 2022);
    // A monthly payment, shown as month and year.
    p.setInteger(u"Monat", 3);
    p.setInteger(u"Quartal", 0);
    ASSERT_TRUE(p.post());
    // Starts on member 1, who has no payments.
    dm.ClientDataSet1->first();
    run([&]() {
        QListWidget *paid = w<QListWidget>("LBBezahlt");
        EXPECT_EQ(paid->count(), 0);
        w<QPushButton>("BNaechstes")->click();
        EXPECT_EQ(dm.ClientDataSet1->asInteger(u"ID"), 2);
        ASSERT_EQ(paid->count(), 1);
        EXPECT_EQ(paid->item(0)->text(), QStringLiteral("3 - 2022"));
        w<QPushButton>("BVorheriges")->click();
        EXPECT_EQ(paid->count(), 0);
    });
}

// Each click on Neu must show the new record's values at once, not those of the record before it.
TEST_F(MemberWindowTest, NeuShowsTheNewRecordAtOnceEveryTime)
{
    Table &m = *dm.ClientDataSet1;
    addMember(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    // Gives member 1 a street and birth date so that leftovers from it in a new record would show.
    ASSERT_TRUE(m.edit());
    m.setString(u"Strasse", QStringLiteral("Hauptstraße 1"));
    m.setDate(u"Geburtsdatum", QDate(1970, 3, 3));
    ASSERT_TRUE(m.post());
    struct Entry
    {
        const char *vorname, *nachname;
        int id;
    } entries[] = {{"Carl", "Dorn", 2}, {"Eva", "Fink", 3}, {"Gerd", "Hahn", 4}};
    // Neu is clicked here inside the window, unlike the insert before run in the first test.
    run([&]() {
        EXPECT_EQ(w<QLineEdit>("EStrasse")->text(), QStringLiteral("Hauptstraße 1"));
        for (const Entry &e : entries) {
            SCOPED_TRACE(e.nachname);
            w<QPushButton>("BNeu")->click();
            EXPECT_EQ(m.state(), Table::State::Insert);
            // the form shows the new record, not the one before it
            EXPECT_EQ(w<QLineEdit>("EID")->text(), QString::number(e.id));
            EXPECT_EQ(w<QLineEdit>("EEintritt")->text(), QStringLiteral("15.08.2022"));
            for (const char *empty : {"EVorname", "ENachname", "EStrasse", "EGeburtsdatum"})
                EXPECT_TRUE(w<QLineEdit>(empty)->text().isEmpty()) << empty;
            EXPECT_TRUE(w<QPushButton>("BSpeichern")->isEnabled());
            // A new member has no paid periods, so the list of the previous member must be
            // cleared.
            EXPECT_TRUE(w<QListWidget>("LBBezahlt")->count() == 0);
            type("EVorname", QString::fromLatin1(e.vorname));
            type("ENachname", QString::fromLatin1(e.nachname));
            w<QPushButton>("BSpeichern")->click();
            EXPECT_EQ(m.state(), Table::State::Browse);
            // The ID shown after saving must still be that of the saved record.
            EXPECT_EQ(w<QLineEdit>("EID")->text(), QString::number(e.id));
        }
    });
    ASSERT_EQ(m.recordCount(), 4);
    // Sorted by ID so the records can be checked in the order they were created.
    m.setIndexFieldNames(QStringLiteral("ID"));
    m.first();
    EXPECT_EQ(m.asInteger(u"ID"), 1);
    EXPECT_EQ(m.asString(u"Nachname"), QStringLiteral("Berg"));
    EXPECT_EQ(m.asString(u"Strasse"), QStringLiteral("Hauptstraße 1"));
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.nachname);
        m.next();
        EXPECT_EQ(m.asInteger(u"ID"), e.id);
        EXPECT_EQ(m.asString(u"Vorname"), QString::fromLatin1(e.vorname));
        EXPECT_EQ(m.asString(u"Nachname"), QString::fromLatin1(e.nachname));
        EXPECT_EQ(m.asDate(u"EintrittDatum"), QDate(2022, 8, 15));
        // The new records must not have copied the street or birth date of member 1.
        EXPECT_TRUE(m.isNull(u"Strasse"));
        EXPECT_TRUE(m.isNull(u"Geburtsdatum"));
    }
    // The rules must have recorded the highest ID handed out.
    EXPECT_EQ(rules.lastMitgliedsID(), 4);
}

// Save is the default button, so Return saves whatever field has focus without closing the window.
TEST_F(MemberWindowTest, EnterSavesWhatWasTypedAndKeepsTheWindowOpen)
{
    Table &m = *dm.ClientDataSet1;
    addMember(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    addMember(2, QStringLiteral("Bernd"), QStringLiteral("Meier"));
    m.first();
    run([&]() {
        EXPECT_TRUE(w<QPushButton>("BSpeichern")->isDefault());
        QLineEdit *nachname = w<QLineEdit>("ENachname");
        nachname->setFocus();
        // Moves the cursor to the end so the typed text is appended, giving "Bergmann".
        nachname->end(false);
        QTest::keyClicks(nachname, QStringLiteral("mann"));
        EXPECT_EQ(m.state(), Table::State::Edit);
        QTest::keyClick(nachname, Qt::Key_Return);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(m.state(), Table::State::Browse);
        EXPECT_EQ(m.asString(u"Nachname"), QStringLiteral("Bergmann"));
        EXPECT_FALSE(w<QPushButton>("BSpeichern")->isEnabled());

        // nothing pending: Enter does nothing at all
        QTest::keyClick(nachname, Qt::Key_Enter);
        EXPECT_TRUE(window->isVisible());

        // a date not yet valid is reported, not dropped
        QLineEdit *geburt = w<QLineEdit>("EGeburtsdatum");
        geburt->setFocus();
        // Three digits of year are not yet a valid date; the save must report it and keep the text
        // so typing can go on.
        QTest::keyClicks(geburt, QStringLiteral("3.3.197"));
        QTest::keyClick(geburt, Qt::Key_Return);
        EXPECT_TRUE(window->isVisible());
        ASSERT_FALSE(prompts.informations.isEmpty());
        EXPECT_TRUE(prompts.informations.last().contains(QStringLiteral("„3.3.197“ ist kein gültiges Datum")));
        // Appending the last digit makes "3.3.1970", which is then saved.
        QTest::keyClicks(geburt, QStringLiteral("0"));
        QTest::keyClick(geburt, Qt::Key_Return);
        EXPECT_EQ(m.state(), Table::State::Browse);
        EXPECT_EQ(m.asDate(u"Geburtsdatum"), QDate(1970, 3, 3));

        // and in the editable lists; a salutation typed there is learnt by the save, not by the list
        for (const char *combo : {"CBAnrede", "CBBeitragsklasse", "CBOrt"}) {
            SCOPED_TRACE(combo);
            QLineEdit *edit = w<QComboBox>(combo)->lineEdit();
            // combo[2] is the third letter of the name: 'B' in "CBBeitragsklasse" picks tab 1,
            // while "CBAnrede" and "CBOrt" are on tab 0.
            window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(combo[2] == 'B' ? 1 : 0);
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("X"));
            EXPECT_EQ(m.state(), Table::State::Edit);
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(m.state(), Table::State::Browse);
        }
        EXPECT_EQ(m.asString(u"Anrede"), QStringLiteral("X"));
        // Exactly one "X" in the settings shows the salutation was not learnt twice.
        EXPECT_EQ(settings.anrede().count(QStringLiteral("X")), 1);

        // Enter in the search field finds and saves nothing
        const int before = prompts.informations.size() + prompts.errors.size();
        w<QComboBox>("CBSuchfeld")->setEditText(QStringLiteral("ID"));
        QLineEdit *search = w<QLineEdit>("ESuche");
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("2"));
        // Enter in the search field searches instead of saving and moves the cursor to member 2.
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(m.asInteger(u"ID"), 2);
        EXPECT_EQ(w<QLineEdit>("ENachname")->text(), QStringLiteral("Meier"));
        EXPECT_EQ(m.state(), Table::State::Browse);
        EXPECT_EQ(prompts.informations.size() + prompts.errors.size(), before);
    });
    // Neither the saves nor the search added a record.
    EXPECT_EQ(m.recordCount(), 2);
}

// A two- or three-digit year is not widened to a full one; the save is refused with a message
// asking for TT.MM.JJJJ.
TEST_F(MemberWindowTest, DatesWithAShortYearAreRefused)
{
    Table &m = *dm.ClientDataSet1;
    addMember(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    m.first();
    // Answers No to the save question on close, so the edit is discarded.
    prompts.questionAnswers = {Prompts::Answer::No};
    run([&]() {
        for (const char *shortYear : {"1.1.70", "01.01.70", "1.1.970"}) {
            SCOPED_TRACE(shortYear);
            type("EGeburtsdatum", QString::fromLatin1(shortYear));
            w<QPushButton>("BSpeichern")->click();
            ASSERT_FALSE(prompts.informations.isEmpty());
            EXPECT_EQ(prompts.informations.last(),
                      QStringLiteral(
                          "„%1“ ist kein gültiges Datum. Bitte das Datum als TT.MM.JJJJ eingeben, z. B. 24.12.1970.")
                          .arg(QString::fromLatin1(shortYear)));
            // The record stays in edit state after the refused save, and the typed text stays in
            // the field.
            EXPECT_TRUE(m.isEditing());
            EXPECT_EQ(w<QLineEdit>("EGeburtsdatum")->text(), QString::fromLatin1(shortYear));
            EXPECT_TRUE(m.isNull(u"Geburtsdatum"));
        }
    });
    // After the discarding close the birth date is still empty.
    EXPECT_TRUE(m.isNull(u"Geburtsdatum"));
}

// While hidden the window ignores cursor moves; showing it loads the current record, and while
// shown it follows each move.
TEST_F(MemberWindowTest, AHiddenWindowFollowsTheCursorOnlyWhenShown)
{
    Table &m = *dm.ClientDataSet1;
    addMember(1, QStringLiteral("Anna"), QStringLiteral("Berg"));
    addMember(2, QStringLiteral("Bernd"), QStringLiteral("Meier"));
    QLineEdit *vorname = w<QLineEdit>("EVorname");
    // Moves the cursor several times while the window is hidden, and none of these moves may load
    // the form.
    m.first();
    m.next();
    m.first();
    EXPECT_TRUE(vorname->text().isEmpty()) << "not loaded while hidden";
    run([&]() { EXPECT_EQ(vorname->text(), QStringLiteral("Anna")); });
    m.next();
    // The form still shows the member loaded on the last showing, not the one now at the cursor.
    EXPECT_EQ(vorname->text(), QStringLiteral("Anna")) << "not loaded while hidden";
    run([&]() {
        EXPECT_EQ(vorname->text(), QStringLiteral("Bernd"));
        m.first(); // while shown it follows
        EXPECT_EQ(vorname->text(), QStringLiteral("Anna"));
    });
}
