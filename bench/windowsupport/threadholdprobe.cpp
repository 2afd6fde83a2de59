/*
 * Keeps the longest gap between timer ticks, using restart() to read one gap and begin the next in
 * a single step.
 */
#include "threadholdprobe.h"

#include <QtGlobal>

ThreadHoldProbe::ThreadHoldProbe()
{
    m_tick.setInterval(1);
    QObject::connect(&m_tick, &QTimer::timeout, [this] { m_longest = qMax(m_longest, m_sinceTick.restart()); });
}

void ThreadHoldProbe::start()
{
    m_longest = 0;
    m_sinceTick.start();
    m_tick.start();
}

qint64 ThreadHoldProbe::stop()
{
    m_longest = qMax(m_longest, m_sinceTick.elapsed());
    m_tick.stop();
    return m_longest;
}
