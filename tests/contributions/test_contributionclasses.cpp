// Contribution classes: members follow a renamed class and lose a deleted one;
// the class window and the payment deletion window driven offscreen.
#include "ClubFixture.h"
#include "Printers.h"
#include "ScriptedPrompts.h"
#include "WindowDriver.h"
#include "contributions/ContributionClasses.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"
#include "ui/DataGrid.h"
#include "ui/TBeitragsklassenF.h"
#include "ui/TBetragLoeschenF.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One class row as setClasses writes it and classFile reads it back: a name and an amount in the
// table's money units. The window shows 200000 as "20,00", so the 500000 used below shows as
// "50,00".
struct ClassRow
{
    QString name;
    qint64 amount;
};

// The data module with member rules, a member table whose posts are counted,
// and helpers to fill the member and class tables.
class ClassFixture : public ::testing::Test, protected ClubData
{
protected:
    // The clock is fixed when the fixture is built, so every rule that asks for the current time
    // sees the same moment in every run.
    ClassFixture() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(9, 0)))
    {
        // The member table already has an afterPost handler. It is captured by value and called
        // first inside the new one, so those rules keep working, and only then is the saved
        // member's ID appended to posted. Assigning the lambda without calling rule would switch
        // those rules off.
        auto rule = members().afterPost;
        members().afterPost = [this, rule](Table &t) {
            rule(t);
            posted.push_back(t.asInteger(u"ID"));
        };
    }

    // These return references, so every edit goes to the data module's own tables.
    Table &members() { return *dm.ClientDataSet1; }
    Table &classes() { return *dm.DataSetBeitragsklassen; }

    // Member i gets ID i + 1 and class memberClasses[i] (empty: no class).
    void setMembers(const QStringList &memberClasses)
    {
        // Field positions are looked up by name from the member layout, so the rows built below
        // stay right if memberFields() changes its order. A member's class is kept as text in the
        // field named Betrag.
        const auto fields = TDataModule1::memberFields();
        const int id = members().fieldIndex(u"ID");
        const int name = members().fieldIndex(u"Nachname");
        const int betrag = members().fieldIndex(u"Betrag");
        std::vector<Row> rows;
        // Example: {"Gold", ""} gives member 1, "Mitglied 1", in class Gold, and member 2,
        // "Mitglied 2", with an empty class.
        for (int i = 0; i < memberClasses.size(); ++i) {
            // Each row has one value per member field. Fields not set here keep the Row's default
            // values.
            Row r(fields.size());
            r[size_t(id)] = Value::integer(i + 1);
            r[size_t(name)] = Value::text(QStringLiteral("Mitglied %1").arg(i + 1));
            r[size_t(betrag)] = Value::text(memberClasses[i]);
            rows.push_back(r);
        }
        // setRows replaces every stored member at once, so each case starts from exactly the list
        // it passes.
        members().setRows(std::move(rows));
        // Called after the rows are replaced, so it works on the new member list.
        dm.NummernListeAufbauen();
        // Tells the member rules that the highest ID in use is n, which matches the IDs 1 to n
        // just given.
        memberRules.setLastMitgliedsID(int(memberClasses.size()));
        // Cleared last, so posted collects only the saves caused by the step a test is checking.
        posted.clear();
    }

    // Every member's class, in ID order, whatever the member table's view.
    QStringList memberClasses() const
    {
        const Table &m = *dm.ClientDataSet1;
        std::vector<std::pair<int, QString>> all;
        // storedRowCount and storedSlot walk every stored record, not the filtered and ordered
        // view that recordCount and valueAt give. A filter or index set by a test therefore hides
        // or reorders nothing here.
        for (int i = 0; i < m.storedRowCount(); ++i) {
            const int slot = m.storedSlot(i);
            all.emplace_back(m.slotValue(slot, m.fieldIndex(u"ID")).toInt(),
                             m.slotValue(slot, m.fieldIndex(u"Betrag")).toText());
        }
        // Pairs sort by ID first, and setMembers gives unique IDs, so the class text never decides
        // the order. Example: stored (3, "Gold") and (1, "Bronze") give {"Bronze", "Gold"}.
        std::sort(all.begin(), all.end());
        QStringList out;
        for (const auto &p : all)
            out << p.second;
        return out;
    }

    // Rows are positional: the name goes in the first class column and the money amount in the
    // second. classFile reads them back from columns 0 and 1 in the same order.
    void setClasses(const std::vector<ClassRow> &rows)
    {
        std::vector<Row> r;
        for (const ClassRow &c : rows)
            r.push_back({Value::text(c.name), Value::money(c.amount)});
        classes().setRows(std::move(r));
    }

    // Names come in stored order and ignore any filter, so a test always sees the whole class
    // table.
    QStringList classNames(const Table &t) const
    {
        QStringList out;
        for (int i = 0; i < t.storedRowCount(); ++i)
            out << t.slotValue(t.storedSlot(i), t.fieldIndex(u"Name")).toText();
        return out;
    }

    // The class file as another program start would read it.
    std::vector<ClassRow> classFile() const
    {
        // A fresh Table with the class layout is filled from the file the class table saves to.
        // The result shows what is on disk, not what the live table holds.
        Table t;
        t.setFields(TDataModule1::classFields());
        QString error;
        // EXPECT is used rather than ASSERT because gtest's fatal assertions work only in
        // functions returning void. If the read fails, the test still fails and the error text is
        // printed.
        EXPECT_TRUE(Datapacket::readFile(t, dm.DataSetBeitragsklassen->fileName(), &error)) << error.toStdString();
        std::vector<ClassRow> out;
        for (int i = 0; i < t.storedRowCount(); ++i)
            out.push_back({t.slotValue(t.storedSlot(i), 0).toText(), t.slotValue(t.storedSlot(i), 1).toMoney()});
        return out;
    }

    // Moves to row pos, edits, sets the name and posts. && stops at the first step that fails, so
    // true means every step succeeded. The post is the step the class rules react to in the tests
    // below.
    bool renameClass(int pos, const QString &name)
    {
        Table &c = classes();
        return c.moveTo(pos) && c.edit() && c.setString(u"Name", name) && c.post();
    }

    // Bound in this class, where rules still names the inherited member rules. In ClassRulesTest
    // that name is hidden by the ContributionClasses member, so this alias remains the way to
    // reach the member rules.
    MemberRules &memberRules = rules;
    // Filled by the afterPost wrapper in the constructor and emptied by setMembers.
    std::vector<int> posted; // member IDs in the order their records were saved
};

class ClassRulesTest : public ClassFixture
{
protected:
    // attach() runs in the constructor, so the class rules are hooked up before any test step
    // touches the class table.
    ClassRulesTest() : rules(dm, prompts) { rules.attach(); }

    ContributionClasses rules;
};

// IDs (1-based) whose class differs between two lists.
std::vector<int> changedIds(const QStringList &before, const QStringList &after)
{
    // Compares position by position up to the shorter list. Position i is member ID i + 1, as
    // setMembers numbers them. Example: {"Gold", "Bronze"} against {"Silber", "Bronze"} gives {1}.
    std::vector<int> ids;
    for (int i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i])
            ids.push_back(i + 1);
    }
    return ids;
}

// One rename or delete scenario. classes fills the class table, members gives each member's class
// by ID, classPos is the class row changed, and expected is every member's class afterwards, in ID
// order.
struct ClassChangeCase
{
    const char *what;
    QStringList classes;
    QStringList members;
    int classPos;
    const char *newName; // nullptr: delete the class
    QStringList expected;
};

} // namespace

TEST_F(ClassRulesTest, RenamingOrDeletingAClassChangesExactlyItsMembersOnceEach)
{
    // Member classes with quotes and apostrophes, placed beside names that match them only in part
    // or only in case. The expected lists show that a class matches a member's class as a whole
    // name, ignoring case, with quote characters taken as plain text.
    const QString kinder = QStringLiteral("Kinder 'U12'");
    const QString obrien = QStringLiteral("O'Brien-Tarif");
    const QStringList apostrophes = {kinder,
                                     QStringLiteral("kinder 'u12'"),
                                     QStringLiteral("Kinder"),
                                     obrien,
                                     QStringLiteral("O"),
                                     QStringLiteral("O'Brien"),
                                     QStringLiteral("U12")};
    // The first case shows the matching rule: "Gold", "gold" and "GOLD" all follow the rename,
    // while "Golden" and the empty class stay as they were.
    const ClassChangeCase cases[] = {
        {"rename moves every spelling of the class",
         {QStringLiteral("Gold"), QStringLiteral("Bronze")},
         {QStringLiteral("Gold"), QStringLiteral("gold"), QStringLiteral("GOLD"), QStringLiteral("Bronze"), QString(),
          QStringLiteral("Golden")},
         0,
         "Silber",
         {QStringLiteral("Silber"), QStringLiteral("Silber"), QStringLiteral("Silber"), QStringLiteral("Bronze"),
          QString(), QStringLiteral("Golden")}},
        {"rename of a class nobody has",
         {QStringLiteral("Gold"), QStringLiteral("Platin")},
         {QStringLiteral("Gold"), QString()},
         1,
         "Diamant",
         {QStringLiteral("Gold"), QString()}},
        {"delete leaves its members without class",
         {QStringLiteral("Gold"), QStringLiteral("Bronze")},
         {QStringLiteral("Gold"), QStringLiteral("gold"), QStringLiteral("Bronze")},
         0,
         nullptr,
         {QString(), QString(), QStringLiteral("Bronze")}},
        {"rename of a name with quotes",
         {kinder, obrien, QStringLiteral("O")},
         apostrophes,
         0,
         "Kinder U12",
         {QStringLiteral("Kinder U12"), QStringLiteral("Kinder U12"), QStringLiteral("Kinder"), obrien,
          QStringLiteral("O"), QStringLiteral("O'Brien"), QStringLiteral("U12")}},
        {"rename of a name with an apostrophe",
         {kinder, obrien, QStringLiteral("O")},
         apostrophes,
         1,
         "Irland",
         {kinder, QStringLiteral("kinder 'u12'"), QStringLiteral("Kinder"), QStringLiteral("Irland"),
          QStringLiteral("O"), QStringLiteral("O'Brien"), QStringLiteral("U12")}},
        {"delete of the class a quoted name begins with",
         {kinder, obrien, QStringLiteral("O")},
         apostrophes,
         2,
         nullptr,
         {kinder, QStringLiteral("kinder 'u12'"), QStringLiteral("Kinder"), obrien, QString(),
          QStringLiteral("O'Brien"), QStringLiteral("U12")}},
        {"a star in the name is no wildcard",
         {QStringLiteral("Gold*")},
         {QStringLiteral("Gold*"), QStringLiteral("Goldene"), QStringLiteral("Gold")},
         0,
         "Gold Plus",
         {QStringLiteral("Gold Plus"), QStringLiteral("Goldene"), QStringLiteral("Gold")}},
        {"an unnamed class is no class: renaming it adopts nobody",
         {QString(), QStringLiteral("Gold")},
         {QString(), QStringLiteral("Gold")},
         0,
         "Leer",
         {QString(), QStringLiteral("Gold")}},
        {"deleting one of two equal classes leaves its members without class",
         {QStringLiteral("Gold"), QStringLiteral("Gold")},
         {QStringLiteral("Gold"), QStringLiteral("Bronze"), QStringLiteral("gold")},
         1,
         nullptr,
         {QString(), QStringLiteral("Bronze"), QString()}},
        {"renaming one of two equal classes moves the members",
         {QStringLiteral("Gold"), QStringLiteral("Gold")},
         {QStringLiteral("Gold"), QStringLiteral("Bronze"), QStringLiteral("GOLD")},
         0,
         "Gold alt",
         {QStringLiteral("Gold alt"), QStringLiteral("Bronze"), QStringLiteral("Gold alt")}},
        {"renaming one of two classes that differ only in case moves both spellings",
         {QStringLiteral("Gold"), QStringLiteral("GOLD")},
         {QStringLiteral("Gold"), QStringLiteral("GOLD"), QStringLiteral("Bronze")},
         1,
         "Platin",
         {QStringLiteral("Platin"), QStringLiteral("Platin"), QStringLiteral("Bronze")}},
    };
    // Each case replaces both tables first, so nothing carries over from an earlier case.
    // setMembers also empties posted.
    for (const ClassChangeCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ClassRow> rows;
        for (const QString &n : c.classes)
            rows.push_back({n, 500000});
        setClasses(rows);
        setMembers(c.members);
        // A null newName selects the delete path.
        if (c.newName) {
            ASSERT_TRUE(renameClass(c.classPos, QString::fromUtf8(c.newName)));
        } else {
            ASSERT_TRUE(classes().moveTo(c.classPos));
            ASSERT_TRUE(classes().deleteRecord());
            // Exactly one row is removed, also when two classes share a name.
            EXPECT_EQ(classes().recordCount(), c.classes.size() - 1);
        }
        EXPECT_EQ(memberClasses(), c.expected);
        // Saves are compared after sorting, since only which members were saved counts, not their
        // order. Example: the first case changes IDs 1, 2 and 3, so exactly those three must be
        // posted, once each.
        std::vector<int> sortedPosts = posted;
        std::sort(sortedPosts.begin(), sortedPosts.end());
        EXPECT_EQ(sortedPosts, changedIds(c.members, c.expected)) << "each changed member saved once, nobody else";
        // The member table counts as modified exactly when some member was saved, so a case that
        // changes nobody leaves it unmodified.
        EXPECT_EQ(members().isModified(), !posted.empty());
        // prompts collects error messages instead of showing them, so any message here means some
        // step was refused.
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ClassRulesTest, AnAmountChangeAndANewClassAfterItChangeNoMember)
{
    // Gold is row 0, so the amount edit below touches a class held by members 1 and 3, one of them
    // in lower case.
    setClasses({{QStringLiteral("Gold"), 500000}, {QStringLiteral("Bronze"), 200000}});
    setMembers({QStringLiteral("Gold"), QStringLiteral("Bronze"), QStringLiteral("gold")});

    // the member table was narrowed by somebody else
    members().setFilterCaseInsensitive(false);
    // A case-sensitive filter showing only member 2 is left on the member table before the class
    // is edited.
    ASSERT_TRUE(members().setFilter(QStringLiteral("ID = 2")));
    members().setFiltered(true);
    ASSERT_EQ(members().recordCount(), 1);

    Table &c = classes();
    ASSERT_TRUE(c.moveTo(0));
    ASSERT_TRUE(c.edit());
    // Only Gold's amount changes, from 500000 to 600000; its name stays.
    c.setMoney(u"Beitrag", 600000);
    ASSERT_TRUE(c.post());
    // like a rename, the amount edit leaves the member table unfiltered
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().recordCount(), 3);
    // a new class right after editing Gold must not take Gold's members
    ASSERT_TRUE(c.append());
    c.setString(u"Name", QStringLiteral("Platin"));
    // Posting the new class must not hand it any member, although Gold was the row edited just
    // before.
    ASSERT_TRUE(c.post());

    EXPECT_EQ(classNames(c), QStringList({QStringLiteral("Gold"), QStringLiteral("Bronze"), QStringLiteral("Platin")}));
    EXPECT_EQ(memberClasses(), QStringList({QStringLiteral("Gold"), QStringLiteral("Bronze"), QStringLiteral("gold")}));
    // No member was saved, neither for the amount edit nor for the new class.
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(members().isModified());
}

TEST_F(ClassRulesTest, AFilteredMemberTableOrderedByClassIsReachedWholeAndLeftUnfiltered)
{
    setClasses({{QStringLiteral("Gold"), 500000}, {QStringLiteral("Bronze"), 200000}});
    // IDs 1, 3, 4 and 6 hold Gold in three spellings; IDs 2 and 5 hold Bronze.
    setMembers({QStringLiteral("Gold"), QStringLiteral("Bronze"), QStringLiteral("GOLD"), QStringLiteral("Gold"),
                QStringLiteral("Bronze"), QStringLiteral("gold")});
    Table &m = members();
    // ordered by class: every renamed member moves within the order
    m.setIndexFieldNames(QStringLiteral("Betrag;ID"));
    m.setFilterCaseInsensitive(false);
    // The filter shows IDs 4, 5 and 6 only. Member 5 is made current so the test can check that it
    // is current again after the rename.
    ASSERT_TRUE(m.setFilter(QStringLiteral("ID > 3")));
    m.setFiltered(true);
    ASSERT_EQ(m.recordCount(), 3);
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(5)}));

    // Gold becomes "Aaa", which sorts before "Bronze", so the renamed members change place in the
    // Betrag;ID order while the rename runs.
    ASSERT_TRUE(renameClass(0, QStringLiteral("Aaa")));

    EXPECT_EQ(memberClasses(),
              QStringList({QStringLiteral("Aaa"), QStringLiteral("Bronze"), QStringLiteral("Aaa"),
                           QStringLiteral("Aaa"), QStringLiteral("Bronze"), QStringLiteral("Aaa")}));
    std::vector<int> sortedPosts = posted;
    std::sort(sortedPosts.begin(), sortedPosts.end());
    // Members 1 and 3 were hidden by the filter and are saved too, so the rename reaches the whole
    // table.
    EXPECT_EQ(sortedPosts, std::vector<int>({1, 3, 4, 6}));
    EXPECT_FALSE(m.filtered());
    EXPECT_EQ(m.recordCount(), 6);
    // The order set by the test survives; only the filter is switched off.
    EXPECT_EQ(m.indexFieldNames(), QStringLiteral("Betrag;ID"));
    EXPECT_EQ(m.asInteger(u"ID"), 5) << "the member that was current stays current";

    // deleting works the same way from a filtered table
    ASSERT_TRUE(m.setFilter(QStringLiteral("ID = 2")));
    m.setFiltered(true);
    // Only member 2, a Bronze member, is visible. Class row 0 is now "Aaa", so deleting it clears
    // members 1, 3, 4 and 6.
    ASSERT_TRUE(classes().moveTo(0));
    ASSERT_TRUE(classes().deleteRecord());
    EXPECT_EQ(
        memberClasses(),
        QStringList({QString(), QStringLiteral("Bronze"), QString(), QString(), QStringLiteral("Bronze"), QString()}));
    EXPECT_FALSE(m.filtered());
}

TEST_F(ClassRulesTest, AMemberBeingEditedIsSavedWithItsChangeAndItsNewClass)
{
    setClasses({{QStringLiteral("Gold"), 500000}});
    setMembers({QStringLiteral("Bronze"), QStringLiteral("Gold")});
    Table &m = members();
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(2)}));
    // Member 2 is left in Edit with an unsaved first-name change while its class is renamed.
    ASSERT_TRUE(m.edit());
    m.setString(u"Vorname", QStringLiteral("Jörg"));

    ASSERT_TRUE(renameClass(0, QStringLiteral("Silber")));

    // The member table ends in Browse and the first-name change is still there after locating
    // member 2 again, so the pending edit was posted, not cancelled.
    EXPECT_EQ(m.state(), Table::State::Browse);
    EXPECT_EQ(memberClasses(), QStringList({QStringLiteral("Bronze"), QStringLiteral("Silber")}));
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(2)}));
    EXPECT_EQ(m.asString(u"Vorname"), QStringLiteral("Jörg"));
}

TEST_F(ClassRulesTest, TwoClassesOfTheSameNameAreStoredAndTheFirstIsFound)
{
    setClasses({{QStringLiteral("Gold"), 500000}, {QStringLiteral("Gold"), 700000}});
    QString error;
    // Saving and loading again round-trips both rows, so two classes of the same name are kept,
    // not merged.
    ASSERT_TRUE(Datapacket::save(classes(), &error)) << error.toStdString();
    ASSERT_TRUE(Datapacket::load(classes(), &error)) << error.toStdString();
    EXPECT_EQ(classNames(classes()), QStringList({QStringLiteral("Gold"), QStringLiteral("Gold")}));
    // locate stops at the first match, so the amount found is the first row's 500000, not 700000.
    ASSERT_TRUE(classes().locate(QStringLiteral("Name"), {Value::text(QStringLiteral("Gold"))}));
    EXPECT_EQ(classes().asMoney(u"Beitrag"), 500000);
}

// --- the class window -------------------------------------------------------------------

namespace {

class ClassWindowTest : public ClassFixture
{
protected:
    // The stored state the window starts from.
    void store(const std::vector<ClassRow> &rows)
    {
        // Saves the rows to the class table's file. The window reads that file when shown, as the
        // first window test checks by emptying the table before reopening.
        setClasses(rows);
        QString error;
        ASSERT_TRUE(Datapacket::save(classes(), &error)) << error.toStdString();
    }

    template<class T> static T *child(QWidget &w, const char *name) { return Drive::child<T>(&w, name); }
    static void replaceText(QLineEdit *edit, const QString &text) { Drive::keyIn(edit, text); }
};

} // namespace

TEST_F(ClassWindowTest, ANewClassIsSavedWrittenOnClosingAndReadBackOnTheNextOpening)
{
    store({{QStringLiteral("Bronze"), 200000}});
    TBeitragsklassenF w(dm, prompts);
    w.show();
    auto *speichern = child<QPushButton>(w, "BSpeichern");
    auto *name = child<QLineEdit>(w, "DBEditName");
    auto *beitrag = child<QLineEdit>(w, "DBEditBeitrag");
    // The stored 200000 shows as "20,00", and BSpeichern stays disabled while nothing has changed.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Beitragsklassen"));
    EXPECT_FALSE(speichern->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("Bronze"));
    EXPECT_EQ(beitrag->text(), QStringLiteral("20,00"));

    // BNeu starts a new row: the name field empties and saving becomes possible.
    child<QPushButton>(w, "BNeu")->click();
    EXPECT_TRUE(speichern->isEnabled());
    EXPECT_EQ(name->text(), QString());
    QTest::keyClicks(name, QStringLiteral("Gold"));
    // Typed as "1.234,5", with a point for thousands and a comma for decimals. The grid then shows
    // "1.234,50 €" and the file holds 12345000.
    QTest::keyClicks(beitrag, QStringLiteral("1.234,5"));
    speichern->click();
    EXPECT_FALSE(speichern->isEnabled());
    EXPECT_EQ(classes().state(), Table::State::Browse);
    const QAbstractItemModel *model = w.grid()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Gold"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("1.234,50 €"));
    // After saving, the grid's current row is the new class in row 1.
    EXPECT_EQ(w.grid()->currentIndex().row(), 1);

    // Closing writes the table to the file, which classFile reads back.
    child<QPushButton>(w, "BSchliessen")->click();
    EXPECT_FALSE(w.isVisible());
    const auto file = classFile();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[1].name, QStringLiteral("Gold"));
    EXPECT_EQ(file[1].amount, 12345000);

    // whatever happened to the table meanwhile, opening starts from the file
    classes().setRows({});
    w.show();
    EXPECT_EQ(classNames(classes()), QStringList({QStringLiteral("Bronze"), QStringLiteral("Gold")}));
    EXPECT_EQ(name->text(), QStringLiteral("Bronze"));
    w.close();
    // Neither opening asked a question or reported an error.
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(ClassWindowTest, ClosingWithAPendingRenameAsksAndDoesWhatTheAnswerSays)
{
    // The three ways to close: the window's close button, close() on the window, and the Escape
    // key.
    enum class Route { Button, Frame, Escape };
    struct Case
    {
        const char *what;
        Route route;
        Prompts::Answer answer;
        bool staysOpen;
        QString className;
        QString memberClass;
    };
    // Cancel on any route keeps the window open with the edit pending. No closes without the
    // rename. Yes saves the rename, which also moves member 1 to the new name.
    const Case cases[] = {
        {"Cancel by button", Route::Button, Prompts::Answer::Cancel, true, QStringLiteral("Gold"),
         QStringLiteral("Gold")},
        {"Cancel by the frame", Route::Frame, Prompts::Answer::Cancel, true, QStringLiteral("Gold"),
         QStringLiteral("Gold")},
        {"Cancel by Escape", Route::Escape, Prompts::Answer::Cancel, true, QStringLiteral("Gold"),
         QStringLiteral("Gold")},
        {"No", Route::Frame, Prompts::Answer::No, false, QStringLiteral("Gold"), QStringLiteral("Gold")},
        {"Yes", Route::Escape, Prompts::Answer::Yes, false, QStringLiteral("Silber"), QStringLiteral("Silber")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // questions is cleared for each case, store and setMembers reset both tables, and a new
        // window is built each time.
        prompts.questions.clear();
        store({{QStringLiteral("Gold"), 500000}});
        setMembers({QStringLiteral("Gold"), QStringLiteral("Bronze")});
        TBeitragsklassenF w(dm, prompts);
        w.show();
        auto *name = child<QLineEdit>(w, "DBEditName");
        // Typing into the name field puts the class table into Edit, with "Silber" not yet posted.
        replaceText(name, QStringLiteral("Silber"));
        ASSERT_EQ(classes().state(), Table::State::Edit);

        // One scripted answer for the one question the close is expected to ask.
        prompts.questionAnswers = {c.answer};
        switch (c.route) {
        case Route::Button:
            child<QPushButton>(w, "BSchliessen")->click();
            break;
        case Route::Frame:
            w.close();
            break;
        case Route::Escape:
            QTest::keyClick(&w, Qt::Key_Escape);
            break;
        }
        // Each route asks once, and always the same question.
        EXPECT_EQ(prompts.questions, QStringList({QStringLiteral("Änderungen speichern beim aktuellen Datensatz?")}));
        EXPECT_EQ(w.isVisible(), c.staysOpen);
        EXPECT_EQ(memberClasses(), QStringList({c.memberClass, QStringLiteral("Bronze")}));
        // A window that stayed open still holds the edit. It is then closed with No, so the next
        // case starts without an open window.
        if (c.staysOpen) {
            EXPECT_EQ(classes().state(), Table::State::Edit);
            EXPECT_EQ(classes().asString(u"Name"), QStringLiteral("Silber"));
            EXPECT_EQ(name->text(), QStringLiteral("Silber"));
            EXPECT_EQ(classFile()[0].name, QStringLiteral("Gold")) << "nothing written while the window stays";
            prompts.questionAnswers = {Prompts::Answer::No};
            w.close();
            EXPECT_FALSE(w.isVisible());
        } else {
            EXPECT_EQ(classes().state(), Table::State::Browse);
            EXPECT_EQ(classNames(classes()), QStringList({c.className}));
            EXPECT_EQ(classFile()[0].name, c.className);
        }
    }
}

TEST_F(ClassWindowTest, AnAmountThatIsNoAmountIsRefusedWithoutLosingAnything)
{
    store({{QStringLiteral("Gold"), 500000}, {QStringLiteral("Bronze"), 200000}});
    TBeitragsklassenF w(dm, prompts);
    w.show();
    auto *beitrag = child<QLineEdit>(w, "DBEditBeitrag");
    auto *speichern = child<QPushButton>(w, "BSpeichern");
    const QString message = QStringLiteral("„abc“ ist kein gültiger Betrag. Bitte einen Betrag wie 12,50 eingeben.");
    // "abc" typed into the amount field is no number, so every way of leaving the edit must refuse
    // it.
    replaceText(beitrag, QStringLiteral("abc"));

    // Speichern, the navigator, the grid and closing with Yes all meet the same refusal
    speichern->click();
    child<QPushButton>(w, "DBNavigator1Next")->click();
    w.grid()->selectRow(1);
    prompts.questionAnswers = {Prompts::Answer::Yes};
    w.close();
    // Four attempts give four identical messages.
    EXPECT_EQ(prompts.errors, QStringList({message, message, message, message}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(classes().state(), Table::State::Edit);
    // The record and the grid stay on row 0, the typed text stays in the field, and the stored
    // amount is still 500000.
    EXPECT_EQ(classes().recNo(), 0);
    EXPECT_EQ(w.grid()->currentIndex().row(), 0);
    EXPECT_EQ(beitrag->text(), QStringLiteral("abc"));
    EXPECT_TRUE(speichern->isEnabled());
    EXPECT_EQ(classes().valueAt(0, 1).toMoney(), 500000);

    // "12,5" is read as 12,50, stored as 125000 and shown back as "12,50".
    replaceText(beitrag, QStringLiteral("12,5"));
    speichern->click();
    EXPECT_EQ(classes().state(), Table::State::Browse);
    EXPECT_EQ(classes().valueAt(0, 1).toMoney(), 125000);
    EXPECT_EQ(beitrag->text(), QStringLiteral("12,50"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    // The valid save added no message to the four.
    EXPECT_EQ(prompts.errors.size(), 4);
}

TEST_F(ClassWindowTest, LeavingARenamedClassByTheNavigatorMovesItsMembers)
{
    store({{QStringLiteral("Gold"), 500000}, {QStringLiteral("Bronze"), 200000}});
    setMembers({QStringLiteral("Gold"), QStringLiteral("Bronze")});
    TBeitragsklassenF w(dm, prompts);
    w.show();
    // The new name is typed but not saved.
    replaceText(child<QLineEdit>(w, "DBEditName"), QStringLiteral("Silber"));
    // Moving to the next record posts the rename. So row 1 is reached, BSpeichern turns off and
    // member 1 now holds "Silber".
    child<QPushButton>(w, "DBNavigator1Next")->click();
    EXPECT_EQ(classes().recNo(), 1);
    EXPECT_EQ(child<QLineEdit>(w, "DBEditName")->text(), QStringLiteral("Bronze"));
    EXPECT_FALSE(child<QPushButton>(w, "BSpeichern")->isEnabled());
    EXPECT_EQ(memberClasses(), QStringList({QStringLiteral("Silber"), QStringLiteral("Bronze")}));
    w.close();
}

TEST_F(ClassWindowTest, DeletingAsksFirstAndClearsTheMembersOnYes)
{
    store({{QStringLiteral("Gold"), 500000}, {QStringLiteral("Bronze"), 200000}});
    setMembers({QStringLiteral("Gold"), QStringLiteral("Bronze")});
    TBeitragsklassenF w(dm, prompts);
    w.show();
    auto *loeschen = child<QPushButton>(w, "BLoeschen");

    // confirmAnswers scripts the yes/no confirmations; false turns this first delete down.
    prompts.confirmAnswers = {false};
    loeschen->click();
    // The confirmation text is recorded in questions; nothing was deleted and no member was saved.
    EXPECT_EQ(prompts.questions, QStringList({QStringLiteral("Möchten Sie diese Beitragsklasse wirklich löschen?")}));
    EXPECT_EQ(classNames(classes()), QStringList({QStringLiteral("Gold"), QStringLiteral("Bronze")}));
    EXPECT_EQ(memberClasses(), QStringList({QStringLiteral("Gold"), QStringLiteral("Bronze")}));
    EXPECT_TRUE(posted.empty());

    prompts.confirmAnswers = {true};
    // Yes deletes the current row, Gold, clears member 1's class and makes Bronze current.
    loeschen->click();
    EXPECT_EQ(classNames(classes()), QStringList({QStringLiteral("Bronze")}));
    EXPECT_EQ(memberClasses(), QStringList({QString(), QStringLiteral("Bronze")}));
    EXPECT_EQ(child<QLineEdit>(w, "DBEditName")->text(), QStringLiteral("Bronze"));

    prompts.confirmAnswers = {true};
    loeschen->click();
    // Deleting the last class leaves an empty table, and a further click then asks nothing.
    ASSERT_TRUE(classes().isEmpty());
    prompts.questions.clear();
    loeschen->click();
    EXPECT_TRUE(prompts.questions.isEmpty()) << "an empty list has nothing to delete";
    w.close();
    // Closing writes the empty table, so the file holds no rows.
    EXPECT_TRUE(classFile().empty());
}

// --- deleting payments -------------------------------------------------------------------

namespace {

struct Payment
{
    // The four payment columns in table order: member ID, year, month and quarter, as all() reads
    // columns 0 to 3.
    int member, year, month, quarter;
    bool operator==(const Payment &o) const
    {
        return member == o.member && year == o.year && month == o.month && quarter == o.quarter;
    }
};

// gtest finds PrintTo for a type in the same namespace, so a failing comparison of payments prints
// their four values.
void PrintTo(const Payment &p, std::ostream *os)
{
    *os << "{" << p.member << ", " << p.year << ", " << p.month << ", " << p.quarter << "}";
}

class PaymentDeletionTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: initial, then dir, then dm. The temporary directory
    // therefore exists before dm takes its path, and initial is filled before the constructor body
    // reads it.
    PaymentDeletionTest() : dm(dir.path())
    {
        std::vector<Row> rows;
        for (const Payment &p : initial)
            rows.push_back(
                {Value::integer(p.member), Value::integer(p.year), Value::integer(p.month), Value::integer(p.quarter)});
        // The payment table starts with exactly the initial rows.
        payments().setRows(std::move(rows));
    }

    Table &payments() { return *dm.ClientDataBetrag2; }

    // Every stored payment, in stored order, whatever filter is on.
    std::vector<Payment> all()
    {
        std::vector<Payment> out;
        Table &t = payments();
        for (int i = 0; i < t.storedRowCount(); ++i) {
            const int s = t.storedSlot(i);
            out.push_back({t.slotValue(s, 0).toInt(), t.slotValue(s, 1).toInt(), t.slotValue(s, 2).toInt(),
                           t.slotValue(s, 3).toInt()});
        }
        return out;
    }

    // Member 1 has three payments, two of them in the same year; member 2 has one.
    const std::vector<Payment> initial = {{1, 2021, 1, 1}, {2, 2021, 2, 1}, {1, 2022, 3, 1}, {1, 2022, 4, 2}};
    QTemporaryDir dir;
    TDataModule1 dm;
    ScriptedPrompts prompts;
};

} // namespace

TEST_F(PaymentDeletionTest, TheSelectedPaymentOfTheMemberGoesOnYesOnly)
{
    // a filter somebody else left on does not survive the window
    ASSERT_TRUE(payments().setFilter(QStringLiteral("Jahr = 2021")));
    payments().setFiltered(true);
    TBetragLoeschenF w(payments(), prompts);
    QPushButton *loeschen = w.findChild<QPushButton *>(QStringLiteral("BLoeschen"));
    ASSERT_TRUE(loeschen);
    int shown = -1;
    // The zero timer fires only once an event loop runs, which happens inside openForMember after
    // the window shows, so these clicks act on the open window.
    QTimer::singleShot(0, &w, [&]() {
        // The window lists only member 1's payments, three rows, whatever filter was on before.
        shown = w.grid()->model()->rowCount();
        w.grid()->selectRow(1); // 2022, month 3
        // The first delete is turned down and the second confirmed, so the same row is asked about
        // twice and removed once.
        prompts.confirmAnswers = {false};
        loeschen->click();
        prompts.confirmAnswers = {true};
        loeschen->click();
        w.findChild<QPushButton *>(QStringLiteral("BSchliessen"))->click();
    });
    w.openForMember(1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Beiträge löschen"));
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(prompts.questions,
              QStringList({QStringLiteral("Markierte Zeile wirklich löschen?"),
                           QStringLiteral("Markierte Zeile wirklich löschen?")}));
    // Only {1, 2022, 3, 1} is gone; member 2's payment and member 1's other payments stay.
    EXPECT_EQ(all(), std::vector<Payment>({{1, 2021, 1, 1}, {2, 2021, 2, 1}, {1, 2022, 4, 2}}));
    // The window leaves the payment table unfiltered, showing all three remaining rows.
    EXPECT_FALSE(payments().filtered());
    EXPECT_EQ(payments().recordCount(), 3);
}

TEST_F(PaymentDeletionTest, AMemberWithoutPaymentsHasNothingToDelete)
{
    TBetragLoeschenF w(payments(), prompts);
    int shown = -1;
    QTimer::singleShot(0, &w, [&]() {
        // Member 3 has no payments, so the list is empty and the delete button asks nothing, even
        // with a Yes scripted.
        shown = w.grid()->model()->rowCount();
        prompts.confirmAnswers = {true};
        w.findChild<QPushButton *>(QStringLiteral("BLoeschen"))->click();
        w.close();
    });
    w.openForMember(3);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(all(), initial);
    EXPECT_FALSE(payments().filtered());
}

TEST_F(ClassWindowTest, AClassFileThatCannotBeReadIsReportedAndNeverWrittenOver)
{
    // The file stops inside its metadata, so it cannot be read.
    const QByteArray broken = "<?xml version=\"1.0\"?><DATAPACKET><METADATA>";
    {
        QFile f(classes().fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(broken);
    }
    TBeitragsklassenF w(dm, prompts);
    // The read failure is reported once when the window is built, and the message names the file.
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("beitragsklassen.xml"))) << prompts.errors[0].toStdString();
    w.show();
    EXPECT_EQ(prompts.errors.size(), 2) << "every opening tries again";
    // BNeu starts no insert, and typing into the name field leaves it empty, so nothing can be
    // added while the file is unread.
    child<QPushButton>(w, "BNeu")->click();
    QTest::keyClicks(child<QLineEdit>(w, "DBEditName"), QStringLiteral("Gold"));
    EXPECT_FALSE(classes().isEditing());
    EXPECT_EQ(child<QLineEdit>(w, "DBEditName")->text(), QString());
    w.close();
    EXPECT_FALSE(w.isVisible());
    QFile f(classes().fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // After closing, the file still holds exactly the broken bytes, so a table that was never
    // loaded is not written back.
    EXPECT_EQ(f.readAll(), broken);
}

TEST_F(ClassWindowTest, AClassFileThatCannotBeWrittenIsReportedOnClosing)
{
    store({{QStringLiteral("Gold"), 500000}});
    TBeitragsklassenF w(dm, prompts);
    w.show();
    // "55" is saved as 550000.
    replaceText(child<QLineEdit>(w, "DBEditBeitrag"), QStringLiteral("55"));
    child<QPushButton>(w, "BSpeichern")->click();
    // The file name now points into a directory that does not exist, so writing on close fails.
    classes().setFileName(dir.filePath(QStringLiteral("fehlt/beitragsklassen.xml")));
    w.close();
    // One error is reported, and it names the missing directory.
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("fehlt"))) << prompts.errors[0].toStdString();
    EXPECT_TRUE(classes().isModified()) << "the change is still to be written at the end";
    EXPECT_EQ(classes().asMoney(u"Beitrag"), 550000);
}
