// The table's column storage: typed cells, texts in blocks that are compacted,
// the loader, integer look-up keys and the reader filling cells directly.
#include "core/Datapacket.h"
#include "core/Table.h"
#include "core/TableStore.h"

#include "TableFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Five fields, one of each kind the tests use, at indexes 0 to 4 (ID, Name, Am, Ja, Betrag); the
// tests address cells by these indexes, so their order matters.
std::vector<FieldDef> mixedFields()
{
    return {FieldDef::integer(QStringLiteral("ID")), FieldDef::string(QStringLiteral("Name"), 0),
            FieldDef::date(QStringLiteral("Am")), FieldDef::boolean(QStringLiteral("Ja")),
            FieldDef::currency(QStringLiteral("Betrag"))};
}

// "ID=1|Name=x" per stored row, empty fields left out.
QStringList dump(const Table &t)
{
    // Walks the rows in storage order through storedSlot, not in view order, so deleted or
    // re-sorted rows do not shift the output; a row whose fields are all empty gives an empty
    // string.
    QStringList out;
    for (int i = 0; i < t.storedRowCount(); ++i) {
        QStringList parts;
        for (int f = 0; f < t.fieldCount(); ++f) {
            const Value v = t.slotValue(t.storedSlot(i), f);
            // Null cells are skipped, so "ID=5" means every other field of that row is empty.
            if (!v.isNull())
                parts << t.fields()[size_t(f)].name + QLatin1Char('=') + v.toText();
        }
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// Builds a repeatable text whose letters cycle through the alphabet from an offset of seed, so
// expected values can be rebuilt later; for example, seed 2 and length 3 give "cde".
QString longText(int seed, int length)
{
    QString s;
    s.reserve(length);
    for (int i = 0; i < length; ++i)
        s += QChar(u'a' + (seed + i) % 26);
    return s;
}

} // namespace

TEST(ColumnStore, CellsKeepKindEmptinessAndZero)
{
    Table t;
    t.setFields(mixedFields());
    // Row 0 holds zero, false and a non-ASCII text, row 1 is empty in every field, and row 2 holds
    // values whose kind differs from the field's.
    t.setRows(
        {{Value::integer(0), Value::text(QStringLiteral("Ärger & Co")), Value::date(QDate(2022, 2, 28)),
          Value::boolean(false), Value::money(0)},
         {Value(), Value(), Value(), Value(), Value()},
         // values of another kind are converted to the field's type
         {Value::text(QStringLiteral("12")), Value::integer(7), Value(), Value::boolean(true), Value::integer(3)}});
    ASSERT_EQ(t.storedRowCount(), 3);
    const RecordRef a = t.record(t.storedSlot(0));
    // Integer 0, boolean false and money 0 must not read as empty; only the all-Value() row may.
    for (int f = 0; f < 5; ++f)
        EXPECT_FALSE(a.isNull(f)) << f; // zero and false are values, not empty
    EXPECT_EQ(a.value(0), Value::integer(0));
    EXPECT_EQ(a.text(1), QStringLiteral("Ärger & Co"));
    EXPECT_EQ(a.value(2), Value::date(QDate(2022, 2, 28)));
    EXPECT_EQ(a.value(3), Value::boolean(false));
    EXPECT_EQ(a.value(4), Value::money(0));
    const RecordRef b = t.record(t.storedSlot(1));
    for (int f = 0; f < 5; ++f) {
        EXPECT_TRUE(b.isNull(f)) << f;
        EXPECT_TRUE(b.value(f).isNull()) << f;
    }
    const RecordRef c = t.record(t.storedSlot(2));
    EXPECT_EQ(c.value(0), Value::integer(12));
    EXPECT_EQ(c.value(1), Value::text(QStringLiteral("7")));
    // Integer 3 put into a currency field reads back as money(30000), so the currency cell holds
    // four decimal places.
    EXPECT_EQ(c.value(4), Value::money(30000));
}

TEST(ColumnStore, TextsStayRightThroughManyChangesAndCompaction)
{
    // one record rewritten again and again: its old texts become waste, which
    // is given back while every other record keeps its own text
    Table t;
    t.setFields(mixedFields());
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({Value::integer(i), Value::text(longText(i, 40)), Value(), Value(), Value()});
    t.setRows(rows);
    t.open();
    // Each round rewrites the Name of the record at position round % 300 with a length from 20 to
    // 219. The old text is left as waste, which piles up between compactions.
    for (int round = 0; round < 3000; ++round) {
        ASSERT_TRUE(t.moveTo(round % 300));
        ASSERT_TRUE(t.edit());
        const int id = t.asInteger(u"ID");
        ASSERT_TRUE(t.setString(u"Name", longText(id + round, 20 + round % 200)));
        ASSERT_TRUE(t.post());
        // a record removed and added again reuses its place
        if (round % 97 == 0) {
            ASSERT_TRUE(t.moveTo(299));
            const Value keep = t.value(u"Name");
            ASSERT_TRUE(t.deleteRecord());
            ASSERT_TRUE(t.append());
            t.setInteger(u"ID", 299);
            t.setValue(u"Name", keep);
            ASSERT_TRUE(t.post());
        }
        // the save gives the waste back
        if (round % 500 == 499)
            t.compactTexts();
    }
    // Replays the same edits to rebuild each record's last Name; this assumes the record at
    // position p has ID p, as in the edit loop.
    std::vector<QString> expected(300);
    for (int i = 0; i < 300; ++i)
        expected[size_t(i)] = longText(i, 40);
    for (int round = 0; round < 3000; ++round)
        expected[size_t(round % 300)] = longText(round % 300 + round, 20 + round % 200);
    ASSERT_EQ(t.recordCount(), 300);
    for (int pos = 0; pos < 300; ++pos) {
        // The ID is read from column 0 and used to find the expected text, so the check holds
        // whatever order the view has.
        const int id = t.valueAt(pos, 0).toInt();
        EXPECT_EQ(t.text(t.viewSlot(pos), 1), expected[size_t(id)]) << id;
    }
}

TEST(ColumnStore, TextsOfSeveralColumnsWrittenInTurnStayApartThroughReplacementAndCompaction)
{
    // each text column fills pieces of its own: texts of three columns written
    // row by row, of every length (past a piece, past a block's quarter), then
    // replaced until the waste is compacted, each read back where it belongs
    TableStore store({Value::Kind::Text, Value::Kind::Integer, Value::Kind::Text, Value::Kind::Text});
    const int texts[] = {0, 2, 3};
    const auto textFor = [](int row, int field, int round) {
        // The length is picked by (row + field + round) % 8; for example, row 1, field 2, round 0
        // gives index 3, which is 2047 characters.
        const int lengths[] = {1, 7, 300, 2047, 2048, 2049, 5000, 300000};
        return longText(row * 7 + field + round, lengths[(row + field + round) % 8]);
    };
    const int rows = 40;
    for (int r = 0; r < rows; ++r) {
        // addRow returns the index of the new row, which must equal the count of rows added before
        // it.
        ASSERT_EQ(store.addRow(), r);
        for (int f : texts)
            store.setText(r, f, textFor(r, f, 0));
        store.setNumber(r, 1, r);
    }
    for (int round = 1; round < 4; ++round) {
        // Round n rewrites rows n, n+3, n+6 and so on, so each row is rewritten in at most one of
        // rounds 1 to 3.
        for (int r = round; r < rows; r += 3) {
            for (int f : texts)
                store.setText(r, f, textFor(r, f, round));
        }
        // Compaction is asked for after every round, while texts of other columns are still live
        // between the replaced ones.
        store.compactIfWasteful();
    }
    for (int r = 0; r < rows; ++r) {
        // last is the one round that rewrote row r, or 0 if none did; row 2 gives 2, row 4 gives 1
        // and row 0 gives 0.
        int last = 0;
        for (int round = 1; round < 4; ++round) {
            if (r >= round && (r - round) % 3 == 0)
                last = round;
        }
        for (int f : texts)
            EXPECT_EQ(store.text(r, f), textFor(r, f, last)) << r << " " << f;
        // The number column sits between the text columns and must come through the text rewrites
        // unchanged.
        EXPECT_EQ(store.number(r, 1), r);
    }
}

TEST(ColumnStore, ATextViewOutlivesEditsOfOtherRecordsUntilTheSave)
{
    // rules read a text and then change other records before using it
    Table t;
    t.setFields(mixedFields());
    std::vector<Row> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back({Value::integer(i), Value::text(longText(i, 200)), Value(), Value(), Value()});
    t.setRows(rows);
    t.open();
    // A view into the stored text, not a copy. Row 0 is never edited below, and no compaction
    // runs, so the view must still show the original 200 letters.
    const QStringView first = t.text(t.storedSlot(0), 1);
    for (int round = 0; round < 2000; ++round) {
        // Only rows 1 to 49 are edited, so each edit puts new texts and waste next to row 0's
        // text.
        ASSERT_TRUE(t.moveTo(1 + round % 49));
        ASSERT_TRUE(t.edit());
        ASSERT_TRUE(t.setString(u"Name", longText(round, 100 + round % 100)));
        ASSERT_TRUE(t.post());
    }
    EXPECT_EQ(first, longText(0, 200));
}

TEST(ColumnStore, ATextViewOutlivesAppendsOfOtherRecords)
{
    Table t;
    t.setFields(mixedFields());
    t.setRows({{Value::integer(1), Value::text(QStringLiteral("Erster")), Value(), Value(), Value()}});
    t.open();
    const QStringView first = t.text(t.storedSlot(0), 1);
    // 400,000 characters, larger than any other text here, appended halfway through the bulk
    // insert.
    const QString huge = longText(3, 400000); // a block of its own
    // 4998 records are appended between beginBulkInsert and endBulkInsert while the view of row
    // 0's text is still held.
    t.beginBulkInsert();
    for (int i = 2; i < 5000; ++i) {
        ASSERT_TRUE(t.append());
        t.setInteger(u"ID", i);
        t.setString(u"Name", i == 2500 ? huge : longText(i, 30));
        ASSERT_TRUE(t.post());
    }
    t.endBulkInsert();
    EXPECT_EQ(first, QStringLiteral("Erster"));
    // Finds the record by its ID among 4999 rows to check that the large text was stored whole.
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(2500)}));
    EXPECT_EQ(t.asString(u"Name"), huge);
}

TEST(ColumnStore, LoaderFillsTheTable)
{
    Table t;
    t.setFields(mixedFields());
    TableLoader loader(t.fields());
    // Fields are then set by index on the record that addRecord started last.
    loader.reserve(2);
    loader.addRecord();
    loader.setNumber(0, 4);
    loader.setText(1, u"Vier");
    // A date is given to the loader as its Julian day number.
    loader.setNumber(2, QDate(2020, 1, 1).toJulianDay());
    // A text value for the currency field is converted; "2.5" comes out as "2,50" in the dump.
    loader.setValue(4, Value::text(QStringLiteral("2.5")));
    loader.addRecord();
    loader.setNumber(0, 5);
    loader.setText(1, u""); // empty text: an empty field
    EXPECT_EQ(loader.count(), 2);
    // The loader is moved into the table, which is active afterwards without a call to open; Ja
    // was never set and so stays empty.
    t.setRecords(std::move(loader));
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(dump(t),
              QStringList({QStringLiteral("ID=4|Name=Vier|Am=01.01.2020|Betrag=2,50"), QStringLiteral("ID=5")}));
    // The empty text of the second record reads as a null field, not as an empty string.
    EXPECT_TRUE(t.record(t.storedSlot(1)).isNull(1));
}

TEST(ColumnStore, LookUpsOnIntegerKeysFollowChanges)
{
    Table t;
    t.setFields({FieldDef::integer(QStringLiteral("Mitglied")), FieldDef::integer(QStringLiteral("Jahr")),
                 FieldDef::date(QStringLiteral("Am")), FieldDef::string(QStringLiteral("Name"), 20),
                 FieldDef::integer(QStringLiteral("Quartal"))});
    // big is 2^21 = 2097152; both big and big - 1 show up among the keys below.
    const int big = 1 << 21; // past what three numbers packed into one key can hold
    t.setRows(
        {{Value::integer(1), Value::integer(2022), Value::date(QDate(2022, 1, 3)), Value::text(QStringLiteral("a")),
          Value::integer(4)},
         {Value::integer(1), Value::integer(-1), Value(), Value::text(QStringLiteral("b")), Value::integer(1)},
         {Value::integer(2), Value(), Value::date(QDate(2022, 1, 3)), Value(), Value::integer(big)},
         {Value::integer(big - 1), Value::integer(big), Value::date(QDate(2022, 1, 5)), Value(), Value::integer(0)}});
    // fields lists names separated by semicolons, values gives one value per name in that order,
    // and found is what contains must return.
    struct Case
    {
        const char *fields;
        std::vector<Value> values;
        bool found;
    };
    const std::vector<Case> cases = {
        {"Mitglied;Jahr", {Value::integer(1), Value::integer(2022)}, true},
        {"Mitglied;Jahr", {Value::integer(1), Value::integer(-1)}, true},
        {"Mitglied;Jahr", {Value::integer(2), Value()}, true}, // an empty field is a value of its own
        {"Mitglied;Jahr", {Value::integer(2), Value::integer(0)}, false},
        {"Mitglied;Jahr", {Value::integer(2022), Value::integer(1)}, false}, // order counts
        {"Am", {Value::date(QDate(2022, 1, 3))}, true},
        {"Am", {Value()}, true},
        {"Am", {Value::date(QDate(2022, 1, 4))}, false},
        {"Mitglied;Name", {Value::integer(1), Value::text(QStringLiteral("b"))}, true},
        {"Jahr", {Value::text(QStringLiteral("2022"))}, true}, // converted to the field's type
        {"Mitglied;Jahr;Quartal", {Value::integer(1), Value::integer(2022), Value::integer(4)}, true},
        {"Mitglied;Jahr;Quartal", {Value::integer(1), Value::integer(2022), Value::integer(1)}, false},
        {"Mitglied;Jahr;Quartal", {Value::integer(1), Value::integer(-1), Value::integer(1)}, true},
        {"Mitglied;Jahr;Quartal", {Value::integer(2), Value(), Value::integer(big)}, true},
        {"Mitglied;Jahr;Quartal", {Value::integer(big - 1), Value::integer(big), Value::integer(0)}, true},
        // no key out of range meets one that is not
        {"Mitglied;Jahr;Quartal", {Value::integer(big), Value::integer(0), Value::integer(0)}, false},
        {"Mitglied;Jahr;Quartal", {Value::integer(big - 1), Value::integer(0), Value::integer(0)}, false},
        {"Quartal;Jahr;Mitglied", {Value::integer(4), Value::integer(2022), Value::integer(1)}, true},
        {"Quartal;Jahr;Mitglied", {Value::integer(1), Value::integer(2022), Value::integer(4)}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(t.contains(QString::fromLatin1(c.fields), c.values), c.found) << c.fields;
    // the indexes follow edits and deletions
    ASSERT_TRUE(t.locate(QStringLiteral("Mitglied;Jahr"), {Value::integer(1), Value::integer(2022)}));
    ASSERT_TRUE(t.edit());
    t.setInteger(u"Jahr", 2023);
    ASSERT_TRUE(t.post());
    EXPECT_FALSE(t.contains(QStringLiteral("Mitglied;Jahr"), {Value::integer(1), Value::integer(2022)}));
    EXPECT_TRUE(t.contains(QStringLiteral("Mitglied;Jahr"), {Value::integer(1), Value::integer(2023)}));
    EXPECT_TRUE(t.contains(QStringLiteral("Mitglied;Jahr;Quartal"),
                           {Value::integer(1), Value::integer(2023), Value::integer(4)}));
    // Row 1 is the only row with an empty Am, so deleting it must remove it from every index,
    // including the one on Mitglied and Jahr.
    ASSERT_TRUE(t.locate(QStringLiteral("Am"), {Value()}));
    ASSERT_TRUE(t.deleteRecord());
    EXPECT_FALSE(t.contains(QStringLiteral("Am"), {Value()}));
    EXPECT_FALSE(t.contains(QStringLiteral("Mitglied;Jahr"), {Value::integer(1), Value::integer(-1)}));
    // a key that could not be packed becomes one that can, and back
    const std::vector<Value> unpackable = {Value::integer(big - 1), Value::integer(big), Value::integer(0)};
    const std::vector<Value> packable = {Value::integer(big - 1), Value::integer(2024), Value::integer(0)};
    ASSERT_TRUE(t.locate(QStringLiteral("Mitglied;Jahr;Quartal"), unpackable));
    ASSERT_TRUE(t.edit());
    t.setInteger(u"Jahr", 2024);
    ASSERT_TRUE(t.post());
    EXPECT_TRUE(t.contains(QStringLiteral("Mitglied;Jahr;Quartal"), packable));
    EXPECT_FALSE(t.contains(QStringLiteral("Mitglied;Jahr;Quartal"), unpackable));
    ASSERT_TRUE(t.edit());
    t.setInteger(u"Jahr", big);
    ASSERT_TRUE(t.post());
    EXPECT_FALSE(t.contains(QStringLiteral("Mitglied;Jahr;Quartal"), packable));
    EXPECT_TRUE(t.contains(QStringLiteral("Mitglied;Jahr;Quartal"), unpackable));
}

TEST(ColumnStore, UniqueIntegerKeyIsCheckedAfterChanges)
{
    Table t;
    // The fixture rows include IDs 3 and 7, as the locate and the rejected post show.
    fillSmallMembers(t);
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), {Value::integer(7)}));
    ASSERT_TRUE(t.deleteRecord());
    ASSERT_TRUE(t.append());
    // The deleted ID may be used again at once, so the unique check must look at current rows
    // only.
    t.setInteger(u"ID", 7); // free again
    ASSERT_TRUE(t.post());
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 3);
    QString error;
    // A second record with ID 3 is refused, and post fills the error text.
    EXPECT_FALSE(t.post(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ColumnStore, ReadingAFileFillsTheSameCellsAsParsingRows)
{
    // the file reader fills cells straight from the bytes; files with a change
    // log (also one found only after plain rows) go row by row
    const QByteArray head =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"50\"/>"
        "<FIELD attrname=\"Betrag\" fieldtype=\"r8\" SUBTYPE=\"Money\"/><FIELD attrname=\"Ja\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"Am\" fieldtype=\"date\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";
    const QByteArray tail = "</ROWDATA></DATAPACKET>";
    // The first body holds entities, a raw non-UTF-8 byte, padded booleans, exponents and an empty
    // row; the second has RowState rows and a second ROWDATA section; the third has change-log
    // rows only after plain ones.
    const std::vector<QByteArray> bodies = {
        "<ROW ID=\"1\" Name=\"A&amp;B &#252;&#x1F600; &foo; &#0;\" Betrag=\"-12.5\" Ja=\"TRUE\" Am=\"20221231\"/>"
        "<ROW Name=\"\xC4rger\" Betrag=\"1e2\" Ja=\" false \"/><ROW/><ROW Betrag=\"0.00005\" ID=\"-3\"/>",
        "<ROW ID=\"1\" Name=\"A\"/><ROW ID=\"2\" Name=\"B\"/><ROW RowState=\"1\" ID=\"3\" Name=\"C\"/>"
        "<ROW RowState=\"8\" Name=\"C2\" Betrag=\"3\"/><ROW RowState=\"4\" ID=\"4\"/></ROWDATA><ROWDATA><ROW "
        "ID=\"5\"/>",
        "</ROWDATA><ROWDATA><ROW ID=\"6\"/><ROW RowState=\"4\" ID=\"7\" Name=\"x\"/>",
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each body goes through parse plus apply and, written to a file, through readFile; both
    // tables must dump the same.
    for (size_t i = 0; i < bodies.size(); ++i) {
        const QByteArray bytes = head + bodies[i] + tail;
        DataPacket packet;
        QString problem;
        Table parsed;
        ASSERT_TRUE(Datapacket::parse(bytes, &packet, &problem)) << i << problem.toStdString();
        ASSERT_TRUE(Datapacket::apply(parsed, std::move(packet), &problem)) << i;
        // Each body gets its own file, t0.xml, t1.xml and t2.xml, within the temporary directory.
        const QString path = dir.filePath(QStringLiteral("t%1.xml").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        Table read;
        ASSERT_TRUE(Datapacket::readFile(read, path, &problem)) << i << problem.toStdString();
        EXPECT_EQ(dump(read), dump(parsed)) << i;
        // Checks that the dump is not empty, so that two empty tables cannot pass the comparison.
        EXPECT_FALSE(dump(read).isEmpty());
    }
}
