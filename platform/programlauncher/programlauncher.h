#ifndef PROGRAMLAUNCHER_H
#define PROGRAMLAUNCHER_H

#include <string>
#include <vector>

// Starts a program that runs on its own, detached from the caller: the
// caller does not wait for it and is not told when it ends.
class ProgramLauncher
{
public:
    virtual ~ProgramLauncher() = default;

    // The program (a path, or a name looked for in PATH) with its
    // arguments, each passed as it is (no shell reads them). False when it
    // could not be started.
    virtual bool startDetached(const std::string &program, const std::vector<std::string> &arguments) = 0;

    // The launcher of the system the program runs on; safe to use from any
    // thread.
    static ProgramLauncher &system();
};

#endif // PROGRAMLAUNCHER_H
