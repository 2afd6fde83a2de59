#pragma once

#include <QDate>
#include <QDateTime>

#include <atomic>

// The local date and time the program goes by: the system's clock, which a
// test moves (to a minute before midnight, into the next day or month)
// instead of waiting for it. Read from any thread.
class WallClock
{
public:
    static QDateTime now()
    {
        return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + offset().load());
    }

    static QDate today() { return now().date(); }

    // For tests: from now on the clock reads `at` and runs on from there; an
    // invalid time gives the system's clock back.
    static void setNowForTesting(const QDateTime &at)
    {
        offset().store(at.isValid() ? at.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch() : 0);
    }

private:
    static std::atomic<qint64> &offset()
    {
        static std::atomic<qint64> msecs {0};
        return msecs;
    }
};
