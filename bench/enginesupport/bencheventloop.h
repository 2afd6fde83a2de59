#pragma once

#include <functional>

// The event loop of a benchmark's main thread, where the engine reports its
// calls, run for a while.
class BenchEventLoop
{
public:
    // Runs it for that long, sleeping a millisecond between rounds.
    static void runFor(int ms);
    // Runs it until the condition holds or the time is over; the
    // condition's last answer.
    static bool runUntil(const std::function<bool()> &condition, int timeoutMs);
};
