#include "linuxmediatimer.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sched.h>

uint32_t LinuxMediaTimer::nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

void LinuxMediaTimer::sleepMs(uint32_t ms)
{
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000u);
    ts.tv_nsec = long(ms % 1000u) * 1000000L;
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
    }
}

bool LinuxMediaTimer::setTimeCriticalPriority()
{
    // Real-time FIFO scheduling needs a privilege most desktop sessions lack;
    // the clock then keeps the normal priority.
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}
