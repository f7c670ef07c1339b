#pragma once

#include <QDateTime>
#include <QString>

class SettingsStore;

// A small made-up club for the handbook's pictures: members with classes and
// paid periods, a year of bookings with categories and stock accounts, and
// the club's data in the settings, written into an empty data folder.
namespace DemoClub {

// The "now" the pictures show; fixed, so every build draws the same windows.
QDateTime now();

// Creates the tables in dataFolder and fills them and the settings.
// False with a message when a table refuses a record or cannot be written.
bool create(const QString &dataFolder, SettingsStore &settings, QString *error);

// A member list of another program, as a text file the import wizard reads;
// its path, empty when it cannot be written.
QString writeImportFile(const QString &folder);

} // namespace DemoClub
