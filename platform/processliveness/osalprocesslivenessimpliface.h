#pragma once

#include <cstdint>

// Whether a process id names a process that still runs.
class OsalProcessLivenessImplIface
{
public:
    virtual ~OsalProcessLivenessImplIface() = default;

    // True while a process with this id exists, also one that belongs to
    // another user and that we may not signal.
    virtual bool isAlive(uint64_t pid) const = 0;
};
