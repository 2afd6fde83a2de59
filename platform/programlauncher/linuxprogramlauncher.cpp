#include "linuxprogramlauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char **environ;

bool LinuxProgramLauncher::startDetached(const std::string &program, const std::vector<std::string> &arguments)
{
    if (program.empty())
        return false;
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    // Its own session: it outlives the caller's terminal and process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // posix_spawnp looks a bare name up in PATH; it reports a program that
    // cannot be run as an error, not as a child that exits at once.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);

    std::lock_guard<std::mutex> lock(m_mutex);
    reapEnded();
    if (error != 0)
        return false;
    m_children.push_back(pid);
    return true;
}

void LinuxProgramLauncher::reapEnded()
{
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [](pid_t child) {
                                        // Only its own children: other parts of the program
                                        // wait for theirs.
                                        const pid_t done = waitpid(child, nullptr, WNOHANG);
                                        return done == child || done < 0;
                                    }),
                     m_children.end());
}
