// The program's own start-up cycles with its real main window, for tests
// that restart it: the guard's key comes from ZELVANO_TEST_INSTANCE_KEY, the
// scripted CTI server's test certificate is trusted like a company CA and
// message boxes are answered "Yes". Each window prints "ready <pid>"; the
// line "restart" on standard input makes the settings dialog ask for a
// restart, "quit" quits through the window's quit operation, "answer"
// answers the calls ringing on the window's lines.
#include <QApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>
#include <unistd.h>

#include "app/startupcycles.h"
#include "calls/wdgincomingcallline.h"
#include "mainwindow/zpgui.h"
#include "settings/zmessageboxes.h"
#include "settings/zsettingsdialog.h"
#include "stdincommands.h"

namespace {

ZSettingsDialog *settingsDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<ZSettingsDialog *>(w))
            return dialog;
    }
    return nullptr;
}

QWidget *createWindow(const QString &user, const QString &password, const QString &address)
{
    auto *window = new ZPGui(user, password, address, nullptr, Qt::WindowFlags());
    std::printf("ready %d\n", static_cast<int>(getpid()));
    std::fflush(stdout);

    auto *input = new StdinCommands(window);
    QObject::connect(input, &StdinCommands::line, window, [window](const QByteArray &line) {
        if (line == "restart") {
            if (ZSettingsDialog *dialog = settingsDialog())
                emit dialog->sigRestartRequested(true);
        } else if (line == "quit" || line == "eof") {
            window->quitApplication(false);
        } else if (line == "answer") {
            for (wdgIncomingCallLine *ringing : window->findChildren<wdgIncomingCallLine *>())
                ringing->answerCall();
        }
    });
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QFile certificate(QStringLiteral(CTISERVER_CERT));
    if (certificate.open(QIODevice::ReadOnly))
        config.setCaCertificates(config.caCertificates() + QSslCertificate::fromData(certificate.readAll()));
    QSslConfiguration::setDefaultConfiguration(config);
    ZMessageBoxes::setHandler([](const ZMessageBoxes::Request &) { return QMessageBox::Yes; });

    StartupCycles cycles(argc, argv, QString::fromLocal8Bit(qgetenv("ZELVANO_TEST_INSTANCE_KEY")), &createWindow);
    return cycles.run();
}
