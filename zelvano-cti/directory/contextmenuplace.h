#pragma once

class QAbstractScrollArea;
class QPoint;

// Where a view's context menu opens, as the directory views and the
// supervisor's table share it: at the point of the request, which is where
// the mouse was clicked, or the middle of the current cell when the
// keyboard's menu key asked. A current cell scrolled out of sight opens it
// over the middle of the rows.
class ContextMenuPlace
{
public:
    // The global position for QMenu::exec; requested is the point of
    // customContextMenuRequested, in the view's viewport coordinates.
    static QPoint of(const QAbstractScrollArea *view, const QPoint &requested);
};
