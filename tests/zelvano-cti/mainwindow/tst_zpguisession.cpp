#include "guitestenv.h"
#include "zpguitestaccess.h"

#include "mainwindow/zpgui.h"
#include "zctilib.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QDir>
#include <QTest>

#include <memory>

namespace {

const QString User = QStringLiteral("bob");
const QString Password = QStringLiteral("secret");

QString passwordMd5()
{
    return QString::fromLatin1(QCryptographicHash::hash(Password.toLatin1(), QCryptographicHash::Md5).toHex());
}

QString loginCommand()
{
    return QStringLiteral("<Login><User>bob</User><PWD>%1</PWD><ClientVers>2.1.643.0</ClientVers></Login>")
        .arg(passwordMd5());
}

QString loginAnswer(const QString &role)
{
    return QStringLiteral("<Authenticated><API>3.0</API><UserId>u17</UserId><Exten>201</Exten>"
                          "<SipSecret>Sip-S3cret-9731</SipSecret><CcRole>%1</CcRole>"
                          "<clientIpAddr>10.1.2.3</clientIpAddr></Authenticated>")
        .arg(role);
}

// What the window asks for right after a login answer, after the library's
// own queue request.
const QStringList InitialRequests = {
    QStringLiteral("<GetQueues/>"),
    QStringLiteral("<GetCDR><Exten>201</Exten></GetCDR>"),
    QStringLiteral("<GetMailboxStatus><Mailbox>201</Mailbox></GetMailboxStatus>"),
    QStringLiteral("<GetZServices></GetZServices>"),
    QStringLiteral("<GetExtenList><UserId>u17</UserId><Exten>201</Exten></GetExtenList>"),
    QStringLiteral("<GetZPhonebook><UserId>u17</UserId><Exten>201</Exten></GetZPhonebook>"),
    QStringLiteral("<GetPeerStatus><Exten><Peer>201</Peer></Exten></GetPeerStatus>"),
    QStringLiteral("<GetZServBlfStatusList></GetZServBlfStatusList>"),
};

// The login command and what follows a login answer; the supervisor panel,
// connected for operators and supervisors, asks for its CDR files in between.
QStringList loginCommands(bool panel)
{
    QStringList commands = QStringList{loginCommand()} + InitialRequests;
    if (panel)
        commands.insert(2, QStringLiteral("<DownloadCdrCallCenter><From></From></DownloadCdrCallCenter>"));
    return commands;
}

const QString Unpause = QStringLiteral("<PauseQueues><Exten>201</Exten><Status>false</Status></PauseQueues>");
const QString Logoff = QStringLiteral("<Logoff/>");

} // namespace

class TestZPGuiSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginAnswerByRole_data();
    void loginAnswerByRole();
    void secondLoginAnswerKeepsOneQueueTab();
    void periodicRequests();
    void connectWhileLoggedInSendsNothing();
    void serverCloseCleansUpAndReconnectsUntilServerIsBack();
    void serverLogOffReconnects();
    void reconnectionGoesOnPastAnUnansweredServer_data();
    void reconnectionGoesOnPastAnUnansweredServer();
    void reconnectKeepsTheWindowWidth_data();
    void reconnectKeepsTheWindowWidth();
    void numberTypedAfterAReconnectionIsCalled_data();
    void numberTypedAfterAReconnectionIsCalled();
    void userLogOffThenConnectLogsInAgain();
    void logOffTheServerDoesNotConfirmEndsTheSession_data();
    void logOffTheServerDoesNotConfirmEndsTheSession();
    void refusedLoginEndsTheWaitAndConnectTriesAgain();
    void firstConnectionFailureArmsNoRetry();
    void noAddressNoConnection();
    void quitAnsweredNoChangesNothing();
    void quitQuestionEnterAndEscapeAnswerNo_data();
    void quitQuestionEnterAndEscapeAnswerNo();
    void quitUnpausesAndLogsOffOnce();
    void quitWhileConnectingIgnoresTheAttemptsEnd();
    void restartRequestAsksNothingAndIgnoresLaterLoss();
    void destructionWhileDisconnectedSendsNothing();
    void settingsTheQuitCannotWriteAreLogged();

private:
    // Builds the window; with a login answer, waits for the initial requests.
    bool startLoggedIn(int mode, const QString &role = QStringLiteral("OPERATOR"));
    QStringList commandsSince(int from) const { return m_server->commands().mid(from); }
    ZPGuiTestAccess access() const { return ZPGuiTestAccess(m_gui.get()); }

    std::unique_ptr<GuiTestEnv> m_env;
    std::unique_ptr<ScriptedCtiServer> m_server;
    std::unique_ptr<ZPGui> m_gui;
};

void TestZPGuiSession::initTestCase()
{
    GuiTestEnv::trustTestServer();
}

void TestZPGuiSession::init()
{
    m_env = std::make_unique<GuiTestEnv>();
    QVERIFY(m_env->home.isValid());
    m_server = std::make_unique<ScriptedCtiServer>();
    QVERIFY(m_server->start());
    QVERIFY(m_server->issueAddressCertificate());
}

void TestZPGuiSession::cleanup()
{

    m_gui.reset();
    m_server.reset();
    QTest::qWait(0);
    m_env.reset();
}

bool TestZPGuiSession::startLoggedIn(int mode, const QString &role)
{
    m_env->writeSettings(mode);
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(role))});
    m_gui = std::make_unique<ZPGui>(User, Password, m_server->address());
    const QStringList expected = loginCommands(mode != 0 && (role.contains(QLatin1String("OPERATOR")) || role.contains(QLatin1String("SUPERVISOR"))));
    if (!m_server->waitForCommands(expected.size()))
        return false;
    QTest::qWait(20);
    return m_server->commands() == expected && access().ctiConnected();
}

void TestZPGuiSession::loginAnswerByRole_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("flags");

    QTest::newRow("desk phone, no role") << 1 << "" << 0;
    QTest::newRow("desk phone, operator") << 1 << "OPERATOR" << 1;
    QTest::newRow("desk phone, supervisor") << 1 << "SUPERVISOR" << 2;
    QTest::newRow("desk phone, sms") << 1 << "SMS" << 4;
    QTest::newRow("desk phone, operator sms") << 1 << "OPERATOR,SMS" << 5;
    QTest::newRow("desk phone, all") << 1 << "OPERATOR,SUPERVISOR,SMS" << 7;
    QTest::newRow("cti only, all") << 0 << "OPERATOR,SUPERVISOR,SMS" << 7;
    QTest::newRow("cti only, none") << 0 << "" << 0;
}

void TestZPGuiSession::loginAnswerByRole()
{
    QFETCH(int, mode);
    QFETCH(QString, role);
    QFETCH(int, flags);

    QVERIFY(startLoggedIn(mode, role));
    ZPGuiTestAccess a = access();
    QCOMPARE(a.roleFlags(), flags);

    const bool roles = mode != 0;
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    auto *queuePage = a.widget<QWidget>("queueTabWidget");
    QCOMPARE(tabs->indexOf(queuePage) >= 0, roles && (flags & 3));
    if (roles && (flags & 3))
        QCOMPARE(tabs->tabText(tabs->indexOf(queuePage)), QStringLiteral("Stato Code"));
    QCOMPARE(a.pauseAction()->isEnabled(), roles && (flags & 3));
    auto *svp = a.widget<QPushButton>("btnSVP");
    QCOMPARE(svp->isEnabled(), roles && (flags & 2));
    // Every role and mode says what the button offers (CTI only had none).
    const char *tip = !roles      ? "Pannello supervisore non disponibile"
        : !(flags & 3)            ? "Pannello supervisore code non disponibile"
        : (flags & 2)             ? "Pannello supervisore disponibile"
                                  : "Pannello supervisore non disponibile";
    QCOMPARE(svp->toolTip(), QString::fromLatin1(tip));
    auto *sms = a.widget<QPushButton>("btnSendSMS");
    QCOMPARE(!sms->isHidden(), roles && (flags & 4));

    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("Status: UTENTE CONNESSO"));
    QCOMPARE(a.widget<QLabel>("lblAccountInfo")->text(), QStringLiteral("Utente bob - 201"));
    QCOMPARE(m_gui->windowTitle(), QStringLiteral("ZelvanoCTI"));
    QVERIFY(!a.connectAction()->isEnabled());
    QVERIFY(a.disconnectAction()->isEnabled());
    QVERIFY(a.widget<QWidget>("edtCallerNumber")->isEnabled());
    QVERIFY(a.widget<QPushButton>("btnStartAudioCall")->isEnabled());
    QVERIFY(a.widget<QWidget>("volumesFrame")->isHidden());
    QCOMPARE(a.tray()->toolTip(), QStringLiteral("ZelvanoCTI - CTI connesso"));

    QVERIFY(a.periodicTimer()->isActive());
    QCOMPARE(a.periodicTimer()->interval(), 90000);
    QVERIFY(a.extenStatusTimer()->isActive());
    QCOMPARE(a.extenStatusTimer()->interval(), 30000);
    QVERIFY(a.contactsRefreshTimer()->isActive());
    QCOMPARE(a.contactsRefreshTimer()->interval(), 600000);
    QVERIFY(!a.reconnectTimer()->isActive());
    QVERIFY(m_server->mismatches().isEmpty());
}

void TestZPGuiSession::secondLoginAnswerKeepsOneQueueTab()
{
    QVERIFY(startLoggedIn(1, QStringLiteral("OPERATOR")));
    const int before = m_server->commands().size();
    // A second login on the same connection, and its answer.
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QStringLiteral("OPERATOR")))});
    access().ctiLib()->connectToZelvano(User, passwordMd5());
    QVERIFY(m_server->waitForCommands(before + loginCommands(true).size()));
    auto *tabs = access().widget<QTabWidget>("tabContactsWidget");
    QCOMPARE(tabs->count(), 5);
    QCOMPARE(tabs->indexOf(access().widget<QWidget>("queueTabWidget")), 4);

    // One periodic request per timeout: the timer's connection was not doubled.
    const int afterSecond = m_server->commands().size();
    emit access().periodicTimer()->timeout({});
    QVERIFY(m_server->waitForCommands(afterSecond + 3));
    QTest::qWait(50);
    QCOMPARE(m_server->commands().size(), afterSecond + 3);
}

void TestZPGuiSession::periodicRequests()
{
    QVERIFY(startLoggedIn(1));
    ZPGuiTestAccess a = access();

    int before = m_server->commands().size();
    emit a.periodicTimer()->timeout({});
    QVERIFY(m_server->waitForCommands(before + 3));
    QCOMPARE(commandsSince(before), (QStringList{QStringLiteral("<GetCDR><Exten>201</Exten></GetCDR>"),
                                                 QStringLiteral("<GetExtenStatus></GetExtenStatus>"),
                                                 QStringLiteral("<GetMailboxStatus><Mailbox>201</Mailbox></GetMailboxStatus>")}));

    before = m_server->commands().size();
    emit a.extenStatusTimer()->timeout({});
    QVERIFY(m_server->waitForCommands(before + 1));
    QCOMPARE(commandsSince(before), QStringList{QStringLiteral("<GetPeerStatus><Exten><Peer>201</Peer></Exten></GetPeerStatus>")});

    before = m_server->commands().size();
    emit a.contactsRefreshTimer()->timeout({});
    QVERIFY(m_server->waitForCommands(before + 1));
    QCOMPARE(commandsSince(before), QStringList{QStringLiteral("<GetZPhonebook><UserId>u17</UserId><Exten>201</Exten></GetZPhonebook>")});
}

void TestZPGuiSession::connectWhileLoggedInSendsNothing()
{
    QVERIFY(startLoggedIn(0));
    const int before = m_server->commands().size();
    access().connectAction()->setEnabled(true);
    access().connectAction()->trigger();
    QTest::qWait(100);
    QCOMPARE(m_server->commands().size(), before);
    QCOMPARE(m_server->connectionCount(), 1);
}

void TestZPGuiSession::serverCloseCleansUpAndReconnectsUntilServerIsBack()
{
    QVERIFY(startLoggedIn(1));
    ZPGuiTestAccess a = access();
    const QString address = m_server->address();

    m_server->closeConnection();
    m_server->close();
    QTRY_VERIFY(!a.ctiConnected());
    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("ZCTI: NON CONNESSO"));
    QCOMPARE(a.widget<QLabel>("lblQueueStatus")->text(), QStringLiteral("CODA: N/D"));
    QCOMPARE(m_gui->windowTitle(), QStringLiteral("ZelvanoCTI - Disconnesso"));
    QVERIFY(a.connectAction()->isEnabled());
    QVERIFY(!a.disconnectAction()->isEnabled());
    QVERIFY(!a.pauseAction()->isEnabled());
    QVERIFY(!a.widget<QWidget>("edtCallerNumber")->isEnabled());
    QVERIFY(!a.periodicTimer()->isActive());
    QVERIFY(!a.extenStatusTimer()->isActive());
    QVERIFY(!a.contactsRefreshTimer()->isActive());
    QVERIFY(a.reconnectTimer()->isActive());
    QCOMPARE(a.reconnectTimer()->interval(), 5000);

    // Attempts against a server that is down keep the timer running.
    for (int attempt = 0; attempt < 2; ++attempt) {
        emit a.reconnectTimer()->timeout({});
        QTRY_VERIFY(!a.ctiLib()->isConnected());
        QVERIFY(a.reconnectTimer()->isActive());
        QVERIFY(!a.ctiConnected());
    }

    QVERIFY(m_server->listen(QHostAddress(address), 5039));
    const int before = m_server->commands().size();
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QStringLiteral("OPERATOR")))});
    emit a.reconnectTimer()->timeout({});
    QVERIFY(m_server->waitForCommands(before + loginCommands(true).size()));
    QCOMPARE(commandsSince(before), loginCommands(true));
    QVERIFY(a.ctiConnected());
    QVERIFY(!a.reconnectTimer()->isActive());
    QVERIFY(a.periodicTimer()->isActive());
    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("Status: UTENTE CONNESSO"));
}

void TestZPGuiSession::serverLogOffReconnects()
{
    QVERIFY(startLoggedIn(0));
    ZPGuiTestAccess a = access();
    m_server->send(ScriptedCtiServer::message(QStringLiteral("<LoggedOff><Reason>Kicked</Reason></LoggedOff>")));
    QTRY_VERIFY(!a.ctiConnected());
    QVERIFY(a.reconnectTimer()->isActive());

    // The socket is still open: the next attempt logs in on it.
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QString()))});
    const int before = m_server->commands().size();
    emit a.reconnectTimer()->timeout({});
    QVERIFY(m_server->waitForCommands(before + loginCommands(false).size()));
    QCOMPARE(commandsSince(before), loginCommands(false));
    QTRY_VERIFY(a.ctiConnected());
    QVERIFY(!a.reconnectTimer()->isActive());
    QCOMPARE(m_server->connectionCount(), 1);
}

// After a loss the server comes back but hangs: it takes the connection
// and never completes the handshake, or never answers the login. The
// attempt fails after the library's time-out, the reconnection goes on, and
// the next attempt to a sane server logs in.
void TestZPGuiSession::reconnectionGoesOnPastAnUnansweredServer_data()
{
    QTest::addColumn<bool>("handshake");

    QTest::newRow("handshake never answered") << false;
    QTest::newRow("login never answered") << true;
}

void TestZPGuiSession::reconnectionGoesOnPastAnUnansweredServer()
{
    QFETCH(bool, handshake);

    QVERIFY(startLoggedIn(0));
    ZPGuiTestAccess a = access();
    m_server->closeConnection();
    QTRY_VERIFY(!a.ctiConnected());
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    QVERIFY(a.reconnectTimer()->isActive());

    a.ctiLib()->setAnswerTimeout(300);
    m_server->setAnswersHandshake(handshake);
    const int connections = m_server->connectionCount();
    emit a.reconnectTimer()->timeout({});
    QTRY_COMPARE(m_server->connectionCount(), connections + 1);
    QVERIFY(a.ctiLib()->isConnected());
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    QVERIFY(!a.ctiConnected());
    QVERIFY(a.reconnectTimer()->isActive());
    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("ZCTI: NON CONNESSO"));

    a.ctiLib()->setAnswerTimeout(20000);
    m_server->setAnswersHandshake(true);
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QString()))});
    const int before = m_server->commands().size();
    emit a.reconnectTimer()->timeout({});
    QVERIFY(m_server->waitForCommands(before + loginCommands(false).size()));
    QCOMPARE(commandsSince(before), loginCommands(false));
    QTRY_VERIFY(a.ctiConnected());
    QVERIFY(!a.reconnectTimer()->isActive());
    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("Status: UTENTE CONNESSO"));
}

void TestZPGuiSession::reconnectKeepsTheWindowWidth_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("role");
    QTest::newRow("cti only") << 0 << QString();
    QTest::newRow("desk phone") << 1 << QString();
    QTest::newRow("desk phone, operator") << 1 << QStringLiteral("OPERATOR");
}

// A lost connection that comes back leaves the window as wide as the user
// made it.
void TestZPGuiSession::reconnectKeepsTheWindowWidth()
{
    QFETCH(int, mode);
    QFETCH(QString, role);
    QVERIFY(startLoggedIn(mode, role));
    ZPGuiTestAccess a = access();
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    m_gui->resize(m_gui->width() + 160, m_gui->height());
    QTest::qWait(20);
    const QSize before = m_gui->size();

    const QString address = m_server->address();
    m_server->closeConnection();
    m_server->close();
    QTRY_VERIFY(!a.ctiConnected());
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    QVERIFY(m_server->listen(QHostAddress(address), 5039));
    const int sent = m_server->commands().size();
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(role))});
    emit a.reconnectTimer()->timeout({});
    QVERIFY(m_server->waitForCommands(sent + loginCommands(mode != 0 && !role.isEmpty()).size()));
    QTRY_VERIFY(a.ctiConnected());
    QTest::qWait(20);
    QCOMPARE(m_gui->size(), before);
}

void TestZPGuiSession::numberTypedAfterAReconnectionIsCalled_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("movedMeanwhile");
    QTest::newRow("cti only") << 0 << false;
    QTest::newRow("desk phone") << 1 << false;
    QTest::newRow("cti only, the user went to the extensions meanwhile") << 0 << true;
}

// The user had the keyboard in the number field when the connection was
// lost (a laptop woken up, a PBX restarted): the field was disabled and Qt
// handed the keyboard on to the keypad's first key. Logged in again, the
// digits typed went into the field, but Return on the key placed no call.
// The keyboard is back in the field, unless the user has put it elsewhere
// meanwhile.
void TestZPGuiSession::numberTypedAfterAReconnectionIsCalled()
{
    QFETCH(int, mode);
    QFETCH(bool, movedMeanwhile);
    QVERIFY(startLoggedIn(mode, QString()));
    ZPGuiTestAccess a = access();
    m_gui->show();
    m_gui->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_gui.get()));
    auto *number = a.widget<QLineEdit>("edtCallerNumber");
    number->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), number);

    const QString address = m_server->address();
    m_server->closeConnection();
    m_server->close();
    QTRY_VERIFY(!a.ctiConnected());
    QVERIFY(!number->isEnabled());
    auto *extensions = a.widget<QWidget>("tvExtensions");
    if (movedMeanwhile) {
        a.widget<QTabWidget>("tabContactsWidget")->setCurrentWidget(a.widget<QWidget>("extTabWidget"));
        extensions->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), extensions);
    }
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    QVERIFY(m_server->listen(QHostAddress(address), 5039));
    const int sent = m_server->commands().size();
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QString()))});
    emit a.reconnectTimer()->timeout({});
    QVERIFY(m_server->waitForCommands(sent + loginCommands(false).size()));
    QTRY_VERIFY(a.ctiConnected());
    QVERIFY(number->isEnabled());
    if (movedMeanwhile) {
        QCOMPARE(QApplication::focusWidget(), extensions);
        return;
    }

    QCOMPARE(QApplication::focusWidget(), number);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("300"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(m_server->waitForCommand(
        QStringLiteral("<C2C><Exten>201</Exten><Number2Call>300</Number2Call><Type>0</Type></C2C>"), sent));
}

void TestZPGuiSession::userLogOffThenConnectLogsInAgain()
{
    QVERIFY(startLoggedIn(1, QStringLiteral("OPERATOR")));
    ZPGuiTestAccess a = access();

    int before = m_server->commands().size();
    const int connections = m_server->connectionCount();
    QSignalSpy closed(m_server.get(), &ScriptedCtiServer::clientDisconnected);
    m_server->expect(Logoff, {ScriptedCtiServer::Action::sendMessage(QStringLiteral("<LoggedOff><Reason>UserRequest</Reason></LoggedOff>"))});
    a.disconnectAction()->trigger();
    QVERIFY(m_server->waitForCommands(before + 1));
    QTRY_VERIFY(!a.ctiConnected());
    QVERIFY(!a.reconnectTimer()->isActive());
    // Logged off, the window sends nothing more (a keep-alive went out every
    // 30 s) and the connection closes once the server has the log-off.
    QVERIFY(closed.wait(TestWaits::kEventMs));
    QCOMPARE(m_server->commands().size(), before + 1);
    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("ZCTI: NON CONNESSO"));
    QVERIFY(!a.reconnectTimer()->isActive());
    QVERIFY(a.connectAction()->isEnabled());
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    QCOMPARE(tabs->indexOf(a.widget<QWidget>("queueTabWidget")), -1);
    // The tray no longer says the session is connected.
    QCOMPARE(a.tray()->toolTip(), QStringLiteral("ZelvanoCTI"));

    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QStringLiteral("OPERATOR")))});
    before = m_server->commands().size();
    a.connectAction()->trigger();
    QCOMPARE(a.widget<QLabel>("lblQueueStatus")->text(), QStringLiteral("CODA: N/D"));
    QVERIFY(m_server->waitForCommands(before + loginCommands(true).size()));
    QCOMPARE(commandsSince(before), loginCommands(true));
    QVERIFY(a.ctiConnected());
    QVERIFY(!a.connectAction()->isEnabled());
    QVERIFY(m_server->mismatches().isEmpty());
    QCOMPARE(m_server->connectionCount(), connections + 1);
    // Logged in again, the queue state is no longer "not available".
    QCOMPARE(a.widget<QLabel>("lblQueueStatus")->text(), QString());
}

// "Disconnetti" ends the session when the server closes the connection in
// place of confirming the log-off (the window took that for a loss and
// logged in again 5 s later), and when the server no longer answers (the
// window stayed "UTENTE CONNESSO" for good, with "Connetti" disabled).
void TestZPGuiSession::logOffTheServerDoesNotConfirmEndsTheSession_data()
{
    QTest::addColumn<bool>("closes");

    QTest::newRow("the server closes the connection") << true;
    QTest::newRow("the server never answers") << false;
}

void TestZPGuiSession::logOffTheServerDoesNotConfirmEndsTheSession()
{
    QFETCH(bool, closes);

    QVERIFY(startLoggedIn(0));
    ZPGuiTestAccess a = access();
    a.ctiLib()->setAnswerTimeout(300);
    m_server->expect(Logoff, closes ? QList<ScriptedCtiServer::Action>{ScriptedCtiServer::Action::close()}
                                    : QList<ScriptedCtiServer::Action>{});
    const int connections = m_server->connectionCount();
    a.disconnectAction()->trigger();
    QTRY_VERIFY(!a.ctiConnected());
    QVERIFY(!a.reconnectTimer()->isActive());
    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("ZCTI: NON CONNESSO"));
    QVERIFY(a.connectAction()->isEnabled());
    QVERIFY(!a.disconnectAction()->isEnabled());
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    QTest::qWait(400);
    QVERIFY(!a.reconnectTimer()->isActive());
    QCOMPARE(m_server->connectionCount(), connections);

    // Connetti logs in again, over a new connection. The short answer time
    // was for the log-off only: it also bounds the new connection's TLS
    // handshake, which on a busy machine under the sanitizers takes longer,
    // and the library would give the attempt up before sending the login.
    a.ctiLib()->setAnswerTimeout(ScriptedCtiServer::kClientAnswerTimeoutMs);
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QString()))});
    const int before = m_server->commands().size();
    a.connectAction()->trigger();
    QVERIFY(m_server->waitForCommands(before + loginCommands(false).size()));
    QCOMPARE(commandsSince(before), loginCommands(false));
    QTRY_VERIFY(a.ctiConnected());
    QCOMPARE(m_server->connectionCount(), connections + 1);
}

// A login the server refuses with an error (a wrong password) ends the
// wait: the window showed "Importazione contatti in corso..." for good, told
// nothing, and "Connetti" sent nothing, as if a login were still on its way.
void TestZPGuiSession::refusedLoginEndsTheWaitAndConnectTriesAgain()
{
    m_env->writeSettings(0);
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(
                                         QStringLiteral("<Error>Login failed: wrong password</Error>"))});
    m_gui = std::make_unique<ZPGui>(User, Password, m_server->address());
    ZPGuiTestAccess a = access();
    QVERIFY(m_server->waitForCommands(1));
    QTRY_VERIFY(!a.loginPending());
    const QByteArray log = SettingsTestHome::read(m_env->home.folder() + QStringLiteral("/zphoneLog.txt"));
    QVERIFY(log.contains("Il server CTI ha rifiutato l'accesso: Login failed: wrong password"));
    auto *pages = a.widget<QStackedWidget>("stackedContacts");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("pageContacts"));
    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("ZCTI: NON CONNESSO"));
    QVERIFY(a.connectAction()->isEnabled());
    QVERIFY(!a.ctiConnected());
    QVERIFY(!a.reconnectTimer()->isActive());

    // The password put right on the server, Connetti logs in.
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QString()))});
    a.connectAction()->trigger();
    QVERIFY(m_server->waitForCommands(1 + loginCommands(false).size()));
    QCOMPARE(commandsSince(1), loginCommands(false));
    QTRY_VERIFY(a.ctiConnected());
    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("Status: UTENTE CONNESSO"));
}

void TestZPGuiSession::firstConnectionFailureArmsNoRetry()
{
    m_env->writeSettings(0);
    const QString address = m_server->address();
    m_server->close();
    m_gui = std::make_unique<ZPGui>(User, Password, address);
    ZPGuiTestAccess a = access();
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    QTest::qWait(50);
    QVERIFY(!a.ctiConnected());
    QVERIFY(!a.reconnectTimer()->isActive());
    QVERIFY(a.connectAction()->isEnabled());
}

// A first start whose dialog was cancelled, without "-a": no address to
// connect to. The window says so instead of looking up an empty host name
// and reporting "host not found".
void TestZPGuiSession::noAddressNoConnection()
{
    m_env->home.writeZcti("[CTI]\nuser=bob\napplicationMode=0\n[GUI]\nx=10\ny=10\n");
    m_gui = std::make_unique<ZPGui>(User, Password, QString());
    ZPGuiTestAccess a = access();
    QSignalSpy refused(a.ctiLib(), &ZCtiLib::unloggedFromZelvano);
    QCOMPARE(a.widget<QLabel>("lblStatusText")->text(), QStringLiteral("ZCTI: INDIRIZZO MANCANTE"));
    QCOMPARE(m_gui->windowTitle(), QStringLiteral("ZelvanoCTI - Disconnesso"));
    QVERIFY(!a.loginPending());
    QVERIFY(a.connectAction()->isEnabled());
    QVERIFY(!a.reconnectTimer()->isActive());
    QTest::qWait(200);
    QCOMPARE(refused.count(), 0);
    QVERIFY(!a.ctiLib()->isConnected());
    const QByteArray log = SettingsTestHome::read(m_env->home.folder() + QStringLiteral("/zphoneLog.txt"));
    QVERIFY(log.contains("No ZelvanoPBX address to connect to"));
    QVERIFY(!log.contains("Connecting to ZelvanoPBX"));
}

void TestZPGuiSession::quitAnsweredNoChangesNothing()
{
    QVERIFY(startLoggedIn(1));
    m_env->boxes.answer(QMessageBox::No);
    const int before = m_server->commands().size();
    m_gui->quitApplication(false);
    QCOMPARE(m_env->boxes.asked().size(), 1);
    const ZMessageBoxes::Request asked = m_env->boxes.asked().first();
    QCOMPARE(asked.title, QStringLiteral("ZelvanoCTI - Chiusura applicazione"));
    QCOMPARE(asked.text, QStringLiteral("<p align='center'>Sei sicuro di voler chiudere l'applicazione<br>ZelvanoCTI?</p>"));
    QTest::qWait(50);
    QCOMPARE(m_server->commands().size(), before);
    QVERIFY(access().ctiConnected());
    QVERIFY(access().tray());
}

void TestZPGuiSession::quitQuestionEnterAndEscapeAnswerNo_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestZPGuiSession::quitQuestionEnterAndEscapeAnswerNo()
{
    QFETCH(int, key);
    QVERIFY(startLoggedIn(1));
    // The real question box, answered from the keyboard.
    ZMessageBoxes::setHandler({});
    bool defaultIsNo = false;
    bool shown = false;
    QObject answer; // the posted answer goes with it, should no box come
    QTimer::singleShot(0, &answer, [&defaultIsNo, &shown, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = true;
        defaultIsNo = box->defaultButton() && box->defaultButton() == box->button(QMessageBox::No);
        QTest::keyClick(box, Qt::Key(key));
    });
    const int before = m_server->commands().size();
    m_gui->quitApplication(false);
    QVERIFY(shown);
    QVERIFY(defaultIsNo);
    QTest::qWait(50);
    QCOMPARE(m_server->commands().size(), before);
    QVERIFY(access().ctiConnected());
    QVERIFY(access().tray());
}

// The session ends once: the queues' pause is lifted while still logged in,
// then the log-off; the periodic requests stop with the session, and the
// window's destruction sends nothing more.
void TestZPGuiSession::quitUnpausesAndLogsOffOnce()
{
    QVERIFY(startLoggedIn(1));
    ZPGuiTestAccess a = access();
    a.reconnectTimer()->start(5000);
    m_env->boxes.answer(QMessageBox::Yes);
    const int before = m_server->commands().size();
    m_gui->quitApplication(false);
    QVERIFY(!a.reconnectTimer()->isActive());
    QVERIFY(!a.tray());
    QVERIFY(m_server->waitForCommands(before + 2));
    QCOMPARE(commandsSince(before), (QStringList{Unpause, Logoff}));
    QVERIFY(SettingsTestHome::read(m_env->home.zctiIni()).contains("x="));
    QVERIFY(!a.periodicTimer()->isActive());
    QVERIFY(!a.extenStatusTimer()->isActive());
    QVERIFY(!a.contactsRefreshTimer()->isActive());
    // A timeout already on its way when the program quit asks nothing
    // either.
    emit a.periodicTimer()->timeout({});
    emit a.extenStatusTimer()->timeout({});

    // The connection's end comes after anything sent before it.
    m_gui.reset();
    QTRY_VERIFY(!m_server->isClientConnected());
    QCOMPARE(commandsSince(before), (QStringList{Unpause, Logoff}));
}

// The user quits while the window is still connecting, the server away:
// the attempt fails a moment later, and the window, whose tray icon went
// with the quit, takes no notice of it (it crashed).
void TestZPGuiSession::quitWhileConnectingIgnoresTheAttemptsEnd()
{
    m_env->writeSettings(0);
    const QString address = m_server->address();
    m_server->close();
    m_gui = std::make_unique<ZPGui>(User, Password, address);
    ZPGuiTestAccess a = access();
    const QString title = m_gui->windowTitle();
    m_gui->quitWithoutAsking();
    QVERIFY(!a.tray());
    // Watched from after the quit, which lets go of the library's signals.
    QSignalSpy ended(a.ctiLib(), &ZCtiLib::unloggedFromZelvano);
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, TestWaits::kEventMs));
    QCOMPARE(m_gui->windowTitle(), title);
    QVERIFY(!a.reconnectTimer()->isActive());
}

void TestZPGuiSession::restartRequestAsksNothingAndIgnoresLaterLoss()
{
    QVERIFY(startLoggedIn(0));
    ZPGuiTestAccess a = access();
    m_gui->quitApplication(true);
    QVERIFY(m_env->boxes.asked().isEmpty());
    const QString title = m_gui->windowTitle();
    m_server->closeConnection();
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    QCOMPARE(m_gui->windowTitle(), title);
    QVERIFY(!a.reconnectTimer()->isActive());
}

void TestZPGuiSession::destructionWhileDisconnectedSendsNothing()
{
    QVERIFY(startLoggedIn(0));
    m_server->closeConnection();
    QTRY_VERIFY(!access().ctiLib()->isConnected());
    const int before = m_server->commands().size();
    m_gui.reset();
    QTest::qWait(50);
    QCOMPARE(m_server->commands().size(), before);
}

// A settings file the quit cannot write (a folder in its place): the
// failure is in the log at error level, with the file. The quit lets go of
// the settings dialog's signals before it writes, and the failure went
// nowhere.
void TestZPGuiSession::settingsTheQuitCannotWriteAreLogged()
{
    QVERIFY(QDir().mkpath(m_env->home.zctiIni()));
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QStringLiteral("OPERATOR")))});
    m_gui = std::make_unique<ZPGui>(User, Password, m_server->address());
    QVERIFY(m_server->waitForCommands(loginCommands(false).size()));
    m_env->boxes.answer(QMessageBox::Yes);
    m_gui->quitApplication(false);
    m_gui.reset();

    const QStringList lines = QString::fromUtf8(SettingsTestHome::read(m_env->home.folder() + QStringLiteral("/zphoneLog.txt")))
                                  .split(QLatin1Char('\n'))
                                  .filter(QStringLiteral("The settings file %1 cannot be written").arg(m_env->home.zctiIni()));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("zcti.ini è una cartella, non un file.")), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(QStringLiteral("] [10] [")), qPrintable(lines.first()));
}

QTEST_MAIN(TestZPGuiSession)
#include "tst_zpguisession.moc"
