/*
 * Edits a column mask where bit i is column i. Titles map to bits by their position in titles, and
 * indexes at or beyond MemberColumns::kCount are ignored.
 */
#include "core/ColumnMask.h"

#include "core/MemberColumns.h"

namespace ColumnMask {

QStringList visibleTitles(qint32 mask, const QStringList &titles)
{
    QStringList out;
    for (int i = 0; i < titles.size() && i < MemberColumns::kCount; ++i) {
        if (MemberColumns::visible(mask, i))
            out << titles.at(i);
    }
    return out;
}

QStringList hiddenTitles(qint32 mask, const QStringList &titles)
{
    QStringList out;
    for (int i = 0; i < titles.size() && i < MemberColumns::kCount; ++i) {
        if (!MemberColumns::visible(mask, i))
            out << titles.at(i);
    }
    return out;
}

qint32 show(qint32 mask, const QStringList &selected, const QStringList &titles)
{
    for (const QString &t : selected) {
        const qsizetype i = titles.indexOf(t);
        if (i >= 0 && i < MemberColumns::kCount)
            mask |= qint32(1) << i;
    }
    return mask;
}

qint32 hide(qint32 mask, const QStringList &selected, const QStringList &titles)
{
    for (const QString &t : selected) {
        const qsizetype i = titles.indexOf(t);
        if (i >= 0 && i < MemberColumns::kCount)
            mask &= ~(qint32(1) << i);
    }
    return mask;
}

} // namespace ColumnMask
