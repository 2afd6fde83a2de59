#include "statsperiod.h"

#include "app/debugtraces.h"


bool StatsPeriod::bounds(int periodId, const QDateTime &now, QDateTime &from, QDateTime &to)
{
    const QDateTime today(now.date(), QTime(0, 0));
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
        from = today.addDays(-1);
        to = today;
        return true;
    case 3:
        from = today.addDays(-(now.date().dayOfWeek() - 1));
        to = now;
        return true;
    case 4:
        from = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
        to = now;
        return true;
    case 8: {
        const QDate firstOfPrevious = QDate(now.date().year(), now.date().month(), 1).addMonths(-1);
        qCDebug(DebugTraces::supervisor) << Q_FUNC_INFO << "first day of the previous month:" << firstOfPrevious;
        from = QDateTime(firstOfPrevious, QTime(0, 0));
        to = from.addMonths(1);
        return true;
    }
    case 5:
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
