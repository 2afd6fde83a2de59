#include "mainwindow/windowplacement.h"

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

QRect WindowPlacement::place(const QRect &stored, const QSize &minimum, int titleHeight,
                             const QList<QRect> &areas, const QRect &primary)
{
    // A window larger than the screen it opens on (one stored on a larger
    // screen) is made to fit, as far as its own minimum allows; one that
    // hangs over an edge (its status bar below the screen, only a corner
    // on it) is moved onto the screen whole, title bar included.
    const auto fitInto = [&minimum, titleHeight](QRect client, const QRect &area) {
        client.setWidth(qMax(qMin(client.width(), area.width()), minimum.width()));
        client.setHeight(qMax(qMin(client.height(), area.height() - titleHeight), minimum.height()));
        if (client.right() > area.right())
            client.moveRight(area.right());
        if (client.left() < area.left())
            client.moveLeft(area.left());
        // Up only as far as the title bar stays on the screen. (A title bar
        // partly above the top edge, with room to grab it, stays where the
        // user left it: the title bar's height is only guessed here.)
        if (client.bottom() > area.bottom()) {
            client.moveBottom(area.bottom());
            if (client.top() - titleHeight < area.top())
                client.moveTop(area.top() + titleHeight);
        }
        return client;
    };

    // The place of a window beyond the primary screen's free area, or on no
    // screen at all, is not the user's to find again: the window opens in
    // the middle of the primary screen.
    const bool beyondPrimary = stored.x() > primary.width() || stored.y() > primary.height();
    if (beyondPrimary || !isReachable(stored, titleHeight, areas)) {
        QRect client = fitInto(stored, primary);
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
            return fitInto(stored, area);
    }
    return stored;
}
