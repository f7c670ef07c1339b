#pragma once

#include <QString>
#include <QStringList>

class TDataModule1;

// Data of older versions brought into the data folder at start-up: the table
// files of an older installation are copied, then the previous member layout
// ("mitglieder18.xml", no IBAN/BIC/Mandatsreferenz) is converted into the
// current one ("mitglieder20.xml").
namespace Migration {

// The older installations in the order they are looked for: "Gildora 2011"
// and "Gildora 2009" next to the data folder, then the program's own folder.
QStringList olderInstallations(const QString &dataFolder, const QString &programFolder);

// The data folder holds one of the files that mark data of an older version
// ("mitglieder18.xml", "buchung.xml", "beitrag.xml", "beitragsklasse.xml").
bool hasLegacyFiles(const QString &dataFolder);
// The data folder holds current member, booking or payment tables.
bool hasCurrentTables(const QString &dataFolder);

// Whether a copy may be made at all: nothing of a club in the data folder yet
// (no legacy file, no current table, no contribution class).
bool copyAllowed(const QString &dataFolder);

// Copies the first older installation that holds "mitglieder18.xml" into the
// data folder. All four files are read first, then written, the marker
// "mitglieder18.xml" last: a copy that fails leaves no marker and is tried
// again at the next start. A missing booking, payment or class file counts
// as empty. Nothing is copied unless copyAllowed. *from: the folder copied
// (empty when there was none).
bool copyOlderInstallation(TDataModule1 &dm, const QString &programFolder, QString *from, QString *error);

// "mitglieder20.xml" is missing and "mitglieder18.xml" is there.
bool conversionDue(const QString &dataFolder);

struct Conversion
{
    int members = 0;
    // "17 → 205" for each member whose number was taken or empty
    QStringList renumbered;
};

// Reads "mitglieder18.xml" into the legacy table and writes "mitglieder20.xml"
// (atomically, only when every member is converted): IBAN from account number
// and bank code, BIC from the bank-code directory (installed in the data
// folder when missing, read once), Mandatsreferenz from the member number.
// On failure no file is written and *error names the cause; an existing
// "mitglieder20.xml" is never replaced.
bool convertLegacyMembers(TDataModule1 &dm, Conversion *result, QString *error);

// The message after a conversion.
QString completionMessage(const Conversion &result);
// The message after a failed copy or conversion (the cause in it).
QString failureMessage(const QString &cause);

// After a failure: no table of this run may create or replace a file at the
// end of the run, so the next start finds the folder as it was.
void keepFilesAsTheyAre(TDataModule1 &dm);

} // namespace Migration
