#pragma once

#include <QString>

#include <vector>

class MemberColumns;
class RecordView;
class Table;

// One field the export windows offer: its check box, the table field it
// writes and the caption of the title line.
struct ExportField
{
    QString field;
    QString box;
    QString caption;
    bool plain = false; // the record's number: never enclosed in qualifiers
};

namespace ExportFields {

// The 27 member fields in the order they are written; the four free fields
// carry the user's labels on their boxes and in the title line.
std::vector<ExportField> members(const MemberColumns &columns);
// The member column (0-28) each of them shows in the grids.
int memberColumn(int exportIndex);
// The 8 booking fields in the order they are written.
std::vector<ExportField> bookings();

// The ticked ones, in their order.
std::vector<ExportField> ticked(const std::vector<ExportField> &fields, const std::vector<bool> &ticks);

// Makes view the table's current view: its order, and its filter while it is
// switched on, read apart from the table's cursor.
void followCurrentView(const Table &table, RecordView &view);

// A field's value as the export writes it: numbers in decimal, dates
// dd.mm.yyyy, "Wahr"/"Falsch", amounts "1234,50", empty as empty.
QString text(const Table &table, const RecordView &view, int record, int field);

} // namespace ExportFields
