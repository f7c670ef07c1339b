#pragma once

#include <QString>

#include <string>

// The order of texts in the indexes, as a German phone book has it: accents
// and umlauts count as their base letter, ß as "ss", case only breaks ties.
namespace GermanCollation {

// -1, 0 or 1.
int compare(const QString &a, const QString &b);
int compare(QStringView a, QStringView b);
// Appends the primary weights of a text: comparing two such keys as strings
// compares the texts as compare() does before its case tie-breaks.
void appendKey(std::u16string &arena, const QString &s);
void appendKey(std::u16string &arena, QStringView s);

} // namespace GermanCollation
