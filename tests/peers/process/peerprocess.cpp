#include "peerprocess.h"

#include <linux/close_range.h>
#include <unistd.h>

void PeerProcess::setupChildProcess()
{
    // Runs in the child between fork and exec: only async-signal-safe calls.
    // Close-on-exec rather than close, so that QProcess's own start pipe still
    // reports a failed exec.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (m_ownGroup)
        setpgid(0, 0);
}
