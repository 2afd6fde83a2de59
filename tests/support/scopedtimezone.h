#ifndef SCOPEDTIMEZONE_H
#define SCOPEDTIMEZONE_H

#include <QByteArray>

// Runs the rest of a scope in another time zone (the TZ variable, read again
// by the C library), and gives the process its own zone back at the scope's
// end, whatever way the test leaves it.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone);
    ~ScopedTimeZone();

    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_oldZone;
    bool m_hadZone;
};

#endif // SCOPEDTIMEZONE_H
