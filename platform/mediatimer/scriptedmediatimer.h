#pragma once

#include "mediatimer.h"

#include <map>
#include <mutex>
#include <vector>

// A timer with virtual time for tests: sleeping advances the time at once, and
// a test can make chosen sleeps oversleep to play a delayed thread.
class ScriptedMediaTimer : public MediaTimer
{
public:
    explicit ScriptedMediaTimer(uint32_t startMs = 0);

    uint32_t nowMs() override;
    void beginPeriod(uint32_t periodMs) override;
    void endPeriod(uint32_t periodMs) override;
    void sleepMs(uint32_t ms) override;
    bool setTimeCriticalPriority() override;

    // The sleep with this 0-based index lasts extraMs longer than asked.
    void oversleepAt(size_t sleepIndex, uint32_t extraMs);
    void setPriorityGranted(bool granted);

    std::vector<uint32_t> timesRead() const;
    std::vector<uint32_t> sleeps() const;
    int activePeriods() const;
    bool priorityRaised() const;

private:
    mutable std::mutex m_mutex;
    uint32_t m_now;
    std::map<size_t, uint32_t> m_oversleeps;
    std::vector<uint32_t> m_timesRead;
    std::vector<uint32_t> m_sleeps;
    int m_activePeriods = 0;
    bool m_priorityGranted = true;
    bool m_priorityRaised = false;
};
