/*
 * holdHere() signals m_held first, then blocks until letRun() releases m_gate.
 */
#include "threadstartgate.h"

bool ThreadStartGate::waitUntilHeld(int timeoutMs)
{
    return m_held.tryAcquire(1, timeoutMs);
}

void ThreadStartGate::letRun()
{
    m_gate.release();
}

void ThreadStartGate::holdHere()
{
    m_held.release();
    m_gate.acquire();
}
