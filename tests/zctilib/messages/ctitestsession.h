#ifndef CTITESTSESSION_H
#define CTITESTSESSION_H

#include "scriptedctiserver.h"
#include "zctilib.h"

#include <QByteArray>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// A ZCtiLib logged into the scripted CTI server over TLS, with HOME set to
// a folder of its own and a spy on every signal of the library.
class CtiTestSession
{
public:
    // Own extension 201, user id u17, roles OPERATOR and SMS.
    static QString loginAnswer(const QString &ccRole = QStringLiteral("OPERATOR,SMS"),
                               const QString &api = QStringLiteral("3.1"));

    CtiTestSession();
    ~CtiTestSession();

    bool isValid() const { return m_valid; }
    // Logs in and waits until the login answer has been handled.
    bool logIn(const QString &answerBody = loginAnswer());
    // Clears every spy, sends one server message (the body inside
    // <ZCTI>..</ZCTI>) and waits until the client has dispatched it.
    bool deliver(const QString &body);
    // The same for raw bytes sent as they stand.
    bool deliverRaw(const QByteArray &bytes);

    QSignalSpy &spy(const char *signature);
    // Signals emitted since the last deliver(), by signature.
    QStringList emittedSignals() const;
    void clearSpies();

    QString logText() const;
    QString homePath() const { return m_home.path(); }
    ScriptedCtiServer &server() { return *m_server; }
    ZCtiLib &lib() { return *m_lib; }

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    std::unique_ptr<ScriptedCtiServer> m_server;
    std::unique_ptr<ZCtiLib> m_lib;
    QMap<QByteArray, QSignalSpy *> m_spies;
    bool m_valid = false;
};

#endif // CTITESTSESSION_H
