#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class MediaClock;
class MediaLogSink;
class MediaTimer;

// The engine's media clock: a thread that ticks every period milliseconds,
// publishing the media time and waking the device threads. Its schedule is
// anchored to the first tick, so a late tick is followed by the missed ones
// back to back until the clock is on time again. Ticking on demand, it
// skips the ticks no thread waits for: it sleeps until the earliest media
// time a device waits for, or kIdleTickMs, and anchors its schedule anew;
// while it runs so, device waits time themselves on its timer (see
// MediaClock::setSelfTimer) and wake the clock thread only for waits of any
// tick.
class TimeTicker
{
public:
    explicit TimeTicker(uint32_t periodMs, MediaTimer* timer = nullptr, MediaClock* clock = nullptr,
                        MediaLogSink* logger = nullptr);
    ~TimeTicker();

    TimeTicker(const TimeTicker&) = delete;
    TimeTicker& operator=(const TimeTicker&) = delete;

    // Set before start(): tick only when a thread waits for a tick.
    void setTickOnDemand(bool onDemand) { m_onDemand = onDemand; }
    static constexpr uint32_t kIdleTickMs = 250;

    // Starts the clock thread at time-critical priority where the system
    // grants it.
    void start();
    // Asks the loop to end; does not wait.
    void stop();
    // Blocks until the clock thread has ended.
    void wait();

    // True from start() until the thread has ended.
    bool isRunning() const { return m_threadActive.load(std::memory_order_acquire); }
    // True from the first tick until the loop ends.
    bool isTicking() const { return m_running.load(std::memory_order_acquire); }
    uint64_t tickCount() const { return m_tickCount.load(std::memory_order_acquire); }
    bool priorityRaised() const { return m_priorityRaised.load(std::memory_order_acquire); }

private:
    void run();

    uint32_t m_period;
    bool m_onDemand = false;
    MediaTimer* m_timer;
    MediaClock* m_clock;
    MediaLogSink* m_logger;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_threadActive{false};
    std::atomic<bool> m_priorityRaised{false};
    std::atomic<uint64_t> m_tickCount{0};
    uint32_t m_startTime = 0;
    uint32_t m_lastTickTime = 0;
};
