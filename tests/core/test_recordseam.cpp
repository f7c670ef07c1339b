// Reading records without the cursor: record readers, independent views,
// bulk inserts and snapshots.
#include "TableFixture.h"

#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Returns the ID of each record in the view's current order, so a view's order and filter can be
// compared against a plain list of numbers. The ID field index is looked up once from the table
// and then used for every row.
std::vector<int> idsOf(const RecordView &v, const Table &t)
{
    std::vector<int> ids;
    const int f = t.fieldIndex(u"ID");
    for (int i = 0; i < v.count(); ++i)
        ids.push_back(int(v.record(i).number(f)));
    return ids;
}

} // namespace

// Reads one stored record through a RecordRef. It covers typed access, nulls, the computed-field
// callback, the edit buffer while editing, and what a deleted slot yields.
TEST(RecordSeam, ARecordReaderReadsStoredRecordsAndTheBufferWithoutCopies)
{
    Table t;
    std::vector<FieldDef> fields = smallMemberFields();
    // Adds a computed string field after the stored member fields. Its index is found by name
    // below rather than assumed.
    fields.push_back(FieldDef::computedField(QStringLiteral("Name"), FieldType::String, 100, FieldType::String));
    t.setFields(fields);
    t.setRows({makeRow({3, "Müller", "Anna", QDate(2017, 3, 1), QDate(), 1, 125000})});
    const int fName = t.fieldIndex(u"Name");
    int calls = 0;
    // The callback counts its calls so the end of the test can prove that reading a deleted record
    // never computes. It joins field 2 and field 1 with a space, so "Anna" and "Müller" give "Anna
    // Müller".
    t.calcField = [&](const Table &, const RecordRef &rec, int field) {
        ++calls;
        EXPECT_EQ(field, fName);
        return Value::text(rec.text(2).toString() + u' ' + rec.text(1).toString());
    };
    const int slot = t.currentSlot();
    const RecordRef rec = t.record(slot);
    EXPECT_EQ(rec.number(0), 3);
    EXPECT_EQ(rec.text(1), u"Müller");
    // Dates are read back as numbers in Julian days.
    EXPECT_EQ(rec.number(3), QDate(2017, 3, 1).toJulianDay());
    // An empty date is null, yet reading it as a number still gives 0 rather than failing.
    EXPECT_TRUE(rec.isNull(4));
    EXPECT_EQ(rec.number(4), 0);
    EXPECT_EQ(rec.number(5), 1);
    EXPECT_EQ(rec.number(6), 125000);
    EXPECT_TRUE(rec.text(7).isEmpty());
    EXPECT_EQ(rec.value(6), Value::money(125000));
    // The computed field is read both through the reader and through the table's slot accessors,
    // and both must agree.
    EXPECT_EQ(rec.text(fName), u"Anna Müller");
    EXPECT_EQ(t.text(slot, fName), u"Anna Müller");
    EXPECT_EQ(t.number(slot, 0), 3);
    EXPECT_FALSE(t.isNull(slot, fName));
    // the text of a stored field is the stored text itself
    EXPECT_EQ(rec.text(1).data(), t.text(slot, 1).data());

    // while editing, the current record is the buffer, computed fields too
    ASSERT_TRUE(t.edit());
    // In edit state the change goes to the buffer only. The stored record at slot stays as it was
    // until a post.
    t.setString(u"Vorname", QStringLiteral("Berta"));
    // Slot -1 marks the current record as the edit buffer, not a stored slot.
    EXPECT_EQ(t.currentRecord().slot(), -1);
    EXPECT_EQ(t.currentRecord().text(2), u"Berta");
    EXPECT_EQ(t.asString(u"Name"), QStringLiteral("Berta Müller"));
    EXPECT_EQ(t.record(slot).text(2), u"Anna"); // the stored record is unchanged until the post
    // Cancelling drops the buffer, so the deletion below acts on the stored record.
    t.cancel();

    // a reader of a deleted record reads empty fields
    ASSERT_TRUE(t.deleteRecord());
    // The call count is taken before reading the deleted slot. Any computation triggered by those
    // reads would then show up as a difference.
    const int before = calls;
    EXPECT_TRUE(t.record(slot).isNull(0));
    EXPECT_TRUE(t.record(slot).isNull(fName));
    EXPECT_TRUE(t.record(slot).text(1).isEmpty());
    EXPECT_EQ(calls, before); // no computed field for a record that is gone
}

// A RecordView keeps its own order and filter. The table's filter, filtered flag, index and cursor
// are set first, and none of them may change while the view is used.
TEST(RecordSeam, AnIndependentViewLeavesCursorFilterAndGridsAlone)
{
    Table t;
    fillSmallMembers(t);
    ASSERT_TRUE(t.setFilter(QStringLiteral("DTAUS = wahr")));
    t.setFiltered(true);
    t.setIndexFieldNames(QStringLiteral("ID"));
    t.last();
    const int cursor = t.recNo();
    // These three signals are what a grid reacts to. Their counts must stay zero while only the
    // view changes.
    QSignalSpy resets(&t, &Table::viewReset);
    QSignalSpy announced(&t, &Table::viewAboutToReset);
    QSignalSpy moves(&t, &Table::currentChanged);

    RecordView v(t);
    // An order string that ends in a separator is accepted.
    ASSERT_TRUE(v.setOrder(QStringLiteral("Nachname;")));
    // With true as the second argument, the pattern 'MÜ*' matches both "mülheim" and "Müller", as
    // the result below shows.
    ASSERT_TRUE(v.setFilter(QStringLiteral("Nachname = 'MÜ*'"), true));
    // Setting an order or a filter marks the view stale until update rebuilds it.
    EXPECT_TRUE(v.isStale());
    v.update();
    EXPECT_FALSE(v.isStale());
    EXPECT_EQ(idsOf(v, t), std::vector<int>({7, 3})); // mülheim before Müller
    ASSERT_TRUE(v.setFilter(QString()));
    v.update();
    // With its filter cleared, the view lists all five records in last-name order. The table's own
    // filter still admits only three records, as the count below checks.
    EXPECT_EQ(idsOf(v, t), std::vector<int>({5, 1, 7, 3, 2}));

    // Cursor, count, filter and index are exactly what the table had before the view existed.
    EXPECT_EQ(t.recNo(), cursor);
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.filter(), QStringLiteral("DTAUS = wahr"));
    EXPECT_EQ(t.indexFieldNames(), QStringLiteral("ID"));
    EXPECT_EQ(resets.count() + announced.count() + moves.count(), 0);

    // what does not parse is refused in German; the previous setting stays
    QString error;
    // An unknown field name in the order fails, and the message names that field.
    EXPECT_FALSE(v.setOrder(QStringLiteral("Nachname;Unbekannt"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Unbekannt"))) << error.toStdString();
    error.clear();
    // A comparison with no right-hand side does not parse.
    EXPECT_FALSE(v.setFilter(QStringLiteral("Nachname = "), false, &error));
    EXPECT_FALSE(error.isEmpty());
    // After both refused calls, update yields the same list as before. The earlier order and the
    // empty filter therefore stayed in place.
    v.update();
    EXPECT_EQ(idsOf(v, t), std::vector<int>({5, 1, 7, 3, 2}));
}

// Covers each kind of table change that must mark a view stale, and checks that update then
// follows the table.
TEST(RecordSeam, AnIndependentViewTellsWhenTheTableChangedAndFollowsOnUpdate)
{
    Table t;
    fillSmallMembers(t);
    RecordView v(t);
    ASSERT_TRUE(v.setOrder(QStringLiteral("ID")));
    // "Betrag > 0" keeps IDs 3, 5 and 7 of the five filled records.
    ASSERT_TRUE(v.setFilter(QStringLiteral("Betrag > 0")));
    v.update();
    ASSERT_EQ(idsOf(v, t), std::vector<int>({3, 5, 7}));

    // The cases run in order and build on each other. The insert adds 4, the edit drops 5 by
    // zeroing its amount, and the delete removes 3. Changed computed inputs only mark the view
    // stale, and refilling the table restores the first set.
    struct Case
    {
        const char *what;
        std::function<void()> change;
        std::vector<int> after;
    } cases[] = {
        {"insert",
         [&] {
             ASSERT_TRUE(t.append());
             t.setInteger(u"ID", 4);
             t.setMoney(u"Betrag", 10);
             ASSERT_TRUE(t.post());
         },
         {3, 4, 5, 7}},
        {"edit",
         [&] {
             ASSERT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(5)}));
             ASSERT_TRUE(t.edit());
             t.setMoney(u"Betrag", 0);
             ASSERT_TRUE(t.post());
         },
         {3, 4, 7}},
        {"delete",
         [&] {
             ASSERT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(3)}));
             ASSERT_TRUE(t.deleteRecord());
         },
         {4, 7}},
        {"computed inputs", [&] { t.computedInputsChanged(); }, {4, 7}},
        {"new rows", [&] { fillSmallMembers(t); }, {3, 5, 7}},
    };
    // SCOPED_TRACE puts the case name into any failure inside the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(v.isStale());
        v.update();
        EXPECT_FALSE(v.isStale());
        EXPECT_EQ(idsOf(v, t), c.after);
    }
    // a record being edited is no change yet
    t.first();
    ASSERT_TRUE(t.edit());
    t.setMoney(u"Betrag", 1);
    EXPECT_FALSE(v.isStale());
    t.cancel();

    // other columns: the view takes its order and filter again
    std::vector<FieldDef> fields = smallMemberFields();
    // Swapping the ID and Betrag columns moves both fields to new indices. Update must resolve the
    // order and filter by name again, so ID 9 with amount 500 is found.
    std::swap(fields[0], fields[6]);
    t.setFields(fields);
    t.setRows({{Value::money(500), Value(), Value(), Value(), Value(), Value(), Value::integer(9)}});
    EXPECT_TRUE(v.isStale());
    v.update();
    EXPECT_EQ(idsOf(v, t), std::vector<int>({9}));
    // The table now has only an ID field, so the order still resolves but the filter's field does
    // not.
    t.setFields({FieldDef::integer(QStringLiteral("ID"))});
    t.setRows({{Value::integer(1)}});
    v.update();
    EXPECT_EQ(v.count(), 0); // its filter names a field that is gone
}

// Within a bulk insert, each post still fires afterInsert and afterPost. The table signals one
// view reset and one records change only at the end.
TEST(RecordSeam, BulkInsertFiresTheEventsPerRecordAndRebuildsTheViewOnce)
{
    Table t;
    fillSmallMembers(t);
    t.setIndexFieldNames(QStringLiteral("Nachname;ID"));
    int inserted = 0, posted = 0;
    // These counters prove the events fire per record, not once per bulk.
    t.afterInsert = [&](Table &) { ++inserted; };
    t.afterPost = [&](Table &) { ++posted; };
    QSignalSpy resets(&t, &Table::viewReset);
    QSignalSpy changes(&t, &Table::recordsChanged);
    constexpr int kCount = 20000;
    QStringList names = {QStringLiteral("Zobel"), QStringLiteral("Adler"), QStringLiteral("Öztürk"),
                         QStringLiteral("Maier")};
    // Between begin and end, posts add records without emitting viewReset. The count check before
    // endBulkInsert relies on this.
    t.beginBulkInsert();
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(t.append());
        t.setInteger(u"ID", 100 + i);
        t.setString(u"Nachname", names.at(i % names.size()));
        ASSERT_TRUE(t.post());
        // During the bulk insert, the cursor stays on the record just posted.
        EXPECT_EQ(t.asInteger(u"ID"), 100 + i);
    }
    // the unique key holds inside the bulk insert, too
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 100);
    QString error;
    EXPECT_FALSE(t.post(&error));
    EXPECT_FALSE(error.isEmpty());
    t.cancel();
    EXPECT_EQ(resets.count(), 0);
    t.endBulkInsert();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(inserted, kCount + 1);
    EXPECT_EQ(posted, kCount);
    // The five records from fillSmallMembers come before the bulk ones.
    ASSERT_EQ(t.recordCount(), kCount + 5);
    // After endBulkInsert, the cursor is still on the last record posted, whose ID is 100 + 19999.
    EXPECT_EQ(t.asInteger(u"ID"), 100 + kCount - 1);
    EXPECT_EQ(t.valueAt(t.recNo(), 0).toInt(), 100 + kCount - 1);
    // in order: Adler..., Ähler, Maier..., Meier, mülheim, Müller, Öztürk..., Schmidt, Zobel...
    const int fName = t.fieldIndex(u"Nachname");
    // Neighbouring rows must be ordered by Table::collate on the last name. For equal names they
    // must be ordered by ascending ID, the second index field.
    for (int i = 1; i < t.recordCount(); ++i) {
        const QString a = t.valueAt(i - 1, fName).toText(), b = t.valueAt(i, fName).toText();
        ASSERT_LE(Table::collate(a, b), 0) << i;
        if (a == b) {
            ASSERT_LT(t.valueAt(i - 1, 0).toInt(), t.valueAt(i, 0).toInt()) << i;
        }
    }
    EXPECT_EQ(t.valueAt(0, fName).toText(), QStringLiteral("Adler"));
    // A record from the middle of the bulk can be located, so lookups include the bulk-inserted
    // records.
    EXPECT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(100 + kCount / 2)}));
}

// A snapshot taken in Browse state is restored over later deletes, inserts and an open edit.
// Records, cursor, state and lookups come back, and the modified flag is set.
TEST(RecordSeam, RestoringASnapshotPutsBackRecordsCursorAndLookups)
{
    Table t;
    fillSmallMembers(t);
    t.setIndexFieldNames(QStringLiteral("ID"));
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(5)}));
    // Clearing the flag lets the check after restore show that restore itself marks the table
    // modified.
    t.setModified(false);
    const std::vector<int> before = viewIds(t);
    const TableSnapshot snap = t.snapshot();
    EXPECT_FALSE(snap.isEmpty());

    ASSERT_TRUE(t.deleteRecord());
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 5); // the number of the deleted one, now another record
    t.setString(u"Nachname", QStringLiteral("Neu"));
    ASSERT_TRUE(t.post());
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(1)}));
    // The edit is left open on purpose. Restore must drop it and return the table to Browse.
    ASSERT_TRUE(t.edit());
    t.setString(u"Nachname", QStringLiteral("Halb"));

    QSignalSpy resets(&t, &Table::viewReset);
    t.restore(snap);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(t.state(), Table::State::Browse);
    EXPECT_EQ(viewIds(t), before);
    EXPECT_EQ(t.asInteger(u"ID"), 5);
    EXPECT_EQ(t.asString(u"Nachname"), QStringLiteral("Ähler"));
    EXPECT_TRUE(t.isModified()); // records were changed since: they must be written again
    // Lookups are rebuilt from the restored records: "Meier" is found again and the inserted "Neu"
    // is gone.
    EXPECT_TRUE(t.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("Meier"))}));
    EXPECT_FALSE(t.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("Neu"))}));
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 7);
    EXPECT_FALSE(t.post()); // the unique key sees the restored records
    t.cancel();

    // nothing changed since the snapshot: the written state stays
    t.setModified(false);
    const TableSnapshot unchanged = t.snapshot();
    t.restore(unchanged);
    EXPECT_FALSE(t.isModified());
}

TEST(RecordSeam, SortingByTextKeepsTheGermanLetterOrder)
{
    // keys taken once per record must order exactly as comparing the texts does
    const QStringList parts = {QStringLiteral("a"),  QStringLiteral("ä"), QStringLiteral("A"), QStringLiteral("Ä"),
                               QStringLiteral("ss"), QStringLiteral("ß"), QStringLiteral("o"), QStringLiteral("Ö"),
                               QStringLiteral("é"),  QStringLiteral("e"), QStringLiteral("z"), QStringLiteral(" "),
                               QStringLiteral("-"),  QStringLiteral("1")};
    // A fixed seed makes the 3000 names repeat from run to run.
    QRandomGenerator rng(20221231);
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i) {
        QString s;
        // bounded(1, 5) excludes 5, so each name has one to four parts. The parts mix case,
        // umlauts, ß and ss, accents, a space, a dash and a digit, so many names tie or nearly tie
        // under collate.
        const int n = int(rng.bounded(1, 5));
        for (int k = 0; k < n; ++k)
            s += parts.at(int(rng.bounded(parts.size())));
        // The ID equals the position in the rows, so the tie check below can compare IDs to
        // confirm that the file order is kept.
        rows.push_back({Value::integer(i), Value::text(s)});
    }
    Table t;
    t.setFields({FieldDef::integer(QStringLiteral("ID")), FieldDef::string(QStringLiteral("Nachname"), 50)});
    t.setRows(rows);
    t.setIndexFieldNames(QStringLiteral("Nachname"));
    ASSERT_EQ(t.recordCount(), 3000);
    for (int i = 1; i < t.recordCount(); ++i) {
        const QString a = t.valueAt(i - 1, 1).toText(), b = t.valueAt(i, 1).toText();
        const int c = Table::collate(a, b);
        ASSERT_LE(c, 0) << a.toStdString() << " / " << b.toStdString();
        if (c == 0) { // equal ones keep the file order
            ASSERT_LT(t.valueAt(i - 1, 0).toInt(), t.valueAt(i, 0).toInt());
        }
    }
}

// Nested bulk inserts count their begins, and only the outermost end rebuilds the view. With
// display suspended, the reset waits for enableControls. A record still being inserted at the end
// is placed by its own later post.
TEST(RecordSeam, BulkInsertNestsWithItselfAndWithSuspendedDisplay)
{
    Table t;
    fillSmallMembers(t);
    ASSERT_TRUE(t.setFilter(QStringLiteral("DTAUS = wahr")));
    t.setFiltered(true);
    t.setIndexFieldNames(QStringLiteral("ID"));
    QSignalSpy announced(&t, &Table::viewAboutToReset);
    QSignalSpy resets(&t, &Table::viewReset);

    // nothing posted: nothing to tell
    t.beginBulkInsert();
    t.endBulkInsert();
    EXPECT_EQ(resets.count(), 0);

    // Display is suspended first, then two bulk inserts are begun, so two ends are needed.
    t.disableControls();
    t.beginBulkInsert();
    t.beginBulkInsert();
    for (int id : {40, 30, 20}) {
        ASSERT_TRUE(t.append());
        t.setInteger(u"ID", id);
        t.setBool(u"DTAUS", id != 30); // 30 stays outside the filter
        ASSERT_TRUE(t.post());
    }
    t.endBulkInsert();
    EXPECT_EQ(t.recordCount(), 3); // the inner end changes nothing yet
    t.endBulkInsert();
    // The view keeps its filter and ID order. The three filtered original records plus 20 and 40
    // show, but 30 does not.
    EXPECT_EQ(viewIds(t), std::vector<int>({2, 3, 5, 20, 40}));
    EXPECT_EQ(t.asInteger(u"ID"), 20); // the last one posted
    EXPECT_EQ(resets.count(), 0); // the display is still suspended
    // Re-enabling display delivers one announcement and one reset for everything done while
    // suspended.
    t.enableControls();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(resets.count(), 1);

    // a record still being entered at the end joins with its own post
    t.beginBulkInsert();
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 10);
    t.setBool(u"DTAUS", true);
    ASSERT_TRUE(t.post());
    // This append is still in insert state when the bulk insert ends. Its own post below places it
    // in the view.
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 11);
    t.setBool(u"DTAUS", true);
    t.endBulkInsert();
    ASSERT_TRUE(t.post());
    EXPECT_EQ(viewIds(t), std::vector<int>({2, 3, 5, 10, 11, 20, 40}));
    EXPECT_EQ(t.asInteger(u"ID"), 11);
}

// A restore into a closed table does nothing, and a view of a closed table is empty. Once the
// table is opened, an empty snapshot changes nothing while a full one brings the records back.
TEST(RecordSeam, SnapshotsAndViewsOfAClosedTable)
{
    Table t;
    fillSmallMembers(t);
    const TableSnapshot snap = t.snapshot();
    t.closeWithoutSaving();
    t.restore(snap); // a closed table stays closed: it holds nothing to put back into
    EXPECT_FALSE(t.isActive());
    // A view over a closed table updates to zero records rather than failing.
    RecordView v(t);
    v.update();
    EXPECT_EQ(v.count(), 0);
    EXPECT_TRUE(TableSnapshot().isEmpty());
    // The table opens empty, as the count after the empty restore shows.
    t.open();
    t.restore(TableSnapshot()); // an empty snapshot changes nothing
    EXPECT_EQ(t.recordCount(), 0);
    // The snapshot taken before closing still holds its five records.
    t.restore(snap);
    EXPECT_EQ(t.recordCount(), 5);
    // The view only follows the restored records after update is called.
    v.update();
    EXPECT_EQ(v.count(), 5);
}
