#include "ui/Program.h"

#include <QAction>

#include "bookkeeping/BookingRules.h"
#include "core/MemberColumns.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"
#include "ui/DataGrid.h"
#include "ui/TAboutF.h"
#include "ui/TAustritteF.h"
#include "ui/TBeitragBuchenF.h"
#include "ui/TBeitragsklassenF.h"
#include "ui/TBeitragssaumF.h"
#include "ui/TBestandskontenF.h"
#include "ui/TBetragLoeschenF.h"
#include "ui/TBuchungAbschlF.h"
#include "ui/TBuchungF.h"
#include "ui/TBuchungenAuswertenF.h"
#include "ui/TBuchungsexportF.h"
#include "ui/TBuchungskontenF.h"
#include "ui/TDatenEingebenF.h"
#include "ui/TDatenSichernF.h"
#include "ui/TDruckerDialogF.h"
#include "ui/TDruckerDialogF1.h"
#include "ui/TEMailAbschlussF.h"
#include "ui/TEMailNewsletterF.h"
#include "ui/TEtikettendruckF.h"
#include "ui/TExportF.h"
#include "ui/TImportF.h"
#include "ui/TJubiF.h"
#include "ui/TMainForm.h"
#include "ui/TMitgliederAuswertenF.h"
#include "ui/TMitgliederExportierenF.h"
#include "ui/TSammelloeschenF.h"
#include "ui/TSpendenF.h"
#include "ui/TStatistikF.h"
#include "ui/TTextDruckerDialogF.h"
#include "ui/TTextNeuF.h"
#include "ui/TUmfrageF.h"
#include "ui/TVorschauBuchungenF.h"
#include "ui/TWizzardF.h"
#include "ui/TZellenZeigenF.h"
#include "ui/TZuruecksetzenF.h"
#include "ui/TdtausF.h"
#include "ui/TkontosaldoF.h"

#include <QAction>

// The windows are made in the program's fixed order, with one difference:
// the data module and the record rules come right after the about box,
// because our windows take the tables they work on when they are made.
// Nothing touches a table before the main window has fixed the data folder.
// The large tables are read while the windows are made, from the first one
// on (reading ahead of the main window's checks of the folder only reads: a
// file they change is read again); the bookings last, as the start can show
// its window without them.
Program::Program(SettingsStore &s, Prompts &p)
    : Program(s, p, TDataModule1::readAhead(TDataModule1::defaultDataFolder(), true))
{
}

Program::Program(SettingsStore &s, Prompts &p, TDataModule1::ReadAhead &&reading) : settings(s), prompts(p)
{
    mainForm = std::make_unique<TMainForm>(settings, prompts, columns);
    QWidget *owner = mainForm.get();
    about.setMaker([owner]() { return new TAboutF(owner); });
    // without its data folder the program only says so (once) and ends:
    // nothing may read or write a table anywhere else
    if (!mainForm->dataFolderError().isEmpty())
        return;
    dm = std::make_unique<TDataModule1>(mainForm->dataFolder());
    startTables = Backup::stateAtStart(dm->dataFolder());
    dm->startReading(std::move(reading));
    rules = std::make_unique<MemberRules>(*dm, settings, prompts);
    rules->attach();
    bookingRules = std::make_unique<BookingRules>(*dm, settings, prompts);
    bookingRules->attach();

    // made now: the start restores the payment mode, and the class window
    // writes its table when it is made
    beitragBuchen = new TBeitragBuchenF(*dm, settings, prompts, owner);
    beitragsklassen = new TBeitragsklassenF(*dm, prompts, owner);

    // The windows with grids whose widths are kept: the main window keeps
    // their widths until they are made, and hands them over then.
    const auto printMembers = [this]() { druckerDialog->openMembers(); };
    const auto editMember = [this]() { datenEingeben->exec(); };
    buchung.setMaker([this, owner]() {
        auto *w = new TBuchungF(*dm, settings, prompts, *bookingRules, owner);
        w->openAccounts = [this]() { buchungskonten->exec(); };
        mainForm->keptGridMade(w->grid());
        return w;
    });
    beitragssaum.setMaker([this, owner, printMembers]() {
        auto *w = new TBeitragssaumF(*dm, settings, columns, prompts, owner);
        w->setPrint(printMembers);
        // the exports write what the tables show at that moment (the arrears
        // window's filter included)
        w->setExport([this]() { exportF->exec(); });
        mainForm->keptGridMade(w->grid());
        return w;
    });
    // the member lists print and open the current member alike
    const auto memberList = [this, printMembers, editMember](auto *w) {
        w->setPrint(printMembers);
        w->openMember = editMember;
        mainForm->keptGridMade(w->grid());
        return w;
    };
    mitgliederAuswerten.setMaker([this, owner, memberList]() {
        auto *w = new TMitgliederAuswertenF(*dm, columns, prompts, owner);
        w->openBirthdays = [this]() { jubi->exec(); };
        // the evaluation window is open already: the newsletter goes back to it
        w->setMail([this]() { emailNewsletter->exec(); });
        return memberList(w);
    });
    jubi.setMaker([this, owner, memberList]() { return memberList(new TJubiF(*dm, columns, prompts, owner)); });
    austritte.setMaker(
        [this, owner, memberList]() { return memberList(new TAustritteF(*dm, columns, prompts, owner)); });
    sammelloeschen.setMaker([this, owner, editMember]() {
        auto *w = new TSammelloeschenF(*dm, columns, prompts, owner);
        w->openMember = editMember;
        mainForm->keptGridMade(w->grid());
        return w;
    });
    buchungenAuswerten.setMaker([this, owner]() {
        auto *w = new TBuchungenAuswertenF(*dm, settings, prompts, owner);
        w->openBooking = [this]() { buchung->exec(); };
        w->printBookings = [this]() { druckerDialog->openBookings(); };
        mainForm->keptGridMade(w->grid());
        return w;
    });

    buchungskonten.setMaker([this, owner]() { return new TBuchungskontenF(settings, prompts, owner); });
    betragLoeschen.setMaker([this, owner]() { return new TBetragLoeschenF(*dm->payments(), prompts, owner); });
    datenEingeben.setMaker([this, owner]() {
        auto *w = new TDatenEingebenF(*dm, settings, prompts, columns, owner);
        w->bookContribution = [this](const QString &entry) { beitragBuchen->openFor(entry); };
        w->openClasses = [this]() { beitragsklassen->exec(); };
        w->deletePayments = [this](int id) { betragLoeschen->openForMember(id); };
        return w;
    });
    zellenZeigen.setMaker([this, owner]() { return new TZellenZeigenF(settings, columns, prompts, owner); });
    bestandskonten.setMaker(
        [this, owner]() { return new TBestandskontenF(*dm, settings, prompts, *bookingRules, owner); });
    kontosaldo.setMaker([this, owner]() { return new TkontosaldoF(settings, owner); });
    buchungAbschluss.setMaker(
        [this, owner]() { return new TBuchungAbschlF(*dm, settings, prompts, *bookingRules, owner); });
    umfrage.setMaker([this, owner]() { return new TUmfrageF(prompts, owner); });
    dtaus.setMaker([this, owner]() {
        auto *w = new TdtausF(*dm, settings, prompts, owner);
        w->setPrintList([this]() { druckerDialog->printDebitList(); });
        return w;
    });
    statistik.setMaker([this, owner]() { return new TStatistikF(*dm, owner); });
    exportF.setMaker([this, owner]() { return new TExportF(*dm, columns, prompts, owner); });
    mitgliederExportieren.setMaker(
        [this, owner]() { return new TMitgliederExportierenF(*dm, columns, prompts, owner); });
    buchungsexport.setMaker([this, owner]() { return new TBuchungsexportF(*dm, prompts, owner); });
    previewBookings = [this, owner](const QStringList &fieldNames, const QString &title) {
        TVorschauBuchungenF::open(*dm, prompts, fieldNames, title, owner);
    };
    druckerDialog.setMaker([this, owner]() {
        auto *w = new TDruckerDialogF(*dm, settings, prompts, columns, owner);
        w->narrowMembers = [this]() { mitgliederAuswerten->exec(); };
        w->previewBookings = previewBookings;
        w->narrowBookings = [this]() { buchungenAuswerten->exec(); };
        return w;
    });
    etikettendruck.setMaker([this, owner]() { return new TEtikettendruckF(*dm, settings, prompts, owner); });
    druckerDialog1.setMaker([this, owner]() { return new TDruckerDialogF1(*dm, settings, prompts, owner); });
    datenSichern.setMaker([this, owner]() {
        auto *w = new TDatenSichernF(*dm, settings, prompts, owner);
        w->restored = [this]() { mainForm->settingsRestored(); };
        return w;
    });
    zuruecksetzen.setMaker([this, owner]() {
        auto *w = new TZuruecksetzenF(*dm, settings, prompts, owner);
        w->endProgram = [this]() {
            closingWorkSkipped = true;
            mainForm->endWithoutClosingWork();
        };
        return w;
    });
    emailNewsletter.setMaker([this, owner]() {
        auto *w = new TEMailNewsletterF(*dm, settings, prompts, owner);
        w->showSummary = [this](const QString &text) { emailAbschluss->showText(text); };
        return w;
    });
    emailAbschluss.setMaker([owner]() { return new TEMailAbschlussF(owner); });
    spenden.setMaker([this, owner]() {
        auto *w = new TSpendenF(*dm, settings, prompts, owner);
        w->openBookingWindow = [this]() { buchung->exec(); };
        return w;
    });
    textNeu.setMaker([this, owner]() {
        auto *w = new TTextNeuF(prompts, owner);
        w->printFormLetters = [this](const QTextDocument &letter, bool onlyFirst) {
            textDruckerDialog->openFor(letter, onlyFirst);
        };
        return w;
    });
    textDruckerDialog.setMaker([this]() { return new TTextDruckerDialogF(*dm, prompts, textNeu.get()); });
    wizzard.setMaker([this, owner]() { return new TWizzardF(*dm, prompts, owner); });

    beitragBuchen->openBookingWindow = [this]() { buchung->exec(); };

    TMainForm::Actions actions;
    actions.chooseColumns = [this]() { zellenZeigen->exec(); };
    actions.editMember = [this]() { datenEingeben->exec(); };
    actions.editClasses = [this]() { beitragsklassen->exec(); };
    actions.bookContribution = [this]() { beitragBuchen->openFor(); };
    actions.showArrears = [this]() { beitragssaum->exec(); };
    actions.editBooking = [this]() { buchung->exec(); };
    actions.editAccounts = [this]() { buchungskonten->exec(); };
    actions.transferStock = [this]() {
        bestandskonten->openWindow();
    }; // says so itself when no stock account exists yet
    actions.showBalances = [this]() { kontosaldo->exec(); };
    actions.closeYear = [this]() { buchungAbschluss->exec(); };
    actions.directDebit = [this]() { dtaus->exec(); };
    actions.survey = [this]() { umfrage->exec(); };
    actions.about = [this]() { about->exec(); };
    actions.evaluateMembers = [this]() { mitgliederAuswerten->exec(); };
    actions.birthdays = [this]() { jubi->exec(); };
    actions.leavers = [this]() { austritte->exec(); };
    actions.massDeletion = [this]() { sammelloeschen->exec(); };
    actions.statistics = [this]() { statistik->exec(); };
    actions.printMemberLists = [this]() { druckerDialog->openMembers(true); };
    actions.printLabels = [this]() { etikettendruck->exec(); };
    actions.evaluateBookings = [this]() { buchungenAuswerten->exec(); };
    actions.printBookings = [this]() { druckerDialog->openBookings(true); };
    actions.printYearEnd = [this]() { druckerDialog1->exec(); };
    actions.exportData = [this]() { exportF->exec(); };
    actions.exportMembers = [this]() { mitgliederExportieren->exec(); };
    actions.exportBookings = [this]() { buchungsexport->exec(); };
    actions.backup = [this]() { datenSichern->exec(); };
    actions.resetProgram = [this]() { zuruecksetzen->exec(); };
    // opened from the menu, " Mitglieder filtern" leads on to the evaluation window
    actions.newsletter = [this]() {
        emailNewsletter->exec();
        if (emailNewsletter->filterWanted())
            mitgliederAuswerten->exec();
    };
    actions.donationReceipt = [this]() { spenden->exec(); };
    actions.writeLetter = [this]() { textNeu->exec(); };
    actions.formLetter = [this]() { textNeu->exec(); };
    // the wizard keeps its assignments for the whole run, the CSV import
    // starts afresh each time
    actions.importWizard = [this]() { wizzard->exec(); };
    actions.importCsv = [this]() {
        TImportF window(*dm, columns, prompts, mainForm.get());
        window.exec();
    };
    actions.restorePaymentMode = [this](int mode) { beitragBuchen->setMode(mode); };
    actions.bookingRules = bookingRules.get();
    // the titles the grids take when made at start
    const QStringList memberTitles = columns.titles(), bookingTitles = MemberColumns::bookingTitles();
    const auto kept = [](const QString &prefix, const QStringList &titles, auto &window) {
        return TMainForm::Actions::KeptGrid{prefix, titles,
                                            [&window]() { return window.made() ? window->grid() : nullptr; },
                                            [&window]() { window.get(); }};
    };
    actions.grids = {kept(QStringLiteral("BreiteBeitragssaum"), memberTitles, beitragssaum),
                     kept(QStringLiteral("BreiteBuchung"), bookingTitles, buchung),
                     kept(QStringLiteral("BreiteMitgliederAuswerten"), memberTitles, mitgliederAuswerten),
                     kept(QStringLiteral("BreiteJubi"), memberTitles, jubi),
                     kept(QStringLiteral("BreiteAustritte"), memberTitles, austritte),
                     kept(QStringLiteral("BreiteSammelloeschen"), memberTitles, sammelloeschen),
                     kept(QStringLiteral("BreiteBuchungenAuswerten"), bookingTitles, buchungenAuswerten)};
    mainForm->attach(*dm, *rules, actions);
}

Program::~Program()
{
    // the windows go first: their grids watch the tables; the rules before the tables
    mainForm.reset();
    bookingRules.reset();
    rules.reset();
}

bool Program::finish(QString *error)
{
    // after a reset the next start must find exactly what the reset left
    if (closingWorkSkipped || !dm)
        return true;
    QString message;
    const bool closed = dm->closeAll(&message);
    QStringList messages;
    if (!closed)
        messages << message;
    Backup::takeFirstLoads(startTables, *dm);
    if (Backup::changedSince(startTables, dm->dataFolder()) &&
        !Backup::automatic(*dm, settings, settings.anzahlSicherungen(), nullptr, &message))
        messages << message;
    if (error)
        *error = messages.join(QLatin1Char('\n'));
    return messages.isEmpty();
}
