#include "directory/viewdragsupport.h"

#include <QAbstractItemView>
#include <QDragMoveEvent>

void ViewDragSupport::enable(QAbstractItemView *view)
{
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
}

void ViewDragSupport::followCursor(QAbstractItemView *view, QDragMoveEvent *event)
{
    // Item views receive drag events from their viewport, in its coordinates.
    view->setCurrentIndex(view->indexAt(event->pos()));
    event->accept();
}
