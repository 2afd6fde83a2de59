/*
 * Program entry: prepares the process, then runs the start-up cycles, which receive the main
 * window's factory as a function pointer.
 */
#include "app/startupcycles.h"
#include "linuxcrashreporter.h"
#include "mainwindow/zpgui.h"
#include "settings/zsettingsfiles.h"

namespace {

QWidget *createMainWindow(const QString &user, const QString &password, const QString &address)
{
    return new ZPGui(user, password, address, nullptr, Qt::WindowFlags());
}

} // namespace

int main(int argc, char *argv[])
{
    // Declared before the cycles, so it is destroyed after them.
    LinuxCrashReporter crashReporter;
    StartupCycles::prepareProcess(crashReporter, ZSettingsFiles::settingsFolder());
    StartupCycles cycles(argc, argv, QStringLiteral("ZPHONE_KEY"), &createMainWindow);
    return cycles.run();
}
