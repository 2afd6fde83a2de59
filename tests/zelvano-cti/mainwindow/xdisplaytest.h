#pragma once

#include "traydisplay.h"
#include "testwaits.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

// What the window's tests on an X server of their own (TrayDisplay) share.

// Starts the window manager unless it runs; true once it frames the windows
// shown. A window shown before it took the display over may stay unframed:
// another is shown every half second then, for the suite's bound at most.
inline bool startFramingWindowManager(TrayDisplay &display)
{
    if (!display.startWindowManager())
        return false;
    const QDeadlineTimer deadline(TestWaits::kEventMs);
    while (!deadline.hasExpired()) {
        QWidget probe;
        probe.show();
        if (QTest::qWaitFor([&display, &probe] { return !display.frameOf(probe.winId()).frame.isEmpty(); }, 500))
            return true;
    }
    return false;
}

// The whole main() of such a test: the X server runs (start, given the
// display, is called unless the test cannot run: unavailable tells why)
// before the application object connects to it, and the program's
// translations (its resources) are loaded. The test object is made with the
// display and the reason to skip when a program is missing; it runs on the
// offscreen platform then, or when the server did not come up (the display
// is empty then).
template<typename Test, typename Start>
int runOnDisplay(int argc, char **argv, const QString &unavailable, Start start)
{
    TrayDisplay display;
    if (unavailable.isEmpty() && start(display)) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display.display());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(translations);
    Test test(&display, unavailable);
    return QTest::qExec(&test, argc, argv);
}

// On Xvfb, with one screen of that size ("width x height x depth").
template<typename Test>
int runOnTrayDisplay(int argc, char **argv, const QByteArray &screen)
{
    QString unavailable = TrayDisplay::missingProgram();
    if (!unavailable.isEmpty())
        unavailable += QStringLiteral(" is not installed (packages xvfb and trayer)");
    return runOnDisplay<Test>(argc, argv, unavailable,
                              [&screen](TrayDisplay &display) { return display.start(screen); });
}

// On a desktop of several monitors side by side (Xorg with its dummy
// driver; see TrayDisplay::startMonitors), the one at index primary the
// primary monitor.
template<typename Test>
int runOnMonitors(int argc, char **argv, const QList<QRect> &monitors, int primary)
{
    QString unavailable = TrayDisplay::missingForMonitors();
    if (!unavailable.isEmpty())
        unavailable += QStringLiteral(" is not installed (packages xserver-xorg-core, "
                                      "xserver-xorg-video-dummy and openbox)");
    return runOnDisplay<Test>(argc, argv, unavailable, [&monitors, primary](TrayDisplay &display) {
        return display.startMonitors(monitors, primary);
    });
}
