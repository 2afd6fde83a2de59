#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class MediaTimer;

// The process-wide tick of the media engine: the clock thread publishes the
// media time once per tick. Threads waiting for any tick wake at every tick;
// a device thread waiting for a media time of its own wakes only at the tick
// that reaches it, so a device with a 20 ms packet wakes 50 times a second
// whatever the tick. While a clock ticking on demand lends the clock its
// timer, a device thread times its own wait instead: it sleeps until its
// media time is reached and publishes that time itself, so the clock thread
// no longer wakes once for every device phase.
class MediaClock
{
public:
    static MediaClock& instance();

    // The media time of the last tick in milliseconds (low 32 bits: the
    // system's millisecond time; high word 0).
    uint64_t now() const { return m_now.load(std::memory_order_acquire); }
    // Number of ticks published since the process started.
    uint64_t ticks() const { return m_ticks.load(std::memory_order_acquire); }

    // Clock thread: publishes the tick's time, wakes the threads waiting for
    // any tick and those whose media time it reaches.
    void publish(uint32_t nowMs);

    // Device threads: block until the next tick, or at most timeout (so a
    // device asked to stop can leave even when no clock runs). True on a tick.
    bool waitForTick(std::chrono::milliseconds timeout);

    // Device threads: block until a tick publishes dueMs or a later time
    // (32-bit millisecond times, compared across their wrap), until
    // interrupt() is called after interruptions() returned seenInterruptions,
    // or at most timeout. True unless the timeout ended the wait.
    // A wait given kicks also ends once kick() counts them past seenKicks,
    // which wakes that wait alone.
    bool waitUntil(uint32_t dueMs, uint64_t seenInterruptions, std::chrono::milliseconds timeout,
                   const std::atomic<uint64_t>* kicks = nullptr, uint64_t seenKicks = 0);
    // Counts kicks up and wakes the wait that watches them, if any: a device
    // whose input arrived works at once instead of at its next due tick.
    void kick(std::atomic<uint64_t>& kicks);
    // Wakes every waitUntil at once: a device whose stream state changed
    // works out again when it has something to do.
    void interrupt();
    uint64_t interruptions() const { return m_interruptions.load(std::memory_order_acquire); }

    // Clock thread, when it ticks only on demand: lends the clock the timer
    // it reads (nullptr takes it back). With a timer, waitUntil times itself.
    void setSelfTimer(MediaTimer* timer);

    // Clock thread, when it ticks only on demand: milliseconds from nowMs
    // until a tick is wanted (0 while a thread waits for any tick), at most
    // limitMs. Waits that time themselves want no tick.
    uint32_t msUntilWanted(uint32_t nowMs, uint32_t limitMs);
    // Clock thread: sleeps up to timeout, or until a thread starts waiting
    // for a tick earlier than the end of this sleep, or wakeClock() is called.
    void sleepUntilWanted(std::chrono::milliseconds timeout);
    // Ends the clock's current or next sleepUntilWanted at once: the clock
    // is to look at its stop request.
    void wakeClock();

private:
    struct Waiter
    {
        uint32_t due;
        bool woken;
        // The wait wakes itself at its media time.
        bool selfTimed;
        const std::atomic<uint64_t>* kicks;
        std::condition_variable wake;
    };

    // With m_mutex held: publishes nowMs and wakes whom it reaches.
    void publishLocked(uint32_t nowMs, bool& wakeTickWaiters);

    std::atomic<uint64_t> m_now{0};
    std::atomic<uint64_t> m_ticks{0};
    std::atomic<uint64_t> m_interruptions{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_tickWaiters = 0;
    // The clock's sleep on demand, and the time it ends (valid while
    // m_clockSleeping).
    std::condition_variable m_demand;
    bool m_clockSleeping = false;
    bool m_clockWakeRequested = false;
    std::chrono::steady_clock::time_point m_clockWakesAt;
    std::chrono::steady_clock::time_point m_publishedAt;
    // Lent by an on-demand clock; guarded by m_mutex.
    MediaTimer* m_selfTimer = nullptr;
    // Guarded by m_mutex; each waiter lives on its own thread's stack.
    std::vector<Waiter*> m_waiters;
};
