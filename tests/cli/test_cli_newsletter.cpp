// gildora-cli newsletter: the run headless with the stored settings, against
// a real SMTP server on the loopback.
#include "CliRunner.h"
#include "SmtpTestServer.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "mail/MailSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a loopback SMTP test server, three members and mail settings that point at that
// server.
class CliNewsletter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a listening server every send would fail, so setup stops here.
        ASSERT_TRUE(server.running());
        folder = home.filePath(QStringLiteral("data/Gildora 2012"));
        settingsPath = home.filePath(QStringLiteral("config/Gildora/einstellungen.reg"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath).path()));
        TDataModule1 dm(folder);
        SettingsStore settings(settingsPath);
        QString error;
        ASSERT_TRUE(dm.DBErstellen(settings, &error)) << error.toStdString();
        Table &m = *dm.ClientDataSet1;
        // Berg is active with an address, Adler is active without one, and Zeller is passive with
        // one. A filter on active status selects two members and can reach only Berg.
        const struct
        {
            int id;
            const char *nachname, *email, *status;
        } club[] = {{1, "Berg", "berg@example.org", "aktiv"},
                    {2, "Adler", "", "aktiv"},
                    {3, "Zeller", "zeller@example.org", "passiv"}};
        for (const auto &p : club) {
            ASSERT_TRUE(m.append());
            m.setInteger(u"ID", p.id);
            m.setString(u"Vorname", QStringLiteral("Jörg"));
            m.setString(u"Nachname", QString::fromUtf8(p.nachname));
            m.setString(u"Email", QString::fromUtf8(p.email));
            m.setString(u"Status", QString::fromUtf8(p.status));
            ASSERT_TRUE(m.post());
        }
        ASSERT_TRUE(Datapacket::save(m, &error)) << error.toStdString();
        // The mail settings go into the same settings file the CLI reads. The sender address is
        // also where a test message is delivered.
        MailSettings s;
        s.servername = server.address();
        s.benutzername = QStringLiteral("verein");
        s.password = QStringLiteral("geheim");
        s.absenderName = QStringLiteral("Schützenverein");
        s.absenderEMail = QStringLiteral("kasse@verein.example");
        ASSERT_TRUE(s.store(settings));
        QFile text(home.filePath(QStringLiteral("text.txt")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Liebe Mitglieder,\ndas Schützenfest fällt aus.\n");
    }

    CliRun cli(const QStringList &args)
    {
        return runCli(QStringList{QStringLiteral("newsletter")} + args, home.path());
    }

    SmtpTestServer server;
    QTemporaryDir home;
    QString folder;
    QString settingsPath;
};

} // namespace

TEST_F(CliNewsletter, SendsToTheFilteredMembersAndPrintsTheSummary)
{
    // The filter says AKTIV in capitals while the data says aktiv, so the comparison must ignore
    // case.
    const CliRun r = cli({QStringLiteral("--betreff"), QStringLiteral("Schützenfest"), QStringLiteral("--text"),
                          home.filePath(QStringLiteral("text.txt")), QStringLiteral("--filter"),
                          QStringLiteral("Status = 'AKTIV'")});
    // Adler has no address: not every member was reached
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // Stdout holds only the selection count and the failed members; progress messages go to
    // stderr.
    EXPECT_EQ(r.out,
              QStringLiteral("2 Mitglieder ausgewählt.\n\nFehler bei folgenden Mitgliedern: \n\n"
                             "Jörg Adler: Keine E-Mail-Adresse angegeben\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Mitglieder-Filter ist aktiv, 2 Mitglieder ausgewählt.")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Mitglied 2 von 2")));
    // The server records each delivery, and the first one must be for Berg.
    const QJsonObject got = server.nextMessage();
    EXPECT_EQ(got[QStringLiteral("rcpt_tos")].toArray().first().toString(), QStringLiteral("berg@example.org"));
    EXPECT_EQ(got[QStringLiteral("subject")].toString(), QStringLiteral("Schützenfest"));
    EXPECT_TRUE(got[QStringLiteral("body")].toString().contains(QStringLiteral("Schützenfest fällt aus.")));
    // Nothing else arrived: Zeller was filtered out and Adler had no address.
    EXPECT_TRUE(server.drain().isEmpty());
}

TEST_F(CliNewsletter, TestMessageAndWrongCalls)
{
    const QString text = home.filePath(QStringLiteral("text.txt"));
    CliRun r = cli({QStringLiteral("--betreff"), QStringLiteral("Probe"), QStringLiteral("--text"), text,
                    QStringLiteral("--test")});
    // --test sends one message to the sender's own address instead of to members.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("E-Mail erfolgreich versandt\n"));
    EXPECT_EQ(server.nextMessage()[QStringLiteral("rcpt_tos")].toArray().first().toString(),
              QStringLiteral("kasse@verein.example"));

    // A missing --betreff is a wrong call with exit 2, while an explicitly empty subject is
    // refused with exit 1.
    r = cli({QStringLiteral("--text"), text});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--betreff fehlt")));
    r = cli({QStringLiteral("--betreff"), QString(), QStringLiteral("--text"), text});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("Bitte einen Betreff eingeben\n"));
    // A filter on an unknown field is refused when the command runs, with exit 1.
    r = cli({QStringLiteral("--betreff"), QStringLiteral("X"), QStringLiteral("--text"), text,
             QStringLiteral("--filter"), QStringLiteral("Gibtsnicht = 1")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Der Filter kann nicht verwendet werden")));
    // None of the refused runs sent any mail.
    EXPECT_TRUE(server.drain().isEmpty());
}
