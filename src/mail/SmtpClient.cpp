#include "mail/SmtpClient.h"

#include "mail/MailMessage.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, []() { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload
{
    QByteArray data;
    qsizetype pos = 0;
};

size_t readBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t n = std::min(size * count, size_t(u->data.size() - u->pos));
    std::memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

// Whether the failure lies with the server connection rather than with this message.
bool isConnectionFailure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_GOT_NOTHING:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_RECV_ERROR:
        return true;
    default:
        return false;
    }
}

QString reason(CURLcode code, const char *detail)
{
    QString text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("Der E-Mail-Server ist unbekannt");
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("Keine Verbindung zum E-Mail-Server");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("Der E-Mail-Server antwortet nicht");
        break;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        text = QStringLiteral("Anmeldung am E-Mail-Server abgelehnt (Benutzername oder Passwort falsch)");
        break;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        text = QStringLiteral("Keine sichere Verbindung zum E-Mail-Server möglich (Zertifikat oder Verschlüsselung)");
        break;
    case CURLE_SEND_ERROR:
        text = QStringLiteral("Der E-Mail-Server hat die Nachricht oder einen Empfänger abgelehnt");
        break;
    default:
        text = QStringLiteral("Übertragungsfehler");
        break;
    }
    // libcurl's own words are English: only the server's reply code is passed on
    static const QRegularExpression replyCode(QStringLiteral(": *([45][0-9][0-9])\\b"));
    const QRegularExpressionMatch m = replyCode.match(QString::fromUtf8(detail));
    return m.hasMatch() ? text + QStringLiteral(" (Antwort des Servers: ") + m.captured(1) + u')' : text;
}

} // namespace

SmtpClient::SmtpClient()
{
    initCurl();
}

SmtpClient::~SmtpClient()
{
    disconnect();
}

bool SmtpClient::connect(const SmtpServer &server, QString *error)
{
    disconnect();
    m_server = server;
    m_curl = curl_easy_init();
    if (!m_curl) {
        if (error)
            *error = QStringLiteral("Das E-Mail-Programm konnte nicht gestartet werden.");
        return false;
    }
    return true;
}

SendResult SmtpClient::send(const MailMessage &message, QString *error)
{
    CURL *curl = static_cast<CURL *>(m_curl);
    if (!curl) {
        if (error)
            *error = QStringLiteral("Keine Verbindung zum E-Mail-Server");
        return SendResult::ConnectionFailed;
    }
    for (const QString &a : message.to) {
        if (!MailText::isUsableAddress(a)) {
            if (error)
                *error = QStringLiteral("Die Adresse „%1“ ist keine gültige E-Mail-Adresse").arg(a);
            return SendResult::Refused;
        }
    }
    if (!MailText::isUsableAddress(message.fromAddress)) {
        if (error)
            *error =
                QStringLiteral("Die Absenderadresse „%1“ ist keine gültige E-Mail-Adresse").arg(message.fromAddress);
        return SendResult::ConnectionFailed;
    }

    QString host = m_server.host;
    if (host.contains(u':'))
        host = u'[' + host + u']';
    const QByteArray url = (m_server.implicitTls ? QStringLiteral("smtps://") : QStringLiteral("smtp://")).toUtf8() +
        host.toUtf8() + ':' + QByteArray::number(m_server.port);
    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    const QByteArray from = '<' + message.fromAddress.toUtf8() + '>';
    const QByteArray caFile = m_server.caFile.toUtf8();
    curl_slist *recipients = nullptr;
    for (const QString &a : message.to)
        recipients = curl_slist_append(recipients, ('<' + a.toUtf8() + '>').constData());
    Upload upload{MailText::build(message), 0};
    char detail[CURL_ERROR_SIZE] = {0};

    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // STARTTLS when the server offers it; a plain server still works, but a
    // certificate that does not check out ends the attempt
    if (!m_server.implicitTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_server.timeoutSeconds));
    // a server that stops answering is given up after the same time
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_server.timeoutSeconds));
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    if (code == CURLE_OK)
        return SendResult::Sent;
    if (error)
        *error = reason(code, detail);
    return isConnectionFailure(code) ? SendResult::ConnectionFailed : SendResult::Refused;
}

void SmtpClient::disconnect()
{
    if (m_curl) {
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
        m_curl = nullptr;
    }
}
