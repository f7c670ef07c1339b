#include "ui/TMainForm.h"

#include "bookkeeping/BookingRules.h"
#include "core/Datapacket.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "maintenance/Migration.h"
#include "members/MemberRules.h"
#include "sepa/BankCodes.h"
#include "ui/DataGrid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>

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

void TMainForm::attach(TDataModule1 &dm, MemberRules &rules, const Actions &actions)
{
    m_dm = &dm;
    m_rules = &rules;
    m_open = actions;
    m_keptWidths.clear();
    for (const Actions::KeptGrid &g : actions.grids)
        m_keptWidths.push_back({g.prefix, g.titles, std::vector<int>(size_t(g.titles.size()), -1)});
    attachMenus(actions);
    buildGrids(dm);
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
    applyGridWidths();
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
    const bool loaded = m_dm->DatenLaden(&error, m_bookingsAfterShowing);
    if (m_dm->bookingsPending()) {
        // nothing the user does may reach the bookings before they are in
        qApp->installEventFilter(this);
        // in case no paint comes (a window shown minimized)
        QTimer::singleShot(kBookingsWait, this, &TMainForm::takeBookings);
    }
    if (!loaded)
        m_prompts.error(error);
    m_saveTimer->start();
}

void TMainForm::takeBookings()
{
    if (!m_dm || !m_dm->bookingsPending())
        return;
    qApp->removeEventFilter(this);
    if (QString error; !m_dm->finishLoading(&error))
        m_prompts.error(error);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
        // the window is painted as this is handled: the bookings come next
        if (watched == static_cast<QObject *>(windowHandle()))
            QTimer::singleShot(0, this, &TMainForm::takeBookings);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::DragEnter:
    case QEvent::Close:
        takeBookings();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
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
    takeBookings();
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
    // a window never made knows what it did not restore only when made
    for (size_t i = 0; i < m_open.grids.size(); ++i) {
        const std::vector<int> &kept = m_keptWidths[i].widths;
        if (!m_open.grids[i].made() && std::find(kept.begin(), kept.end(), -1) != kept.end())
            m_open.grids[i].make();
    }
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
