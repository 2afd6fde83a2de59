#include "slotlistener.h"

#include <QDebug>
#include <QThread>

void SlotListener::shutdown()
{
    qDebug() << "SlotListener::shutdown in thread" << QThread::currentThread();
    emit requestInternalShutdown();
}
