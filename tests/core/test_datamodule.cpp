// The data module: table definitions, files, member numbers.
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/TableStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, for example when it is
// missing or is a folder. Tests can then compare before and after without checking each open.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Appends and posts a member that has only its ID set. The ASSERTs inside this void helper return
// only from the helper, so the calling test goes on after a failed append or post.
void addMember(TDataModule1 &dm, int id)
{
    Table &t = *dm.ClientDataSet1;
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", id);
    ASSERT_TRUE(t.post());
}

} // namespace

// Every case is traced against the members 7, 1 and 2. A free number comes back unchanged (5 gives
// 5). A taken one gives the highest taken number plus one (7 or 2 gives 7 + 1 = 8). Zero comes
// back as zero.
TEST(DataModule, FreieNummerFillsNoGaps)
{
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    // No list has been built yet, so no number counts as taken and 4 comes back as asked.
    EXPECT_EQ(dm.FreieNummer(4), 4); // empty list
    for (int id : {7, 1, 2})
        addMember(dm, id);
    // FreieNummer only looks at the list built here, so members appended earlier are not seen
    // until this call.
    dm.NummernListeAufbauen();
    struct Case
    {
        int n, expected;
    } cases[] = {{5, 5}, {7, 8}, {2, 8}, {0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(dm.FreieNummer(c.n), c.expected) << c.n;

    // the member with the highest number goes: a taken number yields the new highest plus one
    ASSERT_TRUE(dm.ClientDataSet1->locate(QStringLiteral("ID"), {Value::integer(7)}));
    // Deleting alone does not change the number list. The rebuild that follows is what drops 7
    // from it.
    ASSERT_TRUE(dm.ClientDataSet1->deleteRecord());
    dm.NummernListeAufbauen();
    // With 7 gone, the highest taken number is 2, so a taken 1 gives 2 + 1 = 3, while 7 is free
    // again and comes back unchanged.
    EXPECT_EQ(dm.FreieNummer(1), 3);
    EXPECT_EQ(dm.FreieNummer(7), 7);
}

// The order of the member table is set by surname, so the number list must not follow that order.
// The cursor position is also checked after the rebuild.
TEST(DataModule, NummernListeAufbauenKeepsTheOrderAndEndsOnTheFirstIdRecord)
{
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    Table &t = *dm.ClientDataSet1;
    for (int id : {5, 3, 9}) {
        ASSERT_TRUE(t.append());
        t.setInteger(u"ID", id);
        // The surname letter runs against the ID: 5 gets 'E', 3 gets 'G' and 9 gets 'A'. In
        // surname order the records are therefore 9, 5, 3.
        t.setString(u"Nachname", QString(QChar(u'A' + (9 - id))));
        ASSERT_TRUE(t.post());
    }
    t.setIndexFieldNames(QStringLiteral("Nachname"));
    dm.NummernListeAufbauen();
    // The rebuild restores the index the caller had set.
    EXPECT_EQ(t.indexFieldNames(), QStringLiteral("Nachname"));
    // The cursor ends on the lowest ID, 3, rather than on 9, which comes first by surname.
    EXPECT_EQ(t.asInteger(u"ID"), 3);
    EXPECT_EQ(dm.Nummern.Count(), 3);
    // Nummern holds the IDs in ascending order, 3, 5, 9, so 9 is at position 2.
    EXPECT_EQ(dm.Nummern.Find(9), 2);
}

TEST(DataModule, DBErstellenWritesFourEmptyTablesAndTheFormsOfAddress)
{
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    SettingsStore settings(dir.filePath(QStringLiteral("einstellungen.reg")));
    QString error;
    // The error text is filled only on failure and is streamed just for the failure message.
    ASSERT_TRUE(dm.DBErstellen(settings, &error)) << error.toStdString();
    // The settings receive the two forms of address, in this order.
    EXPECT_EQ(settings.anrede(), QStringList({QStringLiteral("Herrn"), QStringLiteral("Frau")}));

    // The member file must start with these exact bytes, including the two spaces between the XML
    // declaration and DATAPACKET.
    const QByteArray members = fileBytes(dir.filePath(QStringLiteral("mitglieder20.xml")));
    EXPECT_TRUE(members.startsWith(
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"Anrede\" fieldtype=\"string\" WIDTH=\"20\"/>"));
    EXPECT_TRUE(members.contains(
        "<FIELD attrname=\"Leer4\" fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"Jubilaeum\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"BeitragAktuellBezahlt\" fieldtype=\"boolean\"/></FIELDS>"
        "<PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\"/></METADATA><ROWDATA></ROWDATA>"));
    // The member record has 36 field elements in the file, against 29 for the legacy record tested
    // further down.
    EXPECT_EQ(members.count("<FIELD "), 36);
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("buchung23.xml")))
                    .contains("<FIELD attrname=\"Buchungstext\" fieldtype=\"string\" WIDTH=\"50\"/>"
                              "<FIELD attrname=\"Betrag\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
                              "<FIELD attrname=\"SollHaben\" fieldtype=\"string\" WIDTH=\"1\"/>"));
    // The payments file lists Jahr first and writes an empty PARAMS element, so it carries no key
    // or default order.
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("betrag2.xml")))
                    .contains("<FIELDS><FIELD attrname=\"Jahr\" fieldtype=\"i4\"/><FIELD attrname=\"Mitgliedsnummer\" "
                              "fieldtype=\"i4\"/>"
                              "<FIELD attrname=\"Monat\" fieldtype=\"i4\"/><FIELD attrname=\"Quartal\" "
                              "fieldtype=\"i4\"/></FIELDS><PARAMS/>"));
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("beitragsklassen.xml")))
                    .contains("<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"Beitrag\" "
                              "fieldtype=\"r8\" SUBTYPE=\"Money\"/>"));
}

TEST(DataModule, DBErstellenNeverReplacesAnExistingTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mitglieder20.xml"));
    {
        TDataModule1 dm(dir.path());
        addMember(dm, 12);
        QString error;
        // No member file exists yet, so saving without loading first is allowed here. Compare the
        // later test where existing files are refused.
        ASSERT_TRUE(dm.DatenSpeichern(&error)) << error.toStdString();
    }
    const QByteArray before = fileBytes(path);
    TDataModule1 dm(dir.path());
    SettingsStore settings(dir.filePath(QStringLiteral("einstellungen.reg")));
    QString error;
    ASSERT_TRUE(dm.DBErstellen(settings, &error));
    // The second DBErstellen call returns true, yet it leaves the existing member file byte for
    // byte as it was.
    EXPECT_EQ(fileBytes(path), before);
}

TEST(DataModule, FirstRunCreatesEveryFileAndTheRecordFieldsFollowTheirOwnOrder)
{
    QTemporaryDir dir;
    {
        TDataModule1 dm(dir.path());
        QString error;
        // On an empty folder, DatenLaden writes each missing table file and then reads it back. No
        // error is reported for that.
        ASSERT_TRUE(dm.DatenLaden(&error)) << error.toStdString();
        // missing files were written and read back empty
        for (const char *f : {"mitglieder20.xml", "buchung23.xml", "betrag2.xml"})
            EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(f)))) << f;
        Table &b = *dm.ClientDataSet5;
        // The bookings record keeps its own field order, with SollHaben at position 4. A lookup in
        // a different letter case finds the same field.
        EXPECT_EQ(b.fields()[4].name, QStringLiteral("SollHaben"));
        EXPECT_EQ(b.fieldIndex(u"Sollhaben"), 4);
        // The payments record starts with Mitgliedsnummer, although its file lists Jahr first.
        EXPECT_EQ(dm.ClientDataBetrag2->fields()[0].name, QStringLiteral("Mitgliedsnummer"));
        // Closing ends the first run. The files checked below exist only after this call.
        ASSERT_TRUE(dm.closeAll(&error)) << error.toStdString();
    }
    // the end of the first run leaves the postal codes and the legacy members behind
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("plz.xml"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mitglieder18.xml"))));
    // The contribution classes file is left behind as well.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("beitragsklassen.xml"))));
}

TEST(DataModule, AnUnreadableTableIsReportedTheOthersLoadAndNoneIsWrittenOverItsFile)
{
    QTemporaryDir dir;
    {
        TDataModule1 dm(dir.path());
        QString error;
        ASSERT_TRUE(dm.DatenLaden(&error)) << error.toStdString();
        addMember(dm, 4);
        Table &p = *dm.ClientDataBetrag2;
        ASSERT_TRUE(p.append());
        p.setInteger(u"Jahr", 2022);
        ASSERT_TRUE(p.post());
        ASSERT_TRUE(dm.DatenSpeichern(&error)) << error.toStdString();
    }
    const QString bookings = dir.filePath(QStringLiteral("buchung23.xml"));
    const QString payments = dir.filePath(QStringLiteral("betrag2.xml"));
    {
        QFile f(bookings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // This is a well-formed packet whose only column is Buchungsnummer, so the program's other
        // bookings fields, Datum among them, are missing.
        f.write("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"Buchungsnummer\" fieldtype=\"i4\"/>"
                "</FIELDS></METADATA><ROWDATA/></DATAPACKET>");
    }
    const QByteArray before = fileBytes(bookings);
    const QByteArray paymentsBefore = fileBytes(payments);
    TDataModule1 dm(dir.path());
    QString error;
    // Loading reports the failure but does not stop at it. The tables read before and after the
    // bookings are still loaded.
    EXPECT_FALSE(dm.DatenLaden(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("Datum"))) << error.toStdString(); // the missing field is named
    EXPECT_TRUE(error.contains(QStringLiteral("buchung23.xml")));
    // the tables before and after it are loaded all the same
    EXPECT_EQ(dm.ClientDataSet1->recordCount(), 1);
    // The number list is built from the members even though a later table failed.
    EXPECT_EQ(dm.Nummern.Find(4), 0);
    EXPECT_FALSE(dm.ClientDataSet5->isActive());
    EXPECT_EQ(dm.ClientDataBetrag2->recordCount(), 1);
    // Saving succeeds. The bookings table, whose load was tried and refused, adds no error line
    // and is not written.
    EXPECT_TRUE(dm.DatenSpeichern(&error)) << error.toStdString();
    EXPECT_TRUE(dm.closeAll(&error)) << error.toStdString();
    EXPECT_EQ(fileBytes(bookings), before);
    // The payments table is unchanged since loading, so its save gives the same bytes.
    EXPECT_EQ(fileBytes(payments), paymentsBefore);

    // two broken files: both are named
    QFile::remove(dir.filePath(QStringLiteral("mitglieder20.xml")));
    // A folder under the member file's name makes the read fail with a message that mentions
    // "Ordner".
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("mitglieder20.xml")));
    TDataModule1 again(dir.path());
    EXPECT_FALSE(again.DatenLaden(&error));
    const QStringList lines = error.split(QLatin1Char('\n'));
    // The message holds one line per failed file, joined by newlines, in table order: members
    // first, then bookings.
    ASSERT_EQ(lines.size(), 2) << error.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("mitglieder20.xml")) && lines[0].contains(QStringLiteral("Ordner")))
        << error.toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("buchung23.xml")));
    // The payments table loads even with both other reads failing.
    EXPECT_TRUE(again.ClientDataBetrag2->isActive());
}

TEST(DataModule, TablesThatNeverReadTheirFilesDoNotWriteOverThem)
{
    QTemporaryDir dir;
    {
        TDataModule1 dm(dir.path());
        addMember(dm, 12);
        QString error;
        ASSERT_TRUE(dm.DatenSpeichern(&error)) << error.toStdString();
        ASSERT_TRUE(dm.closeAll(&error)) << error.toStdString();
    }
    const QString members = dir.filePath(QStringLiteral("mitglieder20.xml"));
    const QByteArray before = fileBytes(members);
    // a second module that did not load: its empty tables must not replace the files
    TDataModule1 dm(dir.path());
    // This module never called DatenLaden, so its member table holds only this new record.
    addMember(dm, 99);
    QString error;
    // Saving is refused with three lines, the first naming the member file as not overwritten. The
    // new member 99 never reaches the disk.
    EXPECT_FALSE(dm.DatenSpeichern(&error));
    const QStringList lines = error.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << error.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("mitglieder20.xml")) &&
                lines[0].contains(QStringLiteral("nicht überschrieben")))
        << error.toStdString();
    // closeAll refuses for the same reason, and it does not drop the unwritten change.
    EXPECT_FALSE(dm.closeAll(&error)); // the member table has unwritten changes, still refused
    EXPECT_EQ(fileBytes(members), before);
    Table check;
    // Read back into a fresh Table, the file still holds only the one row saved by the first
    // module.
    ASSERT_TRUE(Datapacket::readFile(check, members, &error));
    EXPECT_EQ(check.storedRowCount(), 1);
}

TEST(DataModule, EveryTableThatCannotBeSavedIsNamed)
{
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    QString error;
    ASSERT_TRUE(dm.DatenLaden(&error)) << error.toStdString();
    // Both files are swapped for folders after a good load, so the tables are active and only the
    // write can fail.
    for (const char *f : {"buchung23.xml", "betrag2.xml"}) {
        ASSERT_TRUE(QFile::remove(dir.filePath(QString::fromLatin1(f))));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(f)));
    }
    EXPECT_FALSE(dm.DatenSpeichern(&error));
    const QStringList lines = error.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << error.toStdString();
    // The first line is the exact message for the bookings file, with its path in native
    // separators. Both failures are named, not just the first.
    EXPECT_EQ(lines[0],
              QStringLiteral(
                  "Die Datei „%1“ kann nicht geschrieben werden: Unter diesem Namen liegt ein Ordner, keine Datei.")
                  .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("buchung23.xml")))));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("betrag2.xml")));
}

TEST(DataModule, BuiltInPostalCodes)
{
    const std::vector<Row> rows = TDataModule1::builtInPostalCodes();
    // The built-in postal code list has this exact row count. Column 0 is the code and column 1
    // the town.
    ASSERT_EQ(rows.size(), 16478u);
    // Postal codes are text, so the leading zero of the first code is kept.
    EXPECT_EQ(rows.front()[0].toText(), QStringLiteral("01067"));
    EXPECT_EQ(rows.front()[1].toText(), QStringLiteral("Dresden"));
    QTemporaryDir dir;
    TDataModule1 dm(dir.path());
    // A fresh module that has not loaded anything already offers the built-in codes through
    // postalCodes(), searchable by code.
    EXPECT_TRUE(dm.postalCodes()->locate(QStringLiteral("PLZ"), {Value::text(QStringLiteral("80331"))}));
    EXPECT_EQ(dm.postalCodes()->asString(u"Ort"), QString::fromUtf8("München"));
}

TEST(DataModule, DataFolderIsCreatedOneLevelDeep)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Gildora 2012"));
    QString error;
    ASSERT_TRUE(TDataModule1::ensureDataFolder(folder, &error));
    EXPECT_TRUE(QDir(folder).exists());
    // A folder that already exists counts as success.
    EXPECT_TRUE(TDataModule1::ensureDataFolder(folder, &error));
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString below = dir.filePath(QStringLiteral("blocker/Gildora 2012"));
    // Here a file stands where a parent folder belongs. The message quotes the full path in native
    // separators and ends with the notice that the program quits.
    EXPECT_FALSE(TDataModule1::ensureDataFolder(below, &error));
    EXPECT_EQ(error,
              QStringLiteral("Der Datenordner „%1“ kann nicht angelegt werden: Ein Teil des Pfades ist kein Ordner, "
                             "sondern eine Datei.\nGildora wird beendet.")
                  .arg(QDir::toNativeSeparators(below)));
    // a file where the folder belongs cannot be used either
    EXPECT_FALSE(TDataModule1::ensureDataFolder(blocker.fileName(), &error));
    // When the target itself is a file, a different message is given, saying the folder "kann
    // nicht benutzt werden".
    EXPECT_TRUE(error.contains(QStringLiteral("kann nicht benutzt werden"))) << error.toStdString();
    // a missing common folder above is made too (a new account)
    EXPECT_TRUE(TDataModule1::ensureDataFolder(dir.filePath(QStringLiteral("neu/share/Gildora 2012")), &error));
    EXPECT_TRUE(TDataModule1::defaultDataFolder().endsWith(QStringLiteral("/Gildora 2012")));
    EXPECT_TRUE(TDataModule1::defaultDataFolder().startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
}

TEST(DataModule, LegacyMemberRecordHasTheOlderTwentyNineFields)
{
    QStringList names;
    // The legacy member record defines only stored fields, so none is computed.
    for (const FieldDef &f : TDataModule1::legacyMemberFields()) {
        names << f.name;
        EXPECT_FALSE(f.computed) << f.name.toStdString();
    }
    EXPECT_EQ(names.size(), 29);
    // The four bank fields sit at positions 16 to 19.
    EXPECT_EQ(names.mid(16, 4),
              QStringList({QStringLiteral("Status"), QStringLiteral("Kontonummer"), QStringLiteral("Kontoinhaber"),
                           QStringLiteral("Bankleitzahl")}));
    EXPECT_EQ(names.last(), QStringLiteral("BeitragAktuellBezahlt"));
    // Position 27, Jubilaeum, is an integer field in the legacy record.
    EXPECT_EQ(TDataModule1::legacyMemberFields()[27].type, FieldType::Integer); // Jubilaeum
}

TEST(DataModule, AFileReadAheadIsTakenOnlyWhileItIsStillTheTablesFile)
{
    QTemporaryDir dir;
    QString error;
    {
        TDataModule1 dm(dir.path());
        ASSERT_TRUE(dm.DatenLaden(&error)) << error.toStdString();
        addMember(dm, 1);
        ASSERT_TRUE(dm.DatenSpeichern(&error)) << error.toStdString();
    }
    TDataModule1 dm(dir.path());
    Table &members = *dm.ClientDataSet1;
    // The member file is read and parsed apart from the table. The result carries success, an
    // error text, the parsed packet and the digest of the bytes it read.
    Datapacket::ReadFile ahead = Datapacket::read(members.fileName(), true);
    ASSERT_TRUE(ahead.ok) << ahead.error.toStdString();
    // The digest of the read-ahead matches the file as it is now, before it is replaced.
    EXPECT_EQ(ahead.digest, FileDigest::ofFile(members.fileName()));
    {
        // another program (or a conversion at start) replaces the file meanwhile
        TDataModule1 other(dir.path());
        ASSERT_TRUE(other.DatenLaden(&error)) << error.toStdString();
        addMember(other, 2);
        addMember(other, 3);
        ASSERT_TRUE(other.DatenSpeichern(&error)) << error.toStdString();
    }
    // The file changed after the read-ahead, so load does not take that packet. The table ends
    // with the three members that the other module saved.
    ASSERT_TRUE(Datapacket::load(members, std::move(ahead), &error)) << error.toStdString();
    EXPECT_EQ(members.recordCount(), 3);

    // read ahead in the background and unchanged: taken, and its digest kept
    TDataModule1 again(dir.path());
    // Without an argument, startReading starts the background reads itself. DatenLaden then takes
    // the results for files that have not changed.
    again.startReading();
    ASSERT_TRUE(again.DatenLaden(&error)) << error.toStdString();
    EXPECT_EQ(again.ClientDataSet1->recordCount(), 3);
    EXPECT_EQ(again.Nummern.Find(3), 2);
    // firstLoad(0) keeps the digest and time stamp of the member file as it was first loaded. Slot
    // 0 is members, 1 bookings and 2 payments.
    EXPECT_EQ(again.firstLoad(0).digest, FileDigest::ofFile(again.ClientDataSet1->fileName()));
    EXPECT_EQ(again.firstLoad(0).stamp, FileStamp::of(again.ClientDataSet1->fileName()));
}

namespace {

// A club of one member, two bookings and one paid period in dir.
void writeSmallClub(const QString &dir)
{
    TDataModule1 dm(dir);
    QString error;
    // The club is loaded before saving, so the save may write the existing files.
    ASSERT_TRUE(dm.DatenLaden(&error)) << error.toStdString();
    addMember(dm, 1);
    Table &b = *dm.ClientDataSet5;
    // Two bookings, numbered 1 and 2, so later tests can expect a booking count of 2.
    for (int n : {1, 2}) {
        ASSERT_TRUE(b.append());
        b.setInteger(u"Buchungsnummer", n);
        ASSERT_TRUE(b.post());
    }
    Table &p = *dm.ClientDataBetrag2;
    ASSERT_TRUE(p.append());
    p.setInteger(u"Jahr", 2022);
    ASSERT_TRUE(p.post());
    ASSERT_TRUE(dm.DatenSpeichern(&error)) << error.toStdString();
}

} // namespace

// The start leaves a bookings file still being read for later; whatever then
// works on the tables as a whole takes it first.
TEST(DataModule, BookingsLeftForLaterAreTakenBeforeAnythingWorksOnAllTables)
{
    QTemporaryDir dir;
    writeSmallClub(dir.path());
    const QString bookingsFile = dir.filePath(QStringLiteral("buchung23.xml"));
    const QByteArray good = fileBytes(bookingsFile);
    // The first half of the good bytes, which the reader refuses.
    const QByteArray broken = good.left(good.size() / 2);

    // Names the call that must take the pending bookings read.
    enum Then { Finish, Save, Close, LoadAgain };
    const struct Case
    {
        const char *what;
        Then then;
        bool readable;
    } cases[] = {
        {"taken when asked", Finish, true},
        {"taken by saving", Save, true},
        {"taken by closing", Close, true},
        {"taken by loading again", LoadAgain, true},
        {"unreadable, named when asked", Finish, false},
        {"unreadable, named by closing and not written", Close, false},
    };
    // Every case rewrites the bookings file first, so a case never sees what an earlier case wrote
    // or left behind.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(bookingsFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.readable ? good : broken);
        }
        TDataModule1 dm(dir.path());
        // readAhead gives one future per table. Slot 1, the bookings, is replaced with the future
        // of a promise, so the test decides when that read ends.
        TDataModule1::ReadAhead ahead = TDataModule1::readAhead(dir.path());
        // the bookings are still being read: their read ends when the test says
        std::promise<Datapacket::ReadFile> bookingsRead;
        ahead[1] = bookingsRead.get_future();
        dm.startReading(std::move(ahead));
        QString error;
        // With the second argument true, DatenLaden returns while the bookings read is still open.
        // Members and payments are already loaded and the bookings table stays closed.
        ASSERT_TRUE(dm.DatenLaden(&error, true)) << error.toStdString();
        ASSERT_TRUE(dm.bookingsPending());
        EXPECT_FALSE(dm.ClientDataSet5->isActive());
        EXPECT_EQ(dm.ClientDataSet1->recordCount(), 1);
        EXPECT_EQ(dm.Nummern.Find(1), 0);
        EXPECT_EQ(dm.ClientDataBetrag2->recordCount(), 1);
        // The read is complete from here on, but it is applied only by one of the calls below.
        bookingsRead.set_value(Datapacket::read(bookingsFile, true));

        bool ok = false;
        switch (c.then) {
        case Finish:
            ok = dm.finishLoading(&error);
            break;
        case Save:
            ok = dm.DatenSpeichern(&error);
            break;
        case Close:
            ok = dm.closeAll(&error);
            break;
        case LoadAgain:
            ok = dm.DatenLaden(&error);
            break;
        }
        // Whichever call ran, nothing is pending afterwards.
        EXPECT_FALSE(dm.bookingsPending());
        EXPECT_EQ(ok, c.readable) << error.toStdString();
        if (c.readable) {
            // closeAll closes the bookings table, so its count is not checked there.
            if (c.then != Close) {
                EXPECT_EQ(dm.ClientDataSet5->recordCount(), 2);
            }
            if (c.then == Finish) {
                // part of the first load: its file is known for the backup at the end
                EXPECT_EQ(dm.firstLoad(1).stamp, FileStamp::of(bookingsFile));
                // The digest is the digest of the good bytes that the test wrote.
                EXPECT_EQ(dm.firstLoad(1).digest, FileDigest::ofBytes(good.constData(), good.size()));
            }
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("buchung23.xml"))) << error.toStdString();
            EXPECT_FALSE(dm.ClientDataSet5->isActive());
            // A refused read leaves no digest in the first-load record.
            EXPECT_TRUE(dm.firstLoad(1).digest.isEmpty());
            QString closing;
            // Closing again succeeds, because the failure was already reported. The broken file is
            // left unwritten.
            EXPECT_TRUE(dm.closeAll(&closing)) << closing.toStdString(); // named once
            EXPECT_EQ(fileBytes(bookingsFile), broken);
        }
    }

    // nothing is left when the bookings are read in time, or another table
    // fails (all failures are then named together)
    {
        QFile f(bookingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(good);
    }
    QFile::remove(dir.filePath(QStringLiteral("betrag2.xml")));
    // The payments file becomes a folder, so that table fails while the bookings are still being
    // read.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("betrag2.xml")));
    TDataModule1 dm(dir.path());
    TDataModule1::ReadAhead ahead = TDataModule1::readAhead(dir.path());
    std::promise<Datapacket::ReadFile> bookingsRead;
    ahead[1] = bookingsRead.get_future();
    dm.startReading(std::move(ahead));
    // The bookings read ends on another thread while DatenLaden runs. With a failure elsewhere,
    // DatenLaden does not leave the bookings pending: it waits for them, so every failure is
    // reported in one message.
    std::thread later([&]() { bookingsRead.set_value(Datapacket::read(bookingsFile, true)); });
    QString error;
    EXPECT_FALSE(dm.DatenLaden(&error, true));
    later.join();
    EXPECT_FALSE(dm.bookingsPending());
    EXPECT_EQ(dm.ClientDataSet5->recordCount(), 2);
    EXPECT_TRUE(error.contains(QStringLiteral("betrag2.xml"))) << error.toStdString();
}

// The start reads the bookings once members and payments are read, whether
// those reads succeed or not.
TEST(DataModule, BookingsReadLastFollowTheOtherReadsWhateverTheyGive)
{
    QTemporaryDir dir;
    writeSmallClub(dir.path());
    for (bool membersReadable : {true, false}) {
        SCOPED_TRACE(membersReadable ? "members readable" : "members unreadable");
        const QString members = dir.filePath(QStringLiteral("mitglieder20.xml"));
        if (!membersReadable) {
            QFile::remove(members);
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("mitglieder20.xml")));
        }
        // With the second argument true, the bookings read starts only after the members and
        // payments reads, whatever they give.
        TDataModule1::ReadAhead ahead = TDataModule1::readAhead(dir.path(), true);
        for (auto &read : ahead) {
            ASSERT_TRUE(read.valid());
            // Waiting is capped at 20 seconds, so a bookings read that never starts fails the test
            // instead of hanging it.
            ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        }
        // Only the member read reflects the folder put in its place. The bookings and payments
        // reads succeed both times.
        EXPECT_EQ(ahead[0].get().ok, membersReadable);
        const Datapacket::ReadFile bookings = ahead[1].get();
        ASSERT_TRUE(bookings.ok) << bookings.error.toStdString();
        // Two bookings, as written by writeSmallClub.
        EXPECT_EQ(bookings.packet.store->rowCount(), 2);
        EXPECT_TRUE(ahead[2].get().ok);
    }
}
