#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

#include <sys/types.h>

class QTemporaryDir;

// An X server of the test's own (Xvfb on a display it picks itself, so tests
// run side by side) with a system tray host (trayer) that the test starts
// and stops: the tray icon is embedded the way a desktop panel embeds it.
// A window manager (openbox) can be started too, where a test needs windows
// framed with a title bar as on a desktop. Where a test needs several
// monitors side by side on one X screen, which Xvfb cannot give (the toolkit
// takes its screens from the X server's outputs, not from monitors added to
// Xvfb's one output), the server is Xorg with its dummy video driver, whose
// outputs are laid out by the test.
// The server has to run before the application object is made, since the
// platform connects to the display at start.
class TrayDisplay
{
public:
    TrayDisplay();
    ~TrayDisplay();
    TrayDisplay(const TrayDisplay &) = delete;
    TrayDisplay &operator=(const TrayDisplay &) = delete;

    // The first of the programs needed that is not installed, or empty.
    static QString missingProgram();

    // Starts the X server with one screen of that size ("width x height x
    // depth"); false, with the reason, when it did not come up.
    bool start(const QByteArray &screen = QByteArrayLiteral("1280x1024x24"));
    // The programs and driver the monitors need, the first one missing, or
    // empty.
    static QString missingForMonitors();
    // Starts Xorg with one X screen holding a monitor at each rectangle
    // (positions as the desktop lays them out), the one at index primary the
    // primary monitor; false, with the reason, when it did not come up.
    bool startMonitors(const QList<QRect> &monitors, int primary);
    // Starts the tray host on the display; true once it serves the tray.
    bool startTray();
    // Stops the tray host.
    void stopTray();
    // Starts the window manager unless it runs (false when openbox is
    // missing), or stops it.
    bool startWindowManager();
    void stopWindowManager();

    // The window manager's frame around a top-level window and the window's
    // own place, as the X server has them (Qt learns the frame's size at its
    // own pace); an empty frame while the window is not framed.
    struct Frame
    {
        QRect frame;
        QPoint client;
        // Framed, with the title bar above the client area.
        bool hasTitleBar() const { return !frame.isEmpty() && frame.top() < client.y(); }
    };
    Frame frameOf(quint64 window) const;

    // Asks the window manager, as a person at the desktop does (a pager's
    // request, like a drag of the frame or a click on its buttons), to give
    // the window's client area that size, to move it, or to maximise it or
    // take the maximisation back. The window learns of it from the window manager.
    void resizeAsUser(quint64 window, const QSize &size) const;
    // Moves the window's frame to that place, as a drag of its title bar.
    void moveAsUser(quint64 window, const QPoint &framePlace) const;
    void maximizeAsUser(quint64 window, bool maximized) const;

    // Ends the X server at once with that signal, as a crash of the
    // desktop does; the tray host loses its display with it.
    void killServer(int signalNumber);

    QByteArray display() const { return m_display; }
    // This process's environment for a program of the test's own that is
    // to show its windows on this display.
    QProcessEnvironment programEnvironment() const;
    QString reason() const { return m_reason; }

private:
    bool startServer(const QByteArray &screen);
    // Runs the server's command with "-displayfd" and the descriptor, and
    // waits for the display's number.
    bool spawnServer(QList<QByteArray> args, const QString &name);

    pid_t m_server = -1;
    pid_t m_tray = -1;
    pid_t m_windowManager = -1;
    QByteArray m_display;
    QString m_reason;
    // Xorg's configuration and log.
    std::unique_ptr<QTemporaryDir> m_serverFiles;
};
