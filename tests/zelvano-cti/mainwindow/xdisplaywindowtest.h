#pragma once

#include "guitestenv.h"
#include "xdisplaytestcase.h"

#include "mainwindow/zpgui.h"

#include <QRect>
#include <QString>

#include <memory>

class QWidget;

// What the main window's tests on an X server of their own share beyond
// the display: a private home and a scripted CTI server over TLS for each
// test; the window logged in as bob. Qt Test runs the slots below for the
// subclass as its own.
class XDisplayWindowTest : public XDisplayTestCase
{
    Q_OBJECT

public:
    using XDisplayTestCase::XDisplayTestCase;

protected:
    // The login's answer for bob, and the commands the window has sent once
    // it has it (the login and its initial requests).
    static const QString LoginAnswer;
    static constexpr int LoginCommands = 9;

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

    std::unique_ptr<GuiTestEnv> m_env;
    std::unique_ptr<ScriptedCtiServer> m_server;
    std::unique_ptr<ZPGui> m_gui;

private slots:
    void init();
    void cleanup();
};
