#pragma once

#include <QString>

class SettingsStore;
class TDataModule1;

// Wiping the club's data for a fresh start: afterwards the program must end
// without its closing work, and the next start finds empty tables and
// default settings.
namespace Reset {

// Keeps the current tables and settings by Backup::safetyCopy (*safetyFolder);
// when that fails nothing is deleted and false returns with *error. Then
// deletes every setting, deletes "mitglieder20.xml", "beitragsklassen.xml",
// "betrag2.xml" and "buchung23.xml" in that order and creates the tables
// anew, empty. A failure of these steps (a file already missing, a settings
// file that cannot be written) is passed over and the next step runs.
bool run(TDataModule1 &dm, SettingsStore &settings, QString *safetyFolder, QString *error);

} // namespace Reset
