// The newsletter against a real SMTP server on the loopback: what the server
// receives (recipients, decoded sender, subject and body), login, STARTTLS,
// TLS from the start, refused recipients and a server that is not there.
#include "ScopedClock.h"
#include "SmtpTestServer.h"
#include "mail/MailMessage.h"
#include "mail/Newsletter.h"
#include "mail/SmtpClient.h"

#include <QJsonArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Settings with login verein/geheim and a non-ASCII sender name, for a test server at the given
// address.
MailSettings settingsFor(const QString &server)
{
    MailSettings s;
    s.servername = server;
    s.benutzername = QStringLiteral("verein");
    s.password = QStringLiteral("geheim");
    s.absenderName = QStringLiteral("Sportverein Grün-Weiß");
    s.absenderEMail = QStringLiteral("kasse@verein.example");
    return s;
}

MailClientFactory smtp(const QString &caFile = QString())
{
    // The factory makes a new client on each call. Each client puts the given CA file and a
    // 15-second timeout into every connection; without a CA file, the test server's own
    // certificate does not check out.
    return [caFile]() -> std::unique_ptr<MailClient> {
        // the test server's own certificate stands in for the system's
        class Client : public SmtpClient
        {
        public:
            explicit Client(QString ca) : m_ca(std::move(ca)) {}
            bool connect(const SmtpServer &server, QString *error) override
            {
                // The server comes in as const, so the client changes a copy.
                SmtpServer s = server;
                s.caFile = m_ca;
                s.timeoutSeconds = 15;
                return SmtpClient::connect(s, error);
            }

        private:
            QString m_ca;
        };
        return std::make_unique<Client>(caFile);
    };
}

// Turns a JSON array of strings into a QStringList; a value that is not an array gives an empty
// list.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}

// The letter has a non-ASCII subject with an en dash, a line that is only a dot and one line over
// 76 characters. The server therefore has to undo header encoding, dot encoding and soft breaks.
const Newsletter::Letter kLetter{QStringLiteral("Grüße vom Verein – Sommerfest am 12. Juli"),
                                 QStringLiteral("Liebe Mitglieder,\n\nunser Sommerfest beginnt um 15 Uhr.\n"
                                                ".\nMit freundlichen Grüßen\nÄnne Müller-Lüdenscheidt, Kassenwartin "
                                                "des Sportvereins Grün-Weiß, mit einer sehr langen Zeile")};

} // namespace

TEST(MailSmtp, NewsletterReachesThePlainServerWithLoginAndRefusalsReachTheErrorList)
{
    // Fixing the clock makes the Date header predictable: 1 July 2025 was a Tuesday.
    ScopedClock clock(QDateTime(QDate(2025, 7, 1), QTime(9, 30)));
    SmtpTestServer server;
    ASSERT_TRUE(server.running());
    // Bernd has no address, Carla has two in one field, and the test server refuses Dieter's
    // address starting with "refuse-".
    const std::vector<Newsletter::Recipient> members = {
        {QStringLiteral("Anna Berg"), QStringLiteral("anna@example.org")},
        {QStringLiteral("Bernd Adler"), QString()},
        {QStringLiteral("Carla Zeller"), QStringLiteral("carla@example.org, eltern.zeller@example.org")},
        {QStringLiteral("Dieter Brandt"), QStringLiteral("refuse-dieter@example.org")},
    };
    Newsletter::Options options;
    // No pause between messages, so the test does not wait.
    options.pauseMs = 0;
    const Newsletter::Outcome out = Newsletter::run(members, settingsFor(server.address()), kLetter, smtp(), options);
    // Errors follow the order of the members, with the member's name in front.
    EXPECT_EQ(out.errors,
              QStringList({QStringLiteral("Bernd Adler: Keine E-Mail-Adresse angegeben"),
                           QStringLiteral("Dieter Brandt: Übertragungsfehler, wahrscheinlich "
                                          "E-Mail-Adresse fehlerhaft")}));
    EXPECT_EQ(out.sentTo, QStringList({QStringLiteral("Anna Berg"), QStringLiteral("Carla Zeller")}));
    EXPECT_FALSE(out.stopped);

    const QJsonObject anna = server.nextMessage();
    const QJsonObject carla = server.nextMessage();
    // Exactly two messages arrived: Carla's two addresses share one message with two recipients.
    EXPECT_TRUE(server.drain().isEmpty());
    EXPECT_EQ(strings(anna[QStringLiteral("rcpt_tos")]), QStringList{QStringLiteral("anna@example.org")});
    EXPECT_EQ(strings(carla[QStringLiteral("rcpt_tos")]),
              QStringList({QStringLiteral("carla@example.org"), QStringLiteral("eltern.zeller@example.org")}));
    EXPECT_EQ(carla[QStringLiteral("to")].toString(), QStringLiteral("carla@example.org, eltern.zeller@example.org"));
    for (const QJsonObject &m : {anna, carla}) {
        EXPECT_EQ(m[QStringLiteral("mail_from")].toString(), QStringLiteral("kasse@verein.example"));
        EXPECT_EQ(m[QStringLiteral("subject")].toString(), kLetter.subject);
        EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("Sportverein Grün-Weiß <kasse@verein.example>"));
        QString body = m[QStringLiteral("body")].toString();
        // Once the server decodes quoted-printable, the body is the letter text with CRLF line
        // ends. The extra newline is the final CRLF that quotedPrintable always appends.
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(body, kLetter.text + u'\n');
        EXPECT_TRUE(m[QStringLiteral("date")].toString().startsWith(QStringLiteral("Tue, 01 Jul 2025 09:30:00")))
            << m[QStringLiteral("date")].toString().toStdString();
        EXPECT_TRUE(m[QStringLiteral("message_id")].toString().endsWith(QStringLiteral("@verein.example>")));
        EXPECT_EQ(m[QStringLiteral("transfer_encoding")].toString(), QStringLiteral("quoted-printable"));
        // The login was used, but not TLS, against the plain server.
        EXPECT_TRUE(m[QStringLiteral("authenticated")].toBool());
        EXPECT_FALSE(m[QStringLiteral("tls")].toBool());
    }
    EXPECT_NE(anna[QStringLiteral("message_id")], carla[QStringLiteral("message_id")]);
}

TEST(MailSmtp, RefusedRecipientIsARefusalWithTheServersCode)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.running());
    SmtpServer where;
    QString error;
    const MailSettings s = settingsFor(server.address());
    ASSERT_TRUE(s.server(&where, &error));
    SmtpClient client;
    // sendOne is given a single address that the test server refuses.
    EXPECT_EQ(Newsletter::sendOne(client, where,
                                  Newsletter::message(s, kLetter, {QStringLiteral("refuse@example.org")}), &error),
              SendResult::Refused);
    // A refusal is reported separately from a connection failure, with the server's reply code in
    // the error text.
    EXPECT_EQ(error,
              QStringLiteral("Der E-Mail-Server hat die Nachricht oder einen Empfänger abgelehnt "
                             "(Antwort des Servers: 550)"));
    EXPECT_TRUE(server.drain().isEmpty());
}

TEST(MailSmtp, WrongPasswordIsAConnectionFailureAndNothingArrives)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.running());
    MailSettings s = settingsFor(server.address());
    s.password = QStringLiteral("falsch");
    QString error;
    // A failed login counts as a connection failure, and its error mentions the login (Anmeldung).
    EXPECT_EQ(Newsletter::sendTest(s, kLetter, smtp(), &error), SendResult::ConnectionFailed);
    EXPECT_TRUE(error.contains(QStringLiteral("Anmeldung"))) << error.toStdString();
    EXPECT_TRUE(server.drain().isEmpty());
}

TEST(MailSmtp, StartTlsIsUsedWhenOfferedAndAnUntrustedCertificateStopsTheSend)
{
    SmtpTestServer server(SmtpTestServer::Tls::StartTls);
    ASSERT_TRUE(server.running());
    QString error;
    // the server refuses mail before STARTTLS, so arriving proves it was used
    EXPECT_EQ(Newsletter::sendTest(settingsFor(server.address()), kLetter, smtp(server.certificate()), &error),
              SendResult::Sent)
        << error.toStdString();
    const QJsonObject m = server.nextMessage();
    EXPECT_TRUE(m[QStringLiteral("tls")].toBool());
    // sendTest sends the letter to the sender's own address.
    EXPECT_EQ(strings(m[QStringLiteral("rcpt_tos")]), QStringList{QStringLiteral("kasse@verein.example")});
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), kLetter.subject);

    // the password is not handed to a server whose certificate does not check out
    error.clear();
    // Without the CA file the certificate is untrusted, so the send fails before the login and
    // nothing arrives.
    EXPECT_EQ(Newsletter::sendTest(settingsFor(server.address()), kLetter, smtp(), &error),
              SendResult::ConnectionFailed);
    EXPECT_TRUE(error.contains(QStringLiteral("sichere Verbindung"))) << error.toStdString();
    EXPECT_TRUE(server.drain().isEmpty());
}

TEST(MailSmtp, ImplicitTlsFromTheFirstByte)
{
    SmtpTestServer server(SmtpTestServer::Tls::Implicit);
    ASSERT_TRUE(server.running());
    SmtpServer where;
    QString error;
    // The test server's address does not use port 465, so implicit TLS and the CA are set by hand
    // after parsing.
    ASSERT_TRUE(settingsFor(server.address()).server(&where, &error));
    where.implicitTls = true; // as port 465 sets it
    where.caFile = server.certificate();
    where.timeoutSeconds = 15;
    SmtpClient client;
    MailMessage m = Newsletter::message(settingsFor(server.address()), kLetter, {QStringLiteral("x@example.org")});
    EXPECT_EQ(Newsletter::sendOne(client, where, m, &error), SendResult::Sent) << error.toStdString();
    const QJsonObject got = server.nextMessage();
    EXPECT_TRUE(got[QStringLiteral("tls")].toBool());
    EXPECT_EQ(strings(got[QStringLiteral("rcpt_tos")]), QStringList{QStringLiteral("x@example.org")});

    // the same server taken for a plain one gets nowhere
    where.implicitTls = false;
    where.timeoutSeconds = 3;
    SmtpClient plain;
    EXPECT_NE(Newsletter::sendOne(plain, where, m, &error), SendResult::Sent);
}

TEST(MailSmtp, ServerThatIsNotThereEndsTheRunAfterThreeFailuresWithASummary)
{
    // a port that was free a moment ago: nothing listens there
    int port = 0;
    {
        // Binding to port 0 gets a free port from the system. Closing the socket right after
        // leaves nothing listening there.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), len), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len), 0);
        port = ntohs(a.sin_port);
        ::close(fd);
    }
    std::vector<Newsletter::Recipient> members;
    for (int i = 1; i <= 5; ++i)
        members.push_back({QStringLiteral("Mitglied %1").arg(i), QStringLiteral("m%1@example.org").arg(i)});
    Newsletter::Options options;
    options.pauseMs = 0;
    // Five members go to a server that is not there, so every send fails.
    const Newsletter::Outcome out =
        Newsletter::run(members, settingsFor(QStringLiteral("127.0.0.1:%1").arg(port)), kLetter, smtp(), options);
    // The run stops after three failures in a row, yet every member still gets an error line: the
    // first ones give the connection error, the remaining ones say the send was ended.
    EXPECT_TRUE(out.stopped);
    ASSERT_EQ(out.errors.size(), 5);
    EXPECT_TRUE(
        out.errors[0].startsWith(QStringLiteral("Mitglied 1: nicht gesendet, Keine Verbindung zum E-Mail-Server")))
        << out.errors[0].toStdString();
    EXPECT_EQ(out.errors[4], QStringLiteral("Mitglied 5: nicht gesendet, Versand beendet"));
    const QString summary = Newsletter::summary(out);
    EXPECT_TRUE(summary.contains(QStringLiteral("Der Versand wurde nach 3 Verbindungsfehlern in Folge beendet.")));
    // The summary names the three failures in a row and ends with 0 of 5 sent and "keine" as the
    // list of recipients.
    EXPECT_TRUE(summary.endsWith(QStringLiteral("Gesendet an 0 von 5 Mitgliedern: \nkeine"))) << summary.toStdString();
}
