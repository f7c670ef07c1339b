#pragma once

#include "core/MemberColumns.h"
#include "core/TDataModule1.h"
#include "maintenance/Backup.h"
#include "ui/LazyWindow.h"

#include <QString>
#include <QStringList>

#include <functional>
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
class TExportF;
class TMitgliederExportierenF;
class TBuchungsexportF;
class TDruckerDialogF;
class TEtikettendruckF;
class TBuchungenAuswertenF;
class TDruckerDialogF1;
class TDatenSichernF;
class TZuruecksetzenF;
class TEMailNewsletterF;
class TEMailAbschlussF;
class TSpendenF;
class TTextNeuF;
class TTextDruckerDialogF;
class TWizzardF;

// The program's windows and data, created once in their fixed order: the
// main window first (it fixes the data folder), the data module after the
// windows that must not touch a table while they are made. The windows the
// start needs (those whose grids keep widths, whose state the start sets or
// that write a file when made) are made at once, the others when first used.
class Program
{
public:
    Program(SettingsStore &settings, Prompts &prompts);
    // The same taking the reads of the three large tables started already
    // (a test hands in its own).
    Program(SettingsStore &settings, Prompts &prompts, TDataModule1::ReadAhead &&reading);
    ~Program();

    // The end of a run: every table is closed, which writes the ones with
    // unwritten changes or without a file; a run that changed the tables
    // leaves an automatic backup in the data folder's "Sicherungen". After a
    // reset nothing is done. Returns every failure, one a line.
    // Without a usable data folder only the main window is made (it reports
    // the folder and ends the program) and there is nothing to close.
    bool finish(QString *error);

    SettingsStore &settings;
    Prompts &prompts;
    MemberColumns columns;
    std::unique_ptr<TMainForm> mainForm;
    LazyWindow<TAboutF> about;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<MemberRules> rules;
    std::unique_ptr<BookingRules> bookingRules;
    LazyWindow<TBuchungskontenF> buchungskonten;
    LazyWindow<TBuchungF> buchung;
    LazyWindow<TBetragLoeschenF> betragLoeschen;
    LazyWindow<TDatenEingebenF> datenEingeben;
    TBeitragBuchenF *beitragBuchen = nullptr;
    LazyWindow<TBeitragssaumF> beitragssaum;
    LazyWindow<TZellenZeigenF> zellenZeigen;
    TBeitragsklassenF *beitragsklassen = nullptr;
    LazyWindow<TBestandskontenF> bestandskonten;
    LazyWindow<TkontosaldoF> kontosaldo;
    LazyWindow<TBuchungAbschlF> buchungAbschluss;
    LazyWindow<TUmfrageF> umfrage;
    LazyWindow<TdtausF> dtaus;
    LazyWindow<TMitgliederAuswertenF> mitgliederAuswerten;
    LazyWindow<TJubiF> jubi;
    LazyWindow<TAustritteF> austritte;
    LazyWindow<TSammelloeschenF> sammelloeschen;
    LazyWindow<TStatistikF> statistik;
    LazyWindow<TExportF> exportF;
    LazyWindow<TMitgliederExportierenF> mitgliederExportieren;
    LazyWindow<TBuchungsexportF> buchungsexport;
    LazyWindow<TDruckerDialogF> druckerDialog;
    LazyWindow<TEtikettendruckF> etikettendruck;
    LazyWindow<TBuchungenAuswertenF> buchungenAuswerten;
    LazyWindow<TDruckerDialogF1> druckerDialog1;
    // The booking list of the booking table's current view: the chosen
    // booking fields (names as in the table) under the title.
    std::function<void(const QStringList &fieldNames, const QString &title)> previewBookings;
    LazyWindow<TDatenSichernF> datenSichern;
    LazyWindow<TZuruecksetzenF> zuruecksetzen;
    // Set by a reset: the run ends without writing anything back.
    bool closingWorkSkipped = false;
    // The table files when the run began; a run that changed them leaves an automatic backup.
    Backup::TableState startTables;
    LazyWindow<TEMailNewsletterF> emailNewsletter;
    LazyWindow<TEMailAbschlussF> emailAbschluss;
    LazyWindow<TSpendenF> spenden;
    LazyWindow<TTextNeuF> textNeu;
    LazyWindow<TTextDruckerDialogF> textDruckerDialog;
    LazyWindow<TWizzardF> wizzard;
};
