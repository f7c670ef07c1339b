// Data of older versions at start-up: copying an older installation and
// converting the previous member layout (IBAN, BIC, Mandatsreferenz).
#include "ScriptedPrompts.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "maintenance/Migration.h"
#include "ui/DataGrid.h"
#include "ui/Program.h"
#include "ui/TMainForm.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare the same.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content. A failed open or a short write fails the test and returns only from
// this helper, as ASSERT does in a void function.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// One record of the bank-code directory: code in 1-8, BIC in 140-150.
QByteArray blzLine(const char *code, const char *bic, const char *successor = "00000000")
{
    // The bank code fills characters 1-8 and the "1" fills character 9. The name, padded to 58,
    // fills 10-67, and postal code and city follow. leftJustified only pads and never cuts, so a
    // longer name would shift every later field.
    QByteArray line = QByteArray(code) + "1" + QByteArray("Testbank").leftJustified(58, ' ') + "10117Berlin";
    // Padding to 139 puts the BIC at 140-150, blank-filled when bic is empty. After the eight
    // fixed characters, the successor code takes 159-166.
    line = line.leftJustified(139, ' ') + QByteArray(bic).leftJustified(11, ' ') + "09000000" + successor;
    // Each record ends with CR LF.
    return line + "\r\n";
}

// A hand-made directory: Commerzbank Köln, a bank without BIC whose
// successor field holds 37040044 before the real record, and Postbank.
QByteArray smallDirectory()
{
    // The order matters. The bank without a BIC names 37040044 as successor before that code's own
    // record appears, and the conversion test still expects that bank's BIC to stay empty rather
    // than be taken from the successor.
    return blzLine("10000000", "MARKDEF1100") + blzLine("11122233", "", "37040044") +
        blzLine("37040044", "COBADEFFXXX") + blzLine("44010046", "PBNKDEFFXXX");
}

// One member row in the previous layout, with sentinel values that leave a field null instead of
// writing it.
struct Legacy
{
    int id; // 0: no number
    const char *nachname;
    const char *konto; // nullptr: empty
    qint64 blz; // -1: empty
};

// "mitglieder18.xml" as the previous version wrote it.
void writeLegacyMembers(const QString &path, const std::vector<Legacy> &members)
{
    // The table carries the old field list, a unique key on field 0 and an order on it, as the
    // previous version's member file did.
    Table t;
    t.setFields(TDataModule1::legacyMemberFields());
    t.setUniqueKey(0);
    t.setDefaultOrder({0});
    t.open();
    std::vector<Row> rows;
    for (const Legacy &m : members) {
        Row r(size_t(t.fieldCount()));
        // Fields are looked up by name, so the row does not depend on where each field sits in the
        // legacy list.
        auto set = [&](const char16_t *name, const Value &v) { r[size_t(t.fieldIndex(name))] = v; };
        // An id of 0 leaves ID null, the "ohne Nummer" case of the renumbering test.
        if (m.id)
            set(u"ID", Value::integer(m.id));
        set(u"Anrede", Value::text(QStringLiteral("Herrn")));
        set(u"Vorname", Value::text(QStringLiteral("Jörg")));
        set(u"Nachname", Value::text(QString::fromUtf8(m.nachname)));
        set(u"Ort", Value::text(QStringLiteral("Köln")));
        set(u"Geburtsdatum", Value::date(QDate(1970, 3, 1)));
        set(u"EintrittDatum", Value::date(QDate(2001, 1, 1)));
        // A null konto leaves the account number null rather than an empty text.
        if (m.konto)
            set(u"Kontonummer", Value::text(QString::fromLatin1(m.konto)));
        // Any blz from 0 up is written, so 0 and 1234 reach the file as given; only -1 stays null.
        if (m.blz >= 0)
            set(u"Bankleitzahl", Value::integer(qint32(m.blz)));
        set(u"Bank", Value::text(QStringLiteral("Sparkasse")));
        set(u"Betrag", Value::text(QStringLiteral("Erwachsene")));
        set(u"DTAUS", Value::boolean(true));
        set(u"Sonstiges2", Value::text(QStringLiteral("Vorstand")));
        // Rows are collected first and handed over together below.
        rows.push_back(std::move(r));
    }
    // All rows go in through setRows, not append and post; the renumbering test uses this helper
    // to put two rows numbered 5 into one file.
    t.setRows(std::move(rows));
    QString error;
    // Any message from writeFile is shown with the failed assertion.
    ASSERT_TRUE(Datapacket::writeFile(t, path, &error)) << error.toStdString();
}

// Writes one booking, number 1 with the given text, in the field order of the booking file on
// disk.
void writeBookings(const QString &path, const QString &text)
{
    Table t;
    t.setFields(TDataModule1::bookingFields(), TDataModule1::bookingFileOrder());
    t.open();
    ASSERT_TRUE(t.append());
    t.setInteger(u"Buchungsnummer", 1);
    t.setString(u"Buchungstext", text);
    ASSERT_TRUE(t.post());
    QString error;
    ASSERT_TRUE(Datapacket::writeFile(t, path, &error)) << error.toStdString();
}

// Writes a file with field definitions and no rows, optionally in a given file order.
void writeEmpty(const QString &path, std::vector<FieldDef> fields, std::vector<int> order = {})
{
    Table t;
    t.setFields(std::move(fields), std::move(order));
    t.open();
    QString error;
    ASSERT_TRUE(Datapacket::writeFile(t, path, &error)) << error.toStdString();
}

// An older installation: the four files under the current names.
void writeInstallation(const QString &folder, const char *surname, bool withBookings = true)
{
    // mkpath also creates any missing parent folders.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir d(folder);
    // Every installation holds member 17 with the same account and bank code, so only the surname,
    // and the booking text built from it, shows which installation was copied.
    writeLegacyMembers(d.filePath(QStringLiteral("mitglieder18.xml")), {{17, surname, "532013000", 37040044}});
    // With withBookings false, buchung23.xml is left out, for the tests of a missing or broken
    // booking file.
    if (withBookings)
        writeBookings(d.filePath(QStringLiteral("buchung23.xml")),
                      QStringLiteral("Miete ") + QString::fromUtf8(surname));
    writeEmpty(d.filePath(QStringLiteral("betrag2.xml")), TDataModule1::paymentFields(),
               TDataModule1::paymentFileOrder());
    writeEmpty(d.filePath(QStringLiteral("beitragsklassen.xml")), TDataModule1::classFields());
}

// The members of a converted file, by member number.
struct Converted
{
    // One member's fields as read back from the converted file.
    QString iban, bic, mandate, konto, bank, nachname, sonstiges2, betrag;
    // -1 stands for a null bank code, as in Legacy.
    qint64 blz = -1;
    QDate geburt;
    bool dtaus = false;
};

// Reads the converted members through a new data module on the folder, as a later start would,
// keyed by member number. A later row with the same number overwrites an earlier one, so a size
// check also proves the numbers are distinct.
std::map<int, Converted> convertedMembers(const QString &folder)
{
    std::map<int, Converted> out;
    TDataModule1 dm(folder);
    QString error;
    // EXPECT rather than ASSERT: a failed load is reported, and the loop still runs over whatever
    // rows the table holds.
    EXPECT_TRUE(Datapacket::load(*dm.ClientDataSet1, &error)) << error.toStdString();
    Table &t = *dm.ClientDataSet1;
    for (t.first(); !t.eof(); t.next()) {
        Converted c;
        c.iban = t.asString(u"IBAN");
        c.bic = t.asString(u"BIC");
        c.mandate = t.asString(u"Mandatsreferenz");
        c.konto = t.asString(u"Kontonummer");
        c.bank = t.asString(u"Bank");
        c.nachname = t.asString(u"Nachname");
        c.sonstiges2 = t.asString(u"Sonstiges2");
        c.betrag = t.asString(u"Betrag");
        // Null is checked before value, so a missing bank code reads as -1 and not as 0.
        c.blz = t.isNull(u"Bankleitzahl") ? -1 : t.value(u"Bankleitzahl").toInt();
        c.geburt = t.value(u"Geburtsdatum").toDate();
        c.dtaus = t.asBool(u"DTAUS");
        // operator[] inserts or overwrites the entry for this ID.
        out[t.value(u"ID").toInt()] = c;
    }
    return out;
}

// Each test gets a temporary home with a data folder, a program folder and a settings file, and
// can start the program several times in a row.
class MigrationTest : public ::testing::Test
{
protected:
    // The old XDG_DATA_HOME is saved before the body points it at the temporary home, so paths the
    // program derives from it fall inside the temporary directory. home is declared first, so it
    // already exists here.
    MigrationTest() : m_oldData(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        common = QDir(home.path());
        // The data folder and the program folder are siblings under the common directory, which is
        // also where tests create the older installations.
        folder = common.filePath(QStringLiteral("Gildora 2012"));
        programFolder = common.filePath(QStringLiteral("programm"));
        QDir().mkpath(folder);
        QDir().mkpath(programFolder);
    }
    // Restores the saved value. home is destroyed after this and removes everything written under
    // it.
    ~MigrationTest() override { qputenv("XDG_DATA_HOME", m_oldData); }

    // Builds a path to a file inside the data folder.
    QString inData(const char *file) const { return QDir(folder).filePath(QString::fromLatin1(file)); }

    // One run of the program, ended as the program ends it.
    void run(bool expectEnd = true)
    {
        // Each run opens a new store on the same file, so settings written by one start are seen
        // by the next within a test.
        SettingsStore settings(home.filePath(QStringLiteral("einstellungen.reg")));
        // Prompts are cleared so that each run's checks see only that run's messages.
        prompts.informations.clear();
        prompts.errors.clear();
        Program p(settings, prompts);
        // Set before show, so the start-up search for older installations can look in the program
        // folder.
        p.mainForm->programFolder = programFolder;
        p.mainForm->show();
        // Lets the work queued by show, such as copying and converting, run before the checks.
        QCoreApplication::processEvents();
        // After a copy or a conversion the program asks to be ended and restarted; a plain start
        // does not.
        EXPECT_EQ(p.mainForm->endRequested(), expectEnd);
        // Read before finish, while the main form and its grid still exist.
        lastMemberRows = p.mainForm->memberGrid()->model()->rowCount();
        QString error;
        EXPECT_TRUE(p.finish(&error)) << error.toStdString();
    }

    QTemporaryDir home;
    QByteArray m_oldData;
    QDir common;
    QString folder, programFolder;
    ScriptedPrompts prompts;
    // Stays -1 until the first run.
    int lastMemberRows = -1;
};

// The exact information text after a successful conversion, with "\n\r" between lines as the
// program writes it.
const QString kDone =
    QStringLiteral("Ihre Datenbank wurde automatisch aktualisiert.\n\rIBAN und BIC wurden umgerechnet, "
                   "Mandatsreferenz mit der Kundennummer befüllt.\n\rBitte starten Sie das Programm neu!");

} // namespace

// Calls the conversion directly on a data module, without starting the program.
TEST_F(MigrationTest, LegacyMembersGetIbanBicAndMandateReference)
{
    writeBytes(inData("blz.asc"), smallDirectory());
    writeLegacyMembers(inData("mitglieder18.xml"),
                       {
                           {17, "Müller", "532013000", 37040044},
                           {18, "ohne Konto", nullptr, 37040044},
                           {19, "Bankleitzahl null", "532013000", 0},
                           {20, "ohne Bankleitzahl", "532013000", -1},
                           {21, "Postbank", "1000004", 44010046},
                           {22, "Bank unbekannt", "1000047", 37040099},
                           {23, "Leerzeichen", "53 2013000", 37040044},
                           {24, "zwölfstellig", "123456789012", 37040044},
                           {25, "kein BIC", "1000047", 11122233},
                           {26, "Blanks am Rand", " 532013000 ", 37040044},
                           {27, "kurze Bankleitzahl", "532013000", 1234},
                       });
    // Byte snapshot, used to prove the conversion leaves the legacy file as it was.
    const QByteArray legacyBefore = bytesOf(inData("mitglieder18.xml"));

    TDataModule1 dm(folder);
    Migration::Conversion done;
    QString error;
    ASSERT_TRUE(Migration::convertLegacyMembers(dm, &done, &error)) << error.toStdString();
    // done.members counts all eleven rows, including those that get no IBAN.
    EXPECT_EQ(done.members, 11);
    // All numbers are distinct, so no one is renumbered and the completion message carries no
    // list.
    EXPECT_TRUE(done.renumbered.isEmpty());
    EXPECT_EQ(Migration::completionMessage(done), kDone);
    EXPECT_EQ(bytesOf(inData("mitglieder18.xml")), legacyBefore);

    const auto m = convertedMembers(folder);
    ASSERT_EQ(m.size(), 11u);
    // Worked example for 17: "DE", check digits 89, the bank code 37040044 and the account padded
    // to ten digits, 0532013000. Blanks inside the number (23) or a bank code under eight digits
    // (27) give no IBAN. Twelve digits (24) are kept unpadded and uncut. A code found in no record
    // gives "n.v." as BIC.
    const struct
    {
        int id;
        const char *iban, *bic;
    } expected[] = {
        {17, "DE89370400440532013000", "COBADEFFXXX"},
        {18, "", "COBADEFFXXX"}, // no account number
        {19, "", ""}, // bank code 0: neither
        {20, "", ""}, // no bank code at all
        {21, "DE24440100460001000004", "PBNKDEFFXXX"},
        {22, "DE92370400990001000047", "n.v."}, // code in no record
        {23, "", "COBADEFFXXX"}, // a blank in the account number
        {24, "DE3437040044123456789012", "COBADEFFXXX"}, // twelve digits as they are
        {25, "DE61111222330001000047", ""}, // the bank's record has no BIC
        {26, "DE89370400440532013000", "COBADEFFXXX"}, // blanks around the number do not count
        {27, "", "n.v."}, // no German bank code: no IBAN a bank would know
    };
    // The same checks run for every converted member, whether or not it got an IBAN.
    for (const auto &e : expected) {
        // The member number is shown with any failed check in this pass.
        SCOPED_TRACE(e.id);
        const auto it = m.find(e.id);
        ASSERT_NE(it, m.end());
        EXPECT_EQ(it->second.iban, QString::fromLatin1(e.iban));
        EXPECT_EQ(it->second.bic, QString::fromLatin1(e.bic));
        // Every member's mandate reference is its member number as text.
        EXPECT_EQ(it->second.mandate, QString::number(e.id));
        // the old fields stay as they were
        EXPECT_EQ(it->second.bank, QStringLiteral("Sparkasse"));
        EXPECT_EQ(it->second.sonstiges2, QStringLiteral("Vorstand"));
        EXPECT_EQ(it->second.betrag, QStringLiteral("Erwachsene"));
        EXPECT_EQ(it->second.geburt, QDate(1970, 3, 1));
        EXPECT_TRUE(it->second.dtaus);
    }
    // Fields outside the table above are checked for two members only.
    EXPECT_EQ(m.at(17).nachname, QStringLiteral("Müller"));
    EXPECT_EQ(m.at(17).konto, QStringLiteral("532013000"));
    EXPECT_EQ(m.at(17).blz, 37040044);
    // A null bank code stays null after conversion and does not become 0.
    EXPECT_EQ(m.at(20).blz, -1);
}

TEST_F(MigrationTest, TakenOrMissingNumbersGetTheNextFreeOneAndNobodyIsLost)
{
    writeBytes(inData("blz.asc"), smallDirectory());
    // Worked example: the highest number is 9, so the second 5 gets 10 and the member without a
    // number gets 11, in file order.
    writeLegacyMembers(
        inData("mitglieder18.xml"),
        {{5, "Erste", nullptr, 0}, {9, "Zweite", nullptr, 0}, {5, "Doppelt", nullptr, 0}, {0, "Ohne", nullptr, 0}});
    TDataModule1 dm(folder);
    Migration::Conversion done;
    QString error;
    ASSERT_TRUE(Migration::convertLegacyMembers(dm, &done, &error)) << error.toStdString();
    // Each renumbering is listed as "old → new", with "ohne Nummer" for a missing number.
    EXPECT_EQ(done.renumbered, QStringList({QStringLiteral("5 → 10"), QStringLiteral("ohne Nummer → 11")}));
    // The completion message joins the list with ", ".
    EXPECT_TRUE(Migration::completionMessage(done).contains(QStringLiteral("5 → 10, ohne Nummer → 11")));
    const auto m = convertedMembers(folder);
    // All four members survive, none dropped as a duplicate.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m.at(5).nachname, QStringLiteral("Erste"));
    EXPECT_EQ(m.at(10).nachname, QStringLiteral("Doppelt"));
    // The mandate reference follows the new number, not the old one.
    EXPECT_EQ(m.at(10).mandate, QStringLiteral("10"));
    EXPECT_EQ(m.at(11).nachname, QStringLiteral("Ohne"));
}

TEST_F(MigrationTest, AConversionThatFailsWritesNothingAndIsRetriedAtTheNextStart)
{
    // Writes the good legacy file once and keeps its bytes, to restore it for each case.
    const QByteArray goodLegacy = [&] {
        writeLegacyMembers(inData("mitglieder18.xml"),
                           {{17, "Müller", "532013000", 37040044}, {18, "Kaya", "1000004", 37040044}});
        return bytesOf(inData("mitglieder18.xml"));
    }();
    writeBookings(inData("buchung23.xml"), QStringLiteral("Miete"));
    const QByteArray bookings = bytesOf(inData("buchung23.xml"));

    // Each case breaks one input, expects it named in the error, then mends it.
    const struct
    {
        const char *what;
        const char *named; // the cause's file in the message
        std::function<void()> breakIt, mendIt;
    } cases[] = {
        {"the bank-code file cannot be read", "blz.asc", [&] { ASSERT_TRUE(QDir().mkpath(inData("blz.asc"))); },
         [&] {
             // breakIt creates blz.asc as a directory, so the name exists but cannot be read as a
             // file. The mend removes that directory and writes the directory file in its place.
             ASSERT_TRUE(QDir(inData("blz.asc")).removeRecursively());
             writeBytes(inData("blz.asc"), smallDirectory());
         }},
        {"the legacy member file is broken", "mitglieder18.xml",
         [&] { writeBytes(inData("mitglieder18.xml"), goodLegacy.left(goodLegacy.size() / 2)); },
         [&] { writeBytes(inData("mitglieder18.xml"), goodLegacy); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no converted file and no blz.asc. In the second case the test
        // writes no bank-code file at all before the mended run.
        QFile::remove(inData("mitglieder20.xml"));
        QFile::remove(inData("blz.asc"));
        writeBytes(inData("mitglieder18.xml"), goodLegacy);
        // Broken after the reset, so the snapshot below holds the broken state.
        c.breakIt();
        const QByteArray legacyBefore = bytesOf(inData("mitglieder18.xml"));

        // Two failing starts: the failure must repeat at each start, not be marked as done.
        for (int attempt = 0; attempt < 2; ++attempt) {
            run();
            // Exactly one error per start, and no information prompt.
            ASSERT_EQ(prompts.errors.size(), 1);
            const QString message = prompts.errors.first();
            EXPECT_TRUE(message.startsWith(
                QStringLiteral("Die Daten der älteren Programmversion konnten nicht übernommen werden:\n")))
                << message.toStdString();
            // The message names the file that caused the failure.
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.named))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("beim nächsten Start wiederholt"))) << message.toStdString();
            EXPECT_TRUE(prompts.informations.isEmpty());
            // nothing that looks like a finished conversion, nothing written over
            EXPECT_FALSE(QFile::exists(inData("mitglieder20.xml")));
            EXPECT_EQ(bytesOf(inData("mitglieder18.xml")), legacyBefore);
            EXPECT_EQ(bytesOf(inData("buchung23.xml")), bookings);
        }

        c.mendIt();
        run();
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
        // Once mended, the next start converts and shows the completion text.
        EXPECT_EQ(prompts.informations, QStringList({kDone}));
        EXPECT_EQ(bytesOf(inData("mitglieder18.xml")), goodLegacy);
        const auto m = convertedMembers(folder);
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m.at(17).iban, QStringLiteral("DE89370400440532013000"));
        EXPECT_EQ(m.at(17).bic, QStringLiteral("COBADEFFXXX"));
        // Account 1000004 becomes 0001000004 under the same bank code, which gives check digits
        // 07.
        EXPECT_EQ(m.at(18).iban, QStringLiteral("DE07370400440001000004"));

        // the next start loads the converted members and converts nothing
        run(false);
        EXPECT_TRUE(prompts.informations.isEmpty());
        EXPECT_TRUE(prompts.errors.isEmpty());
        // Both converted members reach the grid.
        EXPECT_EQ(lastMemberRows, 2);
        // The bookings stay untouched through all starts.
        EXPECT_EQ(bytesOf(inData("buchung23.xml")), bookings);
    }
}

TEST_F(MigrationTest, TheBuiltInBankCodeFileIsInstalledWhenTheConversionNeedsIt)
{
    writeLegacyMembers(inData("mitglieder18.xml"), {{17, "Müller", "532013000", 37040044}});
    // No bank-code file is in the data folder before the start.
    ASSERT_FALSE(QFile::exists(inData("blz.asc")));
    run();
    EXPECT_EQ(prompts.informations, QStringList({kDone}));
    // The start leaves a bank-code file in the data folder, and the conversion results match those
    // from the hand-made directory.
    EXPECT_TRUE(QFile::exists(inData("blz.asc")));
    const auto m = convertedMembers(folder);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.at(17).iban, QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(m.at(17).bic, QStringLiteral("COBADEFFXXX"));
}

TEST_F(MigrationTest, OlderInstallationsAreCopiedInTheirOrderAndOnlyIntoAnUnusedFolder)
{
    const QString g2011 = common.filePath(QStringLiteral("Gildora 2011"));
    const QString g2009 = common.filePath(QStringLiteral("Gildora 2009"));
    // Bit flags, so one case can name several places.
    enum Place { In2011 = 1, In2009 = 2, InProgram = 4 };
    // 2011 beats 2009, and both beat the program folder. A data folder that already holds
    // buchung.xml or buchung23.xml gets no copy from anywhere.
    const struct
    {
        const char *what;
        int places;
        const char *inDataFolder; // a file already there, or nullptr
        const char *copied; // the surname that arrives, or nullptr for none
    } cases[] = {
        {"2011 and 2009: only 2011", In2011 | In2009 | InProgram, nullptr, "Elf"},
        {"2009 alone", In2009 | InProgram, nullptr, "Neun"},
        {"the program's folder last", InProgram, nullptr, "Programm"},
        {"a legacy marker in the data folder", In2011, "buchung.xml", nullptr},
        {"current bookings in the data folder", In2011, "buchung23.xml", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case wipes all four folders, so no case sees files left by another.
        for (const QString &f : {g2011, g2009, programFolder, folder})
            QDir(f).removeRecursively();
        QDir().mkpath(folder);
        QDir().mkpath(programFolder);
        // The bank-code file is written in every case.
        writeBytes(inData("blz.asc"), smallDirectory());
        if (c.places & In2011)
            writeInstallation(g2011, "Elf");
        if (c.places & In2009)
            writeInstallation(g2009, "Neun");
        if (c.places & InProgram)
            writeInstallation(programFolder, "Programm");
        QByteArray present;
        if (c.inDataFolder) {
            // writeBookings writes a booking packet under either name; only the file being there
            // matters.
            writeBookings(inData(c.inDataFolder), QStringLiteral("schon da"));
            present = bytesOf(inData(c.inDataFolder));
        }

        // The program is expected to ask to end only when something was copied.
        run(c.copied != nullptr);
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
        if (c.copied) {
            EXPECT_EQ(prompts.informations, QStringList({kDone}));
            const auto m = convertedMembers(folder);
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m.at(17).nachname, QString::fromUtf8(c.copied));
            EXPECT_EQ(m.at(17).iban, QStringLiteral("DE89370400440532013000"));
            // A separate data module reads the copied bookings from the data folder.
            TDataModule1 dm(folder);
            QString error;
            ASSERT_TRUE(Datapacket::load(*dm.ClientDataSet5, &error)) << error.toStdString();
            // After load the table stands on its only booking, whose text names the installation
            // that was copied.
            EXPECT_EQ(dm.ClientDataSet5->asString(u"Buchungstext"),
                      QStringLiteral("Miete ") + QString::fromUtf8(c.copied));
            // The old member file is copied alongside the converted one, as are the payment and
            // class files.
            EXPECT_TRUE(QFile::exists(inData("mitglieder18.xml")));
            EXPECT_TRUE(QFile::exists(inData("betrag2.xml")));
            EXPECT_TRUE(QFile::exists(inData("beitragsklassen.xml")));
        } else {
            // nothing copied, nothing created over the club's files, nothing converted
            EXPECT_TRUE(prompts.informations.isEmpty());
            // The file already present is left byte for byte.
            EXPECT_EQ(bytesOf(inData(c.inDataFolder)), present);
            // No members are read back, so nothing was converted.
            EXPECT_TRUE(convertedMembers(folder).empty());
        }
    }
}

TEST_F(MigrationTest, ACopyThatFailsLeavesTheDataFolderAsItWasAndIsRetried)
{
    const QString g2011 = common.filePath(QStringLiteral("Gildora 2011"));
    writeInstallation(g2011, "Elf", false);
    // bookings the old version could not have written: the copy must stop
    writeBytes(QDir(g2011).filePath(QStringLiteral("buchung23.xml")), "<DATAPACKET Version=\"2.0\"><METADATA>");
    writeBytes(inData("blz.asc"), smallDirectory());

    run();
    // One error naming the broken booking file.
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.first().contains(QStringLiteral("buchung23.xml")))
        << prompts.errors.first().toStdString();
    // The data folder holds none of these four files after the failed copy, the converted member
    // file included.
    for (const char *f : {"mitglieder18.xml", "mitglieder20.xml", "buchung23.xml", "betrag2.xml"})
        EXPECT_FALSE(QFile::exists(inData(f))) << f;

    // Replacing the booking file with a readable one is enough for the next start to copy and
    // convert.
    writeBookings(QDir(g2011).filePath(QStringLiteral("buchung23.xml")), QStringLiteral("Miete Elf"));
    run();
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.informations, QStringList({kDone}));
    EXPECT_EQ(convertedMembers(folder).at(17).nachname, QStringLiteral("Elf"));
}

TEST_F(MigrationTest, AnOlderInstallationWithoutPaymentsOrBookingsCopiesThemEmpty)
{
    const QString g2009 = common.filePath(QStringLiteral("Gildora 2009"));
    writeInstallation(g2009, "Neun", false);
    // The installation now lacks both buchung23.xml and betrag2.xml.
    QFile::remove(QDir(g2009).filePath(QStringLiteral("betrag2.xml")));
    writeBytes(inData("blz.asc"), smallDirectory());
    run();
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.informations, QStringList({kDone}));
    // The second start loads the one member without any error, so the missing files do not block
    // later starts.
    run(false);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lastMemberRows, 1);
}

TEST_F(MigrationTest, ADataFolderWithClassesOfItsOwnIsNotCopiedOver)
{
    writeInstallation(common.filePath(QStringLiteral("Gildora 2011")), "Elf");
    {
        Table classes;
        classes.setFields(TDataModule1::classFields());
        classes.open();
        ASSERT_TRUE(classes.append());
        classes.setString(u"Name", QStringLiteral("Jugend"));
        // The amount is set through setMoney; its unit does not matter here.
        classes.setMoney(u"Beitrag", 50000);
        ASSERT_TRUE(classes.post());
        QString error;
        ASSERT_TRUE(Datapacket::writeFile(classes, inData("beitragsklassen.xml"), &error)) << error.toStdString();
    }
    // Snapshot of the data folder's own classes, used to show they are never overwritten.
    const QByteArray classes = bytesOf(inData("beitragsklassen.xml"));
    run();
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(QLatin1Char('\n')).toStdString();
    // The shorter text, with no line about IBAN, BIC or mandates, is shown, and still asks for a
    // restart.
    EXPECT_EQ(
        prompts.informations,
        QStringList({QStringLiteral("Ihre Datenbank wurde aktualisiert.\n\rBitte starten Sie das Programm neu!")}));
    // The data folder's classes are byte for byte unchanged, and no members were converted.
    EXPECT_EQ(bytesOf(inData("beitragsklassen.xml")), classes);
    EXPECT_TRUE(convertedMembers(folder).empty());
}

TEST_F(MigrationTest, ColumnsTheProgramDoesNotKnowGoAlongAndTheKeyStays)
{
    {
        Table t;
        std::vector<FieldDef> fields = TDataModule1::legacyMemberFields();
        // A column the program's layout does not have.
        fields.push_back(FieldDef::string(QStringLiteral("Notiz"), 80));
        t.setFields(fields);
        t.setUniqueKey(0);
        t.setDefaultOrder({0});
        t.open();
        ASSERT_TRUE(t.append());
        t.setInteger(u"ID", 3);
        t.setString(u"Notiz", QStringLiteral("Ehrenmitglied"));
        ASSERT_TRUE(t.post());
        QString error;
        ASSERT_TRUE(Datapacket::writeFile(t, inData("mitglieder18.xml"), &error)) << error.toStdString();
    }
    TDataModule1 dm(folder);
    QString error;
    // Conversion can be null when no counts are wanted.
    ASSERT_TRUE(Migration::convertLegacyMembers(dm, nullptr, &error)) << error.toStdString();

    // the same header as the program's own member file, the unknown column after it
    TDataModule1 fresh(home.filePath(QStringLiteral("leer")));
    const QByteArray own = Datapacket::serialize(*fresh.ClientDataSet1);
    const QByteArray converted = bytesOf(inData("mitglieder20.xml"));
    // Cuts the PARAMS element from "<PARAMS" up to, but not including, the next "/>".
    const QByteArray params =
        own.mid(own.indexOf("<PARAMS"), own.indexOf("/>", own.indexOf("<PARAMS")) - own.indexOf("<PARAMS"));
    // An empty cut would make the contains check below pass for anything.
    ASSERT_FALSE(params.isEmpty());
    // The converted file must hold the identical PARAMS text.
    EXPECT_TRUE(converted.contains(params)) << converted.left(3000).toStdString();
    // The unknown column is kept in the converted file.
    EXPECT_TRUE(converted.contains("attrname=\"Notiz\""));

    TDataModule1 after(folder);
    ASSERT_TRUE(Datapacket::load(*after.ClientDataSet1, &error)) << error.toStdString();
    EXPECT_EQ(after.ClientDataSet1->asString(u"Notiz"), QStringLiteral("Ehrenmitglied"));
    // The mandate reference is filled from ID 3 for this member as well.
    EXPECT_EQ(after.ClientDataSet1->asString(u"Mandatsreferenz"), QStringLiteral("3"));
}

TEST_F(MigrationTest, AnExistingMemberFileIsNeverReplacedByAConversion)
{
    writeBytes(inData("blz.asc"), smallDirectory());
    writeLegacyMembers(inData("mitglieder18.xml"), {{17, "Müller", "532013000", 37040044}});
    // Content that is no data packet at all, standing for members already in use.
    writeBytes(inData("mitglieder20.xml"), "die Mitglieder von heute");
    TDataModule1 dm(folder);
    QString error;
    // Conversion refuses when mitglieder20.xml exists, names it in the error, and leaves its bytes
    // untouched.
    EXPECT_FALSE(Migration::convertLegacyMembers(dm, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("mitglieder20.xml"))) << error.toStdString();
    EXPECT_EQ(bytesOf(inData("mitglieder20.xml")), QByteArray("die Mitglieder von heute"));
}
