#pragma once

#include <QMainWindow>
#include <QSize>
#include <QStringList>

#include <functional>

#include <functional>

#include <vector>

class DataGrid;
struct GridWidths;
class MemberColumns;
class MemberRules;
class Prompts;
class QAction;
class QDialog;
class QMenu;
class QTabWidget;
class QTimer;
class SettingsStore;
class TDataModule1;
class BookingRules;

// The main window: the member and booking grids, the menu and tool bar, the
// start-up steps when it is first shown, the save timer and the steps at closing.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kSaveInterval = 60000;
    // How long after start-up the stored size waits for the window frame.
    static constexpr int kFrameWait = 2000;
    // How long the bookings left by the start wait for the first paint at most.
    static constexpr int kBookingsWait = 200;

    // Determines the data folder and creates it when missing.
    TMainForm(SettingsStore &settings, Prompts &prompts, MemberColumns &columns, QWidget *parent = nullptr);
    ~TMainForm() override;

    QString dataFolder() const { return m_dataFolder; }
    // Where an older installation may also lie (the program's own folder).
    QString programFolder;
    // A German message when the data folder could not be made; empty otherwise.
    QString dataFolderError() const { return m_dataFolderError; }

    // What the menu opens; an entry without its action stays greyed out.
    struct Actions
    {
        std::function<void()> chooseColumns; // "Spalten anpassen"
        std::function<void()> editMember; // on the current record; "Neu" starts one first
        std::function<void()> editClasses;
        std::function<void()> bookContribution;
        std::function<void()> showArrears;
        std::function<void()> editBooking; // on the current record; "Neu" starts one first
        std::function<void()> editAccounts;
        std::function<void()> transferStock;
        std::function<void()> showBalances;
        std::function<void()> closeYear;
        std::function<void()> directDebit; // "Sepa erstellen"
        std::function<void()> survey;
        std::function<void()> about;
        std::function<void()> evaluateMembers; // "Auswerten / Suchen / Filtern"
        std::function<void()> birthdays;
        std::function<void()> leavers;
        std::function<void()> massDeletion;
        std::function<void()> statistics;
        std::function<void()> printMemberLists; // "Mitgliedslisten"
        std::function<void()> printLabels; // "Etiketten drucken"
        std::function<void()> evaluateBookings; // "Buchungen" -> "Auswerten"
        std::function<void()> printBookings; // "Drucken" -> "Buchungsdaten"
        std::function<void()> printYearEnd; // "Drucken" -> "Jahresabschluss"
        std::function<void()> exportData; // "Programm" -> "Daten exportieren"
        std::function<void()> exportMembers; // "Mitglieder" -> "Exportieren"
        std::function<void()> exportBookings; // "Buchungen" -> "Buchungen exportieren"
        std::function<void()> backup; // "Datenbank sichern/zurücklesen"
        std::function<void()> resetProgram; // "Programm zurücksetzen"
        std::function<void()> newsletter; // "E-Mail-Newsletter versenden"
        std::function<void()> donationReceipt; // "Spendenquittung erstellen"
        std::function<void()> writeLetter; // "Brief verfassen"
        std::function<void()> formLetter; // "Serienbrief erstellen"
        std::function<void()> importWizard; // "Programm" -> "Daten importieren"
        std::function<void()> importCsv; // "Buchungen" -> "Daten importieren"
        // The stored payment mode, handed on at start-up.
        std::function<void(int mode)> restorePaymentMode;
        BookingRules *bookingRules = nullptr;
        // A grid of another window whose column widths are kept. Its window
        // is made when first opened; until then the widths are kept here,
        // under the titles its grid would have had at start.
        struct KeptGrid
        {
            QString prefix;
            QStringList titles;
            std::function<DataGrid *()> made; // the grid once its window is made, else null
            std::function<void()> make; // makes the window
        };
        std::vector<KeptGrid> grids;
    };
    // Hands over what was created after the main window.
    void attach(TDataModule1 &dm, MemberRules &rules, const Actions &actions);

    // The program's start: the window is shown with members and payments and
    // the bookings follow right after its first paint, when their file takes
    // longer to read. Any input, the timer and closing take them first.
    void setBookingsAfterShowing(bool on) { m_bookingsAfterShowing = on; }

    // True once the program should end (first start, "Beenden").
    bool endRequested() const { return m_endRequested; }

    DataGrid *memberGrid() const { return m_memberGrid; }
    DataGrid *bookingGrid() const { return m_bookingGrid; }
    QTimer *saveTimer() const { return m_saveTimer; }
    QAction *action(const QString &menu, const QString &entry) const;

    // What the window manager's frame adds to the window's size; none until it
    // has framed the window. Stands in for the window manager when set.
    std::function<QSize()> frameExtent;

    // One run of the save timer.
    void saveTimerTick();
    // The visible-column mask on the member grids, the labels and titles on all grids.
    void applyColumns();
    // Takes up settings read back from a backup: labels, mask, widths, last numbers, order.
    void settingsRestored();
    // Ends the program without the closing steps of the window (after a reset).
    void endWithoutClosingWork() { requestEnd(); }
    // A window with a kept grid was made: its grid takes the widths kept so far.
    void keptGridMade(DataGrid *grid);

signals:
    // The program should end without the closing steps of the window.
    void endProgram();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void attachMenus(const Actions &actions);
    void buildGrids(TDataModule1 &dm);
    QAction *addEntry(QMenu *menu, const QString &text, void (TMainForm::*handler)());
    void startUp();
    // Takes the bookings the start left, if any; a file that cannot be read is named.
    void takeBookings();
    bool dataFolderChecks();
    void requestEnd();

    void onSpaltenAnpassen();
    void onMitgliedNeu();
    void onMitgliedBearbeiten();
    void onBeitragsklassen();
    void onBeitragBuchen();
    void onBuchungNeu();
    void onBuchungBearbeiten();
    void onBuchungskonten();
    void onBestandskonten();
    void onKontosalden();
    void onBuchungsjahrAbschliessen();
    void onSaldenNeu();
    void onBeitragssaeumige();
    void onAuswerten();
    void onGeburtstage();
    void onAustritte();
    void onSammelloeschen();
    void onStatistik();
    void onDatenbankSichern();
    void onZuruecksetzen();
    void onSepaErstellen();
    std::vector<GridWidths *> widthGrids();
    void applyGridWidths();
    void onBeenden();
    void onMitgliedLoeschen();
    void onBuchungLoeschen();
    void onHilfeAufrufen();
    void onGildoraImInternet();
    void onUmfrage();
    void onInfo();
    void onMemberTitleClicked(int column);
    void showSortIndicator();
    // Width and height are stored as the outer size, frame included.
    QSize outerSize() const;
    QSize frameSize() const;
    void restoreOuterSize(const QSize &outer);
    void fitOuterSize();

    SettingsStore &m_settings;
    Prompts &m_prompts;
    MemberColumns &m_columns;
    TDataModule1 *m_dm = nullptr;
    MemberRules *m_rules = nullptr;
    Actions m_open;
    // the widths of the kept grids whose windows are not made yet; -1 where
    // nothing was restored (the grid's design width)
    std::vector<GridWidths> m_keptWidths;

    QString m_dataFolder;
    QString m_dataFolderError;
    bool m_started = false;
    bool m_bookingsAfterShowing = false;
    bool m_endRequested = false;
    QString m_lastTimerError;
    // the stored outer size, until the frame around the window is known
    QSize m_pendingOuter;

    QTabWidget *m_tabs = nullptr;
    DataGrid *m_memberGrid = nullptr;
    DataGrid *m_bookingGrid = nullptr;
    QTimer *m_saveTimer = nullptr;
    QList<QPair<QString, QAction *>> m_actions;
};
