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
// balances and start values. All or nothing: when the archive cannot be
// written nothing is deleted; when a booking cannot be deleted or the settings
// cannot be saved, bookings, numbers and balances are put back and the archive
// is removed. False with a German message.
bool close(TDataModule1 &dm, SettingsStore &settings, BookingRules &rules, QString *error);

} // namespace YearClosing
