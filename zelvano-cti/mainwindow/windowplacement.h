#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

// Where the main window opens. The window is stored and restored by its
// client rectangle (the area inside the window manager's frame): storing the
// frame's corner and restoring it as the client's moved the window up by the
// title bar's height at every start. A stored place that leaves no part of
// the title bar to grab on any screen is brought back to the middle of the
// primary screen; one that does is fitted into that screen whole.
class WindowPlacement
{
public:
    // The part of the title bar, just above the client area, that has to
    // lie on a screen for the window to be moved with the mouse; a window
    // narrower than the width shows its whole title bar.
    static constexpr int MinGripWidth = 100;
    static constexpr int MinGripHeight = 8;

    // The client rectangle to open at. stored: the client rectangle of the
    // last quit; minimum: the smallest size the window can take; frame: the
    // window manager's frame around the client area, its title bar on top
    // (an estimate before the window manager has framed the window); areas:
    // the available area of every screen; primary: that of the primary
    // screen.
    static QRect place(const QRect &stored, const QSize &minimum, const QMargins &frame, const QList<QRect> &areas,
                       const QRect &primary);

    // Whether the lowest MinGripHeight rows of the title bar above client
    // lie on one of the areas, over at least MinGripWidth pixels.
    static bool isReachable(const QRect &client, int titleHeight, const QList<QRect> &areas);
};
