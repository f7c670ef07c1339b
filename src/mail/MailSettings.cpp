/*
 * Moves the newsletter settings between the settings store and MailSettings, scrambling the
 * password on the way in and on the way out. It also turns the server address text into an
 * SmtpServer.
 */
#include "mail/MailSettings.h"

#include "core/SettingsStore.h"

namespace {

constexpr char16_t kMask = 0x8e;

} // namespace

QString MailSettings::scramble(const QString &text)
{
    QString out = text;
    // Applying exclusive-or with the same mask twice restores each code, so load and store share
    // this function.
    for (QChar &c : out)
        c = QChar(char16_t(c.unicode() ^ kMask));
    return out;
}

MailSettings MailSettings::load(const SettingsStore &settings)
{
    MailSettings m;
    m.servername = settings.servername();
    m.benutzername = settings.benutzername();
    m.password = scramble(settings.password());
    m.absenderName = settings.absenderName();
    m.absenderEMail = settings.absenderEMail();
    return m;
}

bool MailSettings::store(SettingsStore &settings) const
{
    bool ok = settings.setServername(servername);
    // The setter is called before ok is tested, so every value is written even after an earlier
    // failure.
    ok = settings.setBenutzername(benutzername) && ok;
    ok = settings.setPassword(scramble(password)) && ok;
    ok = settings.setAbsenderName(absenderName) && ok;
    ok = settings.setAbsenderEMail(absenderEMail) && ok;
    return ok;
}

bool MailSettings::server(SmtpServer *out, QString *error) const
{
    QString host = servername.trimmed();
    QString portText;
    // Example: "[::1]:587" gives host ::1 and port 587. "[::1]x" makes the port text x, which is
    // rejected below, and "[::1]" keeps port 25.
    if (host.startsWith(u'[')) {
        const int close = int(host.indexOf(u']'));
        if (close > 0) {
            portText = host.mid(close + 1);
            host = host.mid(1, close - 1);
            if (!portText.isEmpty() && !portText.startsWith(u':'))
                portText = QStringLiteral("x");
            else
                portText = portText.mid(1);
        }
    } else if (host.count(u':') == 1) {
        // This applies only with exactly one colon. "mail.example.org:465" splits into host and
        // port, while an unbracketed IPv6 address stays whole as the host; "host:" leaves port 25.
        portText = host.section(u':', 1);
        host = host.section(u':', 0, 0);
    }
    if (host.isEmpty() || host.contains(u' ')) {
        if (error)
            *error =
                QStringLiteral("Die Serveradresse „%1“ nennt keinen gültigen Servernamen.").arg(servername.trimmed());
        return false;
    }
    int port = 25;
    if (!portText.isEmpty()) {
        bool ok = false;
        port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            if (error)
                *error = QStringLiteral("Der Port in der Serveradresse „%1“ ist keine Zahl von 1 bis 65535.")
                             .arg(servername.trimmed());
            return false;
        }
    }
    out->host = host;
    out->port = port;
    // Only the port decides TLS; caFile and timeoutSeconds of out are not set here.
    out->implicitTls = port == 465;
    out->user = benutzername;
    out->password = password;
    return true;
}
