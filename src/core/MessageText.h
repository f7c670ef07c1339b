#pragma once

#include <QString>

// Names and values taken from files or typed by the user, as they may appear
// inside a German message: short (a cut shows "…") and with everything that
// does not print spelled out (\x01, \u{200B}), so a damaged or binary file
// can neither flood the message window nor hide parts of the message.
namespace MessageText {

constexpr int kShownChars = 40;

QString excerpt(QStringView text, int maxChars = kShownChars);
// One byte as a message shows it: \xFC.
QString byte(unsigned char b);

} // namespace MessageText
