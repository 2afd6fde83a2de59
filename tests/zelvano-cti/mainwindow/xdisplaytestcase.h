#pragma once

#include "traydisplay.h"

#include <QObject>
#include <QString>

// What every test on an X server of its own (run with runOnTrayDisplay or
// runOnMonitors) starts with: the display, or the reason the test cannot
// run, which skips it; the scripted CTI server's certificate trusted. Qt
// Test runs the slot below for the subclass as its own.
class XDisplayTestCase : public QObject
{
    Q_OBJECT

public:
    XDisplayTestCase(TrayDisplay *display, const QString &unavailable);

protected:
    // What the test's desktop runs beside the X server (a window manager, a
    // tray, the accessibility bus's client) and what the test checks of it
    // before its first test; called once the display is up and the
    // server's certificate trusted.
    virtual void startDesktop() = 0;

    TrayDisplay *m_display;
    QString m_unavailable;

private slots:
    void initTestCase();
};
