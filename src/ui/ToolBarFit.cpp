/*
 * Keeps a tool bar's buttons within its width by switching chosen buttons between a caption beside
 * the icon and the icon only. It filters the bar's own events: a resize refits, while a font,
 * style or icon-size change also clears the cached widths so the next fit measures again.
 * measure() gets both widths of each button by briefly switching its style, neededWidth() sums
 * them for a given number of dropped captions, and fit() picks the smallest number that fits.
 */
#include "ui/ToolBarFit.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

ToolBarFit::ToolBarFit(QToolBar *bar, const QList<QAction *> &dropOrder)
    : QObject(bar), m_bar(bar), m_dropOrder(dropOrder)
{
    m_bar->installEventFilter(this);
    connect(m_bar, &QToolBar::iconSizeChanged, this, [this]() {
        m_widths.clear();
        m_fittedWidth = -1;
        fit();
    });
}

void ToolBarFit::measure()
{
    m_widths.clear();
    for (QAction *a : m_bar->actions()) {
        QWidget *widget = m_bar->widgetForAction(a);
        if (!widget)
            continue;
        auto *button = qobject_cast<QToolButton *>(widget);
        // Widgets other than tool buttons, such as dividers, have the same width either way.
        if (!button) { // a divider
            const int w = widget->sizeHint().width();
            m_widths.insert(a, {w, w});
            continue;
        }
        const Qt::ToolButtonStyle was = button->toolButtonStyle();
        Widths w;
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        w.withCaption = button->sizeHint().width();
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        w.iconOnly = button->sizeHint().width();
        // The original style is restored, so measuring leaves the bar as it was.
        button->setToolButtonStyle(was);
        m_widths.insert(a, w);
    }
}

int ToolBarFit::neededWidth(int dropped)
{
    if (m_widths.isEmpty())
        measure();
    const QList<QAction *> gone = m_dropOrder.mid(0, dropped);
    int width = 0;
    int items = 0;
    for (QAction *a : m_bar->actions()) {
        // Hidden actions, and actions that had no widget when measured, take no room.
        if (!a->isVisible() || !m_widths.contains(a))
            continue;
        const Widths &w = m_widths[a];
        width += gone.contains(a) ? w.iconOnly : w.withCaption;
        ++items;
    }
    const QMargins margins = m_bar->layout()->contentsMargins();
    // Example: caption widths 80, 60 and 40, icon-only 30 each, spacing 6, margins 4 and 4. With
    // none dropped this needs 180+12+8 = 200; with the first caption dropped, 130+12+8 = 150.
    return width + margins.left() + margins.right() + qMax(0, items - 1) * m_bar->layout()->spacing();
}

void ToolBarFit::fit()
{
    const int available = m_bar->contentsRect().width();
    // An unchanged width needs no refit; m_fittedWidth at -1 forces one.
    if (available == m_fittedWidth)
        return;
    m_fittedWidth = available;
    int dropped = 0;
    // If the buttons do not fit even with every caption gone, all captions in the drop order are
    // dropped.
    while (dropped < m_dropOrder.size() && neededWidth(dropped) > available)
        ++dropped;
    m_dropped = dropped;
    for (int i = 0; i < m_dropOrder.size(); ++i) {
        if (auto *button = qobject_cast<QToolButton *>(m_bar->widgetForAction(m_dropOrder[i]))) {
            const Qt::ToolButtonStyle style = i < dropped ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
            if (button->toolButtonStyle() != style)
                button->setToolButtonStyle(style);
        }
    }
}

bool ToolBarFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar) {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            m_widths.clear();
            m_fittedWidth = -1;
            fit();
            break;
        case QEvent::Resize:
            fit();
            break;
        default:
            break;
        }
    }
    // The event is passed on and never consumed.
    return QObject::eventFilter(watched, event);
}
