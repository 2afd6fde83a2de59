#pragma once

#include <cstdint>

// What the media clock needs of the operating system's timer services.
class MediaTimer
{
public:
    virtual ~MediaTimer();

    // Milliseconds since the system started; wraps like a 32-bit counter.
    virtual uint32_t nowMs() = 0;
    // Asks for (and later gives back) a system timer resolution of periodMs.
    virtual void beginPeriod(uint32_t periodMs) = 0;
    virtual void endPeriod(uint32_t periodMs) = 0;
    virtual void sleepMs(uint32_t ms) = 0;
    // Raises the calling thread to the highest priority the system grants;
    // false when it stays where it was.
    virtual bool setTimeCriticalPriority() = 0;

    // The implementation for the machine the engine runs on.
    static MediaTimer* system();
};
