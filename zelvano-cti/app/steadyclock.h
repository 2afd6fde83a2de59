#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>

// Milliseconds of a monotonic clock, for the program's short spans that a
// person feels (a chat bubble's merge window, the time a balloon's button
// stood under the pointer). A test replaces it to let time pass at once, or
// in step with what it drives. Read from the GUI thread.
class SteadyClock
{
public:
    using Source = std::function<qint64()>;

    static qint64 now()
    {
        if (source())
            return source()();
        static QElapsedTimer steady;
        if (!steady.isValid())
            steady.start();
        return steady.elapsed();
    }

    // For tests: the clock reads what `replacement` gives; an empty one
    // gives the steady clock back.
    static void setForTesting(const Source &replacement) { source() = replacement; }

private:
    static Source &source()
    {
        static Source replaced;
        return replaced;
    }
};
