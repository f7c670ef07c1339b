// The bank-code directory: BIC look-up by bank code and the copy the program ships.
#include "sepa/BankCodes.h"
#include "ui/TAboutF.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One record of the Bundesbank's layout, 168 characters.
QByteArray record(const char *code, char owner, const char *bic, const char *successor = "00000000",
                  const QString &name = QStringLiteral("Testbank"))
{
    // Pads to the field width with blanks and, with truncate set, cuts longer text, so each field
    // keeps its width.
    auto field = [](const QByteArray &text, int width) { return text.leftJustified(width, ' ', true); };
    QByteArray line = QByteArray(code) + owner;
    // The code and owner flag take 9 bytes and the name 58, up to 67. Postal code, city, short
    // name and a five-digit field then reach 139, so the BIC occupies bytes 139 to 149 counted
    // from zero, and the remaining fields bring the line to 168.
    line += field(name.toLatin1(), 58) + "10591" + field("Berlin", 35) + field("Testbank Berlin", 27) + "20100";
    line += field(bic, 11) + "09" + "000001" + "U" + "0" + successor;
    EXPECT_EQ(line.size(), 168);
    return line;
}

// An ASSERT inside a void helper only leaves this function; the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty bytes rather than failing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BankCodeFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("blz.asc"));
        // The first record names 37040044 as its successor; the Commerzbank's
        // own record only follows, then a branch of it without a BIC, a bank
        // with an eight-character BIC, a record cut short, and the last line.
        const QByteArray shortRecord = record("76026000", '1', "HYVEDEMM").left(145);
        // Records are joined with CR LF. The short record keeps 145 bytes, which end six bytes
        // into the BIC field starting at byte 139, hence 'HYVEDE' in the look-ups.
        writeFile(path,
                  record("10000000", '1', "MARKDEF1100", "37040044") + "\r\n" + record("37040044", '1', "COBADEFFXXX") +
                      "\r\n" + record("37040044", '2', "") + "\r\n" + record("43060967", '1', "GENODEM1") + "\r\n" +
                      shortRecord + "\r\n" + record("50010517", '1', "INGDDEFFXXX") + "\r\n");
    }

    // QTemporaryDir removes itself with its contents by default, so each test gets a fresh file.
    QTemporaryDir dir;
    QString path;
};

struct LookUp
{
    qint64 code;
    const char *bic;
};

// These expectations are shared by the per-call and the loaded-directory tests. 1000 and 4004
// occur inside codes of the file, and 370400440 begins with 37040044, so only an exact match of
// the eight-digit code field counts.
const LookUp kLookUps[] = {
    {37040044, "COBADEFFXXX"}, // not the earlier record that names it as successor
    {10000000, "MARKDEF1100"},
    {43060967, "GENODEM1   "}, // the eleven positions as they stand
    {76026000, "HYVEDE"}, // a short record gives only what it has
    {50010517, "INGDDEFFXXX"}, // the last line
    {99999999, "n.v."},
    {1000, "n.v."}, // digits of a code, but not the code
    {4004, "n.v."},
    {370400440, "n.v."},
    {-37040044, "n.v."},
    {0, ""},
};

} // namespace

TEST_F(BankCodeFile, SucheBICMatchesTheBankCodeFieldOnly)
{
    for (const LookUp &l : kLookUps) {
        QString error;
        const std::optional<QString> bic = SucheBIC(path, l.code, &error);
        // A value is expected for every code, found or not; a readable file never gives nullopt
        // here.
        ASSERT_TRUE(bic.has_value()) << l.code << error.toStdString();
        EXPECT_EQ(*bic, QString::fromLatin1(l.bic)) << l.code;
    }
}

TEST_F(BankCodeFile, TheDirectoryReadOnceGivesTheSameAnswers)
{
    QString error;
    const std::optional<BankCodeDirectory> directory = BankCodeDirectory::load(path, &error);
    ASSERT_TRUE(directory.has_value()) << error.toStdString();
    // Each answer of the loaded directory must equal a fresh SucheBIC on the file, so both agree
    // on owners, padding and short records.
    for (const LookUp &l : kLookUps)
        EXPECT_EQ(directory->bic(l.code), *SucheBIC(path, l.code)) << l.code;
}

TEST_F(BankCodeFile, EmptyOrMissingFile)
{
    writeFile(path, {});
    EXPECT_EQ(SucheBIC(path, 37040044), QStringLiteral("n.v."));
    // An empty file still loads, as a directory without entries.
    EXPECT_EQ(BankCodeDirectory::load(path)->bic(37040044), QStringLiteral("n.v."));

    const QString missing = dir.filePath(QStringLiteral("fehlt/blz.asc"));
    QString error;
    EXPECT_FALSE(SucheBIC(missing, 37040044, &error).has_value());
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(missing))) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Das Bankleitzahlenverzeichnis"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(BankCodeDirectory::load(missing, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // bank code 0 never needs the file
    EXPECT_EQ(SucheBIC(missing, 0), QString());
}

TEST_F(BankCodeFile, UmlautsInTheNameDoNotShiftTheBicInLatin1OrUtf8)
{
    const QString name = QStringLiteral("Süddeutsche Bank Öhringen");
    const QByteArray latin1 = record("60050101", '1', "SOLADEST600", "00000000", name);
    // the same characters, more bytes
    const QByteArray utf8 = latin1.left(9) + name.toUtf8() + latin1.mid(9 + name.size());
    ASSERT_GT(utf8.size(), latin1.size());
    for (const QByteArray &bytes : {latin1, utf8}) {
        writeFile(path, bytes + "\r\n");
        EXPECT_EQ(SucheBIC(path, 60050101), QStringLiteral("SOLADEST600"));
        EXPECT_EQ(BankCodeDirectory::fromBytes(bytes).bic(60050101), QStringLiteral("SOLADEST600"));
    }
}

TEST(BuiltInBankCodes, AreTheShippedBundesbankFile)
{
    const QByteArray builtIn = builtInBankCodes();
    ASSERT_FALSE(builtIn.isEmpty());
    // The built-in bytes must equal the file in the source tree, so the embedded copy cannot drift
    // from it.
    EXPECT_EQ(builtIn, readFile(QStringLiteral(GILDORA_SOURCE_DIR "/data/blz/blz.asc")));
    const BankCodeDirectory directory = BankCodeDirectory::fromBytes(builtIn);
    EXPECT_EQ(directory.size(), 3513);
    EXPECT_EQ(directory.bic(10000000), QStringLiteral("MARKDEF1100"));
    EXPECT_EQ(directory.bic(37040044), QStringLiteral("COBADEFFXXX")); // the owner, not its branches
    EXPECT_EQ(directory.bic(50010517), QStringLiteral("INGDDEFFXXX"));
}

TEST(BuiltInBankCodes, LookUpsInTheRealFileAgreeWithTheDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A null error pointer is accepted.
    ASSERT_TRUE(installBankCodeFile(dir.path(), nullptr));
    const QString path = bankCodeFilePath(dir.path());
    const BankCodeDirectory directory = *BankCodeDirectory::load(path);
    const QList<QByteArray> lines = builtInBankCodes().split('\n');
    // Every 701st line of the real file is sampled; an empty or non-numeric line gives code 0 and
    // is skipped.
    for (int i = 0; i < lines.size(); i += 701) {
        const qint64 code = lines[i].left(8).toLongLong();
        if (code == 0)
            continue;
        EXPECT_EQ(*SucheBIC(path, code), directory.bic(code)) << code;
        // Sampled codes come from the file itself, so each must have a record.
        EXPECT_NE(directory.bic(code), QStringLiteral("n.v."));
    }
}

TEST(InstallBankCodeFile, WritesTheBuiltInFileOnlyWhenMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("blz.asc"));
    // The path helper puts blz.asc directly in the given folder.
    EXPECT_EQ(bankCodeFilePath(dir.path()), path);

    bool written = false;
    QString error;
    ASSERT_TRUE(installBankCodeFile(dir.path(), &error, &written)) << error.toStdString();
    // written reports whether this call created the file.
    EXPECT_TRUE(written);
    EXPECT_EQ(readFile(path), builtInBankCodes());

    // the club's own, newer file stays
    writeFile(path, record("37040044", '1', "COBADEFFNEU") + "\r\n");
    ASSERT_TRUE(installBankCodeFile(dir.path(), &error, &written));
    // An existing file is left as it is, and written reports false.
    EXPECT_FALSE(written);
    EXPECT_EQ(SucheBIC(path, 37040044), QStringLiteral("COBADEFFNEU"));
}

TEST(InstallBankCodeFile, AFolderThatCannotHoldItGetsAGermanMessageAndNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAFolder = dir.filePath(QStringLiteral("datei"));
    writeFile(notAFolder, "x");
    QString error;
    // Starts as true so the check below proves that the failed call sets it to false.
    bool written = true;
    EXPECT_FALSE(installBankCodeFile(notAFolder, &error, &written));
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Das Bankleitzahlenverzeichnis „"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("blz.asc"))) << error.toStdString();
    // The failed install leaves no file in the parent folder besides the one the test wrote.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("datei")});
}

TEST(BuiltInBankCodes, TheirSourceIsNamedInTheAboutBoxAndTheReadme)
{
    const QString source = QStringLiteral("Quelle: Deutsche Bundesbank");
    // The source credit must appear both in the about-box text and in the README.
    EXPECT_TRUE(TAboutF::noticesText().contains(source));
    EXPECT_TRUE(QString::fromUtf8(readFile(QStringLiteral(GILDORA_SOURCE_DIR "/README.md"))).contains(source));
}
