// gildora-cli export: members and bookings of the data folder as the export
// windows write them.
#include "CliRunner.h"
#include "Printers.h"
#include "core/Cp1252.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CliExport : public ::testing::Test
{
protected:
    // Creates a database under a temporary home, with three members and one booking. Every Vorname
    // holds double quotes, to test quoting, and the booking text holds angle brackets. The
    // settings select three member columns; the CSV test expects them to appear as ID, Nachname,
    // Abteilung.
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
        const char *names[] = {"Weiß", "Ähler", "Berg"};
        for (int id = 1; id <= 3; ++id) {
            ASSERT_TRUE(m.append());
            m.setInteger(u"ID", id);
            // The quoted number gives each member a distinct, quote-bearing first name.
            m.setString(u"Vorname", QStringLiteral("Eva \"%1\"").arg(id));
            m.setString(u"Nachname", QString::fromUtf8(names[id - 1]));
            m.setString(u"Sonstiges1", QStringLiteral("Jugend"));
            ASSERT_TRUE(m.post());
        }
        ASSERT_TRUE(Datapacket::save(m, &error)) << error.toStdString();
        Table &b = *dm.ClientDataSet5;
        ASSERT_TRUE(b.append());
        b.setInteger(u"Buchungsnummer", 4);
        b.setDate(u"Datum", QDate(2025, 4, 3));
        b.setString(u"Buchungstext", QStringLiteral("Miete <Halle>"));
        b.setString(u"SollHaben", QStringLiteral("A"));
        // This amount appears in the CSV as "1234,50", so setMoney takes units of 1/10000.
        b.setMoney(u"Betrag", 12345000);
        ASSERT_TRUE(b.post());
        ASSERT_TRUE(Datapacket::save(b, &error)) << error.toStdString();
        // Bits 0, 3 and 23 select the three columns of the default member export.
        settings.setSpaltenMitglieder((1 << 0) | (1 << 3) | (1 << 23));
        settings.setS(1, QStringLiteral("Abteilung"));
    }

    CliRun cli(const QStringList &args) { return runCli(QStringList{QStringLiteral("export")} + args, home.path()); }
    QString file(const char *name) const { return home.filePath(QString::fromLatin1(name)); }
    // A missing file reads as "<missing>", so equality checks fail with a readable value instead
    // of an empty one.
    QByteArray read(const char *name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir home;
};

} // namespace

// The default CSV quotes text, leaves numbers bare, ends each line with a separator and CRLF, and
// is encoded in Windows-1252.
TEST_F(CliExport, MembersWithTheMainWindowsColumnsOrTheNamedFields)
{
    CliRun r = cli({QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("csv"),
                    QStringLiteral("--ziel"), file("m.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("3 Mitglieder nach „%1“ exportiert.\n").arg(file("m.csv")));
    EXPECT_EQ(read("m.csv"),
              Cp1252::encode(QStringLiteral("\"ID\",\"Nachname\",\"Abteilung\",\r\n1,\"Weiß\",\"Jugend\",\r\n"
                                            "2,\"Ähler\",\"Jugend\",\r\n3,\"Berg\",\"Jugend\",\r\n")));

    // --felder sets the column order and ignores case. semikolon and keins give raw quotes in the
    // values; --ohne-titel drops the header row. The filter 'berg' excludes "Berg", so it ignores
    // case, and sorting puts Ähler before Weiß.
    r = cli({QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("txt"), QStringLiteral("--ziel"),
             file("m.txt"), QStringLiteral("--felder"), QStringLiteral("nachname,Vorname,ID"),
             QStringLiteral("--trenner"), QStringLiteral("semikolon"), QStringLiteral("--kennzeichner"),
             QStringLiteral("keins"), QStringLiteral("--ohne-titel"), QStringLiteral("--filter"),
             QStringLiteral("Nachname <> 'berg'"), QStringLiteral("--order"), QStringLiteral("Nachname")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(read("m.txt"), Cp1252::encode(QStringLiteral("Ähler;Eva \"2\";2;\r\nWeiß;Eva \"1\";1;\r\n")));

    r = cli({QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--ziel"),
             file("m.html"), QStringLiteral("--felder"), QStringLiteral("Vorname"), QStringLiteral("--filter"),
             QStringLiteral("ID = 3")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // HTML escapes the quotes as &quot;. A single match gives the singular "Mitglied" in the
    // message.
    EXPECT_TRUE(read("m.html").endsWith("<th>Vorname</th>\r\n</TR>\r\n<TR>\r\n<td>Eva &quot;3&quot;</td></TR>\r\n"
                                        "</Table></BODY></HTML>\r\n"));
    EXPECT_EQ(r.out, QStringLiteral("1 Mitglied nach „%1“ exportiert.\n").arg(file("m.html")));
}

TEST_F(CliExport, BookingsAsCsvAndWorkbook)
{
    CliRun r = cli({QStringLiteral("buchungen"), QStringLiteral("--format"), QStringLiteral("csv"),
                    QStringLiteral("--ziel"), file("b.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The booking CSV uses the display headings, not the field names. The amount is a quoted text
    // with a decimal comma, and empty fields are written as "".
    EXPECT_EQ(
        read("b.csv"),
        Cp1252::encode(QStringLiteral("\"Nr.\",\"Datum\",\"Empfänger/Absender\",\"Buchungstext\",\"E/A\","
                                      "\"Betrag\",\"Kategorie\",\"Bestandskonto\",\r\n"
                                      "4,\"03.04.2025\",\"\",\"Miete <Halle>\",\"A\",\"1234,50\",\"\",\"\",\r\n")));
    r = cli({QStringLiteral("buchungen"), QStringLiteral("--format"), QStringLiteral("xls"), QStringLiteral("--ziel"),
             file("b.xls")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Only the file's leading signature bytes are checked, not its content.
    EXPECT_TRUE(read("b.xls").startsWith("\xD0\xCF\x11\xE0"));
    EXPECT_EQ(r.out, QStringLiteral("1 Buchung nach „%1“ exportiert.\n").arg(file("b.xls")));
}

// Exit code 2 is expected for wrong calls: no data kind, an unknown kind or format, a missing
// --format or --ziel, a txt-only option with csv, field choice with xls, or an unknown field. Exit
// code 1 is expected for a filter that cannot be used or a target that cannot be written.
TEST_F(CliExport, WrongCallsAndFailuresExitWithTheirCodes)
{
    struct Case
    {
        QStringList args;
        int code;
        const char *message;
    };
    const QString ziel = file("x.csv");
    const Case cases[] = {
        {{}, 2, "mitglieder oder buchungen"},
        {{QStringLiteral("kassen"), QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--ziel"), ziel},
         2,
         "unbekannte Daten"},
        {{QStringLiteral("mitglieder"), QStringLiteral("--ziel"), ziel}, 2, "--format fehlt"},
        {{QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--ziel"),
          ziel},
         2,
         "unbekanntes Format"},
        {{QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("csv")}, 2, "--ziel DATEI fehlt"},
        {{QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--ziel"),
          ziel, QStringLiteral("--trenner"), QStringLiteral("tab")},
         2,
         "nur für --format txt"},
        {{QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("xls"), QStringLiteral("--ziel"),
          ziel, QStringLiteral("--felder"), QStringLiteral("ID")},
         2,
         "alle Felder"},
        {{QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--ziel"),
          ziel, QStringLiteral("--felder"), QStringLiteral("ID,DTAUS")},
         2,
         "unbekanntes Feld „DTAUS“"},
        {{QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--ziel"),
          ziel, QStringLiteral("--filter"), QStringLiteral("Nachname = ")},
         1,
         "Der Filter kann nicht verwendet werden"},
        {{QStringLiteral("mitglieder"), QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--ziel"),
          file("fehlt/x.csv")},
         1,
         "wurde nicht geschrieben"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // None of the cases that name x.csv may create it.
    EXPECT_FALSE(QFile::exists(ziel));
}
