// The whole program in softphone mode (the start-up cycles' helper program
// in a child process, inside this test's network namespace, against
// kamailio and the scripted CTI server of this process) loses its X
// display: before the toolkit ends the process it logs off and its engine
// unregisters the extension, and the process ends at once.
#include "softphonewindow.h"

#include "../mainwindow/traydisplay.h"

#include <QProcess>
#include <unistd.h>

class TestSoftphoneLostDisplay : public QObject
{
    Q_OBJECT

private slots:
    void lostDisplayLogsOffAndUnregisters();
};

void TestSoftphoneLostDisplay::lostDisplayLogsOffAndUnregisters()
{
#if defined(ZELVANO_ADDRESS_SANITIZER)
    // The helper on a real X display stops before its login under the
    // sanitizers, before any of the code this checks runs.
    QSKIP("the helper program does not reach its login on an X display under the sanitizers");
#endif
    if (!TrayDisplay::missingProgram().isEmpty())
        QSKIP(qPrintable(TrayDisplay::missingProgram() + QStringLiteral(" is not installed")));
    SoftphoneWindow w;
    QVERIFY2(w.startPeers(), qPrintable(w.reason()));
    w.env = std::make_unique<GuiTestEnv>();
    w.server = std::make_unique<ScriptedCtiServer>();
    QVERIFY(w.env->home.isValid() && w.server->start() && w.server->issueAddressCertificate());
    w.env->home.writeZcti("[CTI]\nZaddress=" + QByteArray(SoftphoneTestBed::kRegistrarIp)
                          + "\nuser=bob\napplicationMode=2\nLanguage=0\n[GUI]\nx=10\ny=10\n");
    w.expectLogin();
    auto display = std::make_unique<TrayDisplay>();
    QVERIFY2(display->start(), qPrintable(display->reason()));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELVANO_TEST_INSTANCE_KEY"), QStringLiteral("ZELVANO_TEST_%1_lostdisplay").arg(getpid()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display->display()));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(GUICYCLEHELPER), {"-u", "bob", "-p", "secret", "-a", w.server->address()});
    const QString aor = QStringLiteral("201@127.0.0.1");
    QTRY_VERIFY_WITH_TIMEOUT(!w.bed->kamailio()->contacts(aor).isEmpty(), 20000);

    display.reset();
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 20000);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QTRY_VERIFY_WITH_TIMEOUT(w.server->commands().contains(QStringLiteral("<Logoff/>")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(w.bed->kamailio()->contacts(aor).isEmpty(), 5000);
}

SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneLostDisplay)
#include "tst_softphonewindow_lostdisplay.moc"
