#pragma once

#include <cstddef>
#include <cstdint>

// The report file's path, built without allocating so that a signal handler
// may call it: folder + "zelvano-cti-yyyy_MM_dd_hh_mm.dmp" at a local time.
class CrashReportName
{
public:
    // localSeconds: seconds since 1970-01-01 00:00 of local time (UTC time
    // plus the zone's offset). folder must end with "/". False when the
    // result does not fit into size bytes with its terminating zero.
    static bool build(char *out, size_t size, const char *folder, int64_t localSeconds);
};
