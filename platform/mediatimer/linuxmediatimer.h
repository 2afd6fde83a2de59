#pragma once

#include "mediatimer.h"

// Monotonic clock and real-time scheduling where the process may use it.
class LinuxMediaTimer : public MediaTimer
{
public:
    uint32_t nowMs() override;
    // Linux timers already sleep with sub-millisecond precision.
    void beginPeriod(uint32_t) override {}
    void endPeriod(uint32_t) override {}
    void sleepMs(uint32_t ms) override;
    bool setTimeCriticalPriority() override;
};
