#pragma once

#include "core/MemberColumns.h"

#include <QString>

#include <memory>

class BookingRules;
class MemberRules;
class Prompts;
class SettingsStore;
class TAboutF;
class TDataModule1;
class TDatenEingebenF;
class TBuchungF;
class TBuchungskontenF;
class TBestandskontenF;
class TkontosaldoF;
class TBuchungAbschlF;
class TBeitragsklassenF;
class TBetragLoeschenF;
class TBeitragBuchenF;
class TBeitragssaumF;
class TMainForm;
class TUmfrageF;
class TZellenZeigenF;
class TdtausF;
class TMitgliederAuswertenF;
class TJubiF;
class TAustritteF;
class TSammelloeschenF;
class TStatistikF;
class TWizzardF;

// The program's windows and data, created once in their fixed order: the
// main window first (it fixes the data folder), the data module after the
// windows that must not touch a table while they are made.
class Program
{
public:
    Program(SettingsStore &settings, Prompts &prompts);
    ~Program();

    // The end of a run: every table is closed, which writes the ones with
    // unwritten changes or without a file. Returns every failure, one a line.
    // Without a usable data folder only the main window is made (it reports
    // the folder and ends the program) and there is nothing to close.
    bool finish(QString *error);

    SettingsStore &settings;
    Prompts &prompts;
    MemberColumns columns;
    std::unique_ptr<TMainForm> mainForm;
    TAboutF *about = nullptr;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<MemberRules> rules;
    std::unique_ptr<BookingRules> bookingRules;
    TBuchungskontenF *buchungskonten = nullptr;
    TBuchungF *buchung = nullptr;
    TBetragLoeschenF *betragLoeschen = nullptr;
    TDatenEingebenF *datenEingeben = nullptr;
    TBeitragBuchenF *beitragBuchen = nullptr;
    TBeitragssaumF *beitragssaum = nullptr;
    TZellenZeigenF *zellenZeigen = nullptr;
    TBeitragsklassenF *beitragsklassen = nullptr;
    TBestandskontenF *bestandskonten = nullptr;
    TkontosaldoF *kontosaldo = nullptr;
    TBuchungAbschlF *buchungAbschluss = nullptr;
    TUmfrageF *umfrage = nullptr;
    TdtausF *dtaus = nullptr;
    TMitgliederAuswertenF *mitgliederAuswerten = nullptr;
    TJubiF *jubi = nullptr;
    TAustritteF *austritte = nullptr;
    TSammelloeschenF *sammelloeschen = nullptr;
    TStatistikF *statistik = nullptr;
    TWizzardF *wizzard = nullptr;
};
