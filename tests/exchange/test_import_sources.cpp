/*
 * Tests for the import readers. DelimitedReader splits lines and reads text files. PlainSplitter
 * splits without honouring quotes. WizardSource picks a reader from the file extension and words
 * the error messages. WorkbookSource and DatabaseSource list and read the sheets or tables of the
 * .xls and .mdb fixtures under GILDORA_SHARED_DIR. Every reader fills an ImportGrid, whose width
 * is its longest record and whose cell() gives an empty string past the end of a short row. The
 * broken-file tests make no claim about the outcome beyond there being no crash.
 */
#include "exchange/DatabaseSource.h"
#include "exchange/DelimitedReader.h"
#include "exchange/PlainSplitter.h"
#include "exchange/WizardSource.h"
#include "exchange/WorkbookSource.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The directory comes from a compile-time macro, and name is a path relative to its fixtures
// folder.
QString fixture(const char *name)
{
    return QStringLiteral(GILDORA_SHARED_DIR "/fixtures/") + QString::fromUtf8(name);
}

// A failed open only counts as a failed expectation, and the path is returned anyway. The QFile
// closes when the function returns, so the bytes are on disk before a reader opens the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// An empty list and a list holding one empty cell both join to "", so tests that need to tell them
// apart also check the size.
QString joined(const QStringList &cells)
{
    return cells.join(QLatin1Char('|'));
}

struct SplitCase
{
    const char *line;
    char separator;
    // A qualifier of 0 is passed on as a null QChar, meaning no qualifier.
    char qualifier; // 0: none
    const char *cells; // joined with |
};

// Lets gtest print a failing case as its source line instead of raw bytes.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.line;
}

class DelimitedLines : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(DelimitedLines, SplitIntoCells)
{
    const SplitCase &c = GetParam();
    const QStringList cells = DelimitedReader::splitLine(QString::fromUtf8(c.line), QLatin1Char(c.separator),
                                                         c.qualifier ? QChar(QLatin1Char(c.qualifier)) : QChar());
    EXPECT_EQ(joined(cells), QString::fromUtf8(c.cells)) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Cases, DelimitedLines,
                         ::testing::Values(
                             // the separator inside quotes stays, the quotes go
                             SplitCase{"7;\"Berg; Anna\";x", ';', '"', "7|Berg; Anna|x"},
                             // a semicolon file read with the comma is one cell a line
                             SplitCase{"7;Berg;x", ',', 0, "7;Berg;x"}, SplitCase{"7;Berg;x", ';', 0, "7|Berg|x"},
                             // an exported line ends with the separator: one more, empty cell
                             SplitCase{"\"1\",\"Anna\",", ',', '"', "1|Anna|"}, SplitCase{"", ';', '"', ""},
                             SplitCase{"ohne Trenner", ';', 0, "ohne Trenner"}, SplitCase{";;", ';', 0, "||"},
                             // without qualifier quotes are ordinary characters
                             SplitCase{"\"a;b\";c", ';', 0, "\"a|b\"|c"},
                             // doubled qualifiers inside a qualified cell stand for one
                             SplitCase{"\"O\"\"Brien\";1", ';', '"', "O\"Brien|1"}, SplitCase{"\"\";x", ';', '"', "|x"},
                             SplitCase{"'Berg, Anna','x'", ',', '\'', "Berg, Anna|x"},
                             SplitCase{"a\tb c\td", '\t', '"', "a|b c|d"},
                             // a qualifier in the middle of a cell still switches
                             SplitCase{"ab\"c;d\"e;f", ';', '"', "abc;de|f"}),
                         [](const ::testing::TestParamInfo<SplitCase> &info) {
                             // Cases are named Fall0, Fall1 and so on by their position, so
                             // inserting a case renames every case after it.
                             return "Fall" + std::to_string(info.index);
                         });

TEST(DelimitedReader, ReadsWindows1252LinesRaggedRowsAndBothLineEnds)
{
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, QStringLiteral("m.csv"), QByteArray("ID;Name;Ort\r\n1;M\xfcller\n\r\n2;\x80uro;Bonn;extra\r\n"));
    ImportGrid grid;
    QString error;
    ASSERT_TRUE(DelimitedReader::readFile(path, QLatin1Char(';'), QChar(), &grid, &error)) << error.toStdString();
    // The four records are: header, Müller, the empty line, and the €uro line.
    ASSERT_EQ(grid.records.size(), 4u); // the last line end starts no further line
    // The width is that of the longest record, the 4-cell line, not of the header.
    EXPECT_EQ(grid.width, 4);
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("Müller"));
    EXPECT_EQ(grid.cell(1, 2), QString()); // short line: missing cells empty
    // The empty line is one empty cell, not a record without cells, as the size check below
    // confirms.
    EXPECT_EQ(joined(grid.records[2]), QString()); // empty line: one empty cell
    EXPECT_EQ(grid.records[2].size(), 1);
    // The byte \x80 is read as €, as Windows-1252 maps it.
    EXPECT_EQ(grid.cell(3, 1), QStringLiteral("€uro"));
}

TEST(DelimitedReader, AFileThatCannotBeOpenedNamesItAndKeepsTheGrid)
{
    ImportGrid grid;
    grid.add({QStringLiteral("vorher")});
    QString error;
    // A missing file returns false, names the path in the error, and leaves the grid as it was.
    EXPECT_FALSE(DelimitedReader::readFile(QStringLiteral("/nicht/da.csv"), QLatin1Char(';'), QChar(), &grid, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nicht/da.csv"))) << error.toStdString();
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("vorher"));
}

TEST(PlainSplitter, SplitsAtEverySeparatorAndKeepsQuotes)
{
    // Unlike DelimitedReader, it splits at the ';' inside quotes and keeps the quotes.
    EXPECT_EQ(joined(PlainSplitter::splitLine(u"\"Berg; Anna\";x", QLatin1Char(';'))),
              QStringLiteral("\"Berg| Anna\"|x"));
    const ImportGrid grid = PlainSplitter::parse({QStringLiteral("a;b;c;d;e"), QStringLiteral("f")}, QLatin1Char(';'));
    EXPECT_EQ(grid.width, 5);
    EXPECT_EQ(grid.records[0].size(), 5);
    // The short second row is padded only as far as cell() goes: reading past it gives an empty
    // string.
    EXPECT_EQ(grid.cell(1, 4), QString());
}

// Only an exact lowercase ".xls" selects the workbook reader. ".XLS" and ".xlsx" fall through to
// the text reader, like ".csv". ".mdb" selects the database reader.
TEST(WizardSource, TheExtensionChoosesTheSourceExactlyAsWritten)
{
    EXPECT_EQ(WizardSource::kindOf(QStringLiteral("/a/mitglieder.xls")), WizardSource::Kind::Workbook);
    EXPECT_EQ(WizardSource::kindOf(QStringLiteral("/a/MITGLIEDER.XLS")), WizardSource::Kind::Text);
    EXPECT_EQ(WizardSource::kindOf(QStringLiteral("/a/m.xlsx")), WizardSource::Kind::Text);
    EXPECT_EQ(WizardSource::kindOf(QStringLiteral("/a/verein.mdb")), WizardSource::Kind::Database);
    EXPECT_EQ(WizardSource::kindOf(QStringLiteral("/a/m.csv")), WizardSource::Kind::Text);
}

TEST(WorkbookSource, ListsAndReadsEverySheetOfTheFixtures)
{
    // The fixtures include a BIFF5 file with label records. Every sheet listed must also read
    // without error.
    for (const char *name : {"xls/test2.xls", "xls/types.xls", "xls/biff5-label-records.xls"}) {
        QStringList sheets;
        QString error;
        ASSERT_TRUE(WorkbookSource::sheetNames(fixture(name), &sheets, &error)) << name << error.toStdString();
        ASSERT_FALSE(sheets.isEmpty()) << name;
        for (const QString &sheet : sheets) {
            ImportGrid grid;
            EXPECT_TRUE(WorkbookSource::read(fixture(name), sheet, &grid, &error)) << name << error.toStdString();
        }
    }
}

TEST(WorkbookSource, CellsAsTextDatesGermanWholeNumbersWithoutDecimals)
{
    QStringList sheets;
    QString error;
    ASSERT_TRUE(WorkbookSource::sheetNames(fixture("xls/test2.xls"), &sheets, &error));
    EXPECT_EQ(sheets, (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2"), QStringLiteral("Sheet3")}));
    ImportGrid grid;
    ASSERT_TRUE(WorkbookSource::read(fixture("xls/test2.xls"), QStringLiteral("Sheet1"), &grid, &error));
    EXPECT_EQ(grid.records.size(), 24u);
    EXPECT_EQ(grid.width, 11);
    // There is no header handling: the first row comes back as an ordinary record.
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("a")); // the first row is data
    EXPECT_EQ(grid.cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("This"));
    // an empty sheet has no rows (the library claims all 65,536)
    ASSERT_TRUE(WorkbookSource::read(fixture("xls/test2.xls"), QStringLiteral("Sheet2"), &grid, &error));
    // The same grid is reused, and 0 records afterwards shows that read replaces earlier records
    // rather than appending to them.
    EXPECT_EQ(grid.records.size(), 0u);

    // 1904 date system, dates and numbers
    ASSERT_TRUE(WorkbookSource::read(fixture("xls/types.xls"), QStringLiteral("guess_me"), &grid, &error));
    EXPECT_EQ(joined(grid.records[0]), QStringLiteral("blank|boolean|date|numeric|text"));
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("27.02.2017"));
    // A numeric cell holding a whole number comes back without decimals.
    EXPECT_EQ(grid.cell(1, 3), QStringLiteral("1"));
    EXPECT_EQ(grid.cell(1, 4), QStringLiteral("hello"));
    ASSERT_TRUE(WorkbookSource::read(fixture("xls/types.xls"), QStringLiteral("smorgasbord"), &grid, &error));
    // A fraction keeps its decimal part, written with the German decimal comma.
    EXPECT_EQ(grid.cell(3, 1), QStringLiteral("1,3"));
    EXPECT_EQ(grid.cell(4, 1), QStringLiteral("0"));
}

// Covers three kinds of input: a text file named .xls, an empty file, and the real fixture cut to
// five lengths.
TEST(WorkbookSource, AFileThatIsNoWorkbookGivesAMessageNotACrash)
{
    QTemporaryDir dir;
    QFile whole(fixture("xls/test2.xls"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString text = writeFile(dir, QStringLiteral("text.xls"), QByteArray("ID;Name\r\n1;Anna\r\n"));
    const QString empty = writeFile(dir, QStringLiteral("leer.xls"), QByteArray());
    QStringList sheets;
    QString error;
    EXPECT_FALSE(WorkbookSource::sheetNames(text, &sheets, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WorkbookSource::sheetNames(empty, &sheets, &error));
    // cut anywhere: refused or read, never a crash
    for (qsizetype cut : {qsizetype(8), qsizetype(512), qsizetype(4096), bytes.size() / 2, bytes.size() - 100}) {
        const QString path = writeFile(dir, QStringLiteral("cut%1.xls").arg(cut), bytes.left(cut));
        QStringList names;
        if (WorkbookSource::sheetNames(path, &names, &error)) {
            for (const QString &n : names) {
                ImportGrid grid;
                WorkbookSource::read(path, n, &grid, &error);
            }
        }
    }
    ImportGrid grid;
    QStringList tables;
    QString table;
    EXPECT_FALSE(WizardSource::read(text, &tables, &table, QLatin1Char(';'), &grid, &error));
    // Through the wizard, an existing .xls that does not parse reports "Exceldatei konnte nicht
    // gefunden werden".
    EXPECT_TRUE(error.startsWith(QStringLiteral("Exceldatei konnte nicht gefunden werden"))) << error.toStdString();
}

TEST(DatabaseSource, ListsEveryTableSystemTablesIncludedAndReadsThem)
{
    for (const char *name : {"mdb/testV1997.mdb", "mdb/testUnicodeCompV2003.mdb"}) {
        QStringList tables;
        QString error;
        ASSERT_TRUE(DatabaseSource::tableNames(fixture(name), &tables, &error)) << name << error.toStdString();
        // System tables such as MSysObjects are listed along with the user tables, and each listed
        // table must be readable.
        EXPECT_TRUE(tables.contains(QStringLiteral("MSysObjects"))) << name;
        for (const QString &t : tables) {
            ImportGrid grid;
            EXPECT_TRUE(DatabaseSource::read(fixture(name), t, &grid, &error)) << name << " " << t.toStdString();
        }
    }
    QStringList tables;
    QString error;
    ASSERT_TRUE(DatabaseSource::tableNames(fixture("mdb/testV1997.mdb"), &tables, &error));
    for (const char *t : {"Table1", "Table2", "Table3", "Table4"})
        EXPECT_TRUE(tables.contains(QString::fromUtf8(t))) << t;
}

TEST(DatabaseSource, ValuesAsTextDatesGermanNumbersWithTheDecimalComma)
{
    ImportGrid grid;
    QString error;
    ASSERT_TRUE(DatabaseSource::read(fixture("mdb/testV1997.mdb"), QStringLiteral("Table1"), &grid, &error));
    ASSERT_EQ(grid.records.size(), 2u);
    EXPECT_EQ(grid.width, 9);
    // Booleans come out as Falsch or Wahr, dates as dd.MM.yyyy, and numbers with the decimal comma
    // ("444,555", "3,5").
    EXPECT_EQ(joined(grid.records[0]), QStringLiteral("a|b|0|0|0|0|12.12.1981|0|Falsch"));
    EXPECT_EQ(joined(grid.records[1]), QStringLiteral("abcdefg|hijklmnop|2|222|333333333|444,555|21.09.1974|3,5|Wahr"));

    ASSERT_TRUE(DatabaseSource::read(fixture("mdb/testUnicodeCompV2003.mdb"), QStringLiteral("Table"), &grid, &error));
    QStringList texts;
    for (const QStringList &r : grid.records)
        texts << r.value(1);
    // Non-ASCII texts from the 2003 file must come through unchanged.
    EXPECT_TRUE(texts.contains(QStringLiteral("ääkkösiä")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Мир")));
}

TEST(DatabaseSource, AFileThatIsNoDatabaseGivesAMessageNotACrash)
{
    QTemporaryDir dir;
    QFile whole(fixture("mdb/testV1997.mdb"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString text = writeFile(dir, QStringLiteral("text.mdb"), QByteArray("kein Access\r\n"));
    QStringList tables;
    QString error;
    EXPECT_FALSE(DatabaseSource::tableNames(text, &tables, &error));
    // Same no-crash rule as for workbooks. Listing may fail or succeed, and whatever is listed is
    // read with no expectation on the result.
    for (qsizetype cut : {qsizetype(100), qsizetype(2048), qsizetype(4096), bytes.size() / 2, bytes.size() - 2048}) {
        const QString path = writeFile(dir, QStringLiteral("cut%1.mdb").arg(cut), bytes.left(cut));
        QStringList names;
        if (DatabaseSource::tableNames(path, &names, &error)) {
            for (const QString &n : names) {
                ImportGrid grid;
                DatabaseSource::read(path, n, &grid, &error);
            }
        }
    }
    ImportGrid grid;
    QString table;
    tables.clear();
    EXPECT_FALSE(WizardSource::read(text, &tables, &table, QLatin1Char(';'), &grid, &error));
    // A non-database .mdb gets the "Accessdatei" message, and a missing .csv gets "Quelldatei".
    EXPECT_TRUE(error.startsWith(QStringLiteral("Accessdatei konnte nicht gefunden werden"))) << error.toStdString();
    EXPECT_FALSE(WizardSource::read(dir.filePath(QStringLiteral("fehlt.csv")), &tables, &table, QLatin1Char(';'), &grid,
                                    &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Quelldatei konnte nicht gefunden werden"))) << error.toStdString();
}

} // namespace
