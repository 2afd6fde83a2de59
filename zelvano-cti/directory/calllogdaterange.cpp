#include "directory/calllogdaterange.h"

#include "app/wallclock.h"

#include <QDateEdit>
#include <QDateTime>
#include <QTimer>

namespace {

// The timer is armed for midnight, but for an hour at most: a machine that
// slept or a clock that was set meanwhile still finds the new day within
// the hour.
const qint64 kLongestWait = 3600 * 1000;

QDate firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

} // namespace

CallLogDateRange::CallLogDateRange(QDateEdit *from, QDateEdit *to, QObject *parent)
    : QObject(parent), m_from(from), m_to(to), m_midnight(new QTimer(this))
{
    m_midnight->setObjectName(QStringLiteral("callLogMidnight"));
    m_midnight->setSingleShot(true);
    // To the second: a coarse timer of an hour may come minutes late.
    m_midnight->setTimerType(Qt::PreciseTimer);
    connect(m_midnight, &QTimer::timeout, this, &CallLogDateRange::followToday);

    m_day = WallClock::today();
    m_setFrom = firstOfMonth(m_day);
    m_setTo = m_day;
    m_from->setMinimumDate(m_setFrom);
    m_from->setDate(m_setFrom);
    m_to->setDate(m_setTo);
    armForMidnight();
}

void CallLogDateRange::followToday()
{
    const QDate today = WallClock::today();
    if (today != m_day) {
        m_day = today;
        const bool toFollows = m_to->date() == m_setTo;
        // "A" first: a "Da" moved on to a new month never stands after it.
        if (toFollows && m_setTo != today) {
            m_setTo = today;
            m_to->setDate(today);
        }
        const QDate monthStart = firstOfMonth(today);
        if (toFollows && m_from->date() == m_setFrom && m_setFrom != monthStart) {
            m_setFrom = monthStart;
            m_from->setDate(monthStart);
            m_from->setMinimumDate(monthStart);
        }
    }
    armForMidnight();
}

void CallLogDateRange::armForMidnight()
{
    const QDateTime now = WallClock::now();
    // A day that starts with a change to summer time has no 00:00: it
    // starts at its first instant.
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    // The day is checked when the timer comes: a second past midnight it has
    // surely changed.
    const qint64 wait = qBound<qint64>(0, now.msecsTo(midnight) + 1000, kLongestWait);
    m_midnight->start(static_cast<int>(wait));
}
