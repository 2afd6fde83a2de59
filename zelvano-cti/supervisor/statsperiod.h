#ifndef STATSPERIOD_H
#define STATSPERIOD_H

#include <QDateTime>

// The statistics periods of the supervisor panel's period selector, by the
// id its items carry: 0 last hour, 1 today, 2 yesterday, 3 current week,
// 4 current month, 8 previous month, 5, 6 and 7 the last 30, 60 and 90 days.
class StatsPeriod
{
public:
    // Start and end of the period at the local time now; false (and the
    // bounds left as they are) for an unknown id.
    static bool bounds(int periodId, const QDateTime &now, QDateTime &from, QDateTime &to);
};

#endif // STATSPERIOD_H
