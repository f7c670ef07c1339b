// The file writer reads the column storage directly: its bytes must not
// depend on how many rows there are, which fields are empty or which day a
// date is.
#include "core/Cp1252.h"
#include "core/Datapacket.h"

#include "TableFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Seven fields of five kinds, with two strings of different widths and two integers. Each test
// that writes and reads a table back gives both sides this same list, so their serialized bytes
// can be compared directly.
std::vector<FieldDef> mixedFields()
{
    return {FieldDef::integer(QStringLiteral("ID")),      FieldDef::string(QStringLiteral("Name"), 50),
            FieldDef::date(QStringLiteral("Tag")),        FieldDef::boolean(QStringLiteral("DTAUS")),
            FieldDef::currency(QStringLiteral("Betrag")), FieldDef::string(QStringLiteral("Bemerkung"), 255),
            FieldDef::integer(QStringLiteral("Nummer"))};
}

// The rows of a file, each "<ROW .../>" on its own.
QList<QByteArray> rowsOf(const QByteArray &file)
{
    // Collects each row element from "<ROW " up to and including the next "/>". For example, in
    // <ROW A="1"/><ROW B="2"/> the scan starts at 0, ends at 12 and resumes at 12. This works
    // because the writer writes '>' inside values as &gt;, so "/>" can't occur within an
    // attribute.
    QList<QByteArray> rows;
    qsizetype at = file.indexOf("<ROW ");
    while (at >= 0) {
        const qsizetype end = file.indexOf("/>", at) + 2;
        rows << file.mid(at, end - at);
        at = file.indexOf("<ROW ", end);
    }
    return rows;
}

} // namespace

// Serializes one big table and checks that sampled rows come out byte for byte as when each row is
// serialized alone. It then checks that parse, apply and serialize give the same file again.
TEST(DatapacketColumns, ALargeTableIsWrittenRowForRowAsEachRowAlone)
{
    // Rows well past one bitmap word and the first guess of the buffer, every
    // field empty somewhere, texts needing references.
    QRandomGenerator random(7);
    std::vector<Row> rows;
    // With 30000 rows, the stored columns grow far past 64 rows and 4096 rows, which are the
    // boundaries sampled in the index list below.
    const int count = 30000;
    for (int i = 0; i < count; ++i) {
        // Each field except ID is empty with a chance of one in five (bounded(5) is 0 for one
        // value out of 0..4), so empty fields land at scattered positions.
        auto maybe = [&](Value v) { return random.bounded(5) == 0 ? Value() : v; };
        // Holds &, <, > and quotes, which need references, plus ł and €, which lie outside
        // Latin-1. The row number makes every name different.
        const QString name = QString::fromUtf8("Müller & <Söhne> \"%1\" ł€").arg(i);
        // IDs run from -15000 to 14999. Dates lie up to 119999 days after 1800-01-01. Amounts lie
        // in [-10^12, 10^12). The second text has i % 97 characters, so it is an empty string at
        // every multiple of 97 unless maybe already emptied it.
        rows.push_back({Value::integer(i - count / 2), maybe(Value::text(name)),
                        maybe(Value::date(QDate(1800, 1, 1).addDays(random.bounded(120000)))),
                        maybe(Value::boolean(i % 3 == 0)),
                        maybe(Value::money(qint64(random.generate64() % 2000000000000) - 1000000000000)),
                        maybe(Value::text(QString(i % 97, QLatin1Char('x')))), maybe(Value::integer(i * 7))});
    }
    Table big;
    big.setFields(mixedFields());
    big.setRows(rows);
    const QByteArray bytes = Datapacket::serialize(big);
    const QList<QByteArray> written = rowsOf(bytes);
    ASSERT_EQ(written.size(), count);
    // 63/64/65 and 127/128 sit on either side of 64-row words, 4095/4096 on the 4096 mark, and the
    // last two indices at the end of the table.
    for (int i : {0, 1, 63, 64, 65, 127, 128, 4095, 4096, 17000, count - 2, count - 1}) {
        SCOPED_TRACE(i);
        Table one;
        one.setFields(mixedFields());
        one.setRows({rows[size_t(i)]});
        const QList<QByteArray> alone = rowsOf(Datapacket::serialize(one));
        ASSERT_EQ(alone.size(), 1);
        EXPECT_EQ(written[i], alone[0]);
    }

    // and it reads back to the same bytes
    DataPacket packet;
    QString problem;
    // The whole file must parse and apply cleanly, and writing it again must reproduce every byte.
    ASSERT_TRUE(Datapacket::parse(bytes, &packet, &problem)) << problem.toStdString();
    Table back;
    back.setFields(mixedFields());
    ASSERT_TRUE(Datapacket::apply(back, std::move(packet), &problem)) << problem.toStdString();
    EXPECT_EQ(Datapacket::serialize(back), bytes);
}

// Each date must be written as the year, then the month padded to two digits, then the day padded
// to two digits, whatever its era. This must also hold when the same day is written again later.
TEST(DatapacketColumns, DatesAreWrittenAsYearMonthDayAcrossTheCalendar)
{
    // Covers year 1, leap days in years 4, 400, 1600 and 2000, the non-leap century years 100,
    // 1700 and 1900, the two days around the 1582 calendar switch, and years below 1 and above
    // 9999.
    std::vector<QDate> days = {QDate(1, 1, 1),     QDate(1, 12, 31),    QDate(4, 2, 29),     QDate(99, 3, 1),
                               QDate(100, 2, 28),  QDate(400, 2, 29),   QDate(1582, 10, 4),  QDate(1582, 10, 15),
                               QDate(1600, 2, 29), QDate(1700, 3, 1),   QDate(1900, 2, 28),  QDate(1970, 1, 1),
                               QDate(2000, 2, 29), QDate(2024, 12, 31), QDate(9999, 12, 31), QDate(-1, 12, 31),
                               QDate(-4713, 1, 2), QDate(10000, 1, 1),  QDate(12345, 6, 7)};
    // A 13-day step from 1899-12-01 to 2101-02-28 lands on every day of the month and every month
    // end in turn.
    for (QDate d = QDate(1899, 12, 1); d < QDate(2101, 3, 1); d = d.addDays(13))
        days.push_back(d);
    // every day again: the writer keeps the texts of days it has written
    const size_t once = days.size();
    // Appends the whole list a second time. The second half of the rows is then written from the
    // days the writer has already formatted, and it must give the same text.
    for (size_t i = 0; i < once; ++i)
        days.push_back(days[i]);
    Table t;
    t.setFields({FieldDef::date(QStringLiteral("Tag"))});
    std::vector<Row> rows;
    for (const QDate &d : days)
        rows.push_back({Value::date(d)});
    t.setRows(std::move(rows));
    const QList<QByteArray> written = rowsOf(Datapacket::serialize(t));
    ASSERT_EQ(written.size(), qsizetype(days.size()));
    for (size_t i = 0; i < days.size(); ++i) {
        const QDate &d = days[i];
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        // Inside years 1 to 9999, QDate's yyyyMMdd format is the expected text. Outside that
        // range, the padded pieces are joined and nothing is cut: QDate(10000, 1, 1) is expected
        // as 100000101.
        const QByteArray text = d.year() >= 1 && d.year() <= 9999
            ? d.toString(QStringLiteral("yyyyMMdd")).toLatin1()
            : QByteArray::number(d.year()).rightJustified(4, '0') +
                QByteArray::number(d.month()).rightJustified(2, '0') +
                QByteArray::number(d.day()).rightJustified(2, '0');
        EXPECT_EQ(written[qsizetype(i)], "<ROW Tag=\"" + text + "\"/>");
    }
}

// Reads one date attribute at a time through parse and apply, and compares the result with the
// QDate it came from. Texts that name no real day must be refused with the field's message.
TEST(DatapacketColumns, DatesAreReadAsQDateHasThemAndImpossibleDaysRefused)
{
    // A minimal packet with one date field named Tag. Each case appends a single row and the
    // closing tags.
    const QByteArray head = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                            "<FIELD attrname=\"Tag\" fieldtype=\"date\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";
    // Returns false with problem filled in by whichever of parse or apply refuses first. On
    // success, it takes field 0 of the first stored row.
    auto read = [&](const QByteArray &text, QDate *day, QString *problem) {
        DataPacket packet;
        if (!Datapacket::parse(head + "<ROW Tag=\"" + text + "\"/></ROWDATA></DATAPACKET>", &packet, problem))
            return false;
        Table t;
        t.setFields({FieldDef::date(QStringLiteral("Tag"))});
        if (!Datapacket::apply(t, std::move(packet), problem))
            return false;
        *day = t.slotValue(t.storedSlot(0), 0).toDate();
        return true;
    };
    std::vector<QDate> days = {QDate(1, 1, 1),     QDate(4, 2, 29),     QDate(100, 2, 28),  QDate(400, 2, 29),
                               QDate(1582, 10, 4), QDate(1582, 10, 15), QDate(1600, 2, 29), QDate(1900, 2, 28),
                               QDate(2000, 2, 29), QDate(9999, 12, 31)};
    // A 29-day step over 1899 to 2101 shifts the day of the month on each step, so month ends and
    // leap days are reached at various positions.
    for (QDate d = QDate(1899, 12, 1); d < QDate(2101, 3, 1); d = d.addDays(29))
        days.push_back(d);
    for (const QDate &d : days) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        QDate got;
        QString problem;
        ASSERT_TRUE(read(d.toString(QStringLiteral("yyyyMMdd")).toLatin1(), &got, &problem)) << problem.toStdString();
        EXPECT_EQ(got, d);
    }
    // Year 0, February 29 in the non-leap years 1900 and 2023, month 13, month 0, April 31, day 0,
    // a seven-digit text and a dashed ISO text.
    for (const char *impossible : {"00000101", "19000229", "20230229", "20231301", "20230001", "20230431", "20230100",
                                   "2023013", "2023-01-01"}) {
        SCOPED_TRACE(impossible);
        QDate got;
        QString problem;
        EXPECT_FALSE(read(impossible, &got, &problem));
        // The refusal must carry this phrase from the date field's error, whichever step produced
        // it.
        EXPECT_TRUE(problem.contains(QStringLiteral("passt nicht zum Feld"))) << problem.toStdString();
    }
}

// Writes a file of more than 4 MiB twice, once with an extra-long first row and once with a short
// first row among long ones. Both must read back to the table that was written.
TEST(DatapacketColumns, ALargeFileReadsBackWholeWhateverItsFirstRowIsLike)
{
    // Files past a few megabytes are read into their own mapped memory and
    // their columns sized from the first row: a first row far longer or far
    // shorter than the rest must change nothing.
    QTemporaryDir dir;
    for (const bool longFirst : {true, false}) {
        SCOPED_TRACE(longFirst);
        std::vector<Row> rows;
        const int count = 60000;
        for (int i = 0; i < count; ++i) {
            // With longFirst set, only row 0 is wide. Without it, every row except row 0 is wide.
            // For example, i = 0 gives (true == false), so row 0 is short.
            const bool wide = (i == 0) == longFirst;
            rows.push_back({Value::integer(i), Value::text(QString::fromUtf8("Jöhstadt %1").arg(i)),
                            Value::date(QDate(2020, 1, 1).addDays(i % 900)), Value::boolean(i % 2 == 0),
                            Value::money(qint64(i) * 12345), Value::text(QString(wide ? 250 : 3, QLatin1Char('y'))),
                            Value()});
        }
        Table big;
        big.setFields(mixedFields());
        big.setRows(rows);
        const QString path = dir.filePath(QStringLiteral("gross.xml"));
        QString error;
        ASSERT_TRUE(Datapacket::writeFile(big, path, &error)) << error.toStdString();
        // 4 << 20 is 4194304 bytes. The file has to pass this size for the reader to take its
        // large-file path.
        ASSERT_GT(QFileInfo(path).size(), 4 << 20);

        Datapacket::ReadFile read = Datapacket::read(path, true);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        // The digest returned with the read result must match a digest computed over the file on
        // its own.
        EXPECT_EQ(read.digest, FileDigest::ofFile(path));
        Table back;
        back.setFields(mixedFields());
        ASSERT_TRUE(Datapacket::take(back, std::move(read), &error)) << error.toStdString();
        EXPECT_EQ(back.storedRowCount(), count);
        EXPECT_EQ(Datapacket::serialize(back), Datapacket::serialize(big));
    }
}

// Places each special character at every offset from 0 to 17 in front of fixed text. Both the
// written rows and the texts read back must match character for character.
TEST(DatapacketColumns, TextsAreEscapedTheSameWhereverTheirSpecialCharactersFall)
{
    // The writer copies plain characters eight at a time: a character that
    // needs a reference or another byte must be found at every place in a
    // block and across block ends.
    const auto expected = [](const QString &text) {
        QByteArray out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                out += "&apos;";
                continue;
            case '\r':
                out += "&#013;";
                continue;
            case '\n':
                out += "&#010;";
                continue;
            case '\t':
                out += "&#009;";
                continue;
            case '\\':
                out += "&#092;";
                continue;
            default:
                break;
            }
            // A valid surrogate pair becomes one decimal reference of its code point: the emoji
            // (U+1F600) gives &#128512;, and both halves are consumed.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += "&#" + QByteArray::number(QChar::surrogateToUcs4(c, text.at(i + 1).unicode())) + ';';
                ++i;
            } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
                out += char(c);
            } else if (const int b = Cp1252::byteFor(c); b >= 0) {
                out += char(b);
            } else {
                out += "&#" + QByteArray::number(uint(c)) + ';';
            }
        }
        return out;
    };
    const QString specials[] = {
        QStringLiteral("&"),    QStringLiteral("<"),    QStringLiteral(">"),    QStringLiteral("\""),
        QStringLiteral("'"),    QStringLiteral("\\"),   QStringLiteral("\r"),   QStringLiteral("\n"),
        QStringLiteral("\t"),   QStringLiteral("\x01"), QStringLiteral("\x7f"), QString::fromUtf8("ä"),
        QString::fromUtf8("€"), QString::fromUtf8("ł"), QString::fromUtf8("😀"), QString(QChar(0xD800))};
    std::vector<Row> rows;
    QStringList texts;
    for (const QString &special : specials) {
        // Offsets 0 to 17 put the special character in every slot of the first two 8-character
        // blocks, and on either side of the 8 and 16 marks.
        for (int at = 0; at <= 17; ++at) {
            const QString text = QString(at, QLatin1Char('a')) + special + QStringLiteral("Vereinsheim 1921");
            texts << text;
            // The ID equals the row's index, so the expected row text can be rebuilt from the loop
            // counter alone.
            rows.push_back({Value::integer(int(rows.size())), Value::text(text)});
        }
    }
    Table t;
    t.setFields({FieldDef::integer(QStringLiteral("ID")), FieldDef::string(QStringLiteral("Name"), 255)});
    t.setRows(rows);
    const QList<QByteArray> written = rowsOf(Datapacket::serialize(t));
    ASSERT_EQ(written.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(written[i], "<ROW ID=\"" + QByteArray::number(i) + "\" Name=\"" + expected(texts[i]) + "\"/>");
    }

    // and the reader, which widens sixteen bytes at a time, finds them back
    // wherever they fall (a lone half of a pair stays a reference)
    Table back;
    back.setFields(t.fields());
    QString error;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    ASSERT_TRUE(Datapacket::writeFile(t, path, &error)) << error.toStdString();
    ASSERT_TRUE(Datapacket::readFile(back, path, &error)) << error.toStdString();
    ASSERT_EQ(back.storedRowCount(), int(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        const QString got = back.slotValue(back.storedSlot(int(i)), 1).toText();
        // A lone high surrogate doesn't come back as a character. The read text holds the
        // reference literally instead.
        if (texts[i].contains(QChar(0xD800)))
            EXPECT_TRUE(got.contains(QStringLiteral("&#55296;")));
        else
            EXPECT_EQ(got, texts[i]);
    }
}

// Saves the table once, then applies a chain of changes and saves after each one. Every saved file
// must equal a full serialization. The count of rows copied from the previous file must equal
// stored rows minus the rows the case expects to be written anew.
TEST(DatapacketColumns, ASaveCopiesTheRowsNotStoredIntoSinceTheLastWriteAndGivesTheWholeBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    QRandomGenerator random(11);
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({Value::integer(i), Value::text(QStringLiteral("Name %1 & \"Söhne\"").arg(i)),
                        Value::date(QDate(1990, 1, 1).addDays(random.bounded(12000))), Value::boolean(i % 2 == 0),
                        Value::money(i * 12345), i % 7 ? Value() : Value::text(QString(i % 40, QLatin1Char('y'))),
                        Value::integer(i * 3)});
    Table t;
    t.setFields(mixedFields());
    t.setUniqueKey(0);
    t.setRows(rows);
    t.setFileName(path);
    QString error;
    ASSERT_TRUE(Datapacket::save(t, &error)) << error.toStdString();
    // The first save has no earlier file to copy from, so every row is serialized.
    ASSERT_EQ(t.writtenFile().copiedRows, 0);

    // A failed ASSERT here only leaves the lambda. The case that called it then goes on to save.
    auto editAt = [&](int viewPos, const char *field, const Value &v) {
        ASSERT_TRUE(t.moveTo(viewPos));
        ASSERT_TRUE(t.edit());
        ASSERT_TRUE(t.setValue(QString::fromLatin1(field), v));
        ASSERT_TRUE(t.post());
    };
    // Gives an empty array when the file can't be opened, so a missing file shows up as a byte
    // mismatch.
    auto fileBytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    TableSnapshot snapshot;
    struct Case
    {
        const char *what;
        std::function<void()> change;
        // -1 means the save is expected to copy no rows at all.
        int writtenAnew; // rows serialized rather than copied
    } cases[] = {
        {"one text with references", [&] { editAt(5, "Name", Value::text(QStringLiteral("A&B <\"x\"> ł"))); }, 1},
        {"the first and the last row",
         [&] {
             editAt(0, "Betrag", Value::money(-1));
             editAt(t.recordCount() - 1, "Tag", Value::date(QDate(2026, 12, 13)));
         },
         2},
        {"a field emptied", [&] { editAt(17, "Bemerkung", Value()); }, 1},
        {"a row deleted",
         [&] {
             // Deleting a row serializes nothing new, so every remaining stored row is expected to
             // be copied.
             ASSERT_TRUE(t.moveTo(40));
             ASSERT_TRUE(t.deleteRecord());
         },
         0},
        {"a row added",
         [&] {
             ASSERT_TRUE(t.append());
             ASSERT_TRUE(t.setValue(u"ID", Value::integer(1000)));
             ASSERT_TRUE(t.setValue(u"Name", Value::text(QStringLiteral("Neu"))));
             ASSERT_TRUE(t.post());
         },
         1},
        {"texts replaced until they are compacted",
         [&] {
             // Forty 240-character replacements of the same field still leave only one row to be
             // written anew.
             for (int k = 0; k < 40; ++k)
                 editAt(9, "Bemerkung", Value::text(QString(240, QChar(u'a' + k % 26))));
         },
         1},
        {"a write that failed in between",
         [&] {
             editAt(3, "Nummer", Value::integer(-7));
             // A directory that doesn't exist makes this save fail. Marking the table as holding
             // the file again keeps the rows changed before and after that failure (rows 3 and 4)
             // as the only two written anew.
             t.setFileName(dir.filePath(QStringLiteral("fehlt/t.xml")));
             QString e;
             ASSERT_FALSE(Datapacket::save(t, &e));
             t.setFileName(path);
             t.setHoldsFile(true); // still the rows of that file
             editAt(4, "Nummer", Value::integer(-8));
         },
         2},
        {"the table's head changed", [&] { t.setDefaultOrder({1}); }, -1},
        {"a snapshot taken and another row changed",
         [&] {
             // The snapshot is taken here and restored by the next case, which expects nothing to
             // be copied.
             snapshot = t.snapshot();
             editAt(2, "DTAUS", Value::boolean(false));
         },
         1},
        {"the snapshot restored", [&] { t.restore(snapshot); }, -1},
        {"the file overwritten in place, its stamp put back",
         [&] {
             editAt(7, "Name", Value::text(QStringLiteral("y")));
             // The test fills the file with spaces of the same size and then restores its
             // modification time. The stamp then matches while the bytes don't, and the save is
             // still expected to copy nothing.
             const FileStamp stamp = t.writtenFile().stamp;
             {
                 QFile f(path);
                 ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                 f.write(QByteArray(f.size(), ' '));
             }
             // The access time is left alone. The modification time is split from nanoseconds into
             // seconds and a remainder, so 5000000007 ns becomes 5 s and 7 ns.
             const timespec times[2] = {{0, UTIME_OMIT},
                                        {time_t(stamp.modifiedNs / 1000000000), long(stamp.modifiedNs % 1000000000)}};
             ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
             ASSERT_EQ(FileStamp::of(path), stamp);
         },
         -1},
        {"the file replaced by another program",
         [&] {
             editAt(6, "Name", Value::text(QStringLiteral("x")));
             QFile::remove(path);
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // fileBytes reads the file that was just created and is still empty, so 1000 spaces
             // are written.
             f.write(QByteArray(fileBytes().size() + 1000, ' '));
         },
         -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(Datapacket::save(t, &error)) << error.toStdString();
        // Whatever was copied, the file on disk must equal a full serialization of the table.
        EXPECT_EQ(fileBytes(), Datapacket::serialize(t));
        const int stored = t.storedRowCount();
        // For example, after the first case 300 rows are stored and 1 is written anew, so 299 rows
        // must have been copied.
        EXPECT_EQ(t.writtenFile().copiedRows, c.writtenAnew < 0 ? 0 : stored - c.writtenAnew);
    }
    // and it reads back as it stands
    Table back;
    back.setFields(mixedFields());
    ASSERT_TRUE(Datapacket::readFile(back, path, &error)) << error.toStdString();
    // Only the row elements are compared here.
    EXPECT_EQ(rowsOf(Datapacket::serialize(back)), rowsOf(Datapacket::serialize(t)));
}
