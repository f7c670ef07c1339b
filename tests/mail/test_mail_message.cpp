// The newsletter message as mail programs expect it: headers, encoded words,
// quoted-printable body, addresses; and the settings with the scrambled password.
#include "core/SettingsStore.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "ui/TAboutF.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Converts to std::string so that gtest prints the bytes readably when an EXPECT_EQ on a
// QByteArray fails.
std::string s(const QByteArray &b)
{
    return b.toStdString();
}

// The text of a header value made of encoded words (or plain text), unfolded.
QString decodeWords(const QByteArray &value)
{
    QByteArray unfolded = value;
    // A folded header continues on a line that starts with a space, so replacing each
    // CRLF-plus-space with one space joins the value back together and leaves the encoded words
    // separated by single spaces.
    unfolded.replace("\r\n ", " ");
    // A value that does not start with an encoded word is taken as plain ASCII text and returned
    // unchanged.
    if (!unfolded.startsWith("=?"))
        return QString::fromLatin1(unfolded);
    QByteArray bytes;
    for (const QByteArray &word : unfolded.split(' ')) {
        // Every word must have the exact form =?UTF-8?B?...?=; mixing plain and encoded words in
        // one value counts as a failure here.
        EXPECT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << s(word);
        // mid(10, size - 12) strips the 10-character prefix "=?UTF-8?B?" and the 2-character
        // suffix "?=". The bytes of all words are joined before UTF-8 decoding, so a character
        // split across two words still decodes.
        bytes += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return QString::fromUtf8(bytes);
}

// Length of the longest line, not counting the CR of a CRLF ending; for "ab\r\ncde" it is 3. The
// tests hold every result to the 76-character line limit of quoted-printable and mail headers.
int longestLine(const QByteArray &text)
{
    int longest = 0;
    for (const QByteArray &line : text.split('\n'))
        longest = std::max(longest, int(line.size()) - (line.endsWith('\r') ? 1 : 0));
    return longest;
}

} // namespace

TEST(MailMessage, QuotedPrintableBody)
{
    // The lengths sit around the 76-character limit: 75 characters plus the "=" of a soft break
    // make exactly 76, so 75 is the most plain text one line can carry.
    const QString x74(74, u'x'), x75(75, u'x'), x100(100, u'x');
    // Besides UTF-8 bytes and "=", the expected output encodes a dot at the start of a line,
    // "From" at the start of a line as =46, and a trailing space or tab. Every kind of line end
    // (CR, LF, CRLF) becomes CRLF, and the output always ends with CRLF, which is why
    // "a\r\nb\rc\n" ends in two of them.
    const struct
    {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("Hallo"), "Hallo\r\n"},
        {QStringLiteral("Müller, Straße"), "M=C3=BCller, Stra=C3=9Fe\r\n"},
        {QStringLiteral("a=b"), "a=3Db\r\n"},
        {QStringLiteral(".\nx"), "=2E\r\nx\r\n"},
        {QStringLiteral("..weiter"), "=2E.weiter\r\n"},
        {QStringLiteral("From here"), "=46rom here\r\n"},
        {QStringLiteral("Leerzeichen am Ende "), "Leerzeichen am Ende=20\r\n"},
        {QStringLiteral("Tab\t"), "Tab=09\r\n"},
        {QStringLiteral("a\r\nb\rc\n"), "a\r\nb\r\nc\r\n\r\n"},
        {x100, x75.toLatin1() + "=\r\n" + QByteArray(25, 'x') + "\r\n"},
        // an encoded character is never cut by a soft line break
        {x74 + QStringLiteral("ü"), x74.toLatin1() + "=\r\n=C3=BC\r\n"},
        // a dot that a soft break moves to the start of a line is encoded as well
        {x75 + QStringLiteral(".x"), x75.toLatin1() + "=\r\n=2Ex\r\n"},
        {QStringLiteral("€ 😀"), "=E2=82=AC =F0=9F=98=80\r\n"},
    };
    for (const auto &c : cases) {
        // Each case is checked twice: the exact bytes, and that no line, soft breaks included,
        // runs past 76 characters.
        const QByteArray qp = MailText::quotedPrintable(c.text);
        EXPECT_EQ(s(qp), s(c.expected)) << c.text.toStdString();
        EXPECT_LE(longestLine(qp), 76) << c.text.toStdString();
    }
}

TEST(MailMessage, HeaderTextIsEncodedOnlyWhenNeededAndFolded)
{
    const struct
    {
        QString text;
        bool encoded;
    } cases[] = {
        {QStringLiteral("Vereinsnachrichten Juli"), false},
        {QStringLiteral("Grüße vom Verein"), true},
        {QStringLiteral("Sommerfest – 12. Juli"), true},
        {QStringLiteral("looks like =?UTF-8?B?YQ==?= a word"), true},
        {QStringLiteral("Zeilen\r\nUmbruch"), true},
        {QStringLiteral("Ein sehr langer Betreff ohne Umlaute, der ueber die Zeilenlaenge hinaus geht und "
                        "daher gefaltet werden muss"),
         false},
        {QStringLiteral("Ein sehr langer Betreff mit Umlauten: Äpfel, Öl, Übungen, Grüße und 😀 über die "
                        "Zeilenlänge hinaus"),
         true},
    };
    for (const auto &c : cases) {
        // The 9 passed in is the length of "Subject: ", the header name that the line-length check
        // below puts in front of the value.
        const QByteArray h = MailText::encodeHeaderText(c.text, 9);
        // Encoded-word form is expected only for text that needs it: non-ASCII characters, line
        // breaks, or text that would itself read as an encoded word. Long ASCII text is only
        // folded.
        EXPECT_EQ(h.startsWith("=?UTF-8?B?"), c.encoded) << s(h);
        // Decoding the result must give back the exact input, so folding and splitting into words
        // lose nothing.
        EXPECT_EQ(decodeWords(h), c.text) << s(h);
        EXPECT_LE(longestLine("Subject: " + h), 76) << s(h);
        // Only printable ASCII and the CR and LF of folding may appear in a header value.
        for (char ch : h)
            EXPECT_TRUE((ch >= 0x20 && ch < 0x7f) || ch == '\r' || ch == '\n') << s(h);
    }
}

TEST(MailMessage, MailboxDateAndAddresses)
{
    // A plain display name goes out unquoted, while one with quotes is put in quotes with its
    // inner quotes backslash-escaped.
    EXPECT_EQ(s(MailText::mailbox(QStringLiteral("Verein"), QStringLiteral("a@b.de"))), "Verein <a@b.de>");
    EXPECT_EQ(s(MailText::mailbox(QStringLiteral("TSV \"Eintracht\" e.V."), QStringLiteral("a@b.de"))),
              "\"TSV \\\"Eintracht\\\" e.V.\" <a@b.de>");
    // An empty display name leaves just the bare address.
    EXPECT_EQ(s(MailText::mailbox(QString(), QStringLiteral("a@b.de"))), "a@b.de");
    // A non-ASCII display name becomes a single Base64 encoded word in front of the address in
    // angle brackets.
    const QByteArray encoded = MailText::mailbox(QStringLiteral("Grün-Weiß"), QStringLiteral("a@b.de"));
    EXPECT_EQ(s(encoded), "=?UTF-8?B?R3LDvG4tV2Vpw58=?= <a@b.de>");

    // QTimeZone takes its offset in seconds, so 7200 is two hours, written +0200.
    EXPECT_EQ(s(MailText::dateText(QDateTime(QDate(2025, 4, 6), QTime(14, 3, 9), QTimeZone(7200)))),
              "Sun, 06 Apr 2025 14:03:09 +0200");
    // -12600 seconds is minus three and a half hours, written -0330; the weekday and the month
    // come out as English abbreviations.
    EXPECT_EQ(s(MailText::dateText(QDateTime(QDate(2024, 12, 31), QTime(23, 0), QTimeZone(-12600)))),
              "Tue, 31 Dec 2024 23:00:00 -0330");

    // Commas and semicolons both separate addresses. Surrounding spaces are trimmed, and empty
    // pieces are dropped, so a field of only separators gives an empty list.
    const struct
    {
        QString field;
        QStringList addresses;
    } splits[] = {
        {QStringLiteral("a@b.de"), {QStringLiteral("a@b.de")}},
        {QStringLiteral(" a@b.de, c@d.de ;e@f.de,"),
         {QStringLiteral("a@b.de"), QStringLiteral("c@d.de"), QStringLiteral("e@f.de")}},
        {QStringLiteral(" , "), {}},
    };
    for (const auto &c : splits)
        EXPECT_EQ(MailText::splitAddresses(c.field), c.addresses) << c.field.toStdString();
    // A non-ASCII local part and "+" or "." in it are accepted.
    for (const char *good : {"a@b.de", "vorname.nachname+verein@example.org", "müller@beispiel.de"})
        EXPECT_TRUE(MailText::isUsableAddress(QString::fromUtf8(good))) << good;
    // Rejected: an empty string, a missing or extra @, spaces, angle brackets, quotes, and a line
    // break followed by an SMTP command.
    for (const char *bad :
         {"", "ab.de", "@b.de", "a@", "a@b@c.de", "a b@c.de", "a@b.de>\r\nRCPT TO:<x@y.de", "<a@b.de>", "\"a\"@b.de"})
        EXPECT_FALSE(MailText::isUsableAddress(QString::fromUtf8(bad))) << bad;
}

TEST(MailMessage, WholeMessageHasTheHeadersAndNoLongLines)
{
    MailMessage m;
    m.fromAddress = QStringLiteral("kasse@verein.de");
    // The long non-ASCII sender name must be encoded and folded to stay within 76 characters per
    // line.
    m.fromName = QStringLiteral("Sportverein Grün-Weiß 1921 e.V. – Kassenwart und Schriftführer");
    m.to = {QStringLiteral("a@example.org"), QStringLiteral("b@example.org")};
    m.subject = QStringLiteral("Einladung zur Jahreshauptversammlung");
    // A line holding only a dot and 200 two-byte characters exercise dot encoding and soft breaks
    // in the whole message.
    m.body = QStringLiteral("Liebe Mitglieder,\n.\n") + QString(200, u'ä');
    m.date = QDateTime(QDate(2025, 4, 6), QTime(14, 3, 9), QTimeZone(7200));
    m.messageId = QStringLiteral("1234@verein.de");
    const QByteArray out = MailText::build(m);
    // The first empty line divides the headers from the body. head keeps the CRLF of the last
    // header, so every header searched for below ends in CRLF.
    const int split = int(out.indexOf("\r\n\r\n"));
    ASSERT_GT(split, 0);
    const QByteArray head = out.left(split + 2);
    for (const char *h : {"Date: Sun, 06 Apr 2025 14:03:09 +0200\r\n", "To: a@example.org, b@example.org\r\n",
                          "Subject: Einladung zur Jahreshauptversammlung\r\n", "Message-ID: <1234@verein.de>\r\n",
                          "MIME-Version: 1.0\r\n", "Content-Type: text/plain; charset=UTF-8\r\n",
                          "Content-Transfer-Encoding: quoted-printable\r\n"})
        EXPECT_TRUE(head.contains(h)) << h << "\n" << s(head);
    // The encoded sender name closes with "?=" just before the address, on the same header line.
    EXPECT_TRUE(head.contains("?= <kasse@verein.de>\r\n")) << s(head);
    EXPECT_LE(longestLine(out), 76) << s(out);
    // The body starts right after the blank line, with the lone dot sent as =2E and "ä" as =C3=A4.
    EXPECT_TRUE(out.mid(split + 4).startsWith("Liebe Mitglieder,\r\n=2E\r\n=C3=A4"));
    for (char ch : out)
        EXPECT_TRUE((ch >= 0x20 && ch < 0x7f) || ch == '\r' || ch == '\n');

    // The Message-ID takes the domain of the sender's address. A sender without @ falls back to
    // gildora.invalid, and two calls for the same sender never give the same ID.
    EXPECT_TRUE(MailText::newMessageId(QStringLiteral("kasse@verein.de")).endsWith(QStringLiteral("@verein.de")));
    EXPECT_TRUE(MailText::newMessageId(QStringLiteral("kaputt")).endsWith(QStringLiteral("@gildora.invalid")));
    EXPECT_NE(MailText::newMessageId(QStringLiteral("a@b.de")), MailText::newMessageId(QStringLiteral("a@b.de")));
}

// Each case gives the server field as typed and the expected host, port and TLS flag, or failure.
TEST(MailSettings, ServerAddressTakesAPortAnd465MeansTls)
{
    const struct
    {
        const char *text;
        const char *host;
        int port;
        bool tls;
        bool ok;
    } cases[] = {
        {"mail.example.de", "mail.example.de", 25, false, true},
        {" mail.example.de:587 ", "mail.example.de", 587, false, true},
        {"mail.example.de:465", "mail.example.de", 465, true, true},
        {"127.0.0.1:2525", "127.0.0.1", 2525, false, true},
        {"[::1]:2525", "::1", 2525, false, true},
        {"[::1]", "::1", 25, false, true},
        {"mail.example.de:abc", "", 0, false, false},
        {"mail.example.de:0", "", 0, false, false},
        {"mail.example.de:70000", "", 0, false, false},
        {":587", "", 0, false, false},
        {"mail example.de", "", 0, false, false},
    };
    for (const auto &c : cases) {
        MailSettings m;
        // The cases show that the port defaults to 25, spaces around the field are trimmed, and
        // brackets around an IPv6 host are removed. Only port 465 switches on implicit TLS.
        m.servername = QString::fromUtf8(c.text);
        m.benutzername = QStringLiteral("u");
        m.password = QStringLiteral("p");
        SmtpServer server;
        QString error;
        EXPECT_EQ(m.server(&server, &error), c.ok) << c.text;
        if (!c.ok) {
            // A port that is not numeric or lies outside 1 to 65535, an empty host, or a host with
            // a space fails with an error that names the port or the server name.
            EXPECT_TRUE(error.contains(QStringLiteral("Port")) || error.contains(QStringLiteral("Servername")))
                << error.toStdString();
            continue;
        }
        EXPECT_EQ(server.host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(server.port, c.port) << c.text;
        EXPECT_EQ(server.implicitTls, c.tls) << c.text;
        // User name and password are copied into the server unchanged.
        EXPECT_EQ(server.user, QStringLiteral("u"));
        EXPECT_EQ(server.password, QStringLiteral("p"));
    }
}

TEST(MailSettings, PasswordIsStoredScrambledAndReadBackPlain)
{
    // the same operation both ways, the length kept, printable ASCII never a control character
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        // The loop tries every printable ASCII character: each must change, land at 0xA0 or above,
        // and come back when scrambled a second time.
        const QString one(QChar{c});
        const QString scrambled = MailSettings::scramble(one);
        EXPECT_NE(scrambled, one);
        EXPECT_GE(scrambled.at(0).unicode(), 0xa0);
        EXPECT_EQ(MailSettings::scramble(scrambled), one);
    }
    EXPECT_EQ(MailSettings::scramble(QString()), QString());
    const QString odd = QStringLiteral("Pässwörd 😀 ");
    // Size counts UTF-16 units, so the emoji's surrogate pair must keep its two units.
    EXPECT_EQ(MailSettings::scramble(odd).size(), odd.size());
    EXPECT_EQ(MailSettings::scramble(MailSettings::scramble(odd)), odd);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("einstellungen.reg"));
    MailSettings m;
    m.servername = QStringLiteral("smtp.verein.de:587");
    m.benutzername = QStringLiteral("kasse");
    m.password = QStringLiteral("Geheim-Wort-42");
    m.absenderName = QStringLiteral("Grün-Weiß");
    m.absenderEMail = QStringLiteral("kasse@verein.de");
    {
        SettingsStore settings(path);
        ASSERT_TRUE(m.store(settings));
        // Only the scrambled password reaches the store.
        EXPECT_EQ(settings.password(), MailSettings::scramble(m.password));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // regedit's UTF-16LE with its mark
    const QByteArray bytes = f.readAll();
    // The file must start with the UTF-16LE byte order mark FF FE.
    ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
    // The two mark bytes are skipped, and the remaining byte count is halved to give the number of
    // UTF-16 units.
    const QString file =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // The plain password must not appear in the file, only its scrambled form, while the server
    // name is stored as typed.
    EXPECT_FALSE(file.contains(QStringLiteral("Geheim-Wort-42")));
    EXPECT_TRUE(file.contains(MailSettings::scramble(QStringLiteral("Geheim-Wort-42"))));
    EXPECT_TRUE(file.contains(QStringLiteral("smtp.verein.de:587")));
    SettingsStore again(path);
    // Loading from a new store must undo the scrambling and give back every field as stored.
    const MailSettings back = MailSettings::load(again);
    EXPECT_EQ(back.password, m.password);
    EXPECT_EQ(back.servername, m.servername);
    EXPECT_EQ(back.benutzername, m.benutzername);
    EXPECT_EQ(back.absenderName, m.absenderName);
    EXPECT_EQ(back.absenderEMail, m.absenderEMail);
}

TEST(MailLibraries, TheMailClientIsNamedInTheAboutBoxAndTheReadme)
{
    // Both libraries used for mail must be named in the about box's notices and in the README.
    for (const char *name : {"libcurl", "OpenSSL"}) {
        EXPECT_TRUE(TAboutF::noticesText().contains(QString::fromLatin1(name))) << name;
        QFile readme(QStringLiteral(GILDORA_SOURCE_DIR "/README.md"));
        ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
        EXPECT_TRUE(readme.readAll().contains(name)) << name;
    }
}
