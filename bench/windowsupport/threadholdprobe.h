#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest the calling thread's event loop was held while the probe ran:
// a timer of that thread ticks every millisecond, and the longest gap
// between two ticks is the longest hold. The stretch from the last tick to
// stop() counts too: work done in one stretch leaves the probe no tick.
class ThreadHoldProbe
{
public:
    ThreadHoldProbe();
    ThreadHoldProbe(const ThreadHoldProbe &) = delete;
    ThreadHoldProbe &operator=(const ThreadHoldProbe &) = delete;

    void start();
    // Stops the probe and returns the longest hold seen since start(), in
    // milliseconds.
    qint64 stop();

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};
