// The windows that narrow the member register, driven as a user does: what
// selection they leave for the next window and what closing them resets.
#include "ClubFixture.h"
#include "ProgramFixture.h"
#include "WindowDriver.h"
#include "core/MemberColumns.h"
#include "ui/DataGrid.h"
#include "ui/TAustritteF.h"
#include "ui/TJubiF.h"
#include "ui/TMitgliederAuswertenF.h"
#include "ui/TSammelloeschenF.h"
#include "ui/TStatistikF.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Finds a child widget by object name through the driver.
template<typename T> T *w(QWidget *in, const char *name)
{
    return Drive::child<T>(in, name);
}

// One club member; an invalid QDate stands for a date the member lacks.
struct Person
{
    int id;
    const char *vorname, *nachname, *ort, *status, *geschlecht;
    QDate geburt, eintritt, austritt;
};

// The clock is fixed at 15 August 2022, 10:00, so year and quarter buttons give known ranges, such
// as July 1 to September 30.
class SelectionWindowsTest : public ::testing::Test, protected ClubData
{
protected:
    SelectionWindowsTest() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(10, 0)))
    {
        // The rows mix case in Ort and Vorname (Berlin and berlin, Anna and anna), include an
        // apostrophe, a missing birth date, a 29 February birthday and exits in both 2021 and
        // 2022.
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
        Table &t = members();
        for (const Person &p : club) {
            // Each member is inserted and posted on its own; the id in the message names the row
            // that failed.
            EXPECT_TRUE(t.insert());
            t.setInteger(u"ID", p.id);
            t.setString(u"Vorname", QString::fromUtf8(p.vorname));
            t.setString(u"Nachname", QString::fromUtf8(p.nachname));
            t.setString(u"Ort", QString::fromUtf8(p.ort));
            t.setString(u"Status", QString::fromUtf8(p.status));
            t.setString(u"Geschlecht", QString::fromUtf8(p.geschlecht));
            t.setValue(u"Geburtsdatum", Value::date(p.geburt));
            t.setValue(u"EintrittDatum", Value::date(p.eintritt));
            t.setValue(u"AustrittDatum", Value::date(p.austritt));
            EXPECT_TRUE(t.post()) << p.id;
        }
        // Leaves the cursor on the first record before any window opens.
        t.first();
    }

    Table &members() { return *dm.ClientDataSet1; }

    // The member numbers a consumer of the selection walks, first to last.
    QList<int> shown()
    {
        Table &t = members();
        QList<int> ids;
        for (int i = 0; i < t.recordCount(); ++i) {
            t.moveTo(i);
            ids << t.asInteger(u"ID");
        }
        t.first();
        return ids;
    }

    // as a click on the button, its box or its round choice
    static void click(QWidget *in, const char *name) { w<QAbstractButton>(in, name)->click(); }
    // Picks a condition field by caption, then types its value into the paired edit.
    static void choose(QWidget *in, const char *chooser, const char *caption, const char *edit, const QString &value)
    {
        w<QComboBox>(in, chooser)->setCurrentText(QString::fromUtf8(caption));
        Drive::type(w<QLineEdit>(in, edit), value);
    }

    MemberColumns columns;
};

TEST_F(SelectionWindowsTest, EvaluationLeavesItsSelectionForTheNextWindowAndClosingShowsAllByNumber)
{
    TMitgliederAuswertenF window(dm, columns, prompts);
    QList<int> birthdayWindowSaw;
    QString birthdayWindowOrder;
    // Records what the birthday window would see at the moment it is opened: the member numbers in
    // order and the index fields.
    window.openBirthdays = [&]() {
        birthdayWindowSaw = shown();
        birthdayWindowOrder = members().indexFieldNames();
    };
    int memberWindowOpened = 0;
    int memberWindowOn = 0;
    // Records how often the member window opens and on which member.
    window.openMember = [&]() {
        ++memberWindowOpened;
        memberWindowOn = members().asInteger(u"ID");
    };
    Drive::run(&window, [&]() {
        QWidget *in = &window;
        // On opening, all condition choosers read LEER, the sort reads ID, and the date group and
        // both output buttons are disabled.
        EXPECT_EQ(w<QComboBox>(in, "ComboBox1")->currentText(), QStringLiteral("LEER"));
        EXPECT_EQ(w<QComboBox>(in, "ComboBox1")->count(), 30);
        EXPECT_EQ(w<QComboBox>(in, "CBSortierung1")->currentText(), QStringLiteral("ID"));
        EXPECT_FALSE(w<QGroupBox>(in, "GBDatum")->isEnabled());
        EXPECT_FALSE(w<QPushButton>(in, "BDrucken")->isEnabled());
        EXPECT_FALSE(w<QPushButton>(in, "BEmail")->isEnabled());

        // row 1 empty, rows 2 and 3 joined right after the closing quote
        choose(in, "ComboBox2", "Ort", "Edit2", QStringLiteral("ber*"));
        choose(in, "ComboBox3", "Status", "Edit3", QStringLiteral("AKTIV"));
        w<QComboBox>(in, "CBSortierung1")->setCurrentText(QStringLiteral("Nachname"));
        w<QComboBox>(in, "CBSortierung2")->setCurrentText(QStringLiteral("Vorname"));
        // ber* and AKTIV, matched regardless of case, keep Anna (Berlin) and Carla (Bernau); Bernd
        // and Eva are passive.
        click(in, "BAnzeigen");
        EXPECT_EQ(members().filter(), QStringLiteral("Ort = 'ber*'and Status = 'AKTIV'"));
        EXPECT_TRUE(members().filtered());
        EXPECT_TRUE(members().filterCaseInsensitive());
        EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Nachname;Vorname"));
        EXPECT_EQ(window.grid()->model()->rowCount(), 2);
        click(in, "BJubi");
        EXPECT_EQ(birthdayWindowSaw, QList<int>({3, 1})); // Adler, Berg
        EXPECT_EQ(birthdayWindowOrder, QStringLiteral("Nachname;Vorname"));

        // a double click opens the member window on that member
        DataGrid *grid = window.grid();
        // Finds the first visible column so the click lands on a real cell.
        int column = 0;
        while (grid->isColumnHidden(column))
            ++column;
        // Row 1 in Nachname order is Berg, member 1; the single click makes the row current before
        // the double click.
        const QRect cell = grid->visualRect(grid->model()->index(1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(memberWindowOpened, 1);
        EXPECT_EQ(memberWindowOn, 1);

        // an apostrophe finds the name that has it
        choose(in, "ComboBox2", "Nachname", "Edit2", QStringLiteral("o'brien"));
        w<QComboBox>(in, "ComboBox3")->setCurrentText(QStringLiteral("LEER"));
        click(in, "BAnzeigen");
        EXPECT_EQ(shown(), QList<int>({2}));
        EXPECT_TRUE(prompts.errors.isEmpty());

        // a typed text that is no caption: a message, the selection stays whole
        w<QComboBox>(in, "ComboBox2")->setCurrentText(QStringLiteral("Nachnam"));
        w<QComboBox>(in, "CBSortierung1")->setCurrentText(QStringLiteral("Geburtsdatum"));
        click(in, "BAnzeigen");
        EXPECT_EQ(prompts.errors.size(), 1);
        EXPECT_EQ(shown(), QList<int>({2}));
        EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Nachname;Vorname"));

        // a date condition: the box follows it, the year button sets the dates
        w<QComboBox>(in, "ComboBox2")->setCurrentText(QStringLiteral("LEER"));
        // Choosing the birth-date condition enables the date group.
        click(in, "RBGeburt");
        EXPECT_TRUE(w<QGroupBox>(in, "GBDatum")->isEnabled());
        w<QDateEdit>(in, "DTPVon")->setDate(QDate(1970, 1, 1));
        w<QDateEdit>(in, "DTPBis")->setDate(QDate(1985, 12, 31));
        click(in, "BAnzeigen");
        EXPECT_EQ(members().filter(), QStringLiteral("Geburtsdatum >= '01.01.1970' and Geburtsdatum <= '31.12.1985'"));
        EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Geburtsdatum;Vorname"));
        // Between 1970 and 1985 only Bernd (1972) and Anna (1980) remain, sorted by birth date.
        EXPECT_EQ(shown(), QList<int>({2, 1})); // born 1972, 1980
        // 15 August falls in the third quarter, so the range becomes July 1 to September 30.
        click(in, "BQuartal");
        EXPECT_EQ(w<QDateEdit>(in, "DTPVon")->date(), QDate(2022, 7, 1));
        EXPECT_EQ(w<QDateEdit>(in, "DTPBis")->date(), QDate(2022, 9, 30));

        // all data in the chosen order: no filter
        click(in, "BAlleDaten");
        EXPECT_FALSE(members().filtered());
        EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Geburtsdatum;Vorname"));
        // Dieter, without a birth date, sorts first, then births 1972, 1980, 1995, 2000 and 2015.
        EXPECT_EQ(shown(), QList<int>({4, 2, 1, 5, 3, 6})); // no birth date first
        click(in, "BAnzeigen");
        // Closing removes the filter and restores ID order, which the checks after run confirm.
        click(in, "BSchliessen");
    });
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().indexFieldNames(), QStringLiteral("ID"));
    EXPECT_EQ(shown(), QList<int>({1, 2, 3, 4, 5, 6}));

    // opened again: choosers back to LEER and ID, values and dates kept
    Drive::run(&window, [&]() {
        QWidget *in = &window;
        EXPECT_EQ(w<QComboBox>(in, "ComboBox2")->currentText(), QStringLiteral("LEER"));
        EXPECT_EQ(w<QLineEdit>(in, "Edit2")->text(), QStringLiteral("o'brien"));
        EXPECT_EQ(w<QComboBox>(in, "CBSortierung1")->currentText(), QStringLiteral("ID"));
        EXPECT_TRUE(w<QRadioButton>(in, "RBGeburt")->isChecked());
        EXPECT_EQ(w<QDateEdit>(in, "DTPVon")->date(), QDate(2022, 7, 1));
    });
    // the close box resets it as well
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().indexFieldNames(), QStringLiteral("ID"));
}

TEST_F(SelectionWindowsTest, BirthdayWindowStartsEmptyAndClosingSwitchesItsFilterOff)
{
    members().setIndexFieldNames(QStringLiteral("Nachname"));
    // Set to 7 March, so today matches Anna (born 7 March) and the first quarter takes in Carla's
    // 29 February.
    clock.set(QDateTime(QDate(2022, 3, 7), QTime(9, 0)));
    TJubiF window(dm, columns, prompts);
    Drive::run(&window, [&]() {
        QWidget *in = &window;
        // The window opens filtered with no rows until a choice is made.
        EXPECT_TRUE(members().filtered());
        EXPECT_EQ(window.grid()->model()->rowCount(), 0);
        click(in, "RBHeute");
        EXPECT_EQ(members().filter(), QStringLiteral("Month(Geburtsdatum)=3 and Day(Geburtsdatum)=7"));
        EXPECT_EQ(shown(), QList<int>({1}));
        // Eva, born in May, falls outside January to March.
        click(in, "RBQuartal");
        EXPECT_EQ(shown(), QList<int>({3, 1})); // February and March, by name

        w<QTabWidget>(in, "PageControl1")->setCurrentIndex(1);
        w<QCheckBox>(in, "CB5")->setChecked(false);
        w<QCheckBox>(in, "CB10")->setChecked(true);
        w<QCheckBox>(in, "CB25")->setChecked(true);
        EXPECT_EQ(shown(), QList<int>({3, 1})); // ticking alone shows nothing new
        // Only the entry year is compared, 2022 minus 10 or 25, so Zeller's September 2012 entry
        // counts as much as Berg's May 2012 and O'Brien's 1997.
        click(in, "RBEintritt");
        EXPECT_EQ(members().filter(), QStringLiteral("Year(EintrittDatum)-2022=-10 or Year(EintrittDatum)-2022=-25"));
        EXPECT_EQ(shown(), QList<int>({1, 2, 4})); // Berg, O'Brien, Zeller
        EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Nachname"));
        // Print stays disabled throughout.
        EXPECT_FALSE(w<QPushButton>(in, "BDrucken")->isEnabled());
    });
    EXPECT_FALSE(members().filtered());
    // Unlike the evaluation, closing keeps the order the table had before, Nachname.
    EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Nachname"));
    EXPECT_EQ(members().recordCount(), 6);
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(SelectionWindowsTest, LeaversWindowShowsThisYearFirstAndClosingSwitchesItsFilterOff)
{
    members().setIndexFieldNames(QStringLiteral("Nachname"));
    TAustritteF window(dm, columns, prompts);
    Drive::run(&window, [&]() {
        QWidget *in = &window;
        EXPECT_TRUE(w<QRadioButton>(in, "RBJahr")->isChecked());
        EXPECT_EQ(w<QDateEdit>(in, "DTPVon")->date(), QDate(2022, 1, 1));
        EXPECT_EQ(w<QDateEdit>(in, "DTPBis")->date(), QDate(2022, 12, 31));
        // Only Zeller left in 2022; the quarter from July holds no exits.
        EXPECT_EQ(shown(), QList<int>({4}));
        click(in, "RBQuartal");
        EXPECT_EQ(w<QDateEdit>(in, "DTPVon")->date(), QDate(2022, 7, 1));
        EXPECT_EQ(shown(), QList<int>());
        w<QDateEdit>(in, "DTPVon")->setDate(QDate(2021, 1, 1));
        w<QDateEdit>(in, "DTPBis")->setDate(QDate(2021, 12, 31));
        click(in, "BAnzeigen");
        EXPECT_EQ(members().filter(),
                  QStringLiteral("AustrittDatum >= '01.01.2021' and AustrittDatum <= '31.12.2021'"));
        // The three 2021 exits, sorted by Nachname.
        EXPECT_EQ(shown(), QList<int>({6, 5, 2})); // by name: Adler, Brandt, O'Brien
    });
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().indexFieldNames(), QStringLiteral("Nachname"));
}

TEST_F(SelectionWindowsTest, MassDeletionAsksOnceAndDeletesOnlyTheMembersShown)
{
    members().setIndexFieldNames(QStringLiteral("Nachname"));
    TSammelloeschenF window(dm, columns, prompts);
    Drive::run(&window, [&]() {
        QWidget *in = &window;
        // the exit dates found on show; the list shows every leaver
        EXPECT_TRUE(w<QRadioButton>(in, "RBAlle")->isChecked());
        // The range spans the earliest and latest exit in the data: 30 April 2021 to 30 June 2022.
        EXPECT_EQ(w<QDateEdit>(in, "DTPVon")->date(), QDate(2021, 4, 30));
        EXPECT_EQ(w<QDateEdit>(in, "DTPBis")->date(), QDate(2022, 6, 30));
        // Four of six members have an exit date.
        EXPECT_EQ(members().recordCount(), 4);
        EXPECT_TRUE(w<QPushButton>(in, "BAnzeigen")->isDefault());

        choose(in, "ComboBox1", "Status", "Edit1", QStringLiteral("passiv"));
        // Enter triggers the default show button and does not close the window.
        QTest::keyClick(w<QLineEdit>(in, "Edit1"), Qt::Key_Return); // Enter shows the list
        // Passive leavers in Nachname order: Adler, O'Brien, Zeller.
        EXPECT_EQ(shown(), QList<int>({6, 2, 4}));
        EXPECT_TRUE(window.isVisible());
        w<QDateEdit>(in, "DTPVon")->setDate(QDate(2021, 1, 1));
        // Changing a date refreshes the list without a click, dropping Zeller's 2022 exit.
        w<QDateEdit>(in, "DTPBis")->setDate(QDate(2021, 12, 31)); // a changed date shows the list
        EXPECT_EQ(members().filter(),
                  QStringLiteral("Status = 'passiv' and AustrittDatum >= '01.01.2021' and "
                                 "AustrittDatum <= '31.12.2021'"));
        EXPECT_EQ(shown(), QList<int>({6, 2}));

        // A declined confirmation deletes nothing but still counts as one question.
        prompts.confirmAnswers = {false};
        click(in, "BLoeschen");
        EXPECT_EQ(prompts.questions,
                  QStringList({QStringLiteral("Wollen Sie die unten angezeigten Mitglieder wirklich löschen?")}));
        EXPECT_EQ(members().recordCount(), 2);

        prompts.confirmAnswers = {true};
        click(in, "BLoeschen");
        EXPECT_EQ(prompts.questions.size(), 2);
        // Confirmed, both shown members are deleted and the remaining rows vanish from the
        // filtered view.
        EXPECT_EQ(members().recordCount(), 0);
        EXPECT_TRUE(window.isEnabled());

        // unticked: the date group follows, the conditions alone decide
        click(in, "CBAustrittsdatum");
        EXPECT_FALSE(w<QGroupBox>(in, "GBDatum")->isEnabled());
        click(in, "BAnzeigen");
        EXPECT_EQ(shown(), QList<int>({4}));
    });
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().indexFieldNames(), QStringLiteral("ID"));
    // Members 2 and 6 are gone; the rest return in ID order.
    EXPECT_EQ(shown(), QList<int>({1, 3, 4, 5}));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(SelectionWindowsTest, StatisticsCountsTheSelectionAndLeavesTheTableUnfiltered)
{
    // the evaluation's selection: the three members from Berlin in any case
    members().setFilterCaseInsensitive(true);
    // Case-insensitive, this keeps members 1, 2 and 6, the three in Berlin or berlin.
    ASSERT_TRUE(members().setFilter(QStringLiteral("Ort = 'Berlin'")));
    members().setFiltered(true);
    TStatistikF window(dm);
    Drive::run(&window, [&]() {
        QWidget *in = &window;
        // LAnzahl counts the three selected members, while gender (2 plus 4), status (3 plus 3)
        // and the age labels (five members, Dieter without a birth date in none) add up over all
        // six.
        const struct
        {
            const char *label;
            int count;
        } cases[] = {
            {"LAnzahl", 3}, {"LMaennlich", 2}, {"LWeiblich", 4}, {"LAktiv", 3},   {"LPassiv", 3}, {"LAlter0", 0},
            {"LAlter1", 1}, {"LAlter2", 0},    {"LAlter3", 1},   {"LAlter4", 1},  {"LAlter5", 0}, {"LAlter6", 2},
            {"LAlter7", 0}, {"LAlter8", 0},    {"LAlter9", 0},   {"LAlter10", 0},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(w<QLabel>(in, c.label)->text(), QString::number(c.count));
        }
        click(in, "BSchliessen");
    });
    // The window removes the filter it found, so all six records are back.
    EXPECT_FALSE(members().filtered());
    EXPECT_EQ(members().recordCount(), 6);
}

} // namespace

// --- in the whole program -------------------------------------------------------------

namespace {

class SelectionInProgramTest : public ProgramFixture
{
};

// The evaluation opened from the menu on a register of some hundred members:
// the birthday window it opens starts empty and takes the selection's filter
// away, a double click opens the member, closing gives the main grid back
// whole and by number.
TEST_F(SelectionInProgramTest, EvaluationBirthdaysAndMemberWindowFromTheMenu)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    Table &m = *p->dm->ClientDataSet1;
    // Surnames run opposite to the ids (member 300 is Name700), and odd ids are active, so 150 are
    // passive.
    for (int i = 1; i <= 300; ++i) {
        ASSERT_TRUE(m.insert());
        m.setInteger(u"ID", i);
        m.setString(u"Nachname", QStringLiteral("Name%1").arg(1000 - i));
        m.setString(u"Status", i % 2 ? QStringLiteral("aktiv") : QStringLiteral("passiv"));
        ASSERT_TRUE(m.post());
    }
    // Looks up the menu entry by its menu and caption; the test stops if it is missing.
    QAction *entry = p->mainForm->action(QStringLiteral("Mitglieder"), QStringLiteral("Auswerten / Suchen / Filtern"));
    ASSERT_TRUE(entry);
    // The dialog that currently holds the modal event loop.
    const auto modal = []() { return qobject_cast<QDialog *>(QApplication::activeModalWidget()); };
    QString birthdayTitle, memberTitle;
    int birthdayRows = -1, memberOn = 0, clickedId = 0;
    bool ran = false;
    // Fires from within the event loop the modal window runs once the menu entry is triggered; ran
    // proves the checks executed.
    QTimer::singleShot(0, p->mainForm.get(), [&]() {
        ran = true;
        QDialog *window = modal();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Mitglieder auswerten"));
        w<QComboBox>(window, "ComboBox1")->setCurrentText(QStringLiteral("Status"));
        Drive::type(w<QLineEdit>(window, "Edit1"), QStringLiteral("passiv"));
        w<QComboBox>(window, "CBSortierung1")->setCurrentText(QStringLiteral("Nachname"));
        w<QPushButton>(window, "BAnzeigen")->click();
        EXPECT_EQ(m.recordCount(), 150);
        // The main grid shows the same filtered table as the evaluation.
        EXPECT_EQ(p->mainForm->memberGrid()->model()->rowCount(), 150);
        m.first();
        // Even ids only, sorted by surname: Name700 belongs to member 300.
        EXPECT_EQ(m.asInteger(u"ID"), 300); // Name700 comes first

        // Queued before the button click, this runs inside the birthday window's loop, notes its
        // row count and closes it.
        QTimer::singleShot(0, window, [&]() {
            QDialog *birthdays = modal();
            ASSERT_TRUE(birthdays);
            birthdayTitle = birthdays->windowTitle();
            birthdayRows = m.recordCount();
            birthdays->reject();
        });
        w<QPushButton>(window, "BJubi")->click();
        EXPECT_FALSE(m.filtered()); // the birthday window took the filter away
        EXPECT_EQ(m.indexFieldNames(), QStringLiteral("Nachname;ID"));

        auto *grid = window->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
        ASSERT_TRUE(grid);
        int column = 0;
        while (grid->isColumnHidden(column))
            ++column;
        // With the filter gone and order by Nachname;ID, rows run 300, 299, 298 and so on, so row
        // 5 is member 295.
        m.moveTo(5);
        clickedId = m.asInteger(u"ID");
        m.first();
        // The cell position is taken after moving back to the first record.
        const QPoint at = grid->visualRect(grid->model()->index(5, column)).center();
        QTimer::singleShot(0, window, [&]() {
            QDialog *member = modal();
            ASSERT_TRUE(member);
            memberTitle = member->windowTitle();
            memberOn = m.asInteger(u"ID");
            // Answers No should closing the member window ask to save.
            prompts.questionAnswers = {Prompts::Answer::No};
            member->reject();
        });
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        // Closing the evaluation returns control to trigger below.
        window->reject();
    });
    entry->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(birthdayTitle, QStringLiteral("Geburtstage und Jubiläen anzeigen"));
    EXPECT_EQ(birthdayRows, 0);
    EXPECT_EQ(memberTitle, QStringLiteral("Mitglieder eingeben/ändern"));
    EXPECT_EQ(memberOn, clickedId);
    EXPECT_EQ(clickedId, 295);
    EXPECT_FALSE(m.filtered());
    EXPECT_EQ(m.indexFieldNames(), QStringLiteral("ID"));
    // After closing, the main grid shows all 300 members again.
    EXPECT_EQ(p->mainForm->memberGrid()->model()->rowCount(), 300);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
}

} // namespace
