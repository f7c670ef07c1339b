/*
 * Compares texts in two passes: first by primary weights, where ASCII capitals are lowered,
 * characters below U+0250 take the lower-case base letter of their canonical decomposition, others
 * are only lowered and ß yields two 's' weights; then, only on a tie, by Qt's case-insensitive and
 * finally reversed case-sensitive comparison. appendKey writes the same weights into a caller's
 * arena, so plain string comparison of two keys matches the first pass.
 */
#include "core/GermanCollation.h"

namespace {

// Primary collation weight of a character: lower case, accents and umlauts
// folded to their base letter. ß expands to "ss" (second is returned in extra).
char16_t primaryWeight(char16_t c, char16_t *extra)
{
    *extra = 0;
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            return char16_t(c + 32);
        return c;
    }
    if (c == 0x00DF) { // ß
        *extra = u's';
        return u's';
    }
    // Filled on the first call that gets past ASCII and ß, then reused for every later one.
    static char16_t table[0x250] = {};
    static bool built = false;
    if (!built) {
        for (char16_t i = 0; i < 0x250; ++i) {
            QChar ch(i);
            QString d = ch.decomposition();
            QChar base = d.isEmpty() ? ch : d.at(0);
            // Only canonical decompositions fold, so ä becomes a while characters with
            // compatibility decompositions keep themselves.
            if (ch.decompositionTag() != QChar::Canonical && !d.isEmpty())
                base = ch;
            table[i] = base.toLower().unicode();
        }
        built = true;
    }
    if (c < 0x250)
        return table[c];
    return QChar(c).toLower().unicode();
}

int comparePrimary(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    // Holds the second 's' of a ß, used on the next round before that text advances: "Maß" and
    // "Mass" both give m,a,s,s.
    char16_t pendA = 0, pendB = 0;
    while (true) {
        char16_t ca, cb, ea = 0, eb = 0;
        if (pendA) {
            ca = pendA;
            pendA = 0;
        } else if (i < a.size()) {
            ca = primaryWeight(a.at(i++).unicode(), &ea);
            pendA = ea;
        } else {
            // An ended text weighs 0, so a prefix sorts before any longer text.
            ca = 0;
        }
        if (pendB) {
            cb = pendB;
            pendB = 0;
        } else if (j < b.size()) {
            cb = primaryWeight(b.at(j++).unicode(), &eb);
            pendB = eb;
        } else {
            cb = 0;
        }
        if (ca == 0 && cb == 0)
            return 0;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}

} // namespace

namespace GermanCollation {

void appendKey(std::u16string &arena, const QString &s)
{
    appendKey(arena, QStringView(s));
}

void appendKey(std::u16string &arena, QStringView s)
{
    for (QChar c : s) {
        char16_t extra;
        arena.push_back(primaryWeight(c.unicode(), &extra));
        if (extra)
            arena.push_back(extra);
    }
}

int compare(const QString &a, const QString &b)
{
    return compare(QStringView(a), QStringView(b));
}

int compare(QStringView a, QStringView b)
{
    if (int c = comparePrimary(a, b))
        return c;
    if (int c = a.compare(b, Qt::CaseInsensitive))
        return c < 0 ? -1 : 1;
    // upper case after lower case, as a German phone book has it
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? 1 : (c > 0 ? -1 : 0);
}

} // namespace GermanCollation
