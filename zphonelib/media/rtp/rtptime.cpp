/*
 * Keeps a time or interval as one signed count of microseconds and converts it to seconds and NTP
 * words. Absolute times count from the Unix epoch, so the NTP conversions shift by the offset
 * between the epochs.
 */
#include "rtptime.h"

#include <chrono>
#include <cmath>

namespace {
// Seconds between 1900-01-01 (NTP epoch) and 1970-01-01 (Unix epoch).
constexpr int64_t kNtpUnixOffset = 2208988800LL;
}

RTPTime::RTPTime(double seconds)
    : m_usec(static_cast<int64_t>(std::llround(seconds * 1000000.0)))
{
}

RTPTime::RTPTime(int64_t seconds, int64_t microseconds)
    : m_usec(seconds * 1000000 + microseconds)
{
}

RTPTime RTPTime::CurrentTime()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return RTPTime(0, std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

RTPTime RTPTime::FromNTP(uint32_t msw, uint32_t lsw)
{
    const int64_t sec = static_cast<int64_t>(msw) - kNtpUnixOffset;
    // The fraction counts 1/2^32 s, so 0x80000000 becomes 500000. The product needs 64 bits.
    const int64_t usec = static_cast<int64_t>((static_cast<uint64_t>(lsw) * 1000000ULL) >> 32);
    return RTPTime(sec, usec);
}

int64_t RTPTime::GetSeconds() const
{
    int64_t s = m_usec / 1000000;
    // Division truncates toward zero: -1500000 gives -1, corrected to -2, which leaves 500000 for
    // GetMicroSeconds().
    if (m_usec < 0 && m_usec % 1000000 != 0)
        --s;
    return s;
}

int64_t RTPTime::GetMicroSeconds() const
{
    return m_usec - GetSeconds() * 1000000;
}

double RTPTime::GetDouble() const
{
    return static_cast<double>(m_usec) / 1000000.0;
}

uint32_t RTPTime::GetNTPMSW() const
{
    return static_cast<uint32_t>(GetSeconds() + kNtpUnixOffset);
}

uint32_t RTPTime::GetNTPLSW() const
{
    return static_cast<uint32_t>((static_cast<uint64_t>(GetMicroSeconds()) << 32) / 1000000ULL);
}
