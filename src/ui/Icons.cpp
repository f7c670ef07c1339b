/*
 * Points Qt's icon lookup at one fixed theme and draws the single icon that theme lacks. The
 * search paths and theme name are set on the first call of theme(), so only lookups through
 * theme() are sure to use them.
 */
#include "ui/Icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Icons {

namespace {

void useTheme()
{
    // The static flag makes the path and theme setup happen once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    // beside an installed program (/usr/bin -> /usr/share/icons), then the system's
    QStringList paths = QIcon::themeSearchPaths();
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/icons"));
    // Both folders are appended after Qt's own paths, and only when absent, so repeated entries
    // are never added.
    for (const QString &path : {installed, QStringLiteral("/usr/share/icons")}) {
        if (!paths.contains(path))
            paths.append(path);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(themeName());
}

QPixmap drawHand(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // drawn on a 24 by 24 grid: a raised right hand, palm towards the viewer
    painter.scale(size / 24.0, size / 24.0);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(6.5, 10.5, 11.5, 11.5), 3.5, 3.5);
    const struct
    {
        double x, top;
    } fingers[] = {{6.5, 4.5}, {9.5, 2.0}, {12.5, 2.5}, {15.5, 5.0}};
    for (const auto &f : fingers) {
        QPainterPath finger;
        // Each finger reaches down to y 14, inside the palm that starts at 10.5, so the union
        // joins them into one shape.
        finger.addRoundedRect(QRectF(f.x, f.top, 2.6, 14.0 - f.top), 1.3, 1.3);
        hand = hand.united(finger);
    }
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-1.3, -6.5, 2.8, 8.5), 1.4, 1.4);
    QTransform turn;
    turn.translate(5.2, 15.5);
    // The thumb is built upright around the origin, then tilted by 35 degrees and moved to the
    // palm's lower left edge.
    turn.rotate(-35);
    hand = hand.united(turn.map(thumb));
    painter.setPen(QPen(QColor(0x8f, 0x59, 0x02), 1.1));
    painter.setBrush(QColor(0xf6, 0xd3, 0x2d));
    // simplified() removes the edges left inside the united shapes, so only the outer outline is
    // stroked.
    painter.drawPath(hand.simplified());
    return pixmap;
}

} // namespace

QString themeName()
{
    return QStringLiteral("Adwaita");
}

QIcon theme(const char *name)
{
    useTheme();
    return QIcon::fromTheme(QString::fromLatin1(name));
}

QIcon hand()
{
    QIcon icon;
    // With several sizes QIcon can pick the nearest pixmap instead of scaling a single one.
    for (int size : {16, 22, 24, 32, 48})
        icon.addPixmap(drawHand(size));
    return icon;
}

} // namespace Icons
