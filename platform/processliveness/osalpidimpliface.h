#pragma once

#include <cstdint>

// The id of the running process, as the operating system gives it.
class OsalPidImplIface
{
public:
    virtual ~OsalPidImplIface() = default;

    // The running process's id, zero-extended to 64 bits.
    virtual uint64_t currentPid() const = 0;
};
