#pragma once

#include <QString>
#include <QStringList>

class RecordView;
class Table;

// The members a printed letter or receipt offers: the member table in its
// current order (and filter, while one is switched on), read through a view
// of its own so the shared cursor and the grids stay where they are.
namespace MemberChoice {

// Sets the view to the table's order and, when filtering is on, its filter.
void followSelection(RecordView &view, const Table &members);
// "17 -  Anna Berg" for every member of that view.
QStringList entries(const Table &members);
// The stored record of the member with that number; -1 when none has it.
int slotOf(const Table &members, int id);

} // namespace MemberChoice
