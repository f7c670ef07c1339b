/*
 * Keeps the members' class names, which they store in their Betrag field, in step with the
 * contribution-class table. attach installs beforePost, afterPost and beforeDelete handlers on
 * DataSetBeitragsklassen. beforePost compares the stored and edited class name and, for a rename,
 * keeps both names and sets the pending flags. afterPost then moves the members to the new name,
 * or only unfilters them. A deletion clears the class from its members before the class record
 * goes, and the static helpers read class names and amounts for other code.
 */
#include "contributions/ContributionClasses.h"

#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "core/Table.h"

#include <vector>

ContributionClasses::ContributionClasses(TDataModule1 &dm, Prompts &prompts) : m_dm(dm), m_prompts(prompts) {}

ContributionClasses::~ContributionClasses()
{
    // When attach was never called this returns at once, so the table's handlers are left as they
    // are.
    detach();
}

void ContributionClasses::attach()
{
    Table &t = *m_dm.DataSetBeitragsklassen;
    // The lambdas capture this, so they must be removed before the object dies; the destructor
    // does that through detach.
    t.beforePost = [this](Table &tab) { return beforePost(tab); };
    t.afterPost = [this](Table &tab) { afterPost(tab); };
    t.beforeDelete = [this](Table &tab) { return beforeDelete(tab); };
    m_attached = true;
}

void ContributionClasses::detach()
{
    if (!m_attached)
        return;
    Table &t = *m_dm.DataSetBeitragsklassen;
    t.beforePost = nullptr;
    t.afterPost = nullptr;
    t.beforeDelete = nullptr;
    m_attached = false;
}

bool ContributionClasses::membersReady()
{
    Table &members = *m_dm.ClientDataSet1;
    QString error;
    // An inactive member table has nothing to save; otherwise checkBrowseMode must leave edit
    // state and fills error when it cannot.
    if (!members.isActive() || members.checkBrowseMode(&error))
        return true;
    if (error.isEmpty())
        error = QStringLiteral("Das gerade bearbeitete Mitglied lässt sich nicht speichern.");
    m_prompts.error(QStringLiteral("Die Mitglieder dieser Beitragsklasse können nicht angepasst werden: ") + error);
    return false;
}

bool ContributionClasses::beforePost(Table &t)
{
    // Both flags are reset on every post, so a post that returns early or is refused leaves no
    // stale rename for afterPost.
    m_renamePending = false;
    m_editPending = false;
    if (t.state() != Table::State::Edit)
        return true; // a new class has no members yet
    m_editPending = true;
    const int f = t.fieldIndex(u"Name");
    // The old name comes from the stored slot of the current record and the new one through
    // asString, so they differ only when the name was edited.
    const QString oldName = t.slotValue(t.currentSlot(), f).toText();
    const QString newName = t.asString(u"Name");
    // A class of the same name elsewhere does not keep the members: their
    // name would then stand for another class and its amount.
    if (oldName == newName || oldName.isEmpty())
        return true;
    // Checked before the class is saved, so an open member edit that cannot be saved makes this
    // hook return false instead of leaving members half moved.
    if (!membersReady())
        return false;
    m_oldName = oldName;
    m_newName = newName;
    m_renamePending = true;
    return true;
}

void ContributionClasses::afterPost(Table &)
{
    // A newly appended class never sets m_editPending, so its post ends here.
    if (!m_editPending)
        return;
    m_editPending = false;
    if (!m_renamePending) {
        // an edit that kept the name still ends with the members unfiltered,
        // as every edit of an existing class does
        unfilterMembers(*m_dm.ClientDataSet1);
        return;
    }
    m_renamePending = false;
    // The member updates run between DisconnectDB and ConnectDB, in that order, both here and in
    // beforeDelete.
    m_dm.DisconnectDB();
    const MemberUpdate update = moveMembers(*m_dm.ClientDataSet1, m_oldName, m_newName);
    m_dm.ConnectDB();
    report(update);
}

bool ContributionClasses::beforeDelete(Table &t)
{
    const QString name = t.asString(u"Name");
    if (name.isEmpty())
        return true;
    if (!membersReady())
        return false;
    m_dm.DisconnectDB();
    // Runs before the class record is deleted and still returns true when some members failed;
    // failures are only reported.
    const MemberUpdate update = clearMembers(*m_dm.ClientDataSet1, name);
    m_dm.ConnectDB();
    report(update);
    return true;
}

void ContributionClasses::report(const MemberUpdate &update)
{
    if (update.failed == 0)
        return;
    // With failed 3 the message reads "Bei 3 Mitgliedern konnte die Beitragsklasse nicht angepasst
    // werden: " followed by the first error.
    const QString who =
        update.failed == 1 ? QStringLiteral("einem Mitglied") : QStringLiteral("%1 Mitgliedern").arg(update.failed);
    m_prompts.error(
        QStringLiteral("Bei %1 konnte die Beitragsklasse nicht angepasst werden: %2").arg(who, update.error));
}

void ContributionClasses::unfilterMembers(Table &members)
{
    if (!members.isActive() || !members.filtered())
        return;
    // The slot is kept, not the position, because unfiltering changes positions; the loop then
    // finds the view position holding that slot.
    const int wasCurrent = members.currentSlot();
    members.setFiltered(false);
    for (int i = 0; i < members.recordCount(); ++i) {
        if (members.viewSlot(i) == wasCurrent) {
            members.moveTo(i);
            break;
        }
    }
}

ContributionClasses::MemberUpdate ContributionClasses::moveMembers(Table &members, const QString &from,
                                                                   const QString &to)
{
    MemberUpdate result;
    // The member's Betrag field holds the class name, not an amount; without that field nothing is
    // changed.
    const int field = members.fieldIndex(u"Betrag");
    if (from.isEmpty() || field < 0 || !members.isActive())
        return result;

    QString error;
    // An open member edit is saved first; if it cannot be saved, one failure is counted and no
    // member is touched.
    if (!members.checkBrowseMode(&error)) {
        result.failed = 1;
        result.error =
            error.isEmpty() ? QStringLiteral("Das gerade bearbeitete Mitglied lässt sich nicht speichern.") : error;
        return result;
    }

    // Every path after this point reaches enableControls at the end.
    members.disableControls();
    const int wasCurrent = members.currentSlot();
    const QString order = members.indexFieldNames();
    // Members hidden by a filter are moved too; the filter is not switched back on.
    members.setFiltered(false);
    // In file order a changed record keeps its place, so positions collected
    // up front stay valid even when the member order sorts by class.
    if (!order.isEmpty())
        members.setIndexFieldNames(QString());

    std::vector<int> positions;
    for (int i = 0; i < members.storedRowCount(); ++i) {
        const QStringView v = members.text(members.storedSlot(i), field);
        // Empty values never match, and the test ignores case, so "familie" matches a class
        // renamed from "Familie".
        if (!v.isEmpty() && v.compare(from, Qt::CaseInsensitive) == 0)
            positions.push_back(i);
    }

    for (int pos : positions) {
        // A member that cannot be reached or edited counts as failed, the loop goes on, and only
        // the first error text is kept.
        if (!members.moveTo(pos) || !members.edit()) {
            ++result.failed;
            if (result.error.isEmpty())
                result.error = QStringLiteral("Ein Mitglied lässt sich nicht bearbeiten.");
            continue;
        }
        if (to.isEmpty())
            members.clearField(u"Betrag");
        else
            members.setString(u"Betrag", to);
        if (members.post(&error)) {
            ++result.changed;
            continue;
        }
        ++result.failed;
        if (result.error.isEmpty())
            result.error = error.isEmpty() ? QStringLiteral("Ein Mitglied wurde nicht gespeichert.") : error;
        // cancel drops the unposted change so the next member starts from browse state.
        members.cancel();
    }

    if (!order.isEmpty())
        members.setIndexFieldNames(order);
    for (int i = 0; i < members.recordCount(); ++i) {
        if (members.viewSlot(i) == wasCurrent) {
            members.moveTo(i);
            break;
        }
    }
    members.enableControls();
    return result;
}

QStringList ContributionClasses::names(const Table &classes)
{
    QStringList out;
    const int f = classes.fieldIndex(u"Name");
    // Without a Name field the loop does not run and the list is empty.
    for (int i = 0; f >= 0 && i < classes.storedRowCount(); ++i) {
        const QString n = classes.slotValue(classes.storedSlot(i), f).toText();
        // Duplicates are dropped case-sensitively, so "A" and "a" both stay.
        if (!n.isEmpty() && !out.contains(n))
            out << n;
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

std::optional<qint64> ContributionClasses::amountOf(const Table &classes, const QString &name)
{
    const int fName = classes.fieldIndex(u"Name");
    const int fBeitrag = classes.fieldIndex(u"Beitrag");
    if (name.isEmpty() || fName < 0 || fBeitrag < 0)
        return std::nullopt;
    for (int i = 0; i < classes.storedRowCount(); ++i) {
        const int slot = classes.storedSlot(i);
        // The match here is exact and case-sensitive, unlike moveMembers. The first match decides,
        // and a null amount gives none without looking further.
        if (classes.slotValue(slot, fName).toText() != name)
            continue;
        const Value amount = classes.slotValue(slot, fBeitrag);
        if (amount.isNull())
            return std::nullopt;
        return amount.toMoney();
    }
    return std::nullopt;
}
