// A program that arms the crash report the way the program does and then
// dies of the fault named by its argument: segv, abort, ill, bus or fpe.
#include <QString>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/startupcycles.h"
#include "linuxcrashreporter.h"
#include "settings/zsettingsfiles.h"

namespace {

void segmentationFault()
{
    volatile uintptr_t unmapped = 8;
    *reinterpret_cast<volatile int *>(unmapped) = 1;
}

void abortion()
{
    std::abort();
}

void illegalInstruction()
{
    __builtin_trap();
}

void busError()
{
    std::raise(SIGBUS);
}

void arithmeticError()
{
    std::raise(SIGFPE);
}

} // namespace

// Exported (the helper is linked with its symbols exported) so that the
// report's backtrace names it. The fault comes from a call through a
// pointer, so the compiler keeps this frame whole.
__attribute__((noinline, visibility("default"))) void crashOnPurpose(const char *how)
{
    void (*fault)() = nullptr;
    if (std::strcmp(how, "segv") == 0)
        fault = &segmentationFault;
    else if (std::strcmp(how, "abort") == 0)
        fault = &abortion;
    else if (std::strcmp(how, "ill") == 0)
        fault = &illegalInstruction;
    else if (std::strcmp(how, "bus") == 0)
        fault = &busError;
    else if (std::strcmp(how, "fpe") == 0)
        fault = &arithmeticError;
    if (fault)
        fault();
    // Not reached after a fault.
    std::_Exit(99);
}

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    LinuxCrashReporter reporter;
    StartupCycles::prepareProcess(reporter, ZSettingsFiles::settingsFolder());
    crashOnPurpose(argv[1]);
    return 0;
}
