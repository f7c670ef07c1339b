#pragma once

#include "mail/MailClient.h"

#include <QSet>

#include <memory>
#include <mutex>
#include <vector>

// Stands in for the SMTP server in window tests: keeps every message sent,
// refuses the addresses it is told to, fails the connection when told to.
// Safe to use from the sending thread.
class MailClientDouble
{
public:
    struct Sent
    {
        SmtpServer server;
        MailMessage message;
    };

    // A client for one connection; any number may be made.
    std::unique_ptr<MailClient> make();
    MailClientFactory factory()
    {
        return [this]() { return make(); };
    }

    void refuse(const QString &address);
    // The next n connections fail.
    void failConnections(int n);
    // Called before each send (on the sending thread), e.g. to cancel a run in the middle.
    std::function<void(const MailMessage &)> beforeSend;

    std::vector<Sent> sent() const;
    int connections() const;
    int disconnects() const;

private:
    friend class DoubleClient;
    mutable std::mutex m_mutex;
    QSet<QString> m_refused;
    int m_failConnections = 0;
    int m_connections = 0;
    int m_disconnects = 0;
    std::vector<Sent> m_sent;
};
