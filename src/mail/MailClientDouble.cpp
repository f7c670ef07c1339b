/*
 * Implements the test double's clients. Each DoubleClient made by make() keeps its own open flag
 * and server. Every connection, refusal rule, sent message and counter lives in the shared
 * MailClientDouble and is touched only under its mutex. connect uses up one pending forced failure
 * per attempt. send records a message only when the client is open and no recipient is refused,
 * and disconnect counts once per open connection.
 */
#include "mail/MailClientDouble.h"

class DoubleClient : public MailClient
{
public:
    explicit DoubleClient(MailClientDouble &d) : m_double(d) {}
    // A client that is dropped while still open is counted as disconnected too.
    ~DoubleClient() override { disconnect(); }

    bool connect(const SmtpServer &server, QString *error) override
    {
        std::lock_guard<std::mutex> lock(m_double.m_mutex);
        // Failed attempts are counted as well, so connections() covers every try.
        ++m_double.m_connections;
        if (m_double.m_failConnections > 0) {
            --m_double.m_failConnections;
            if (error)
                *error = QStringLiteral("Keine Verbindung zum E-Mail-Server");
            return false;
        }
        m_server = server;
        m_open = true;
        return true;
    }

    SendResult send(const MailMessage &message, QString *error) override
    {
        // Runs before the lock is taken, so the callback may itself call refuse, failConnections
        // or the getters without deadlocking on the non-recursive mutex.
        if (m_double.beforeSend)
            m_double.beforeSend(message);
        std::lock_guard<std::mutex> lock(m_double.m_mutex);
        if (!m_open) {
            if (error)
                *error = QStringLiteral("Keine Verbindung zum E-Mail-Server");
            return SendResult::ConnectionFailed;
        }
        // One refused address rejects the whole message, and nothing is recorded.
        for (const QString &a : message.to) {
            if (m_double.m_refused.contains(a)) {
                if (error)
                    *error = QStringLiteral("Empfänger abgelehnt");
                return SendResult::Refused;
            }
        }
        m_double.m_sent.push_back({m_server, message});
        return SendResult::Sent;
    }

    void disconnect() override
    {
        // The open flag belongs to this client alone, so only the shared counter needs the lock; a
        // second call counts nothing.
        if (!m_open)
            return;
        m_open = false;
        std::lock_guard<std::mutex> lock(m_double.m_mutex);
        ++m_double.m_disconnects;
    }

private:
    MailClientDouble &m_double;
    SmtpServer m_server;
    bool m_open = false;
};

std::unique_ptr<MailClient> MailClientDouble::make()
{
    return std::make_unique<DoubleClient>(*this);
}

void MailClientDouble::refuse(const QString &address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refused.insert(address);
}

void MailClientDouble::failConnections(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failConnections = n;
}

std::vector<MailClientDouble::Sent> MailClientDouble::sent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

int MailClientDouble::connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

int MailClientDouble::disconnects() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_disconnects;
}
