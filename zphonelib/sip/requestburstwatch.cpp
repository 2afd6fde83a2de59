#include "requestburstwatch.h"

#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

RequestBurstWatch::RequestBurstWatch(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(PeriodMs);
    connect(m_timer, &QTimer::timeout, this, &RequestBurstWatch::periodEnded);
    m_timer->start();
}

void RequestBurstWatch::requestArrived()
{
    ++m_requests;
}

void RequestBurstWatch::periodEnded()
{
    const int requests = m_requests;
    m_requests = 0;
    if (requests >= BusyRequests) {
        m_burst += requests;
        return;
    }
    if (m_burst == 0)
        return;
    const int burst = m_burst;
    m_burst = 0;
#ifdef __GLIBC__
    // Free pages inside the arenas go back too, not only those at their
    // ends: the transactions of a burst leave the arenas full of holes.
    malloc_trim(0);
#endif
    emit memoryReleased(burst);
}
