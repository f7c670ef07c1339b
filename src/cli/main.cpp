#include "cli/ImportCommand.h"
#include "cli/PrintCommand.h"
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

const char kHelp[] =
    "Gildora – Vereinsverwaltung, Kommandozeile\n"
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
    if (argc > 1 && std::strcmp(argv[1], "druck") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << QString::fromUtf8(kHelp);
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("table"))
        return runTableCommand(args, out, err);
    if (command == QLatin1String("druck"))
        return runPrintCommand(args, out, err);
    if (command == QLatin1String("sepa"))
        return runSepaCommand(args, out, err);
    if (command == QLatin1String("import"))
        return runImportCommand(args, out, err);
    err << "gildora-cli: unbekannter Befehl " << command << " (siehe gildora-cli --help)\n";
    return 2;
}
