#include "ui/TMainForm.h"

#include "bookkeeping/BookingRules.h"
#include "bookkeeping/Recompute.h"
#include "core/Datapacket.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "maintenance/Migration.h"
#include "members/MemberRules.h"
#include "sepa/BankCodes.h"
#include "ui/DataGrid.h"
#include "ui/Manual.h"
#include "ui/TableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {

const char kProductPage[] = "https://www.gildora.de/";

std::vector<int> bookingDesignWidths(const QFontMetrics &fm)
{
    // display widths in characters: Nr. 6, Datum 12, texts 60, E/A 10, Betrag 12
    const int chars[] = {6, 12, 60, 60, 10, 12, 60, 60};
    std::vector<int> w;
    for (int c : chars)
        w.push_back(std::min(c * fm.averageCharWidth() + 8, 260));
    return w;
}

} // namespace

TMainForm::TMainForm(SettingsStore &settings, Prompts &prompts, MemberColumns &columns, QWidget *parent)
    : QMainWindow(parent), m_settings(settings), m_prompts(prompts), m_columns(columns)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Gildora 2022 - der professionelle Vereinsmanager"));
    // money is euro whatever the machine is set to
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    programFolder = QCoreApplication::applicationDirPath();
    m_dataFolder = TDataModule1::defaultDataFolder();
    TDataModule1::ensureDataFolder(m_dataFolder, &m_dataFolderError);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(m_tabs);
    buildMenus();
    buildToolBar();

    m_saveTimer = new QTimer(this);
    m_saveTimer->setObjectName(QStringLiteral("Timer1"));
    m_saveTimer->setInterval(kSaveInterval);
    connect(m_saveTimer, &QTimer::timeout, this, &TMainForm::saveTimerTick);

    // design size: client area 728 by 467
    resize(728, 467 + menuBar()->sizeHint().height());
}

TMainForm::~TMainForm() = default;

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

QAction *TMainForm::action(const QString &menu, const QString &entry) const
{
    const QString key = menu + QLatin1Char('/') + entry;
    for (const auto &p : m_actions) {
        if (p.first == key)
            return p.second;
    }
    return nullptr;
}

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
    QToolBar *bar = addToolBar(QStringLiteral("Werkzeuge"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    struct Button
    {
        const char *caption;
        const char *hint;
        const char *menu;
        const char *entry;
    };
    // a null caption is a divider
    const Button buttons[] = {
        {"Neu", "Neues Mitglied anlegen", "Mitglieder", "Neu"},
        {"Bearbeiten", "Mitglieder bearbeiten", "Mitglieder", "Bearbeiten"},
        {"Auswerten / Suchen / Filtern", "Mitglieder auswerten / suchen", "Mitglieder", "Auswerten / Suchen / Filtern"},
        {"Sammellöschen", "Sammellöschen", "Mitglieder", "Sammellöschen"},
        {"Geburtstage und Jubiläen anzeigen", "Jubiläen anzeigen", "Mitglieder", "Geburtstage und Jubiläen anzeigen"},
        {"Beitragssäumige anzeigen", "Beitragssäumige anzeigen", "Mitglieder", "Beitragssäumige anzeigen"},
        {"Mitgliedslisten", "Mitgliedslisten drucken", "Drucken", "Mitgliedslisten"},
        {nullptr, nullptr, nullptr, nullptr},
        {"Neu", "Neue Buchung erstellen", "Buchungen", "Neu"},
        {"Bearbeiten", "Buchungen bearbeiten", "Buchungen", "Bearbeiten"},
        {"Auswerten", "Buchungen auswerten", "Buchungen", "Auswerten"},
        {"Buchungsdaten", "Buchungsdaten drucken", "Drucken", "Buchungsdaten"},
        {"Jahresabschluss", "Jahresabschluss drucken", "Drucken", "Jahresabschluss"},
        {nullptr, nullptr, nullptr, nullptr},
        {"Spalten anpassen (Mitglieder)", "Spalten anpassen", "Programm", "Spalten anpassen (Mitglieder)"},
        {"Daten importieren", "Daten importieren", "Programm", "Daten importieren"},
        {"Daten exportieren", "Daten exportieren", "Programm", "Daten exportieren"},
        {"Beenden", "Beenden", "Programm", "Beenden"},
        {nullptr, nullptr, nullptr, nullptr},
        {"Brief verfassen", "Brief erstellen", "E-Mail und Textverarbeitung", "Brief verfassen"},
        {"Serienbrief erstellen", "Serienbrief erstellen", "E-Mail und Textverarbeitung", "Serienbrief erstellen"},
        {nullptr, nullptr, nullptr, nullptr},
        {"Hilfe aufrufen", "Hilfe aufrufen", "Hilfe", "Hilfe aufrufen"},
        {"Gildora im Internet", "Gildora im Internet", "Hilfe", "Gildora im Internet"},
    };
    for (const Button &b : buttons) {
        if (!b.caption) {
            bar->addSeparator();
            continue;
        }
        QAction *target = action(QString::fromUtf8(b.menu), QString::fromUtf8(b.entry));
        QAction *a = bar->addAction(QString::fromUtf8(b.caption));
        a->setToolTip(QString::fromUtf8(b.hint));
        a->setObjectName(QStringLiteral("Werkzeug/") + QString::fromUtf8(b.menu) + QLatin1Char('/') +
                         QString::fromUtf8(b.entry));
        a->setEnabled(target->isEnabled());
        connect(a, &QAction::triggered, target, &QAction::trigger);
        connect(target, &QAction::changed, a, [a, target]() { a->setEnabled(target->isEnabled()); });
    }
}

void TMainForm::attach(TDataModule1 &dm, MemberRules &rules, const Actions &actions)
{
    m_dm = &dm;
    m_rules = &rules;
    m_open = actions;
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

    m_memberGrid = new DataGrid(*dm.members(), MemberColumns::fields(), m_columns.titles(),
                                QStringLiteral("BreiteMain"), DataGrid::memberDesignWidths(fontMetrics()), m_tabs);
    m_memberGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_bookingGrid = new DataGrid(*dm.bookings(), MemberColumns::bookingFields(), MemberColumns::bookingTitles(),
                                 QStringLiteral("BreiteMainB"), bookingDesignWidths(fontMetrics()), m_tabs);
    m_bookingGrid->setObjectName(QStringLiteral("DBGrid2"));
    m_tabs->addTab(m_memberGrid, QStringLiteral("Mitglieder"));
    m_tabs->addTab(m_bookingGrid, QStringLiteral("Buchungen"));

    m_memberGrid->horizontalHeader()->setSectionsClickable(true);
    m_memberGrid->horizontalHeader()->setSortIndicatorShown(true);
    m_memberGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(m_memberGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMainForm::onMemberTitleClicked);
    m_bookingGrid->horizontalHeader()->setSectionsClickable(false);

    auto *memberMenu = new QMenu(m_memberGrid);
    memberMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *spalten = memberMenu->addAction(QStringLiteral("Spalten anpassen"));
    connect(spalten, &QAction::triggered, this, &TMainForm::onSpaltenAnpassen);
    memberMenu->addSeparator();
    QAction *bearbeiten = memberMenu->addAction(QStringLiteral("Mitglied bearbeiten"));
    QAction *menuBearbeiten = action(QStringLiteral("Mitglieder"), QStringLiteral("Bearbeiten"));
    bearbeiten->setEnabled(menuBearbeiten->isEnabled());
    connect(bearbeiten, &QAction::triggered, menuBearbeiten, &QAction::trigger);
    QAction *loeschen = memberMenu->addAction(QStringLiteral("Mitglied löschen"));
    connect(loeschen, &QAction::triggered, this, &TMainForm::onMitgliedLoeschen);
    m_memberGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_memberGrid, &QWidget::customContextMenuRequested, this,
            [this, memberMenu](const QPoint &p) { memberMenu->popup(m_memberGrid->viewport()->mapToGlobal(p)); });
    connect(m_memberGrid, &DataGrid::recordActivated, menuBearbeiten, &QAction::trigger);

    auto *bookingMenu = new QMenu(m_bookingGrid);
    bookingMenu->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *bBearbeiten = bookingMenu->addAction(QStringLiteral("Buchung bearbeiten"));
    QAction *menuBBearbeiten = action(QStringLiteral("Buchungen"), QStringLiteral("Bearbeiten"));
    bBearbeiten->setEnabled(menuBBearbeiten->isEnabled());
    connect(bBearbeiten, &QAction::triggered, menuBBearbeiten, &QAction::trigger);
    QAction *bLoeschen = bookingMenu->addAction(QStringLiteral("Buchung löschen"));
    connect(bLoeschen, &QAction::triggered, this, &TMainForm::onBuchungLoeschen);
    m_bookingGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_bookingGrid, &QWidget::customContextMenuRequested, this,
            [this, bookingMenu](const QPoint &p) { bookingMenu->popup(m_bookingGrid->viewport()->mapToGlobal(p)); });
    connect(m_bookingGrid, &DataGrid::recordActivated, menuBBearbeiten, &QAction::trigger);
}

void TMainForm::applyColumns()
{
    if (!m_memberGrid)
        return;
    m_memberGrid->setTitles(m_columns.titles());
    m_bookingGrid->setTitles(MemberColumns::bookingTitles());
    m_memberGrid->applyMask(m_columns.mask());
}

void TMainForm::settingsRestored()
{
    if (!m_memberGrid)
        return;
    m_columns.SonstigesFelderSetzen(m_settings);
    m_columns.setMask(m_settings.spaltenMitglieder());
    applyColumns();
    ColumnWidths::restore(m_settings, widthGrids());
    m_memberGrid->applyWidths();
    m_bookingGrid->applyWidths();
    for (DataGrid *g : m_open.grids)
        g->applyWidths();
    if (m_open.bookingRules)
        m_open.bookingRules->setLastBuchungsID(m_settings.lastBuchungsID());
    m_rules->setLastMitgliedsID(m_settings.lastMitgliedsID());
    m_dm->members()->setIndexFieldNames(m_settings.sort());
    showSortIndicator();
    if (m_open.restorePaymentMode)
        m_open.restorePaymentMode(m_settings.zahlungszeitraum());
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    startUp();
}

void TMainForm::startUp()
{
    if (!m_dataFolderError.isEmpty()) {
        m_prompts.error(m_dataFolderError);
        requestEnd();
        return;
    }
    if (!m_settings.startupMessage().isEmpty())
        m_prompts.information(m_settings.startupMessage());
    // 1. labels and titles
    m_columns.SonstigesFelderSetzen(m_settings);
    applyColumns();
    // 2. mask, then widths
    m_columns.setMask(m_settings.spaltenMitglieder());
    ColumnWidths::restore(m_settings, widthGrids());
    m_memberGrid->applyWidths();
    m_bookingGrid->applyWidths();
    for (DataGrid *g : m_open.grids)
        g->applyWidths();
    // 3. last numbers
    if (m_open.bookingRules)
        m_open.bookingRules->setLastBuchungsID(m_settings.lastBuchungsID());
    m_rules->setLastMitgliedsID(m_settings.lastMitgliedsID());
    // 4. order of the member table
    m_dm->members()->setIndexFieldNames(m_settings.sort());
    showSortIndicator();
    // 5. window state and size
    if (m_settings.windowMaximized()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else if (m_settings.height() > 0 && m_settings.width() > 0) {
        restoreOuterSize(QSize(m_settings.width(), m_settings.height()));
    } else if (QScreen *screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // 6. payment period of the contribution window
    if (m_open.restorePaymentMode)
        m_open.restorePaymentMode(m_settings.zahlungszeitraum());
    // 7. data folder
    if (!dataFolderChecks())
        return;
    // the bank-code directory the BIC look-up reads
    if (QString bankCodes; !installBankCodeFile(m_dataFolder, &bankCodes))
        m_prompts.error(bankCodes);
    // 8. mask on the member grids
    applyColumns();
    // 9. tables
    QString error;
    if (!m_dm->DatenLaden(&error)) {
        m_prompts.error(error);
        m_saveTimer->start();
        return;
    }
    m_saveTimer->start();
}

bool TMainForm::dataFolderChecks()
{
    QString error;
    // a failed copy or conversion leaves every file as it was and is tried again at the next start
    auto migrationFailed = [&]() {
        Migration::keepFilesAsTheyAre(*m_dm);
        m_prompts.error(Migration::failureMessage(error));
        requestEnd();
        return false;
    };
    if (Migration::copyAllowed(m_dataFolder)) {
        QString from;
        if (!Migration::copyOlderInstallation(*m_dm, programFolder, &from, &error))
            return migrationFailed();
    }
    // a folder with current tables but no legacy files is in use: never create over it
    // (the class table is left out: its window writes it at creation, before these checks)
    if (!Migration::hasLegacyFiles(m_dataFolder) && !Migration::hasCurrentTables(m_dataFolder)) {
        if (!m_dm->DBErstellen(m_settings, &error)) {
            m_prompts.error(error);
            requestEnd();
            return false;
        }
        m_prompts.information(
            QStringLiteral("Ihre Datenbank wurde aktualisiert.\n\rBitte starten Sie das Programm neu!"));
        requestEnd();
        return true;
    }
    if (Migration::conversionDue(m_dataFolder)) {
        Migration::Conversion done;
        if (!Migration::convertLegacyMembers(*m_dm, &done, &error))
            return migrationFailed();
        m_prompts.information(Migration::completionMessage(done));
        requestEnd();
    }
    return true;
}

void TMainForm::requestEnd()
{
    m_endRequested = true;
    m_saveTimer->stop();
    QTimer::singleShot(0, this, &TMainForm::endProgram);
}

void TMainForm::saveTimerTick()
{
    if (!m_dm)
        return;
    QStringList messages;
    for (Table *t : {m_dm->members(), m_dm->bookings(), m_dm->payments()}) {
        if (t->isEditing())
            continue; // someone is typing: next time
        QString error;
        if (!Datapacket::save(*t, &error))
            messages << error;
    }
    // one message per problem, not one a minute
    const QString all = messages.join(QLatin1Char('\n'));
    if (!all.isEmpty() && all != m_lastTimerError)
        m_prompts.error(all);
    m_lastTimerError = all;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_endRequested || !m_dm) {
        event->accept();
        return;
    }
    QString error;
    if (!m_dm->DatenSpeichern(&error)) {
        m_prompts.error(error);
        if (!m_prompts.confirm(
                QStringLiteral("Die Daten konnten nicht gespeichert werden. Gildora trotzdem beenden?"))) {
            event->ignore();
            return;
        }
    }
    m_settings.beginBatch();
    if (m_open.bookingRules)
        m_settings.setLastBuchungsID(m_open.bookingRules->lastBuchungsID());
    m_settings.setLastMitgliedsID(m_rules->lastMitgliedsID());
    m_settings.setSort(m_dm->members()->indexFieldNames());
    if (isMaximized()) {
        m_settings.setWindowMaximized(true);
    } else if (!isMinimized()) {
        m_settings.setWindowMaximized(false);
        const QSize outer = outerSize();
        m_settings.setHeight(outer.height());
        m_settings.setWidth(outer.width());
    }
    m_settings.setSpaltenMitglieder(m_columns.mask());
    std::vector<const GridWidths *> widths;
    for (GridWidths *g : widthGrids())
        widths.push_back(g);
    ColumnWidths::store(m_settings, widths);
    if (!m_settings.endBatch())
        m_prompts.error(m_settings.lastError());
    m_saveTimer->stop();
    m_endRequested = true;
    event->accept();
    QTimer::singleShot(0, this, &TMainForm::endProgram);
}

void TMainForm::onSpaltenAnpassen()
{
    if (!m_open.chooseColumns)
        return;
    m_open.chooseColumns();
    applyColumns();
}

void TMainForm::onMitgliedNeu()
{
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

// Grids in the order their widths are restored; the first width that cannot
// be read stops the restore for everything after it.
std::vector<GridWidths *> TMainForm::widthGrids() const
{
    static const char *const order[] = {
        "BreiteMain",          "BreiteJubi",    "BreiteMitgliederAuswerten", "BreiteBeitragssaum",
        "BreiteMainB",         "BreiteBuchung", "BreiteBuchungenAuswerten",  "BreiteAustritte",
        "BreiteSammelloeschen"};
    std::vector<DataGrid *> all = {m_memberGrid, m_bookingGrid};
    all.insert(all.end(), m_open.grids.begin(), m_open.grids.end());
    std::vector<GridWidths *> out;
    for (const char *prefix : order) {
        for (DataGrid *g : all) {
            if (g && g->widthPrefix() == QLatin1String(prefix))
                out.push_back(&g->widths());
        }
    }
    return out;
}

void TMainForm::onBuchungNeu()
{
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

void TMainForm::onMitgliedLoeschen()
{
    Table &t = *m_dm->members();
    if (t.isEmpty() || t.recNo() < 0)
        return;
    if (!m_prompts.confirm(QStringLiteral("Mitglied ") + t.asString(u"Vorname") + QLatin1Char(' ') +
                           t.asString(u"Nachname") + QStringLiteral(" wirklich löschen?")))
        return;
    t.deleteRecord();
}

void TMainForm::onBuchungLoeschen()
{
    Table &t = *m_dm->bookings();
    if (t.isEmpty() || t.recNo() < 0)
        return;
    if (!m_prompts.confirm(QStringLiteral("Buchung ") + t.asString(u"Buchungsnummer") + QLatin1Char(' ') +
                           t.asString(u"Buchungstext") + QStringLiteral(" wirklich löschen?")))
        return;
    t.deleteRecord();
}

void TMainForm::onHilfeAufrufen()
{
    openManual(m_prompts);
}

void TMainForm::onGildoraImInternet()
{
    if (!m_prompts.openWithDesktop(QString::fromLatin1(kProductPage)))
        m_prompts.error(
            QStringLiteral("Die Internetseite %1 konnte nicht geöffnet werden: Es ist kein Browser eingerichtet.")
                .arg(QString::fromLatin1(kProductPage)));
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

void TMainForm::onMemberTitleClicked(int column)
{
    const QString field = m_memberGrid->tableModel()->fieldOfColumn(column);
    if (!field.isEmpty())
        m_dm->members()->setIndexFieldNames(field);
    showSortIndicator();
}

void TMainForm::showSortIndicator()
{
    // the header flips the arrow on each click; the order is always ascending
    const QString order = m_dm->members()->indexFieldNames();
    int column = -1;
    for (int c = 0; c < m_memberGrid->tableModel()->columnCount(); ++c) {
        if (m_memberGrid->tableModel()->fieldOfColumn(c).compare(order, Qt::CaseInsensitive) == 0) {
            column = c;
            break;
        }
    }
    m_memberGrid->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

QSize TMainForm::outerSize() const
{
    if (!m_pendingOuter.isEmpty())
        return m_pendingOuter; // the window manager has not framed the window yet
    return size() + frameSize();
}

QSize TMainForm::frameSize() const
{
    return frameExtent ? frameExtent() : frameGeometry().size() - size();
}

void TMainForm::restoreOuterSize(const QSize &outer)
{
    m_pendingOuter = outer;
    fitOuterSize();
    // a window manager that frames nothing: the size applied is already right
    if (!m_pendingOuter.isEmpty())
        QTimer::singleShot(kFrameWait, this, [this]() { m_pendingOuter = QSize(); });
}

void TMainForm::fitOuterSize()
{
    if (m_pendingOuter.isEmpty())
        return;
    const QSize frame = frameSize();
    resize(m_pendingOuter - frame);
    // Until the window manager has put its frame around the window the frame
    // reads as nothing; the size is fitted again once it is there.
    if (!frame.isNull())
        m_pendingOuter = QSize();
}

bool TMainForm::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (!m_pendingOuter.isEmpty()) {
        switch (event->type()) {
        case QEvent::Move: // the window manager moves the window into its frame
        case QEvent::WindowActivate:
            fitOuterSize();
            break;
        case QEvent::WindowStateChange:
            if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
                m_pendingOuter = QSize();
            break;
        default:
            break;
        }
    }
    return handled;
}
