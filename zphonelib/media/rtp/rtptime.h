#pragma once

#include <cstdint>

// A time value or interval with microsecond resolution. CurrentTime() is the
// wall clock, which RTCP needs for its NTP time stamps.
class RTPTime
{
public:
    explicit RTPTime(double seconds = 0.0);
    RTPTime(int64_t seconds, int64_t microseconds);

    static RTPTime CurrentTime();
    static RTPTime FromNTP(uint32_t msw, uint32_t lsw);

    int64_t GetSeconds() const;       // whole seconds (toward minus infinity)
    int64_t GetMicroSeconds() const;  // 0..999999
    double GetDouble() const;
    int64_t GetTotalMicroSeconds() const { return m_usec; }

    // 64-bit NTP time (seconds since 1900 in the high word, fraction in the low).
    uint32_t GetNTPMSW() const;
    uint32_t GetNTPLSW() const;

    RTPTime &operator-=(const RTPTime &t) { m_usec -= t.m_usec; return *this; }
    RTPTime &operator+=(const RTPTime &t) { m_usec += t.m_usec; return *this; }
    bool operator<(const RTPTime &t) const { return m_usec < t.m_usec; }
    bool operator>(const RTPTime &t) const { return m_usec > t.m_usec; }
    bool operator<=(const RTPTime &t) const { return m_usec <= t.m_usec; }
    bool operator>=(const RTPTime &t) const { return m_usec >= t.m_usec; }

private:
    int64_t m_usec;
};
