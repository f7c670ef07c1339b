#pragma once

#include "core/Value.h"

#include <QString>

// A field value as text, in the forms the program writes it: one place for
// grids, inputs, gildora-cli and, later, printing and export.
namespace ValueText {

// As grids and printed lists show it: amounts with two decimals, thousands
// separator and " €"; dates dd.mm.yyyy; yes/no "Wahr"/"Falsch"; null empty.
QString display(const Value &v);
// As typed into an input: like display, amounts without separator and sign ("1234,50").
QString plain(const Value &v);
// As an attribute of a datapacket file: dates yyyymmdd, "TRUE"/"FALSE",
// amounts with a decimal point and no trailing zeros ("12.5").
QString packet(const Value &v);
// One field of a gildora-cli line: plain, amounts as in the file, and tab,
// CR, LF and backslash written "\t", "\r", "\n", "\\".
QString cli(const Value &v);
// The same for a text, appended to out.
void appendCli(QString &out, QStringView text);

} // namespace ValueText
