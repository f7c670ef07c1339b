// The whole program driven offscreen along a treasurer's afternoon: members
// entered with "NEU" one after the other, a quarter paid and the window
// reopened, a class renamed while another bears the same name; then the files
// as gildora-cli reads them.
#include "Printers.h"
#include "ProgramFixture.h"
#include "ScopedClock.h"
#include "ScriptedPrompts.h"
#include "WindowDriver.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/Program.h"
#include "ui/TBeitragBuchenF.h"
#include "ui/TBeitragsklassenF.h"
#include "ui/TDatenEingebenF.h"
#include "ui/TMainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs gildora-cli's "table" command on one file and ordered by the first listed field, so
// "ID,Vorname,..." sorts by ID. It returns what the tool prints: a tab-separated header line, then
// one line per row.
QString cliTable(const QString &file, const QString &fields)
{
    QProcess p;
    p.start(QStringLiteral(GILDORA_CLI),
            {QStringLiteral("table"), file, QStringLiteral("--fields"), fields, QStringLiteral("--order"),
             fields.section(QLatin1Char(','), 0, 0)});
    p.waitForFinished(30000);
    // A failed or timed-out run fails the test here, with whatever the tool wrote to standard
    // error as the message.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

template<class T> T *child(QWidget *w, const char *name)
{
    return Drive::child<T>(w, name);
}

// Focuses the edit first, so the text arrives as typed input in that field rather than being set
// directly.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    Drive::keyIn(edit, text);
}

class MemberWalk : public ProgramFixture
{
protected:
    // The clock is pinned to 30 November 2022, 10:00. That is why every entry date below reads
    // 30.11.2022 and the payment year in the file is 2022.
    MemberWalk() : clock(QDateTime(QDate(2022, 11, 30), QTime(10, 0))) {}

    static void inWindow(QDialog *window, QAction *trigger, const std::function<void()> &body)
    {
        Drive::whileOpen(window, trigger, body);
    }

    ScopedClock clock;
};

} // namespace

TEST_F(MemberWalk, NewMembersAQuarterPaidTwiceAndASharedClassNameEndUpRightInTheFiles)
{
    SettingsStore settings(settingsPath());
    {
        // The block ends the first Program before the second starts. Its finish must succeed, so
        // the restarted program finds the tables already created.
        auto first = start(settings); // creates the tables and asks for a restart
        QString error;
        ASSERT_TRUE(first->finish(&error)) << error.toStdString();
    }
    // Drops the first run's information prompts, so anything left in prompts afterwards comes from
    // the second run.
    prompts.informations.clear();
    auto p = start(settings);
    TMainForm &main = *p->mainForm;

    // two classes named "Gold" with different amounts, and "Silber"
    inWindow(p->beitragsklassen, main.action(QStringLiteral("Mitglieder"), QStringLiteral("Beitragsklassen")), [&]() {
        QWidget *w = p->beitragsklassen;
        // The two classes named "Gold" differ only by amount (50 and 70). Renaming the second one
        // later must leave the first one untouched.
        for (auto [name, amount] : {std::pair{"Gold", "50"}, std::pair{"Gold", "70"}, std::pair{"Silber", "30"}}) {
            child<QPushButton>(w, "BNeu")->click();
            typeInto(child<QLineEdit>(w, "DBEditName"), QString::fromLatin1(name));
            typeInto(child<QLineEdit>(w, "DBEditBeitrag"), QString::fromLatin1(amount));
            child<QPushButton>(w, "BSpeichern")->click();
        }
    });

    // "Neu" in the main window, then "NEU" in the member window three times
    struct Entry
    {
        const char *vorname, *nachname, *klasse;
    } entries[] = {{"Anna", "Berg", "Gold"}, {"Carl", "Dorn", "Silber"}, {"Eva", "Fink", "Gold"}, {"Gerd", "Hahn", ""}};
    inWindow(p->datenEingeben, main.action(QStringLiteral("Mitglieder"), QStringLiteral("Neu")), [&]() {
        QWidget *w = p->datenEingeben;
        // id is the member number the window is expected to offer next. The first entry uses the
        // form that the main window's "Neu" opened, so only entries 2 to 4 press "NEU".
        int id = 1;
        for (const Entry &e : entries) {
            SCOPED_TRACE(e.nachname);
            if (id > 1)
                child<QPushButton>(w, "BNeu")->click();
            EXPECT_EQ(child<QLineEdit>(w, "EID")->text(), QString::number(id));
            EXPECT_EQ(child<QLineEdit>(w, "EEintritt")->text(), QStringLiteral("30.11.2022"));
            EXPECT_TRUE(child<QLineEdit>(w, "ENachname")->text().isEmpty());
            typeInto(child<QLineEdit>(w, "EVorname"), QString::fromLatin1(e.vorname));
            typeInto(child<QLineEdit>(w, "ENachname"), QString::fromLatin1(e.nachname));
            // Gerd gets an empty class, which shows up as an empty Betrag field in the member
            // file.
            child<QComboBox>(w, "CBBeitragsklasse")->setEditText(QString::fromLatin1(e.klasse));
            QLineEdit *nachname = child<QLineEdit>(w, "ENachname");
            nachname->setFocus();
            // Odd ids (1, 3) save with the button and even ids (2, 4) with Return in the surname
            // field. Either way the table must be back in Browse state afterwards.
            if (id % 2)
                child<QPushButton>(w, "BSpeichern")->click();
            else
                QTest::keyClick(nachname, Qt::Key_Return); // Enter saves as well
            EXPECT_EQ(p->dm->ClientDataSet1->state(), Table::State::Browse);
            ++id;
        }
    });

    // quarter 4 paid by Anna; the reopened window does not offer her for it again
    TBeitragBuchenF *beitrag = p->beitragBuchen;
    QAction *beitragBuchen = main.action(QStringLiteral("Mitglieder"), QStringLiteral("Beitrag buchen"));
    inWindow(beitrag, beitragBuchen, [&]() {
        child<QRadioButton>(beitrag, "RBZeitraum1")->click();
        child<QCheckBox>(beitrag, "CBBuchungssatz")->setChecked(false);
        child<QComboBox>(beitrag, "CBMonatQuartal")->setCurrentText(QStringLiteral("4"));
        auto *members = child<QComboBox>(beitrag, "CBMitglieder");
        // The entry text has two spaces after the dash and must match the list exactly, or
        // findText returns -1.
        members->setCurrentIndex(members->findText(QStringLiteral("1 -  Anna Berg")));
        child<QPushButton>(beitrag, "BOK")->click();
        // A search text left in the field when the window closes; the checks just below expect the
        // filter gone and all 4 members visible.
        child<QLineEdit>(beitrag, "EName")->setText(QStringLiteral("D")); // left typed when closing
    });
    EXPECT_FALSE(p->dm->ClientDataSet1->filtered()) << "the search ends with the window";
    EXPECT_EQ(p->dm->ClientDataSet1->recordCount(), 4);
    inWindow(beitrag, beitragBuchen, [&]() {
        auto *quarter = child<QComboBox>(beitrag, "CBMonatQuartal");
        // The reopened window starts at quarter 1, for which Anna has not paid. Switching to
        // quarter 4 drops her and leaves the other 3 members.
        EXPECT_EQ(quarter->currentText(), QStringLiteral("1")); // what the list is built for
        EXPECT_TRUE(beitrag->listedEntries().contains(QStringLiteral("1 -  Anna Berg")));
        quarter->setCurrentText(QStringLiteral("4"));
        EXPECT_FALSE(beitrag->listedEntries().contains(QStringLiteral("1 -  Anna Berg")));
        EXPECT_EQ(beitrag->listedEntries().size(), 3);
    });

    // the second "Gold" becomes "Platin": every Gold member goes with it
    inWindow(p->beitragsklassen, main.action(QStringLiteral("Mitglieder"), QStringLiteral("Beitragsklassen")), [&]() {
        QWidget *w = p->beitragsklassen;
        // One step past the first record reaches the second "Gold", the one with amount 70, which
        // the class file check expects as "Platin 70".
        child<QPushButton>(w, "DBNavigator1Next")->click();
        typeInto(child<QLineEdit>(w, "DBEditName"), QStringLiteral("Platin"));
        child<QPushButton>(w, "BSpeichern")->click();
    });

    main.close();
    QString error;
    // Any error text from finish is printed with the failure. Prompt errors collected during the
    // whole walk must also be empty.
    ASSERT_TRUE(p->finish(&error)) << error.toStdString();
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();

    // The Betrag column holds the class name. Anna and Eva both picked "Gold" and now read
    // "Platin", while Gerd's stays empty.
    EXPECT_EQ(cliTable(dataFile(QStringLiteral("mitglieder20.xml")),
                       QStringLiteral("ID,Vorname,Nachname,EintrittDatum,Betrag")),
              QStringLiteral("ID\tVorname\tNachname\tEintrittDatum\tBetrag\n"
                             "1\tAnna\tBerg\t30.11.2022\tPlatin\n"
                             "2\tCarl\tDorn\t30.11.2022\tSilber\n"
                             "3\tEva\tFink\t30.11.2022\tPlatin\n"
                             "4\tGerd\tHahn\t30.11.2022\t\n"));
    // There is exactly one payment row: year 2022 from the pinned clock, Monat 0 because a quarter
    // was booked, and quarter 4. The second visit to the window booked nothing.
    EXPECT_EQ(cliTable(dataFile(QStringLiteral("betrag2.xml")), QStringLiteral("Mitgliedsnummer,Jahr,Monat,Quartal")),
              QStringLiteral("Mitgliedsnummer\tJahr\tMonat\tQuartal\n"
                             "1\t2022\t0\t4\n"));
    // Sorted by name, so the untouched first "Gold" with 50 comes before "Platin" with 70.
    EXPECT_EQ(cliTable(dataFile(QStringLiteral("beitragsklassen.xml")), QStringLiteral("Name,Beitrag")),
              QStringLiteral("Name\tBeitrag\n"
                             "Gold\t50\n"
                             "Platin\t70\n"
                             "Silber\t30\n"));
}
