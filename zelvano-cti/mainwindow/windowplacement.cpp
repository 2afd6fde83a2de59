#include "mainwindow/windowplacement.h"

#include "settings/windowframefit.h"

#include <QtGlobal>

bool WindowPlacement::isReachable(const QRect &client, int titleHeight, const QList<QRect> &areas)
{
    const int gripY = client.top() - qMin(titleHeight, int(MinGripHeight));
    const int needed = qMin(client.width(), int(MinGripWidth));
    for (const QRect &area : areas) {
        if (gripY < area.top() || gripY > area.bottom())
            continue;
        const int left = qMax(client.left(), area.left());
        const int right = qMin(client.right(), area.right());
        if (right - left + 1 >= needed)
            return true;
    }
    return false;
}

QRect WindowPlacement::place(const QRect &stored, const QSize &minimum, const QMargins &frame,
                             const QList<QRect> &areas, const QRect &primary)
{
    // A window larger than the screen it opens on (one stored on a larger
    // screen) is made to fit, as far as its own minimum allows; one that
    // hangs over an edge (its status bar below the screen, only a corner
    // on it) is moved onto the screen whole, frame included. The frame is
    // not known yet: it is guessed.
    const int titleHeight = frame.top();

    // The place of a window beyond the primary screen's free area (right of
    // its right edge or below its bottom edge), or on no screen at all, is
    // not the user's to find again: the window opens in the middle of the
    // primary screen. The edges are the area's own: a primary screen right
    // of another does not start at 0 (compared with its width, every place
    // on it was taken for one beyond it).
    const bool beyondPrimary =
        stored.x() > primary.x() + primary.width() || stored.y() > primary.y() + primary.height();
    if (beyondPrimary || !isReachable(stored, titleHeight, areas)) {
        QRect client = WindowFrameFit::fitInto(stored, minimum, frame, primary);
        // Centres as the integer half of the sum of the two edges.
        const int centreX = (primary.left() + primary.right()) / 2;
        const int centreY = (primary.top() + primary.bottom()) / 2;
        client.moveCenter(QPoint(centreX, centreY));
        if (client.top() - titleHeight < primary.top())
            client.moveTop(primary.top() + titleHeight);
        return client;
    }
    for (const QRect &area : areas) {
        if (isReachable(stored, titleHeight, {area}))
            return WindowFrameFit::fitInto(stored, minimum, frame, area);
    }
    return stored;
}
