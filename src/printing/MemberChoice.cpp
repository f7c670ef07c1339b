/*
 * Gives the print dialogs their member list. followSelection points a RecordView at the table's
 * order and its active filter. entries lists each numbered member of such a view as a choice, and
 * slotOf finds a member's stored slot by number.
 */
#include "printing/MemberChoice.h"

#include "contributions/ContributionPayments.h"
#include "core/Table.h"

namespace MemberChoice {

void followSelection(RecordView &view, const Table &members)
{
    view.setOrder(members.indexFieldNames());
    // a filter the table accepted parses here as well
    view.setFilter(members.filtered() ? members.filter() : QString(), members.filterCaseInsensitive());
    // update applies the order and filter; callers read count and records only after it.
    view.update();
}

QStringList entries(const Table &members)
{
    RecordView view(members);
    followSelection(view, members);
    const int fId = members.fieldIndex(u"ID");
    const int fVorname = members.fieldIndex(u"Vorname");
    const int fNachname = members.fieldIndex(u"Nachname");
    QStringList out;
    out.reserve(view.count());
    for (int i = 0; i < view.count(); ++i) {
        const RecordRef r = view.record(i);
        if (r.isNull(fId))
            continue; // no number: nothing to choose it by
        out << ContributionPayments::memberEntry(int(r.number(fId)), r.text(fVorname).toString(),
                                                 r.text(fNachname).toString());
    }
    return out;
}

int slotOf(const Table &members, int id)
{
    const int fId = members.fieldIndex(u"ID");
    // The search runs over the stored rows and not over a view, so a member hidden by the filter
    // is still found; the first row with that number wins.
    for (int i = 0; i < members.storedRowCount(); ++i) {
        const int slot = members.storedSlot(i);
        const RecordRef r = members.record(slot);
        if (!r.isNull(fId) && r.number(fId) == id)
            return slot;
    }
    return -1;
}

} // namespace MemberChoice
