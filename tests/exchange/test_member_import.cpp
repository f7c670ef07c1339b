/*
 * Tests MemberImport::run, which takes an ImportGrid, the list of importable member fields, an
 * Assignment of those fields to source columns, and Options, and stores one member per non-blank
 * record in the data module's member table. The Result reports imported, blank and skipped
 * records, the values it had to change or replace, the classes it added and where a cancel
 * stopped. The fixture's fixed clock of 15.08.2022 is the date used whenever the import falls back
 * to today.
 */
#include "ClubFixture.h"

#include "core/Datapacket.h"
#include "core/MemberColumns.h"
#include "core/Money.h"
#include "exchange/DelimitedReader.h"
#include "exchange/MemberImport.h"

#include <gtest/gtest.h>

namespace {

class MemberImportTest : public ::testing::Test, protected ClubData
{
protected:
    MemberImportTest() : ClubData(QDateTime(QDate(2022, 8, 15), QTime(10, 0))) {}

    Table &members() { return *dm.members(); }

    // Assigns member fields (by name) to source fields (from 0).
    MemberImport::Assignment assign(const std::vector<std::pair<const char *, int>> &pairs)
    {
        // There is one entry per importable field, with -1 meaning not assigned. An unknown name
        // silently leaves every entry at -1.
        MemberImport::Assignment a(fields.size(), -1);
        for (const auto &[name, column] : pairs) {
            for (size_t i = 0; i < fields.size(); ++i) {
                // Matches the internal field name, not the caption. "Betrag", for example, has the
                // caption "Beitragsklasse".
                if (fields[i].field == QString::fromUtf8(name))
                    a[i] = column;
            }
        }
        return a;
    }

    MemberImport::Result import(const QStringList &lines, const MemberImport::Assignment &a, int first = 0)
    {
        // firstRecord is a 0-based record index, so passing 1 skips a header line.
        MemberImport::Options options;
        options.firstRecord = first;
        return MemberImport::run(dm, DelimitedReader::parse(lines, QLatin1Char(';'), QLatin1Char('"')), fields, a,
                                 options);
    }

    bool locate(int id) { return members().locate(QStringLiteral("ID"), {Value::integer(id)}); }

    // A member with nothing but the given ID, used to occupy a number before an import.
    void addMember(int id)
    {
        ASSERT_TRUE(members().append());
        members().setInteger(u"ID", id);
        ASSERT_TRUE(members().post());
    }

    MemberColumns columns;
    // This initializer depends on columns being declared above it, since members are initialized
    // in declaration order.
    std::vector<ImportField> fields = MemberImport::csvFields(columns);
};

TEST_F(MemberImportTest, FieldListsAreThoseOfTheWindows)
{
    // The CSV list has 27 fields and the wizard list 26. The wizard lacks DTAUS and captions ID as
    // "Mitgliedsnummer".
    ASSERT_EQ(fields.size(), 27u);
    EXPECT_EQ(fields[0].caption, QStringLiteral("ID"));
    EXPECT_EQ(fields[21].caption, QStringLiteral("Beitragsklasse"));
    EXPECT_EQ(fields[21].field, QStringLiteral("Betrag"));
    EXPECT_EQ(fields[22].caption, QStringLiteral("DTAUS-Teilnahme"));
    EXPECT_EQ(fields[26].field, QStringLiteral("Sonstiges4"));
    const auto wizard = MemberImport::wizardFields();
    ASSERT_EQ(wizard.size(), 26u);
    EXPECT_EQ(wizard[6].caption, QStringLiteral("Mitgliedsnummer"));
    EXPECT_EQ(wizard[6].field, QStringLiteral("ID"));
    EXPECT_EQ(wizard[25].field, QStringLiteral("Betrag"));
    for (const ImportField &f : wizard)
        EXPECT_NE(f.field, QStringLiteral("DTAUS")); // the SEPA flag is not offered
}

TEST_F(MemberImportTest, ValuesConvertAsTheFieldsNeed)
{
    struct Case
    {
        const char *cell;
        const char *field;
        const char *stored; // as the member table's text, "" for empty
        bool noted;
    };
    // noted means result.values gets exactly one entry. The first case shows an impossible date
    // stored as empty and noted. Two-digit years are refused and noted, while a time part is
    // silently dropped. Among the DTAUS words, only "true" and "nicht wahr" give Wahr. Quotes and
    // spaces stay because the grid is built here without DelimitedReader. "1234567" is cut to the
    // 6 characters of PLZ.
    const Case cases[] = {
        {"31.02.1990", "Geburtsdatum", "", true},
        {"01.03.1990", "Geburtsdatum", "01.03.1990", false},
        {"1.3.1990", "Geburtsdatum", "01.03.1990", false},
        {"1.1.70", "AustrittDatum", "", true},
        {"12.12.1981 10:30:00", "Geburtsdatum", "12.12.1981", false},
        {"ja", "DTAUS", "Falsch", false},
        {"Wahr", "DTAUS", "Falsch", false},
        {"nicht wahr", "DTAUS", "Wahr", false},
        {"true", "DTAUS", "Wahr", false},
        {"\"Berg\"", "Nachname", "\"Berg\"", false},
        {" Anna ", "Vorname", " Anna ", false},
        {"1234567", "PLZ", "123456", true}, // cut to the field's width
    };
    for (const Case &c : cases) {
        ImportGrid grid;
        grid.add({QString::fromUtf8(c.cell)});
        MemberImport::Options options;
        // Each case runs against a fresh single-cell grid. Its member is added to what the earlier
        // cases stored.
        const auto result = MemberImport::run(dm, grid, fields, assign({{c.field, 0}}), options);
        ASSERT_EQ(result.imported, 1) << c.cell;
        EXPECT_EQ(result.values.size(), c.noted ? 1u : 0u) << c.cell;
        // After run, the table's current record is taken to be the member just imported, which is
        // how its ID is found.
        const int id = members().currentRecord().value(members().fieldIndex(u"ID")).toInt();
        ASSERT_TRUE(locate(id));
        const Value v = members().value(QString::fromUtf8(c.field));
        QString text = v.isNull() ? QString() : v.toText();
        // Dates are compared in German text form. DTAUS is always compared as Wahr or Falsch via
        // asBool, whatever kind the stored value has.
        if (v.kind() == Value::Kind::Date)
            text = GermanDate::format(v.toDate());
        if (v.kind() == Value::Kind::Boolean || QString::fromUtf8(c.field) == u"DTAUS")
            text = members().asBool(u"DTAUS") ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
        EXPECT_EQ(text, QString::fromUtf8(c.stored)) << c.cell;
    }
}

TEST_F(MemberImportTest, EntryDateEmptiedWhenNotAssignedTodayWhenUnreadable)
{
    // EintrittDatum is not assigned, so the new member 1 gets none.
    auto result = import({QStringLiteral("Anna")}, assign({{"Vorname", 0}}));
    ASSERT_EQ(result.imported, 1);
    ASSERT_TRUE(locate(1));
    EXPECT_TRUE(members().isNull(u"EintrittDatum"));

    // These rows become members 2 and 3. "kein Datum" cannot be read and falls back to the
    // fixture's date with one note. Clara's empty cell stays empty.
    result = import({QStringLiteral("Berta;kein Datum"), QStringLiteral("Clara;")},
                    assign({{"Vorname", 0}, {"EintrittDatum", 1}}));
    ASSERT_EQ(result.imported, 2);
    ASSERT_TRUE(locate(2));
    EXPECT_EQ(members().asDate(u"EintrittDatum"), QDate(2022, 8, 15));
    EXPECT_EQ(result.values.size(), 1u);
    // an empty cell invents no date
    ASSERT_TRUE(locate(3));
    EXPECT_TRUE(members().isNull(u"EintrittDatum"));
}

TEST_F(MemberImportTest, TakenNumbersAndRefusedRecordsAreSkippedAndListedWithoutAMessageEach)
{
    addMember(7);
    // Record numbers count from 1, with the header as record 1. Record 2 ("7") is skipped because
    // 7 is taken, and record 4 (Clara) is refused.
    const auto result =
        import({QStringLiteral("ID;Vorname;Anrede"), QStringLiteral("7;Anna;Frau"), QStringLiteral("8;Berta;Frau"),
                QStringLiteral("9;Clara;Pani Łucja"), QStringLiteral("x;Dora;Frau")},
               assign({{"ID", 0}, {"Vorname", 1}, {"Anrede", 2}}), 1);
    // Skips are only collected into the result, with no information prompt shown for each one.
    EXPECT_TRUE(prompts.informations.isEmpty()) << prompts.informations.join(u'\n').toStdString();
    EXPECT_EQ(result.imported, 2);
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_EQ(result.skipped[0].record, 2);
    EXPECT_TRUE(result.skipped[0].text.contains(QStringLiteral("7"))) << result.skipped[0].text.toStdString();
    EXPECT_EQ(result.skipped[1].record, 4);
    // nothing half stored: the table is browsing and holds exactly the imported members
    EXPECT_EQ(members().state(), Table::State::Browse);
    // The three members are the old 7, Berta as 8, and Dora as 9.
    EXPECT_EQ(members().recordCount(), 3);
    ASSERT_TRUE(locate(7));
    EXPECT_EQ(members().asString(u"Vorname"), QString()); // the old member 7 is untouched
    EXPECT_FALSE(members().locate(QStringLiteral("Vorname"), {Value::text(QStringLiteral("Clara"))}));
    // "x" keeps the next number: Clara's 9 was never stored, so Dora gets it
    ASSERT_TRUE(locate(9));
    EXPECT_EQ(members().asString(u"Vorname"), QStringLiteral("Dora"));
    // Exactly one value was noted during this import.
    EXPECT_EQ(result.values.size(), 1u);
    const QString summary = MemberImport::summary(result, MemberImport::Options());
    // The summary gives the imported count and lists each skipped record as "Zeile n:", using the
    // same 1-based numbers.
    EXPECT_TRUE(summary.contains(QStringLiteral("2 Mitglieder wurden importiert."))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Zeile 2:"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Zeile 4:"))) << summary.toStdString();
}

TEST_F(MemberImportTest, ClassRuleMakesAWholeNumberAClassOnce)
{
    Table &classes = *dm.classes();
    ASSERT_TRUE(classes.append());
    classes.setString(u"Name", QStringLiteral("Jugend"));
    // 120,000 is 12 € at a scale of 10,000, matching "25" becoming 250,000 below.
    classes.setMoney(u"Beitrag", 120000);
    ASSERT_TRUE(classes.post());
    const auto result = import({QStringLiteral("25"), QStringLiteral("25"), QStringLiteral("Jugend"),
                                QStringLiteral("12,50"), QStringLiteral("12")},
                               assign({{"Betrag", 0}}));
    // All five rows import. "25" creates one class that the second "25" reuses, and "Jugend"
    // exists already. "12,50" is no whole number and creates nothing, while "12" creates a class
    // of its own, for 2 new classes and 3 in all.
    EXPECT_EQ(result.imported, 5);
    EXPECT_EQ(result.classesAdded, 2);
    EXPECT_EQ(classes.recordCount(), 3);
    ASSERT_TRUE(classes.locate(QStringLiteral("Name"), {Value::text(QStringLiteral("25"))}));
    EXPECT_EQ(classes.asMoney(u"Beitrag"), 250000);
    // "12" names no class though Jugend costs 12 €: the member's class must exist by name
    ASSERT_TRUE(classes.locate(QStringLiteral("Name"), {Value::text(QStringLiteral("12"))}));
    EXPECT_EQ(classes.asMoney(u"Beitrag"), 120000);
    // the class window starts from the file: the new classes are stored there
    Table reread;
    reread.setFields(TDataModule1::classFields());
    reread.setFileName(classes.fileName());
    QString error;
    ASSERT_TRUE(Datapacket::load(reread, &error)) << error.toStdString();
    EXPECT_EQ(reread.recordCount(), 3);
}

TEST_F(MemberImportTest, BlankRecordsAreNoMembers)
{
    const auto result =
        import({QStringLiteral("Anna;Berg"), QString(), QStringLiteral(";"), QStringLiteral("Clara;Dorn")},
               assign({{"Vorname", 0}, {"Nachname", 1}}));
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(result.blank, 2);
    EXPECT_EQ(members().recordCount(), 2);
}

TEST_F(MemberImportTest, CancellingKeepsWhatWasStoredAndSaysWhereItStopped)
{
    QStringList lines;
    for (int i = 0; i < 450; ++i)
        lines << QStringLiteral("Name %1").arg(i);
    MemberImport::Options options;
    int calls = 0;
    // Every progress call sees the full total. Returning false cancels, which here happens once
    // done reaches 200.
    options.progress = [&](int done, int total) {
        EXPECT_EQ(total, 450);
        ++calls;
        return done < 200;
    };
    const auto result = MemberImport::run(dm, DelimitedReader::parse(lines, QLatin1Char(';'), QChar()), fields,
                                          assign({{"Nachname", 0}}), options);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.imported, 200);
    // stoppedAt is the 1-based number of the first record not stored: 200 were stored, so 201.
    EXPECT_EQ(result.stoppedAt, 201);
    EXPECT_EQ(members().recordCount(), 200);
    EXPECT_EQ(members().state(), Table::State::Browse);
    EXPECT_TRUE(MemberImport::summary(result, options).contains(QStringLiteral("bei Zeile 201 abgebrochen")));
}

TEST_F(MemberImportTest, ThousandsOfRowsImportInOneGo)
{
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("%1;Vorname %1;Nachname;01.02.1980").arg(i + 1);
    int resets = 0;
    // Counts viewReset signals from the member table during the import.
    QObject::connect(&members(), &Table::viewReset, [&]() { ++resets; });
    const auto result = import(lines, assign({{"ID", 0}, {"Vorname", 1}, {"Nachname", 2}, {"Geburtsdatum", 3}}));
    EXPECT_EQ(result.imported, 20000);
    EXPECT_EQ(members().recordCount(), 20000);
    // 20,000 records may reset the view at most twice.
    EXPECT_LE(resets, 2);
    ASSERT_TRUE(locate(20000));
    EXPECT_EQ(members().asString(u"Vorname"), QStringLiteral("Vorname 20000"));
    // The club rules' last member number follows the highest imported ID.
    EXPECT_EQ(rules.lastMitgliedsID(), 20000);
}

} // namespace
