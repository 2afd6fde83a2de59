// Log-off, a new login and the quit in softphone mode after the
// registration went wrong: kamailio was down when the window logged in and
// is back, or a registrar (SIPp) accepted the extension and then went
// silent. The engine's un-REGISTER may wait for the registrar; the window
// never waits with it, the next login registers at once and the quit ends
// within seconds (each waited 30 s for an un-REGISTER that kamailio had
// challenged).
#include "softphonewindow.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace SoftphoneTestBed;

class TestSoftphoneWindowLogOff : public QObject
{
    Q_OBJECT

private slots:
    void logOffAndInAgainAfterTheRegistrarWasDown();
    void logOffLeavesTheWindowWhileTheRegistrarIsSilent();
    void aCallDuringTheLogOffIsRefused();
    void numberTypedAfterLoggingInAgainIsCalled();
    void quitEndsInSeconds_data();
    void quitEndsInSeconds();
    void quitWhileACallIsUnansweredEndsInSeconds_data();
    void quitWhileACallIsUnansweredEndsInSeconds();

private:
    // The window logs in while no registrar answers at 127.0.0.1:5060; its
    // REGISTER fails. Then kamailio starts.
    bool loginWhileTheRegistrarIsDown(SoftphoneWindow &w);
    // The window logs in and registers at SIPp in kamailio's place, which
    // answers no un-REGISTER.
    bool loginAtASilentRegistrar(SoftphoneWindow &w, std::unique_ptr<SipPeers::Sipp> &registrar);
    static void expectLogOff(SoftphoneWindow &w);
};

bool TestSoftphoneWindowLogOff::loginWhileTheRegistrarIsDown(SoftphoneWindow &w)
{
    w.bed = std::make_unique<Bed>();
    if (!w.bed->startSound() || !w.login())
        return false;
    const bool failed = QTest::qWaitFor(
        [&] { return w.programLog().contains("Account 201 registration failed"); }, TestWaits::kEventMs);
    return failed && !w.access().registered() && w.bed->startKamailio();
}

bool TestSoftphoneWindowLogOff::loginAtASilentRegistrar(SoftphoneWindow &w,
                                                       std::unique_ptr<SipPeers::Sipp> &registrar)
{
    w.bed = std::make_unique<Bed>();
    if (!w.bed->startSound())
        return false;
    registrar = std::make_unique<SipPeers::Sipp>(w.bed->dir(), QStringLiteral("uas_register_silent_unregister.xml"),
                                                 QLatin1String(kRegistrarIp), 5060);
    return registrar->start() && registrar->waitListening() && w.login() && w.waitRegistered();
}

void TestSoftphoneWindowLogOff::expectLogOff(SoftphoneWindow &w)
{
    w.server->expect(QStringLiteral("<Logoff/>"),
                     {ScriptedCtiServer::Action::sendMessage(
                         QStringLiteral("<LoggedOff><Reason>UserRequest</Reason></LoggedOff>"))});
}

// The steps: the registrar down at log-in, back, then log-off and
// log-in at once. The new login registers right away: the old engine's
// un-REGISTER, challenged by kamailio, is answered and its shutdown does not
// hold the window.
void TestSoftphoneWindowLogOff::logOffAndInAgainAfterTheRegistrarWasDown()
{
    SoftphoneWindow w;
    QVERIFY2(loginWhileTheRegistrarIsDown(w), qPrintable(w.reason() + w.bed->reason()));

    QElapsedTimer loggedInAgain;
    loggedInAgain.start();
    expectLogOff(w);
    w.access().logOff();
    QTRY_VERIFY(!w.access().ctiConnected());
    QVERIFY(!w.access().engine());

    w.expectLogin();
    w.access().logIn();
    QTRY_VERIFY(w.access().engine());
    QVERIFY2(w.waitRegistered(), qPrintable(w.reason()));
    QVERIFY(!w.bed->kamailio()->contacts(QStringLiteral("201@127.0.0.1")).isEmpty());
    QCOMPARE(w.access().widget<QLabel>("lblAssociatedPhone")->text(), QStringLiteral("Telefono registrato"));
    qInfo("logged off and registered again in %lld ms", static_cast<long long>(loggedInAgain.elapsed()));
    // The window held 30 s before: less than that, whatever the machine.
    QVERIFY2(loggedInAgain.elapsed() < 30000, qPrintable(QString::number(loggedInAgain.elapsed())));

    // The new session logs off as cleanly: its extension is unregistered.
    expectLogOff(w);
    w.access().logOff();
    QTRY_VERIFY(w.bed->kamailio()->contacts(QStringLiteral("201@127.0.0.1")).isEmpty());
}

// The registrar no longer answers: the log-off's un-REGISTER waits for it
// (the engine gives it up after 2 s). Meanwhile the window is the user's:
// its event loop runs with the old engine still stopping, and a new login
// starts its softphone once the old one is gone.
void TestSoftphoneWindowLogOff::logOffLeavesTheWindowWhileTheRegistrarIsSilent()
{
    SoftphoneWindow w;
    std::unique_ptr<SipPeers::Sipp> registrar;
    QVERIFY2(loginAtASilentRegistrar(w, registrar), qPrintable(w.reason() + w.bed->reason()));
    QPointer<ORXQtEngine> stopping = w.access().engine()->engine();

    expectLogOff(w);
    w.access().logOff();
    QTRY_VERIFY(!w.access().engine());
    QVERIFY2(!stopping.isNull(), "the window waited for the engine's shutdown");

    // A login while the old engine stops: the new one follows it.
    w.expectLogin();
    w.access().logIn();
    QTRY_VERIFY(w.access().ctiConnected());
    QTRY_VERIFY(stopping.isNull());
    QTRY_VERIFY(w.access().engine() && w.access().engine()->isStarted());
}

// A call that comes while the log-off waits for the silent registrar: the
// engine that stops refuses it at once with 480 (Temporarily Unavailable),
// where it rang with nobody to show it and its caller heard nothing until
// its own timer ran out. The window shows nothing of it.
void TestSoftphoneWindowLogOff::aCallDuringTheLogOffIsRefused()
{
    SoftphoneWindow w;
    std::unique_ptr<SipPeers::Sipp> registrar;
    QVERIFY2(loginAtASilentRegistrar(w, registrar), qPrintable(w.reason() + w.bed->reason()));
    QPointer<ORXQtEngine> stopping = w.access().engine()->engine();

    expectLogOff(w);
    w.access().logOff();
    QTRY_VERIFY(!w.access().engine());
    SipPeers::Sipp caller(w.bed->dir(), QStringLiteral("uac_invite_refused.xml"), QLatin1String(kSippIp), 5090);
    caller.setValue(QStringLiteral("status"), QStringLiteral("480"));
    caller.setArguments({QStringLiteral("-s"), QStringLiteral("201"), QLatin1String(kEngineIp) + QStringLiteral(":5080")});
    QVERIFY(caller.start());
    QVERIFY2(caller.waitPassed(), qPrintable(caller.output()));
    QVERIFY(w.access().ringing().isEmpty());
    QVERIFY(w.access().activeLines().isEmpty());
    QVERIFY(w.access().balloons().isEmpty());
    QVERIFY(!w.access().missedCallBlinking());
    QTRY_VERIFY(stopping.isNull());
}

// The keyboard was in the number field at the log-off: the field was
// disabled and the keyboard came to rest on the keypad's first key. Logged
// in and registered again, a number typed went into the field, but Return
// placed no call. The keyboard is back in the field with the registration.
void TestSoftphoneWindowLogOff::numberTypedAfterLoggingInAgainIsCalled()
{
    SoftphoneWindow w;
    QVERIFY2(w.startPeers() && w.login() && w.waitRegistered(), qPrintable(w.reason()));
    w.gui->show();
    w.gui->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.gui.get()));
    auto *number = w.access().widget<QLineEdit>("edtCallerNumber");
    number->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), number);

    expectLogOff(w);
    w.access().logOff();
    QTRY_VERIFY(!w.access().ctiConnected());
    QVERIFY(!number->isEnabled());
    w.expectLogin();
    w.access().logIn();
    QVERIFY2(w.waitRegistered(), qPrintable(w.reason()));
    QTRY_VERIFY(number->isEnabled());

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("300"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(w.access().activeLines().size(), 1);
    QCOMPARE(w.access().activeLines().first()->getSpeakerName(), QStringLiteral("300"));
}

void TestSoftphoneWindowLogOff::quitEndsInSeconds_data()
{
    QTest::addColumn<bool>("silentRegistrar");
    QTest::newRow("registrar down at login, back") << false;
    QTest::newRow("registrar gone silent") << true;
}

// The quit in those states: the engine's shutdown ends, un-REGISTER
// included, without waiting for the stack's own limit of 30 s for the
// registrar's answer (it waited so before). The quit's few steps take well
// under a second here, but on two cores busy with other tests they were
// seen taking 17 s in all: the bound is that limit, which a timer never
// reaches early however busy the machine.
void TestSoftphoneWindowLogOff::quitEndsInSeconds()
{
    QFETCH(bool, silentRegistrar);
    SoftphoneWindow w;
    std::unique_ptr<SipPeers::Sipp> registrar;
    if (silentRegistrar)
        QVERIFY2(loginAtASilentRegistrar(w, registrar), qPrintable(w.reason() + w.bed->reason()));
    else
        QVERIFY2(loginWhileTheRegistrarIsDown(w), qPrintable(w.reason() + w.bed->reason()));
    ZPEngine *engine = w.access().engine();

    QElapsedTimer quitting;
    quitting.start();
    w.access().quit();
    const qint64 elapsed = quitting.elapsed();
    qInfo("the quit took %lld ms", static_cast<long long>(elapsed));
    QVERIFY(!engine->isStarted());
    QVERIFY2(elapsed < 30000, qPrintable(QString::number(elapsed)));
    QVERIFY(w.server->commands().contains(QStringLiteral("<Logoff/>")));
}

// The user quits while a call placed is still unanswered, or the window
// goes with the session (no quit asked, the call never cancelled by the
// window): the proxy, still trying a callee that never answers (kamailio
// sends 300 to an address where nobody listens), holds back the final
// answer to the INVITE. The stack's shutdown waited for it, up to its own
// limit of 30 s, and the quit with it; it then gave up with the stack half
// torn down (what was left of the call leaked).
void TestSoftphoneWindowLogOff::quitWhileACallIsUnansweredEndsInSeconds_data()
{
    QTest::addColumn<bool>("windowClosed");
    QTest::newRow("quit") << false;
    QTest::newRow("the window closed with it") << true;
}

void TestSoftphoneWindowLogOff::quitWhileACallIsUnansweredEndsInSeconds()
{
    QFETCH(bool, windowClosed);
    SoftphoneWindow w;
    QVERIFY2(w.startPeers() && w.login() && w.waitRegistered(), qPrintable(w.reason()));
    QPointer<ZPEngine> engine = w.access().engine();
    w.gui->startAudioCall(QStringLiteral("300"));
    QTRY_COMPARE(w.access().activeLines().size(), 1);

    QElapsedTimer quitting;
    quitting.start();
    if (windowClosed)
        w.gui.reset();
    else
        w.access().quit();
    const qint64 elapsed = quitting.elapsed();
    qInfo("the quit took %lld ms", static_cast<long long>(elapsed));
    QVERIFY(engine.isNull() || !engine->isStarted());
    // Below the stack's own limit, which the quit reached before; a busy
    // machine stretches the quit's steps (17 s seen), never that timer.
    QVERIFY2(elapsed < 30000, qPrintable(QString::number(elapsed)));
}

SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneWindowLogOff)
#include "tst_softphonewindow_logoff.moc"
