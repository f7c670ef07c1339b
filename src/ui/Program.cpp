#include "ui/Program.h"

#include "core/TDataModule1.h"
#include "members/MemberRules.h"
#include "ui/TAboutF.h"
#include "ui/TBeitragBuchenF.h"
#include "ui/TBeitragssaumF.h"
#include "ui/TBeitragsklassenF.h"
#include "ui/TBetragLoeschenF.h"
#include "ui/DataGrid.h"
#include "ui/TDatenEingebenF.h"
#include "ui/TMainForm.h"
#include "ui/TUmfrageF.h"
#include "ui/TZellenZeigenF.h"

Program::Program(SettingsStore &s, Prompts &p) : settings(s), prompts(p)
{
    mainForm = std::make_unique<TMainForm>(settings, prompts, columns);
    about = new TAboutF(mainForm.get());
    dm = std::make_unique<TDataModule1>(mainForm->dataFolder());
    rules = std::make_unique<MemberRules>(*dm, settings, prompts);
    rules->attach();
    betragLoeschen = new TBetragLoeschenF(*dm->ClientDataBetrag2, prompts, mainForm.get());
    datenEingeben = new TDatenEingebenF(*dm, settings, prompts, columns, *rules, mainForm.get());
    beitragBuchen = new TBeitragBuchenF(*dm, settings, prompts, mainForm.get());
    beitragssaum = new TBeitragssaumF(*dm, *beitragBuchen, columns, prompts, mainForm.get());
    datenEingeben->bookContribution = [this](const QString &entry) { beitragBuchen->openFor(entry); };
    zellenZeigen = new TZellenZeigenF(settings, columns, prompts, mainForm.get());
    beitragsklassen = new TBeitragsklassenF(*dm, prompts, mainForm.get());
    datenEingeben->openClasses = [this]() { beitragsklassen->exec(); };
    datenEingeben->deletePayments = [this](int id) { betragLoeschen->openForMember(id); };
    umfrage = new TUmfrageF(prompts, mainForm.get());

    TMainForm::Windows windows;
    windows.about = about;
    windows.zellenZeigen = zellenZeigen;
    windows.umfrage = umfrage;
    windows.datenEingeben = datenEingeben;
    windows.beitragsklassen = beitragsklassen;
    windows.beitragBuchen = beitragBuchen;
    windows.beitragssaum = beitragssaum;
    windows.grids = {beitragssaum->grid()};
    mainForm->attach(*dm, *rules, windows);
}

Program::~Program()
{
    // the windows go first: their grids watch the tables
    mainForm.reset();
    rules.reset();
}

bool Program::finish(QString *error)
{
    return dm->closeAll(error);
}
