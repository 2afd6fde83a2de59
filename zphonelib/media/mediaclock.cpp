#include "mediaclock.h"

MediaClock& MediaClock::instance()
{
    static MediaClock clock;
    return clock;
}

void MediaClock::publish(uint32_t nowMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now.store(uint64_t(nowMs), std::memory_order_release);
        m_ticks.fetch_add(1, std::memory_order_acq_rel);
    }
    m_wake.notify_all();
}

bool MediaClock::waitForTick(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t seen = m_ticks.load(std::memory_order_acquire);
    return m_wake.wait_for(lock, timeout, [&] { return m_ticks.load(std::memory_order_acquire) != seen; });
}
