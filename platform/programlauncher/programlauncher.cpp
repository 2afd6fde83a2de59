/*
 * Builds one launcher on the first call and shares it among all callers.
 */
#include "programlauncher.h"

#include "linuxprogramlauncher.h"

ProgramLauncher &ProgramLauncher::system()
{
    static LinuxProgramLauncher launcher;
    return launcher;
}
