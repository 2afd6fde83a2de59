/*
 * Traces the calling thread, then passes the shutdown request on as a signal.
 */
#include "slotlistener.h"

#include "logging/enginetraces.h"

#include <QDebug>
#include <QThread>

void SlotListener::shutdown()
{
    qCDebug(EngineTraces::core) << "SlotListener::shutdown in thread" << QThread::currentThread();
    emit requestInternalShutdown();
}
