/*
 * Builds the path of a crash report in the caller's buffer with integer arithmetic alone, using no
 * heap, locale or time functions. build() splits the local seconds into a day count and a time of
 * day, derives the calendar date, and feeds the parts to a small bounded writer that reports at
 * the end whether everything fitted.
 */
#include "crashreportname.h"

namespace {

class Writer
{
public:
    Writer(char *out, size_t size) : m_out(out), m_size(size) {}

    void text(const char *s)
    {
        while (*s)
            put(*s++);
    }
    void number(int64_t value, int digits)
    {
        char buf[24];
        int n = 0;
        // Works on the magnitude and collects its digits from the last to the first. With two
        // digits asked for, 7 yields "7", gets one zero in front and comes out as "07"; longer
        // numbers are not cut.
        uint64_t v = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
        do {
            buf[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < static_cast<int>(sizeof buf));
        if (value < 0)
            put('-');
        for (int i = n; i < digits; ++i)
            put('0');
        while (n > 0)
            put(buf[--n]);
    }
    bool finish()
    {
        // One byte must be left for the terminating zero: a buffer of 5 holds 4 characters. On
        // failure the buffer is left without a terminator.
        if (m_used >= m_size)
            return false;
        m_out[m_used] = '\0';
        return true;
    }

private:
    void put(char c)
    {
        if (m_used < m_size)
            m_out[m_used] = c;
        // Counts on even when the buffer is full, which is how finish() learns of the overflow.
        ++m_used;
    }

    char *m_out;
    size_t m_size;
    size_t m_used = 0;
};

// Rounds towards minus infinity, where C++ division rounds towards zero. Second -1 thus falls on
// day -1 at 23:59, not on day 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

bool CrashReportName::build(char *out, size_t size, const char *folder, int64_t localSeconds)
{
    const int64_t days = floorDiv(localSeconds, 86400);
    const int64_t secondOfDay = localSeconds - days * 86400;

    // Civil date of a day count since 1970-01-01 (proleptic Gregorian).
    const int64_t z = days + 719468;
    // Years are counted from 1 March, which puts the leap day last, in cycles of 400 years or
    // 146097 days. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10: 1 January,
    // and as January belongs to the next civil year, 1970.
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    Writer w(out, size);
    w.text(folder);
    w.text("zelvano-cti-");
    w.number(year, 4);
    w.text("_");
    w.number(month, 2);
    w.text("_");
    w.number(day, 2);
    w.text("_");
    w.number(secondOfDay / 3600, 2);
    w.text("_");
    w.number(secondOfDay % 3600 / 60, 2);
    w.text(".dmp");
    return w.finish();
}
