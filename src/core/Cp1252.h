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
// The byte for one character, or -1 when the code page has none.
int byteFor(char16_t ch);
char16_t charFor(unsigned char byte);

} // namespace Cp1252
