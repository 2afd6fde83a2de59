#pragma once

#include <csignal>

#include "crashreporter.h"

// Catches SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL on an alternate stack
// (a stack overflow still gets its report). The handler writes the report
// with async-signal-safe calls only, puts the signal's default action back
// and raises the signal again, so the process dies as it would have without
// the report. The local time offset is taken when the reporter is armed.
class LinuxCrashReporter : public CrashReporter
{
public:
    bool install(const std::string &folder) override;

private:
    static void writeCrashDump(int signal, siginfo_t *info, void *context);
};
