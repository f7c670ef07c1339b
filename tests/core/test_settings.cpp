/*
 * These tests cover SettingsStore, which keeps the program's settings in a text file in regedit
 * export form, and RegistryDocument, which parses such files. Files are either written by hand
 * with regFile or saved by the store. They are then read back by a fresh store, or parsed with
 * RegistryDocument to inspect raw value types and bytes. The tests cover defaults for missing or
 * wrongly typed values, name matching without case, the encodings accepted and the UTF-16LE form
 * written, batches, import and export, and what happens when a file cannot be parsed or saved.
 * Each SettingsTest works in its own temporary folder, so no file carries over between tests.
 */
#include <gtest/gtest.h>

#include "ScopedClock.h"
#include "bookkeeping/BookingAccounts.h"
#include "core/Clock.h"
#include "core/MemberColumns.h"
#include "core/RegistryDocument.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

// Lets a QString be streamed into an assertion message, as in "<< message" below, by converting it
// to a std::string first.
static std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

namespace {

// What the member grids show with that mask: every one of the columns.
bool everyMemberColumnShown(qint32 mask)
{
    for (int column = 0; column < MemberColumns::kCount; ++column) {
        if (!MemberColumns::visible(mask, column))
            return false;
    }
    return true;
}

// Every section written by regFile and read by storedKey sits under this key path. Subkeys are
// appended after a backslash.
const QString kMain = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Quellhaus Software\\Verein");

// Returns an empty array when the file cannot be opened, so a missing file and an empty file look
// the same to callers.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A hand-made settings file: UTF-8, LF, one section per subkey ("" is the main key).
QByteArray regFile(const QList<std::pair<QString, QString>> &sections)
{
    // The version 5.00 header comes first. Each section is then its bracketed key line, its body
    // lines and a blank line. An empty subkey means the main key itself.
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\n\n");
    for (const auto &[sub, body] : sections)
        text += u'[' + kMain + (sub.isEmpty() ? QString() : u'\\' + sub) + u"]\n"_s + body + u"\n\n"_s;
    return text.toUtf8();
}

// Each test gets a fresh temporary folder. The settings file path is only named there, not
// created. open builds a new store on that path on each call, so a second store reads what the
// first one saved.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before any store touches a path that does not exist.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("einstellungen.reg"));
    }

    std::unique_ptr<SettingsStore> open() { return std::make_unique<SettingsStore>(path); }

    // Overwrites the settings file with hand-made sections, then opens a store on it. A failed
    // write is reported but the store is still opened.
    std::unique_ptr<SettingsStore> openWith(const QList<std::pair<QString, QString>> &sections)
    {
        EXPECT_TRUE(writeAll(path, regFile(sections)));
        return open();
    }

    // The values of one key as the file on disk holds them.
    RegistryKey storedKey(const QString &subkey = QString())
    {
        // Parses the file with RegistryDocument independently of the store. If the file or key is
        // missing, it returns an empty RegistryKey, so later find calls return null and the checks
        // fail there.
        const auto doc = RegistryDocument::parse(readAll(path));
        EXPECT_TRUE(doc.has_value());
        const QString keyPath = subkey.isEmpty() ? kMain : kMain + u'\\' + subkey;
        const RegistryKey *key = doc ? doc->key(keyPath) : nullptr;
        return key ? *key : RegistryKey();
    }

    QTemporaryDir dir;
    QString path;
};

using Getter = std::function<QString(const SettingsStore &)>;

// num and yesNo turn typed getters into text, so every case can share the one Getter type and
// compare against a QString.
QString num(qint64 v)
{
    return QString::number(v);
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// One value the store reads. The table drives both the missing-value test and the wrongly-typed
// test.
struct ValueCase
{
    const char *what;
    Getter read;
    // The getter's result as text when the value is absent from the file.
    QString whenMissing;
    QString subkey; // where the value lives
    QString wronglyTyped; // a file line storing it with the wrong type
};

// Built once as a static list. Besides empty text and zero, the defaults include "Sonstiges n" for
// S1 to S4, 6 rows and 2 columns for labels, true for IBANOnly, and the 120 that the caller passes
// as the width default.
const QList<ValueCase> &valueCases()
{
    static const QList<ValueCase> cases = {
        {"LastMitgliedsID",
         [](auto &s) { return num(s.lastMitgliedsID()); },
         u"0"_s,
         {},
         uR"("LastMitgliedsID"="12")"_s},
        {"LastBuchungsID",
         [](auto &s) { return num(s.lastBuchungsID()); },
         u"0"_s,
         {},
         uR"("LastBuchungsID"=hex(b):01,00,00,00,00,00,00,00)"_s},
        {"Sort", [](auto &s) { return s.sort(); }, u"ID"_s, {}, uR"("Sort"=dword:00000001)"_s},
        {"WindowState",
         [](auto &s) { return yesNo(s.windowMaximized()); },
         u"false"_s,
         {},
         uR"("WindowState"=dword:00000001)"_s},
        {"Height", [](auto &s) { return num(s.height()); }, u"0"_s, {}, uR"("Height"="600")"_s},
        {"Width", [](auto &s) { return num(s.width()); }, u"0"_s, {}, uR"("Width"=hex:58,02,00,00)"_s},
        {"Zahlungszeitraum",
         [](auto &s) { return num(s.zahlungszeitraum()); },
         u"0"_s,
         {},
         uR"("Zahlungszeitraum"="2")"_s},
        {"S1", [](auto &s) { return s.s(1); }, u"Sonstiges 1"_s, {}, uR"("S1"=dword:00000001)"_s},
        {"S2", [](auto &s) { return s.s(2); }, u"Sonstiges 2"_s, {}, uR"("S2"=hex:41,00)"_s},
        {"S3", [](auto &s) { return s.s(3); }, u"Sonstiges 3"_s, {}, uR"("S3"=dword:00000001)"_s},
        {"S4", [](auto &s) { return s.s(4); }, u"Sonstiges 4"_s, {}, uR"("S4"=dword:00000001)"_s},
        {"Anrede", [](auto &s) { return s.anrede().join(u'|'); }, u""_s, {}, uR"("Anrede"="Herrn")"_s},
        {"kategorienplus",
         [](auto &s) { return s.kategorienPlus().join(u'|'); },
         u""_s,
         {},
         uR"("kategorienplus"=dword:00000001)"_s},
        {"kategorienminus",
         [](auto &s) { return s.kategorienMinus().join(u'|'); },
         u""_s,
         {},
         uR"("kategorienminus"="Miete")"_s},
        {"bestandskonten",
         [](auto &s) { return s.bestandskonten().join(u'|'); },
         u""_s,
         {},
         uR"("bestandskonten"=hex(7):4b,00,00,00,00,00)"_s},
        {"TitelMitgliederDruck",
         [](auto &s) { return s.titelMitgliederDruck(); },
         u""_s,
         {},
         uR"("TitelMitgliederDruck"=dword:00000001)"_s},
        {"TitelBuchungenDruck",
         [](auto &s) { return s.titelBuchungenDruck(); },
         u""_s,
         {},
         uR"("TitelBuchungenDruck"=dword:00000001)"_s},
        {"ZeilenEtiketten",
         [](auto &s) { return num(s.zeilenEtiketten()); },
         u"6"_s,
         {},
         uR"("ZeilenEtiketten"="8")"_s},
        {"SpaltenEtiketten",
         [](auto &s) { return num(s.spaltenEtiketten()); },
         u"2"_s,
         {},
         uR"("SpaltenEtiketten"="3")"_s},
        {"Name", [](auto &s) { return s.name(); }, u""_s, {}, uR"("Name"=dword:00000001)"_s},
        {"Strasse", [](auto &s) { return s.strasse(); }, u""_s, {}, uR"("Strasse"=dword:00000001)"_s},
        {"Ort", [](auto &s) { return s.ort(); }, u""_s, {}, uR"("Ort"=dword:00000001)"_s},
        {"Finanzamt", [](auto &s) { return s.finanzamt(); }, u""_s, {}, uR"("Finanzamt"=dword:00000001)"_s},
        {"Steuernummer", [](auto &s) { return s.steuernummer(); }, u""_s, {}, uR"("Steuernummer"=dword:00000001)"_s},
        {"Bescheiddatum", [](auto &s) { return s.bescheiddatum(); }, u""_s, {}, uR"("Bescheiddatum"=dword:00000001)"_s},
        {"gueltigAb", [](auto &s) { return s.gueltigAb(); }, u""_s, {}, uR"("gueltigAb"=dword:00000001)"_s},
        {"Zweck", [](auto &s) { return s.zweck(); }, u""_s, {}, uR"("Zweck"=dword:00000001)"_s},
        {"vorlaeufig", [](auto &s) { return yesNo(s.vorlaeufig()); }, u"false"_s, {}, uR"("vorlaeufig"="1")"_s},
        {"VerzichtErstattungAufwendungen",
         [](auto &s) { return yesNo(s.verzichtErstattungAufwendungen()); },
         u"false"_s,
         {},
         uR"("VerzichtErstattungAufwendungen"=hex:01)"_s},
        {"nichtMitgliedsbeitrag",
         [](auto &s) { return yesNo(s.nichtMitgliedsbeitrag()); },
         u"false"_s,
         {},
         uR"("nichtMitgliedsbeitrag"="ja")"_s},
        {"IBAN", [](auto &s) { return s.iban(); }, u""_s, {}, uR"("IBAN"=dword:00000001)"_s},
        {"BIC", [](auto &s) { return s.bic(); }, u""_s, {}, uR"("BIC"=dword:00000001)"_s},
        {"Kontoinhaber", [](auto &s) { return s.kontoinhaber(); }, u""_s, {}, uR"("Kontoinhaber"=dword:00000001)"_s},
        {"DebtorID", [](auto &s) { return s.debtorID(); }, u""_s, {}, uR"("DebtorID"=dword:00000001)"_s},
        {"Verwendungszweck",
         [](auto &s) { return s.verwendungszweck(); },
         u""_s,
         {},
         uR"("Verwendungszweck"=dword:00000001)"_s},
        {"Zieldatei", [](auto &s) { return s.zieldatei(); }, u""_s, {}, uR"("Zieldatei"=dword:00000001)"_s},
        {"IBANOnly", [](auto &s) { return yesNo(s.ibanOnly()); }, u"true"_s, {}, uR"("IBANOnly"="0")"_s},
        {"Servername", [](auto &s) { return s.servername(); }, u""_s, {}, uR"("Servername"=dword:00000001)"_s},
        {"Benutzername", [](auto &s) { return s.benutzername(); }, u""_s, {}, uR"("Benutzername"=dword:00000001)"_s},
        {"AbsenderName", [](auto &s) { return s.absenderName(); }, u""_s, {}, uR"("AbsenderName"=dword:00000001)"_s},
        {"AbsenderEMail", [](auto &s) { return s.absenderEMail(); }, u""_s, {}, uR"("AbsenderEMail"=dword:00000001)"_s},
        {"Password", [](auto &s) { return s.password(); }, u""_s, {}, uR"("Password"=dword:00000001)"_s},
        {"Kontostand Kasse", [](auto &s) { return num(s.readBalance(u"Kasse"_s)); }, u"0"_s, u"Kontostand"_s,
         uR"("Kasse"="12,50")"_s},
        {"Startwert Kasse", [](auto &s) { return num(s.readStartValue(u"Kasse"_s)); }, u"0"_s, u"Startwert"_s,
         uR"("Kasse"=dword:00000005)"_s},
        {"SpaltenMitglieder", [](auto &s) { return num(s.spaltenMitglieder()); }, u"536870911"_s, u"Spalten"_s,
         uR"("SpaltenMitglieder"="7")"_s},
        {"BreiteMainName", [](auto &s) { return num(s.readColumnWidth(u"BreiteMain"_s, u"Name"_s, 120)); }, u"120"_s,
         u"Spalten"_s, uR"("BreiteMainName"="80")"_s},
    };
    return cases;
}

} // namespace

// With no file at all, every getter gives its default and there is no startup message. Reading
// alone creates no file.
TEST_F(SettingsTest, EmptyStoreYieldsEveryDefaultAndWritesNothing)
{
    auto store = open();
    for (const ValueCase &c : valueCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(*store), c.whenMissing);
    }
    EXPECT_TRUE(store->startupMessage().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// A value stored with a type its reader does not expect reads as missing.
TEST_F(SettingsTest, WronglyTypedValueYieldsDefault)
{
    // Each case writes a file holding only its wrongly typed line. For example, "LastMitgliedsID"
    // stored as the text "12" reads as 0, so the reader does not convert text into numbers.
    for (const ValueCase &c : valueCases()) {
        SCOPED_TRACE(c.what);
        auto store = openWith({{c.subkey, c.wronglyTyped}});
        EXPECT_EQ(c.read(*store), c.whenMissing);
    }
}

TEST_F(SettingsTest, StoredValuesAndReplacedDefaults)
{
    struct Case
    {
        const char *line;
        Getter read;
        QString expected;
    };
    // Empty text for Sort and S2 falls back to the default, and so does zero for label rows and
    // columns. Any non-zero dword reads vorlaeufig as true. WindowState is stored as the text
    // "wsMaximized" or "wsNormal". A dword reads as signed, so fffffffe gives -2. Backslash and
    // quote are escaped with a backslash inside quoted text.
    const QList<Case> cases = {
        {R"("Sort"="")", [](auto &s) { return s.sort(); }, u"ID"_s},
        {R"("Sort"="Nachname;Vorname")", [](auto &s) { return s.sort(); }, u"Nachname;Vorname"_s},
        {R"("S2"="")", [](auto &s) { return s.s(2); }, u"Sonstiges 2"_s},
        {R"("S2"="Handy")", [](auto &s) { return s.s(2); }, u"Handy"_s},
        {R"("ZeilenEtiketten"=dword:00000000)", [](auto &s) { return num(s.zeilenEtiketten()); }, u"6"_s},
        {R"("ZeilenEtiketten"=dword:00000008)", [](auto &s) { return num(s.zeilenEtiketten()); }, u"8"_s},
        {R"("SpaltenEtiketten"=dword:00000000)", [](auto &s) { return num(s.spaltenEtiketten()); }, u"2"_s},
        {R"("SpaltenEtiketten"=dword:00000003)", [](auto &s) { return num(s.spaltenEtiketten()); }, u"3"_s},
        {R"("IBANOnly"=dword:00000000)", [](auto &s) { return yesNo(s.ibanOnly()); }, u"false"_s},
        {R"("vorlaeufig"=dword:00000002)", [](auto &s) { return yesNo(s.vorlaeufig()); }, u"true"_s},
        {R"("vorlaeufig"=dword:ffffffff)", [](auto &s) { return yesNo(s.vorlaeufig()); }, u"true"_s},
        {R"("WindowState"="wsMaximized")", [](auto &s) { return yesNo(s.windowMaximized()); }, u"true"_s},
        {R"("WindowState"="wsNormal")", [](auto &s) { return yesNo(s.windowMaximized()); }, u"false"_s},
        {R"("LastBuchungsID"=dword:fffffffe)", [](auto &s) { return num(s.lastBuchungsID()); }, u"-2"_s},
        {R"("Zieldatei"="C:\\Sepa\\\"neu\".xml")", [](auto &s) { return s.zieldatei(); }, uR"(C:\Sepa\"neu".xml)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Each line is placed in the main key of a file of its own.
        auto store = openWith({{QString(), QString::fromUtf8(c.line)}});
        EXPECT_EQ(c.read(*store), c.expected);
    }
}

// Unlike the label counts, a zero column mask is kept as stored rather than replaced by the
// default.
TEST_F(SettingsTest, HiddenColumnsMaskOfZeroIsNotReplaced)
{
    auto store = openWith({{u"Spalten"_s, uR"("SpaltenMitglieder"=dword:00000000)"_s}});
    EXPECT_EQ(store->spaltenMitglieder(), 0);
}

// Lists are written with the binary type. Each item is written in Windows-1252 bytes and ended by
// CR LF. An empty list stays as an empty binary value rather than being removed.
TEST_F(SettingsTest, StringListIsStoredAsCp1252LinesEachEndedByCrLf)
{
    auto store = open();
    ASSERT_TRUE(store->setBestandskonten({u"Kasse"_s, u"Bank"_s}));
    ASSERT_TRUE(store->setKategorienPlus({u"Beiträge"_s, u"Spenden"_s}));
    ASSERT_TRUE(store->setAnrede({}));

    const RegistryKey key = storedKey();
    const RegistryValue *konten = key.find(u"bestandskonten"_s);
    ASSERT_NE(konten, nullptr);
    EXPECT_EQ(konten->type, quint32(RegistryDocument::Binary));
    EXPECT_EQ(konten->data, QByteArray("Kasse\r\nBank\r\n"));
    const RegistryValue *plus = key.find(u"kategorienplus"_s);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->data, QByteArray("Beitr\xe4ge\r\nSpenden\r\n"));
    const RegistryValue *anrede = key.find(u"Anrede"_s);
    ASSERT_NE(anrede, nullptr);
    EXPECT_TRUE(anrede->data.isEmpty());

    // A new store decodes the bytes back into the same lists, umlaut included.
    auto again = open();
    EXPECT_EQ(again->bestandskonten(), QStringList({u"Kasse"_s, u"Bank"_s}));
    EXPECT_EQ(again->kategorienPlus(), QStringList({u"Beiträge"_s, u"Spenden"_s}));
}

// The cases show that the final CR LF is optional and that empty data gives an empty list. A lone
// CR LF gives one empty item, and a doubled CR LF gives an empty item between two others. Bytes
// are read as Windows-1252 rather than UTF-8.
TEST_F(SettingsTest, StringListReadsStoredBytes)
{
    struct Case
    {
        const char *hex;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"4b,61,73,73,65,0d,0a,42,61,6e,6b,0d,0a", {u"Kasse"_s, u"Bank"_s}},
        {"4b,61,73,73,65,0d,0a,42,61,6e,6b", {u"Kasse"_s, u"Bank"_s}}, // no final CR LF
        {"", {}},
        {"0d,0a", {QString()}},
        {"41,0d,0a,0d,0a,42,0d,0a", {u"A"_s, QString(), u"B"_s}},
        {"80,20,4b,61,73,73,65", {u"€ Kasse"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        // The bytes are stored with the plain hex binary type that the store itself writes for
        // lists.
        auto store = openWith({{QString(), uR"("bestandskonten"=hex:)"_s + QString::fromLatin1(c.hex)}});
        QString error;
        EXPECT_EQ(store->readStringList(u"bestandskonten"_s, &error), c.expected);
        // None of these forms counts as an error.
        EXPECT_TRUE(error.isEmpty());
    }
}

// Text stored where a list is expected gives an empty list and an error naming the value in German
// quotes. A list that is simply missing gives an empty list with no error.
TEST_F(SettingsTest, StringListOfOtherTypeReportsIt)
{
    auto store = openWith({{QString(), uR"("Anrede"="Herrn")"_s}});
    QString error;
    EXPECT_TRUE(store->readStringList(u"Anrede"_s, &error).isEmpty());
    EXPECT_TRUE(error.contains(u"„Anrede“"_s)) << error;

    error.clear();
    EXPECT_TRUE(store->readStringList(u"kategorienplus"_s, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << "a missing list is simply empty";
}

// Names are matched without regard to case on both read and write. The file keeps the spelling
// under which a name was first stored.
TEST_F(SettingsTest, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    auto store = openWith({{QString(), uR"("LastMitgliedsID"=dword:00000007)"_s},
                           {u"kontostand"_s, uR"("Kasse"=hex(b):10,27,00,00,00,00,00,00)"_s}});
    EXPECT_EQ(store->readInteger(u"LASTMITGLIEDSID"_s), 7);
    EXPECT_EQ(store->readBalance(u"KASSE"_s), 10000);

    ASSERT_TRUE(store->writeInteger(u"lastmitgliedsid"_s, 9));
    ASSERT_TRUE(store->writeBalance(u"kasse"_s, 20000));
    EXPECT_EQ(store->lastMitgliedsID(), 9);

    const RegistryKey main = storedKey();
    // Only one value exists after the write, so writing under other casing replaced the value
    // instead of adding a second one.
    ASSERT_EQ(main.values.size(), 1);
    EXPECT_EQ(main.values.at(0).name, u"LastMitgliedsID"_s);
    const RegistryKey balances = storedKey(u"Kontostand"_s);
    ASSERT_EQ(balances.values.size(), 1);
    EXPECT_EQ(balances.values.at(0).name, u"Kasse"_s);
    // A new store reads the balance that was written under the lowercase name.
    EXPECT_EQ(open()->readBalance(u"Kasse"_s), 20000);
}

// Each amount goes through the balance, and its bitwise complement through the start value,
// including the qint64 extremes. Because the two values always differ, a mix-up between the two
// subkeys would show.
TEST_F(SettingsTest, CurrencyRoundTrip)
{
    const QList<qint64> amounts = {
        0, 125000, -125000, 1, -1, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (qint64 amount : amounts) {
        SCOPED_TRACE(amount);
        auto store = open();
        ASSERT_TRUE(store->writeBalance(u"Girokonto"_s, amount));
        ASSERT_TRUE(store->writeStartValue(u"Girokonto"_s, ~amount));
        auto again = open();
        EXPECT_EQ(again->readBalance(u"Girokonto"_s), amount);
        EXPECT_EQ(again->readStartValue(u"Girokonto"_s), ~amount);
    }
}

// The saved file is regedit export text in UTF-16LE, with a byte order mark and CR LF line ends.
// The main key comes first, then the Kontostand, Spalten and Startwert subkeys, even when empty.
// Values appear in the order they were first written, with dwords as eight lowercase hex digits.
TEST_F(SettingsTest, FileIsRegeditExportText)
{
    auto store = open();
    ASSERT_TRUE(store->setLastMitgliedsID(12));
    ASSERT_TRUE(store->setZieldatei(uR"(C:\Sepa\"a".xml)"_s));
    ASSERT_TRUE(store->setIbanOnly(false));
    ASSERT_TRUE(store->writeBalance(u"Kasse"_s, 125000));
    ASSERT_TRUE(store->writeBalance(u"Bank"_s, -125000));
    ASSERT_TRUE(store->setBestandskonten({u"Kasse"_s, u"Bank"_s}));

    const QByteArray bytes = readAll(path);
    ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
    ASSERT_EQ(bytes.size() % 2, 0);
    // The UTF-16LE is decoded by hand from byte pairs, low byte first, after the two-byte mark.
    // This avoids relying on the store's own decoding.
    QString text(bytes.size() / 2 - 1, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(uchar(bytes[2 + 2 * i]) | (uchar(bytes[3 + 2 * i]) << 8));

    const QString expected = uR"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\SOFTWARE\Quellhaus Software\Verein]
"LastMitgliedsID"=dword:0000000c
"Zieldatei"="C:\\Sepa\\\"a\".xml"
"IBANOnly"=dword:00000000
"bestandskonten"=hex:4b,61,73,73,65,0d,0a,42,61,6e,6b,0d,0a

[HKEY_CURRENT_USER\SOFTWARE\Quellhaus Software\Verein\Kontostand]
"Kasse"=hex(b):48,e8,01,00,00,00,00,00
"Bank"=hex(b):b8,17,fe,ff,ff,ff,ff,ff

[HKEY_CURRENT_USER\SOFTWARE\Quellhaus Software\Verein\Spalten]

[HKEY_CURRENT_USER\SOFTWARE\Quellhaus Software\Verein\Startwert]

)"_s;
    // The expected text is written with LF and turned into CR LF before comparing.
    EXPECT_EQ(text, QString(expected).replace(u"\n"_s, u"\r\n"_s));
}

// Forty items make the hex data long enough that it must wrap. The file then has more than twenty
// lines, each at most 80 characters long, and the list still reads back unchanged.
TEST_F(SettingsTest, LongByteStringsAreWrappedAndReadBack)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << u"Kategorie Nummer %1"_s.arg(i);
    auto store = open();
    ASSERT_TRUE(store->setKategorienMinus(many));

    const QByteArray bytes = readAll(path);
    // Skips the two-byte mark and reads the rest as UTF-16.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QStringList lines = text.split(u"\r\n"_s);
    EXPECT_GT(lines.size(), 20);
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 80) << line;
    EXPECT_EQ(open()->kategorienMinus(), many);
}

// Each setter's value is read back both from the store that wrote it and from a new store on the
// same file. The cases include embedded CR LF in Zweck and quote, backslash and equals sign in
// Password.
TEST_F(SettingsTest, EveryTypedValueSurvivesANewStore)
{
    struct Case
    {
        const char *what;
        std::function<bool(SettingsStore &)> write;
        Getter read;
        QString expected;
    };
    const QList<Case> cases = {
        {"LastMitgliedsID", [](auto &s) { return s.setLastMitgliedsID(431); },
         [](auto &s) { return num(s.lastMitgliedsID()); }, u"431"_s},
        {"LastBuchungsID", [](auto &s) { return s.setLastBuchungsID(-3); },
         [](auto &s) { return num(s.lastBuchungsID()); }, u"-3"_s},
        {"Sort", [](auto &s) { return s.setSort(u"Nachname"_s); }, [](auto &s) { return s.sort(); }, u"Nachname"_s},
        {"WindowState", [](auto &s) { return s.setWindowMaximized(true); },
         [](auto &s) { return s.readString(u"WindowState"_s); }, u"wsMaximized"_s},
        {"WindowState normal", [](auto &s) { return s.setWindowMaximized(false); },
         [](auto &s) { return s.readString(u"WindowState"_s); }, u"wsNormal"_s},
        {"Height", [](auto &s) { return s.setHeight(640); }, [](auto &s) { return num(s.height()); }, u"640"_s},
        {"Width", [](auto &s) { return s.setWidth(800); }, [](auto &s) { return num(s.width()); }, u"800"_s},
        {"Zahlungszeitraum", [](auto &s) { return s.setZahlungszeitraum(2); },
         [](auto &s) { return num(s.zahlungszeitraum()); }, u"2"_s},
        {"S3", [](auto &s) { return s.setS(3, u"Führerschein"_s); }, [](auto &s) { return s.s(3); }, u"Führerschein"_s},
        {"Anrede",
         [](auto &s) {
             return s.setAnrede({u"Herrn"_s, u"Frau"_s});
         },
         [](auto &s) { return s.anrede().join(u'|'); }, u"Herrn|Frau"_s},
        {"ZeilenEtiketten", [](auto &s) { return s.setZeilenEtiketten(7); },
         [](auto &s) { return num(s.zeilenEtiketten()); }, u"7"_s},
        {"Zweck", [](auto &s) { return s.setZweck(u"Förderung des Sports\r\nund der Jugend"_s); },
         [](auto &s) { return s.zweck(); }, u"Förderung des Sports\r\nund der Jugend"_s},
        {"vorlaeufig", [](auto &s) { return s.setVorlaeufig(true); }, [](auto &s) { return yesNo(s.vorlaeufig()); },
         u"true"_s},
        {"IBANOnly", [](auto &s) { return s.setIbanOnly(false); }, [](auto &s) { return yesNo(s.ibanOnly()); },
         u"false"_s},
        {"AbsenderEMail", [](auto &s) { return s.setAbsenderEMail(u"kasse@verein.de"_s); },
         [](auto &s) { return s.absenderEMail(); }, u"kasse@verein.de"_s},
        {"Password", [](auto &s) { return s.setPassword(u"\"\\=x"_s); }, [](auto &s) { return s.password(); },
         u"\"\\=x"_s},
        {"SpaltenMitglieder", [](auto &s) { return s.setSpaltenMitglieder(268435455); },
         [](auto &s) { return num(s.spaltenMitglieder()); }, u"268435455"_s},
        {"column width", [](auto &s) { return s.writeColumnWidth(u"BreiteMainB"_s, u"Empfänger/Absender"_s, 143); },
         [](auto &s) { return num(s.findColumnWidth(u"BreiteMainB"_s, u"Empfänger/Absender"_s).value_or(-1)); },
         u"143"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto store = open();
        // If the write fails, lastError goes into the failure message.
        ASSERT_TRUE(c.write(*store)) << store->lastError();
        EXPECT_EQ(c.read(*store), c.expected);
        EXPECT_EQ(c.read(*open()), c.expected);
    }
}

// A column width is kept in the Spalten subkey under the grid prefix joined directly to the column
// title. A title with no stored width gives nullopt, and readColumnWidth then returns the caller's
// default.
TEST_F(SettingsTest, ColumnWidthIsFoundOnlyUnderItsCurrentTitle)
{
    auto store = open();
    ASSERT_TRUE(store->writeColumnWidth(u"BreiteMain"_s, u"Sonstiges 1"_s, 77));
    EXPECT_EQ(store->readColumnInteger(u"BreiteMainSonstiges 1"_s, 0), 77);
    EXPECT_EQ(store->readColumnWidth(u"BreiteMain"_s, u"Sonstiges 1"_s, 64), 77);
    EXPECT_EQ(store->findColumnWidth(u"BreiteMain"_s, u"Handy"_s), std::nullopt);
    EXPECT_EQ(store->readColumnWidth(u"BreiteMain"_s, u"Handy"_s, 64), 64);
    // Widths live in Spalten, not in the main key.
    EXPECT_EQ(store->readInteger(u"BreiteMainSonstiges 1"_s), 0);
}

// deleteBalances empties both balance subkeys for every account. The account list in the main key
// and the column mask in Spalten are left alone.
TEST_F(SettingsTest, DeletingBalancesKeepsTheAccountList)
{
    auto store = open();
    ASSERT_TRUE(store->setBestandskonten({u"Kasse"_s, u"Bank"_s}));
    for (const QString &account : {u"Kasse"_s, u"Bank"_s}) {
        ASSERT_TRUE(store->writeBalance(account, 5000));
        ASSERT_TRUE(store->writeStartValue(account, 7000));
    }
    ASSERT_TRUE(store->setSpaltenMitglieder(5));

    ASSERT_TRUE(store->deleteBalances());
    auto reopened = open();
    // Both the store that deleted and a fresh store must agree, so memory and file match.
    for (SettingsStore *s : {store.get(), reopened.get()}) {
        for (const QString &account : {u"Kasse"_s, u"Bank"_s}) {
            SCOPED_TRACE(account);
            EXPECT_EQ(s->readBalance(account), 0);
            EXPECT_EQ(s->readStartValue(account), 0);
        }
        EXPECT_EQ(s->bestandskonten(), QStringList({u"Kasse"_s, u"Bank"_s}));
        EXPECT_EQ(s->spaltenMitglieder(), 5);
    }
}

TEST_F(SettingsTest, DeletingSettingsClearsTheMainKeyOnly)
{
    // The file holds the main key, its Spalten subkey and a deeper subkey Extra\Tiefer.
    auto store = openWith({{QString(), uR"("LastMitgliedsID"=dword:00000004)"_s},
                           {u"Spalten"_s, uR"("SpaltenMitglieder"=dword:00000001)"_s},
                           {u"Extra\\Tiefer"_s, uR"("x"="y")"_s}});
    QByteArray text = readAll(path);
    // A key outside the main path is added straight to the file, so its survival can be checked
    // after the delete.
    text += "[HKEY_CURRENT_USER\\SOFTWARE\\Anderes]\n\"Bleibt\"=\"ja\"\n";
    ASSERT_TRUE(writeAll(path, text));
    // The store is opened again so that it loads the file including the added key.
    store = open();
    ASSERT_EQ(store->lastMitgliedsID(), 4);

    // After the delete, the main value and the Spalten mask both read as defaults, and the deeper
    // subkey is gone. The key outside the main path stays with its value.
    ASSERT_TRUE(store->deleteSettings());
    auto reopened = open();
    for (SettingsStore *s : {store.get(), reopened.get()}) {
        EXPECT_EQ(s->lastMitgliedsID(), 0);
        EXPECT_TRUE(everyMemberColumnShown(s->spaltenMitglieder()));
    }
    const auto doc = RegistryDocument::parse(readAll(path));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->key(kMain + u"\\Extra\\Tiefer"_s), nullptr);
    const RegistryKey *other = doc->key(u"HKEY_CURRENT_USER\\SOFTWARE\\Anderes"_s);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->find(u"Bleibt"_s), nullptr);
}

// Values of kinds the store does not read, such as a multi-string, the default value, an
// expandable string and type 0, keep their type and bytes through a save. So does an unknown
// subkey.
TEST_F(SettingsTest, UnknownKeysAndValuesAreWrittenBack)
{
    const QString foreign = uR"("Fremd"=hex(7):41,00,00,00,00,00
@="Standard"
"Ausgedehnt"=hex(2):25,00,41,00,25,00,00,00
"Leer"=hex(0):)"_s;
    auto store = openWith({{QString(), foreign}, {u"Eigenes"_s, uR"("Tiefe"=dword:0000002a)"_s}});
    const RegistryKey before = storedKey();
    ASSERT_TRUE(store->setSort(u"Nachname"_s));

    const RegistryKey after = storedKey();
    for (const RegistryValue &v : before.values) {
        SCOPED_TRACE(v.name);
        const RegistryValue *kept = after.find(v.name);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->type, v.type);
        EXPECT_EQ(kept->data, v.data);
    }
    const RegistryKey own = storedKey(u"Eigenes"_s);
    const RegistryValue *deep = own.find(u"Tiefe"_s);
    ASSERT_NE(deep, nullptr);
    // A dword is stored as four bytes, low byte first.
    EXPECT_EQ(deep->data, QByteArray("\x2a\0\0\0", 4));
}

// The reader accepts UTF-8 with LF or CR LF, UTF-16LE with a mark, UTF-8 with a mark, and
// Windows-1252 under a REGEDIT4 header. It also handles comment lines, continued hex lines and
// uppercase hex digits in a dword.
TEST_F(SettingsTest, ReadsTheFileFormsOtherToolsWrite)
{
    const QByteArray lf = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\SOFTWARE\\Quellhaus Software\\Verein]\n"
                          "; a comment\n"
                          "\"Ort\"=\"M\xc3\xbcnchen\"\n"
                          "\"bestandskonten\"=hex:4b,61,73,73,65,0d,0a,\\\n"
                          "  42,61,6e,6b,0d,0a\n"
                          "\"LastBuchungsID\"=dword:2A\n";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray utf16 = "\xff\xfe";
    // Builds the UTF-16LE form by hand, one byte pair per character, low byte first.
    for (QChar c : QString::fromUtf8(crlf))
        utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    QByteArray utf8Bom = "\xef\xbb\xbf" + lf;
    QByteArray ansi = lf;
    // The ANSI form swaps the two-byte UTF-8 umlaut for its one-byte Windows-1252 form and uses
    // the older header.
    ansi.replace("M\xc3\xbcnchen", "M\xfcnchen");
    ansi.replace("Windows Registry Editor Version 5.00", "REGEDIT4");

    const QList<std::pair<const char *, QByteArray>> forms = {{"UTF-8, LF", lf},
                                                              {"UTF-8, CR LF", crlf},
                                                              {"UTF-16LE with mark", utf16},
                                                              {"UTF-8 with mark", utf8Bom},
                                                              {"Windows-1252, REGEDIT4", ansi}};
    for (const auto &[what, bytes] : forms) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(writeAll(path, bytes));
        auto store = open();
        EXPECT_TRUE(store->startupMessage().isEmpty()) << store->startupMessage();
        EXPECT_EQ(store->ort(), u"München"_s);
        EXPECT_EQ(store->bestandskonten(), QStringList({u"Kasse"_s, u"Bank"_s}));
        EXPECT_EQ(store->lastBuchungsID(), 42);
    }
}

// Each broken form must fail to parse and give a non-empty error. The cases include a dword with
// nine hex digits, a byte with three digits, a continuation with nothing after it, and an odd byte
// count after the UTF-16 mark.
TEST(SettingsParser, RejectsBrokenFiles)
{
    const QList<std::pair<const char *, QByteArray>> broken = {
        {"no header", "[HKEY_CURRENT_USER\\X]\n\"a\"=\"b\"\n"},
        {"wrong header", "Windows Registry Editor Version 6.00\n"},
        {"only blanks", "\n\n  \n"},
        {"value before key", "REGEDIT4\n\"a\"=\"b\"\n"},
        {"stray text", "REGEDIT4\n[K]\nhallo\n"},
        {"unterminated name", "REGEDIT4\n[K]\n\"a=\"b\n"},
        {"unterminated text", "REGEDIT4\n[K]\n\"a\"=\"b\n"},
        {"text then garbage", "REGEDIT4\n[K]\n\"a\"=\"b\" x\n"},
        {"no equals sign", "REGEDIT4\n[K]\n\"a\" \"b\"\n"},
        {"bad dword", "REGEDIT4\n[K]\n\"a\"=dword:123456789\n"},
        {"dword not hex", "REGEDIT4\n[K]\n\"a\"=dword:12x\n"},
        {"bad byte", "REGEDIT4\n[K]\n\"a\"=hex:4b,zz\n"},
        {"byte too big", "REGEDIT4\n[K]\n\"a\"=hex:100\n"},
        {"continuation at end", "REGEDIT4\n[K]\n\"a\"=hex:4b,\\\n"},
        {"bad type", "REGEDIT4\n[K]\n\"a\"=hex(q):00\n"},
        {"unknown kind", "REGEDIT4\n[K]\n\"a\"=qword:00\n"},
        {"unclosed key", "REGEDIT4\n[K\n"},
        {"odd UTF-16", "\xff\xfeR\0E\0G\0"},
    };
    for (const auto &[what, bytes] : broken) {
        SCOPED_TRACE(what);
        QString error;
        EXPECT_FALSE(RegistryDocument::parse(bytes, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SettingsParser, EditorDeletionLinesApply)
{
    // "X"=- removes the value x despite the different case. [-a\b] removes key A\B along with its
    // subkey A\B\C, leaving only A.
    const auto doc = RegistryDocument::parse("REGEDIT4\n[A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n\"X\"=-\n"
                                             "[A\\B]\n[A\\B\\C]\n[-a\\b]\n");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->keys.size(), 1);
    EXPECT_EQ(doc->keys.at(0).find(u"x"_s), nullptr);
    EXPECT_NE(doc->keys.at(0).find(u"y"_s), nullptr);
}

// An unparsable file is moved aside under a name ending in ".defekt-" plus the fixed clock's date,
// and defaults apply. The startup message names both paths. On the second round that name is
// already taken, so "-2" is appended instead.
TEST_F(SettingsTest, UnparsableFileIsKeptAsideAndDefaultsApply)
{
    // Fixing the clock makes the aside name predictable.
    const ScopedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    const QByteArray garbage = "Dies ist keine Einstellungsdatei\n\"LastMitgliedsID\"=dword:00000005\n";
    const QString aside = path + u".defekt-2026-12-12"_s;

    for (const QString &expectedAside : {aside, aside + u"-2"_s}) {
        SCOPED_TRACE(expectedAside);
        ASSERT_TRUE(writeAll(path, garbage));
        auto store = open();
        const QString message = store->startupMessage();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path))) << message;
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(expectedAside))) << message;
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(readAll(expectedAside), garbage);
        EXPECT_EQ(store->lastMitgliedsID(), 0);
        EXPECT_TRUE(everyMemberColumnShown(store->spaltenMitglieder()));

        // The next save writes a fresh file at the original path.
        ASSERT_TRUE(store->setLastMitgliedsID(6)) << store->lastError();
        EXPECT_EQ(open()->lastMitgliedsID(), 6);
        // That fresh file parses, so a later start gives no message.
        EXPECT_TRUE(open()->startupMessage().isEmpty());
    }
    EXPECT_EQ(readAll(aside), garbage) << "the first copy is not overwritten";
}

// Export writes the main key with its subkeys to another path, creating the missing folder. Import
// then replaces everything, undoing the changes made after the export.
TEST_F(SettingsTest, ExportAndImportCarryTheWholeMainKey)
{
    auto store = openWith({{QString(), uR"("Fremd"=hex(7):41,00,00,00,00,00)"_s}});
    ASSERT_TRUE(store->setLastMitgliedsID(17));
    ASSERT_TRUE(store->setBestandskonten({u"Kasse"_s}));
    ASSERT_TRUE(store->writeBalance(u"Kasse"_s, 99900));
    ASSERT_TRUE(store->writeColumnWidth(u"BreiteJubi"_s, u"Name"_s, 55));
    const QString exported = dir.filePath(u"sicherung/einstellungen.reg"_s);
    ASSERT_TRUE(store->exportToFile(exported)) << store->lastError();

    // What happens after the backup must not survive the restore.
    ASSERT_TRUE(store->setLastMitgliedsID(30));
    ASSERT_TRUE(store->writeBalance(u"Bank"_s, 1));
    ASSERT_TRUE(store->deleteBalances());

    ASSERT_TRUE(store->importFromFile(exported)) << store->lastError();
    auto reopened = open();
    for (SettingsStore *s : {store.get(), reopened.get()}) {
        EXPECT_EQ(s->lastMitgliedsID(), 17);
        EXPECT_EQ(s->bestandskonten(), QStringList({u"Kasse"_s}));
        EXPECT_EQ(s->readBalance(u"Kasse"_s), 99900);
        EXPECT_EQ(s->readBalance(u"Bank"_s), 0);
        EXPECT_EQ(s->readColumnWidth(u"BreiteJubi"_s, u"Name"_s, 10), 55);
        // Fremd has type 7, so reading it as a list gives nothing, yet the import carries it
        // through with its type intact.
        EXPECT_EQ(s->readStringList(u"Fremd"_s), QStringList());
    }
    const RegistryKey main = storedKey();
    const RegistryValue *foreign = main.find(u"Fremd"_s);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(foreign->type, 7u);
}

// Three imports fail: a broken file, a file holding only a different key, and a missing file. Each
// error names the file in German quotes, and neither the value in memory nor the bytes on disk
// change.
TEST_F(SettingsTest, FailedImportChangesNothing)
{
    auto store = open();
    ASSERT_TRUE(store->setLastMitgliedsID(3));
    const QByteArray before = readAll(path);

    const QString broken = dir.filePath(u"kaputt.reg"_s);
    const QString foreign = dir.filePath(u"fremd.reg"_s);
    ASSERT_TRUE(writeAll(broken, "Windows Registry Editor Version 5.00\n[X]\nunsinn\n"));
    ASSERT_TRUE(writeAll(foreign,
                         "Windows Registry Editor Version "
                         "5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Anderes]\n\"LastMitgliedsID\"=dword:00000009\n"));
    for (const QString &file : {broken, foreign, dir.filePath(u"fehlt.reg"_s)}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(store->importFromFile(file));
        EXPECT_TRUE(store->lastError().contains(u"„"_s + QDir::toNativeSeparators(file) + u"“"_s))
            << store->lastError();
        EXPECT_EQ(store->lastMitgliedsID(), 3);
        EXPECT_EQ(readAll(path), before);
    }
}

TEST_F(SettingsTest, FailedSaveLeavesValuesAsTheyWere)
{
    // Running as root, permissions do not stop a write; a file where the folder
    // should be does.
    const QString folder = dir.filePath(u"konfig"_s);
    // The store writes into the konfig subfolder, which the first save creates.
    path = folder + u"/einstellungen.reg"_s;
    auto store = open();
    ASSERT_TRUE(store->setLastMitgliedsID(5));
    ASSERT_TRUE(store->setBestandskonten({u"Kasse"_s}));
    ASSERT_TRUE(store->writeBalance(u"Kasse"_s, 100));
    ASSERT_TRUE(store->writeStartValue(u"Kasse"_s, 50));
    const QString exported = dir.filePath(u"export.reg"_s);
    ASSERT_TRUE(store->exportToFile(exported));
    ASSERT_TRUE(store->setLastMitgliedsID(8));

    // With a plain file where the folder was, every later save must fail.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(writeAll(folder, "kein Ordner"));

    // Each kind of write is tried once. The batch entry returns false only if endBatch fails while
    // both in-memory writes succeeded.
    const QList<std::pair<const char *, std::function<bool(SettingsStore &)>>> writes = {
        {"integer", [](auto &s) { return s.setLastMitgliedsID(6); }},
        {"list", [](auto &s) { return s.setBestandskonten({u"Bank"_s}); }},
        {"balance", [](auto &s) { return s.writeBalance(u"Kasse"_s, 200); }},
        {"delete balances", [](auto &s) { return s.deleteBalances(); }},
        {"delete settings", [](auto &s) { return s.deleteSettings(); }},
        {"import", [&](auto &s) { return s.importFromFile(exported); }},
        {"batch",
         [](auto &s) {
             s.beginBatch();
             const bool inMemory = s.setLastMitgliedsID(6) && s.writeBalance(u"Kasse"_s, 200);
             return s.endBatch() || !inMemory;
         }},
    };
    for (const auto &[what, write] : writes) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(write(*store));
        EXPECT_TRUE(store->lastError().startsWith(u"Die Einstellungen konnten nicht in „"_s +
                                                  QDir::toNativeSeparators(path) + u"“ gespeichert werden: "_s))
            << store->lastError();
        // After every failed save the store still reports the last saved values, so nothing
        // half-written is kept in memory.
        EXPECT_EQ(store->lastMitgliedsID(), 8);
        EXPECT_EQ(store->bestandskonten(), QStringList({u"Kasse"_s}));
        EXPECT_EQ(store->readBalance(u"Kasse"_s), 100);
        EXPECT_EQ(store->readStartValue(u"Kasse"_s), 50);
    }
}

// Batches nest, and the inner end does not save. Values are visible in memory at once, but the
// file is written only at the outermost end.
TEST_F(SettingsTest, BatchSavesOnceAtItsEnd)
{
    auto store = open();
    ASSERT_TRUE(store->setLastMitgliedsID(1));
    const QByteArray before = readAll(path);

    store->beginBatch();
    store->beginBatch();
    ASSERT_TRUE(store->writeColumnWidth(u"BreiteMain"_s, u"Name"_s, 90));
    ASSERT_TRUE(store->endBatch());
    ASSERT_TRUE(store->setLastMitgliedsID(2));
    EXPECT_EQ(store->lastMitgliedsID(), 2);
    EXPECT_EQ(readAll(path), before) << "nothing is saved before the outermost end";
    ASSERT_TRUE(store->endBatch());

    auto again = open();
    EXPECT_EQ(again->lastMitgliedsID(), 2);
    EXPECT_EQ(again->readColumnWidth(u"BreiteMain"_s, u"Name"_s, 10), 90);
}

TEST(SettingsLocation, DefaultFileLivesInTheConfigFolder)
{
    // The default file lives in the generic config location, inside the program's own folder.
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Gildora/einstellungen.reg"_s;
    ASSERT_EQ(SettingsStore::defaultFilePath(), expected);
    // This test uses the real location rather than a temporary folder. The folder is therefore
    // removed both before the test, to show that the first save creates it, and afterwards.
    QDir(QFileInfo(expected).absolutePath()).removeRecursively();

    SettingsStore store;
    EXPECT_EQ(store.filePath(), expected);
    ASSERT_TRUE(store.setLastMitgliedsID(1)) << store.lastError();
    EXPECT_TRUE(QFile::exists(expected));
    QDir(QFileInfo(expected).absolutePath()).removeRecursively();
}

// Two hundred thousand values load with no message and are found without regard to case. Rewriting
// an existing name keeps its place, and a new name is added at the end.
TEST_F(SettingsTest, HundredsOfThousandsOfValuesLoadAndKeepTheirOrder)
{
    const int n = 200000;
    QString body;
    body.reserve(n * 32);
    // arg(i, 8, 16, '0') writes i as eight hex digits, so Wert123456 reads back as 123456.
    for (int i = 0; i < n; ++i)
        body += u"\"Wert%1\"=dword:%2\n"_s.arg(i).arg(i, 8, 16, QChar(u'0'));
    body += u"\"WERT7\"=dword:00000063\n"_s; // a later line for the same name replaces it in place
    auto store = openWith({{QString(), body}, {u"Kontostand"_s, uR"("Kasse"=hex(b):10,27,00,00,00,00,00,00)"_s}});
    EXPECT_TRUE(store->startupMessage().isEmpty()) << store->startupMessage();
    EXPECT_EQ(store->readInteger(u"wert0"_s), 0);
    EXPECT_EQ(store->readInteger(u"Wert7"_s), 99);
    EXPECT_EQ(store->readInteger(u"wERT123456"_s), 123456);
    EXPECT_EQ(store->readInteger(u"Wert%1"_s.arg(n - 1)), n - 1);
    EXPECT_EQ(store->readBalance(u"kasse"_s), 10000);

    ASSERT_TRUE(store->writeInteger(u"wert100000"_s, -1)) << store->lastError();
    ASSERT_TRUE(store->writeInteger(u"Neu"_s, 1)) << store->lastError();
    const RegistryKey main = storedKey();
    // The duplicate WERT7 line did not add a value, so the count is the n loaded values plus the
    // one new value.
    ASSERT_EQ(main.values.size(), n + 1);
    for (int i : {0, 7, 99999, 100000, n - 1})
        EXPECT_EQ(main.values.at(i).name, u"Wert%1"_s.arg(i));
    EXPECT_EQ(main.values.at(n).name, u"Neu"_s);
    EXPECT_EQ(open()->readInteger(u"WERT100000"_s), -1);
}

// A later header that differs only in case joins the existing key K5 and keeps its first spelling,
// so K5 ends with two values. Key lookups ignore case, and the key just past the last number is
// absent.
TEST(SettingsParser, TensOfThousandsOfKeysAreFoundByName)
{
    const int n = 100000;
    QByteArray text = "Windows Registry Editor Version 5.00\n";
    text.reserve(n * 40);
    for (int i = 0; i < n; ++i)
        text += "[HKEY_CURRENT_USER\\Test\\K" + QByteArray::number(i) + "]\n\"v\"=dword:00000001\n";
    text += "[hkey_current_user\\test\\k5]\n\"w\"=dword:00000002\n";
    const auto doc = RegistryDocument::parse(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->keys.size(), n);
    const RegistryKey *k5 = doc->key(u"HKEY_CURRENT_USER\\TEST\\K5"_s);
    ASSERT_NE(k5, nullptr);
    EXPECT_EQ(k5->path, u"HKEY_CURRENT_USER\\Test\\K5"_s);
    ASSERT_EQ(k5->values.size(), 2);
    EXPECT_NE(k5->find(u"W"_s), nullptr);
    EXPECT_NE(doc->key(u"HKEY_CURRENT_USER\\Test\\K%1"_s.arg(n - 1)), nullptr);
    EXPECT_EQ(doc->key(u"HKEY_CURRENT_USER\\Test\\K%1"_s.arg(n)), nullptr);
}

// Low-level misses stay silent, but a list kept with another type is someone's
// data: the user hears of it once at start, and no save replaces it.
TEST_F(SettingsTest, ListStoredWithAnotherTypeIsReportedAndNeverOverwritten)
{
    // The file holds two lists stored with wrong types, one correct list, and a wrongly typed
    // Height.
    auto store = openWith({{QString(), uR"("kategorienplus"="Spende"
"Anrede"=dword:00000001
"bestandskonten"=hex:4b,61,73,73,65,0d,0a
"Height"="600")"_s}});
    // Only the two wrongly typed lists are named in the message. A non-list value of the wrong
    // type is not mentioned.
    const QString message = store->startupMessage();
    EXPECT_TRUE(message.contains(u"„kategorienplus“"_s)) << message;
    EXPECT_TRUE(message.contains(u"„Anrede“"_s)) << message;
    EXPECT_TRUE(message.contains(u"nicht als Liste"_s)) << message;
    EXPECT_FALSE(message.contains(u"bestandskonten"_s)) << message;
    EXPECT_FALSE(message.contains(u"kategorienminus"_s)) << message;
    EXPECT_FALSE(message.contains(u"Height"_s)) << message;
    EXPECT_TRUE(store->kategorienPlus().isEmpty());
    EXPECT_EQ(store->bestandskonten(), QStringList{u"Kasse"_s});
    EXPECT_EQ(store->height(), 0);

    // the wrongly typed lists refuse to be replaced, with the store's message
    EXPECT_FALSE(store->setKategorienPlus({u"Spende"_s, u"Beiträge"_s}));
    EXPECT_TRUE(store->lastError().contains(u"„kategorienplus“"_s)) << store->lastError();
    EXPECT_FALSE(BookingAccounts::append(*store, BookingAccounts::List::Income, u"Zuschuss"_s));
    EXPECT_TRUE(store->lastError().contains(u"„kategorienplus“"_s)) << store->lastError();
    EXPECT_FALSE(store->setAnrede({u"Herrn"_s}));
    EXPECT_TRUE(store->lastError().contains(u"„Anrede“"_s)) << store->lastError();

    // everything else is saved, and the file keeps the values as they were
    EXPECT_TRUE(store->setKategorienMinus({u"Miete"_s})) << store->lastError();
    EXPECT_TRUE(store->setLastBuchungsID(5)) << store->lastError();
    const RegistryKey main = storedKey();
    const RegistryValue *plus = main.find(u"kategorienplus"_s);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->type, quint32(RegistryDocument::String));
    EXPECT_EQ(RegistryDocument::textOf(plus->data), u"Spende"_s);
    const RegistryValue *anrede = main.find(u"Anrede"_s);
    ASSERT_NE(anrede, nullptr);
    EXPECT_EQ(anrede->type, quint32(RegistryDocument::Dword));
    // Since the value stays as it was, every new start reports it again.
    EXPECT_TRUE(open()->startupMessage().contains(u"„kategorienplus“"_s));
    EXPECT_EQ(open()->kategorienMinus(), QStringList{u"Miete"_s});
}

namespace {

// A value other than the default of each type, for the round trip below.
QString otherThanDefault(const QString &)
{
    // The text with an umlaut and an ampersand exercises both encoding and escaping in the file.
    return u"Grün & Söhne"_s;
}
int otherThanDefault(int)
{
    return 9;
}
bool otherThanDefault(bool defaultValue)
{
    // Flipping the default guarantees that the value written differs from it.
    return !defaultValue;
}
QStringList otherThanDefault(const QStringList &)
{
    return {u"Kasse"_s, u"Girokonto"_s};
}

} // namespace

// Every value the program keeps starts at its default and comes back from the
// file, under its own name, after a restart.
TEST(SettingsTable, EveryValueSurvivesARestartOnItsOwn)
{
    // A temporary folder of its own is needed, since this test does not use the fixture.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"einstellungen.reg"_s);
// For each setting, the macro deletes the file and checks that a fresh store gives the default. It
// then sets another value and closes that store by leaving the inner block. Finally it reopens,
// checks the value, and checks that the file names the setting with the exact case.
#define ROUND_TRIP(Type, get, set, name, defaultValue)                                                                 \
    {                                                                                                                  \
        SCOPED_TRACE(name);                                                                                            \
        QFile::remove(path);                                                                                           \
        const Type wanted = otherThanDefault(Type(defaultValue));                                                      \
        {                                                                                                              \
            SettingsStore fresh(path);                                                                                 \
            EXPECT_EQ(fresh.get(), Type(defaultValue));                                                                \
            ASSERT_TRUE(fresh.set(wanted)) << fresh.lastError();                                                       \
        }                                                                                                              \
        SettingsStore again(path);                                                                                     \
        EXPECT_EQ(again.get(), wanted);                                                                                \
        const QByteArray bytes = readAll(path); /* UTF-16LE after its mark */                                          \
        const QString text =                                                                                           \
            QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);     \
        EXPECT_TRUE(text.contains(u"\"" name "\"="_s, Qt::CaseSensitive)) << text;                                     \
    }
    // The settings list macro expands ROUND_TRIP once per setting it lists.
    GILDORA_SETTINGS(ROUND_TRIP)
#undef ROUND_TRIP
}
