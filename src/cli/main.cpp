/*
 * Entry point of gildora-cli. It chooses the kind of Qt application from the first argument, sets
 * the output streams to UTF-8, then either prints the help or passes the remaining arguments to
 * exactly one run*Command function. That function's return value becomes the process exit status.
 * Commands that produce PDF pages get a QGuiApplication on the offscreen platform; all others get
 * a QCoreApplication. Each command receives its arguments without the program name and without the
 * command word itself.
 */
#include "cli/BackupCommand.h"
#include "cli/BookingPrintCommand.h"
#include "cli/ExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/LetterCommand.h"
#include "cli/NewsletterCommand.h"
#include "cli/PrintCommand.h"
#include "cli/ReceiptCommand.h"
#include "cli/SepaCommand.h"
#include "cli/TableCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringConverter>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The full German help. It is printed for --help, for -h and when no arguments are given. Each
// command also prints its own short usage line, kept in its own file, so a changed option has to
// be described in both places.
const char kHelp[] = "Gildora – Vereinsverwaltung, Kommandozeile\n"
                     "\n"
                     "Aufruf:\n"
                     "  gildora-cli table DATEI [--filter AUSDRUCK] [--nocase] [--order FELDER]\n"
                     "                          [--fields F1,F2,...] [--save ZIEL]\n"
                     "      Liest eine Tabellendatei (XML-Datenpaket) und gibt die Datensätze aus:\n"
                     "      eine Kopfzeile mit den Feldnamen, dann je Datensatz eine Zeile,\n"
                     "      Werte durch Tabulatoren getrennt.\n"
                     "      --filter   Filterausdruck, z. B. \"Nachname = 'Mül*' and DTAUS = wahr\"\n"
                     "      --nocase   Texte im Filter ohne Rücksicht auf Groß-/Kleinschreibung vergleichen\n"
                     "      --order    Sortierfelder, durch ; getrennt, z. B. \"Nachname;Vorname\"\n"
                     "      --fields   nur diese Felder ausgeben, durch Komma getrennt\n"
                     "      --save     die Tabelle unverändert neu schreiben (Windows-1252) statt auszugeben\n"
                     "\n"
                     "  gildora-cli sepa [--format 02|08] [--ziel DATEI] [--datum JJJJ-MM-TT]\n"
                     "                   [--buchen JAHR[/MONAT-ODER-QUARTAL]]\n"
                     "      Erstellt die SEPA-Lastschriftdatei wie das Fenster \"Datenträgeraustausch\":\n"
                     "      alle Mitglieder mit dem Merkmal SEPA, Auftraggeberdaten aus den Einstellungen.\n"
                     "      --format   02 (pain.008.001.02) oder 08 (pain.008.001.08); sonst wie eingestellt\n"
                     "      --ziel     Zieldatei; sonst die eingestellte\n"
                     "      --datum    Ausführungsdatum; sonst heute\n"
                     "      --buchen   den Zeitraum nach dem Schreiben bei allen eingezogenen Mitgliedern\n"
                     "                 als bezahlt buchen, z. B. 2023/2 (Quartal 2 oder Monat 2 je nach\n"
                     "                 eingestelltem Zahlungszeitraum) oder 2023 (jährlich)\n"
                     "\n"
                     "  gildora-cli druck mitgliederliste|etiketten --pdf DATEI [--felder F1,F2,...]\n"
                     "                   [--titel TEXT] [--filter AUSDRUCK] [--zeilen N --spalten N] [--quer]\n"
                     "      Druckt die Mitgliederliste oder die Adressetiketten der Mitglieder als PDF-Datei\n"
                     "      (A4, 600 dpi), Seiten wie in der Druckvorschau.\n"
                     "      --felder   Felder der Liste (Feldnamen wie bei table, z. B. ID,Vorname,Nachname,Ort;\n"
                     "                 sonst die im Hauptfenster sichtbaren Spalten) oder der Etiketten\n"
                     "                 (ID,Anrede,Vorname,Nachname,Strasse,Land,PLZ,Ort; sonst alle)\n"
                     "      --titel    Überschrift der Liste; sonst die zuletzt verwendete\n"
                     "      --filter   nur die Mitglieder, auf die der Filterausdruck zutrifft\n"
                     "      --zeilen, --spalten  Etiketten je Seite: 1 bis 20 Zeilen, 1 bis 3 Spalten;\n"
                     "                 sonst wie eingestellt (6 und 2)\n"
                     "      --quer     Mitgliederliste im Querformat\n"
                     "\n"
                     "  gildora-cli export mitglieder|buchungen --format csv|txt|html|xls --ziel DATEI\n"
                     "                   [--felder F1,F2,...] [--trenner tab|semikolon|komma]\n"
                     "                   [--kennzeichner doppelt|einfach|keins] [--ohne-titel]\n"
                     "                   [--filter AUSDRUCK] [--order FELDER]\n"
                     "      Exportiert die Mitglieder oder Buchungen wie die Fenster \"Mitglieder exportieren\"\n"
                     "      und \"Buchungsdaten exportieren\" (Windows-1252, CR LF; xls: Excel 97-2003).\n"
                     "      --format   csv (Komma, doppelte Anführungszeichen), txt, html oder xls\n"
                     "      --felder   Felder in dieser Reihenfolge (Feldnamen wie bei table); sonst bei\n"
                     "                 Mitgliedern die im Hauptfenster sichtbaren Spalten, bei Buchungen alle;\n"
                     "                 xls enthält immer alle Felder der Tabelle\n"
                     "      --trenner, --kennzeichner  nur für txt (Vorgabe: Komma, doppelte Anführungszeichen)\n"
                     "      --ohne-titel  ohne Zeile mit den Feldbezeichnungen (csv, txt, html)\n"
                     "      --filter   nur die Datensätze, auf die der Filterausdruck zutrifft\n"
                     "      --order    Sortierfelder, durch ; getrennt; sonst ID bzw. Buchungsnummer\n"
                     "  gildora-cli druck buchungsliste|jahresabschluss --pdf DATEI\n"
                     "                   [--von TT.MM.JJJJ] [--bis TT.MM.JJJJ] [--monatsweise] [--titel TEXT]\n"
                     "                   [--filter AUSDRUCK] [--felder F1,F2,...]\n"
                     "      Druckt die Buchungsliste (nach Buchungsnummer, mit \"Summe: \") oder den\n"
                     "      Jahresabschluss (Kategorien je Jahr oder Monat, am Ende die Salden der\n"
                     "      Bestandskonten) als PDF-Datei (A4, 600 dpi), Seiten wie in der Vorschau.\n"
                     "      --von, --bis  Datenbereich; beim Jahresabschluss sonst erste bis letzte Buchung\n"
                     "      --monatsweise Jahresabschluss je Monat statt je Jahr\n"
                     "      --titel    Überschrift; sonst die zuletzt für Buchungen verwendete\n"
                     "      --filter   nur die Buchungen, auf die der Filterausdruck zutrifft (Groß-/\n"
                     "                 Kleinschreibung egal), z. B. \"Kategorie = 'Mi*'\"\n"
                     "      --felder   Spalten der Buchungsliste, z. B. Datum,Betrag; sonst alle acht\n"
                     "                 (Buchungsnummer,Datum,Empfaenger/Absender,Buchungstext,SollHaben,\n"
                     "                 Betrag,Kategorie,Bestandskonto)\n"
                     "  gildora-cli sichern ZIELORDNER\n"
                     "      Sichert die Daten wie \"Datenbank sichern\": mitglieder20.xml, buchung23.xml,\n"
                     "      betrag2.xml, beitragsklassen.xml und einstellungen.reg in den Zielordner (wird\n"
                     "      angelegt). Alle fünf Dateien oder keine; vorhandene werden ersetzt.\n"
                     "\n"
                     "  gildora-cli zuruecklesen QUELLORDNER [--ja]\n"
                     "      Liest eine Sicherung zurück wie \"Zurücklesen\": erst werden alle fünf Dateien\n"
                     "      geprüft, dann die jetzigen Daten in \"Sicherungen\" im Datenordner aufbewahrt,\n"
                     "      dann Tabellen und Einstellungen ersetzt. Nicht bei laufendem Programm verwenden.\n"
                     "      --ja       ohne Rückfrage (sonst wird auf dem Terminal gefragt)\n"
                     "  gildora-cli newsletter --betreff TEXT --text DATEI [--filter AUSDRUCK] [--test]\n"
                     "      Sendet den E-Mail-Newsletter wie das Fenster \"E-Mail-Newsletter\": an jedes\n"
                     "      Mitglied eine eigene Nachricht, Server und Absender aus den Einstellungen;\n"
                     "      gibt danach die Zusammenfassung aus (Rückgabewert 1, wenn nicht alle\n"
                     "      Mitglieder erreicht wurden).\n"
                     "      --betreff  Betreff der E-Mail\n"
                     "      --text     Datei mit dem Text (UTF-8 oder Windows-1252)\n"
                     "      --filter   nur die Mitglieder, auf die der Filterausdruck zutrifft\n"
                     "      --test     nur eine Test-E-Mail an die eigene Absenderadresse senden\n"
                     "  gildora-cli serienbrief BRIEF.rtf --pdf DATEI [--von NUMMER] [--bis NUMMER] [--nur-erstes]\n"
                     "      Druckt einen Serienbrief (RTF-Datei mit Platzhaltern wie #VORNAME#) einmal je\n"
                     "      Mitglied als eine PDF-Datei, in der Reihenfolge der Mitgliedsnummern.\n"
                     "      --von, --bis   nur Mitglieder mit Nummern in diesem Bereich; sonst alle\n"
                     "      --nur-erstes   nur den Brief für das erste dieser Mitglieder\n"
                     "\n"
                     "  gildora-cli spendenquittung --pdf DATEI --betrag BETRAG [--mitglied NUMMER]\n"
                     "                   [--name TEXT] [--strasse TEXT] [--ort TEXT] [--datum TEXT]\n"
                     "                   [--sach BESCHREIBUNG] [--exemplare N]\n"
                     "      Druckt eine Spendenquittung als PDF-Datei, mit den Vereinsdaten aus dem Fenster\n"
                     "      \"Spendenquittung drucken\". Zuwendender aus dem Mitglied oder --name/--strasse/--ort\n"
                     "      (PLZ und Ort); --sach macht eine Quittung über eine Sachzuwendung; --datum Tag der\n"
                     "      Zuwendung (sonst heute); --exemplare 1 bis 20 Seiten.\n"
                     "  gildora-cli import DATEI [--tabelle NAME] [--trenner tab|semikolon|komma]\n"
                     "                     [--kennzeichner keine|anfuehrungszeichen|apostroph] [--titelzeile]\n"
                     "                     --zuordnung Feld=Spalte,...\n"
                     "      Importiert Mitglieder aus einer Textdatei (CSV/TXT), einer Excel-Arbeitsmappe (.xls)\n"
                     "      oder einer Access-Datenbank (.mdb) in den Datenordner, wie \"Daten importieren\",\n"
                     "      und gibt aus, was importiert und was übersprungen wurde.\n"
                     "      --tabelle      Blatt oder Tabelle (.xls, .mdb); sonst die erste\n"
                     "      --trenner      Feld-Trennzeichen einer Textdatei; sonst Tabulator\n"
                     "      --kennzeichner Text-Kennzeichner einer Textdatei; sonst keiner\n"
                     "      --titelzeile   die erste Zeile enthält die Feldbezeichner und wird nicht importiert\n"
                     "      --zuordnung    Mitgliedsfeld (Feldname wie bei table) = Spalte (Nummer ab 1, mit\n"
                     "                     --titelzeile auch der Feldbezeichner), z. B. Vorname=2,Nachname=3\n"
                     "\n"
                     "  gildora-cli --help   diese Hilfe\n"
                     "\n"
                     "Rückgabewert: 0 erfolgreich, 1 Fehler (Meldung auf stderr), 2 falscher Aufruf.\n";

} // namespace

int main(int argc, char **argv)
{
    // printing measures text with the real fonts, which needs the GUI
    // library; no display is used
    std::unique_ptr<QCoreApplication> application;
    // The decision uses the raw argv because the application type must be fixed before any Qt
    // object exists. It matches the same command words, druck, serienbrief and spendenquittung,
    // that the dispatch below sends to the printing commands.
    if (argc > 1 &&
        (std::strcmp(argv[1], "druck") == 0 || std::strcmp(argv[1], "serienbrief") == 0 ||
         std::strcmp(argv[1], "spendenquittung") == 0)) {
        // offscreen lets printing run on a machine without a display. A QT_QPA_PLATFORM value the
        // user has already set is left untouched.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Both application kinds are held through the base pointer, so the rest of main works on a
        // QCoreApplication reference whichever one was built.
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    // Normal results go to stdout and every error message goes to stderr; the help states that
    // exit code 1 comes with a message on stderr.
    QTextStream out(stdout);
    QTextStream err(stderr);
    // UTF-8 is set explicitly so that the German messages and umlauts come out the same on every
    // platform.
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    // arguments() comes from the application object and starts with the program name, which mid(1)
    // drops.
    QStringList args = app.arguments().mid(1);
    // Only the first argument is checked for help. "table --help" therefore goes to the table
    // command, which rejects --help as an unknown option.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << QString::fromUtf8(kHelp);
        // Calling with no arguments prints the help too, but exits with 2 as a usage error; an
        // explicit request for help exits with 0.
        return args.isEmpty() ? 2 : 0;
    }
    // takeFirst removes the command word, so each command sees only its own options and its file
    // arguments.
    const QString command = args.takeFirst();
    if (command == QLatin1String("table"))
        return runTableCommand(args, out, err);
    // druck serves two commands. isBookingPrint decides from the remaining arguments whether this
    // is a booking print, and this test must come before the general druck branch, which would
    // otherwise take every druck call.
    if (command == QLatin1String("druck") && isBookingPrint(args))
        return runBookingPrintCommand(args, out, err);
    if (command == QLatin1String("druck"))
        return runPrintCommand(args, out, err);
    if (command == QLatin1String("serienbrief"))
        return runLetterCommand(args, out, err);
    if (command == QLatin1String("spendenquittung"))
        return runReceiptCommand(args, out, err);
    if (command == QLatin1String("sepa"))
        return runSepaCommand(args, out, err);
    if (command == QLatin1String("export"))
        return runExportCommand(args, out, err);
    if (command == QLatin1String("sichern"))
        return runBackupCommand(args, out, err);
    if (command == QLatin1String("zuruecklesen")) {
        // zuruecklesen is the only command given stdin, which it reads to ask for confirmation
        // unless --ja was passed.
        QTextStream in(stdin);
        return runRestoreCommand(args, out, err, in);
    }
    // The help states that this command also returns 1 when not every member could be reached.
    if (command == QLatin1String("newsletter"))
        return runNewsletterCommand(args, out, err);
    if (command == QLatin1String("import"))
        return runImportCommand(args, out, err);
    // An unknown command is a usage error with exit code 2, like the commands' own argument
    // errors.
    err << "gildora-cli: unbekannter Befehl " << command << " (siehe gildora-cli --help)\n";
    return 2;
}
