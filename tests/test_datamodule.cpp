// The data module: table definitions, files, member numbers.
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing file yields an empty array, just like readAll in the SEPA tests.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void addMember(TDataModule1 &dm, int id)
{
    // Appends a member that has only its number set.
    Table &t = *dm.ClientDataSet1;
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", id);
    ASSERT_TRUE(t.post());
}

} // namespace

TEST(DataModule, FreieNummerFillsNoGaps)
{
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    // With no members at all, the requested number comes back unchanged.
    EXPECT_EQ(dm.FreieNummer(4), 4); // empty list
    for (int id : {7, 1, 2})
        addMember(dm, id);
    // The test rebuilds the number list after every change to the members and before it asks for a
    // free number.
    dm.NummernListeAufbauen();
    struct Case
    {
        int n, expected;
    } cases[] = {{5, 5}, {7, 8}, {2, 8}, {0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(dm.FreieNummer(c.n), c.expected) << c.n;

    // the member with the highest number goes: a taken number yields the new highest plus one
    ASSERT_TRUE(dm.ClientDataSet1->locate(QStringLiteral("ID"), {Value::integer(7)}));
    ASSERT_TRUE(dm.ClientDataSet1->deleteRecord());
    dm.NummernListeAufbauen();
    // With 7 gone, the highest number is 2, so the taken 1 yields 3 and 7 is free again.
    EXPECT_EQ(dm.FreieNummer(1), 3);
    EXPECT_EQ(dm.FreieNummer(7), 7);
}

TEST(DataModule, NummernListeAufbauenKeepsTheOrderAndEndsOnTheFirstIdRecord)
{
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    Table &t = *dm.ClientDataSet1;
    for (int id : {5, 3, 9}) {
        ASSERT_TRUE(t.append());
        t.setInteger(u"ID", id);
        // Surnames from 'A' + (9 − id) give 5→E, 3→G and 9→A, so by surname the order is 9, 5, 3,
        // unlike the number order.
        t.setString(u"Nachname", QString(QChar(u'A' + (9 - id))));
        ASSERT_TRUE(t.post());
    }
    t.setIndexFieldNames(QStringLiteral("Nachname"));
    dm.NummernListeAufbauen();
    EXPECT_EQ(t.indexFieldNames(), QStringLiteral("Nachname"));
    // The cursor ends on member 3, the lowest number, rather than on member 9, which comes first
    // by surname. The surname index stays in place.
    EXPECT_EQ(t.asInteger(u"ID"), 3);
    EXPECT_EQ(dm.Nummern.Count(), 3);
    EXPECT_EQ(dm.Nummern.Find(9), 2);
}

TEST(DataModule, DBErstellenWritesFourEmptyTablesAndTheFormsOfAddress)
{
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    SettingsStore settings(dir.filePath(QStringLiteral("einstellungen.reg")));
    QString error;
    ASSERT_TRUE(dm.DBErstellen(settings, &error)) << error.toStdString();
    // Creating the database also stores the default forms of address.
    EXPECT_EQ(settings.anrede(), QStringList({QStringLiteral("Herrn"), QStringLiteral("Frau")}));

    const QByteArray members = fileBytes(dir.filePath(QStringLiteral("mitglieder20.xml")));
    // The expected prefix is exact, including the two spaces after the XML declaration.
    EXPECT_TRUE(members.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                   "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"Anrede\" fieldtype=\"string\" WIDTH=\"20\"/>"));
    EXPECT_TRUE(members.contains("<FIELD attrname=\"Leer4\" fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"Jubilaeum\" fieldtype=\"i4\"/>"
                                 "<FIELD attrname=\"BeitragAktuellBezahlt\" fieldtype=\"boolean\"/></FIELDS>"
                                 "<PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\"/></METADATA><ROWDATA></ROWDATA>"));
    // The current member table has 36 fields. The older layout checked below has 29.
    EXPECT_EQ(members.count("<FIELD "), 36);
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("buchung23.xml")))
                    .contains("<FIELD attrname=\"Buchungstext\" fieldtype=\"string\" WIDTH=\"50\"/>"
                              "<FIELD attrname=\"Betrag\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
                              "<FIELD attrname=\"SollHaben\" fieldtype=\"string\" WIDTH=\"1\"/>"));
    // In the file the payment table lists Jahr first. In memory, Mitgliedsnummer is field 0, as
    // the first-run test shows.
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("betrag2.xml")))
                    .contains("<FIELDS><FIELD attrname=\"Jahr\" fieldtype=\"i4\"/><FIELD attrname=\"Mitgliedsnummer\" fieldtype=\"i4\"/>"
                              "<FIELD attrname=\"Monat\" fieldtype=\"i4\"/><FIELD attrname=\"Quartal\" fieldtype=\"i4\"/></FIELDS><PARAMS/>"));
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("beitragsklassen.xml")))
                    .contains("<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"Beitrag\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"));
}

TEST(DataModule, DBErstellenNeverReplacesAnExistingTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mitglieder20.xml"));
    {
        TDataModule1 dm(dir.path());
        addMember(dm, 12);
        QString error;
        ASSERT_TRUE(dm.DatenSpeichern(&error)) << error.toStdString();
    }
    const QByteArray before = fileBytes(path);
    TDataModule1 dm(dir.path());
    SettingsStore settings(dir.filePath(QStringLiteral("einstellungen.reg")));
    QString error;
    ASSERT_TRUE(dm.DBErstellen(settings, &error));
    EXPECT_EQ(fileBytes(path), before);
}

TEST(DataModule, FirstRunCreatesEveryFileAndTheRecordFieldsFollowTheirOwnOrder)
{
    QTemporaryDir dir;
    {
        TDataModule1 dm(dir.path());
        QString error;
        // Loading from an empty folder writes each missing table and reads it back empty.
        ASSERT_TRUE(dm.DatenLaden(&error)) << error.toStdString();
        // missing files were written and read back empty
        for (const char *f : {"mitglieder20.xml", "buchung23.xml", "betrag2.xml"})
            EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(f)))) << f;
        Table &b = *dm.ClientDataSet5;
        EXPECT_EQ(b.fields()[4].name, QStringLiteral("SollHaben"));
        // Field lookup ignores case: "Sollhaben" finds "SollHaben" at index 4.
        EXPECT_EQ(b.fieldIndex(u"Sollhaben"), 4);
        EXPECT_EQ(dm.ClientDataBetrag2->fields()[0].name, QStringLiteral("Mitgliedsnummer"));
        // Closing at the end of this first run is what leaves the files checked below.
        ASSERT_TRUE(dm.closeAll(&error)) << error.toStdString();
    }
    // the end of the first run leaves the postal codes and the legacy members behind
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("plz.xml"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mitglieder18.xml"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("beitragsklassen.xml"))));
}

TEST(DataModule, AnUnreadableTableStopsLoadingAndIsNotWrittenOver)
{
    QTemporaryDir dir;
    const QString bookings = dir.filePath(QStringLiteral("buchung23.xml"));
    {
        QFile f(bookings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A booking table with only Buchungsnummer, so fields that loading requires are absent.
        f.write("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"Buchungsnummer\" fieldtype=\"i4\"/>"
                "</FIELDS></METADATA><ROWDATA/></DATAPACKET>");
    }
    const QByteArray before = fileBytes(bookings);
    TDataModule1 dm(dir.path());
    QString error;
    EXPECT_FALSE(dm.DatenLaden(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("Datum"))) << error.toStdString(); // the missing field is named
    EXPECT_TRUE(error.contains(QStringLiteral("buchung23.xml")));
    EXPECT_TRUE(dm.ClientDataSet1->isActive());
    // Tables loaded before the faulty one stay active, and the faulty one does not.
    EXPECT_FALSE(dm.ClientDataSet5->isActive());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("betrag2.xml")))); // later steps skipped
    EXPECT_TRUE(dm.DatenSpeichern(&error));
    EXPECT_TRUE(dm.closeAll(&error));
    // Saving and closing both succeed, yet the unreadable booking file keeps its exact bytes.
    EXPECT_EQ(fileBytes(bookings), before);
}

TEST(DataModule, BuiltInPostalCodes)
{
    const std::vector<Row> rows = TDataModule1::builtInPostalCodes();
    // The built-in list has 16478 rows, and the first is 01067 Dresden.
    ASSERT_EQ(rows.size(), 16478u);
    EXPECT_EQ(rows.front()[0].toText(), QStringLiteral("01067"));
    EXPECT_EQ(rows.front()[1].toText(), QStringLiteral("Dresden"));
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    // Constructing the module alone fills ClientDataSet4 with these codes, without DatenLaden.
    EXPECT_TRUE(dm.ClientDataSet4->locate(QStringLiteral("PLZ"), {Value::text(QStringLiteral("80331"))}));
    EXPECT_EQ(dm.ClientDataSet4->asString(u"Ort"), QString::fromUtf8("München"));
}

TEST(DataModule, DataFolderIsCreatedOneLevelDeep)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Gildora 2012"));
    QString error;
    ASSERT_TRUE(TDataModule1::ensureDataFolder(folder, &error));
    EXPECT_TRUE(QDir(folder).exists());
    // Asking again for a folder that exists still succeeds.
    EXPECT_TRUE(TDataModule1::ensureDataFolder(folder, &error));
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file where a parent folder should be makes creation fail, and the error names the
    // requested folder.
    EXPECT_FALSE(TDataModule1::ensureDataFolder(dir.filePath(QStringLiteral("blocker/Gildora 2012")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Gildora 2012")));
    EXPECT_TRUE(TDataModule1::defaultDataFolder().endsWith(QStringLiteral("/Gildora 2012")));
    EXPECT_TRUE(TDataModule1::defaultDataFolder().startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
}

TEST(DataModule, LegacyMemberRecordHasTheOlderTwentyNineFields)
{
    QStringList names;
    for (const FieldDef &f : TDataModule1::legacyMemberFields()) {
        names << f.name;
        // None of the older fields is computed.
        EXPECT_FALSE(f.computed) << f.name.toStdString();
    }
    EXPECT_EQ(names.size(), 29);
    // Positions 16 to 19 of the older layout hold Status, Kontonummer, Kontoinhaber and
    // Bankleitzahl.
    EXPECT_EQ(names.mid(16, 4), QStringList({QStringLiteral("Status"), QStringLiteral("Kontonummer"),
                                             QStringLiteral("Kontoinhaber"), QStringLiteral("Bankleitzahl")}));
    EXPECT_EQ(names.last(), QStringLiteral("BeitragAktuellBezahlt"));
    EXPECT_EQ(TDataModule1::legacyMemberFields()[27].type, FieldType::Integer); // Jubilaeum
}
