#pragma once

class QAbstractItemView;
class QDragMoveEvent;

// Drag and drop as the directory views and the supervisor's table share it:
// any drag is welcome, the row under the cursor becomes current while the
// drag moves, and a drop is only reported (no model is changed by it).
class ViewDragSupport
{
public:
    static void enable(QAbstractItemView *view);
    static void followCursor(QAbstractItemView *view, QDragMoveEvent *event);
};
