/*
 * Runs a thread that publishes a timer's milliseconds to a media clock at a steady period. start()
 * spawns run(), which loops until stop() or the destructor sets the stop flag. The flags callers
 * read are atomic, while the start and last tick times are used by the clock thread alone. stop()
 * only asks, so a restart goes stop(), wait(), start().
 */
#include "timeticker.h"

#include "mediaclock.h"
#include "medialogsink.h"
#include "mediatimer/mediatimer.h"

#include <chrono>

TimeTicker::TimeTicker(uint32_t periodMs, MediaTimer* timer, MediaClock* clock, MediaLogSink* logger)
    : m_period(periodMs == 0 ? 1 : periodMs)
    , m_timer(timer ? timer : MediaTimer::system())
    , m_clock(clock ? clock : &MediaClock::instance())
    , m_logger(logger)
{
}

TimeTicker::~TimeTicker()
{
    if (m_thread.joinable()) {
        m_stopRequested.store(true, std::memory_order_release);
        if (m_onDemand)
            m_clock->wakeClock();
        m_thread.join();
    }
}

void TimeTicker::start()
{
    if (m_thread.joinable()) {
        if (isRunning())
            return;
        // A thread that has ended stays joinable until it is joined, and assigning over a joinable
        // std::thread terminates the process.
        m_thread.join();
    }
    m_stopRequested.store(false, std::memory_order_release);
    // Set before the thread exists, so isRunning() is already true when start() returns.
    m_threadActive.store(true, std::memory_order_release);
    m_thread = std::thread([this] { run(); });
}

void TimeTicker::stop()
{
    if (m_stopRequested.load(std::memory_order_acquire)) {
        MediaLogSink::debugf(m_logger, "TimeTicker: already stopped");
        return;
    }
    MediaLogSink::debugf(m_logger, "TimeTicker: stopping");
    m_stopRequested.store(true, std::memory_order_release);
    // An idle clock on demand would otherwise sleep out its idle tick.
    if (m_onDemand)
        m_clock->wakeClock();
}

void TimeTicker::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TimeTicker::run()
{
    m_priorityRaised.store(m_timer->setTimeCriticalPriority(), std::memory_order_release);
    MediaLogSink::debugf(m_logger, "TimeTicker: starting");
    m_timer->beginPeriod(1);
    // Device waits then time themselves: the clock need not wake once per
    // device phase, only for threads waiting for any tick and when idle.
    if (m_onDemand)
        m_clock->setSelfTimer(m_timer);
    bool first = true;
    uint64_t count = 0;
    do {
        const uint32_t now = m_timer->nowMs();
        m_clock->publish(now);
        if (first) {
            first = false;
            m_running.store(true, std::memory_order_release);
            m_startTime = now;
            m_lastTickTime = now;
            count = 0;
        } else {
            ++count;
            m_lastTickTime = now;
        }
        m_tickCount.store(count, std::memory_order_release);
        if (m_onDemand) {
            const uint32_t wanted = m_clock->msUntilWanted(now, kIdleTickMs);
            if (wanted > m_period) {
                m_clock->sleepUntilWanted(std::chrono::milliseconds(wanted));
                // The next tick becomes the new anchor with count 0. In a do-while, continue still
                // tests the stop flag, so a stop during this sleep ends the loop.
                first = true;
                continue;
            }
        }
        // Millisecond times wrap at 32 bits; their difference does not.
        const uint32_t due = m_startTime + uint32_t(uint64_t(m_period) * count);
        const int64_t lateness = int32_t(m_lastTickTime - due);
        // With period 10 and start 1000, tick 3 is due at 1030: at 1034 it sleeps 6, at 1055 the
        // result is -15 and tick 4 follows at once.
        int64_t sleep = int64_t(m_period) - lateness;
        if (sleep > int64_t(m_period))
            sleep = m_period;
        if (sleep > 0)
            m_timer->sleepMs(uint32_t(sleep));
    } while (!m_stopRequested.load(std::memory_order_acquire));
    if (m_onDemand)
        m_clock->setSelfTimer(nullptr);
    m_running.store(false, std::memory_order_release);
    m_timer->endPeriod(1);
    // Comes last, so isRunning() stays true while the thread still uses the timer or the clock.
    m_threadActive.store(false, std::memory_order_release);
}
