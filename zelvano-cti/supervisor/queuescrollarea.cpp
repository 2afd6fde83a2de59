#include "queuescrollarea.h"

#include "settings/pagescrollarea.h"

#include <QResizeEvent>

queueScrollArea::queueScrollArea(QWidget *parent) : QScrollArea(parent)
{
    // The queues' pause buttons take the keyboard, and the area scrolls to
    // each as it does: the area itself was a stop of the Tab chain with
    // nothing to say (a screen reader's nameless "filler").
    setFocusPolicy(Qt::NoFocus);
    PageScrollArea::keepFocusInSight(this);
}

void queueScrollArea::resizeEvent(QResizeEvent *event)
{
    emit sigQueueScrollBarResized(event->size());
    event->accept();
}
