// The .xls export read back by libfreexl and, where it is installed, by
// LibreOffice: one sheet "Buchung", field names, every value as text.
#include "ClubFixture.h"
#include "Printers.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "exchange/Biff8Workbook.h"
#include "exchange/ExportChoices.h"
#include "exchange/ExportRun.h"
#include "exchange/WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <freexl.h>

#include <gtest/gtest.h>

namespace {

// What libfreexl reads from a workbook: sheet names and the cells of the first sheet.
struct ReadBack
{
    // True as soon as freexl_open succeeded, even if no sheet could then be read.
    bool opened = false;
    QStringList sheets;
    unsigned int rows = 0;
    unsigned short columns = 0;
    std::vector<QStringList> cells; // row by row; "<type n>" for cells that are no text
    // Cleared as soon as a single cell is neither text nor empty, so one check covers the whole
    // sheet.
    bool allText = true;
};

// Returns opened = false with nothing else filled when the file does not open. It only reads cells
// when there is a sheet and both selecting the first sheet and querying its size succeed. After a
// successful open, the handle is closed on every path.
ReadBack readWorkbook(const QString &path)
{
    ReadBack r;
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return r;
    r.opened = true;
    unsigned int count = 0;
    // If this query fails, count stays 0, so there are no sheet names and no cells.
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, i, &name);
        r.sheets << QString::fromUtf8(name);
    }
    // rows counts the header row too, so a table of n records reads back as n + 1 rows.
    if (count > 0 && freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
        freexl_worksheet_dimensions(handle, &r.rows, &r.columns) == FREEXL_OK) {
        for (unsigned int row = 0; row < r.rows; ++row) {
            QStringList line;
            for (unsigned short col = 0; col < r.columns; ++col) {
                FreeXL_CellValue cell;
                // A failed cell becomes "<error>" instead of ending the row, so the later cells
                // keep their column positions.
                if (freexl_get_cell_value(handle, row, col, &cell) != FREEXL_OK) {
                    line << QStringLiteral("<error>");
                } else if (cell.type == FREEXL_CELL_SST_TEXT || cell.type == FREEXL_CELL_TEXT) {
                    line << QString::fromUtf8(cell.value.text_value);
                } else if (cell.type == FREEXL_CELL_NULL) {
                    line << QString();
                } else {
                    r.allText = false;
                    line << QStringLiteral("<type %1>").arg(cell.type);
                }
            }
            r.cells.push_back(line);
        }
    }
    freexl_close(handle);
    return r;
}

// Default export choices with only the format switched to Excel.
ExportChoices excel()
{
    ExportChoices c;
    c.setFormat(ExportChoices::Format::Excel);
    return c;
}

// The fixed clock of 15.08.2022 10:00 is where the exported EintrittDatum "15.08.2022" comes from.
class WorkbookExport : public ::testing::Test, protected ClubData
{
protected:
    WorkbookExport() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(10, 0))) {}

    // A failed export only counts as a failed expectation. The path is returned anyway, and
    // readWorkbook then reports opened = false.
    QString write(const Table &table)
    {
        const QString path = files.filePath(QStringLiteral("export.xls"));
        QString error;
        EXPECT_TRUE(ExportRun::writeCurrentView(path, table, {}, excel(), &error)) << error.toStdString();
        return path;
    }

    // Each test gets its own temporary directory, which QTemporaryDir removes together with its
    // files when the fixture is destroyed.
    QTemporaryDir files;
};

// A table with one wide text column, for texts longer than any club field.
Table &textTable(Table &t, const std::vector<QString> &texts)
{
    // A width of 1000 stores even the 250-character texts whole, so any cut seen in the sheet was
    // made by the export.
    t.setFields({FieldDef::integer(QStringLiteral("Nr")), FieldDef::string(QStringLiteral("Text"), 1000)});
    std::vector<Row> rows;
    for (size_t i = 0; i < texts.size(); ++i)
        rows.push_back({Value::integer(int(i + 1)), Value::text(texts[i])});
    t.setRows(std::move(rows));
    return t;
}

} // namespace

// Two members give three rows: the field names, then one row per member in insert order.
TEST_F(WorkbookExport, MembersGoIntoTheSheetBuchungWithAllTheirFieldsAsText)
{
    Table &m = *dm.ClientDataSet1;
    ASSERT_TRUE(m.insert());
    m.setString(u"Vorname", QStringLiteral("Jürgen"));
    m.setString(u"Nachname", QStringLiteral("Weiß €"));
    m.setDate(u"Geburtsdatum", QDate(1990, 2, 1));
    m.setString(u"Betrag", QStringLiteral("Jugend"));
    m.setBool(u"DTAUS", true);
    ASSERT_TRUE(m.post());
    ASSERT_TRUE(m.insert());
    m.setString(u"Nachname", QStringLiteral("Łukasiewicz"));
    ASSERT_TRUE(m.post());

    const ReadBack r = readWorkbook(write(m));
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.sheets, QStringList{QStringLiteral("Buchung")});
    ASSERT_EQ(r.rows, 3u);
    // There is one column per table field, so no field is left out of the export.
    ASSERT_EQ(int(r.columns), m.fieldCount());
    QStringList names;
    for (const FieldDef &f : m.fields())
        names << f.name;
    EXPECT_EQ(r.cells[0], names);
    // Looks up a column by field name in the member table's field order, which the row 0 check
    // above shows to be the sheet's column order.
    const auto cell = [&](int row, const char *field) {
        return r.cells[size_t(row)].value(m.fieldIndex(QString::fromLatin1(field)));
    };
    // ID is not set by the test, and the first posted member gets 1.
    EXPECT_EQ(cell(1, "ID"), QStringLiteral("1"));
    EXPECT_EQ(cell(1, "Vorname"), QStringLiteral("Jürgen"));
    EXPECT_EQ(cell(1, "Nachname"), QStringLiteral("Weiß €"));
    EXPECT_EQ(cell(1, "Geburtsdatum"), QStringLiteral("01.02.1990"));
    EXPECT_EQ(cell(1, "EintrittDatum"), QStringLiteral("15.08.2022"));
    // fields the export window does not offer are there too
    EXPECT_EQ(cell(1, "Betrag"), QStringLiteral("Jugend"));
    EXPECT_EQ(cell(1, "DTAUS"), QStringLiteral("Wahr"));
    EXPECT_EQ(cell(1, "BeitragAktuellBezahlt"), QStringLiteral("Falsch"));
    // An empty field arrives as an empty (null) cell, not as a text cell.
    EXPECT_EQ(cell(1, "Telefon1"), QString());
    EXPECT_EQ(cell(2, "ID"), QStringLiteral("2"));
    EXPECT_EQ(cell(2, "Nachname"), QStringLiteral("Łukasiewicz"));
    EXPECT_TRUE(r.allText);
}

// Bookings are appended as 3, 1, 2. The filter keeps 3 and 1, and the sheet lists 1 before 3.
TEST_F(WorkbookExport, BookingsOfTheCurrentViewWithTheirFieldNames)
{
    Table &b = *dm.ClientDataSet5;
    for (int n : {3, 1, 2}) {
        ASSERT_TRUE(b.append());
        b.setInteger(u"Buchungsnummer", n);
        b.setDate(u"Datum", QDate(2022, 4, n));
        b.setString(u"SollHaben", n == 2 ? QStringLiteral("A") : QStringLiteral("E"));
        // The money value is scaled by 10,000, traced: 12,345,000 × 1 shows as "1234,50", and × 3
        // = 37,035,000 as "3703,50".
        b.setMoney(u"Betrag", 12345000 * n);
        b.setString(u"Kategorie", QStringLiteral("Beiträge"));
        ASSERT_TRUE(b.post());
    }
    ASSERT_TRUE(b.setFilter(QStringLiteral("SollHaben = 'E'")));
    b.setFiltered(true);
    // With the filter on, only the two 'E' bookings are written, giving the header plus 2 rows.
    const ReadBack r = readWorkbook(write(b));
    ASSERT_TRUE(r.opened);
    ASSERT_EQ(r.rows, 3u);
    // Only the first six field names are compared.
    EXPECT_EQ(
        r.cells[0].mid(0, 6),
        (QStringList{QStringLiteral("Buchungsnummer"), QStringLiteral("Datum"), QStringLiteral("Empfaenger/Absender"),
                     QStringLiteral("Buchungstext"), QStringLiteral("SollHaben"), QStringLiteral("Betrag")}));
    // Empfaenger/Absender and Buchungstext were never set, so they come out as empty cells.
    EXPECT_EQ(r.cells[1].mid(0, 7),
              (QStringList{QStringLiteral("1"), QStringLiteral("01.04.2022"), QString(), QString(), QStringLiteral("E"),
                           QStringLiteral("1234,50"), QStringLiteral("Beiträge")}));
    EXPECT_EQ(r.cells[2].value(0), QStringLiteral("3"));
    EXPECT_EQ(r.cells[2].value(5), QStringLiteral("3703,50"));
}

TEST_F(WorkbookExport, TextsAreCutAt200CharactersAndManyReadBackThroughContinueRecords)
{
    // enough distinct texts that the shared strings pass 8,224 bytes many
    // times, in one-byte and in two-byte form, split inside a text
    std::vector<QString> texts;
    // 250 characters are cut to 200.
    texts.push_back(QString(250, QLatin1Char('x')));
    // "€" is not in Latin-1, which forces the two-byte form. The text is cut to 200 characters:
    // the € and 199 ä.
    texts.push_back(QStringLiteral("€") + QString(249, QChar(0x00E4)));
    // The emoji takes UTF-16 units 200 and 201. Cutting after 200 units would split it, so the
    // whole character goes and 199 y remain.
    texts.push_back(QString(199, QLatin1Char('y')) + QStringLiteral("\U0001F600")); // never half a character
    // 3000 numbered, hence distinct, texts. Every third one carries € and so takes the two-byte
    // form. The 0 to 96 trailing z vary the lengths, so the splits fall at different points inside
    // texts.
    for (int i = 0; i < 3000; ++i)
        texts.push_back(QStringLiteral("Mitglied Nummer %1 aus Köln").arg(i) +
                        (i % 3 == 0 ? QStringLiteral(" zahlt 12 €") : QString()) + QString(i % 97, QLatin1Char('z')));
    Table t;
    textTable(t, texts);

    const ReadBack r = readWorkbook(write(t));
    ASSERT_TRUE(r.opened);
    // One row per text plus the header row.
    ASSERT_EQ(r.rows, unsigned(texts.size() + 1));
    EXPECT_EQ(r.cells[0], (QStringList{QStringLiteral("Nr"), QStringLiteral("Text")}));
    EXPECT_EQ(r.cells[1][1], QString(200, QLatin1Char('x')));
    EXPECT_EQ(r.cells[2][1], QStringLiteral("€") + QString(199, QChar(0x00E4)));
    EXPECT_EQ(r.cells[3][1], QString(199, QLatin1Char('y')));
    // Mismatches are counted, so one expectation covers the 2,997 ordinary rows (from texts[3]
    // on), with the sheet row one ahead of the text index because of the header.
    int wrong = 0;
    for (size_t i = 3; i < texts.size(); ++i) {
        if (r.cells[i + 1][1] != texts[i] || r.cells[i + 1][0] != QString::number(i + 1))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Biff8WorkbookTest, SharedStringsSplitAcrossContinueRecordsStayWithinTheRecordLimit)
{
    // This drives the writer directly, without a table. Each text is 64 to 66 characters and all
    // are two-byte because of €, so 400 of them come to well over 50,000 bytes of shared strings.
    Biff8Workbook book(QStringLiteral("Buchung"));
    for (int i = 0; i < 400; ++i)
        book.addText(i, 0, QStringLiteral("€ %1 ").arg(i) + QString(60, QChar(0x20AC)));
    // This repeats the text of cell 0. It adds a cell but no string, which gives 400 strings for
    // 401 cells.
    book.addText(400, 0, QStringLiteral("€ 0 ") + QString(60, QChar(0x20AC))); // the same text is stored once
    EXPECT_EQ(book.uniqueStrings(), 400);
    EXPECT_EQ(book.cellCount(), 401);
    const QByteArray s = book.stream();
    int continues = 0;
    // Walks the stream record by record. Each record has a 4-byte little-endian header (2 bytes
    // type, 2 bytes data length) followed by its data.
    for (qsizetype at = 0; at + 4 <= s.size();) {
        const int type = quint8(s[at]) | quint8(s[at + 1]) << 8;
        const int length = quint8(s[at + 2]) | quint8(s[at + 3]) << 8;
        // No record may carry more data than kMaxRecordData.
        ASSERT_LE(length, Biff8Workbook::kMaxRecordData);
        if (type == 0x003C)
            ++continues;
        // The walk must end exactly on the last byte. Overshooting the end means a length field
        // overran the stream.
        at += 4 + length;
        if (at == s.size())
            break;
        ASSERT_LT(at, s.size());
    }
    // Records of type 0x003C are the ones counted in continues, and the string data needs at least
    // five of them.
    EXPECT_GE(continues, 5);
}

TEST_F(WorkbookExport, MoreRecordsThanASheetHoldsAreRefusedBeforeAnythingIsWritten)
{
    Table t;
    t.setFields({FieldDef::integer(QStringLiteral("Nr"))});
    std::vector<Row> rows;
    // kMaxRecords + 1 rows (65,536 per the expected message) is one more than a sheet takes.
    for (int i = 0; i < WorkbookWriter::kMaxRecords + 1; ++i)
        rows.push_back({Value::integer(i)});
    t.setRows(std::move(rows));
    const QString path = files.filePath(QStringLiteral("gross.xls"));
    QString error;
    EXPECT_FALSE(ExportRun::writeCurrentView(path, t, {}, excel(), &error));
    // The message names the native path, the limit, the selected count with German thousands dots,
    // and the way out.
    EXPECT_EQ(error,
              QStringLiteral("Die Datei „%1“ wurde nicht geschrieben: Ein Excel-Arbeitsblatt nimmt höchstens "
                             "65.535 Datensätze auf, ausgewählt sind 65.536. Bitte die Auswahl eingrenzen oder "
                             "als CSV exportieren.")
                  .arg(QDir::toNativeSeparators(path)));
    // The refusal comes before the file is created.
    EXPECT_FALSE(QFile::exists(path));

    // one fewer fits: the last row of the sheet
    ASSERT_TRUE(t.setFilter(QStringLiteral("Nr > 0")));
    t.setFiltered(true);
    const ReadBack r = readWorkbook(write(t));
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.rows, 65536u);
    EXPECT_EQ(r.cells.back().value(0), QStringLiteral("65535"));
}

TEST_F(WorkbookExport, LibreOfficeReadsTheSameCells)
{
    // The test is skipped, not failed, when soffice is not on the PATH.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (libreoffice-calc-nogui)";
    // An ampersand, a € sign and a text that looks like a date must all come back as the same
    // text.
    std::vector<QString> texts = {QStringLiteral("Müller & Söhne"), QStringLiteral("Preis: 12 €"),
                                  QStringLiteral("01.02.1990")};
    for (int i = 0; i < 600; ++i)
        texts.push_back(QStringLiteral("Straße %1 ").arg(i) + QString(20, QChar(0x20AC)));
    Table t;
    textTable(t, texts);
    const QString path = write(t);
    QProcess p;
    p.setWorkingDirectory(files.path());
    // The LibreOffice user profile is placed inside the temporary directory, so the conversion
    // starts from a new profile that is removed with the files.
    p.start(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + files.filePath(QStringLiteral("lo")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"), QStringLiteral("--outdir"), files.path(),
             path});
    // Waits at most 100 seconds for the conversion.
    ASSERT_TRUE(p.waitForFinished(100000));
    QFile csv(files.filePath(QStringLiteral("export.csv")));
    // If no CSV appeared, the converter's error output is shown with the failure.
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    // Empty lines are dropped, and trimmed() below removes a trailing carriage return.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(texts.size() + 1));
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("Nr;Text"));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(lines[qsizetype(i + 1)].trimmed(), QStringLiteral("%1;%2").arg(i + 1).arg(texts[i]));
}
