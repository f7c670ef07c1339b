#pragma once

#include <QDateTime>
#include <QString>

class BookingRules;
class SettingsStore;
class TDataModule1;

// Closing the booking year: archive, empty table, numbers from 1, no balances.
namespace YearClosing {

// The moment as days since 30.12.1899 with the time of day as fraction, in
// the general number format with a decimal comma: "44927,6521342593".
QString dayNumberText(const QDateTime &moment);
// dayNumberText + "_buchung23.xml"
QString archiveFileName(const QDateTime &moment);

// Writes the whole booking table to the archive in the data folder (named by
// the clock's now), deletes every booking through the booking rules, sets the
// last booking number to 0 (in rules and LastBuchungsID) and deletes all
// balances and start values. When the archive cannot be written nothing is
// deleted; when the settings cannot be saved the bookings are put back. False
// with a German message (empty when a booking rule has already said why).
bool close(TDataModule1 &dm, SettingsStore &settings, BookingRules &rules, QString *error);

} // namespace YearClosing
