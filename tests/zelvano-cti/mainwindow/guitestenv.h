#pragma once

#include "../settings/settingstesthome.h"
#include "scriptedctiserver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

// What every main-window test needs: a private home with a settings file,
// message boxes answered by the test, and trust in the scripted CTI
// server's test certificate (added to the default CA list, the way a
// company CA would be; the program's own checks stay on).
class GuiTestEnv
{
public:
    static void trustTestServer()
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = config.caCertificates();
        QFile file(QStringLiteral(CTISERVER_CERT));
        if (file.open(QIODevice::ReadOnly))
            cas += QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        config.setCaCertificates(cas);
        QSslConfiguration::setDefaultConfiguration(config);
    }

    // The password "secret" as the window sends it for the user bob: its
    // MD5 in hex.
    static QString passwordMd5()
    {
        return QString::fromLatin1(QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex());
    }

    // The login command the window sends for bob.
    static QString loginCommand()
    {
        return QStringLiteral("<Login><User>bob</User><PWD>%1</PWD><ClientVers>2.1.643.0</ClientVers></Login>")
            .arg(passwordMd5());
    }

    // The settings file of a user in the given operating mode (and
    // language: 0 Italian, 1 English, 2 Spanish).
    void writeSettings(int mode, const QByteArray &extraGui = QByteArray(), int language = 0)
    {
        home.writeZcti("[CTI]\nZaddress=127.0.0.1\nuser=bob\napplicationMode=" + QByteArray::number(mode)
                       + "\nLanguage=" + QByteArray::number(language) + "\n[GUI]\nx=10\ny=10\n" + extraGui);
    }

    SettingsTestHome home;
    ScriptedMessageBoxes boxes;
};
