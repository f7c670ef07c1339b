// gildora-cli serienbrief: a form letter for the members of the data folder as one PDF.
#include "CliRunner.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "printing/Rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary home with three members and an RTF form letter saved beside them.
class CliLetters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const QString folder = home.filePath(QStringLiteral("data/Gildora 2012"));
        const QString settingsPath = home.filePath(QStringLiteral("config/Gildora/einstellungen.reg"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath).path()));
        TDataModule1 dm(folder);
        SettingsStore settings(settingsPath);
        QString error;
        ASSERT_TRUE(dm.DBErstellen(settings, &error)) << error.toStdString();
        Table &m = *dm.ClientDataSet1;
        // Members are stored as 4, 2, 7, so the tests can see that letters come out sorted by
        // number. Each first name carries its number, and the umlaut and ß check that encoding
        // survives into the PDF.
        for (int id : {4, 2, 7}) {
            ASSERT_TRUE(m.append());
            m.setInteger(u"ID", id);
            m.setString(u"Vorname", QStringLiteral("Jörg%1").arg(id));
            m.setString(u"Nachname", QStringLiteral("Groß"));
            ASSERT_TRUE(m.post());
        }
        ASSERT_TRUE(Datapacket::save(m, &error)) << error.toStdString();

        // The letter is written with the program's own RTF writer, so it is a file the command
        // accepts. #VORNAME# and #NACHNAME# are filled in for each member.
        QTextDocument letter;
        QTextCursor(&letter).insertText(QStringLiteral("Hallo #VORNAME# #NACHNAME#!"));
        letterFile = home.filePath(QStringLiteral("brief.rtf"));
        QFile f(letterFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Rtf::write(letter));
    }

    // pdftotext ends each page with a form feed, so splitting on it leaves an empty piece after
    // the last page. For example, three pages give four pieces, and dropping the empty last one
    // leaves three.
    QStringList pages(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!out.isEmpty() && out.last().trimmed().isEmpty())
            out.removeLast();
        return out;
    }

    CliRun cli(const QStringList &args)
    {
        // Every call runs the serienbrief subcommand in the temporary home.
        return runCli(QStringList{QStringLiteral("serienbrief")} + args, home.path());
    }

    QTemporaryDir home;
    QString letterFile;
};

} // namespace

TEST_F(CliLetters, OneLetterPerMemberInNumberOrderWithinTheRange)
{
    const QString pdf = home.filePath(QStringLiteral("briefe.pdf"));
    CliRun r = cli({letterFile, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One letter per member, each on its own page.
    EXPECT_TRUE(r.out.contains(QStringLiteral("3 Brief(e) auf 3 Seite(n)"))) << r.out.toStdString();
    QStringList text = pages(pdf);
    ASSERT_EQ(text.size(), 3);
    // Page order follows the member number (2, 4, 7), not the insertion order.
    EXPECT_TRUE(text[0].contains(QStringLiteral("Hallo Jörg2 Groß!")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("Hallo Jörg4 Groß!")));
    EXPECT_TRUE(text[2].contains(QStringLiteral("Hallo Jörg7 Groß!")));

    // The range 3 to 9 holds members 4 and 7, and --nur-erstes keeps only the first of them, so
    // the result is one page for Jörg4. The same PDF is overwritten.
    r = cli({letterFile, QStringLiteral("--pdf"), pdf, QStringLiteral("--von"), QStringLiteral("3"),
             QStringLiteral("--bis"), QStringLiteral("9"), QStringLiteral("--nur-erstes")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    text = pages(pdf);
    ASSERT_EQ(text.size(), 1);
    EXPECT_TRUE(text[0].contains(QStringLiteral("Hallo Jörg4 Groß!")));
}

TEST_F(CliLetters, BadCallsAndFilesAreRefusedInGerman)
{
    const QString pdf = home.filePath(QStringLiteral("x.pdf"));
    // The file has an .rtf name but plain text content, so it must be refused as not an RTF file.
    const QString text = home.filePath(QStringLiteral("kein.rtf"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nur Text");
    f.close();
    // Each case pairs arguments with an exit code and part of the stderr text. Wrong calls exit 2;
    // unusable files, or a range with no members, exit 1. The last case shows that an omitted
    // --bis runs up to 65535.
    const struct
    {
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {{letterFile}, 2, "--pdf DATEI fehlt"},
        {{QStringLiteral("--pdf"), pdf}, 2, "welcher Brief"},
        {{letterFile, QStringLiteral("--pdf"), pdf, QStringLiteral("--von"), QStringLiteral("x")},
         2,
         "--von ist eine Mitgliedsnummer von 0 bis 65535"},
        {{letterFile, QStringLiteral("--pdf"), pdf, QStringLiteral("--bunt")}, 2, "unbekannte Angabe „--bunt“"},
        {{home.filePath(QStringLiteral("fehlt.rtf")), QStringLiteral("--pdf"), pdf}, 1, "kann nicht gelesen werden"},
        {{text, QStringLiteral("--pdf"), pdf}, 1, "keine RTF-Datei"},
        {{letterFile, QStringLiteral("--pdf"), pdf, QStringLiteral("--von"), QStringLiteral("8")},
         1,
         "Kein Mitglied hat eine Nummer von 8 bis 65535."},
    };
    // After every refusal no PDF may exist, so a refused run leaves no partial file behind.
    for (const auto &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.message;
    }
}

TEST_F(CliLetters, SpendenquittungForAMemberWithTheStoredClubData)
{
    {
        SettingsStore settings(home.filePath(QStringLiteral("config/Gildora/einstellungen.reg")));
        settings.setName(QStringLiteral("TSV Gildorf"));
        settings.setZweck(QStringLiteral("Förderung des Sports"));
    }
    const QString pdf = home.filePath(QStringLiteral("quittung.pdf"));
    // The amount is given in German notation, with a thousands dot and a decimal comma, for member
    // 4 in two copies.
    CliRun r = runCli({QStringLiteral("spendenquittung"), QStringLiteral("--pdf"), pdf, QStringLiteral("--betrag"),
                       QStringLiteral("1.250,50"), QStringLiteral("--mitglied"), QStringLiteral("4"),
                       QStringLiteral("--exemplare"), QStringLiteral("2")},
                      home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Spendenquittung für Jörg4 Groß (2 Exemplar(e))")))
        << r.out.toStdString();
    const QStringList text = pages(pdf);
    // Two copies give two pages; the checks read the second one.
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[1].contains(QStringLiteral("TSV Gildorf")));
    // The amount appears both in figures and spelled out digit by digit.
    EXPECT_TRUE(text[1].contains(QStringLiteral("1.250,50 € (eins*Punkt*zwei*fuenf*null*Komma*fuenf*null*)")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("Bestätigung über Geldzuwendungen/Mitgliedsbeitrag")));

    // Wrong calls exit 2 and an unknown member exits 1; none of them may produce the PDF.
    const struct
    {
        QStringList args;
        int exitCode;
        const char *message;
    } bad[] = {
        {{QStringLiteral("--pdf"), pdf, QStringLiteral("--betrag"), QStringLiteral("50 EUR")},
         2,
         "„50 EUR“ ist kein Betrag"},
        {{QStringLiteral("--pdf"), pdf}, 2, "--betrag fehlt"},
        {{QStringLiteral("--betrag"), QStringLiteral("5")}, 2, "--pdf DATEI fehlt"},
        {{QStringLiteral("--pdf"), pdf, QStringLiteral("--betrag"), QStringLiteral("5"), QStringLiteral("--exemplare"),
          QStringLiteral("21")},
         2,
         "ungültiger Wert „21“ für --exemplare"},
        {{QStringLiteral("--pdf"), pdf, QStringLiteral("--betrag"), QStringLiteral("5"), QStringLiteral("--mitglied"),
          QStringLiteral("99")},
         1,
         "Es gibt kein Mitglied mit der Nummer 99."},
    };
    // The PDF from the successful run is removed first, so the existence check below applies only
    // to the refused runs.
    QFile::remove(pdf);
    for (const auto &c : bad) {
        r = runCli(QStringList{QStringLiteral("spendenquittung")} + c.args, home.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.message;
    }
}
