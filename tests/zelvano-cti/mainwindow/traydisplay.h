#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// An X server of the test's own (Xvfb on a display it picks itself, so tests
// run side by side) with a system tray host (trayer) that the test starts
// and stops: the tray icon is embedded the way a desktop panel embeds it.
// The server has to run before the application object is made, since the
// platform connects to the display at start.
class TrayDisplay
{
public:
    TrayDisplay() = default;
    ~TrayDisplay();
    TrayDisplay(const TrayDisplay &) = delete;
    TrayDisplay &operator=(const TrayDisplay &) = delete;

    // The first of the programs needed that is not installed, or empty.
    static QString missingProgram();

    // Starts the X server; false, with the reason, when it did not come up.
    bool start();
    // Starts or stops the tray host on the display.
    bool startTray();
    void stopTray();

    QByteArray display() const { return m_display; }
    QString reason() const { return m_reason; }

private:
    pid_t m_server = -1;
    pid_t m_tray = -1;
    QByteArray m_display;
    QString m_reason;
};
