#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The process-wide tick of the media engine: the clock thread publishes the
// media time once per tick and wakes every device thread waiting for it.
class MediaClock
{
public:
    static MediaClock& instance();

    // The media time of the last tick in milliseconds (low 32 bits: the
    // system's millisecond time; high word 0).
    uint64_t now() const { return m_now.load(std::memory_order_acquire); }
    // Number of ticks published since the process started.
    uint64_t ticks() const { return m_ticks.load(std::memory_order_acquire); }

    // Clock thread: publishes the tick's time and wakes all waiters.
    void publish(uint32_t nowMs);

    // Device threads: block until the next tick, or at most timeout (so a
    // device asked to stop can leave even when no clock runs). True on a tick.
    bool waitForTick(std::chrono::milliseconds timeout);

private:
    std::atomic<uint64_t> m_now{0};
    std::atomic<uint64_t> m_ticks{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};
