#pragma once

#include <QString>

#include <functional>

class ScriptedCtiServer;

// The steps every benchmark of the main window takes before its window logs
// into the scripted CTI server as "bob" with the password "secret".
class BenchWindowSetup
{
public:
    // Writes "ZCti/zcti.ini" in the home folder: the server on 127.0.0.1,
    // the user, the operating mode, Italian texts, the window's place.
    static bool writeSettings(int applicationMode);
    // Adds the scripted server's certificate to the default trusted ones.
    static bool trustScriptedServer();
    // The login envelope the window sends for that user.
    static QString loginCommand();
    // Has the server answer that login: user 201, no call-centre role, the
    // window calling from clientIp (where a desk phone calls it back).
    static void answerLogin(ScriptedCtiServer &server, const QString &clientIp = QStringLiteral("10.1.2.3"));
    // Resident memory of the process, in KiB, from /proc.
    static double residentKb();
    // Runs the event loop until done() holds or timeoutMs have passed.
    static bool processUntil(const std::function<bool()> &done, int timeoutMs);
};
