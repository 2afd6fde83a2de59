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

// The whole main() of such a test: the X server, with one screen of that
// size ("width x height x depth"), runs before the application object
// connects to it, and the program's translations (its resources) are
// loaded. The test object is made with the display and the reason to skip
// when a program is missing; it runs on the offscreen platform then, or
// when the server did not come up (the display is empty then).
template<typename Test>
int runOnTrayDisplay(int argc, char **argv, const QByteArray &screen)
{
    TrayDisplay display;
    QString unavailable;
    const QString missing = TrayDisplay::missingProgram();
    if (!missing.isEmpty())
        unavailable = missing + QStringLiteral(" is not installed (packages xvfb and trayer)");
    if (unavailable.isEmpty() && display.start(screen)) {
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

// The same for a desktop of several monitors side by side (Xorg with its
// dummy driver; see TrayDisplay::startMonitors), the one at index primary
// the primary monitor.
template<typename Test>
int runOnMonitors(int argc, char **argv, const QList<QRect> &monitors, int primary)
{
    TrayDisplay display;
    QString unavailable;
    const QString missing = TrayDisplay::missingForMonitors();
    if (!missing.isEmpty())
        unavailable = missing + QStringLiteral(" is not installed (packages xserver-xorg-core, "
                                               "xserver-xorg-video-dummy and openbox)");
    if (unavailable.isEmpty() && display.startMonitors(monitors, primary)) {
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
