#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 both ways by our own table: Qt's codec registry does not know the
// name on every build, and Latin-1 differs in 0x80-0x9F (the euro sign lives there).
namespace Cp1252 {

QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype size);
// Characters outside the code page become '?'.
QByteArray encode(const QString &text);
// True when every character of text has a Windows-1252 byte.
bool canEncode(const QString &text);
// The first character of text that has no Windows-1252 byte (both halves of a
// surrogate pair for characters beyond U+FFFF); empty when there is none.
QString firstUnencodable(const QString &text);
// For text bound for a Windows-1252 list or file: "Das Zeichen „Ł“ kann nicht
// gespeichert werden. …" naming the first such character; empty when all fit.
QString refusalMessage(const QString &text);
// The byte for one character, or -1 when the code page has none.
int byteFor(char16_t ch);
// The character of one byte.
char16_t charFor(unsigned char byte);

} // namespace Cp1252
