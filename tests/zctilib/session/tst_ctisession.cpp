#include "scriptedctiserver.h"
#include "zctilib.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QByteArray Head = QByteArrayLiteral("<ZCTI>\n\t<API>3.0</API>\n\t<CMD>\n\t\t");
const QByteArray Tail = QByteArrayLiteral("\n\t</CMD>\n</ZCTI>");

QString loginCommand(const QString &user, const QString &pwd, const QString &version)
{
    return QStringLiteral("<Login><User>%1</User><PWD>%2</PWD><ClientVers>%3</ClientVers></Login>")
        .arg(user, pwd, version);
}

} // namespace

class TestCtiSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginBytes_data();
    void loginBytes();
    void secondConnectLogsInAgainOnTheSameConnection();
    void commandBeforeConnectIsDroppedWithoutLogLine();
    void loggedCopyMasksPasswords();
    void certificateErrorEndsTheSessionByDefault();
    void refusedConnectionIsReported();
    void serverCloseStopsKeepAlive();
    void tlsCloseWithTcpOpenIsALoss();
    void logOffEndsTheKeepAliveAndThenTheConnection();
    void serversOwnLogOffKeepsTheConnection();
    void logOffEndsWithoutTheServersConfirmation_data();
    void logOffEndsWithoutTheServersConfirmation();
    void refusedLoginIsTold_data();
    void refusedLoginIsTold();
    void reconnectUsesNewSocketAndEmptyBuffer();
    void unansweredAttemptFailsAfterTheTimeout_data();
    void unansweredAttemptFailsAfterTheTimeout();
    void destructionLogsOff();
    void destructionAfterALogOffLogsOffNoMore();

private:
    QString logText() const;
    // The lines of the library's log at error level.
    QStringList errorLines() const;
    QTimer *keepAliveTimer() const { return m_lib->findChild<QTimer *>(QStringLiteral("keepAliveTimer")); }
    // Runs while the library waits for the handshake or an answer.
    QTimer *answerTimer() const { return m_lib->findChild<QTimer *>(QStringLiteral("answerTimer")); }
    // Connects with TLS errors ignored and waits for the login.
    bool login(const QString &user = QStringLiteral("bob"), const QString &pwd = QStringLiteral("secret"));

    QScopedPointer<QTemporaryDir> m_home;
    QScopedPointer<ScriptedCtiServer> m_server;
    QScopedPointer<ZCtiLib> m_lib;
};

void TestCtiSession::init()
{
    m_home.reset(new QTemporaryDir);
    QVERIFY(m_home->isValid());
    qputenv("HOME", QFile::encodeName(m_home->path()));
    m_server.reset(new ScriptedCtiServer);
    QVERIFY(m_server->start());
    // The keep-alive goes out every 30 s: a slow run has one among the
    // commands a test checks. The tests of the keep-alive record it.
    m_server->setIgnoresKeepAlives(true);
    m_lib.reset(new ZCtiLib(2, QStringLiteral("2.1.643.0")));
    m_lib->init();
    // The server answers a login only where a test says so: the library's
    // wait for the answer must not end in the middle of a slow run. The
    // tests of that wait set their own.
    m_lib->setAnswerTimeout(ScriptedCtiServer::kClientAnswerTimeoutMs);
    m_lib->setZelvanoAddress(m_server->address());
}

void TestCtiSession::cleanup()
{
    m_lib.reset();
    m_server.reset();
    // Lets deferred deletions (sockets) run before the next test.
    QTest::qWait(0);
}

QString TestCtiSession::logText() const
{
    QFile file(m_home->filePath(QStringLiteral("ZCti/zctiLibLog.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList TestCtiSession::errorLines() const
{
    QStringList lines;
    const QStringList all = logText().split(QLatin1Char('\n'));
    for (const QString &line : all) {
        if (line.contains(QLatin1String("] [10] [")))
            lines << line;
    }
    return lines;
}

bool TestCtiSession::login(const QString &user, const QString &pwd)
{
    m_lib->ignoreSslErrors(true);
    m_lib->connectToZelvano(user, pwd);
    return m_server->waitForCommands(m_server->commands().size() + 1);
}

void TestCtiSession::loginBytes_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QByteArray>("command");

    QTest::newRow("plain") << "bob" << "5ebe2294ecd0e0f08eab7690d2a6ee69"
                           << QByteArray("<Login><User>bob</User><PWD>5ebe2294ecd0e0f08eab7690d2a6ee69</PWD>"
                                         "<ClientVers>2.1.643.0</ClientVers></Login>");
    QTest::newRow("escaped") << "a&b<c>d" << "p<&>"
                             << QByteArray("<Login><User>a&amp;b&lt;c&gt;d</User><PWD>p&lt;&amp;&gt;</PWD>"
                                           "<ClientVers>2.1.643.0</ClientVers></Login>");
    QTest::newRow("latin-1") << QString::fromUtf8("andr\xc3\xa8") << "x"
                             << QByteArray("<Login><User>andr\xe8</User><PWD>x</PWD>"
                                           "<ClientVers>2.1.643.0</ClientVers></Login>");
    QTest::newRow("outside latin-1") << QString::fromUtf8("\xe2\x82\xac") << "x"
                                     << QByteArray("<Login><User>?</User><PWD>x</PWD>"
                                                   "<ClientVers>2.1.643.0</ClientVers></Login>");
}

void TestCtiSession::loginBytes()
{
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    QFETCH(QByteArray, command);

    QVERIFY(login(user, pwd));
    QCOMPARE(m_server->envelopes().first(), Head + command + Tail);
    QVERIFY(m_server->mismatches().isEmpty());
    QCOMPARE(m_lib->getUsername(), user);
    QVERIFY(m_lib->isConnected());
    QVERIFY(logText().contains(QStringLiteral("Sending auth to ZCTIserver - username: ")));
}

void TestCtiSession::secondConnectLogsInAgainOnTheSameConnection()
{
    QVERIFY(login(QStringLiteral("bob"), QStringLiteral("one")));
    QTimer *timer = keepAliveTimer();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 30000);
    // A shorter interval shows that the second login starts the timer anew.
    timer->start(100000);

    m_lib->connectToZelvano(QStringLiteral("alice"), QStringLiteral("two"));
    QVERIFY(m_server->waitForCommands(2));
    QCOMPARE(m_server->commands(),
             QStringList({loginCommand("bob", "one", "2.1.643.0"), loginCommand("alice", "two", "2.1.643.0")}));
    QCOMPARE(m_server->connectionCount(), 1);
    QCOMPARE(timer->interval(), 30000);
    QVERIFY(timer->isActive());
}

void TestCtiSession::commandBeforeConnectIsDroppedWithoutLogLine()
{
    m_lib->disconnectFromZelvano();
    QVERIFY(!m_lib->isConnected());
    QVERIFY(login());
    QTest::qWait(100);
    QCOMPARE(m_server->commands(), QStringList({loginCommand("bob", "secret", "2.1.643.0")}));
    QVERIFY(!logText().contains(QStringLiteral("<Logoff/>")));

    // The same command once connected goes out and is logged.
    m_lib->disconnectFromZelvano();
    QVERIFY(m_server->waitForCommands(2));
    QCOMPARE(m_server->commands().last(), QStringLiteral("<Logoff/>"));
    QVERIFY(logText().contains(QStringLiteral("<Logoff/>")));
}

void TestCtiSession::loggedCopyMasksPasswords()
{
    QVERIFY(login(QStringLiteral("bob"), QStringLiteral("TopSecret1")));
    QVERIFY(QMetaObject::invokeMethod(
        m_lib.data(), "sendCmd",
        Q_ARG(QString, QStringLiteral("<ChangePwd><PWD>TopSecret1</PWD><NewPWD>Newer2</NewPWD></ChangePwd>"))));
    QVERIFY(m_server->waitForCommands(2));

    QVERIFY(m_server->envelopes().at(0).contains("<PWD>TopSecret1</PWD>"));
    QVERIFY(m_server->envelopes().at(1).contains("<PWD>TopSecret1</PWD><NewPWD>Newer2</NewPWD>"));
    const QString log = logText();
    QVERIFY(log.contains(QStringLiteral("<Login><User>bob</User><PWD>********</PWD>")));
    QVERIFY(log.contains(QStringLiteral("<ChangePwd><PWD>********</PWD><NewPWD>********</NewPWD></ChangePwd>")));
    QVERIFY(!log.contains(QStringLiteral("TopSecret1")));
    QVERIFY(!log.contains(QStringLiteral("Newer2")));
}

void TestCtiSession::certificateErrorEndsTheSessionByDefault()
{
    QSignalSpy unlogged(m_lib.data(), SIGNAL(unloggedFromZelvano(QString)));
    m_lib->connectToZelvano(QStringLiteral("bob"), QStringLiteral("secret"));
    QVERIFY(unlogged.wait(TestWaits::kEventMs));

    const QString reason = unlogged.first().first().toString();
    QVERIFY(!reason.isEmpty());
    QTest::qWait(100);
    QVERIFY(!m_lib->isConnected());
    QVERIFY(m_server->commands().isEmpty());
    const QString log = logText();
    QVERIFY(log.contains(QStringLiteral("Secure connection error: ")));
    QVERIFY(log.contains(QStringLiteral("TCP socket reported an error : ") + reason + QLatin1Char('\n')));

    // Allowing such certificates lets the same server log the user in.
    QVERIFY(login());
    QCOMPARE(m_server->commands(), QStringList({loginCommand("bob", "secret", "2.1.643.0")}));
}

void TestCtiSession::refusedConnectionIsReported()
{
    // Nobody listens on the address any more.
    m_server->close();

    QSignalSpy unlogged(m_lib.data(), SIGNAL(unloggedFromZelvano(QString)));
    QSignalSpy disconnected(m_lib.data(), SIGNAL(disconnectedFromZelvano()));
    m_lib->ignoreSslErrors(true);
    m_lib->connectToZelvano(QStringLiteral("bob"), QStringLiteral("secret"));
    QVERIFY(unlogged.wait(TestWaits::kEventMs));
    QCOMPARE(unlogged.first().first().toString(), QStringLiteral("Connection refused"));
    QVERIFY(!m_lib->isConnected());
    QCOMPARE(disconnected.count(), 0);
}

void TestCtiSession::serverCloseStopsKeepAlive()
{
    QVERIFY(login());
    QVERIFY(keepAliveTimer()->isActive());
    QSignalSpy disconnected(m_lib.data(), SIGNAL(disconnectedFromZelvano()));
    QSignalSpy unlogged(m_lib.data(), SIGNAL(unloggedFromZelvano(QString)));

    m_server->closeConnection();
    QVERIFY(disconnected.wait(TestWaits::kEventMs));
    QVERIFY(!keepAliveTimer()->isActive());
    QVERIFY(!m_lib->isConnected());
    QVERIFY(logText().contains(QStringLiteral("ZCTISERVER disconnected us.")));

    // Commands are dropped again until the next connect.
    m_lib->disconnectFromZelvano();
    QTest::qWait(50);
    QCOMPARE(m_server->commands().size(), 1);
}

// The server ends the TLS session and keeps the TCP connection: the
// connection counts as lost at once, and the next login goes over a new
// connection, never into the closed session.
void TestCtiSession::tlsCloseWithTcpOpenIsALoss()
{
    QVERIFY(login());
    QSignalSpy disconnected(m_lib.data(), SIGNAL(disconnectedFromZelvano()));
    QSignalSpy unlogged(m_lib.data(), SIGNAL(unloggedFromZelvano(QString)));

    m_server->perform({ScriptedCtiServer::Action::closeTlsOnly()});
    QVERIFY(disconnected.wait(TestWaits::kEventMs));
    QCOMPARE(unlogged.count(), 1);
    QVERIFY(!m_lib->isConnected());
    QVERIFY(!keepAliveTimer()->isActive());

    QVERIFY(login());
    QCOMPARE(m_server->connectionCount(), 2);
    QCOMPARE(m_server->envelopes().size(), 2);
}

// The keep-alive runs while logged in; after the user's log-off nothing more
// goes to the server (a keep-alive went out on the open connection every 30 s
// after the window said "NON CONNESSO"), and the connection closes once the
// server has confirmed the log-off.
void TestCtiSession::logOffEndsTheKeepAliveAndThenTheConnection()
{
    m_server->setIgnoresKeepAlives(false);
    QVERIFY(login());
    keepAliveTimer()->setInterval(50);
    QVERIFY(m_server->waitForCommands(3));
    QCOMPARE(m_server->commands().mid(1, 2), QStringList({"<KeepAlive/>", "<KeepAlive/>"}));
    QVERIFY(logText().contains(QStringLiteral("<KeepAlive> - SENDING KeepAlive Message.")));

    QSignalSpy closed(m_server.data(), &ScriptedCtiServer::clientDisconnected);
    QSignalSpy unlogged(m_lib.data(), SIGNAL(unloggedFromZelvano(QString)));
    m_lib->disconnectFromZelvano();
    QTRY_COMPARE(m_server->commands().last(), QStringLiteral("<Logoff/>"));
    const int sent = m_server->commands().size();
    QVERIFY(!keepAliveTimer()->isActive());
    QTest::qWait(200);
    QCOMPARE(m_server->commands().size(), sent);
    QVERIFY(m_lib->isConnected());
    QCOMPARE(closed.count(), 0);

    m_server->send(ScriptedCtiServer::message(QStringLiteral("<LoggedOff><Reason>UserRequest</Reason></LoggedOff>")));
    QVERIFY(closed.wait(TestWaits::kEventMs));
    QCOMPARE(unlogged.count(), 1);
    QCOMPARE(unlogged.first().first().toString(), QStringLiteral("UserRequest"));
    QTRY_VERIFY(!m_lib->isConnected());
    QCOMPARE(m_server->commands().size(), sent);

    // The next login goes over a new connection.
    QVERIFY(login());
    QCOMPARE(m_server->connectionCount(), 2);
}

// A log-off the server makes on its own (the user did not ask) keeps the
// connection and its keep-alive: the next login may go over it.
void TestCtiSession::serversOwnLogOffKeepsTheConnection()
{
    m_server->setIgnoresKeepAlives(false);
    QVERIFY(login());
    QSignalSpy unlogged(m_lib.data(), SIGNAL(unloggedFromZelvano(QString)));
    m_server->send(ScriptedCtiServer::message(QStringLiteral("<LoggedOff><Reason>Kicked</Reason></LoggedOff>")));
    QVERIFY(unlogged.wait(TestWaits::kEventMs));
    QTest::qWait(100);
    QVERIFY(m_lib->isConnected());
    QVERIFY(keepAliveTimer()->isActive());
    keepAliveTimer()->setInterval(50);
    QVERIFY(m_server->waitForCommands(2));
    QCOMPARE(m_server->commands().at(1), QStringLiteral("<KeepAlive/>"));
}

// The user's log-off ends the session whether or not the server confirms
// it: a server that closes the connection instead, or one that no longer
// answers, left the session to a loss (and the window to log in again at
// once) or logged in for good.
void TestCtiSession::logOffEndsWithoutTheServersConfirmation_data()
{
    QTest::addColumn<bool>("closes");

    QTest::newRow("the server closes the connection") << true;
    QTest::newRow("the server never answers") << false;
}

void TestCtiSession::logOffEndsWithoutTheServersConfirmation()
{
    QFETCH(bool, closes);

    QVERIFY(login());
    // Only a server that never answers has the log-off wait out its time: a
    // short time would otherwise race the close, when the server, in this
    // thread, comes to it late.
    if (closes)
        m_server->expect(QStringLiteral("<Logoff/>"), {ScriptedCtiServer::Action::close()});
    else
        m_lib->setAnswerTimeout(300);
    const int errors = errorLines().size();
    QSignalSpy unlogged(m_lib.data(), SIGNAL(unloggedFromZelvano(QString)));
    m_lib->disconnectFromZelvano();
    QVERIFY(unlogged.wait(TestWaits::kEventMs));
    QCOMPARE(unlogged.first().first().toString(), QStringLiteral("UserRequest"));
    QTRY_VERIFY(!m_lib->isConnected());
    QVERIFY(QTest::qWaitFor([&] { return !m_server->isClientConnected(); }, TestWaits::kEventMs));
    QTest::qWait(400);
    QCOMPARE(unlogged.count(), 1);
    // An ended session is no error.
    QCOMPARE(errorLines().mid(errors), QStringList());
    QCOMPARE(m_server->commands(), QStringList({loginCommand("bob", "secret", "2.1.643.0"), "<Logoff/>"}));

    // The next login goes over a new connection.
    m_lib->setAnswerTimeout(ScriptedCtiServer::kClientAnswerTimeoutMs);
    QVERIFY(login());
    QCOMPARE(m_server->connectionCount(), 2);
}

// A login the server refuses, with an error or with a log-off, is told with
// the server's reason; the wait for the answer ends there (the connection
// was not dropped as unanswered later), and the next login goes over the
// same connection. A refusal by error was told to nobody: the window waited
// for the answer for good and would not log in again.
void TestCtiSession::refusedLoginIsTold_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("reason");

    QTest::newRow("error") << "<Error>Login failed: wrong password</Error>"
                           << "Il server CTI ha rifiutato l'accesso: Login failed: wrong password";
    QTest::newRow("error without text") << "<Error></Error>" << "Il server CTI ha rifiutato l'accesso";
    QTest::newRow("error with line ends") << "<Error>\r\nAUTH   FAILED\n</Error>"
                                          << "Il server CTI ha rifiutato l'accesso: AUTH FAILED";
    QTest::newRow("log-off") << "<LoggedOff><Reason>Authentication failed</Reason></LoggedOff>"
                             << "Authentication failed";
}

void TestCtiSession::refusedLoginIsTold()
{
    QFETCH(QString, refusal);
    QFETCH(QString, reason);

    m_server->expect(loginCommand("bob", "secret", "2.1.643.0"), {ScriptedCtiServer::Action::sendMessage(refusal)});
    QSignalSpy unlogged(m_lib.data(), SIGNAL(unloggedFromZelvano(QString)));
    QSignalSpy disconnected(m_lib.data(), SIGNAL(disconnectedFromZelvano()));
    QVERIFY(login());
    QTRY_VERIFY(!unlogged.isEmpty());
    QCOMPARE(unlogged.first().first().toString(), reason);
    // The answer came: the wait for it is over.
    QVERIFY(!answerTimer()->isActive());
    QCOMPARE(unlogged.count(), 1);
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(m_lib->isConnected());
    QVERIFY(!logText().contains(QStringLiteral("No answer from the CTI server")));

    m_server->expect(loginCommand("bob", "secret", "2.1.643.0"),
                     {ScriptedCtiServer::Action::sendMessage(QStringLiteral("<Authenticated><Exten>201</Exten></Authenticated>"))});
    QSignalSpy logged(m_lib.data(), SIGNAL(loggedToZelvanoServer(QString,int,QString,QString,QString)));
    m_lib->connectToZelvano(QStringLiteral("bob"), QStringLiteral("secret"));
    QVERIFY(logged.wait(TestWaits::kEventMs));
    QCOMPARE(m_server->connectionCount(), 1);
    QVERIFY(m_server->mismatches().isEmpty());
}

void TestCtiSession::reconnectUsesNewSocketAndEmptyBuffer()
{
    QVERIFY(login());
    QSignalSpy disconnected(m_lib.data(), SIGNAL(disconnectedFromZelvano()));
    // An unfinished message, then the connection is lost.
    m_server->perform({ScriptedCtiServer::Action::send("<ZCTI><Unfinished>lost"), ScriptedCtiServer::Action::delay(50),
                       ScriptedCtiServer::Action::close()});
    QVERIFY(disconnected.wait(TestWaits::kEventMs));

    QVERIFY(login());
    QCOMPARE(m_server->connectionCount(), 2);
    QSignalSpy chat(m_lib.data(), SIGNAL(msgArrived(QString,QString)));
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<NewMessage><From>305</From><Message>after</Message></NewMessage>")));
    QVERIFY(chat.wait(TestWaits::kEventMs));
    QCOMPARE(chat.size(), 1);
    QCOMPARE(chat.first(), (QList<QVariant> {"305", "after"}));
    QVERIFY(!logText().contains(QStringLiteral("dropped")));
}

// A server that takes the connection and never completes the handshake, or
// never answers the login: after the time-out the attempt has failed, as a
// refused connection has, and the next attempt goes to a new connection.
void TestCtiSession::unansweredAttemptFailsAfterTheTimeout_data()
{
    QTest::addColumn<bool>("handshake");
    QTest::addColumn<QString>("reason");

    QTest::addColumn<QString>("logLine");

    QTest::newRow("handshake never answered")
        << false << "Il server CTI non ha completato la connessione sicura entro 0.3 s"
        << "No answer from the CTI server within 0.3 s (secure connection): dropping the connection.";
    QTest::newRow("login never answered")
        << true << "Il server CTI non ha risposto all'accesso entro 0.3 s"
        << "No answer from the CTI server within 0.3 s (login): dropping the connection.";
}

void TestCtiSession::unansweredAttemptFailsAfterTheTimeout()
{
    QFETCH(bool, handshake);
    QFETCH(QString, reason);
    QFETCH(QString, logLine);

    m_server->setAnswersHandshake(handshake);
    QSignalSpy unlogged(m_lib.data(), SIGNAL(unloggedFromZelvano(QString)));
    QSignalSpy disconnected(m_lib.data(), SIGNAL(disconnectedFromZelvano()));
    m_lib->ignoreSslErrors(true);
    // The short time runs for the step that goes unanswered: from the TCP
    // connection on, or from the login on, once a handshake with this
    // server (in this thread, and slow on a slow run) is through.
    if (!handshake)
        m_lib->setAnswerTimeout(300);
    m_lib->connectToZelvano(QStringLiteral("bob"), QStringLiteral("secret"));
    if (handshake) {
        QVERIFY(m_server->waitForCommands(1));
        QVERIFY(answerTimer()->isActive());
        m_lib->setAnswerTimeout(300);
        answerTimer()->start(300);
    }
    QTRY_VERIFY(!unlogged.isEmpty());
    QCOMPARE(unlogged.first().first().toString(), reason);
    QCOMPARE(m_server->commands().size(), handshake ? 1 : 0);
    QVERIFY(!m_lib->isConnected());
    QVERIFY(!keepAliveTimer()->isActive());
    QVERIFY(logText().contains(logLine));
    QVERIFY(QTest::qWaitFor([&] { return !m_server->isClientConnected(); }, TestWaits::kEventMs));

    // The next attempt, to a server that answers, logs in, and its session
    // is not dropped once the answer is in.
    m_server->setAnswersHandshake(true);
    m_lib->setAnswerTimeout(ScriptedCtiServer::kClientAnswerTimeoutMs);
    m_server->expect(loginCommand("bob", "secret", "2.1.643.0"),
                     {ScriptedCtiServer::Action::sendMessage(QStringLiteral("<Authenticated><Exten>201</Exten></Authenticated>"))});
    QSignalSpy logged(m_lib.data(), SIGNAL(loggedToZelvanoServer(QString,int,QString,QString,QString)));
    m_lib->connectToZelvano(QStringLiteral("bob"), QStringLiteral("secret"));
    // The answer time counts from the TCP connection on, not from the
    // socket's walk through the server's addresses.
    QVERIFY(!answerTimer()->isActive());
    QVERIFY(logged.wait(TestWaits::kEventMs));
    QVERIFY(!answerTimer()->isActive());
    QVERIFY(m_lib->isConnected());
    QCOMPARE(unlogged.count(), 1);
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(m_server->connectionCount(), 2);
}

void TestCtiSession::destructionLogsOff()
{
    QVERIFY(login());
    QSignalSpy gone(m_server.data(), SIGNAL(clientDisconnected()));
    m_lib.reset();
    QVERIFY(m_server->waitForCommands(2));
    QCOMPARE(m_server->commands().last(), QStringLiteral("<Logoff/>"));
    QVERIFY(gone.wait(TestWaits::kEventMs));
}

// A session logged off already ends with one log-off; a later login logs off
// again at the end.
void TestCtiSession::destructionAfterALogOffLogsOffNoMore()
{
    QVERIFY(login());
    m_lib->disconnectFromZelvano();
    QVERIFY(m_server->waitForCommands(2));
    QSignalSpy gone(m_server.data(), SIGNAL(clientDisconnected()));
    m_lib.reset();
    QVERIFY(gone.wait(TestWaits::kEventMs));
    QCOMPARE(m_server->commands(), QStringList({loginCommand("bob", "secret", "2.1.643.0"), "<Logoff/>"}));
}

QTEST_GUILESS_MAIN(TestCtiSession)
#include "tst_ctisession.moc"
