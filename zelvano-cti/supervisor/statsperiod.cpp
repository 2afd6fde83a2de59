/*
 * Turns a period id and a given instant into a start and an end. Running periods end at that
 * instant; yesterday and the previous month end where the following day or month starts.
 */
#include "statsperiod.h"

#include "app/debugtraces.h"


bool StatsPeriod::bounds(int periodId, const QDateTime &now, QDateTime &from, QDateTime &to)
{
    // A day starts at its first instant: where the clocks go from 00:00 to
    // 01:00, the day has no midnight.
    const QDate day = now.date();
    const QDateTime today = day.startOfDay();
    const QDate firstOfMonth(day.year(), day.month(), 1);
    switch (periodId) {
    case 0:
        from = now.addSecs(-3600);
        to = now;
        return true;
    case 1:
        from = today;
        to = now;
        return true;
    case 2:
        from = day.addDays(-1).startOfDay();
        to = today;
        return true;
    case 3:
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so weeks start on Monday: a
        // Wednesday goes back 3 - 1 = 2 days.
        from = day.addDays(-(day.dayOfWeek() - 1)).startOfDay();
        to = now;
        return true;
    case 4:
        from = firstOfMonth.startOfDay();
        to = now;
        return true;
    case 8: {
        // Counting from the 1st avoids month lengths and crosses the year: 1 January gives 1
        // December.
        const QDate firstOfPrevious = firstOfMonth.addMonths(-1);
        qCDebug(DebugTraces::supervisor) << Q_FUNC_INFO << "first day of the previous month:" << firstOfPrevious;
        from = firstOfPrevious.startOfDay();
        to = firstOfMonth.startOfDay();
        return true;
    }
    case 5:
        // Counted back from the present time of day, not from the start of a day.
        from = now.addDays(-30);
        to = now;
        return true;
    case 6:
        from = now.addDays(-60);
        to = now;
        return true;
    case 7:
        from = now.addDays(-90);
        to = now;
        return true;
    default:
        return false;
    }
}
