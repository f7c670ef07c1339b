// The export writers: CSV, TXT and HTML of members and bookings compared byte
// for byte, quoting and escaping, and files written whole or not at all.
#include "ClubFixture.h"
#include "Printers.h"
#include "core/Cp1252.h"
#include "core/MemberColumns.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "exchange/DelimitedWriter.h"
#include "exchange/ExportChoices.h"
#include "exchange/ExportFields.h"
#include "exchange/ExportFile.h"
#include "exchange/ExportRun.h"
#include "exchange/HtmlWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {

using Format = ExportChoices::Format;
using Separator = ExportChoices::Separator;
using Qualifier = ExportChoices::Qualifier;

// Expected texts are written in UTF-8 in the source and converted here to the Windows-1252 bytes
// an export file holds.
QByteArray cp1252(const char *utf8)
{
    return Cp1252::encode(QString::fromUtf8(utf8));
}

// An unreadable file yields "<missing>", so a comparison shows a readable value instead of
// matching an empty expectation.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An ASSERT failing inside a void helper only leaves the helper; the calling test keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The defaults are the CSV settings: comma, double quote and a title line.
ExportChoices choicesOf(Format format, Separator s = Separator::Komma, Qualifier q = Qualifier::Doppelt,
                        bool title = true)
{
    ExportChoices c;
    c.setFormat(format);
    c.setSeparator(s);
    c.setQualifier(q);
    c.titleLine = title;
    return c;
}

// This fixed start of every HTML export ends with the opening of the title row. HTML expectations
// are built by prepending it.
const char kHtmlHead[] = "<HTML><HEAD><TITLE>Exportierte Mitglieder</TITLE>\r\n"
                         "<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></HEAD>\r\n"
                         "<BODY>\r\n"
                         "<TABLE Border=\"1\" CellPadding=\"1\" CellSpacing=\"1\">\r\n"
                         "<TR>\r\n";

class ExportTest : public ::testing::Test, protected ClubData
{
protected:
    // The fixed clock keeps year-dependent fields stable, such as whether the current contribution
    // is paid.
    ExportTest() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(10, 0))) {}

    Table &members() { return *dm.ClientDataSet1; }
    Table &bookings() { return *dm.ClientDataSet5; }

    // The birth date is set only when valid, so an omitted date stays null and exports as an empty
    // cell.
    void addMember(const QString &vorname, const QString &nachname, const QDate &geburt = QDate())
    {
        ASSERT_TRUE(members().insert());
        members().setString(u"Vorname", vorname);
        members().setString(u"Nachname", nachname);
        if (geburt.isValid())
            members().setDate(u"Geburtsdatum", geburt);
        ASSERT_TRUE(members().post());
    }

    // A payment in 2022, the fixture's year, makes field 27 read "Wahr" for that member.
    void addPayment(int member)
    {
        Table &p = *dm.ClientDataBetrag2;
        ASSERT_TRUE(p.append());
        p.setInteger(u"Mitgliedsnummer", member);
        p.setInteger(u"Jahr", 2022);
        p.setInteger(u"Monat", 8);
        p.setInteger(u"Quartal", 3);
        ASSERT_TRUE(p.post());
    }

    // Every one of the eight exported booking fields is set, so each column of the expected file
    // has a value.
    void addBooking(int number, const QDate &date, const char *party, const char *text, const char *marker,
                    qint64 amount, const char *category, const char *account)
    {
        Table &b = bookings();
        ASSERT_TRUE(b.append());
        b.setInteger(u"Buchungsnummer", number);
        b.setDate(u"Datum", date);
        b.setString(u"Empfaenger/Absender", QString::fromUtf8(party));
        b.setString(u"Buchungstext", QString::fromUtf8(text));
        b.setString(u"SollHaben", QString::fromUtf8(marker));
        b.setMoney(u"Betrag", amount);
        b.setString(u"Kategorie", QString::fromUtf8(category));
        b.setString(u"Bestandskonto", QString::fromUtf8(account));
        ASSERT_TRUE(b.post());
    }

    // The member fields by their numbers in the window (1 to 27).
    std::vector<ExportField> memberFields(const std::vector<int> &numbers)
    {
        // Field numbers are 1-based, as in the window, hence n - 1.
        const std::vector<ExportField> all = ExportFields::members(columns);
        std::vector<ExportField> out;
        for (int n : numbers)
            out.push_back(all[size_t(n - 1)]);
        return out;
    }

    // Exports the member table's current view into a file and returns its bytes.
    QByteArray exportMembers(const std::vector<int> &numbers, const ExportChoices &choices)
    {
        // The suffix comes from the format, and every call reuses the same path, so each export
        // overwrites the one before.
        const QString path = files.filePath(QStringLiteral("export.") + ExportChoices::defaultSuffix(choices.format()));
        QString error;
        // EXPECT rather than ASSERT, because the helper returns a value. A failed export still
        // lets readFile show what is on disk.
        EXPECT_TRUE(ExportRun::writeCurrentView(path, members(), memberFields(numbers), choices, &error))
            << error.toStdString();
        return readFile(path);
    }

    MemberColumns columns;
    QTemporaryDir files;
};

class MemberExport : public ExportTest
{
protected:
    // Insertion order gives IDs 1 and 2. Only member 1 has a birth date and a payment.
    void SetUp() override
    {
        addMember(QStringLiteral("Anna"), QStringLiteral("Müller"), QDate(1990, 2, 1));
        addMember(QStringLiteral("Bernd"), QStringLiteral("Schmidt"));
        addPayment(1);
    }
};

} // namespace

// Every record line, and the title line, ends with the separator before CRLF.
TEST_F(MemberExport, SmallExportsMatchByteForByte)
{
    struct Case
    {
        const char *name;
        std::vector<int> fields;
        ExportChoices choices;
        const char *filter; // null: no filter
        const char *expected;
    };
    const Case cases[] = {
        {"CSV with fields 1, 3, 4 and title line",
         {1, 3, 4},
         choicesOf(Format::Csv),
         nullptr,
         "\"ID\",\"Vorname\",\"Nachname\",\r\n1,\"Anna\",\"Müller\",\r\n2,\"Bernd\",\"Schmidt\",\r\n"},
        {"TXT with semicolon and no qualifier",
         {1, 3, 4},
         choicesOf(Format::Txt, Separator::Semikolon, Qualifier::Keine),
         nullptr,
         "ID;Vorname;Nachname;\r\n1;Anna;Müller;\r\n2;Bernd;Schmidt;\r\n"},
        {"TXT with tabulator and apostrophes",
         {1, 3},
         choicesOf(Format::Txt, Separator::Tabulator, Qualifier::Einfach),
         nullptr,
         "'ID'\t'Vorname'\t\r\n1\t'Anna'\t\r\n2\t'Bernd'\t\r\n"},
        {"CSV keeps comma and double quotes whatever was asked",
         {1, 3},
         choicesOf(Format::Csv, Separator::Semikolon, Qualifier::Keine),
         nullptr,
         "\"ID\",\"Vorname\",\r\n1,\"Anna\",\r\n2,\"Bernd\",\r\n"},
        {"an empty birth date",
         {1, 13},
         choicesOf(Format::Csv),
         nullptr,
         "\"ID\",\"Geburtsdatum\",\r\n1,\"01.02.1990\",\r\n2,\"\",\r\n"},
        {"paid this year as Wahr or Falsch, no title line",
         {1, 27},
         choicesOf(Format::Csv, {}, {}, false),
         nullptr,
         "1,\"Wahr\",\r\n2,\"Falsch\",\r\n"},
        {"only the filtered members",
         {1, 4},
         choicesOf(Format::Csv),
         "Nachname = 'schmidt'",
         "\"ID\",\"Nachname\",\r\n2,\"Schmidt\",\r\n"},
        {"an empty selection: the title line only",
         {1, 4},
         choicesOf(Format::Csv),
         "ID = 99",
         "\"ID\",\"Nachname\",\r\n"},
        {"no field ticked: empty lines", {}, choicesOf(Format::Csv), nullptr, "\r\n\r\n\r\n"},
        {"the captions of the title line",
         {5, 9, 12, 14, 26, 27},
         choicesOf(Format::Txt, Separator::Semikolon, Qualifier::Keine),
         "ID = 99",
         "Straße;Telefon 1;e-Mail;Eintrittsdatum;Jubiläum;Beitrag akt. bez.;\r\n"},
        {"HTML without title row starts with an empty row",
         {3, 13},
         choicesOf(Format::Html, {}, {}, false),
         nullptr,
         "</TR>\r\n<TR>\r\n<td>Anna</td><td>01.02.1990</td></TR>\r\n<TR>\r\n<td>Bernd</td><td></td></TR>\r\n"
         "</Table></BODY></HTML>\r\n"},
        {"HTML of an empty selection: the frame and the title row",
         {1, 5},
         choicesOf(Format::Html),
         "ID = 99",
         "<th>ID</th>\r\n<th>Straße</th>\r\n</TR>\r\n</Table></BODY></HTML>\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The filter compares case-insensitively, so 'schmidt' matches the stored name.
        if (c.filter) {
            members().setFilterCaseInsensitive(true);
            ASSERT_TRUE(members().setFilter(QString::fromUtf8(c.filter)));
        }
        // Filtering is switched off for cases without a filter; otherwise the previous case's
        // filter would still narrow the view.
        members().setFiltered(c.filter != nullptr);
        QByteArray expected = cp1252(c.expected);
        // With no field ticked, each of the three lines (title and two records) is just CRLF.
        if (c.choices.format() == Format::Html)
            expected.prepend(kHtmlHead);
        EXPECT_EQ(exportMembers(c.fields, c.choices), expected);
    }
}

TEST_F(MemberExport, FollowsTheOrderOfTheMemberTable)
{
    // Member 2 renamed to "Ähle" is exported first. The order follows the table's Vorname index,
    // which places Ä among the A's, not the ID order.
    members().setIndexFieldNames(QStringLiteral("Vorname"));
    ASSERT_TRUE(members().locate(QStringLiteral("ID"), {Value::integer(2)}));
    ASSERT_TRUE(members().edit());
    members().setString(u"Vorname", QStringLiteral("Ähle"));
    ASSERT_TRUE(members().post());
    // the cursor stays where the user left it
    const int current = members().currentSlot();
    EXPECT_EQ(exportMembers({1, 3}, choicesOf(Format::Csv, {}, {}, false)), cp1252("2,\"Ähle\",\r\n1,\"Anna\",\r\n"));
    EXPECT_EQ(members().currentSlot(), current);
}

TEST_F(MemberExport, ARenamedFreeFieldShowsItsLabelOnTheBoxAndInTheTitleLine)
{
    // Labels apply to the four free fields in order. An empty label keeps the default name, so
    // only fields 22 and 25 are renamed.
    columns.setLabels({QStringLiteral("Abteilung"), QString(), QString(), QStringLiteral("Trikot & Größe")});
    const std::vector<ExportField> fields = ExportFields::members(columns);
    EXPECT_EQ(fields[21].box, QStringLiteral("Abteilung"));
    EXPECT_EQ(fields[21].caption, QStringLiteral("Abteilung"));
    EXPECT_EQ(fields[22].box, QStringLiteral("Sonstiges 2"));
    EXPECT_TRUE(
        exportMembers({22, 25}, choicesOf(Format::Csv)).startsWith(cp1252("\"Abteilung\",\"Trikot & Größe\",\r\n")));
    // the label is escaped in HTML like any caption
    EXPECT_TRUE(exportMembers({25}, choicesOf(Format::Html))
                    .contains("<th>Trikot &amp; Gr\xF6\xDF"
                              "e</th>"));
}

// A qualifier inside a value is doubled. The other quote character and embedded line breaks stay
// inside the qualified cell unchanged.
TEST_F(MemberExport, AQualifierInsideAValueIsDoubledSoTheValueReadsBackAsOneCell)
{
    ASSERT_TRUE(members().locate(QStringLiteral("ID"), {Value::integer(1)}));
    ASSERT_TRUE(members().edit());
    members().setString(u"Nachname", QStringLiteral("Sagt \"Hallo\", ja"));
    members().setString(u"Vorname", QStringLiteral("O'Brien"));
    members().setString(u"Ort", QStringLiteral("Zeile 1\r\nZeile 2"));
    ASSERT_TRUE(members().post());
    members().setFilter(QStringLiteral("ID = 1"));
    members().setFiltered(true);

    EXPECT_EQ(exportMembers({1, 3, 4, 8}, choicesOf(Format::Csv, {}, {}, false)),
              cp1252("1,\"O'Brien\",\"Sagt \"\"Hallo\"\", ja\",\"Zeile 1\r\nZeile 2\",\r\n"));
    // With the apostrophe as qualifier it is the apostrophe that is doubled, while double quotes
    // stay single.
    EXPECT_EQ(exportMembers({1, 3, 4}, choicesOf(Format::Txt, Separator::Semikolon, Qualifier::Einfach, false)),
              cp1252("1;'O''Brien';'Sagt \"Hallo\", ja';\r\n"));
    // without a qualifier values stay as they are
    EXPECT_EQ(exportMembers({1, 3, 4}, choicesOf(Format::Txt, Separator::Komma, Qualifier::Keine, false)),
              cp1252("1,O'Brien,Sagt \"Hallo\", ja,\r\n"));
}

// <, >, & and " become entities. Latin-1 letters are written as single bytes (ü as \xFC). The euro
// sign and characters outside the code page become decimal references.
TEST_F(MemberExport, HtmlEscapesValuesSoAPublishedListCannotBeBrokenOrInjected)
{
    ASSERT_TRUE(members().locate(QStringLiteral("ID"), {Value::integer(1)}));
    ASSERT_TRUE(members().edit());
    members().setString(u"Vorname", QStringLiteral("<script>alert(\"x\")</script>"));
    members().setString(u"Nachname", QStringLiteral("Müller & Söhne €"));
    members().setString(u"Ort", QStringLiteral("Łódź"));
    ASSERT_TRUE(members().post());
    members().setFilter(QStringLiteral("ID = 1"));
    members().setFiltered(true);

    const QByteArray html = exportMembers({3, 4, 8}, choicesOf(Format::Html, {}, {}, false));
    EXPECT_TRUE(html.endsWith("<TR>\r\n<td>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</td>"
                              "<td>M\xFCller &amp; S\xF6hne &#8364;</td><td>&#321;\xF3"
                              "d&#378;</td></TR>\r\n"
                              "</Table></BODY></HTML>\r\n"))
        << html.toStdString();
    // A character beyond U+FFFF becomes one reference for the whole code point, not two for its
    // surrogates.
    EXPECT_EQ(HtmlWriter::escape(u"a\U0001F600b"), QStringLiteral("a&#128512;b"));
}

TEST_F(MemberExport, ACharacterWindows1252LacksIsNamedAndNothingIsWritten)
{
    ASSERT_TRUE(members().locate(QStringLiteral("ID"), {Value::integer(2)}));
    ASSERT_TRUE(members().edit());
    members().setString(u"Nachname", QStringLiteral("Łukasiewicz"));
    ASSERT_TRUE(members().post());

    const QString path = files.filePath(QStringLiteral("mitglieder.csv"));
    writeFile(path, "alte Liste");
    QString error;
    // A text export containing a character outside Windows-1252 fails before touching the file.
    // The error names the file, the character, the record and the field.
    EXPECT_FALSE(ExportRun::writeCurrentView(path, members(), memberFields({1, 4}), choicesOf(Format::Csv), &error));
    EXPECT_EQ(error,
              QStringLiteral("Die Datei „%1“ wurde nicht geschrieben: Das Zeichen „Ł“ (Datensatz 2, Feld Nachname) "
                             "gibt es im Zeichensatz Windows-1252 der Textdatei nicht. Bitte den Wert ändern "
                             "oder als HTML oder Excel exportieren.")
                  .arg(QDir::toNativeSeparators(path)));
    // The old content survives and the folder holds no other file, so nothing half-written was
    // left beside it.
    EXPECT_EQ(readFile(path), QByteArray("alte Liste"));
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList{QStringLiteral("mitglieder.csv")});
}

// Booking amounts use the plain form: two decimals, a comma and no "€". -5 ten-thousandths rounds
// to "0,00".
TEST_F(ExportTest, BookingsExportTheirEightFieldsWithPlainAmounts)
{
    addBooking(7, QDate(2022, 4, 3), "Stadtwerke", "Strom", "A", 12345000, "Energie", "Girokonto");
    addBooking(8, QDate(2022, 4, 5), "Müller", "Beitragszahlung 2 - 2022", "E", 125000, "Beiträge", "Kasse");
    addBooking(9, QDate(2022, 4, 6), "Bank", "Zinsen", "E", -5, "Zinsen", "Girokonto");
    const QString path = files.filePath(QStringLiteral("buchungen.csv"));
    QString error;
    ASSERT_TRUE(ExportRun::writeCurrentView(path, bookings(), ExportFields::bookings(), choicesOf(Format::Csv), &error))
        << error.toStdString();
    EXPECT_EQ(
        readFile(path),
        cp1252("\"Nr.\",\"Datum\",\"Empfänger/Absender\",\"Buchungstext\",\"E/"
               "A\",\"Betrag\",\"Kategorie\",\"Bestandskonto\",\r\n"
               "7,\"03.04.2022\",\"Stadtwerke\",\"Strom\",\"A\",\"1234,50\",\"Energie\",\"Girokonto\",\r\n"
               "8,\"05.04.2022\",\"Müller\",\"Beitragszahlung 2 - 2022\",\"E\",\"12,50\",\"Beiträge\",\"Kasse\",\r\n"
               "9,\"06.04.2022\",\"Bank\",\"Zinsen\",\"E\",\"0,00\",\"Zinsen\",\"Girokonto\",\r\n"));

    // the booking view as the evaluation leaves it: narrowed and in its order
    bookings().setFilterCaseInsensitive(true);
    // The filter drops booking 8, and the Buchungstext index puts "Strom" (7) before "Zinsen" (9).
    ASSERT_TRUE(bookings().setFilter(QStringLiteral("Bestandskonto = 'girokonto'")));
    bookings().setFiltered(true);
    bookings().setIndexFieldNames(QStringLiteral("Buchungstext"));
    const std::vector<ExportField> all = ExportFields::bookings();
    // ticked keeps the fields whose flag is set, in order: here the first, fourth and sixth (Nr.,
    // Buchungstext, Betrag).
    const std::vector<ExportField> some =
        ExportFields::ticked(all, {true, false, false, true, false, true, false, false});
    ASSERT_TRUE(ExportRun::writeCurrentView(path, bookings(), some, choicesOf(Format::Html), &error))
        << error.toStdString();
    EXPECT_EQ(readFile(path),
              QByteArray(kHtmlHead) +
                  cp1252("<th>Nr.</th>\r\n<th>Buchungstext</th>\r\n<th>Betrag</th>\r\n</TR>\r\n"
                         "<TR>\r\n<td>7</td><td>Strom</td><td>1234,50</td></TR>\r\n"
                         "<TR>\r\n<td>9</td><td>Zinsen</td><td>0,00</td></TR>\r\n"
                         "</Table></BODY></HTML>\r\n"));
}

// TXT leaves separator and qualifier free. HTML keeps the current choices but disables both
// groups, so setSeparator is ignored. CSV forces comma and double quote and ignores other choices.
TEST(ExportChoicesTest, FormatsFixOrFreeSeparatorAndQualifier)
{
    ExportChoices c;
    EXPECT_EQ(c.format(), Format::Csv);
    EXPECT_EQ(c.separatorChar(), QLatin1Char(','));
    EXPECT_EQ(c.qualifierText(), QStringLiteral("\""));
    EXPECT_TRUE(c.titleLine);

    c.setFormat(Format::Txt);
    c.setSeparator(Separator::Tabulator);
    c.setQualifier(Qualifier::Keine);
    EXPECT_TRUE(c.groupsEnabled());
    EXPECT_TRUE(c.choiceEnabled(Separator::Semikolon));
    EXPECT_EQ(c.separatorChar(), QLatin1Char('\t'));
    EXPECT_EQ(c.qualifierText(), QString());

    c.setFormat(Format::Html); // keeps them, greys both groups out
    EXPECT_FALSE(c.groupsEnabled());
    EXPECT_FALSE(c.choiceEnabled(Separator::Tabulator));
    c.setSeparator(Separator::Semikolon);
    EXPECT_EQ(c.separator(), Separator::Tabulator);
    c.setFormat(Format::Txt); // TXT keeps the current ones
    EXPECT_EQ(c.separator(), Separator::Tabulator);
    EXPECT_EQ(c.qualifier(), Qualifier::Keine);

    c.setFormat(Format::Csv); // comma and double quote, the other choices greyed out
    EXPECT_EQ(c.separator(), Separator::Komma);
    EXPECT_EQ(c.qualifier(), Qualifier::Doppelt);
    EXPECT_TRUE(c.choiceEnabled(Separator::Komma));
    EXPECT_FALSE(c.choiceEnabled(Separator::Semikolon));
    EXPECT_FALSE(c.choiceEnabled(Qualifier::Einfach));
    c.setQualifier(Qualifier::Einfach);
    EXPECT_EQ(c.qualifier(), Qualifier::Doppelt);

    // Filter text and default suffix are joined with a space so one string checks both.
    const std::pair<Format, const char *> files[] = {{Format::Csv, "CSV-Dateien (*.csv) csv"},
                                                     {Format::Html, "HTML-Dateien (*.html) html"},
                                                     {Format::Txt, "Text-Dateien (*.txt) txt"},
                                                     {Format::Excel, "Excel-Dateien (*.xls) xls"}};
    for (const auto &[format, expected] : files)
        EXPECT_EQ(ExportChoices::fileFilter(format) + QLatin1Char(' ') + ExportChoices::defaultSuffix(format),
                  QString::fromUtf8(expected));
}

// A failed write leaves an existing file as it was and no half file beside it.
class ExportFileFailure : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The tmpfs is unmounted before permissions are restored, and the owner gets full rights
        // back, so QTemporaryDir can remove the folder.
        if (m_mounted)
            ::umount(QFile::encodeName(m_folder).constData());
        if (!m_folder.isEmpty())
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A folder holding "mitglieder.csv" that nothing can be written into
    // (for root, whom permissions do not stop: a read-only file system).
    bool unwritableFolderWithOldFile()
    {
        m_folder = m_dir.filePath(QStringLiteral("gesperrt"));
        QDir().mkpath(m_folder);
        // Root ignores permission bits, so a tmpfs is mounted on the folder instead. It is
        // remounted read-only after the old file is written.
        if (::geteuid() == 0) {
            // A failed mount, for example without the needed privilege, returns false and the test
            // is skipped.
            if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, "size=64k") != 0)
                return false;
            m_mounted = true;
        }
        writeFile(oldFile(), "alte Liste\r\n");
        if (m_mounted)
            return ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                           "size=64k") == 0;
        // Without root, removing the owner's write bit is enough to stop new files in the folder.
        return QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    QString oldFile() const { return QDir(m_folder).filePath(QStringLiteral("mitglieder.csv")); }

    QTemporaryDir m_dir;
    QString m_folder;
    bool m_mounted = false;
};

TEST_F(ExportFileFailure, AnUnwritableFolderLeavesTheOldFileAndNamesTheFile)
{
    if (!unwritableFolderWithOldFile())
        GTEST_SKIP() << "no way to make a folder unwritable here";
    Table t;
    t.setFields({FieldDef::integer(QStringLiteral("ID")), FieldDef::string(QStringLiteral("Nachname"), 50)});
    t.setRows({{Value::integer(1), Value::text(QStringLiteral("Müller"))}});
    const std::vector<ExportField> fields = {
        {QStringLiteral("ID"), QString(), QStringLiteral("ID"), true},
        {QStringLiteral("Nachname"), QString(), QStringLiteral("Nachname"), false}};
    // Each format must fail the same way: an error starting with the file name, the old content
    // intact, and no hidden or temporary file left in the folder.
    for (Format f : {Format::Csv, Format::Html, Format::Excel}) {
        SCOPED_TRACE(ExportChoices::cliName(f).toStdString());
        QString error;
        EXPECT_FALSE(ExportRun::writeCurrentView(oldFile(), t, fields, choicesOf(f), &error));
        EXPECT_TRUE(error.startsWith(
            QStringLiteral("Die Datei „%1“ wurde nicht geschrieben: ").arg(QDir::toNativeSeparators(oldFile()))))
            << error.toStdString();
        EXPECT_EQ(readFile(oldFile()), QByteArray("alte Liste\r\n"));
        EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mitglieder.csv")});
    }
}

TEST(ExportFileTest, AMissingFolderOrAFolderInTheFilesPlaceIsNamed)
{
    QTemporaryDir dir;
    QString error;
    // A missing parent folder, a path that is a folder and an empty path each give their own
    // message.
    const QString missing = dir.filePath(QStringLiteral("fehlt/liste.csv"));
    EXPECT_FALSE(ExportFile::write(missing, "x", &error));
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("Die Datei „%1“ wurde nicht geschrieben: ").arg(QDir::toNativeSeparators(missing))))
        << error.toStdString();
    EXPECT_FALSE(ExportFile::write(dir.path(), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Ordner"))) << error.toStdString();
    EXPECT_FALSE(ExportFile::write(QString(), "x", &error));
    EXPECT_EQ(error, QStringLiteral("Es ist keine Zieldatei angegeben."));
}
