/*
 * Asks getpid() on each call, so a forked child gets its own id.
 */
#include "linuxpidimpl.h"

#include <unistd.h>

uint64_t LinuxPidImpl::currentPid() const
{
    return static_cast<uint64_t>(getpid());
}
