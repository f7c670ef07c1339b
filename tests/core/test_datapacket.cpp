// Reading and writing the XML datapacket table files.
#include "core/Datapacket.h"
#include "core/Money.h"

#include "TableFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// "ID=1|Name=x" per row, fields in the table's field order, empty ones left out.
QStringList dump(const Table &t)
{
    // Rows are walked in storage order through storedSlot, so any index order set on the table
    // does not change the dump.
    QStringList out;
    for (int i = 0; i < t.storedRowCount(); ++i) {
        QStringList parts;
        for (int f = 0; f < t.fieldCount(); ++f) {
            const Value v = t.slotValue(t.storedSlot(i), f);
            if (!v.isNull())
                parts << t.fields()[size_t(f)].name + QLatin1Char('=') + v.toText();
        }
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// Parses first and applies only when parsing succeeded. Either step can fill problem with its
// reason.
bool readBytes(Table &t, const QByteArray &bytes, QString *problem)
{
    DataPacket packet;
    if (!Datapacket::parse(bytes, &packet, problem))
        return false;
    return Datapacket::apply(t, std::move(packet), problem);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT returns only from this helper, so a failed open leaves the file unwritten and the
// test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A two-column head, ID and a 50-wide Name, ending just after the opening ROWDATA. kHead.mid(39)
// drops the 38-byte XML declaration and the first of the two spaces after it, so tests can put
// their own declaration in front.
const QByteArray kHead =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"50\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>";
const QByteArray kTail = "</ROWDATA></DATAPACKET>";

// A write-only device that accepts at most m_limit bytes in total and then fails with a disk-full
// message.
class FailingDevice : public QIODevice
{
public:
    // It opens itself on construction, so it can be passed straight to Datapacket::write.
    explicit FailingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        // A write that would cross the limit fails whole. The bytes accepted never exceed m_limit,
        // and the error text is what the writer must pass on.
        if (m_written + len > m_limit) {
            setErrorString(QStringLiteral("Auf dem Datenträger ist kein Platz mehr."));
            return -1;
        }
        m_written += len;
        return len;
    }

private:
    qint64 m_limit;
    qint64 m_written = 0;
};

} // namespace

TEST(Datapacket, WriterProducesTheExactBytes)
{
    Table t;
    t.setFields({FieldDef::integer(QStringLiteral("ID")), FieldDef::string(QStringLiteral("Strasse"), 50),
                 FieldDef::string(QStringLiteral("Email"), 50), FieldDef::date(QStringLiteral("Geburtsdatum")),
                 FieldDef::boolean(QStringLiteral("DTAUS")), FieldDef::currency(QStringLiteral("Betrag")),
                 FieldDef::computedField(QStringLiteral("Jubilaeum"), FieldType::String, 50, FieldType::Integer)});
    // Field index 0 is written one-based, as PRIMARY_KEY="1" and DEFAULT_ORDER="1".
    t.setUniqueKey(0);
    t.setDefaultOrder({0});
    // These values are traced into the expected bytes. Money is kept in ten-thousandths, so 1000
    // is written as 0.1 and -32500 as -3.25. The date is written as a zero-padded year followed by
    // month and day. Null values leave their attribute out.
    t.setRows({
        {Value::integer(1), Value::text(QStringLiteral("Weg 1 & 2")), Value(), Value::date(QDate(905, 2, 1)),
         Value::boolean(true), Value::money(1000), Value()},
        {Value::integer(-2), Value::text(QString::fromUtf8("<Müß> \"a\" 'b'\r\n\t\\ €")),
         Value::text(QString::fromUtf8("ł")), Value(), Value::boolean(false), Value::money(-32500), Value()},
    });
    // The computed field keeps its FIELD element, typed i4 from its last argument, yet no row
    // carries a value for it, whatever calcField returns.
    t.calcField = [](const Table &, const RecordRef &, int) { return Value::text(QStringLiteral("nie gespeichert")); };
    // Markup characters become named entities. Carriage return, line feed, tab and backslash
    // become three-digit decimal references. A character outside the file's single-byte code page
    // becomes a decimal reference. The file ends with CR LF.
    const QByteArray expected =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"Strasse\" fieldtype=\"string\" WIDTH=\"50\"/>"
        "<FIELD attrname=\"Email\" fieldtype=\"string\" WIDTH=\"50\"/>"
        "<FIELD attrname=\"Geburtsdatum\" fieldtype=\"date\"/>"
        "<FIELD attrname=\"DTAUS\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"Betrag\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
        "<FIELD attrname=\"Jubilaeum\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\"/></METADATA><ROWDATA>"
        "<ROW ID=\"1\" Strasse=\"Weg 1 &amp; 2\" Geburtsdatum=\"09050201\" DTAUS=\"TRUE\" Betrag=\"0.1\"/>"
        "<ROW ID=\"-2\" Strasse=\"&lt;M\xfc\xdf&gt; &quot;a&quot; &apos;b&apos;&#013;&#010;&#009;&#092; \x80\" "
        "Email=\"&#322;\" DTAUS=\"FALSE\" Betrag=\"-3.25\"/>"
        "</ROWDATA></DATAPACKET>\r\n";
    EXPECT_EQ(Datapacket::serialize(t), expected);

    // and it reads back identically, the character outside the code page included
    Table back;
    back.setFields({FieldDef::integer(QStringLiteral("ID")), FieldDef::string(QStringLiteral("Strasse"), 50),
                    FieldDef::string(QStringLiteral("Email"), 50), FieldDef::date(QStringLiteral("Geburtsdatum")),
                    FieldDef::boolean(QStringLiteral("DTAUS")), FieldDef::currency(QStringLiteral("Betrag")),
                    FieldDef::computedField(QStringLiteral("Jubilaeum"), FieldType::String, 50, FieldType::Integer)});
    QString problem;
    ASSERT_TRUE(readBytes(back, expected, &problem)) << problem.toStdString();
    // The table read back has no calcField, so t's is cleared before the two dumps are compared.
    t.calcField = nullptr;
    EXPECT_EQ(dump(back), dump(t));
    // The amount comes back as exactly 1000 ten-thousandths.
    EXPECT_EQ(back.slotValue(back.storedSlot(0), 5).toMoney(), 1000);
    EXPECT_EQ(back.slotValue(back.storedSlot(0), 3).toDate(), QDate(905, 2, 1));
}

TEST(Datapacket, ReaderIsTolerant)
{
    // Each case pairs the file bytes with the dump expected from them.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList rows;
    } cases[] = {
        {"slash attribute, Windows-1252 bytes, character references",
         "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"Buchungsnummer\" fieldtype=\"i4\"/><FIELD attrname=\"Empfaenger/Absender\" "
         "fieldtype=\"string\" WIDTH=\"50\"/>"
         "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW Buchungsnummer=\"1\" Empfaenger/Absender=\"M\xfcller "
         "&#228;&#x20AC;\x80\"/>"
         "</ROWDATA></DATAPACKET>",
         {QString::fromUtf8("Buchungsnummer=1|Empfaenger/Absender=Müller ä€€")}},
        {"UTF-8 declared",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + kHead.mid(39) +
             "<ROW ID=\"1\" Name=\"M\xc3\xbcller\"/>" + kTail,
         {QString::fromUtf8("ID=1|Name=Müller")}},
        {"UTF-8 byte order mark",
         "\xEF\xBB\xBF" + kHead + "<ROW ID=\"1\" Name=\"\xc3\x9f\"/>" + kTail,
         {QString::fromUtf8("ID=1|Name=ß")}},
        {"any whitespace, single quotes, blanks around '='",
         "<?xml version='1.0'?>\r\n<DATAPACKET Version='2.0'>\n  <METADATA>\n    <FIELDS>\n"
         "      <FIELD attrname='ID' fieldtype='i4' />\n      <FIELD attrname = 'Name' fieldtype = 'string' "
         "WIDTH='50'/>\n"
         "    </FIELDS>\n    <PARAMS LCID='1031' MD_FIELDLINKS='x'/>\n  </METADATA>\n  <ROWDATA>\n"
         "    <ROW ID='2' Name='a&amp;b'/>\n    <ROW RowState='0' ID='3'/>\n  </ROWDATA>\n</DATAPACKET>\n",
         {QStringLiteral("ID=2|Name=a&b"), QStringLiteral("ID=3")}},
        {"no PARAMS at all",
         "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"ID\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW ID=\"5\"/><ROW "
         "ID=\"4\"/></ROWDATA></DATAPACKET>",
         {QStringLiteral("ID=5"), QStringLiteral("ID=4")}},
        {"change log with CHANGE_LOG triples",
         "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"50\"/>"
         "</FIELDS><PARAMS CHANGE_LOG=\"2 0 4 4 3 8 5 0 2\"/></METADATA><ROWDATA>"
         "<ROW ID=\"1\" Name=\"A\"/><ROW RowState=\"4\" ID=\"2\" Name=\"B\"/><ROW RowState=\"1\" ID=\"3\" Name=\"C\"/>"
         "<ROW RowState=\"8\" Name=\"C2\"/><ROW RowState=\"2\" ID=\"4\" Name=\"D\"/></ROWDATA></DATAPACKET>",
         {QStringLiteral("ID=1|Name=A"), QStringLiteral("ID=2|Name=B"), QStringLiteral("ID=3|Name=C2")}},
        {"change log linked by position",
         "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"50\"/>"
         "</FIELDS><PARAMS/></METADATA><ROWDATA>"
         "<ROW RowState=\"1\" ID=\"1\" Name=\"A\"/><ROW RowState=\"8\" ID=\"1\" Name=\"A2\"/><ROW ID=\"2\" Name=\"B\"/>"
         "<ROW RowState=\"2\" ID=\"3\"/></ROWDATA></DATAPACKET>",
         {QStringLiteral("ID=1|Name=A2"), QStringLiteral("ID=2|Name=B")}},
        {"dateTime and a comment",
         "<?xml version=\"1.0\"?><!-- von Hand --><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"Am\" fieldtype=\"dateTime\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
         "<ROW Am=\"20221231T10:30:00000\"/></ROWDATA></DATAPACKET>",
         {QStringLiteral("Am=31.12.2022")}},
    };
    // A new Table for each case, so the columns come only from that case's file.
    for (const Case &c : cases) {
        Table t;
        QString problem;
        ASSERT_TRUE(readBytes(t, c.bytes, &problem)) << c.name << ": " << problem.toStdString();
        EXPECT_EQ(dump(t), c.rows) << c.name;
    }
}

TEST(Datapacket, BrokenFilesAreRefusedWithAReason)
{
    // A valid one-row packet, from which the truncated cases are cut.
    const QByteArray good = kHead + "<ROW ID=\"1\" Name=\"A\"/>" + kTail;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *problemPart;
    } cases[] = {
        {"empty", "", "leer"},
        {"plain text", "Mitgliederliste 2022", "leer"},
        {"foreign XML", "<?xml version=\"1.0\"?><html><body/></html>", "DATAPACKET fehlt"},
        {"truncated in a value", good.left(good.indexOf("Name=\"A") + 7), "mitten in einem Attributwert"},
        {"truncated between elements", good.left(good.indexOf("<ROW")), "unvollständig"},
        {"no column description", "<DATAPACKET><ROWDATA><ROW ID=\"1\"/></ROWDATA></DATAPACKET>", "METADATA"},
        {"a value of the wrong kind", kHead + "<ROW ID=\"eins\"/>" + kTail,
         "„eins“ in Zeile 1 passt nicht zum Feld „ID“"},
        {"an impossible date",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"D\" fieldtype=\"date\"/></FIELDS></METADATA>"
         "<ROWDATA><ROW D=\"20220230\"/></ROWDATA></DATAPACKET>",
         "Feld „D“"},
        {"columns described again after the rows",
         kHead +
             "<ROW ID=\"1\"/></ROWDATA><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"i4\"/></FIELDS></METADATA>"
             "<ROWDATA><ROW RowState=\"8\" X=\"2\"/>" +
             kTail,
         "mehr als einmal"},
        {"a doubled column",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"D\" fieldtype=\"i4\"/><FIELD attrname=\"d\" "
         "fieldtype=\"i4\"/>"
         "</FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         "zweimal"},
    };
    // These checks stop at parse, so no table is involved.
    for (const Case &c : cases) {
        DataPacket packet;
        QString problem;
        EXPECT_FALSE(Datapacket::parse(c.bytes, &packet, &problem)) << c.name;
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problemPart))) << c.name << ": " << problem.toStdString();
    }
}

TEST(Datapacket, ColumnsAreMatchedToTheProgramsFieldsByName)
{
    // file order differs from the record order, the name differs in case, and
    // an unknown column rides along
    const QByteArray file = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                            "<FIELD attrname=\"Betrag\" fieldtype=\"r8\" SUBTYPE=\"Money\"/><FIELD "
                            "attrname=\"sollhaben\" fieldtype=\"string\" WIDTH=\"1\"/>"
                            "<FIELD attrname=\"Extra\" fieldtype=\"string\" WIDTH=\"9\"/></FIELDS><PARAMS/></METADATA>"
                            "<ROWDATA><ROW Betrag=\"12.5\" sollhaben=\"E\" Extra=\"x\"/></ROWDATA></DATAPACKET>";
    Table t;
    // The program's fields are given in an order other than the file's, and one name differs in
    // case.
    t.setFields({FieldDef::string(QStringLiteral("SollHaben"), 1), FieldDef::currency(QStringLiteral("Betrag"))});
    QString problem;
    ASSERT_TRUE(readBytes(t, file, &problem)) << problem.toStdString();
    EXPECT_EQ(t.fieldIndex(u"SollHaben"), 0);
    EXPECT_EQ(t.fieldIndex(u"Betrag"), 1);
    // The unknown Extra column is kept as a third field beyond the two defined ones. It is dumped,
    // and it is written back too.
    EXPECT_EQ(t.definedFieldCount(), 2);
    // Money is shown with a decimal comma and two decimals, so 12.5 becomes 12,50.
    EXPECT_EQ(dump(t), QStringList({QStringLiteral("SollHaben=E|Betrag=12,50|Extra=x")}));
    const QByteArray written = Datapacket::serialize(t);
    // Writing keeps the file's column order but uses the program's spelling of each name.
    EXPECT_TRUE(written.contains(
        "<FIELD attrname=\"Betrag\" fieldtype=\"r8\" SUBTYPE=\"Money\"/><FIELD attrname=\"SollHaben\""));
    EXPECT_TRUE(written.contains("<ROW Betrag=\"12.5\" SollHaben=\"E\" Extra=\"x\"/>"));

    struct Bad
    {
        QByteArray bytes;
        const char *problemPart;
    } bad[] = {
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Betrag\" "
         "fieldtype=\"r8\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         "das Feld „SollHaben“ fehlt"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"SollHaben\" fieldtype=\"i4\"/><FIELD attrname=\"Betrag\" "
         "fieldtype=\"r8\"/>"
         "</FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         "das Feld „SollHaben“ hat den Typ Ganzzahl statt Text"},
    };
    // The table still holds the row read above. A refused file must leave it unchanged, whether a
    // field is missing or has the wrong type.
    for (const Bad &b : bad) {
        EXPECT_FALSE(readBytes(t, b.bytes, &problem));
        EXPECT_TRUE(problem.contains(QString::fromUtf8(b.problemPart))) << problem.toStdString();
        EXPECT_EQ(t.storedRowCount(), 1); // the table is left as it was
    }
}

TEST(Datapacket, FilesNameThemselvesInErrorsAndAreNeverHalfWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mitglieder20.xml"));
    writeBytes(path, "kein Datenpaket");
    Table t;
    // fillSmallMembers gives five rows, which must survive the failed read.
    fillSmallMembers(t);
    QString error;
    EXPECT_FALSE(Datapacket::readFile(t, path, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    EXPECT_EQ(t.storedRowCount(), 5);
    EXPECT_FALSE(Datapacket::readFile(t, dir.filePath(QStringLiteral("fehlt.xml")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("fehlt.xml")));

    // a folder that is a file cannot take the table: the message names the target
    const QString blocked = dir.filePath(QStringLiteral("datei/mitglieder20.xml"));
    writeBytes(dir.filePath(QStringLiteral("datei")), "x");
    // The parent "datei" is a file, so the target cannot be created. The message must name the
    // target, not the parent.
    EXPECT_FALSE(Datapacket::writeFile(t, blocked, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(blocked))) << error.toStdString();

    // a device that fills up reports it
    FailingDevice device(100);
    // The serialized table is longer than 100 bytes, so the device fails partway and its error
    // text reaches the caller.
    EXPECT_FALSE(Datapacket::write(t, device, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kein Platz"))) << error.toStdString();

    // a good write replaces the old file whole
    ASSERT_TRUE(Datapacket::writeFile(t, path, &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(path), Datapacket::serialize(t));
    // Only the table file and the "datei" file remain, so the write left no temporary behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left over
}

TEST(Datapacket, CloseWritesOnlyWhatChangedOrIsMissingAndAFailedLoadOverwritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("betrag2.xml"));
    Table t;
    t.setFields({FieldDef::integer(QStringLiteral("Jahr")), FieldDef::integer(QStringLiteral("Mitgliedsnummer"))});
    t.open();
    t.setFileName(path);
    QString error;

    // missing file: written empty, then read back without a message
    ASSERT_TRUE(Datapacket::load(t, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(fileBytes(path).contains(
        "<FIELD attrname=\"Mitgliedsnummer\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA></ROWDATA>"));
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(t.recordCount(), 0);

    // unchanged: closing leaves the file alone
    writeBytes(path, fileBytes(path) + "\r\n");
    const QByteArray marked = fileBytes(path);
    ASSERT_TRUE(Datapacket::close(t, &error));
    EXPECT_EQ(fileBytes(path), marked);

    // changed: closing writes
    ASSERT_TRUE(Datapacket::load(t, &error));
    ASSERT_TRUE(t.append());
    t.setInteger(u"Jahr", 2022);
    // The record still open after append is posted by close before the write.
    ASSERT_TRUE(Datapacket::close(t, &error)); // posts the open record, then writes
    EXPECT_TRUE(fileBytes(path).contains("<ROW Jahr=\"2022\"/>"));

    // a file that cannot be read leaves the table closed and is never written over
    writeBytes(path, "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Jahr\" fieldtype=\"i4\"/>");
    const QByteArray broken = fileBytes(path);
    // The file lacks its end, so load fails and the table is left closed.
    EXPECT_FALSE(Datapacket::load(t, &error));
    EXPECT_FALSE(t.isActive());
    // Closing a table whose load failed succeeds without touching the broken file.
    EXPECT_TRUE(Datapacket::close(t, &error));
    EXPECT_EQ(fileBytes(path), broken);
}

TEST(Datapacket, OddFieldNamesAndCharactersBeyondTheCodePageSurviveAWrite)
{
    Table t;
    // Each name needs a substitute attribute: one ends in a blank, one holds '=', one is the
    // reserved RowState, and one holds a non-ASCII character.
    t.setFields({FieldDef::string(QStringLiteral("Name "), 20), FieldDef::string(QStringLiteral("a=b"), 20),
                 FieldDef::integer(QStringLiteral("RowState")), FieldDef::string(QStringLiteral("Wert (€)"), 20)});
    t.setRows({{Value::text(QString::fromUtf8("😀 Łódź")), Value::text(QStringLiteral("x")), Value::integer(1),
                Value::text(QString::fromUtf8("12 €"))}});
    const QByteArray bytes = Datapacket::serialize(t);
    // The substitute goes in attrname and the real name in fieldname, so reading restores "Name "
    // exactly.
    EXPECT_TRUE(bytes.contains("attrname=\"Name_\" fieldname=\"Name \"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("attrname=\"RowState_\" fieldname=\"RowState\""));
    // Characters beyond the code page are written as decimal references, the emoji as a single
    // reference to its code point above 65535.
    EXPECT_TRUE(bytes.contains("&#128512; &#321;\xf3"
                               "d&#378;"));
    Table back;
    QString problem;
    ASSERT_TRUE(readBytes(back, bytes, &problem)) << problem.toStdString();
    ASSERT_EQ(back.fieldCount(), 4);
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(back.fields()[size_t(f)].name, t.fields()[size_t(f)].name);
        EXPECT_EQ(back.slotValue(back.storedSlot(0), f), t.slotValue(t.storedSlot(0), f)) << f;
    }
}

TEST(Datapacket, SubstitutedAttributeNamesNeverCollide)
{
    Table t;
    // Substitution would map "Vor name" onto the real Vor_name, and RowState onto the real
    // RowState_. The writer must choose attributes that differ from both.
    t.setFields({FieldDef::string(QStringLiteral("Vor name"), 20), FieldDef::string(QStringLiteral("Vor_name"), 20),
                 FieldDef::integer(QStringLiteral("RowState")), FieldDef::integer(QStringLiteral("RowState_"))});
    // The values are spread across the rows so that a swap of any two fields would change the
    // dump.
    t.setRows({{Value(), Value::text(QStringLiteral("2")), Value(), Value::integer(5)},
               {Value::text(QStringLiteral("1")), Value(), Value::integer(4), Value()}});
    const QByteArray bytes = Datapacket::serialize(t);
    Table back;
    QString problem;
    ASSERT_TRUE(readBytes(back, bytes, &problem)) << problem.toStdString() << bytes.toStdString();
    EXPECT_EQ(dump(back), dump(t)) << bytes.toStdString();
}

namespace {

// Builds count integer columns named Spalte0, Spalte1 and so on, optionally renaming the last one,
// plus one row that sets Spalte0 and the second to last column. For a count of 3000 the row sets
// Spalte2998, so the renamed last column is never referred to.
QByteArray packetWithColumns(int count, const QByteArray &lastName = QByteArray())
{
    QByteArray out = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    // Reserves about 48 bytes per column for the FIELD elements.
    out.reserve(count * 48 + 200);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = (i + 1 == count && !lastName.isEmpty()) ? lastName : "Spalte" + QByteArray::number(i);
        out += "<FIELD attrname=\"" + name + "\" fieldtype=\"i4\"/>";
    }
    out +=
        "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW Spalte0=\"1\" Spalte" + QByteArray::number(count - 2) + "=\"2\"/>";
    return out + kTail;
}

// Nothing in a message may be long or unprintable, whatever the file holds.
void expectShortAndPrintable(const QString &message, const char *what)
{
    // Fewer than 400 characters, however long the names or values in the file.
    EXPECT_LT(message.size(), 400) << what << ": " << message.left(400).toStdString();
    // Each character must be printable, so control bytes have to come out escaped.
    for (QChar c : message)
        ASSERT_TRUE(c.isPrint()) << what << ": U+" << std::hex << c.unicode() << " in "
                                 << message.left(400).toStdString();
}

} // namespace

TEST(Datapacket, ColumnNamesAreCheckedByHashAndAbsurdColumnCountsRefused)
{
    // a real table has well under a hundred columns; a few thousand still load
    Table wide;
    QString problem;
    // 3000 columns are far more than a real table has, yet they must still load.
    ASSERT_TRUE(readBytes(wide, packetWithColumns(3000), &problem)) << problem.toStdString();
    EXPECT_EQ(wide.fieldCount(), 3000);
    EXPECT_EQ(dump(wide), QStringList({QStringLiteral("Spalte0=1|Spalte2998=2")}));

    // a doubled name among thousands is still found, whatever its case
    DataPacket packet;
    // The last column is renamed SPALTE17, which clashes with Spalte17 only when letter case is
    // ignored.
    EXPECT_FALSE(Datapacket::parse(packetWithColumns(3000, "SPALTE17"), &packet, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("die Spalte „SPALTE17“ kommt zweimal vor"))) << problem.toStdString();

    // hundreds of thousands are no table of this program: refused, not checked for an hour
    EXPECT_FALSE(Datapacket::parse(packetWithColumns(200000), &packet, &problem));
    // The refusal comes before any column is kept, so packet.columns stays empty.
    EXPECT_TRUE(problem.contains(QStringLiteral("mehr als 4.000 Spalten"))) << problem.toStdString();
    EXPECT_TRUE(packet.columns.empty());
}

TEST(Datapacket, MessagesShowNamesAndBytesCutAndEscaped)
{
    // 10 MiB of 'N', used as a name or value that the message has to shorten.
    const QByteArray huge(10 * 1024 * 1024, 'N');
    // Nine bytes, including the escape byte and bytes above 0x7F. Each must appear as an uppercase
    // \xNN escape while the printable ones stay as they are.
    const QByteArray binary("\x01\x02\x1b[2J\x7f\x81\x9d", 9);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *problemPart;
    } cases[] = {
        {"a doubled column with a huge name",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"" + huge + "\" fieldtype=\"i4\"/><FIELD attrname=\"" + huge +
             "\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         "„NNNNNNNNNN"},
        {"an element with a huge name and no attribute value", "<DATAPACKET><" + huge + " x></DATAPACKET>",
         "<NNNNNNNN"},
        {"an unexpected closing element", kHead + kTail.left(10) + "</" + huge + ">", "</NNNNNNNN"},
        {"binary bytes as an element name", "<DATAPACKET><" + binary + " x></DATAPACKET>",
         "\\x01\\x02\\x1B[2J\\x7F\\x81\\x9D"},
        {"binary bytes in a value", kHead + "<ROW ID=\"" + binary + "\"/>" + kTail, "„\\x01\\x02"},
        {"a huge value of the wrong kind", kHead + "<ROW ID=\"" + huge + "\"/>" + kTail, "„NNNNNNNN"},
        {"an unquoted value in an element with a huge name", "<DATAPACKET><" + huge + " x=1></DATAPACKET>",
         "ohne Anführungszeichen"},
    };
    for (const Case &c : cases) {
        DataPacket packet;
        QString problem;
        EXPECT_FALSE(Datapacket::parse(c.bytes, &packet, &problem)) << c.name;
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problemPart)))
            << c.name << ": " << problem.left(400).toStdString();
        expectShortAndPrintable(problem, c.name);
    }
}

TEST(Datapacket, InvalidUtf8InAFileDeclaredUtf8IsRefusedWithItsPosition)
{
    // A UTF-8 declaration placed in front of the two-column head. See kHead for the mid(39).
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + kHead.mid(39);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *problemPart;
    } cases[] = {
        {"Windows-1252 umlaut", head + "<ROW ID=\"1\" Name=\"M\xfcller\"/>" + kTail, "\\xFC"},
        {"with a byte order mark",
         "\xEF\xBB\xBF" + kHead +
             "<ROW ID=\"1\" Name=\"Stra\xdf"
             "e\"/>" +
             kTail,
         "\\xDF"},
        {"an encoded surrogate", head + "<ROW ID=\"1\" Name=\"\xed\xa0\x80\"/>" + kTail, "\\xED"},
        {"an overlong slash", head + "<ROW ID=\"1\" Name=\"\xc0\xaf\"/>" + kTail, "\\xC0"},
        {"beyond U+10FFFF", head + "<ROW ID=\"1\" Name=\"\xf4\x90\x80\x80\"/>" + kTail, "\\xF4"},
        {"a sequence cut short", head + "<ROW ID=\"1\" Name=\"\xe2\x82\"/>" + kTail, "\\xE2"},
        {"in a column name", head.left(head.indexOf("attrname=\"Name")) + "attrname=\"N\xe4me\"" + kTail, "\\xE4"},
    };
    for (const Case &c : cases) {
        DataPacket packet;
        QString problem;
        EXPECT_FALSE(Datapacket::parse(c.bytes, &packet, &problem)) << c.name;
        EXPECT_TRUE(problem.contains(QStringLiteral("UTF-8"))) << c.name << ": " << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problemPart))) << c.name << ": " << problem.toStdString();
    }

    // the position is the byte's place in the file, counted from 1
    const QByteArray umlaut = head + "<ROW ID=\"1\" Name=\"M\xfcller\"/>" + kTail;
    DataPacket packet;
    QString problem;
    ASSERT_FALSE(Datapacket::parse(umlaut, &packet, &problem));
    // indexOf counts from 0, so one is added to give the position counted from 1 that the message
    // uses.
    EXPECT_TRUE(problem.contains(QStringLiteral("Byte %1").arg(umlaut.indexOf('\xfc') + 1))) << problem.toStdString();

    // valid UTF-8 of every length reads, the replacement character itself included
    const QByteArray good = head + "<ROW ID=\"1\" Name=\"\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd\"/>" + kTail;
    Table t;
    ASSERT_TRUE(readBytes(t, good, &problem)) << problem.toStdString();
    EXPECT_EQ(dump(t), QStringList({QString::fromUtf8("ID=1|Name=ü€\xf0\x9f\x98\x80\xef\xbf\xbd")}));

    // the program's own table: not loaded, the file names itself and stays as it was
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mitglieder20.xml"));
    writeBytes(path, umlaut);
    Table members(QStringLiteral("Mitglieder"));
    members.setFields({FieldDef::integer(QStringLiteral("ID")), FieldDef::string(QStringLiteral("Name"), 50)});
    members.setFileName(path);
    QString error;
    EXPECT_FALSE(Datapacket::load(members, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("UTF-8"))) << error.toStdString();
    EXPECT_FALSE(members.isActive());
    // The refused load leaves the table closed, so closing writes nothing and the file keeps its
    // bad bytes.
    EXPECT_TRUE(Datapacket::close(members, &error));
    EXPECT_EQ(fileBytes(path), umlaut);
}

TEST(Datapacket, EverySaveWritesTheFileAndAnUnchangedTableGivesTheSameBytes)
{
    QTemporaryDir dir;
    Table t;
    fillSmallMembers(t);
    t.setFileName(dir.filePath(QStringLiteral("m.xml")));
    auto fileBytes = [&] {
        QFile f(t.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Writes the given bytes unless the array is null, then sets an old modification time.
    // QByteArray() therefore ages the file without changing it.
    auto age = [&](const QByteArray &bytes) {
        QFile f(t.fileName());
        if (!bytes.isNull()) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
        }
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    };
    QString error;
    // The first save gives the reference bytes for the cases without a table change.
    ASSERT_TRUE(Datapacket::save(t, &error)) << error.toStdString();
    const QByteArray first = fileBytes();
    ASSERT_EQ(first, Datapacket::serialize(t));

    struct Case
    {
        const char *what;
        std::function<void()> before;
        bool tableChanged;
    } cases[] = {
        {"nothing changed", [] {}, false},
        {"the file is old", [&] { age(QByteArray()); }, false},
        {"someone else wrote the file", [&] { age("kaputt"); }, false},
        {"same size, other bytes", [&] { age(QByteArray(first.size(), 'x')); }, false},
        {"the file is gone", [&] { QFile::remove(t.fileName()); }, false},
        {"a record changed",
         [&] {
             t.first();
             ASSERT_TRUE(t.edit());
             t.setString(u"Vorname", QStringLiteral("Zoe"));
             ASSERT_TRUE(t.post());
         },
         true},
        {"the key changed", [&] { t.setUniqueKey(-1); }, true},
    };
    // The cases run in order on the same table, so the two changes at the end carry over to the
    // final comparison.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // Five seconds of slack allow for file systems with coarse time stamps.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
        ASSERT_TRUE(Datapacket::save(t, &error)) << error.toStdString();
        EXPECT_GT(QFileInfo(t.fileName()).lastModified(), before); // written again, every time
        EXPECT_EQ(fileBytes(), Datapacket::serialize(t));
        if (!c.tableChanged) {
            EXPECT_EQ(Datapacket::serialize(t), first);
        }
        // Every save clears the modified flag.
        EXPECT_FALSE(t.isModified());
    }
    EXPECT_NE(fileBytes(), first);
}

TEST(Datapacket, AmountsAreWrittenAsTheMoneyTextOfTheFileFormat)
{
    // the writer's own formatting must give the same text as Money::toPacketText
    std::vector<qint64> amounts = {0,
                                   1,
                                   -1,
                                   5,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   -10000,
                                   12345,
                                   125000,
                                   -32500,
                                   99999999,
                                   999999999999999,
                                   -999999999999999,
                                   1000000000000000,
                                   -1000000000000000,
                                   123456789012345678,
                                   std::numeric_limits<qint64>::max(),
                                   std::numeric_limits<qint64>::min()};
    // Stopping below 1e18/13 keeps p * 13 under the qint64 maximum.
    for (qint64 p = 7; p < 1000000000000000000 / 13; p *= 13)
        amounts.push_back(p % 2 ? p : -p);
    Table t;
    t.setFields({FieldDef::currency(QStringLiteral("Betrag"))});
    std::vector<Row> rows;
    for (qint64 a : amounts)
        rows.push_back({Value::money(a)});
    t.setRows(std::move(rows));
    const QByteArray bytes = Datapacket::serialize(t);
    // The FIELD element carries attrname="Betrag", which does not contain Betrag=", so every hit
    // is a row value, found in row order.
    qsizetype at = 0;
    for (qint64 a : amounts) {
        SCOPED_TRACE(a);
        at = bytes.indexOf("Betrag=\"", at + 1);
        ASSERT_GE(at, 0);
        // The 8 characters of Betrag=" are skipped to reach the value's text.
        const qsizetype start = at + 8, end = bytes.indexOf('"', start);
        EXPECT_EQ(QString::fromLatin1(bytes.mid(start, end - start)), Money::toPacketText(a));
    }
}

namespace {

// Rows enough to fill many pieces of a file read piece by piece, with
// entities and umlauts, and `extra` put in after row `at`.
QByteArray manyRows(int count, int at = -1, const QByteArray &extra = QByteArray())
{
    // Row i has ID i and a Name with single-byte umlauts, an &amp; entity and the number 7 × i.
    QByteArray rows;
    for (int i = 1; i <= count; ++i) {
        rows += "<ROW ID=\"" + QByteArray::number(i) + "\" Name=\"M\xfcller &amp; S\xf6hne " +
            QByteArray::number(i * 7) + "\"/>";
        if (i == at)
            rows += extra;
    }
    return rows;
}

} // namespace

TEST(Datapacket, AFileReadPieceByPieceGivesWhatItsWholeBytesGive)
{
    // 40000 rows, spread over many of the pieces the streamed reader takes.
    const QByteArray rows = manyRows(40000); // about 1.7 MB
    const QByteArray logHead = kHead.left(kHead.indexOf("<PARAMS/>")) + "<PARAMS/></METADATA><ROWDATA>";
    const QByteArray utf8Head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + kHead.mid(39);
    QByteArray exact = kHead + rows + kTail;
    // Blanks after the head pad the file to exactly 2 MiB (1 << 21 bytes), so it ends where a
    // piece ends.
    exact.insert(kHead.size(), QByteArray((1 << 21) - exact.size(), ' ')); // ends on a piece's border
    ASSERT_EQ(exact.size(), 1 << 21);
    // inPieces: read without the whole bytes (else they are read for it)
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool inPieces;
    } cases[] = {
        {"plain rows", kHead + rows + kTail, true},
        {"ending exactly where a piece does", exact, true},
        {"text after the end", kHead + rows + kTail + "\n<!-- Ende -->\n", true},
        {"a row longer than the window",
         kHead + manyRows(20000, 10000, "<ROW ID=\"0\" Name=\"" + QByteArray(400 << 10, 'x') + "\"/>") + kTail, false},
        {"a change log near the start", logHead + manyRows(20000, 3, "<ROW RowState=\"2\" ID=\"3\"/>") + kTail, true},
        {"a change log far from the start", logHead + manyRows(20000, 19000, "<ROW RowState=\"2\" ID=\"9\"/>") + kTail,
         false},
        {"UTF-8", utf8Head + QString::fromLatin1(rows).toUtf8() + kTail, false},
        {"a wrong value far from the start", kHead + manyRows(20000, 15000, "<ROW ID=\"x\"/>") + kTail, false},
        {"cut off in a row", (kHead + rows).left(900000), false},
        {"cut off between rows", kHead + rows, false},
        {"a tag never closed", kHead + manyRows(20000, 15000, "<ROW ID=\"1\" ") + kTail, false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("t.xml"));
        writeBytes(path, c.bytes);
        DataPacket whole;
        QString problem;
        // The whole-bytes parse is the reference that the streamed read must match, in its result
        // and in its error text.
        const bool parsed = Datapacket::parseRecords(c.bytes, &whole, &problem);
        qint64 at = 0;
        // Hands out up to room bytes from the case's bytes at a time, moving at forward, and
        // returns 0 once everything has been handed out.
        const Datapacket::ReadPiece more = [&](char *to, qint64 room) {
            const qint64 n = std::min<qint64>(room, c.bytes.size() - at);
            std::memcpy(to, c.bytes.constData() + at, size_t(n));
            at += n;
            return n;
        };
        DataPacket pieces;
        // Only some cases are parsed piece by piece. The others are not, so Datapacket::read must
        // still give what the whole bytes give.
        EXPECT_EQ(Datapacket::parseStreamed(more, c.bytes.size(), &pieces) == Datapacket::Streamed::Parsed, c.inPieces)
            << c.name;

        Datapacket::ReadFile file = Datapacket::read(path, true);
        // read succeeds exactly when the whole-bytes parse does.
        ASSERT_EQ(file.ok, parsed) << c.name << ": " << file.error.toStdString();
        // The digest covers every byte in the file, whichever way the bytes were read.
        EXPECT_EQ(file.digest, FileDigest::ofBytes(c.bytes.constData(), c.bytes.size())) << c.name;
        EXPECT_EQ(file.digest, FileDigest::ofFile(path)) << c.name;
        if (!parsed) {
            // A failed read wraps the whole-bytes problem in a message naming the file.
            EXPECT_EQ(file.error,
                      QStringLiteral("Die Datei „%1“ ist keine gültige Tabellendatei: %2.")
                          .arg(QDir::toNativeSeparators(path), problem))
                << c.name;
            continue;
        }
        Table fromWhole, fromPieces;
        ASSERT_TRUE(Datapacket::apply(fromWhole, std::move(whole), &problem)) << c.name;
        ASSERT_TRUE(Datapacket::apply(fromPieces, std::move(file.packet), &problem)) << c.name;
        const QStringList expected = dump(fromWhole);
        // At least 19999 rows, so that two empty or short results cannot pass as equal.
        EXPECT_GE(expected.size(), 19999) << c.name;
        const QStringList got = dump(fromPieces);
        // the first row that differs, not all twenty thousand
        qsizetype first = 0;
        while (first < got.size() && first < expected.size() && got[first] == expected[first])
            ++first;
        EXPECT_TRUE(got.size() == expected.size() && first == got.size())
            << c.name << ": row " << first << " of " << got.size() << "/" << expected.size() << ": "
            << got.value(first).toStdString() << " instead of " << expected.value(first).toStdString();
    }
}

TEST(Datapacket, TheDigestDoesNotDependOnHowTheBytesCome)
{
    // 300000 bytes of varied content, with no run that repeats at a piece size.
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + i / 977);
    const QByteArray whole = FileDigest::ofBytes(bytes.constData(), bytes.size());
    // Piece sizes from a single byte up to one byte less than the whole, including sizes just
    // around 65536.
    for (int piece : {1, 4095, 65536, 65537, 131072, 299999}) {
        FileDigest::Hasher hasher;
        // The last piece takes what is left. With pieces of 65537, four full pieces cover 262148
        // bytes and the last takes 37852.
        for (int at = 0; at < bytes.size(); at += piece)
            hasher.add(bytes.constData() + at, std::min(piece, int(bytes.size()) - at));
        EXPECT_EQ(hasher.result(), whole) << piece;
    }
    // one byte changed anywhere changes it
    for (int at : {0, 65535, 65536, 299999}) {
        QByteArray other = bytes;
        other[at] = char(other[at] ^ 1);
        EXPECT_NE(FileDigest::ofBytes(other.constData(), other.size()), whole) << at;
    }
}
