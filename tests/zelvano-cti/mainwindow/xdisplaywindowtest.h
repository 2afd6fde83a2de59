#pragma once

#include "guitestenv.h"
#include "traydisplay.h"

#include "mainwindow/zpgui.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class QWidget;

// What the main window's tests on an X server of their own (run with
// runOnTrayDisplay or runOnMonitors) share: the display, or the reason it is
// missing; a private home and a scripted CTI server over TLS for each test;
// the window logged in as bob. Qt Test runs the slots below for the
// subclass as its own.
class XDisplayWindowTest : public QObject
{
    Q_OBJECT

public:
    XDisplayWindowTest(TrayDisplay *display, const QString &unavailable);

protected:
    // The login's answer for bob, and the commands the window has sent once
    // it has it (the login and its initial requests).
    static const QString LoginAnswer;
    static constexpr int LoginCommands = 9;

    // What the test's desktop runs beside the X server (a window manager, a
    // tray) and what the test checks of it before its first test; called
    // once the display is up and the server's certificate trusted.
    virtual void startDesktop() = 0;

    // Bob's settings file in CTI mode, with the further lines of its [CTI]
    // and [GUI] sections.
    void writeCtiModeSettings(const QString &ctiSettings, const QString &guiSettings);
    // The [GUI] lines of a stored client rectangle.
    static QString storedPlace(const QRect &stored);
    // The client rectangle stored in the settings file.
    QRect storedGeometry() const;

    // A new scripted server, listening with a certificate for its address.
    bool startServer();
    // The window made, the server set to answer its login.
    void openWindow();
    // The window made, logged in and shown.
    bool openLoggedIn();
    // The same, and framed by the window manager.
    bool openFramed();
    // Framed on the server, and the window knows its frame.
    bool framed(const QWidget *w) const;

    TrayDisplay *m_display;
    QString m_unavailable;
    std::unique_ptr<GuiTestEnv> m_env;
    std::unique_ptr<ScriptedCtiServer> m_server;
    std::unique_ptr<ZPGui> m_gui;

private slots:
    void initTestCase();
    void init();
    void cleanup();
};
