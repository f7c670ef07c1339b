#pragma once

#include "mail/MailClient.h"

#include <QString>

class SettingsStore;

// The server and sender values of the newsletter, as the settings store keeps them.
struct MailSettings
{
    QString servername;
    QString benutzername;
    QString password; // plain here; scrambled only in the store
    QString absenderName;
    QString absenderEMail;

    static MailSettings load(const SettingsStore &settings);
    // False when the settings file could not be written.
    bool store(SettingsStore &settings) const;

    // The password's form in the store: each character code combined with a
    // fixed 8-bit mask by exclusive-or, so the same call scrambles and
    // unscrambles. The mask keeps printable ASCII printable (above 0xA0).
    static QString scramble(const QString &text);

    // "host", "host:port" or "[v6-address]:port"; 465 means TLS from the
    // start, any other port STARTTLS when the server offers it. False with a
    // German message when the port is no number from 1 to 65535.
    bool server(SmtpServer *out, QString *error) const;
};
