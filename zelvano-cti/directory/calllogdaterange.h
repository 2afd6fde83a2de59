#pragma once

#include <QDate>
#include <QObject>

class QDateEdit;
class QTimer;

// The call log's date range, "Da" and "A": from the first day of the month
// (also the earliest date that may be chosen) to today, as the program
// starts. At midnight the dates the user has not set by hand move with the
// day, as a start on the new day would set them; a date set by hand stays.
// Left running overnight, the log otherwise kept "A" on the day before for
// good, and the new day's calls, missed ones included, out of sight.
class CallLogDateRange : public QObject
{
    Q_OBJECT

public:
    CallLogDateRange(QDateEdit *from, QDateEdit *to, QObject *parent = nullptr);

public slots:
    // The day may have changed (the midnight timer calls it, and anyone may):
    // "A" moves to today unless set by hand; "Da" moves to the first of a
    // new month unless set by hand, and only while "A" follows the day.
    void followToday();

private:
    void armForMidnight();

    QDateEdit *m_from;
    QDateEdit *m_to;
    // The dates this range last put into the fields: a field that shows
    // another one was set by hand.
    QDate m_setFrom;
    QDate m_setTo;
    // The day the range was last brought up to.
    QDate m_day;
    QTimer *m_midnight;
};
