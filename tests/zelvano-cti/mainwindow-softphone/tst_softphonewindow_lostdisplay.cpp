// The whole program in softphone mode (the start-up cycles' helper program
// in a child process, inside this test's network namespace, against
// kamailio, baresip and the scripted CTI server of this process) loses its
// X display, a desktop with a tray whose X server is killed: before the
// toolkit ends the process the program hangs up its call, logs off and its
// engine unregisters the extension, and the process ends without a crash,
// within seconds, also when its registration had failed.
#include "softphonewindow.h"

#include "traydisplay.h"

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <unistd.h>

class TestSoftphoneLostDisplay : public QObject
{
    Q_OBJECT

private slots:
    void lostDisplayEndsTheSession_data();
    void lostDisplayEndsTheSession();
};

void TestSoftphoneLostDisplay::lostDisplayEndsTheSession_data()
{
    QTest::addColumn<bool>("inCall");
    QTest::addColumn<bool>("registrarDownAtLogin");
    QTest::newRow("idle") << false << false;
    QTest::newRow("in a call") << true << false;
    // The REGISTER failed while the registrar was down; it is back when the
    // display goes, and challenges the un-REGISTER.
    QTest::newRow("registration failed, registrar back") << false << true;
}

void TestSoftphoneLostDisplay::lostDisplayEndsTheSession()
{
    QFETCH(bool, inCall);
    QFETCH(bool, registrarDownAtLogin);
    if (!TrayDisplay::missingProgram().isEmpty())
        QSKIP(qPrintable(TrayDisplay::missingProgram() + QStringLiteral(" is not installed")));
    SoftphoneWindow w;
    if (registrarDownAtLogin) {
        w.bed = std::make_unique<SoftphoneTestBed::Bed>();
        QVERIFY2(w.bed->startSound(), qPrintable(w.bed->reason()));
    } else {
        QVERIFY2(w.startPeers(), qPrintable(w.reason()));
    }
    w.env = std::make_unique<GuiTestEnv>();
    w.server = std::make_unique<ScriptedCtiServer>();
    QVERIFY(w.env->home.isValid() && w.server->start() && w.server->issueAddressCertificate());
    w.env->home.writeZcti("[CTI]\nZaddress=" + QByteArray(SoftphoneTestBed::kRegistrarIp)
                          + "\nuser=bob\napplicationMode=2\nLanguage=0\n[GUI]\nx=10\ny=10\n");
    w.expectLogin();
    auto display = std::make_unique<TrayDisplay>();
    QVERIFY2(display->start(), qPrintable(display->reason()));
    // With a tray the minimised window tells the tray that it keeps running:
    // a new window on the display, which ended the process at the first
    // request once the display was gone.
    QVERIFY(display->startTray());

    QProcess program;
    QProcessEnvironment env = display->programEnvironment();
    env.insert(QStringLiteral("ZELVANO_TEST_INSTANCE_KEY"), QStringLiteral("ZELVANO_TEST_%1_lostdisplay").arg(getpid()));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(GUICYCLEHELPER), {"-u", "bob", "-p", "secret", "-a", w.server->address()});
    const QString aor = QStringLiteral("201@127.0.0.1");
    if (registrarDownAtLogin) {
        QTRY_VERIFY2(w.programLog().contains("Account 201 registration failed"),
                                  qPrintable(QString::fromLocal8Bit(program.readAllStandardError().left(4000))));
        QVERIFY2(w.bed->startKamailio(), qPrintable(w.bed->reason()));
    } else {
        QTRY_VERIFY2(!w.bed->kamailio()->contacts(aor).isEmpty(),
                                  qPrintable(QString::fromLocal8Bit(program.readAllStandardError().left(4000))));
    }

    if (inCall) {
        QVERIFY2(w.bed->startBaresip(false), qPrintable(w.bed->reason()));
        QVERIFY(w.bed->control()->command(QStringLiteral("dial"),
                                          QStringLiteral("sip:201@%1").arg(QLatin1String(SoftphoneTestBed::kRegistrarIp))));
        // The call is answered in the program once it rings there.
        const bool up = QTest::qWaitFor(
            [&] {
                program.write("answer\n");
                return !w.bed->control()->waitEvent(QStringLiteral("CALL_ESTABLISHED"), 200).isEmpty();
            }, TestWaits::kEventMs);
        QVERIFY2(up, qPrintable(w.bed->diagnostics()));
        // Both directions of the call carry sound for a while.
        QTest::qWait(500);
    }

    QElapsedTimer ending;
    ending.start();
    display->killServer(SIGKILL);
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 40000);
    const qint64 ended = ending.elapsed();
    qInfo("the program ended %lld ms after its display", static_cast<long long>(ended));
    // The program does not wait out the SIP stack's 30 s (it did when the
    // registrar's challenge of the un-REGISTER went unanswered): that wait
    // alone is the fault, so the bound is the stack's 30 s itself. How soon
    // it ends is the machine's speed: about a second here, 6.1 s on two
    // busy cores under the sanitizers, 21.4 s beside a CPU hog.
    QVERIFY2(ended < 30000, qPrintable(QString::number(ended)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(w.server->commands().contains(QStringLiteral("<Logoff/>")),
             qPrintable(w.server->commands().join(QLatin1Char('\n'))));
    if (inCall)
        QVERIFY2(!w.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs).isEmpty(),
                 qPrintable(w.bed->diagnostics()));
    QTRY_VERIFY(w.bed->kamailio()->contacts(aor).isEmpty());
}

SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneLostDisplay)
#include "tst_softphonewindow_lostdisplay.moc"
