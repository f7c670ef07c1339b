#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class QAction;
class QToolBar;

// Shows the tool bar's captions as far as its width allows, so that no button
// falls into the overflow menu: every caption beside its icon when there is
// room, else the captions are dropped one by one in the order given (the least
// needed first) until the buttons fit; a button without caption is named by
// its tool tip. Decided anew whenever the bar changes its width.
class ToolBarFit : public QObject
{
public:
    // dropOrder: the buttons whose caption may go, the first to go first.
    ToolBarFit(QToolBar *bar, const QList<QAction *> &dropOrder);

    // The width the buttons need with the first `dropped` captions of the drop order gone.
    int neededWidth(int dropped);
    // Puts the captions to the bar's current width.
    void fit();
    // How many captions are gone now.
    int dropped() const { return m_dropped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Widths
    {
        int withCaption = 0;
        int iconOnly = 0;
    };
    void measure();

    QToolBar *m_bar;
    QList<QAction *> m_dropOrder;
    // per button; empty until measured, cleared when font, style or icon size change
    QHash<QAction *, Widths> m_widths;
    int m_dropped = -1;
    int m_fittedWidth = -1;
};
