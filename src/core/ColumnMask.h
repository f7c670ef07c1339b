#pragma once

#include <QStringList>

// The working copy of the mask in the visible-columns window.
namespace ColumnMask {

QStringList visibleTitles(qint32 mask, const QStringList &titles);
QStringList hiddenTitles(qint32 mask, const QStringList &titles);
// Each selected title adds (show) or removes (hide) the bit of the first column with that title.
qint32 show(qint32 mask, const QStringList &selected, const QStringList &titles);
qint32 hide(qint32 mask, const QStringList &selected, const QStringList &titles);

} // namespace ColumnMask
