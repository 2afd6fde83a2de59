#ifndef LINUXPROGRAMLAUNCHER_H
#define LINUXPROGRAMLAUNCHER_H

#include "programlauncher.h"

#include <mutex>
#include <sys/types.h>
#include <vector>

// Starts programs with posix_spawn in a session of their own. Unlike a
// fork, the spawn does not copy the caller's page tables (nor make every
// page of the caller copy-on-write until the child runs): a few
// milliseconds whatever the caller's size, and no stall of its other
// threads. The children are the caller's: the ones that ended are reaped
// at each later start, so none stays a zombie for long.
class LinuxProgramLauncher : public ProgramLauncher
{
public:
    bool startDetached(const std::string &program, const std::vector<std::string> &arguments) override;

private:
    void reapEnded();

    std::mutex m_mutex;
    std::vector<pid_t> m_children;
};

#endif // LINUXPROGRAMLAUNCHER_H
