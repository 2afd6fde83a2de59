#include "mediaclock.h"

#include "mediatimer/mediatimer.h"

#include <algorithm>

namespace {
bool reached(uint32_t now, uint32_t due)
{
    return int32_t(now - due) >= 0;
}
} // namespace

MediaClock& MediaClock::instance()
{
    // Never destroyed: the clock thread and device threads may still wait
    // in it while exit() runs the static destructors, and destroying a
    // condition variable with a waiter blocks until that wait ends.
    static MediaClock* clock = new MediaClock;
    return *clock;
}

void MediaClock::publishLocked(uint32_t nowMs, bool& wakeTickWaiters)
{
    m_now.store(uint64_t(nowMs), std::memory_order_release);
    m_ticks.fetch_add(1, std::memory_order_acq_rel);
    m_publishedAt = std::chrono::steady_clock::now();
    wakeTickWaiters = wakeTickWaiters || m_tickWaiters > 0;
    for (Waiter* waiter : m_waiters) {
        if (!waiter->woken && reached(nowMs, waiter->due)) {
            waiter->woken = true;
            waiter->wake.notify_one();
        }
    }
}

void MediaClock::publish(uint32_t nowMs)
{
    bool wakeTickWaiters = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Device threads publish too while they time their own waits; a
        // time read before theirs must not set the media time back.
        const uint32_t current = uint32_t(m_now.load(std::memory_order_acquire));
        if (m_selfTimer && !reached(nowMs, current))
            nowMs = current;
        publishLocked(nowMs, wakeTickWaiters);
    }
    if (wakeTickWaiters)
        m_wake.notify_all();
}

bool MediaClock::waitForTick(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t seen = m_ticks.load(std::memory_order_acquire);
    ++m_tickWaiters;
    if (m_clockSleeping)
        m_demand.notify_one();
    const bool ticked =
        m_wake.wait_for(lock, timeout, [&] { return m_ticks.load(std::memory_order_acquire) != seen; });
    --m_tickWaiters;
    return ticked;
}

bool MediaClock::waitUntil(uint32_t dueMs, uint64_t seenInterruptions, std::chrono::milliseconds timeout,
                           const std::atomic<uint64_t>* kicks, uint64_t seenKicks)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (reached(uint32_t(m_now.load(std::memory_order_acquire)), dueMs)
        || m_interruptions.load(std::memory_order_acquire) != seenInterruptions
        || (kicks && kicks->load(std::memory_order_acquire) != seenKicks))
        return true;
    Waiter waiter{dueMs, false, m_selfTimer != nullptr, kicks, {}};
    m_waiters.push_back(&waiter);
    if (!waiter.selfTimed && m_clockSleeping) {
        const int32_t left = int32_t(dueMs - uint32_t(m_now.load(std::memory_order_acquire)));
        if (m_publishedAt + std::chrono::milliseconds(left) < m_clockWakesAt)
            m_demand.notify_one();
    }
    bool wakeTickWaiters = false;
    while (!waiter.woken) {
        auto until = end;
        if (waiter.selfTimed && !m_selfTimer) {
            // The clock stopped lending its timer: wait for published ticks
            // as without one.
            waiter.selfTimed = false;
        } else if (waiter.selfTimed) {
            const uint32_t nowMs = m_selfTimer->nowMs();
            if (reached(nowMs, dueMs)) {
                // Serves every wait this time reaches, this one among them.
                const uint32_t current = uint32_t(m_now.load(std::memory_order_acquire));
                publishLocked(reached(nowMs, current) ? nowMs : current, wakeTickWaiters);
                continue;
            }
            // The timer's milliseconds are whole ones: at this point of the
            // steady clock the due one has begun.
            until = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(int32_t(dueMs - nowMs)));
        }
        if (waiter.wake.wait_until(lock, until) == std::cv_status::timeout && !waiter.woken
            && std::chrono::steady_clock::now() >= end)
            break;
    }
    const bool woken = waiter.woken;
    m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &waiter));
    lock.unlock();
    if (wakeTickWaiters)
        m_wake.notify_all();
    return woken;
}

void MediaClock::setSelfTimer(MediaTimer* timer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_selfTimer = timer;
}

uint32_t MediaClock::msUntilWanted(uint32_t nowMs, uint32_t limitMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tickWaiters > 0)
        return 0;
    uint32_t wanted = limitMs;
    for (const Waiter* waiter : m_waiters) {
        if (waiter->woken || waiter->selfTimed)
            continue;
        const int32_t left = int32_t(waiter->due - nowMs);
        if (left <= 0)
            return 0;
        wanted = std::min(wanted, uint32_t(left));
    }
    return wanted;
}

void MediaClock::sleepUntilWanted(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_clockSleeping = true;
    m_clockWakesAt = std::chrono::steady_clock::now() + timeout;
    // A wake-up by a new waiter ends the sleep early: the clock then works
    // out its next tick again.
    if (!m_clockWakeRequested)
        m_demand.wait_until(lock, m_clockWakesAt);
    m_clockWakeRequested = false;
    m_clockSleeping = false;
}

void MediaClock::wakeClock()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clockWakeRequested = true;
    m_demand.notify_one();
}

void MediaClock::kick(std::atomic<uint64_t>& kicks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    kicks.fetch_add(1, std::memory_order_acq_rel);
    for (Waiter* waiter : m_waiters) {
        if (waiter->kicks == &kicks && !waiter->woken) {
            waiter->woken = true;
            waiter->wake.notify_one();
        }
    }
}

void MediaClock::interrupt()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interruptions.fetch_add(1, std::memory_order_acq_rel);
    for (Waiter* waiter : m_waiters) {
        if (!waiter->woken) {
            waiter->woken = true;
            waiter->wake.notify_one();
        }
    }
}
