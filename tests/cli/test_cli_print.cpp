// gildora-cli druck: the member list and the labels as PDF from the data folder.
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

#include "CliRunner.h"
#include <QDir>
#include <QFileInfo>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary home with thirteen members and stored print choices for the member
// list.
class CliPrint : public ::testing::Test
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
        // Odd numbers get the surname Ähler and even numbers Berg, so a filter on Berg keeps six
        // members. PLZ is 543 plus the number in two digits: 1 gives 54301 and 13 gives 54313.
        for (int id = 1; id <= 13; ++id) {
            ASSERT_TRUE(m.append());
            m.setInteger(u"ID", id);
            m.setString(u"Vorname", QStringLiteral("Eva%1").arg(id));
            m.setString(u"Nachname", id % 2 ? QStringLiteral("Ähler") : QStringLiteral("Berg"));
            m.setString(u"Land", QStringLiteral("D"));
            m.setString(u"PLZ", QStringLiteral("543%1").arg(id, 2, 10, QLatin1Char('0')));
            m.setString(u"Ort", QStringLiteral("Beispielheim"));
            ASSERT_TRUE(m.post());
        }
        ASSERT_TRUE(Datapacket::save(m, &error)) << error.toStdString();
        // These are the stored title and column mask used when --titel and --felder are absent.
        // The list test shows this mask prints surnames but no first names.
        settings.setTitelMitgliederDruck(QStringLiteral("Gespeicherter Titel"));
        settings.setSpaltenMitglieder((1 << 0) | (1 << 3));
    }

    CliRun cli(const QStringList &args) { return runCli(QStringList{QStringLiteral("druck")} + args, home.path()); }

    // The text of each page, in reading order.
    QStringList pages(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        // The trailing empty piece after the last form feed is dropped, leaving one entry per
        // page.
        QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!out.isEmpty() && out.last().trimmed().isEmpty())
            out.removeLast();
        return out;
    }

    QTemporaryDir home;
};

} // namespace

TEST_F(CliPrint, TheMemberListWithFieldsTitleAndFilter)
{
    const QString pdf = home.filePath(QStringLiteral("liste.pdf"));
    // The lower-case ort shows that field names ignore case, and 'berg' still matching Berg shows
    // the filter ignores case too. That leaves the six members 2 to 12 on one landscape page.
    CliRun r = cli({QStringLiteral("mitgliederliste"), QStringLiteral("--pdf"), pdf, QStringLiteral("--felder"),
                    QStringLiteral("ID,Vorname,Nachname,ort"), QStringLiteral("--titel"), QStringLiteral("Nur Berg"),
                    QStringLiteral("--filter"), QStringLiteral("Nachname = 'berg'"), QStringLiteral("--quer")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("6 Mitglieder auf 1 Seite(n)"))) << r.out.toStdString();
    QStringList text = pages(pdf);
    ASSERT_EQ(text.size(), 1);
    EXPECT_TRUE(text[0].contains(QStringLiteral("Nur Berg")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("Eva12")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("Beispielheim")));
    EXPECT_FALSE(text[0].contains(QStringLiteral("Ähler")));

    // without choices: the stored title and the columns visible in the main window
    r = cli({QStringLiteral("mitgliederliste"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    text = pages(pdf);
    ASSERT_EQ(text.size(), 1);
    EXPECT_TRUE(text[0].contains(QStringLiteral("Gespeicherter Titel")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("Ähler")));
    // Eva1 would also match Eva10 to Eva13, so its absence shows that no first name is printed at
    // all.
    EXPECT_FALSE(text[0].contains(QStringLiteral("Eva1")));
}

TEST_F(CliPrint, LabelsThirteenOnSixByTwoGiveTwoPages)
{
    const QString pdf = home.filePath(QStringLiteral("etiketten.pdf"));
    CliRun r = cli({QStringLiteral("etiketten"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList text = pages(pdf);
    ASSERT_EQ(text.size(), 2);
    // With Land set, the postcode is printed as country, dash, PLZ.
    EXPECT_TRUE(text[0].contains(QStringLiteral("D-54301 Beispielheim")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("D-54313 Beispielheim")));
    EXPECT_FALSE(text[1].contains(QStringLiteral("D-54312")));

    // Twenty rows in one column fit all thirteen members on one page. With Land not among the
    // fields, the D- prefix disappears.
    r = cli({QStringLiteral("etiketten"), QStringLiteral("--pdf"), pdf, QStringLiteral("--zeilen"),
             QStringLiteral("20"), QStringLiteral("--spalten"), QStringLiteral("1"), QStringLiteral("--felder"),
             QStringLiteral("PLZ,Ort,Vorname")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    text = pages(pdf);
    ASSERT_EQ(text.size(), 1);
    EXPECT_TRUE(text[0].contains(QStringLiteral("54313 Beispielheim")));
    EXPECT_FALSE(text[0].contains(QStringLiteral("D-")));
    EXPECT_FALSE(text[0].contains(QStringLiteral("Eva")));
}

TEST_F(CliPrint, BadCallsAreRefusedInGerman)
{
    const QString pdf = home.filePath(QStringLiteral("x.pdf"));
    // Wrong calls exit 2, including labels outside 1 to 20 rows or 1 to 3 columns and labels in
    // landscape. A broken filter or an unwritable target exits 1.
    const struct
    {
        QStringList args;
        int code;
        const char *says;
    } cases[] = {
        {{}, 2, "mitgliederliste oder etiketten"},
        {{QStringLiteral("briefe"), QStringLiteral("--pdf"), pdf}, 2, "unbekannter Druck"},
        {{QStringLiteral("etiketten")}, 2, "--pdf DATEI fehlt"},
        {{QStringLiteral("etiketten"), QStringLiteral("--pdf"), pdf, QStringLiteral("--zeilen"), QStringLiteral("21")},
         2,
         "1 bis 20"},
        {{QStringLiteral("etiketten"), QStringLiteral("--pdf"), pdf, QStringLiteral("--spalten"), QStringLiteral("0")},
         2,
         "1 bis 3"},
        {{QStringLiteral("etiketten"), QStringLiteral("--pdf"), pdf, QStringLiteral("--quer")}, 2, "Hochformat"},
        {{QStringLiteral("mitgliederliste"), QStringLiteral("--pdf"), pdf, QStringLiteral("--felder"),
          QStringLiteral("DTAUS")},
         2,
         "unbekanntes Feld"},
        {{QStringLiteral("mitgliederliste"), QStringLiteral("--pdf"), pdf, QStringLiteral("--filter"),
          QStringLiteral("Nachname = ")},
         1,
         "Filter"},
        {{QStringLiteral("mitgliederliste"), QStringLiteral("--pdf"), home.filePath(QStringLiteral("fehlt/x.pdf"))},
         1,
         "kann nicht geschrieben werden"},
    };
    for (const auto &c : cases) {
        // Names the failing argument list in the test output.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    // No call using x.pdf created it.
    EXPECT_FALSE(QFileInfo::exists(pdf));
}
