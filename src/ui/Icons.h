#pragma once

#include <QIcon>

// Icons of the windows come from the GNOME project's Adwaita theme (Debian
// package adwaita-icon-theme), whatever theme the desktop uses: its full-colour
// PNG icons need no SVG support in Qt.
namespace Icons {

// The name the program's icons are looked up in, and the folders searched.
QString themeName();

// The icon of that name in the program's theme; null when the theme lacks it.
QIcon theme(const char *name);

// The "Hand" that opens the contribution classes, drawn here: the theme has no hand.
QIcon hand();

} // namespace Icons
