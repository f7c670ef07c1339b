#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The field boxes of the print dialog: one per member column (none for the
// SEPA flag) and one per booking column.
namespace PrintFields {

constexpr int kMemberBoxes = 29; // by member column; column 22 (DTAUS) has no box
constexpr int kBookingBoxes = 8;

// The box captions by member column, the four free-field labels among them;
// an empty caption for DTAUS.
QStringList memberCaptions(const QStringList &freeLabels);
// Ticked exactly where the main grid shows the column.
std::array<bool, kMemberBoxes> memberTicksFromMask(qint32 visibleColumns);

QStringList bookingCaptions();
// The booking fields of the ticked boxes, in column order.
QStringList bookingFieldNames(const std::array<bool, kBookingBoxes> &ticked);

} // namespace PrintFields
