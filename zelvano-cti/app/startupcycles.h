#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

class CrashReporter;
class QApplication;

// The program's life: start-up cycles in one process. Each cycle takes the
// single-instance guard, makes a new application object, reads the command
// line, shows a new main window with the command-line user, password and
// address and runs the event loop. An event loop that ends with RestartCode
// starts the next cycle; any other code ends the program.
class StartupCycles
{
public:
    static constexpr int RestartCode = -123456789;
    static constexpr int InstanceRunningCode = 1;
    static constexpr int BadCommandLineCode = 100;

    // Makes the main window of one cycle: no parent, no window flags.
    using WindowFactory =
        std::function<QWidget *(const QString &user, const QString &password, const QString &address)>;

    // Once per process, before the first cycle: the toolkit's pixel-ratio
    // variable and the crash report, written into reportFolder.
    static void prepareProcess(CrashReporter &reporter, const QString &reportFolder);
    // The screens' scaling alone (part of prepareProcess), before the first
    // application object: windows follow the desktop's scale factor as it
    // is, 1.25 and 1.5 included.
    static void prepareScaling();

    // The name of the guard's segment for the user running the process:
    // the key, then the user's id. One instance runs per user: users share
    // the temporary folder that names the segments, and another user's
    // segment, which this user cannot attach, must not stand for this
    // user's own.
    static QString userKey(const QString &key);

    // argc is held by reference: the application objects remove their own
    // options from it and from argv. Each cycle's guard is on userKey(key).
    StartupCycles(int &argc, char **argv, const QString &key, WindowFactory createWindow);
    StartupCycles(const StartupCycles &) = delete;
    StartupCycles &operator=(const StartupCycles &) = delete;

    // Runs cycles until one ends with a code other than RestartCode and
    // returns that code (or InstanceRunningCode, BadCommandLineCode). The
    // last cycle's application object and window stay alive until the
    // process ends.
    int run();

private:
    int &m_argc;
    char **m_argv;
    QString m_key;
    WindowFactory m_createWindow;
    QApplication *m_app = nullptr;
    QPointer<QWidget> m_window;
};
