#include "media/mediaclock.h"
#include "media/medialogsink.h"
#include "media/timeticker.h"
#include "mediatimer/linuxmediatimer.h"
#include "mediatimer/scriptedmediatimer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class DebugLines : public MediaLogSink
{
public:
    void log(int, const char*) override {}
    void debug(const char* text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.emplace_back(text);
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Runs a ticker on virtual time until it has ticked at least `ticks` times.
void runTicks(TimeTicker& ticker, uint64_t ticks)
{
    ticker.start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ticker.tickCount() < ticks && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ticker.stop();
    ticker.wait();
}

} // namespace

TEST(TimeTicker, TicksOnScheduleAnchoredAtTheFirstTick)
{
    ScriptedMediaTimer timer(1000);
    MediaClock clock;
    TimeTicker ticker(1, &timer, &clock);
    runTicks(ticker, 50);
    const std::vector<uint32_t> times = timer.timesRead();
    ASSERT_GE(times.size(), 50u);
    for (size_t k = 0; k < times.size(); ++k)
        ASSERT_EQ(times[k], 1000u + k) << "tick " << k;
    for (uint32_t s : timer.sleeps())
        EXPECT_EQ(s, 1u);
    EXPECT_EQ(clock.now(), uint64_t(times.back()));
    EXPECT_EQ(clock.ticks(), times.size());
    EXPECT_EQ(timer.activePeriods(), 0) << "the 1 ms period is given back";
    EXPECT_TRUE(ticker.priorityRaised());
    EXPECT_FALSE(ticker.isRunning());
}

TEST(TimeTicker, DelayedThreadCatchesUpBackToBack)
{
    ScriptedMediaTimer timer(0);
    timer.oversleepAt(10, 5); // the 11th sleep lasts 6 ms instead of 1
    MediaClock clock;
    TimeTicker ticker(1, &timer, &clock);
    runTicks(ticker, 40);
    const std::vector<uint32_t> times = timer.timesRead();
    ASSERT_GE(times.size(), 40u);
    // Ticks 0..10 on time; tick 11 comes at 16 and ticks 12..16 follow at
    // once; from tick 16 on every tick is exactly on its schedule again.
    for (size_t k = 0; k <= 10; ++k)
        EXPECT_EQ(times[k], k);
    for (size_t k = 11; k <= 16; ++k)
        EXPECT_EQ(times[k], 16u) << "tick " << k;
    for (size_t k = 16; k < times.size(); ++k)
        EXPECT_EQ(times[k], k) << "tick " << k;
    // Only on-time ticks sleep, one period each.
    EXPECT_EQ(timer.sleeps().size(), times.size() - 5);
}

TEST(TimeTicker, LongPeriodSleepsAtMostOnePeriod)
{
    ScriptedMediaTimer timer(0);
    MediaClock clock;
    TimeTicker ticker(20, &timer, &clock);
    runTicks(ticker, 5);
    for (uint32_t s : timer.sleeps())
        EXPECT_EQ(s, 20u);
    const std::vector<uint32_t> times = timer.timesRead();
    for (size_t k = 0; k < times.size(); ++k)
        EXPECT_EQ(times[k], 20u * k);
}

TEST(TimeTicker, StopTwiceReportsAlreadyStopped)
{
    ScriptedMediaTimer timer(0);
    MediaClock clock;
    DebugLines lines;
    TimeTicker ticker(1, &timer, &clock, &lines);
    ticker.start();
    ticker.stop();
    ticker.stop();
    ticker.wait();
    // The thread's own "starting" may come before or after the stops.
    std::vector<std::string> got = lines.lines();
    ASSERT_EQ(got.size(), 3u);
    const auto starting = std::find(got.begin(), got.end(), "TimeTicker: starting");
    ASSERT_NE(starting, got.end());
    got.erase(starting);
    EXPECT_EQ(got, (std::vector<std::string>{"TimeTicker: stopping", "TimeTicker: already stopped"}));
}

TEST(TimeTicker, PriorityRefusedStillTicks)
{
    ScriptedMediaTimer timer(0);
    timer.setPriorityGranted(false);
    MediaClock clock;
    TimeTicker ticker(1, &timer, &clock);
    runTicks(ticker, 3);
    EXPECT_FALSE(ticker.priorityRaised());
    EXPECT_GE(ticker.tickCount(), 3u);
}

TEST(TimeTicker, RealClockWakesWaitingDevices)
{
    LinuxMediaTimer timer;
    MediaClock clock;
    TimeTicker ticker(1, &timer, &clock);
    ticker.start();
    int woken = 0;
    for (int i = 0; i < 20; ++i) {
        if (clock.waitForTick(std::chrono::milliseconds(500)))
            ++woken;
    }
    ticker.stop();
    ticker.wait();
    EXPECT_EQ(woken, 20);
    EXPECT_GE(ticker.tickCount(), 19u);
    EXPECT_FALSE(clock.waitForTick(std::chrono::milliseconds(20))) << "no tick once stopped";
}

TEST(MediaClock, WaitTimesOutWithoutClock)
{
    MediaClock clock;
    EXPECT_FALSE(clock.waitForTick(std::chrono::milliseconds(5)));
    std::thread publisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock.publish(1234);
    });
    EXPECT_TRUE(clock.waitForTick(std::chrono::seconds(10)));
    publisher.join();
    EXPECT_EQ(clock.now(), 1234u);
}

namespace {

// Publishes ticks from `from` on, one media millisecond each, until `stop`
// is set.
void publishTicks(MediaClock& clock, uint32_t from, std::atomic<bool>& stop)
{
    for (uint32_t now = from; !stop.load(); ++now) {
        clock.publish(now);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace

TEST(MediaClock, WaitUntilWakesAtTheDueTickOnly)
{
    MediaClock clock;
    clock.publish(100);
    std::atomic<bool> stop{false};
    std::thread publisher(publishTicks, std::ref(clock), 101u, std::ref(stop));
    EXPECT_TRUE(clock.waitUntil(140, clock.interruptions(), std::chrono::seconds(10)));
    const uint64_t woken = clock.now();
    stop = true;
    publisher.join();
    EXPECT_GE(woken, 140u) << "woken before its media time";
}

TEST(MediaClock, WaitUntilComparesAcrossTheMillisecondWrap)
{
    MediaClock clock;
    clock.publish(0xFFFFFFF0u);
    std::atomic<bool> stop{false};
    std::thread publisher(publishTicks, std::ref(clock), 0xFFFFFFF1u, std::ref(stop));
    // 0x10 is 32 ms after the last published time, past the wrap.
    EXPECT_TRUE(clock.waitUntil(0x10u, clock.interruptions(), std::chrono::seconds(10)));
    const uint32_t woken = uint32_t(clock.now());
    stop = true;
    publisher.join();
    EXPECT_TRUE(woken >= 0x10u && woken < 0x1000u) << woken;
}

TEST(MediaClock, InterruptEndsWaitsAndATimeoutDoesNot)
{
    MediaClock clock;
    clock.publish(100);
    EXPECT_FALSE(clock.waitUntil(200, clock.interruptions(), std::chrono::milliseconds(5)));
    const uint64_t seen = clock.interruptions();
    std::thread interrupter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock.interrupt();
    });
    EXPECT_TRUE(clock.waitUntil(200, seen, std::chrono::seconds(10)));
    interrupter.join();
    // An interruption between reading the count and waiting is not lost.
    EXPECT_TRUE(clock.waitUntil(200, seen, std::chrono::seconds(10)));
}

TEST(MediaClock, KickEndsOnlyTheWaitWatchingIt)
{
    MediaClock clock;
    clock.publish(100);
    std::atomic<uint64_t> mine{0};
    std::atomic<uint64_t> other{0};
    std::atomic<bool> otherWoken{false};
    // Another device's wait, due later, is left alone by the kick.
    std::thread bystander([&] {
        otherWoken = clock.waitUntil(500, clock.interruptions(), std::chrono::milliseconds(300), &other, 0);
    });
    std::thread kicker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock.kick(mine);
    });
    EXPECT_TRUE(clock.waitUntil(500, clock.interruptions(), std::chrono::seconds(10), &mine, 0));
    kicker.join();
    bystander.join();
    EXPECT_FALSE(otherWoken.load());
    EXPECT_EQ(mine.load(), 1u);
    EXPECT_EQ(other.load(), 0u);
    // A kick between reading the count and waiting is not lost; a count
    // already seen does not end the wait.
    EXPECT_TRUE(clock.waitUntil(500, clock.interruptions(), std::chrono::seconds(10), &mine, 0));
    EXPECT_FALSE(clock.waitUntil(500, clock.interruptions(), std::chrono::milliseconds(5), &mine, 1));
}

TEST(TimeTicker, OnDemandSleepsWhileNobodyWaitsAndTicksForAWaiter)
{
    LinuxMediaTimer timer;
    MediaClock clock;
    TimeTicker ticker(1, &timer, &clock);
    ticker.setTickOnDemand(true);
    ticker.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t idleStart = clock.ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uint64_t idleTicks = clock.ticks() - idleStart;
    // A device 30 ms from its next packet is woken at that tick.
    const uint32_t due = uint32_t(clock.now()) + 30;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(clock.waitUntil(due, clock.interruptions(), std::chrono::seconds(2)));
    const auto waited = std::chrono::steady_clock::now() - begin;
    const uint32_t woken = uint32_t(clock.now());
    // Any-tick waiters still get every tick.
    int ticked = 0;
    for (int i = 0; i < 10; ++i)
        ticked += clock.waitForTick(std::chrono::milliseconds(500)) ? 1 : 0;
    ticker.stop();
    ticker.wait();
    EXPECT_LE(idleTicks, 10u) << "the idle clock ticks about every " << TimeTicker::kIdleTickMs << " ms";
    EXPECT_GE(int32_t(woken - due), 0);
    EXPECT_LT(waited, std::chrono::milliseconds(30 + 2 * TimeTicker::kIdleTickMs));
    EXPECT_EQ(ticked, 10);
}

namespace {

// The system's timer, counting the times the clock thread reads it: the
// clock thread is the one that asks for the time-critical priority.
class ClockThreadReads : public LinuxMediaTimer
{
public:
    uint32_t nowMs() override
    {
        if (std::this_thread::get_id() == m_clockThread.load())
            ++m_reads;
        return LinuxMediaTimer::nowMs();
    }
    bool setTimeCriticalPriority() override
    {
        m_clockThread = std::this_thread::get_id();
        return LinuxMediaTimer::setTimeCriticalPriority();
    }
    uint64_t reads() const { return m_reads.load(); }

private:
    std::atomic<std::thread::id> m_clockThread{};
    std::atomic<uint64_t> m_reads{0};
};

} // namespace

// Devices a few milliseconds apart each wake at their own media time
// without the on-demand clock thread waking for them; a stopped clock takes
// its timer back, and then only published ticks end a wait.
TEST(TimeTicker, OnDemandClockLeavesTimedWaitsToTheirThreads)
{
    ClockThreadReads timer;
    MediaClock clock;
    TimeTicker ticker(1, &timer, &clock);
    ticker.setTickOnDemand(true);
    ticker.start();
    while (!ticker.isTicking())
        std::this_thread::yield();
    const uint64_t readsBefore = timer.reads();
    const auto begin = std::chrono::steady_clock::now();
    int woken = 0;
    int early = 0;
    for (int i = 0; i < 25; ++i) {
        const uint32_t due = timer.nowMs() + 3 + uint32_t(i % 7);
        if (clock.waitUntil(due, clock.interruptions(), std::chrono::seconds(2)))
            ++woken;
        if (int32_t(uint32_t(clock.now()) - due) < 0 || int32_t(timer.nowMs() - due) < 0)
            ++early;
    }
    const auto waitedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    const uint64_t clockReads = timer.reads() - readsBefore;
    // A time read before a later published one leaves the media time as it is.
    const uint64_t published = clock.now();
    clock.publish(uint32_t(published) - 50);
    EXPECT_EQ(clock.now(), published);
    ticker.stop();
    ticker.wait();
    EXPECT_EQ(woken, 25);
    EXPECT_EQ(early, 0) << "a wait ended before its media time";
    // Only the idle ticks: about one every kIdleTickMs.
    EXPECT_LE(clockReads, uint64_t(waitedMs) / TimeTicker::kIdleTickMs + 3) << "over " << waitedMs << " ms";
    EXPECT_FALSE(clock.waitUntil(timer.nowMs() + 5, clock.interruptions(), std::chrono::milliseconds(30)))
        << "no clock, no tick";
}

// The process-wide clock outlives the process's exit: the clock thread may
// still sleep in it while exit() runs the static destructors (a desktop
// log-out, a lost display), and the program must end at once all the same.
TEST(MediaClock, ProcessEndsWhileTheClockThreadSleeps)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<bool> sleeping{false};
        std::thread([&sleeping] {
            MediaClock& clock = MediaClock::instance();
            sleeping = true;
            clock.sleepUntilWanted(std::chrono::seconds(60));
        }).detach();
        while (!sleeping)
            std::this_thread::yield();
        // Lets the thread reach its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 1000 && ended == 0; ++i) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_EQ(ended, child) << "the process hung in its exit";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
