// The record binder on a small table of its own, without any window of the program.
#include "ScriptedPrompts.h"
#include "WindowDriver.h"
#include "core/Table.h"
#include "ui/RecordBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Kind = RecordBinder::Kind;

// The fixture builds a six-field table, a window with two tab pages holding one input per field,
// and a binder that reports through scripted prompts, so no window of the program is needed.
class RecordBinderTest : public ::testing::Test
{
protected:
    RecordBinderTest() : table(QStringLiteral("t"))
    {
        // Name is declared with a length of 10, and the binder carries that limit over as the line
        // edit's maxLength, as the first test checks.
        table.setFields({FieldDef::string(QStringLiteral("Name"), 10), FieldDef::integer(QStringLiteral("Nr")),
                         FieldDef::date(QStringLiteral("Datum")), FieldDef::currency(QStringLiteral("Betrag")),
                         FieldDef::string(QStringLiteral("Art"), 10), FieldDef::boolean(QStringLiteral("Aktiv"))});
        // The table is opened before any record is appended or any binding is loaded.
        table.open();
        // two pages, so that a field on the second one must be brought to the front
        auto *tabs = new QTabWidget(&window);
        auto *first = new QWidget(tabs);
        auto *second = new QWidget(tabs);
        tabs->addTab(first, QStringLiteral("Eins"));
        tabs->addTab(second, QStringLiteral("Zwei"));
        this->tabs = tabs;
        // Name, number and date sit on the first page; amount, choice and check box sit on the
        // second, which the invalid-input test relies on.
        name = new QLineEdit(first);
        number = new QLineEdit(first);
        date = new QLineEdit(first);
        amount = new QLineEdit(second);
        kind = new QComboBox(second);
        // The choices are empty, A and B, so the record's value Z (set in addRecord) is one the
        // combo box does not list.
        kind->addItems({QString(), QStringLiteral("A"), QStringLiteral("B")});
        active = new QCheckBox(second);
        auto *firstLayout = new QVBoxLayout(first);
        for (QWidget *w : std::initializer_list<QWidget *>{name, number, date})
            firstLayout->addWidget(w);
        auto *secondLayout = new QVBoxLayout(second);
        for (QWidget *w : std::initializer_list<QWidget *>{amount, kind, active})
            secondLayout->addWidget(w);
        (new QVBoxLayout(&window))->addWidget(tabs);
        // Name and Aktiv are bound without a kind; Nr gets its own message template, where %1
        // receives the typed text, as in „12a“ ist keine Nummer.
        binder.bind(name, QStringLiteral("Name"));
        binder.bind(number, QStringLiteral("Nr"), Kind::Integer, QStringLiteral("„%1“ ist keine Nummer."));
        // Date and money rely on the binder's own messages, which the invalid-input cases spell
        // out in full.
        binder.bind(date, QStringLiteral("Datum"), Kind::Date);
        binder.bind(amount, QStringLiteral("Betrag"), Kind::Money);
        binder.bind(kind, QStringLiteral("Art"), Kind::Choice);
        binder.bind(active, QStringLiteral("Aktiv"));
        // The window is shown so that tab switching and focus can be observed.
        window.show();
    }

    // Appends and posts one record; an ASSERT failing here returns only from this helper, so
    // callers continue regardless.
    void addRecord()
    {
        ASSERT_TRUE(table.append());
        table.setString(u"Name", QStringLiteral("Anna"));
        table.setInteger(u"Nr", 7);
        table.setDate(u"Datum", QDate(2022, 3, 5));
        // Money is stored scaled by ten thousand: 12345000 shows as 1234,50.
        table.setMoney(u"Betrag", 12345000);
        table.setString(u"Art", QStringLiteral("Z"));
        table.setBool(u"Aktiv", true);
        ASSERT_TRUE(table.post());
    }

    Table table;
    ScriptedPrompts prompts;
    QWidget window;
    // Declared after table and prompts, so both exist when the binder is constructed with
    // references to them.
    RecordBinder binder{table, prompts};
    QTabWidget *tabs = nullptr;
    QLineEdit *name = nullptr, *number = nullptr, *date = nullptr, *amount = nullptr;
    QComboBox *kind = nullptr;
    QCheckBox *active = nullptr;
};

} // namespace

TEST_F(RecordBinderTest, LoadShowsTheRecordAndTypingWritesTypedValues)
{
    addRecord();
    int loads = 0;
    // Counts calls of the after-load hook, which fires once per load.
    binder.afterLoad = [&](QWidget *) { ++loads; };
    binder.load();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(name->text(), QStringLiteral("Anna"));
    EXPECT_EQ(name->maxLength(), 10);
    EXPECT_EQ(number->text(), QStringLiteral("7"));
    EXPECT_EQ(date->text(), QStringLiteral("05.03.2022"));
    EXPECT_EQ(amount->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(kind->currentText(), QStringLiteral("Z")) << "a value the choices do not know stays visible";
    EXPECT_TRUE(active->isChecked());
    // Loading shows values without putting the table into editing.
    EXPECT_FALSE(table.isEditing());

    // Typing replaces the shown 7, so the field ends as 8, not 78.
    Drive::type(number, QStringLiteral("8"));
    EXPECT_EQ(table.state(), Table::State::Edit) << "the first keystroke starts editing";
    Drive::type(date, QStringLiteral("1.2.2023"));
    // Dot groups thousands and comma marks decimals: 1.000,5 becomes 1000.5, stored as 10005000.
    Drive::type(amount, QStringLiteral("1.000,5"));
    Drive::type(name, QStringLiteral("Bernd"));
    kind->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the user's choice is simulated by emitting
    // it by hand.
    emit kind->activated(2);
    // The box was checked from the record, so one click leaves Aktiv false.
    active->click();
    EXPECT_EQ(table.asInteger(u"Nr"), 8);
    EXPECT_EQ(table.asDate(u"Datum"), QDate(2023, 2, 1));
    EXPECT_EQ(table.asMoney(u"Betrag"), 10005000);
    EXPECT_EQ(table.asString(u"Name"), QStringLiteral("Bernd"));
    EXPECT_EQ(table.asString(u"Art"), QStringLiteral("B"));
    EXPECT_FALSE(table.asBool(u"Aktiv"));
    Drive::type(amount, QString());
    EXPECT_TRUE(table.isNull(u"Betrag")) << "an emptied input empties the field";
    {
        // Within this scope the binder ignores edits; the Quiet object ends its effect when it is
        // destroyed at the closing brace.
        RecordBinder::Quiet quiet(binder);
        name->setText(QStringLiteral("Carla"));
        emit name->textEdited(name->text());
    }
    EXPECT_EQ(table.asString(u"Name"), QStringLiteral("Bernd")) << "what the window fills in itself is no typing";
}

TEST_F(RecordBinderTest, TypingIntoAnEmptyTableStartsARecordAroundWhatIsTyped)
{
    // Both starting modes run on the same fixture, each from an emptied table.
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "insert");
        table.setRows({});
        binder.appendWhenStarting = append;
        // The insert hook gives every new record Nr 1, so the test can see the record's own values
        // appear next to the typed text.
        table.afterInsert = [](Table &t) { t.setInteger(u"Nr", 1); };
        Drive::type(name, QStringLiteral("Dora"));
        EXPECT_EQ(table.state(), Table::State::Insert);
        EXPECT_EQ(name->text(), QStringLiteral("Dora")) << "what is typed stays";
        EXPECT_EQ(number->text(), QStringLiteral("1")) << "the new record's own values are shown around it";
        EXPECT_EQ(table.asString(u"Name"), QStringLiteral("Dora"));
        // Discards the started record so the next round begins from an empty table again.
        table.cancel();
    }
}

TEST_F(RecordBinderTest, TextThatIsNoValueIsKeptAndReportedOnceWithItsFieldShown)
{
    addRecord();
    binder.load();
    // page is the tab that holds the edit; the test starts on the other page to see the binder
    // bring it forward.
    const struct
    {
        QLineEdit *edit;
        const char16_t *field;
        QString text, message;
        int page;
    } cases[] = {
        {number, u"Nr", QStringLiteral("12a"), QStringLiteral("„12a“ ist keine Nummer."), 0},
        {date, u"Datum", QStringLiteral("31.02.2022"),
         QStringLiteral(
             "„31.02.2022“ ist kein gültiges Datum. Bitte das Datum als TT.MM.JJJJ eingeben, z. B. 24.12.1970."),
         0},
        {amount, u"Betrag", QStringLiteral("zwölf"),
         QStringLiteral("„zwölf“ ist kein gültiger Betrag. Bitte den Betrag ohne Währung eingeben, z. B. 1.234,50."),
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        prompts.informations.clear();
        const Value before = table.value(QStringView(c.field));
        // With two pages, 1 - page selects the page the field is not on.
        tabs->setCurrentIndex(1 - c.page);
        // pasted whole: one edit, no emptied field on the way
        c.edit->setText(c.text);
        // textEdited is emitted by hand because setText alone counts as the window filling in, not
        // typing.
        emit c.edit->textEdited(c.text);
        EXPECT_TRUE(table.isEditing()) << "closing and saving then meet the check";
        EXPECT_FALSE(table.bufferChanged()) << "nothing half-converted goes into the record";
        EXPECT_TRUE(binder.hasInvalidInput());
        EXPECT_FALSE(binder.checkPendingInput());
        EXPECT_EQ(prompts.informations, QStringList({c.message}));
        EXPECT_EQ(c.edit->text(), c.text) << "nothing typed is lost";
        EXPECT_EQ(tabs->currentIndex(), c.page);
        EXPECT_EQ(window.focusWidget(), c.edit);
        // Values are compared as text so a null value compares equal to a null value.
        EXPECT_EQ(table.value(QStringView(c.field)).toText(), before.toText());
        table.cancel();
        // Cancelling and reloading clear the rejected text, after which no invalid input is
        // pending.
        binder.load();
        EXPECT_TRUE(binder.checkPendingInput());
    }
}

TEST_F(RecordBinderTest, InvalidInputCanCountAsAChangeAndBeReportedAsAnError)
{
    addRecord();
    binder.load();
    // With both flags set, rejected text marks the record changed and is reported as an error
    // instead of an information.
    binder.invalidInputIsChange = true;
    binder.invalidInputIsError = true;
    Drive::type(amount, QStringLiteral("abc"));
    EXPECT_TRUE(table.bufferChanged()) << "leaving the record tries to save it instead of dropping the text";
    EXPECT_FALSE(binder.checkPendingInput());
    EXPECT_TRUE(prompts.informations.isEmpty());
    EXPECT_EQ(prompts.errors.size(), 1);
}

TEST_F(RecordBinderTest, AFieldCheckedOnLeavingSaysSoOnceAndEnterDoesNothingElse)
{
    addRecord();
    binder.load();
    // Registers the message for an empty number that is shown when the field is left or Enter is
    // pressed.
    binder.checkOnLeave(number, QStringLiteral("Bitte eine Nummer eingeben!"));
    // One invalid text and one empty text; the invalid one gets the Nr template, the empty one
    // gets the leave message.
    for (const QString &text : {QStringLiteral("x1"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        prompts.informations.clear();
        Drive::type(number, text);
        bool returnReachedWindow = false;
        // The return signal never reaches this handler, which shows the binder consumes Enter on
        // an input that fails its check.
        QObject::connect(number, &QLineEdit::returnPressed, [&]() { returnReachedWindow = true; });
        QTest::keyClick(number, Qt::Key_Return);
        EXPECT_FALSE(returnReachedWindow);
        // A single message even though typing and Enter both meet the bad text.
        EXPECT_EQ(prompts.informations.size(), 1);
        EXPECT_EQ(prompts.informations.value(0),
                  text.isEmpty() ? QStringLiteral("Bitte eine Nummer eingeben!")
                                 : QStringLiteral("„x1“ ist keine Nummer."));
        EXPECT_EQ(window.focusWidget(), number);
        // Drops the edit and reloads so every round starts from the stored record.
        table.cancel();
        binder.load();
    }
}

TEST_F(RecordBinderTest, ClosingAsksOnlyAboutAChangedRecordAndEachAnswerDoesItsPart)
{
    addRecord();
    binder.load();
    const struct
    {
        const char *what;
        bool changed;
        Prompts::Answer answer;
        bool saves; // what the window's save returns
        bool closes;
        bool asked;
        Table::State after;
    } cases[] = {
        {"nothing changed", false, Prompts::Answer::Cancel, true, true, false, Table::State::Edit},
        {"yes, saved", true, Prompts::Answer::Yes, true, true, true, Table::State::Browse},
        {"yes, refused", true, Prompts::Answer::Yes, false, false, true, Table::State::Edit},
        {"no", true, Prompts::Answer::No, true, true, true, Table::State::Browse},
        {"cancel", true, Prompts::Answer::Cancel, true, false, true, Table::State::Edit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.questions.clear();
        // The single queued answer is used only when the binder actually asks.
        prompts.questionAnswers = {c.answer};
        // Typing puts the table into Edit in every case, so the expected states show what each
        // answer does to that edit.
        Drive::type(name, QStringLiteral("Neu"));
        int saves = 0;
        // The changed flag decides whether to ask at all; the save callback runs only after a Yes.
        const bool closes = binder.mayClose(c.changed, [&]() {
            ++saves;
            // Returning false here makes the binder refuse to close and keep the edit.
            return c.saves && table.post();
        });
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(prompts.questions.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(prompts.questions.value(0), QStringLiteral("Änderungen speichern beim aktuellen Datensatz?"));
        }
        // With nothing changed the question is skipped, so even a queued Yes never calls the save.
        EXPECT_EQ(saves, c.answer == Prompts::Answer::Yes && c.changed ? 1 : 0);
        // No drops the edit back to Browse; Cancel and a refused save keep Edit; with nothing
        // changed, the edit is left as it was.
        EXPECT_EQ(table.state(), c.after);
        // Clears any remaining edit before reloading for the next case.
        if (table.isEditing())
            table.cancel();
        binder.load();
    }
}
