/*
 * Both loops hand pending Qt events to the calling thread in slices of about 5 ms until a deadline
 * passes.
 */
#include "bencheventloop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

void BenchEventLoop::runFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

bool BenchEventLoop::runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked again to tell success from timeout.
    return condition();
}
