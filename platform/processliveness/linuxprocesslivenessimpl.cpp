#include "linuxprocesslivenessimpl.h"

#include <cerrno>
#include <climits>
#include <csignal>

bool LinuxProcessLivenessImpl::isAlive(uint64_t pid) const
{
    // kill() reads 0 as "my process group" and -1 as "every process": an id
    // outside the positive pid_t range names no single process.
    if (pid == 0 || pid > static_cast<uint64_t>(INT_MAX))
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0)
        return true;
    return errno == EPERM;
}
