#pragma once

#include "mail/MailClient.h"

// The mail client over libcurl. Safe to use from a worker thread; each
// instance serves one connection.
class SmtpClient : public MailClient
{
public:
    SmtpClient();
    ~SmtpClient() override;

    bool connect(const SmtpServer &server, QString *error) override;
    SendResult send(const MailMessage &message, QString *error) override;
    void disconnect() override;

private:
    void *m_curl = nullptr;
    SmtpServer m_server;
};
