#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Where and how to reach the club's SMTP server.
struct SmtpServer
{
    QString host;
    int port = 25;
    // TLS from the first byte (port 465); otherwise STARTTLS whenever the server offers it
    bool implicitTls = false;
    QString user;
    QString password;
    // Certificates to trust instead of the system's (a server with its own certificate).
    QString caFile;
    // Seconds to wait for the connection and for each answer of the server.
    int timeoutSeconds = 30;
};

// One plain-text message.
struct MailMessage
{
    QString fromAddress;
    QString fromName;
    QStringList to;
    QString subject;
    QString body; // lines separated by \n
    QDateTime date;
    QString messageId; // without the angle brackets
};

// How a send ended. A failure of the connection (server not reachable, login
// refused, no TLS possible) says nothing about the recipient; a refusal does.
enum class SendResult { Sent, Refused, ConnectionFailed };

// The few SMTP operations the program needs: connect, send one message, disconnect.
class MailClient
{
public:
    virtual ~MailClient() = default;
    // False with a German reason in error when the server cannot be used.
    virtual bool connect(const SmtpServer &server, QString *error) = 0;
    virtual SendResult send(const MailMessage &message, QString *error) = 0;
    virtual void disconnect() = 0;
};

using MailClientFactory = std::function<std::unique_ptr<MailClient>()>;
