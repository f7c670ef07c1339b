#pragma once

#include "mail/MailClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The message as the server gets it: headers and a UTF-8 text body in
// quoted-printable, lines ended by CRLF, none longer than 76 characters.
namespace MailText {

// The addresses of a member's e-mail field: separated by commas (or
// semicolons), blanks around them dropped, empty parts skipped.
QStringList splitAddresses(const QString &field);

// True for an address the server can be given as it is: one @, something on
// both sides, no blank, no control character, no angle bracket, no comma.
bool isUsableAddress(const QString &address);

// A header text as RFC 2047 encoded words where it holds anything beyond
// printable ASCII; folded so that no line exceeds 76 characters.
// headerLength is the length of "Name: " in front of it.
QByteArray encodeHeaderText(const QString &text, int headerLength);

// "Name" <address>, the name quoted or encoded as needed.
QByteArray mailbox(const QString &name, const QString &address);

// Quoted-printable of the text's UTF-8 bytes; \n, \r\n or \r end a line.
// A dot or "From " at the start of a line is encoded, so no server or mailbox
// format can take it for something else.
QByteArray quotedPrintable(const QString &text);

// Date header text, e.g. "Sun, 06 Apr 2025 14:03:09 +0200".
QByteArray dateText(const QDateTime &when);

// A new message identifier: a random part @ the sender's domain.
QString newMessageId(const QString &fromAddress);

QByteArray build(const MailMessage &message);

} // namespace MailText
