// The in-memory table engine: records, events, order, look-ups, display suspension.
#include "TableFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(Table, FieldsByNameIgnoreCase)
{
    Table t;
    fillSmallMembers(t);
    // Names match whole and without regard to case, so the longer "Nachnamen" gives -1.
    EXPECT_EQ(t.fieldIndex(u"nachname"), 1);
    EXPECT_EQ(t.fieldIndex(u"EMPFAENGER/ABSENDER"), 7);
    EXPECT_EQ(t.fieldIndex(u"Nachnamen"), -1);
    t.first();
    EXPECT_EQ(t.asString(u"NACHNAME"), QString::fromUtf8("Müller"));
    // An unknown field name gives a null value rather than failing.
    EXPECT_TRUE(t.value(u"unbekannt").isNull());
}

TEST(Table, InsertEditPostCancelAndTheLeaveRecordRule)
{
    Table t;
    fillSmallMembers(t);
    t.first();
    ASSERT_TRUE(t.append());
    EXPECT_TRUE(t.setInteger(u"ID", 9));
    EXPECT_TRUE(t.setString(u"Nachname", QStringLiteral("Neu")));
    // leaving the record posts it because it was changed
    t.first();
    EXPECT_EQ(t.state(), Table::State::Browse);
    // The fixture holds five records (3, 1, 7, 2, 5), so posting the appended one makes six.
    EXPECT_EQ(t.recordCount(), 6);
    EXPECT_TRUE(t.isModified());

    // an unchanged edit is cancelled when the record is left
    ASSERT_TRUE(t.edit());
    t.next();
    EXPECT_EQ(t.state(), Table::State::Browse);

    // cancel throws the buffer away
    t.first();
    const QString before = t.asString(u"Nachname");
    ASSERT_TRUE(t.edit());
    t.setString(u"Nachname", QStringLiteral("Geändert"));
    EXPECT_EQ(t.asString(u"Nachname"), QStringLiteral("Geändert"));
    t.cancel();
    EXPECT_EQ(t.asString(u"Nachname"), before);

    // setting a field outside insert/edit is refused
    EXPECT_FALSE(t.setString(u"Nachname", QStringLiteral("x")));
}

TEST(Table, ValuesAreConvertedAndCutToTheFieldWidth)
{
    Table t;
    t.setFields({FieldDef::string(QStringLiteral("S"), 3), FieldDef::integer(QStringLiteral("I")),
                 FieldDef::date(QStringLiteral("D")), FieldDef::currency(QStringLiteral("M"))});
    t.open();
    ASSERT_TRUE(t.append());
    EXPECT_TRUE(t.setString(u"S", QStringLiteral("abcdef")));
    EXPECT_TRUE(t.setValue(u"I", Value::text(QStringLiteral("42"))));
    // "4x2" is not an integer, so it is refused and the 42 set before stays.
    EXPECT_FALSE(t.setValue(u"I", Value::text(QStringLiteral("4x2"))));
    EXPECT_TRUE(t.setValue(u"D", Value::text(QStringLiteral("1.2.2022"))));
    // 30 February does not exist and is refused, so 1 February stays in the buffer.
    EXPECT_FALSE(t.setValue(u"D", Value::text(QStringLiteral("30.2.2022"))));
    EXPECT_TRUE(t.setValue(u"M", Value::text(QStringLiteral("1.234,5"))));
    ASSERT_TRUE(t.post());
    // S is three characters wide, so "abcdef" is stored as "abc".
    EXPECT_EQ(t.asString(u"S"), QStringLiteral("abc"));
    EXPECT_EQ(t.asInteger(u"I"), 42);
    EXPECT_EQ(t.asDate(u"D"), QDate(2022, 2, 1));
    // "1.234,5" in German notation is 1234.5, which comes back from asMoney as 12345000, that is
    // 1234.5 × 10000.
    EXPECT_EQ(t.asMoney(u"M"), 12345000);
}

TEST(Table, BeforePostMayRefuseSilentlyAndTheRecordStaysInItsState)
{
    Table t;
    fillSmallMembers(t);
    int afterPosts = 0;
    // Refuses, without a message, every record whose Nachname is null.
    t.beforePost = [](Table &tab) { return !tab.isNull(u"Nachname"); };
    t.afterPost = [&](Table &) { ++afterPosts; };
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 11);
    QString error = QStringLiteral("old");
    EXPECT_FALSE(t.post(&error));
    // A silent refusal clears the error text, so the earlier "old" is gone.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(t.state(), Table::State::Insert);
    // navigation cannot leave a record that refuses to be posted
    t.first();
    EXPECT_EQ(t.state(), Table::State::Insert);
    t.setString(u"Nachname", QStringLiteral("Zuletzt"));
    EXPECT_TRUE(t.post());
    EXPECT_EQ(afterPosts, 1);
    EXPECT_EQ(t.recordCount(), 6);
}

TEST(Table, UniqueKeyRefusesADuplicateWithAMessage)
{
    Table t;
    fillSmallMembers(t);
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 7);
    QString error;
    EXPECT_FALSE(t.post(&error));
    // ID 7 is already in the fixture, and the message names the clashing key.
    EXPECT_TRUE(error.contains(QStringLiteral("7"))) << error.toStdString();
    EXPECT_EQ(t.state(), Table::State::Insert);
    t.setInteger(u"ID", 8);
    EXPECT_TRUE(t.post());
    // editing a record keeps its own key
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(8)}));
    ASSERT_TRUE(t.edit());
    t.setString(u"Vorname", QStringLiteral("Franz"));
    EXPECT_TRUE(t.post());
    // moving it onto another's key is refused
    ASSERT_TRUE(t.edit());
    // ID 3 belongs to another record, so this post fails and cancel below puts back 8.
    t.setInteger(u"ID", 3);
    EXPECT_FALSE(t.post(&error));
    t.cancel();
    EXPECT_EQ(t.asInteger(u"ID"), 8);
}

TEST(Table, EventsFireInOrderAndComputedFieldsAreFilledPerRecord)
{
    Table t;
    std::vector<FieldDef> fields = smallMemberFields();
    fields.push_back(FieldDef::computedField(QStringLiteral("Name"), FieldType::String, 100, FieldType::Integer));
    t.setFields(fields);
    t.open();
    QStringList log;
    t.afterInsert = [&](Table &tab) {
        log << QStringLiteral("afterInsert");
        tab.setInteger(u"ID", 100); // defaults set here count as a change
    };
    t.beforeEdit = [&](Table &) {
        log << QStringLiteral("beforeEdit");
        return true;
    };
    t.beforePost = [&](Table &) {
        log << QStringLiteral("beforePost");
        return true;
    };
    t.afterPost = [&](Table &) { log << QStringLiteral("afterPost"); };
    t.beforeDelete = [&](Table &) {
        log << QStringLiteral("beforeDelete");
        return true;
    };
    t.afterCancel = [&](Table &) { log << QStringLiteral("afterCancel"); };
    // Builds the computed value from fields 1 and 2 of the record it is given, joined by a comma.
    t.calcField = [](const Table &, const RecordRef &rec, int) {
        return Value::text(rec.text(1).toString() + QStringLiteral(", ") + rec.text(2).toString());
    };
    // insert() fires afterInsert, whose ID default makes the buffer count as changed.
    ASSERT_TRUE(t.insert());
    t.setString(u"Nachname", QStringLiteral("Wolf"));
    t.setString(u"Vorname", QStringLiteral("Ida"));
    EXPECT_EQ(t.asString(u"Name"), QStringLiteral("Wolf, Ida")); // the buffer is computed too
    ASSERT_TRUE(t.post());
    ASSERT_TRUE(t.edit());
    t.cancel();
    ASSERT_TRUE(t.deleteRecord());
    // The edit that is cancelled fires beforeEdit and afterCancel but no post events, and the
    // delete fires only beforeDelete.
    EXPECT_EQ(
        log,
        QStringList({QStringLiteral("afterInsert"), QStringLiteral("beforePost"), QStringLiteral("afterPost"),
                     QStringLiteral("beforeEdit"), QStringLiteral("afterCancel"), QStringLiteral("beforeDelete")}));
    EXPECT_FALSE(t.setString(u"Name", QStringLiteral("x"))); // computed fields are not set by hand
}

TEST(Table, IndexFieldNamesOrdersGermanLettersAndSkipsEmptyNames)
{
    Table t;
    fillSmallMembers(t);
    // With no index field names the view keeps file order.
    const std::vector<int> fileOrder = {3, 1, 7, 2, 5};
    EXPECT_EQ(viewIds(t), fileOrder);
    // Surrounding blanks and empty entries between semicolons are ignored, so all four spellings
    // give the same order.
    for (const char *names : {"Nachname", "Nachname;", ";Nachname", " ; Nachname ; "}) {
        t.setIndexFieldNames(QString::fromLatin1(names));
        // Ä sorts with A, ü with u, lower and upper case together
        EXPECT_EQ(viewIds(t), std::vector<int>({5, 1, 7, 3, 2})) << names;
    }
    // Only empty names, so the order goes back to file order.
    t.setIndexFieldNames(QStringLiteral(";"));
    EXPECT_EQ(viewIds(t), fileOrder);
    // Sorts by date first and by ID among equal dates.
    t.setIndexFieldNames(QStringLiteral("EintrittDatum;ID")); // empty dates first
    EXPECT_EQ(viewIds(t), std::vector<int>({2, 1, 5, 3, 7}));
    t.setIndexFieldNames(QStringLiteral("Gibtsnicht"));
    // An unknown field name leaves the previous index names in place.
    EXPECT_EQ(t.indexFieldNames(), QStringLiteral("EintrittDatum;ID")); // unknown names change nothing
}

TEST(Table, PostedRecordsTakeTheirPlaceInTheOrderAndTheCursorFollows)
{
    Table t;
    fillSmallMembers(t);
    t.setIndexFieldNames(QStringLiteral("ID"));
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 4);
    ASSERT_TRUE(t.post());
    EXPECT_EQ(viewIds(t), std::vector<int>({1, 2, 3, 4, 5, 7}));
    // recNo counts from zero: 4 sits at position 3 in 1, 2, 3, 4, 5, 7.
    EXPECT_EQ(t.recNo(), 3);
    ASSERT_TRUE(t.edit());
    t.setInteger(u"ID", 9);
    ASSERT_TRUE(t.post());
    // Raising the key to 9 moves the record to the end, and the cursor moves with it.
    EXPECT_EQ(viewIds(t), std::vector<int>({1, 2, 3, 5, 7, 9}));
    EXPECT_EQ(t.asInteger(u"ID"), 9);
}

TEST(Table, LocateIsExactCaseSensitiveOverSeveralFieldsAndFollowsChanges)
{
    Table t;
    fillSmallMembers(t);
    t.setIndexFieldNames(QStringLiteral("ID"));
    EXPECT_TRUE(t.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("Schmidt"))}));
    EXPECT_EQ(t.asInteger(u"ID"), 2);
    // Matching is case-sensitive and needs the whole value, so neither "schmidt" nor a prefix is
    // found.
    EXPECT_FALSE(t.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("schmidt"))}));
    EXPECT_FALSE(t.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("Schmi"))}));
    EXPECT_EQ(t.asInteger(u"ID"), 2); // a failed look-up does not move
    EXPECT_TRUE(t.locate(QStringLiteral("Nachname;Vorname"),
                         {Value::text(QString::fromUtf8("Müller")), Value::text(QStringLiteral("Anna"))}));
    // All given fields must match; Müller with Bernd does not exist.
    EXPECT_FALSE(t.locate(QStringLiteral("Nachname;Vorname"),
                          {Value::text(QString::fromUtf8("Müller")), Value::text(QStringLiteral("Bernd"))}));
    // a value given as text is converted to the field's type
    EXPECT_TRUE(t.locate(QStringLiteral("ID"), {Value::text(QStringLiteral("7"))}));
    EXPECT_EQ(t.asString(u"Vorname"), QStringLiteral("Carla"));

    // the index follows edits, inserts and deletes
    ASSERT_TRUE(t.edit());
    t.setString(u"Nachname", QStringLiteral("Schmidt"));
    ASSERT_TRUE(t.post());
    EXPECT_TRUE(t.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("Schmidt"))}));
    // Two records are now named Schmidt (IDs 2 and 7), and with the view in ID order 2 comes
    // first.
    EXPECT_EQ(t.asInteger(u"ID"), 2); // first match in view order
    // Deletes ID 2, so the next look-up finds the renamed ID 7.
    ASSERT_TRUE(t.deleteRecord());
    EXPECT_TRUE(t.locate(QStringLiteral("Nachname"), {Value::text(QStringLiteral("Schmidt"))}));
    EXPECT_EQ(t.asInteger(u"ID"), 7);
    EXPECT_FALSE(t.locate(QStringLiteral("ID"), {Value::integer(2)}));
    EXPECT_FALSE(t.contains(QStringLiteral("ID"), {Value::integer(2)}));

    // a filtered-out record is not found
    ASSERT_TRUE(t.setFilter(QStringLiteral("ID <> 7")));
    t.setFiltered(true);
    // locate only searches the filtered view, while contains below also sees records the filter
    // hides.
    EXPECT_FALSE(t.locate(QStringLiteral("ID"), {Value::integer(7)}));
    EXPECT_TRUE(t.contains(QStringLiteral("ID"), {Value::integer(7)}));
}

TEST(Table, NavigationOverTheFilteredView)
{
    Table t;
    fillSmallMembers(t);
    t.setIndexFieldNames(QStringLiteral("ID"));
    ASSERT_TRUE(t.setFilter(QStringLiteral("DTAUS = wahr")));
    t.setFiltered(true);
    // Three records match the filter, and first/next/eof walk only those.
    EXPECT_EQ(t.recordCount(), 3);
    std::vector<int> seen;
    for (t.first(); !t.eof(); t.next())
        seen.push_back(t.asInteger(u"ID"));
    EXPECT_EQ(seen, std::vector<int>({2, 3, 5}));
    // a record edited out of the filter leaves the view; the cursor stays in place
    t.first();
    ASSERT_TRUE(t.edit());
    t.setBool(u"DTAUS", false);
    ASSERT_TRUE(t.post());
    EXPECT_EQ(viewIds(t), std::vector<int>({3, 5}));
    // Clearing DTAUS on ID 2 drops it from the view; the cursor lands on the next shown record, ID
    // 3.
    EXPECT_EQ(t.asInteger(u"ID"), 3);
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 5);
}

TEST(Table, DeletingEveryRecordInALoopEnds)
{
    Table t;
    fillSmallMembers(t);
    int deleted = 0;
    t.first();
    // Deleting moves the cursor to the next record, so next() runs only when nothing was deleted;
    // the cap of 10 stops a loop that would not advance.
    while (!t.eof() && deleted < 10) {
        if (t.asInteger(u"ID") % 2 == 1) {
            ASSERT_TRUE(t.deleteRecord());
            ++deleted;
        } else {
            t.next();
        }
    }
    // The odd IDs 3, 1, 7 and 5 are deleted, which leaves only 2.
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(viewIds(t), std::vector<int>({2}));
    t.first();
    ASSERT_TRUE(t.deleteRecord());
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
    // On an empty table deleteRecord returns false.
    EXPECT_FALSE(t.deleteRecord());
}

TEST(Table, DisableControlsSendsOneResetAtTheEnd)
{
    Table t;
    fillSmallMembers(t);
    QSignalSpy resets(&t, &Table::viewReset);
    t.disableControls();
    // Calls nest: each disable needs its own enable before updates resume.
    t.disableControls();
    for (int i = 20; i < 30; ++i) {
        ASSERT_TRUE(t.append());
        t.setInteger(u"ID", i);
        ASSERT_TRUE(t.post());
    }
    t.enableControls();
    // The first enable only undoes the inner disable, so nothing is sent yet.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_TRUE(t.controlsDisabled());
    t.enableControls();
    EXPECT_EQ(resets.count(), 1);
    // Five fixture records plus ten appended gives 15.
    EXPECT_EQ(t.recordCount(), 15);
}

TEST(Table, InsertGoesBeforeTheCurrentRecordInFileOrder)
{
    Table t;
    fillSmallMembers(t);
    t.first();
    // File order starts 3, 1, so this is the record at stored position 1.
    t.next(); // ID 1
    ASSERT_TRUE(t.insert());
    t.setInteger(u"ID", 42);
    ASSERT_TRUE(t.post());
    EXPECT_EQ(viewIds(t), std::vector<int>({3, 42, 1, 7, 2, 5}));
    // The new record took stored position 1, the place of the record the cursor was on.
    EXPECT_EQ(t.storedSlot(1), t.currentSlot());
}

TEST(Table, TheCaseSwitchWaitsForARecordThatCannotBePosted)
{
    Table t;
    fillSmallMembers(t);
    bool refuse = true;
    t.beforePost = [&](Table &) { return !refuse; };
    // Case-sensitive, the pattern matches only ID 7; case-insensitive it also matches ID 3.
    ASSERT_TRUE(t.setFilter(QStringLiteral("Nachname = 'mül*'")));
    t.setFiltered(true);
    ASSERT_EQ(viewIds(t), std::vector<int>({7}));
    t.first();
    ASSERT_TRUE(t.edit());
    t.setString(u"Vorname", QStringLiteral("Clara"));
    // Switching case needs the edited record to be left, which beforePost refuses, so the switch
    // is ignored.
    t.setFilterCaseInsensitive(true);
    // the record could not be left: switch and view stay as they were
    EXPECT_FALSE(t.filterCaseInsensitive());
    EXPECT_EQ(t.state(), Table::State::Edit);
    EXPECT_EQ(viewIds(t), std::vector<int>({7}));
    refuse = false;
    ASSERT_TRUE(t.post());
    t.setFilterCaseInsensitive(true);
    EXPECT_TRUE(t.filterCaseInsensitive());
    EXPECT_EQ(viewIds(t), std::vector<int>({3, 7}));
}

TEST(Table, DeleteRecordsDeletesManyAtOnceAsOneByOneWould)
{
    // A large filtered view: one by one, deleting half of it took time growing
    // with the square of the table.
    Table t;
    t.setFields(smallMemberFields());
    t.setUniqueKey(0);
    std::vector<Row> rows;
    const int count = 40000;
    // Rows are added in descending ID order, so the file order is the reverse of the ID-ordered
    // view.
    for (int id = count; id >= 1; --id) // file order differs from the view's
        rows.push_back(makeRow({id, id % 3 ? "Müller" : "Schmidt", "Anna", QDate(2000, 1, 1), QDate(), 1, id}));
    t.setRows(std::move(rows));
    t.setIndexFieldNames(QStringLiteral("ID"));
    t.setFilter(QStringLiteral("Nachname = 'Müller'"));
    t.setFiltered(true);
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(7)})); // builds the look-up
    std::vector<int> asked;
    t.beforeDelete = [&asked](Table &tab) {
        asked.push_back(int(tab.asInteger(u"ID")));
        return asked.back() % 10 != 4; // the rule keeps some
    };
    std::vector<int> chosen;
    // viewSlot maps a view position to a stored slot; every second shown record is chosen.
    for (int i = 0; i < t.recordCount(); i += 2)
        chosen.push_back(t.viewSlot(i));
    const int deleted = t.deleteRecords(chosen);

    std::vector<int> expectedKept, expectedAsked;
    int shown = 0;
    // Replays the selection in view order: IDs divisible by 3 are hidden, and every second shown
    // one is chosen. Shown 1, 2, 4, 5, 7 gives chosen 1, 4, 7, of which 4 is refused (ends in 4)
    // and kept.
    for (int id = 1; id <= count; ++id) {
        if (id % 3 == 0)
            continue;
        if (shown++ % 2 == 0) {
            expectedAsked.push_back(id);
            if (id % 10 != 4)
                continue;
        }
        expectedKept.push_back(id);
    }
    std::reverse(expectedAsked.begin(), expectedAsked.end()); // from the end, as a user would
    EXPECT_EQ(asked, expectedAsked);
    // Deleted equals records asked minus those beforeDelete refused.
    EXPECT_EQ(deleted, int(expectedAsked.size()) - int(std::count_if(expectedAsked.begin(), expectedAsked.end(),
                                                                      [](int id) { return id % 10 == 4; })));
    EXPECT_EQ(viewIds(t), expectedKept);
    // After the batch the cursor stands on the first record of the view.
    EXPECT_EQ(t.currentSlot(), t.viewSlot(0));
    EXPECT_TRUE(t.isModified());
    // the look-up, the order and the free places follow
    EXPECT_FALSE(t.locate(QStringLiteral("ID"), {Value::integer(1)}));
    // ID 2 was shown but not chosen, so it is still there.
    EXPECT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(2)}));
    t.setFiltered(false);
    EXPECT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(3)})); // was hidden by the filter, not deleted
    EXPECT_EQ(t.recordCount(), count - deleted);
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 1);
    ASSERT_TRUE(t.post());
    EXPECT_EQ(viewIds(t).front(), 1);
    // The stored rows come to the records left plus the new one, so deleted records take up no
    // stored rows.
    EXPECT_EQ(t.storedRowCount(), count - deleted + 1);
}
