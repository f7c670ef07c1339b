// The menu bar, the tool bar and what their entries do.
#include "ui/TMainForm.h"

#include "bookkeeping/Recompute.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "ui/Icons.h"
#include "ui/Manual.h"
#include "ui/ProjectPage.h"
#include "ui/ToolBarFit.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// The key "menu title/text" becomes both the object name and the m_actions entry that action()
// searches. A null handler leaves the entry disabled until attachMenus may enable and connect it.
QAction *TMainForm::addEntry(QMenu *menu, const QString &text, void (TMainForm::*handler)())
{
    QAction *a = menu->addAction(text);
    a->setObjectName(menu->title() + QLatin1Char('/') + text);
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    else
        a->setEnabled(false); // its window comes with a later version of the program
    m_actions.append({menu->title() + QLatin1Char('/') + text, a});
    return a;
}

// A linear search for the exact key; on a duplicate key the first entry wins. It returns nullptr
// for an unknown key, and the callers in this file dereference the result, so every lookup must
// match an addEntry text character for character.
QAction *TMainForm::action(const QString &menu, const QString &entry) const
{
    const QString key = menu + QLatin1Char('/') + entry;
    for (const auto &p : m_actions) {
        if (p.first == key)
            return p.second;
    }
    return nullptr;
}

// "Daten importieren" appears under both Programm and Buchungen. The two keys differ by their menu
// title, so each gets its own action. Both Bestandskonten entries run the same handler.
void TMainForm::buildMenus()
{
    QMenu *programm = menuBar()->addMenu(QStringLiteral("Programm"));
    addEntry(programm, QStringLiteral("Spalten anpassen (Mitglieder)"), &TMainForm::onSpaltenAnpassen);
    addEntry(programm, QStringLiteral("Statistik"), &TMainForm::onStatistik);
    addEntry(programm, QStringLiteral("Daten importieren"), nullptr);
    addEntry(programm, QStringLiteral("Daten exportieren"), nullptr);
    addEntry(programm, QStringLiteral("Datenbank sichern/zurücklesen"), &TMainForm::onDatenbankSichern);
    addEntry(programm, QStringLiteral("Programm zurücksetzen"), &TMainForm::onZuruecksetzen);
    addEntry(programm, QStringLiteral("Beenden"), &TMainForm::onBeenden);

    QMenu *mitglieder = menuBar()->addMenu(QStringLiteral("Mitglieder"));
    addEntry(mitglieder, QStringLiteral("Neu"), &TMainForm::onMitgliedNeu);
    addEntry(mitglieder, QStringLiteral("Bearbeiten"), &TMainForm::onMitgliedBearbeiten);
    addEntry(mitglieder, QStringLiteral("Auswerten / Suchen / Filtern"), &TMainForm::onAuswerten);
    addEntry(mitglieder, QStringLiteral("Sammellöschen"), &TMainForm::onSammelloeschen);
    addEntry(mitglieder, QStringLiteral("Geburtstage und Jubiläen anzeigen"), &TMainForm::onGeburtstage);
    addEntry(mitglieder, QStringLiteral("Beitrag buchen"), &TMainForm::onBeitragBuchen);
    addEntry(mitglieder, QStringLiteral("Beitragssäumige anzeigen"), &TMainForm::onBeitragssaeumige);
    addEntry(mitglieder, QStringLiteral("Spendenquittung erstellen"), nullptr);
    addEntry(mitglieder, QStringLiteral("Austritte anzeigen"), &TMainForm::onAustritte);
    addEntry(mitglieder, QStringLiteral("Beitragsklassen"), &TMainForm::onBeitragsklassen);
    addEntry(mitglieder, QStringLiteral("Exportieren"), nullptr);

    QMenu *buchungen = menuBar()->addMenu(QStringLiteral("Buchungen"));
    addEntry(buchungen, QStringLiteral("Neu"), &TMainForm::onBuchungNeu);
    addEntry(buchungen, QStringLiteral("Bearbeiten"), &TMainForm::onBuchungBearbeiten);
    addEntry(buchungen, QStringLiteral("Auswerten"), nullptr);
    addEntry(buchungen, QStringLiteral("Buchungskonten"), &TMainForm::onBuchungskonten);
    addEntry(buchungen, QStringLiteral("Bestandskonten umbuchen"), &TMainForm::onBestandskonten);
    addEntry(buchungen, QStringLiteral("Bestandskonten: Startwerte"), &TMainForm::onBestandskonten);
    addEntry(buchungen, QStringLiteral("Kontosalden"), &TMainForm::onKontosalden);
    addEntry(buchungen, QStringLiteral("Buchungsjahr abschließen"), &TMainForm::onBuchungsjahrAbschliessen);
    addEntry(buchungen, QStringLiteral("Salden neu berechnen"), &TMainForm::onSaldenNeu);
    addEntry(buchungen, QStringLiteral("Buchungen exportieren"), nullptr);
    addEntry(buchungen, QStringLiteral("Sepa erstellen"), &TMainForm::onSepaErstellen);
    addEntry(buchungen, QStringLiteral("Daten importieren"), nullptr);

    QMenu *drucken = menuBar()->addMenu(QStringLiteral("Drucken"));
    // The print and text entries get no handler here; attachMenus hooks them up when their windows
    // exist.
    for (const char *e : {"Mitgliedslisten", "Buchungsdaten", "Jahresabschluss", "Etiketten drucken"})
        addEntry(drucken, QString::fromUtf8(e), nullptr);

    QMenu *text = menuBar()->addMenu(QStringLiteral("E-Mail und Textverarbeitung"));
    for (const char *e : {"Brief verfassen", "Serienbrief erstellen", "E-Mail-Newsletter versenden"})
        addEntry(text, QString::fromUtf8(e), nullptr);

    QMenu *hilfe = menuBar()->addMenu(QStringLiteral("Hilfe"));
    addEntry(hilfe, QStringLiteral("Hilfe aufrufen"), &TMainForm::onHilfeAufrufen);
    addEntry(hilfe, QStringLiteral("Gildora im Internet"), &TMainForm::onGildoraImInternet);
    addEntry(hilfe, QStringLiteral("UMFRAGE zur Verbesserung des Programmes"), &TMainForm::onUmfrage);
    addEntry(hilfe, QStringLiteral("Info"), &TMainForm::onInfo);
}

void TMainForm::buildToolBar()
{
    // Each button below is a separate action that forwards to the menu action of the same menu and
    // entry, so menu and tool bar share one handler and one enabled state.
    QToolBar *bar = addToolBar(QStringLiteral("Werkzeuge"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    struct Button
    {
        const char *caption;
        const char *hint;
        const char *menu;
        const char *entry;
        const char *icon; // in the program's icon theme
        // Drop numbers run from 1 to 20 without repeats. Separators use 0 and are never put into
        // dropOrder.
        int drop; // when the bar is too narrow, the captions go in this order, 1 first
    };
    // a null caption is a divider
    const Button buttons[] = {
        {"Neu", "Neues Mitglied anlegen", "Mitglieder", "Neu", "contact-new", 20},
        {"Bearbeiten", "Mitglieder bearbeiten", "Mitglieder", "Bearbeiten", "user-info", 19},
        {"Auswerten / Suchen / Filtern", "Mitglieder auswerten / suchen", "Mitglieder", "Auswerten / Suchen / Filtern",
         "edit-find", 16},
        {"Sammellöschen", "Sammellöschen", "Mitglieder", "Sammellöschen", "edit-delete", 13},
        {"Geburtstage und Jubiläen anzeigen", "Jubiläen anzeigen", "Mitglieder", "Geburtstage und Jubiläen anzeigen",
         "x-office-calendar", 11},
        {"Beitragssäumige anzeigen", "Beitragssäumige anzeigen", "Mitglieder", "Beitragssäumige anzeigen",
         "appointment-missed", 12},
        {"Mitgliedslisten", "Mitgliedslisten drucken", "Drucken", "Mitgliedslisten", "document-print", 15},
        {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
        {"Neu", "Neue Buchung erstellen", "Buchungen", "Neu", "document-new", 18},
        {"Bearbeiten", "Buchungen bearbeiten", "Buchungen", "Bearbeiten", "accessories-text-editor", 17},
        {"Auswerten", "Buchungen auswerten", "Buchungen", "Auswerten", "edit-find-replace", 10},
        {"Buchungsdaten", "Buchungsdaten drucken", "Drucken", "Buchungsdaten", "document-print-preview", 9},
        {"Jahresabschluss", "Jahresabschluss drucken", "Drucken", "Jahresabschluss", "accessories-calculator", 8},
        {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
        {"Spalten anpassen (Mitglieder)", "Spalten anpassen", "Programm", "Spalten anpassen (Mitglieder)",
         "preferences-system", 6},
        {"Daten importieren", "Daten importieren", "Programm", "Daten importieren", "document-open", 5},
        {"Daten exportieren", "Daten exportieren", "Programm", "Daten exportieren", "document-save-as", 4},
        {"Beenden", "Beenden", "Programm", "Beenden", "application-exit", 7},
        {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
        {"Brief verfassen", "Brief erstellen", "E-Mail und Textverarbeitung", "Brief verfassen", "insert-text", 3},
        {"Serienbrief erstellen", "Serienbrief erstellen", "E-Mail und Textverarbeitung", "Serienbrief erstellen",
         "emblem-documents", 2},
        {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
        {"Hilfe aufrufen", "Hilfe aufrufen", "Hilfe", "Hilfe aufrufen", "help-browser", 14},
        {"Gildora im Internet", "Gildora im Internet", "Hilfe", "Gildora im Internet", "web-browser", 1},
    };
    // QMap sorts by key, so values() lists the buttons by drop number, 1 first. A repeated drop
    // number would replace the earlier button in the map.
    QMap<int, QAction *> dropOrder;
    for (const Button &b : buttons) {
        if (!b.caption) {
            bar->addSeparator();
            continue;
        }
        // Runs after buildMenus: every menu/entry pair in the table must name an existing entry,
        // because the result is dereferenced.
        QAction *target = action(QString::fromUtf8(b.menu), QString::fromUtf8(b.entry));
        const QIcon icon = Icons::theme(b.icon);
        // The menu entry gets the same icon as its button.
        target->setIcon(icon);
        QAction *a = bar->addAction(icon, QString::fromUtf8(b.caption));
        a->setToolTip(QString::fromUtf8(b.hint));
        a->setStatusTip(QString::fromUtf8(b.hint));
        a->setObjectName(QStringLiteral("Werkzeug/") + QString::fromUtf8(b.menu) + QLatin1Char('/') +
                         QString::fromUtf8(b.entry));
        a->setEnabled(target->isEnabled());
        connect(a, &QAction::triggered, target, &QAction::trigger);
        // The button copies the target's enabled state now and on every change, so entries enabled
        // later by attachMenus become usable on the tool bar too.
        connect(target, &QAction::changed, a, [a, target]() { a->setEnabled(target->isEnabled()); });
        dropOrder.insert(b.drop, a);
    }
    // Hands the buttons, in drop order, to ToolBarFit, which removes their captions when the bar
    // is too narrow.
    new ToolBarFit(bar, dropOrder.values());
}

// An entry is enabled only when its Actions callable is set. New and edit bookings need both an
// editor and the booking rules.
void TMainForm::attachMenus(const Actions &actions)
{
    // entries whose window was not made stay greyed out
    const auto enable = [this](const char *menu, const char *entry, bool on) {
        action(QString::fromUtf8(menu), QString::fromUtf8(entry))->setEnabled(on);
    };
    enable("Mitglieder", "Neu", bool(actions.editMember));
    enable("Mitglieder", "Bearbeiten", bool(actions.editMember));
    enable("Mitglieder", "Beitragsklassen", bool(actions.editClasses));
    enable("Mitglieder", "Beitrag buchen", bool(actions.bookContribution));
    enable("Mitglieder", "Beitragssäumige anzeigen", bool(actions.showArrears));
    enable("Mitglieder", "Auswerten / Suchen / Filtern", bool(actions.evaluateMembers));
    enable("Mitglieder", "Geburtstage und Jubiläen anzeigen", bool(actions.birthdays));
    enable("Mitglieder", "Austritte anzeigen", bool(actions.leavers));
    enable("Mitglieder", "Sammellöschen", bool(actions.massDeletion));
    enable("Programm", "Statistik", bool(actions.statistics));
    enable("Programm", "Datenbank sichern/zurücklesen", bool(actions.backup));
    enable("Programm", "Programm zurücksetzen", bool(actions.resetProgram));
    const bool books = actions.editBooking && actions.bookingRules;
    enable("Buchungen", "Neu", books);
    enable("Buchungen", "Bearbeiten", books);
    enable("Buchungen", "Buchungskonten", bool(actions.editAccounts));
    enable("Buchungen", "Bestandskonten umbuchen", bool(actions.transferStock));
    enable("Buchungen", "Bestandskonten: Startwerte", bool(actions.transferStock));
    enable("Buchungen", "Kontosalden", bool(actions.showBalances));
    enable("Buchungen", "Buchungsjahr abschließen", bool(actions.closeYear));
    enable("Buchungen", "Salden neu berechnen", bool(actions.bookingRules));
    enable("Buchungen", "Sepa erstellen", bool(actions.directDebit));
    // entries made before their windows existed: their actions come from here
    const auto hook = [this](const char *menu, const char *entry, const std::function<void()> &open) {
        QAction *a = action(QString::fromUtf8(menu), QString::fromUtf8(entry));
        a->setEnabled(bool(open));
        if (open)
            connect(a, &QAction::triggered, this, open);
    };
    hook("Drucken", "Mitgliedslisten", actions.printMemberLists);
    hook("Drucken", "Etiketten drucken", actions.printLabels);
    hook("Buchungen", "Auswerten", actions.evaluateBookings);
    hook("Drucken", "Buchungsdaten", actions.printBookings);
    hook("Drucken", "Jahresabschluss", actions.printYearEnd);
    hook("Programm", "Daten exportieren", actions.exportData);
    hook("Mitglieder", "Exportieren", actions.exportMembers);
    hook("Buchungen", "Buchungen exportieren", actions.exportBookings);
    hook("E-Mail und Textverarbeitung", "E-Mail-Newsletter versenden", actions.newsletter);
    hook("Mitglieder", "Spendenquittung erstellen", actions.donationReceipt);
    hook("E-Mail und Textverarbeitung", "Brief verfassen", actions.writeLetter);
    hook("E-Mail und Textverarbeitung", "Serienbrief erstellen", actions.formLetter);
    hook("Programm", "Daten importieren", actions.importWizard);
    hook("Buchungen", "Daten importieren", actions.importCsv);
}

// Titles and mask are applied again after the column chooser returns.
void TMainForm::onSpaltenAnpassen()
{
    if (!m_open.chooseColumns)
        return;
    m_open.chooseColumns();
    applyColumns();
}

void TMainForm::onMitgliedNeu()
{
    // A new member record is inserted before the editor opens; if no editor exists or the insert
    // fails, nothing opens.
    if (!m_open.editMember || !m_dm->members()->insert())
        return;
    m_open.editMember();
}

void TMainForm::onMitgliedBearbeiten()
{
    if (m_open.editMember)
        m_open.editMember();
}

void TMainForm::onBeitragsklassen()
{
    if (m_open.editClasses)
        m_open.editClasses();
}

void TMainForm::onBeitragBuchen()
{
    if (m_open.bookContribution)
        m_open.bookContribution();
}

void TMainForm::onSepaErstellen()
{
    if (m_open.directDebit)
        m_open.directDebit();
}

void TMainForm::onBeitragssaeumige()
{
    if (m_open.showArrears)
        m_open.showArrears();
}

void TMainForm::onAuswerten()
{
    if (m_open.evaluateMembers)
        m_open.evaluateMembers();
}

void TMainForm::onGeburtstage()
{
    if (m_open.birthdays)
        m_open.birthdays();
}

void TMainForm::onAustritte()
{
    if (m_open.leavers)
        m_open.leavers();
}

void TMainForm::onSammelloeschen()
{
    if (m_open.massDeletion)
        m_open.massDeletion();
}

void TMainForm::onStatistik()
{
    if (m_open.statistics)
        m_open.statistics();
}

void TMainForm::onBuchungNeu()
{
    // As for members, a new booking record is inserted first, and the editor opens only if the
    // insert succeeds.
    if (m_open.editBooking && m_dm->bookings()->insert())
        m_open.editBooking();
}

void TMainForm::onBuchungBearbeiten()
{
    if (m_open.editBooking)
        m_open.editBooking();
}

void TMainForm::onBuchungskonten()
{
    if (m_open.editAccounts)
        m_open.editAccounts();
}

void TMainForm::onBestandskonten()
{
    // says so itself when no stock account exists yet
    if (m_open.transferStock)
        m_open.transferStock();
}

void TMainForm::onKontosalden()
{
    if (m_open.showBalances)
        m_open.showBalances();
}

void TMainForm::onBuchungsjahrAbschliessen()
{
    if (m_open.closeYear)
        m_open.closeYear();
}

void TMainForm::onSaldenNeu()
{
    // This handler runs without checking anything itself. Its menu entry is enabled only when
    // booking rules exist.
    Recompute::SaldenNeu(*m_dm, m_settings, m_prompts);
}

void TMainForm::onDatenbankSichern()
{
    if (m_open.backup)
        m_open.backup();
}

void TMainForm::onZuruecksetzen()
{
    if (m_open.resetProgram)
        m_open.resetProgram();
}

void TMainForm::onBeenden()
{
    // ends without the closing steps: tables are still written when closed
    requestEnd();
}

void TMainForm::onHilfeAufrufen()
{
    openManual(m_prompts);
}

void TMainForm::onGildoraImInternet()
{
    // The page to open comes from projectPage(); failures are reported through m_prompts.
    openProjectPage(m_prompts, projectPage());
}

void TMainForm::onUmfrage()
{
    if (m_open.survey)
        m_open.survey();
}

void TMainForm::onInfo()
{
    if (m_open.about)
        m_open.about();
}
