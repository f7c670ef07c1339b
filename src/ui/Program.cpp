#include "ui/Program.h"

#include <QAction>

#include "bookkeeping/BookingRules.h"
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
#include "ui/TBuchungskontenF.h"
#include "ui/TDatenEingebenF.h"
#include "ui/TJubiF.h"
#include "ui/TMainForm.h"
#include "ui/TMitgliederAuswertenF.h"
#include "ui/TSammelloeschenF.h"
#include "ui/TStatistikF.h"
#include "ui/TImportF.h"
#include "ui/TUmfrageF.h"
#include "ui/TWizzardF.h"
#include "ui/TZellenZeigenF.h"
#include "ui/TdtausF.h"
#include "ui/TkontosaldoF.h"

// The windows are made in the program's fixed order, with one difference:
// the data module and the record rules come right after the about box,
// because our windows take the tables they work on when they are made.
// Nothing touches a table before the main window has fixed the data folder.
Program::Program(SettingsStore &s, Prompts &p) : settings(s), prompts(p)
{
    mainForm = std::make_unique<TMainForm>(settings, prompts, columns);
    QWidget *owner = mainForm.get();
    about = new TAboutF(owner);
    // without its data folder the program only says so (once) and ends:
    // nothing may read or write a table anywhere else
    if (!mainForm->dataFolderError().isEmpty())
        return;
    dm = std::make_unique<TDataModule1>(mainForm->dataFolder());
    rules = std::make_unique<MemberRules>(*dm, settings, prompts);
    rules->attach();
    bookingRules = std::make_unique<BookingRules>(*dm, settings, prompts);
    bookingRules->attach();

    buchungskonten = new TBuchungskontenF(settings, prompts, owner);
    buchung = new TBuchungF(*dm, settings, prompts, *bookingRules, owner);
    betragLoeschen = new TBetragLoeschenF(*dm->payments(), prompts, owner);
    datenEingeben = new TDatenEingebenF(*dm, settings, prompts, columns, owner);
    beitragBuchen = new TBeitragBuchenF(*dm, settings, prompts, owner);
    beitragssaum = new TBeitragssaumF(*dm, settings, columns, prompts, owner);
    zellenZeigen = new TZellenZeigenF(settings, columns, prompts, owner);
    beitragsklassen = new TBeitragsklassenF(*dm, prompts, owner);
    bestandskonten = new TBestandskontenF(*dm, settings, prompts, *bookingRules, owner);
    kontosaldo = new TkontosaldoF(settings, owner);
    buchungAbschluss = new TBuchungAbschlF(*dm, settings, prompts, *bookingRules, owner);
    umfrage = new TUmfrageF(prompts, owner);
    dtaus = new TdtausF(*dm, settings, prompts, owner);
    mitgliederAuswerten = new TMitgliederAuswertenF(*dm, columns, prompts, owner);
    jubi = new TJubiF(*dm, columns, prompts, owner);
    austritte = new TAustritteF(*dm, columns, prompts, owner);
    sammelloeschen = new TSammelloeschenF(*dm, columns, prompts, owner);
    statistik = new TStatistikF(*dm, owner);
    wizzard = new TWizzardF(*dm, prompts, owner);

    datenEingeben->bookContribution = [this](const QString &entry) { beitragBuchen->openFor(entry); };
    datenEingeben->openClasses = [this]() { beitragsklassen->exec(); };
    datenEingeben->deletePayments = [this](int id) { betragLoeschen->openForMember(id); };
    beitragBuchen->openBookingWindow = [this]() { buchung->exec(); };
    buchung->openAccounts = [this]() { buchungskonten->exec(); };
    // printing and mailing the selection come with their windows: until then
    // their buttons stay disabled (no hook is set)
    const auto editMember = [this]() { datenEingeben->exec(); };
    mitgliederAuswerten->openMember = editMember;
    mitgliederAuswerten->openBirthdays = [this]() { jubi->exec(); };
    jubi->openMember = editMember;
    austritte->openMember = editMember;
    sammelloeschen->openMember = editMember;

    TMainForm::Actions actions;
    actions.chooseColumns = [this]() { zellenZeigen->exec(); };
    actions.editMember = [this]() { datenEingeben->exec(); };
    actions.editClasses = [this]() { beitragsklassen->exec(); };
    actions.bookContribution = [this]() { beitragBuchen->openFor(); };
    actions.showArrears = [this]() { beitragssaum->exec(); };
    actions.editBooking = [this]() { buchung->exec(); };
    actions.editAccounts = [this]() { buchungskonten->exec(); };
    actions.transferStock = [this]() { bestandskonten->openWindow(); }; // says so itself when no stock account exists yet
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
    actions.restorePaymentMode = [this](int mode) { beitragBuchen->setMode(mode); };
    actions.bookingRules = bookingRules.get();
    actions.grids = {beitragssaum->grid(), buchung->grid(), mitgliederAuswerten->grid(), jubi->grid(), austritte->grid(),
                     sammelloeschen->grid()};
    mainForm->attach(*dm, *rules, actions);

    // the import windows: the wizard keeps its assignments for the whole run,
    // the CSV import starts afresh each time
    const auto hook = [this](const char *menu, const std::function<void()> &open) {
        QAction *entry = mainForm->action(QString::fromUtf8(menu), QStringLiteral("Daten importieren"));
        QObject::connect(entry, &QAction::triggered, mainForm.get(), open);
        entry->setEnabled(true);
    };
    hook("Programm", [this]() { wizzard->exec(); });
    hook("Buchungen", [this]() {
        TImportF window(*dm, columns, prompts, mainForm.get());
        window.exec();
    });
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
    return !dm || dm->closeAll(error);
}
