// The main window driven offscreen: start-up, menus, deleting, timer, closing.
#include "Printers.h"
#include "ProgramFixture.h"
#include "ScopedClock.h"
#include "ScriptedPrompts.h"
#include "core/Clock.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"
#include "ui/DataGrid.h"
#include "ui/Program.h"
#include "ui/ProjectPage.h"
#include "ui/TBeitragBuchenF.h"
#include "ui/TBeitragsklassenF.h"
#include "ui/TBeitragssaumF.h"
#include "ui/TBestandskontenF.h"
#include "ui/TBuchungF.h"
#include "ui/TBuchungenAuswertenF.h"
#include "ui/TBuchungsexportF.h"
#include "ui/TDatenEingebenF.h"
#include "ui/TExportF.h"
#include "ui/TImportF.h"
#include "ui/TJubiF.h"
#include "ui/TMainForm.h"
#include "ui/TMitgliederAuswertenF.h"
#include "ui/TSpendenF.h"
#include "ui/TZellenZeigenF.h"
#include "ui/TableModel.h"
#include "ui/TdtausF.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <future>

#include <gtest/gtest.h>

namespace {

// Adds one data builder to the fixture, whose start, initialisedStart, folder, settingsPath and
// prompts the tests below use; prompts records informations, errors, questions and opened files as
// string lists, so the tests compare those lists instead of reading shown message boxes.
class MainFormTest : public ProgramFixture
{
protected:
    // The first run creates the tables; then two bookings ("Miete 1", "Miete 2")
    // and a paid period go into them.
    void makeClubWithBookingsAndAPayment(SettingsStore &settings)
    {
        {
            // The inner scope lets the first run finish and leave its tables on disk before a bare
            // TDataModule1 reads the same folder.
            auto first = start(settings);
            QString error;
            // finish reports a failure through the error string, and the assertion prints that
            // string.
            ASSERT_TRUE(first->finish(&error)) << error.toStdString();
        }
        // Works on the files through a TDataModule1 without any main form, so only the rows below
        // are added.
        TDataModule1 dm(folder);
        QString error;
        ASSERT_TRUE(dm.DatenLaden(&error)) << error.toStdString();
        Table &b = *dm.ClientDataSet5;
        // Bookings numbered 1 and 2 give the booking grid the two rows that later tests expect as
        // rowCount 2.
        for (int n : {1, 2}) {
            ASSERT_TRUE(b.append());
            b.setInteger(u"Buchungsnummer", n);
            b.setString(u"Buchungstext", QStringLiteral("Miete %1").arg(n));
            ASSERT_TRUE(b.post());
        }
        // One paid period, for member 1 in 2022, which later tests expect as recordCount 1 on
        // ClientDataBetrag2.
        Table &pay = *dm.ClientDataBetrag2;
        ASSERT_TRUE(pay.append());
        pay.setInteger(u"Mitgliedsnummer", 1);
        pay.setInteger(u"Jahr", 2022);
        ASSERT_TRUE(pay.post());
        // Saving comes before closeAll, so the files that later tests snapshot byte by byte hold
        // all three rows.
        ASSERT_TRUE(dm.DatenSpeichern(&error)) << error.toStdString();
        ASSERT_TRUE(dm.closeAll(&error)) << error.toStdString();
    }
};

// Lists a menu's entries by text, with "-" for a separator, so a whole menu can be compared as one
// QStringList; two actions around a separator give {"A", "-", "B"}.
QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

// Only the second start runs normally: the first builds the data folder, the tables and the
// default settings, then asks for a restart and requests its own end.
TEST_F(MainFormTest, FirstStartCreatesTheTablesAsksForARestartAndTheSecondShowsEmptyGrids)
{
    SettingsStore settings(settingsPath());
    {
        auto p = start(settings);
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_EQ(
            prompts.informations,
            QStringList({QStringLiteral("Ihre Datenbank wurde aktualisiert.\n\rBitte starten Sie das Programm neu!")}));
        // endRequested is set, and the count in endSignals is read only after processEvents has
        // let a queued end signal reach the fixture.
        EXPECT_TRUE(p->mainForm->endRequested());
        QCoreApplication::processEvents();
        EXPECT_EQ(endSignals, 1);
        QString error;
        ASSERT_TRUE(p->finish(&error)) << error.toStdString();
    }
    // Each of these table and lookup files must exist after the first run, blz.asc included.
    for (const char *f : {"mitglieder20.xml", "buchung23.xml", "betrag2.xml", "beitragsklassen.xml", "mitglieder18.xml",
                          "plz.xml", "blz.asc"})
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QString::fromLatin1(f)))) << f;
    // The first run also writes default settings: two salutations and the label of the first free
    // column.
    EXPECT_EQ(settings.anrede(), QStringList({QStringLiteral("Herrn"), QStringLiteral("Frau")}));
    EXPECT_EQ(settings.s(1), QStringLiteral("Sonstiges 1"));

    // Cleared so that the check below sees only what the second start reports.
    prompts.informations.clear();
    auto second = start(settings);
    EXPECT_TRUE(prompts.informations.isEmpty());
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_FALSE(second->mainForm->endRequested());
    EXPECT_EQ(second->mainForm->memberGrid()->model()->rowCount(), 0);
    EXPECT_EQ(second->mainForm->bookingGrid()->model()->rowCount(), 0);
    // The grids show 29 member columns and 8 booking columns, and no rows because nothing was
    // added.
    EXPECT_EQ(second->mainForm->memberGrid()->model()->columnCount(), 29);
    EXPECT_EQ(second->mainForm->bookingGrid()->model()->columnCount(), 8);
    EXPECT_TRUE(second->mainForm->saveTimer()->isActive());
    // The timer saves every 60000 ms, once a minute; other tests call saveTimerTick rather than
    // wait for it.
    EXPECT_EQ(second->mainForm->saveTimer()->interval(), 60000);
}

// Every menu entry whose window exists opens it; its tool-bar button opens the
// same window and is greyed out exactly when the entry is.
TEST_F(MainFormTest, EveryWorkingEntryOpensItsWindowAndItsToolButtonFollowsIt)
{
    SettingsStore settings(settingsPath());
    settings.setBestandskonten({QStringLiteral("Kasse")}); // moving money needs a stock account
    // The fixture starts the program past its first-run step, which is why no restart is requested
    // here.
    auto p = initialisedStart(settings);
    EXPECT_EQ(p->mainForm->windowTitle(), QStringLiteral("Gildora 2022 - der professionelle Vereinsmanager"));
    // The title of the modal window the action opens, which is then closed
    // without keeping a record it started; empty when none opened.
    const auto opens = [&](QAction *action) {
        // title stays empty when no modal dialog is active at the moment the zero timer fires.
        QString title;
        // A zero-delay timer runs at the next event processing: inside the event loop of a modal
        // window the action opens, or at the processEvents call below when no window opened.
        QTimer::singleShot(0, p->mainForm.get(), [&]() {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!window)
                return;
            title = window->windowTitle();
            // Answers No to any question the window asks on reject, so a record it started is not
            // kept; the isEditing checks after the loop depend on this.
            prompts.questionAnswers = {Prompts::Answer::No};
            window->reject();
        });
        action->trigger();
        QCoreApplication::processEvents();
        return title;
    };
    // Each case names a menu, an entry in it and the title its window must have; Mitglieder/Neu
    // and Mitglieder/Bearbeiten share one window.
    const struct
    {
        const char *menu, *entry, *window;
    } cases[] = {
        {"Programm", "Spalten anpassen (Mitglieder)", "Anzuzeigende Spalten"},
        {"Programm", "Statistik", "Statistik"},
        {"Programm", "Datenbank sichern/zurücklesen", "Datenbank sichern"},
        {"Programm", "Programm zurücksetzen", "Gildora zurücksetzen"},
        {"Mitglieder", "Auswerten / Suchen / Filtern", "Mitglieder auswerten"},
        {"Mitglieder", "Sammellöschen", "Sammellöschen"},
        {"Mitglieder", "Geburtstage und Jubiläen anzeigen", "Geburtstage und Jubiläen anzeigen"},
        {"Mitglieder", "Austritte anzeigen", "Austritte anzeigen"},
        {"Mitglieder", "Neu", "Mitglieder eingeben/ändern"},
        {"Mitglieder", "Bearbeiten", "Mitglieder eingeben/ändern"},
        {"Mitglieder", "Beitragsklassen", "Beitragsklassen"},
        {"Mitglieder", "Beitrag buchen", "Mitgliedsbeitrag buchen"},
        {"Mitglieder", "Beitragssäumige anzeigen", "Beitragssäumige anzeigen"},
        {"Buchungen", "Neu", "Buchungen editieren"},
        {"Buchungen", "Bearbeiten", "Buchungen editieren"},
        {"Buchungen", "Buchungskonten", "Buchungskonten"},
        {"Buchungen", "Bestandskonten umbuchen", "Bestandskonten"},
        {"Buchungen", "Bestandskonten: Startwerte", "Bestandskonten"},
        {"Buchungen", "Kontosalden", "Kontosalden"},
        {"Buchungen", "Buchungsjahr abschließen", "Jahresabschluss durchführen"},
        {"Buchungen", "Sepa erstellen", "Datenträgeraustausch"},
        {"Hilfe", "UMFRAGE zur Verbesserung des Programmes", "Umfrage zur Verbesserung des Programmes"},
        {"Hilfe", "Info", "Über dieses Programm..."},
        {"Programm", "Daten importieren", "Importassistent für Mitgliederdaten"},
        {"Buchungen", "Daten importieren", "Daten importieren"},
    };
    // Keeps each entry's window title so the tool-bar pass can check that the button opens the
    // same window.
    QMap<QString, QString> windowOf;
    for (const auto &c : cases) {
        // The key has the form "Menu/Entry", for example "Mitglieder/Neu", which is also what a
        // tool action's object name gives after its first section.
        const QString entry = QString::fromUtf8(c.menu) + QLatin1Char('/') + QString::fromUtf8(c.entry);
        SCOPED_TRACE(entry.toStdString());
        QAction *action = p->mainForm->action(QString::fromUtf8(c.menu), QString::fromUtf8(c.entry));
        ASSERT_TRUE(action);
        // Each entry must be usable before its window has ever been opened.
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(opens(action), QString::fromUtf8(c.window));
        windowOf[entry] = QString::fromUtf8(c.window);
    }
    // After every window has been rejected with No, neither members nor bookings may still be in
    // edit state.
    EXPECT_FALSE(p->dm->members()->isEditing());
    EXPECT_FALSE(p->dm->bookings()->isEditing());
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
    // with every window built, no menu entry is left greyed out
    for (QAction *menu : p->mainForm->menuBar()->actions()) {
        for (QAction *entry : menu->menu()->actions()) {
            if (!entry->isSeparator()) {
                EXPECT_TRUE(entry->isEnabled()) << (menu->text() + QLatin1Char('/') + entry->text()).toStdString();
            }
        }
    }

    // The tool buttons are looked up on the main form by the object name ToolBar1.
    const QToolBar *tools = p->mainForm->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(tools);
    QStringList reached;
    for (QAction *tool : tools->actions()) {
        if (tool->isSeparator())
            continue;
        // section(1) keeps everything after the first '/', so "x/Mitglieder/Auswerten / Suchen /
        // Filtern" yields "Mitglieder/Auswerten / Suchen / Filtern"; the next line splits that
        // into the menu and the rest of the entry.
        const QString entry = tool->objectName().section(QLatin1Char('/'), 1);
        SCOPED_TRACE(entry.toStdString());
        QAction *target =
            p->mainForm->action(entry.section(QLatin1Char('/'), 0, 0), entry.section(QLatin1Char('/'), 1));
        ASSERT_TRUE(target);
        EXPECT_FALSE(tool->toolTip().isEmpty());
        // The button must mirror its menu entry: the entry's state is flipped, the button must
        // follow, and the state is then set back so later checks start unchanged.
        EXPECT_EQ(tool->isEnabled(), target->isEnabled());
        const bool was = target->isEnabled();
        target->setEnabled(!was);
        EXPECT_EQ(tool->isEnabled(), !was);
        target->setEnabled(was);
        // A button whose entry has no case above is only checked for the enabled link and is not
        // opened.
        if (windowOf.contains(entry)) {
            EXPECT_EQ(opens(tool), windowOf[entry]);
            reached << entry;
        }
    }
    // Sorted so the result does not depend on tool-bar order; exactly these ten entries have both
    // a button and a window.
    reached.sort();
    EXPECT_EQ(
        reached,
        QStringList({QStringLiteral("Buchungen/Bearbeiten"), QStringLiteral("Buchungen/Neu"),
                     QStringLiteral("Mitglieder/Auswerten / Suchen / Filtern"), QStringLiteral("Mitglieder/Bearbeiten"),
                     QStringLiteral("Mitglieder/Beitragssäumige anzeigen"),
                     QStringLiteral("Mitglieder/Geburtstage und Jubiläen anzeigen"), QStringLiteral("Mitglieder/Neu"),
                     QStringLiteral("Mitglieder/Sammellöschen"), QStringLiteral("Programm/Daten importieren"),
                     QStringLiteral("Programm/Spalten anpassen (Mitglieder)")}));
}

// Deleting from the member grid's context menu asks first with the member's full name, and deletes
// only on a yes.
TEST_F(MainFormTest, DeletingAMemberAsksByNameFirst)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    Table &m = *p->dm->ClientDataSet1;
    ASSERT_TRUE(m.insert());
    // Umlauts in both names check that the question shows the names unchanged.
    m.setString(u"Vorname", QStringLiteral("Jörg"));
    m.setString(u"Nachname", QStringLiteral("Weiß"));
    ASSERT_TRUE(m.post());
    QMenu *menu = p->mainForm->memberGrid()->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(entries(menu),
              QStringList({QStringLiteral("Spalten anpassen"), QStringLiteral("-"),
                           QStringLiteral("Mitglied bearbeiten"), QStringLiteral("Mitglied löschen")}));
    // Index 3 is "Mitglied löschen" in the list above, where the separator takes index 1.
    QAction *del = menu->actions().at(3);
    // One answer for each trigger below: the first confirmation is declined and the second
    // accepted.
    prompts.confirmAnswers = {false, true};
    del->trigger();
    // The first trigger asked the question, and the declined answer kept the record.
    EXPECT_EQ(prompts.questions.last(), QStringLiteral("Mitglied Jörg Weiß wirklich löschen?"));
    EXPECT_EQ(m.recordCount(), 1);
    del->trigger();
    EXPECT_EQ(m.recordCount(), 0);
    // A result of -1 from Nummern.Find means number 1 is gone from Nummern as well as from the
    // table.
    EXPECT_EQ(p->dm->Nummern.Find(1), -1);
}

// A save tick writes the posted booking table and skips the member table, which holds an unposted
// insert.
TEST_F(MainFormTest, TheTimerSkipsATableBeingEdited)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    Table &m = *p->dm->ClientDataSet1;
    Table &b = *p->dm->ClientDataSet5;
    ASSERT_TRUE(b.append());
    b.setInteger(u"Buchungsnummer", 1);
    b.setString(u"Buchungstext", QStringLiteral("Miete"));
    b.setString(u"Bestandskonto", QStringLiteral("Kasse"));
    ASSERT_TRUE(b.post());
    ASSERT_TRUE(m.insert()); // an unsaved new member
    m.setString(u"Nachname", QStringLiteral("Neu"));
    // Calls the tick handler directly instead of waiting a minute for the timer.
    p->mainForm->saveTimerTick();
    QFile members(QDir(folder).filePath(QStringLiteral("mitglieder20.xml")));
    QFile bookings(QDir(folder).filePath(QStringLiteral("buchung23.xml")));
    ASSERT_TRUE(members.open(QIODevice::ReadOnly));
    ASSERT_TRUE(bookings.open(QIODevice::ReadOnly));
    const QByteArray memberBytes = members.readAll();
    // No "<ROW " in the member file means the unposted member was not written; on failure the last
    // 300 bytes of the file are printed.
    EXPECT_FALSE(memberBytes.contains("<ROW ")) << memberBytes.right(300).toStdString();
    EXPECT_TRUE(bookings.readAll().contains("Buchungstext=\"Miete\""));
    // The tick neither posts nor cancels the open insert.
    EXPECT_EQ(m.state(), Table::State::Insert);
    EXPECT_TRUE(prompts.errors.isEmpty());
}

// The windows with kept grid widths are made when first opened: the widths
// restored at start wait for them, and closing stores every grid's widths,
// of windows never opened too.
TEST_F(MainFormTest, GridWindowsMadeWhenOpenedTakeTheWidthsKeptForThem)
{
    SettingsStore settings(settingsPath());
    // Each grid window's settings prefix, paired with the title of its first column; the first
    // close must store a width for each of them.
    const std::pair<QString, QString> firstColumns[] = {
        {QStringLiteral("BreiteBeitragssaum"), QStringLiteral("ID")},
        {QStringLiteral("BreiteBuchung"), QStringLiteral("Nr.")},
        {QStringLiteral("BreiteMitgliederAuswerten"), QStringLiteral("ID")},
        {QStringLiteral("BreiteJubi"), QStringLiteral("ID")},
        {QStringLiteral("BreiteAustritte"), QStringLiteral("ID")},
        {QStringLiteral("BreiteSammelloeschen"), QStringLiteral("ID")},
        {QStringLiteral("BreiteBuchungenAuswerten"), QStringLiteral("Nr.")},
    };
    {
        // nothing stored yet: closing makes the windows to know their design widths
        auto p = initialisedStart(settings);
        // made() tells whether the window object has been built, and neither window has been
        // opened before this close.
        EXPECT_FALSE(p->jubi.made());
        EXPECT_FALSE(p->buchung.made());
        p->mainForm->close();
        // close is what writes the widths, and each prefix must then hold a positive width for its
        // first column.
        for (const auto &[prefix, title] : firstColumns) {
            const std::optional<int> w = settings.findColumnWidth(prefix, title);
            ASSERT_TRUE(w.has_value()) << prefix.toStdString();
            EXPECT_GT(*w, 0) << prefix.toStdString();
        }
        QString error;
        ASSERT_TRUE(p->finish(&error)) << error.toStdString();
    }
    // Austritte's Nachname width as the first close stored it, kept for comparison after the
    // second run.
    const int leaversWidth = *settings.findColumnWidth(QStringLiteral("BreiteAustritte"), QStringLiteral("Nachname"));
    // Two stored widths that the next start must apply: 123 for Nachname under BreiteJubi and 77
    // for Nr. under BreiteBuchung.
    ASSERT_TRUE(settings.writeColumnWidth(QStringLiteral("BreiteJubi"), QStringLiteral("Nachname"), 123));
    ASSERT_TRUE(settings.writeColumnWidth(QStringLiteral("BreiteBuchung"), QStringLiteral("Nr."), 77));
    {
        auto p = start(settings);
        // The Jubi window is still unbuilt after the start, yet its grid must show the stored
        // width.
        EXPECT_FALSE(p->jubi.made());
        // Column 3 of the Jubi grid is its Nachname column, which must carry the stored 123.
        EXPECT_EQ(p->jubi->grid()->columnWidth(3), 123);
        EXPECT_EQ(p->buchung->grid()->columnWidth(0), 77);
        // A width changed in the window must replace the stored 123 when the window closes.
        p->jubi->grid()->setColumnWidth(3, 150);
        p->mainForm->close();
        EXPECT_EQ(settings.findColumnWidth(QStringLiteral("BreiteJubi"), QStringLiteral("Nachname")), 150);
        // The Buchung width was not changed, so it stays 77.
        EXPECT_EQ(settings.findColumnWidth(QStringLiteral("BreiteBuchung"), QStringLiteral("Nr.")), 77);
        // all of its widths were restored: the window stays unmade and its widths stay
        EXPECT_FALSE(p->austritte.made());
        EXPECT_EQ(settings.findColumnWidth(QStringLiteral("BreiteAustritte"), QStringLiteral("Nachname")),
                  leaversWidth);
        QString error;
        ASSERT_TRUE(p->finish(&error)) << error.toStdString();
    }
}

// close writes the settings (last member ID, sort field, grid widths, window height), while the
// Beenden entry ends the run without writing them.
TEST_F(MainFormTest, ClosingStoresTheSettingsAndBeendenDoesNot)
{
    SettingsStore settings(settingsPath());
    {
        auto p = initialisedStart(settings);
        Table &m = *p->dm->ClientDataSet1;
        // Three posted members, so the last ID stored at close is 3.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(m.insert());
            ASSERT_TRUE(m.post());
        }
        // a click on the title orders by that column's field
        p->mainForm->memberGrid()->horizontalHeader()->sectionClicked(3);
        EXPECT_EQ(m.indexFieldNames(), QStringLiteral("Nachname"));
        p->mainForm->close();
        EXPECT_EQ(settings.lastMitgliedsID(), 3);
        EXPECT_EQ(settings.sort(), QStringLiteral("Nachname"));
        EXPECT_TRUE(settings.findColumnWidth(QStringLiteral("BreiteMain"), QStringLiteral("Nachname")).has_value());
        EXPECT_TRUE(settings.findColumnWidth(QStringLiteral("BreiteMainB"), QStringLiteral("E/A")).has_value());
        // A stored height above 0 shows that the window size was written too.
        EXPECT_GT(settings.height(), 0);
        QString error;
        ASSERT_TRUE(p->finish(&error));
    }
    {
        auto p = start(settings);
        // The sort field stored at close is applied again at the next start.
        EXPECT_EQ(p->dm->ClientDataSet1->indexFieldNames(), QStringLiteral("Nachname"));
        EXPECT_EQ(p->mainForm->memberGrid()->model()->rowCount(), 3);
        Table &m = *p->dm->ClientDataSet1;
        ASSERT_TRUE(m.insert());
        // Numbering continues from the stored last ID 3, so the new member gets 4.
        EXPECT_EQ(m.asInteger(u"ID"), 4);
        ASSERT_TRUE(m.post());
        // Beenden requests the end, but as the check after the block shows, it stores no settings.
        p->mainForm->action(QStringLiteral("Programm"), QStringLiteral("Beenden"))->trigger();
        EXPECT_TRUE(p->mainForm->endRequested());
        QString error;
        ASSERT_TRUE(p->finish(&error));
    }
    // the member is in the file, the last number is the one of the run before
    EXPECT_EQ(settings.lastMitgliedsID(), 3);
    // The member file, read directly, holds 4 rows, even though the settings kept 3 as the last
    // ID.
    Table check;
    QString error;
    ASSERT_TRUE(Datapacket::readFile(check, QDir(folder).filePath(QStringLiteral("mitglieder20.xml")), &error));
    EXPECT_EQ(check.storedRowCount(), 4);
}

// A member file that cannot be read is reported once at start, and it keeps its exact bytes
// through a timer tick, a close and finish.
TEST_F(MainFormTest, AnUnreadableTableIsReportedAndNotOverwritten)
{
    SettingsStore settings(settingsPath());
    {
        // This start only creates the tables; its restart request does not matter here.
        auto first = start(settings);
        QString error;
        ASSERT_TRUE(first->finish(&error));
    }
    const QString path = QDir(folder).filePath(QStringLiteral("mitglieder20.xml"));
    {
        // Replaces the member table with an unfinished XML header and nothing else.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    }
    prompts.informations.clear();
    auto p = start(settings);
    // There must be exactly one error, and it must name the file.
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.first().contains(QStringLiteral("mitglieder20.xml")))
        << prompts.errors.first().toStdString();
    // An unreadable table does not end the run.
    EXPECT_FALSE(p->mainForm->endRequested());
    // Both save paths, the tick and close, run before the bytes are compared.
    p->mainForm->saveTimerTick();
    p->mainForm->close();
    QString error;
    EXPECT_TRUE(p->finish(&error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The broken bytes are still there, so neither save wrote a member table over them.
    EXPECT_EQ(f.readAll(), QByteArray("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"));
}

namespace {

// Reads a whole file; a path that cannot be opened gives an empty array, so two unreadable states
// compare as equal.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Four ways the member table can be unusable; in each case the start must report it once, and no
// table file in the folder may change through a tick, close and finish.
TEST_F(MainFormTest, AnUnreadableMemberTableLeavesEveryOtherTableFileAsItWas)
{
    SettingsStore settings(settingsPath());
    ASSERT_NO_FATAL_FAILURE(makeClubWithBookingsAndAPayment(settings));
    const QDir dir(folder);
    const QString members = dir.filePath(QStringLiteral("mitglieder20.xml"));
    const QByteArray goodMembers = bytesOf(members);
    ASSERT_TRUE(goodMembers.contains("<FIELD attrname=\"Nachname\""));
    // A copy without the Nachname field definition, a file that parses but lacks a column;
    // ASSERT_NE makes sure the pattern was actually found and removed.
    QByteArray noSurname = goodMembers;
    noSurname.replace("<FIELD attrname=\"Nachname\" fieldtype=\"string\" WIDTH=\"50\"/>", "");
    ASSERT_NE(noSurname, goodMembers);

    enum Kind { Bytes, Folder, NoPermission };
    struct Case
    {
        const char *what;
        Kind kind;
        QByteArray bytes;
    } cases[] = {
        {"broken XML", Bytes, "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"},
        {"a missing column", Bytes, noSurname},
        {"a folder", Folder, {}},
        {"no read permission", NoPermission, goodMembers},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes whatever the previous case left at the path, whether a file or a folder.
        QFile::remove(members);
        QDir(members).removeRecursively();
        if (c.kind == Folder) {
            // A folder that has the member file's name.
            ASSERT_TRUE(dir.mkdir(QStringLiteral("mitglieder20.xml")));
        } else {
            QFile f(members);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            f.close();
            if (c.kind == NoPermission) {
                // Only the owner's write bit is left, so the file cannot be read.
                f.setPermissions(QFileDevice::WriteOwner);
                QFile probe(members);
                // When the probe can read the file anyway, the case would test nothing, so it is
                // skipped.
                if (probe.open(QIODevice::ReadOnly)) // the superuser reads it all the same
                    continue;
            }
        }
        // A byte snapshot of every plain file in the folder, taken just before the start that must
        // leave them alone; an unreadable member file enters it as an empty array.
        QMap<QString, QByteArray> before;
        for (const QString &name : dir.entryList(QDir::Files))
            before[name] = bytesOf(dir.filePath(name));
        ASSERT_TRUE(before.contains(QStringLiteral("buchung23.xml")));
        ASSERT_TRUE(before.contains(QStringLiteral("betrag2.xml")));
        // Compares every snapshot entry with the file as it is now; it is called after each step
        // so that a failure points at the step that changed a file.
        auto unchanged = [&]() {
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                EXPECT_EQ(bytesOf(dir.filePath(it.key())), it.value()) << it.key().toStdString();
        };

        prompts.errors.clear();
        auto p = start(settings);
        ASSERT_EQ(prompts.errors.size(), 1);
        EXPECT_TRUE(prompts.errors.first().contains(QStringLiteral("mitglieder20.xml")))
            << prompts.errors.first().toStdString();
        EXPECT_FALSE(p->mainForm->endRequested());
        // the other tables are there to work with
        EXPECT_EQ(p->mainForm->bookingGrid()->model()->rowCount(), 2);
        EXPECT_EQ(p->dm->ClientDataBetrag2->recordCount(), 1);
        EXPECT_TRUE(p->mainForm->saveTimer()->isActive());

        p->mainForm->saveTimerTick();
        unchanged();
        p->mainForm->close();
        unchanged();
        QString error;
        EXPECT_TRUE(p->finish(&error)) << error.toStdString();
        unchanged();
        // Still one error, so the tick, close and finish did not report the problem again.
        EXPECT_EQ(prompts.errors.size(), 1);
        // The folder case must still be a folder afterwards, and no other case may have turned
        // into one.
        EXPECT_EQ(QFileInfo(members).isDir(), c.kind == Folder);
        // The program is destroyed first; then read and write permission go back on whatever is at
        // the path.
        p.reset();
        QFile(members).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// An unusable data folder gives one error that names the folder and the reason, and ends the run;
// no folder is made in the system data directory and the blocking file stays.
TEST_F(MainFormTest, AnUnusableDataFolderIsNamedOnceAndNoOtherFolderIsTaken)
{
    // the superuser may write anywhere: a path below a file cannot be made by anybody
    const QString file = m_home.filePath(QStringLiteral("datei"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // An extra data directory the program could turn to instead; it must stay empty.
    const QString elsewhere = m_home.filePath(QStringLiteral("gemeinsam"));
    ASSERT_TRUE(QDir(m_home.path()).mkdir(QStringLiteral("gemeinsam")));
    // The old value is kept so that it can be put back at the end of the test.
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    // Only "gemeinsam" is offered as a system data directory.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(elsewhere));
    // Each case sets the home data directory, and names the data folder path and the reason text
    // that the error must show.
    struct Case
    {
        const char *what;
        QString home;
        QString folder;
        const char *reason;
    } cases[] = {
        {"below a file", file + QStringLiteral("/share"), file + QStringLiteral("/share/Gildora 2012"),
         "kann nicht angelegt werden: Ein Teil des Pfades ist kein Ordner"},
        {"a file in its place", m_home.path(), folder,
         "kann nicht benutzt werden: Ein Teil des Pfades ist kein Ordner"},
    };
    {
        // A file where the fixture's data folder would be, which the second case runs into.
        QFile f(folder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The data folder is taken from XDG_DATA_HOME, as the expected paths in the cases show.
        qputenv("XDG_DATA_HOME", QFile::encodeName(c.home));
        prompts.errors.clear();
        endSignals = 0;
        SettingsStore settings(settingsPath());
        {
            auto p = start(settings);
            // One error and no informations, so not even the first-start restart notice appears.
            ASSERT_EQ(prompts.errors.size(), 1);
            EXPECT_EQ(prompts.errors.first(),
                      QStringLiteral("Der Datenordner „%1“ %2, sondern eine Datei.\nGildora wird beendet.")
                          .arg(QDir::toNativeSeparators(c.folder), QString::fromUtf8(c.reason)));
            EXPECT_TRUE(prompts.informations.isEmpty()) << prompts.informations.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(p->mainForm->endRequested());
            QCoreApplication::processEvents();
            EXPECT_EQ(endSignals, 1);
            QString error;
            EXPECT_TRUE(p->finish(&error)) << error.toStdString();
            // Closing after finish must not add a second error, which the check after the block
            // confirms.
            p->mainForm->close();
        }
        EXPECT_EQ(prompts.errors.size(), 1);
        // elsewhere stays empty, so no data folder was made in the system data directory.
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        // The blocking file was neither removed nor turned into a folder.
        EXPECT_TRUE(QFileInfo(file).isFile());
    }
    // Puts XDG_DATA_DIRS back, unsetting it if it was unset before.
    if (oldDirs.isNull())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", oldDirs);
}

TEST_F(MainFormTest, VisibleColumnsWindowHidesColumnsAndKeepsLabelsOnCancel)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    // zellenZeigen is the window that the menu entry opens; the timers below act in it while it is
    // modal.
    TZellenZeigenF *w = p->zellenZeigen;
    auto *shown = w->findChild<QListWidget *>(QStringLiteral("LBAngezeigt"));
    auto *rest = w->findChild<QListWidget *>(QStringLiteral("LBRestlich"));
    ASSERT_TRUE(shown && rest);

    // Runs inside the window opened by the trigger below: it moves one title from shown to hidden,
    // renames the second free column and confirms.
    QTimer::singleShot(0, w, [&]() {
        EXPECT_EQ(shown->count(), 29);
        EXPECT_EQ(rest->count(), 0);
        shown->findItems(QStringLiteral("Beitrag akt. bez."), Qt::MatchExactly).first()->setSelected(true);
        w->findChild<QPushButton *>(QStringLiteral("BRechts"))->click();
        EXPECT_EQ(rest->count(), 1);
        w->findChild<QLineEdit *>(QStringLiteral("ESonstiges2"))->setText(QStringLiteral("Instrument"));
        w->findChild<QPushButton *>(QStringLiteral("BOK"))->click();
    });
    p->mainForm->action(QStringLiteral("Programm"), QStringLiteral("Spalten anpassen (Mitglieder)"))->trigger();
    // 536870911 is 2^29 - 1, one set bit for each of the 29 columns; clearing bit 28 (268435456)
    // leaves 268435455, so column 28, "Beitrag akt. bez.", is hidden.
    EXPECT_EQ(p->columns.mask(), 536870911 - (1 << 28));
    EXPECT_TRUE(p->mainForm->memberGrid()->isColumnHidden(28));
    EXPECT_FALSE(p->mainForm->memberGrid()->isColumnHidden(27));
    EXPECT_EQ(settings.s(2), QStringLiteral("Instrument"));
    // Column 24 now shows the label typed into ESonstiges2.
    EXPECT_EQ(p->mainForm->memberGrid()->model()->headerData(24, Qt::Horizontal).toString(),
              QStringLiteral("Instrument"));

    // cancel: the mask stays, the labels are still taken
    QTimer::singleShot(0, w, [&]() {
        // The second opening starts with the title hidden in the first round.
        EXPECT_EQ(rest->count(), 1);
        EXPECT_EQ(rest->item(0)->text(), QStringLiteral("Beitrag akt. bez."));
        rest->item(0)->setSelected(true);
        w->findChild<QPushButton *>(QStringLiteral("BLinks"))->click();
        EXPECT_EQ(rest->count(), 0);
        w->findChild<QLineEdit *>(QStringLiteral("ESonstiges2"))->clear();
        // Cancels after moving the title back and clearing the label.
        w->findChild<QPushButton *>(QStringLiteral("BAbbrechen"))->click();
    });
    p->mainForm->action(QStringLiteral("Programm"), QStringLiteral("Spalten anpassen (Mitglieder)"))->trigger();
    EXPECT_EQ(p->columns.mask(), 536870911 - (1 << 28));
    // The cleared label is taken despite the cancel, and the default text comes back.
    EXPECT_EQ(settings.s(2), QStringLiteral("Sonstiges 2"));
}

// The build puts the handbook beside the program, as the package puts it in
// share/gildora: "Hilfe aufrufen" opens it, and says so when no PDF viewer is set up.
TEST_F(MainFormTest, HelpOpensTheManualBesideTheProgram)
{
    SettingsStore settings(settingsPath());
    // Built directly as a Program, without the fixture's start.
    Program p(settings, prompts);
    // The handbook is looked for in the test binary's own folder.
    const QString manual =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Gildora Pro - Handbuch.pdf"));
    ASSERT_TRUE(QFileInfo::exists(manual));
    p.mainForm->action(QStringLiteral("Hilfe"), QStringLiteral("Hilfe aufrufen"))->trigger();
    EXPECT_TRUE(prompts.errors.isEmpty());
    // prompts.opened records each path the program asked the desktop to open.
    EXPECT_EQ(prompts.opened, QStringList{manual});

    prompts.opened.clear();
    // The next open is made to fail, so the program must report that no PDF viewer is available.
    prompts.desktopWorks = false;
    p.mainForm->action(QStringLiteral("Hilfe"), QStringLiteral("Hilfe aufrufen"))->trigger();
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.first().contains(QStringLiteral("kein Programm zum Anzeigen von PDF-Dateien")));
    // Set back so that the next request opens again.
    prompts.desktopWorks = true;

    // without a project page "Gildora im Internet" opens the handbook too
    prompts.opened.clear();
    p.mainForm->action(QStringLiteral("Hilfe"), QStringLiteral("Gildora im Internet"))->trigger();
    // The expected target is the project page when one is set, and the handbook when not.
    EXPECT_EQ(prompts.opened, QStringList{projectPage().isEmpty() ? manual : projectPage()});
}

// The help button of every window that has one opens the manual; none of them
// takes Enter.
TEST_F(MainFormTest, EveryHelpButtonOpensTheManual)
{
    SettingsStore settings(settingsPath());
    Program p(settings, prompts);
    // TImportF is built separately here, with the main form as its parent.
    TImportF import(*p.dm, p.columns, prompts, p.mainForm.get());
    // Each pair gives the expected window title and the window to search for help buttons.
    const std::pair<const char *, QWidget *> windows[] = {
        {"Mitglieder eingeben/ändern", p.datenEingeben},
        {"Beitragsklassen", p.beitragsklassen},
        {"Mitgliedsbeitrag buchen", p.beitragBuchen},
        {"Beitragssäumige anzeigen", p.beitragssaum},
        {"Bestandskonten", p.bestandskonten},
        {"Anzuzeigende Spalten", p.zellenZeigen},
        {"Mitglieder auswerten", p.mitgliederAuswerten},
        {"Geburtstage und Jubiläen anzeigen", p.jubi},
        {"Buchungen auswerten", p.buchungenAuswerten},
        {"Datenträgeraustausch", p.dtaus},
        {"Daten exportieren", p.exportF},
        {"Buchungsdaten exportieren", p.buchungsexport},
        {"Spendenquittung drucken", p.spenden},
        {"Daten importieren", &import},
    };
    const QString manual =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Gildora Pro - Handbuch.pdf"));
    ASSERT_TRUE(QFileInfo::exists(manual));
    for (const auto &[title, window] : windows) {
        SCOPED_TRACE(title);
        prompts.opened.clear();
        // The title check ties each pair to the right window.
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(title));
        // the import has one on each of its pages
        const QList<QPushButton *> helps = window->findChildren<QPushButton *>(QStringLiteral("BHilfe"));
        ASSERT_FALSE(helps.isEmpty());
        for (QPushButton *help : helps) {
            prompts.opened.clear();
            // Enter would press a default or auto-default button, so no help button may be either.
            EXPECT_FALSE(help->isDefault() || help->autoDefault());
            help->click();
            EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'\n').toStdString();
            // opened was cleared before each click, so each click must open the handbook and
            // nothing else.
            EXPECT_EQ(prompts.opened, QStringList{manual});
        }
    }
}

// A list the settings file holds with another type (edited by hand, or by
// another program) is named once at start and is still there after the run.
TEST_F(MainFormTest, ASettingsListOfAnotherTypeIsNamedOnceAndKept)
{
    {
        SettingsStore first(settingsPath());
        auto p = start(first);
        QString error;
        ASSERT_TRUE(p->finish(&error)) << error.toStdString();
        // After a first run creates the settings, a plain string is written under kategorienplus,
        // a key the program holds as a list.
        ASSERT_TRUE(first.writeString(QStringLiteral("kategorienplus"), QStringLiteral("Spende")));
    }
    prompts.informations.clear();
    SettingsStore settings(settingsPath());
    {
        auto p = start(settings);
        // The notice may arrive as an information or as an error, so both are searched together.
        const QStringList shown = prompts.informations + prompts.errors;
        // Exactly one message may quote the key name.
        EXPECT_EQ(shown.filter(QStringLiteral("„kategorienplus“")).size(), 1) << shown.join(u'|').toStdString();
        EXPECT_FALSE(p->mainForm->endRequested());
        // A tick and a close both run before the stored value is checked, so neither save may
        // replace the string.
        p->mainForm->saveTimerTick();
        p->mainForm->close();
        QString error;
        ASSERT_TRUE(p->finish(&error)) << error.toStdString();
    }
    // A new store read from the same path still holds the string.
    EXPECT_EQ(SettingsStore(settingsPath()).readString(QStringLiteral("kategorienplus")), QStringLiteral("Spende"));
}

// Restoring reads the titles in order and stops at the first one it cannot read; grids after that
// point are not restored either.
TEST(ColumnWidths, RestoreStopsAtTheFirstValueItCannotRead)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("e.reg")));
    // ID and Anrede are stored and Vorname is not, so Nachname comes after the gap.
    settings.writeColumnWidth(QStringLiteral("BreiteMain"), QStringLiteral("ID"), 30);
    settings.writeColumnWidth(QStringLiteral("BreiteMain"), QStringLiteral("Anrede"), 40);
    settings.writeColumnWidth(QStringLiteral("BreiteMain"), QStringLiteral("Nachname"), 50); // after the gap: not used
    settings.writeColumnWidth(QStringLiteral("BreiteMainB"), QStringLiteral("Nr."), 60);
    GridWidths members{
        QStringLiteral("BreiteMain"),
        {QStringLiteral("ID"), QStringLiteral("Anrede"), QStringLiteral("Vorname"), QStringLiteral("Nachname")},
        {1, 2, 3, 4}};
    GridWidths bookings{QStringLiteral("BreiteMainB"), {QStringLiteral("Nr.")}, {5}};
    // ID gives 30 and Anrede 40, then the missing Vorname ends the restore: Vorname and Nachname
    // keep 3 and 4, and the booking grid keeps 5 although 60 is stored.
    ColumnWidths::restore(settings, {&members, &bookings});
    EXPECT_EQ(members.widths, std::vector<int>({30, 40, 3, 4}));
    EXPECT_EQ(bookings.widths, std::vector<int>({5}));

    members.widths = {7, 8, 9, 10};
    // Store writes every title of both grids: 7 to 10 for the members, and 5 for the booking over
    // the 60.
    ASSERT_TRUE(ColumnWidths::store(settings, {&members, &bookings}));
    GridWidths again{QStringLiteral("BreiteMain"), members.titles, {0, 0, 0, 0}};
    GridWidths againB{QStringLiteral("BreiteMainB"), {QStringLiteral("Nr.")}, {0}};
    // With no gap left, every width comes back.
    ColumnWidths::restore(settings, {&again, &againB});
    EXPECT_EQ(again.widths, std::vector<int>({7, 8, 9, 10}));
    EXPECT_EQ(againB.widths, std::vector<int>({5}));
}

TEST(ColumnMask, MovingTitlesSetsAndClearsTheirBits)
{
    const QStringList titles = MemberColumns::defaultTitles();
    // Hiding clears one bit per title at that title's index: ID is bit 0 (value 1) and "Beitrag
    // akt. bez." is bit 28.
    qint32 mask = ColumnMask::hide(MemberColumns::kAllVisible,
                                   {QStringLiteral("Beitrag akt. bez."), QStringLiteral("ID")}, titles);
    EXPECT_EQ(mask, MemberColumns::kAllVisible - (1 << 28) - 1);
    // hiddenTitles lists titles in column order, ID first, whatever order they were hidden in.
    EXPECT_EQ(ColumnMask::hiddenTitles(mask, titles),
              QStringList({QStringLiteral("ID"), QStringLiteral("Beitrag akt. bez.")}));
    // a title shown twice (a label named like another column) only sets bits, never carries
    QStringList doubled = titles;
    // Index 23 now reads Vorname as well.
    doubled[23] = QStringLiteral("Vorname");
    // Showing a title that is already visible leaves the mask unchanged, with no bit added a
    // second time.
    EXPECT_EQ(ColumnMask::show(MemberColumns::kAllVisible, {QStringLiteral("Vorname")}, doubled),
              MemberColumns::kAllVisible);
    // Hiding clears only value 4, the first column titled Vorname; the copy at index 23 stays set.
    EXPECT_EQ(ColumnMask::hide(MemberColumns::kAllVisible, {QStringLiteral("Vorname")}, doubled),
              MemberColumns::kAllVisible - 4);
}

// A quarterly contribution paid in cash, from the menu to the saved files.
TEST_F(MainFormTest, AQuarterlyContributionPaidInCash)
{
    // The clock is fixed on 10 May 2022, which puts the payment in quarter 2 and gives the booking
    // text its year.
    ScopedClock clock(QDateTime(QDate(2022, 5, 10), QTime(10, 0)));
    SettingsStore settings(settingsPath());
    // Kasse is the stock account the booking will use, and Girokonto is a second choice.
    settings.setBestandskonten({QStringLiteral("Kasse"), QStringLiteral("Girokonto")});
    auto p = initialisedStart(settings);
    Table &m = *p->dm->ClientDataSet1;
    ASSERT_TRUE(m.insert());
    m.setString(u"Vorname", QStringLiteral("Anna"));
    m.setString(u"Nachname", QStringLiteral("Berg"));
    // The member's Betrag holds a contribution class name, which links the member to the class
    // added below.
    m.setString(u"Betrag", QStringLiteral("Erwachsene"));
    ASSERT_TRUE(m.post());
    Table &c = *p->dm->DataSetBeitragsklassen;
    ASSERT_TRUE(c.append());
    c.setString(u"Name", QStringLiteral("Erwachsene"));
    // The class amount, 300000, comes back later as the booking amount and as the Kasse balance.
    c.setMoney(u"Beitrag", 300000);
    ASSERT_TRUE(c.post());

    // the payment period is quarterly; the treasurer picks quarter 2 and the member
    QTimer::singleShot(0, p->beitragBuchen, [&]() {
        // RBZeitraum1 selects the quarterly period, which is later stored as zahlungszeitraum 1.
        p->beitragBuchen->findChild<QRadioButton *>(QStringLiteral("RBZeitraum1"))->click();
        p->beitragBuchen->findChild<QComboBox *>(QStringLiteral("CBMonatQuartal"))->setCurrentText(QStringLiteral("2"));
        auto *members = p->beitragBuchen->findChild<QComboBox *>(QStringLiteral("CBMitglieder"));
        // The member is the only entry, listed as "1 -  Anna Berg" with the number first.
        ASSERT_EQ(members->findText(QStringLiteral("1 -  Anna Berg")), 0);
        members->setCurrentIndex(0);
        // the booking window opens on the prepared booking: choose "Kasse" and save
        QTimer::singleShot(0, p->buchung, [&]() {
            // This nested timer runs inside the booking window that BOK opens, so the prepared
            // booking can be checked while that window is modal.
            Table &b = *p->dm->ClientDataSet5;
            EXPECT_EQ(b.state(), Table::State::Insert);
            EXPECT_EQ(b.asString(u"Buchungstext"), QStringLiteral("Beitragszahlung 2 - 2022"));
            EXPECT_EQ(b.asString(u"Kategorie"), QStringLiteral("Beiträge"));
            EXPECT_EQ(b.asMoney(u"Betrag"), 300000);
            // setEditText enters the stock account in the editable combo box.
            p->buchung->findChild<QComboBox *>(QStringLiteral("CBBestand"))->setEditText(QStringLiteral("Kasse"));
            p->buchung->findChild<QPushButton *>(QStringLiteral("BSpeichern"))->click();
            // Saving posts the booking and returns the table to Browse.
            EXPECT_EQ(b.state(), Table::State::Browse);
            p->buchung->reject();
        });
        // BOK opens the booking window; the timer above saves the booking and closes that window
        // before reject closes this one.
        p->beitragBuchen->findChild<QPushButton *>(QStringLiteral("BOK"))->click();
        p->beitragBuchen->reject();
    });
    p->mainForm->action(QStringLiteral("Mitglieder"), QStringLiteral("Beitrag buchen"))->trigger();

    // The chosen period is kept in the settings.
    EXPECT_EQ(settings.zahlungszeitraum(), 1);
    // Saving with Kasse moved the full class amount into that account's balance.
    EXPECT_EQ(settings.readBalance(QStringLiteral("Kasse")), 300000);
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(1)}));
    EXPECT_TRUE(m.asBool(u"BeitragAktuellBezahlt")); // May is in quarter 2
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(' ').toStdString();

    // within a minute the timer writes the booking and payment tables
    p->mainForm->saveTimerTick();
    // Read straight from the files the tick wrote: one booking, and one payment row with quarter
    // 2.
    Table bookings, payments;
    QString error;
    ASSERT_TRUE(Datapacket::readFile(bookings, QDir(folder).filePath(QStringLiteral("buchung23.xml")), &error));
    ASSERT_TRUE(Datapacket::readFile(payments, QDir(folder).filePath(QStringLiteral("betrag2.xml")), &error));
    EXPECT_EQ(bookings.storedRowCount(), 1);
    ASSERT_EQ(payments.storedRowCount(), 1);
    EXPECT_EQ(payments.slotValue(payments.storedSlot(0), payments.fieldIndex(u"Quartal")).toInt(), 2);
}

// The stored outer size comes back as it was, start after start, also when the
// window manager puts its frame around the window after the start-up steps.
TEST_F(MainFormTest, TheWindowKeepsItsStoredSizeFromStartToStart)
{
    SettingsStore settings(settingsPath());
    {
        // The first start creates the tables and settings; the size checks run on later starts.
        auto first = start(settings);
        QString error;
        ASSERT_TRUE(first->finish(&error));
    }
    const QSize frame(2, 25); // borders and title bar
    const struct
    {
        int width, height; // 0: nothing stored, the design size
        bool lateFrame;
    } cases[] = {{0, 0, false}, {900, 640, false}, {0, 0, true}, {900, 640, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.lateFrame ? " late frame" : ""));
        ASSERT_TRUE(settings.setWidth(c.width));
        ASSERT_TRUE(settings.setHeight(c.height));
        QSize stored;
        // Three runs in a row: the size stored at one close must be the size the next start
        // restores and stores again.
        for (int run = 0; run < 3; ++run) {
            auto p = std::make_unique<Program>(settings, prompts);
            TMainForm *w = p->mainForm.get();
            bool framed = !c.lateFrame;
            // frameExtent is replaced so the test decides the frame size; until framed turns true
            // it reports no frame.
            w->frameExtent = [&]() { return framed ? frame : QSize(0, 0); };
            w->show();
            QCoreApplication::processEvents();
            if (!framed) {
                // the window manager frames the window and moves it inside the frame
                framed = true;
                // Moving by (1, 24) acts like the window being placed inside a frame after it was
                // shown.
                w->move(w->pos() + QPoint(1, 24));
                QCoreApplication::processEvents();
            }
            if (c.width > 0) {
                // The stored width and height are the outer size, the client size plus the 2×25
                // frame; for 900×640 the client is 898×615.
                EXPECT_EQ(w->size() + frame, QSize(c.width, c.height)) << "run " << run;
            }
            w->close();
            const QSize now(settings.width(), settings.height());
            // With nothing stored, the first close's size becomes the reference, and later runs
            // must neither grow nor shrink it.
            if (run == 0)
                stored = c.width > 0 ? QSize(c.width, c.height) : now;
            EXPECT_EQ(now, stored) << "run " << run;
            QString error;
            ASSERT_TRUE(p->finish(&error));
        }
    }
}

TEST_F(MainFormTest, ATitleClickSortsInPlaceAndShowsTheSortIndicator)
{
    SettingsStore settings(settingsPath());
    auto p = initialisedStart(settings);
    Table &m = *p->dm->ClientDataSet1;
    // Three members not in name order, each with a Mandatsreferenz so that another column is
    // filled.
    for (const char *name : {"Weiß", "Adler", "Müller"}) {
        ASSERT_TRUE(m.insert());
        m.setString(u"Nachname", QString::fromUtf8(name));
        m.setString(u"Mandatsreferenz", QStringLiteral("MREF-") + QString::fromUtf8(name));
        ASSERT_TRUE(m.post());
    }
    DataGrid *grid = p->mainForm->memberGrid();
    // At 728 pixels wide the member grid must scroll horizontally, as the next assertion requires.
    p->mainForm->resize(728, 500);
    QCoreApplication::processEvents();
    QScrollBar *bar = grid->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QHeaderView *header = grid->horizontalHeader();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0); // ordered by ID
    // Scrolls fully to the right so that the titles clicked below are far from column 0.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const int scrolled = bar->value();

    // two titles in sight at this scroll position, far from the first column
    const int middle = header->logicalIndexAt(header->viewport()->width() / 2);
    const int left = header->logicalIndexAt(header->viewport()->width() / 4);
    ASSERT_GT(left, 10);
    ASSERT_GT(middle, left);
    for (int column : {middle, left}) {
        SCOPED_TRACE(column);
        // Each click starts from the same scroll position.
        bar->setValue(scrolled);
        QCoreApplication::processEvents();
        // The click lands in the middle of the title, in viewport coordinates that already include
        // the scroll.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCoreApplication::processEvents();
        // The sort field is the field list entry at the clicked column's index.
        EXPECT_EQ(m.indexFieldNames(), MemberColumns::fields().at(column));
        // Sorting must not move the scroll bar.
        EXPECT_EQ(bar->value(), scrolled);
        EXPECT_EQ(header->sortIndicatorSection(), column);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    // a second click on the same title keeps the arrow: the order is always ascending
    const int x = header->sectionViewportPosition(3) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Ascending by Nachname puts Adler before Müller and Weiß, so Adler is the first row.
    m.first();
    EXPECT_EQ(m.asString(u"Nachname"), QStringLiteral("Adler"));
}

TEST_F(MainFormTest, DefaultColumnWidthsShowEveryTitleWhole)
{
    SettingsStore settings(settingsPath());
    // Widths are checked for every column of both grids against what each header needs.
    auto p = initialisedStart(settings); // no widths stored yet
    for (DataGrid *grid : {p->mainForm->memberGrid(), p->mainForm->bookingGrid()}) {
        QHeaderView *header = grid->horizontalHeader();
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
            SCOPED_TRACE(title.toStdString());
            // what the header itself needs for the title and a sort arrow
            EXPECT_GE(grid->columnWidth(c), header->sectionSizeHint(c));
            // 16 pixels beyond the title's text width leave room for the sort arrow and the
            // margins.
            EXPECT_GE(grid->columnWidth(c), header->fontMetrics().horizontalAdvance(title) + 16);
        }
    }
    // typical values fit as well
    DataGrid *members = p->mainForm->memberGrid();
    const QFontMetrics fm = members->fontMetrics();
    // Column 17 must fit a full 22-character IBAN plus 8 pixels.
    EXPECT_GE(members->columnWidth(17), fm.horizontalAdvance(QStringLiteral("DE89370400440532013000")) + 8); // IBAN
    // Column 12 must fit a date in dd.MM.yyyy form.
    EXPECT_GE(members->columnWidth(12), fm.horizontalAdvance(QStringLiteral("24.12.1990")) + 8);
    for (const char *title : {"DTAUS-Teilnahme", "Mandatsreferenz", "Beitrag akt. bez."}) {
        // These titles are looked up by name, and each column must be at least its header's own
        // size hint.
        const int c = int(MemberColumns::defaultTitles().indexOf(QString::fromUtf8(title)));
        ASSERT_GE(c, 0) << title;
        EXPECT_GE(members->columnWidth(c), members->horizontalHeader()->sectionSizeHint(c)) << title;
    }
}

// The start shows its window before a slow bookings file is in; they follow
// its first paint, and no input or closing reaches them before.
TEST_F(MainFormTest, TheStartShowsItsWindowFirstAndTakesTheBookingsRightAfter)
{
    SettingsStore settings(settingsPath());
    ASSERT_NO_FATAL_FAILURE(makeClubWithBookingsAndAPayment(settings));
    // dataFile gives the bookings file's path in the fixture's data folder.
    const QString bookingsFile = dataFile(QStringLiteral("buchung23.xml"));
    const QByteArray good = bytesOf(bookingsFile);
    // The first half of the good file, a cut-off file for the unreadable case.
    const QByteArray broken = good.left(good.size() / 2);

    // The event that must bring the bookings in: the first paint, a key press or closing.
    enum By { Paint, KeyPress, Closing };
    const struct Case
    {
        const char *what;
        By by;
        bool readable;
    } cases[] = {
        {"after the first paint", Paint, true},
        {"before a key press is handled", KeyPress, true},
        {"before the window closes", Closing, true},
        {"an unreadable file is named after the paint", Paint, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(bookingsFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.readable ? good : broken);
        }
        prompts.errors.clear();
        // The read-ahead of the table files starts here; slot 1 is taken over by the promise
        // below, so the bookings read ends only when set_value is called.
        TDataModule1::ReadAhead ahead = TDataModule1::readAhead(folder);
        // the bookings are still being read: their read ends when the test says
        std::promise<Datapacket::ReadFile> bookingsRead;
        ahead[1] = bookingsRead.get_future();
        Program p(settings, prompts, std::move(ahead));
        // The form shows itself before it takes the bookings.
        p.mainForm->setBookingsAfterShowing(true);
        p.mainForm->show();
        // After show the members are active while the bookings still wait, so their grid is empty.
        ASSERT_TRUE(p.dm->bookingsPending());
        EXPECT_TRUE(p.dm->ClientDataSet1->isActive());
        EXPECT_FALSE(p.dm->ClientDataSet5->isActive());
        EXPECT_EQ(p.mainForm->bookingGrid()->model()->rowCount(), 0);
        // Completes the pending read with the bytes the file holds in this case.
        bookingsRead.set_value(Datapacket::read(bookingsFile, true));

        switch (c.by) {
        case Paint:
            // the window's first paint, not the later fallback, brings them
            for (int turn = 0; turn < 10 && p.dm->bookingsPending(); ++turn)
                QCoreApplication::processEvents();
            break;
        case KeyPress:
            // A Down key on the member grid must bring the bookings in before the key is handled.
            QTest::keyClick(p.mainForm->memberGrid(), Qt::Key_Down);
            break;
        case Closing:
            // Closing must also bring them in first.
            p.mainForm->close();
            break;
        }
        // In every case the bookings are no longer pending.
        EXPECT_FALSE(p.dm->bookingsPending());
        if (c.readable) {
            EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(p.mainForm->bookingGrid()->model()->rowCount(), 2);
        } else {
            // The cut-off file gives exactly one error naming it, and the bookings table stays
            // inactive.
            ASSERT_EQ(prompts.errors.size(), 1);
            EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("buchung23.xml"))) << prompts.errors[0].toStdString();
            EXPECT_FALSE(p.dm->ClientDataSet5->isActive());
        }
        QString error;
        EXPECT_TRUE(p.finish(&error)) << error.toStdString();
        // The file keeps the bytes written at the start of the case, good or cut off.
        EXPECT_EQ(bytesOf(bookingsFile), c.readable ? good : broken);
    }
}
