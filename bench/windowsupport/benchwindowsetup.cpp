/*
 * Prepares a process so that a main window can log in to the scripted server, and offers helpers
 * for waiting and for measuring memory. The class holds no state: its effects lie in the ini file,
 * in Qt's default TLS configuration and in the server passed in. The file goes under
 * QDir::homePath(), so a caller that wants a folder of its own must set HOME first.
 */
#include "benchwindowsetup.h"

#include "scriptedctiserver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <unistd.h>

bool BenchWindowSetup::writeSettings(int applicationMode)
{
    QDir().mkpath(QDir::homePath() + QStringLiteral("/ZCti"));
    QFile file(QDir::homePath() + QStringLiteral("/ZCti/zcti.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = "[CTI]\nZaddress=127.0.0.1\nuser=bob\napplicationMode="
                            + QByteArray::number(applicationMode) + "\nLanguage=0\n[GUI]\nx=10\ny=10\n";
    return file.write(text) == text.size();
}

bool BenchWindowSetup::trustScriptedServer()
{
    QFile file(QStringLiteral(CTISERVER_CERT));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The certificate is added to the existing authorities, not put in their place. Only sockets
    // created after the new default is set pick it up.
    config.setCaCertificates(config.caCertificates() + QSslCertificate::fromData(file.readAll(), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(config);
    return true;
}

QString BenchWindowSetup::loginCommand()
{
    // toHex() gives 32 lowercase digits, and the password hashed here must be the one the window
    // is constructed with.
    const QByteArray md5 = QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex();
    return QStringLiteral("<Login><User>bob</User><PWD>%1</PWD><ClientVers>2.1.643.0</ClientVers></Login>")
        .arg(QString::fromLatin1(md5));
}

void BenchWindowSetup::answerLogin(ScriptedCtiServer &server, const QString &clientIp)
{
    server.expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(
                                      QStringLiteral("<Authenticated><API>3.0</API><UserId>u17</UserId><Exten>201</Exten>"
                                                     "<CcRole></CcRole><clientIpAddr>%1</clientIpAddr></Authenticated>")
                                          .arg(clientIp))});
}

double BenchWindowSetup::residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages: 25,600 pages of 4,096 bytes give
    // 102,400 KiB. An unreadable or short file gives 0.
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0 : 0;
}

bool BenchWindowSetup::processUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer guard;
    guard.start();
    // The condition is tested before the clock, so one that already holds succeeds without running
    // any event. Each pass is limited to about 5 ms, but a slow handler can overrun both that and
    // the timeout.
    while (!done()) {
        if (guard.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
