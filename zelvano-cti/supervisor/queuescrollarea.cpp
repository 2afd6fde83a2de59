#include "queuescrollarea.h"

#include <QResizeEvent>

queueScrollArea::queueScrollArea(QWidget *parent) : QScrollArea(parent)
{
}

void queueScrollArea::resizeEvent(QResizeEvent *event)
{
    emit sigQueueScrollBarResized(event->size());
    event->accept();
}
