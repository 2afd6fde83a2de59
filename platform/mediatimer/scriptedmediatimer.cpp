/*
 * Runs a clock that moves only when sleepMs is called, and logs the times read and the sleeps
 * asked for. One mutex guards all the state, so a test can inspect it while another thread uses
 * the clock.
 */
#include "scriptedmediatimer.h"

ScriptedMediaTimer::ScriptedMediaTimer(uint32_t startMs)
    : m_now(startMs)
{
}

uint32_t ScriptedMediaTimer::nowMs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timesRead.push_back(m_now);
    return m_now;
}

void ScriptedMediaTimer::beginPeriod(uint32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts begins minus ends, whatever their periods, so 0 means they balance.
    ++m_activePeriods;
}

void ScriptedMediaTimer::endPeriod(uint32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_activePeriods;
}

void ScriptedMediaTimer::sleepMs(uint32_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The size before the push is this sleep's 0-based index, so the lookup has to come first.
    const auto extra = m_oversleeps.find(m_sleeps.size());
    m_sleeps.push_back(ms);
    // At time 100, sleepMs(10) with 5 extra moves the clock to 115, while m_sleeps records 10.
    m_now += ms + (extra == m_oversleeps.end() ? 0 : extra->second);
}

bool ScriptedMediaTimer::setTimeCriticalPriority()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Follows the latest request, so a later refusal turns it back to false.
    m_priorityRaised = m_priorityGranted;
    return m_priorityGranted;
}

void ScriptedMediaTimer::oversleepAt(size_t sleepIndex, uint32_t extraMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_oversleeps[sleepIndex] = extraMs;
}

void ScriptedMediaTimer::setPriorityGranted(bool granted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_priorityGranted = granted;
}

std::vector<uint32_t> ScriptedMediaTimer::timesRead() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timesRead;
}

std::vector<uint32_t> ScriptedMediaTimer::sleeps() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sleeps;
}

int ScriptedMediaTimer::activePeriods() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_activePeriods;
}

bool ScriptedMediaTimer::priorityRaised() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_priorityRaised;
}
