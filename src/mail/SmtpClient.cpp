/*
 * Sends mail over SMTP through libcurl, which is loaded at run time rather than linked. connect()
 * loads the library on first use and creates one easy handle, kept in m_curl for the life of the
 * connection. send() checks the addresses, resets that handle and sets every option for one
 * message, streams the built message text through readBody(), and maps the curl result to Sent,
 * Refused or ConnectionFailed with a German reason. disconnect() frees the handle. send() needs a
 * successful connect() first, and both connect() and the destructor free any earlier handle.
 */
#include "mail/SmtpClient.h"

#include "core/SharedLibrary.h"
#include "mail/MailMessage.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <cstring>

namespace {

// libcurl's functions, loaded with the first connection. Short names: in C
// curl's headers make some of the real names macros.
struct Curl
{
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_reset) easyReset;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

// The function-local static is built once, on the first call. The global init runs inside the
// binder only when every symbol was found. Callers that already know the library loaded pass a
// null error.
const Curl *curlApi(QString *error)
{
    static SharedLibrary::Api<Curl> api(GILDORA_SONAME_CURL, [](SharedLibrary::Binder &b, Curl &c) {
        GILDORA_BIND(b, c.globalInit, curl_global_init);
        GILDORA_BIND(b, c.easyInit, curl_easy_init);
        GILDORA_BIND(b, c.easyReset, curl_easy_reset);
        GILDORA_BIND(b, c.easySetopt, curl_easy_setopt);
        GILDORA_BIND(b, c.easyPerform, curl_easy_perform);
        GILDORA_BIND(b, c.easyCleanup, curl_easy_cleanup);
        GILDORA_BIND(b, c.slistAppend, curl_slist_append);
        GILDORA_BIND(b, c.slistFreeAll, curl_slist_free_all);
        // once, before any other use and while no other thread uses curl
        if (b.ok())
            c.globalInit(CURL_GLOBAL_DEFAULT);
    });
    return api.get(error);
}

struct Upload
{
    QByteArray data;
    qsizetype pos = 0;
};

// This is the libcurl read callback for the upload: it copies at most size*count bytes from pos
// onward and advances pos. Returning 0 once pos reaches the end tells libcurl the message is
// complete. For example, 1000 bytes with a 640-byte buffer go as 640, then 360, then 0.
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
    // Any code not listed, CURLE_SEND_ERROR included, makes send() report Refused.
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

// Builds the German message for a failed send from the curl code, and adds the server's reply code
// when libcurl's error text carries one. A detail such as "RCPT failed: 550" yields the text plus
// " (Antwort des Servers: 550)". Only 4xx and 5xx codes after a colon match, and an empty detail
// adds nothing.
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

SmtpClient::SmtpClient() = default;

SmtpClient::~SmtpClient()
{
    disconnect();
}

bool SmtpClient::connect(const SmtpServer &server, QString *error)
{
    // Any handle from an earlier connect() is freed first, so calling connect() again does not
    // leak one. No network traffic happens here: the server is first contacted in send().
    disconnect();
    m_server = server;
    QString missing;
    const Curl *api = curlApi(&missing);
    if (!api) {
        if (error)
            *error = QStringLiteral("Das E-Mail-Programm konnte nicht gestartet werden. ") + missing;
        return false;
    }
    m_curl = api->easyInit();
    if (!m_curl) {
        if (error)
            *error = QStringLiteral("Das E-Mail-Programm konnte nicht gestartet werden.");
        return false;
    }
    return true;
}

SendResult SmtpClient::send(const MailMessage &message, QString *error)
{
    // connected means loaded
    const Curl *api = m_curl ? curlApi(nullptr) : nullptr;
    CURL *curl = static_cast<CURL *>(m_curl);
    if (!curl || !api) {
        if (error)
            *error = QStringLiteral("Keine Verbindung zum E-Mail-Server");
        return SendResult::ConnectionFailed;
    }
    // Every recipient is checked before anything is sent; the first unusable one stops the send as
    // Refused, while an unusable sender below is reported as ConnectionFailed.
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
    // The recipient list, the upload and the error buffer are handed to libcurl by pointer and
    // must outlive easyPerform; all of them are locals of this call.
    curl_slist *recipients = nullptr;
    for (const QString &a : message.to)
        recipients = api->slistAppend(recipients, ('<' + a.toUtf8() + '>').constData());
    Upload upload{MailText::build(message), 0};
    char detail[CURL_ERROR_SIZE] = {0};

    // The reset drops the options of the previous message so none carries over, while libcurl
    // keeps its connection and DNS caches on the handle.
    api->easyReset(curl);
    api->easySetopt(curl, CURLOPT_URL, url.constData());
    // STARTTLS when the server offers it; a plain server still works, but a
    // certificate that does not check out ends the attempt
    if (!m_server.implicitTls)
        api->easySetopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!caFile.isEmpty())
        api->easySetopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        api->easySetopt(curl, CURLOPT_USERNAME, user.constData());
        api->easySetopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    api->easySetopt(curl, CURLOPT_MAIL_FROM, from.constData());
    api->easySetopt(curl, CURLOPT_MAIL_RCPT, recipients);
    api->easySetopt(curl, CURLOPT_READFUNCTION, readBody);
    api->easySetopt(curl, CURLOPT_READDATA, &upload);
    api->easySetopt(curl, CURLOPT_UPLOAD, 1L);
    api->easySetopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    api->easySetopt(curl, CURLOPT_ERRORBUFFER, detail);
    // Stops libcurl from using signals for its timeouts, which a multi-threaded program requires.
    api->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_server.timeoutSeconds));
    // a server that stops answering is given up after the same time
    api->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_server.timeoutSeconds));
    const CURLcode code = api->easyPerform(curl);
    // The recipient list is freed whatever the result.
    api->slistFreeAll(recipients);
    if (code == CURLE_OK)
        return SendResult::Sent;
    if (error)
        *error = reason(code, detail);
    return isConnectionFailure(code) ? SendResult::ConnectionFailed : SendResult::Refused;
}

void SmtpClient::disconnect()
{
    // curlApi() cannot be null here, since m_curl is only set after the library loaded.
    if (m_curl) {
        curlApi(nullptr)->easyCleanup(static_cast<CURL *>(m_curl));
        m_curl = nullptr;
    }
}
