#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// A top-level window with the frame the window manager puts around it, on
// its screen's free area. The frame is known only once the window manager
// has framed the window: a window sized before that by a guess of it went
// past the screen's edge by the guess's error (the settings dialog and the
// supervisor panel by a pixel of the frame's bottom edge, on a 1366 x 768
// screen).
class WindowFrameFit
{
public:
    // The frame's margins around window's client area: its own frame once
    // framed; before, that of another window of the program the window
    // manager has framed, or the style's title bar alone. At a fractional
    // scale (125 %, 150 %) each side is a pixel wider: the logical frame and
    // place are rounded, and a window fitted to them exactly reached a pixel
    // past the screen's edge.
    static QMargins frameMargins(const QWidget *window);

    // The client rectangle moved, and if it must made smaller (never below
    // minimum), so that it lies on area whole with the frame around it:
    // moved up only as far as the title bar stays on the area (a title bar
    // partly above the top edge, with room to grab it, stays where the user
    // left it).
    static QRect fitInto(QRect client, const QSize &minimum, const QMargins &frame, const QRect &area);

    // Runs fit once window is shown and framed, looking every 100 ms for a
    // few seconds at most (a window manager that frames nothing never
    // runs it).
    static void whenFramed(QWidget *window, const std::function<void()> &fit);

    // Moves, and if it must shrinks, window so that it lies on its screen's
    // free area whole, frame included, once it is framed. A maximised or
    // minimised window is the window manager's to place.
    static void fitOnceFramed(QWidget *window);
};
