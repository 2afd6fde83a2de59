// The window's softphone when the engine cannot start (another program, a
// SIPp here, holds its SIP address) and when the registrar refuses the
// account: the CTI session goes on, the phone shows as not registered and
// calls cannot be started.
#include "softphonewindow.h"

using namespace SoftphoneTestBed;

class TestSoftphoneWindowFailedStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void engineThatCannotStart();
    void registrationRefused();

private:
    QString phoneText() const { return m_window.access().widget<QLabel>("lblAssociatedPhone")->text(); }
    QPushButton *callButton() const { return m_window.access().widget<QPushButton>("btnStartAudioCall"); }

    SoftphoneWindow m_window;
    std::unique_ptr<SipPeers::Sipp> m_holder;
};

void TestSoftphoneWindowFailedStart::initTestCase()
{
    QVERIFY2(m_window.startPeers(), qPrintable(m_window.reason()));
}

void TestSoftphoneWindowFailedStart::cleanupTestCase()
{
    m_window.gui.reset();
}

void TestSoftphoneWindowFailedStart::engineThatCannotStart()
{
    m_holder = std::make_unique<SipPeers::Sipp>(m_window.bed->dir(), QStringLiteral("uas_answer.xml"),
                                                QLatin1String(kEngineIp), 5080);
    QVERIFY(m_holder->start());
    QVERIFY2(m_holder->waitListening(), qPrintable(m_holder->output()));
    QVERIFY2(m_window.login(), qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    QVERIFY(!engine->isStarted());
    QTest::qWait(200);
    QVERIFY(!m_window.access().registered());
    QCOMPARE(phoneText(), QStringLiteral("Telefono non registrato"));
    QVERIFY(!callButton()->isEnabled());
    // The account line keeps the session's text: the engine has no account.
    QCOMPARE(m_window.access().widget<QLabel>("lblAccountInfo")->text(), QStringLiteral("Utente bob - 201"));
    // The user is told that the port is taken, in one box, and nothing
    // about sound devices (before: no microphone, then no speaker).
    const QList<ZMessageBoxes::Request> &asked = m_window.env->boxes.asked();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.at(0).title.startsWith(QLatin1String("ZelvanoCTI"))
                 && asked.at(0).title.endsWith(QLatin1String(" - Errore critico")),
             qPrintable(asked.at(0).title));
    QVERIFY2(asked.at(0).text.startsWith(QStringLiteral(
                 "Il telefono non può essere avviato: la porta SIP 5080 è già in uso da un altro programma.")),
             qPrintable(asked.at(0).text));

    // The CTI session goes on: a presence request still reaches the server.
    const int before = m_window.server->commands().size();
    m_window.gui->onUpdateExtenStatus();
    QTRY_VERIFY(!m_window.server->commands().mid(before).filter(QStringLiteral("<GetPeerStatus>")).isEmpty());
}

// The next login answer replaces the engine that did not start; with the
// address free it starts, and kamailio refuses its password.
void TestSoftphoneWindowFailedStart::registrationRefused()
{
    m_holder.reset();
    QPointer<ZPEngine> failed = m_window.access().engine();
    auto *number = m_window.access().widget<QLineEdit>("edtCallerNumber");
    const bool numberEnabled = number->isEnabled();
    m_window.loginAgain(SoftphoneWindow::loginAnswer(QStringLiteral("202"), QStringLiteral("wrong-secret")));
    QTRY_VERIFY(failed.isNull());
    QVERIFY(m_window.access().engine());
    QVERIFY(m_window.access().engine()->isStarted());
    QTRY_COMPARE(callButton()->toolTip(), QStringLiteral("Avvia chiamata - telefono non registrato"));
    QCOMPARE(callButton()->accessibleDescription(), QStringLiteral("Avvia chiamata - telefono non registrato"));
    QVERIFY(!callButton()->isEnabled());
    QVERIFY(!m_window.access().registered());
    QCOMPARE(phoneText(), QStringLiteral("Telefono non registrato"));
    QVERIFY(m_window.bed->kamailio()->contacts(QStringLiteral("202@127.0.0.1")).isEmpty());
    // Unlike an unregistration, a refusal leaves the number field as it was.
    QCOMPARE(number->isEnabled(), numberEnabled);
}

SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneWindowFailedStart)
#include "tst_softphonewindow_failedstart.moc"
