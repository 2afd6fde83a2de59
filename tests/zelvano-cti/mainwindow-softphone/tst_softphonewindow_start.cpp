// The window's softphone start in softphone mode against the real engine:
// the login answer writes the engine settings, starts the engine and
// registers the account at kamailio; the registration shows on the window;
// a login answer for another extension replaces the engine.
#include "softphonewindow.h"

#include <QPointer>
#include <QSettings>

using namespace SoftphoneTestBed;

class TestSoftphoneWindowStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loginStartsAndRegistersTheSoftphone();
    void loginWithTheSameExtensionKeepsTheEngine();
    void loginWithAnotherExtensionReplacesTheEngine();
    void replacedEngineIsNotRegisteredUntilTheRegistrarAnswers();

private:
    SoftphoneWindow m_window;
};

void TestSoftphoneWindowStart::initTestCase()
{
    QVERIFY2(m_window.startPeers(), qPrintable(m_window.reason()));
    QVERIFY2(m_window.login("micVol=30\nspkVol=100\n"), qPrintable(m_window.reason()));
}

void TestSoftphoneWindowStart::cleanupTestCase()
{
    m_window.gui.reset();
}

void TestSoftphoneWindowStart::loginStartsAndRegistersTheSoftphone()
{
    const ZPGuiSoftphoneTestAccess access = m_window.access();
    ZPEngine *engine = access.engine();
    QVERIFY(engine->isStarted());

    // The engine settings come from the settings and the login answer.
    QSettings orx(m_window.env->home.orxIni(), QSettings::IniFormat);
    QCOMPARE(orx.value(QStringLiteral("NETWORK/LocalIP")).toString(), QLatin1String(kEngineIp));
    QCOMPARE(orx.value(QStringLiteral("NETWORK/LocalUdpPort")).toInt(), 5080);
    QCOMPARE(orx.value(QStringLiteral("SIP_DEFAULTS/RegistrarIp")).toString(), QLatin1String(kRegistrarIp));
    QCOMPARE(orx.value(QStringLiteral("SIP_ACCOUNTS/1/User")).toString(), QStringLiteral("bob"));
    QCOMPARE(orx.value(QStringLiteral("SIP_ACCOUNTS/1/Username")).toString(), QStringLiteral("201"));
    QCOMPARE(orx.value(QStringLiteral("SIP_ACCOUNTS/1/Password")).toString(), QLatin1String(kPassword));

    const auto peerDataRequests = [this] {
        return int(m_window.server->commands().filter(QStringLiteral("<GetPeerStatus>")).size());
    };
    const int peerDataBefore = peerDataRequests();
    QVERIFY2(m_window.waitRegistered(), qPrintable(m_window.reason()));
    QVERIFY(!m_window.bed->kamailio()->contacts(QStringLiteral("201@127.0.0.1")).isEmpty());
    QCOMPARE(engine->getAccount()->getState(), 1);

    QCOMPARE(access.widget<QLabel>("lblAssociatedPhone")->text(), QStringLiteral("Telefono registrato"));
    QCOMPARE(access.widget<QLabel>("lblAccountInfo")->text(), QStringLiteral("Utente 201 - bob"));
    auto *call = access.widget<QPushButton>("btnStartAudioCall");
    QVERIFY(call->isEnabled());
    QCOMPARE(call->toolTip(), QStringLiteral("Avvia chiamata"));
    QCOMPARE(call->accessibleDescription(), QStringLiteral("Avvia chiamata"));
    for (const char *name : {"btnDnd", "btnMail", "btnRedirect"})
        QVERIFY2(access.widget<QPushButton>(name)->isEnabled(), name);
    // The conference button waits for the PBX's conference code.
    auto *conference = access.widget<QPushButton>("btnConference");
    QVERIFY(!conference->isEnabled());
    m_window.server->send(ScriptedCtiServer::message(QStringLiteral("<ZServices><conference>*88</conference></ZServices>")));
    QTRY_VERIFY(conference->isEnabled());
    QVERIFY(access.widget<QLineEdit>("edtCallerNumber")->isEnabled());
    // The registration asks for the own extension's data.
    QTRY_VERIFY(peerDataRequests() > peerDataBefore);

    // The stored levels reach the engine's devices (its scale is 0 to 64).
    QCOMPARE(engine->engine()->getDeviceVolumeLevel(engine->micDeviceId()), 19);
    QCOMPARE(engine->engine()->getDeviceVolumeLevel(engine->speakerDeviceId()), 64);
    QCOMPARE(access.widget<QSlider>("hsldInputAudio")->value(), 30);
    QCOMPARE(access.widget<QSlider>("hsldOutputAudio")->value(), 100);
    QCOMPARE(access.micLevel(), 30);
    QCOMPARE(access.spkLevel(), 100);
}

void TestSoftphoneWindowStart::loginWithTheSameExtensionKeepsTheEngine()
{
    QVERIFY2(m_window.waitRegistered(), qPrintable(m_window.reason()));
    QPointer<ZPEngine> engine = m_window.access().engine();
    const int before = m_window.server->commands().size();
    m_window.loginAgain(SoftphoneWindow::loginAnswer(QStringLiteral("201")));
    // The login answer's requests show that it was handled.
    QVERIFY(m_window.server->waitForCommands(before + 7));
    QTest::qWait(50);
    QCOMPARE(m_window.access().engine(), engine.data());
    QVERIFY(engine->isStarted());
    QVERIFY(engine->isRegistered());
    // The kept engine's registration still shows: calls can be started.
    QCOMPARE(m_window.access().widget<QLabel>("lblAssociatedPhone")->text(), QStringLiteral("Telefono registrato"));
    QVERIFY(m_window.access().widget<QPushButton>("btnStartAudioCall")->isEnabled());
}

void TestSoftphoneWindowStart::loginWithAnotherExtensionReplacesTheEngine()
{
    QPointer<ZPEngine> old = m_window.access().engine();
    QVERIFY(old);
    m_window.loginAgain(SoftphoneWindow::loginAnswer(QStringLiteral("202")));
    // The old engine is gone before the new one takes the SIP port: the new
    // one registers the new extension.
    QTRY_VERIFY(m_window.access().engine() && m_window.access().engine() != old.data());
    QVERIFY(old.isNull());
    ZPEngine *engine = m_window.access().engine();
    QVERIFY(engine->isStarted());
    QCOMPARE(engine->getAccount()->getUsername(), QStringLiteral("202"));
    QTRY_COMPARE(m_window.access().widget<QLabel>("lblAssociatedPhone")->text(),
                              QStringLiteral("Telefono registrato"));
    QVERIFY(engine->isRegistered());
    QVERIFY(!m_window.bed->kamailio()->contacts(QStringLiteral("202@127.0.0.1")).isEmpty());
    QCOMPARE(m_window.access().widget<QLabel>("lblAccountInfo")->text(), QStringLiteral("Utente 202 - bob"));
}

// The registrar does not answer the new extension's registration: the
// window does not take the old account's registration for the new one.
void TestSoftphoneWindowStart::replacedEngineIsNotRegisteredUntilTheRegistrarAnswers()
{
    QVERIFY(m_window.access().registered());
    QPointer<ZPEngine> old = m_window.access().engine();
    m_window.bed->kamailio()->stop();
    m_window.loginAgain(SoftphoneWindow::loginAnswer(QStringLiteral("203")));
    QTRY_VERIFY(m_window.access().engine() && m_window.access().engine() != old.data());
    QCOMPARE(m_window.access().engine()->getAccount()->getUsername(), QStringLiteral("203"));
    QVERIFY(!m_window.access().registered());
    QVERIFY(!m_window.access().widget<QPushButton>("btnStartAudioCall")->isEnabled());
    QCOMPARE(m_window.access().widget<QLabel>("lblAssociatedPhone")->text(), QStringLiteral("Telefono non registrato"));
}

SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneWindowStart)
#include "tst_softphonewindow_start.moc"
