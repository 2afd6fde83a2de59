#include <QTest>

#include <QCryptographicHash>
#include <QProcess>

#include <csignal>
#include <memory>
#include <unistd.h>

#include "../mainwindow/guitestenv.h"
#include "traydisplay.h"
#include "scriptedctiserver.h"

namespace {

const QString User = QStringLiteral("bob");
const QString Password = QStringLiteral("secret");

QString loginCommand()
{
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(Password.toLatin1(), QCryptographicHash::Md5).toHex());
    return QStringLiteral("<Login><User>bob</User><PWD>%1</PWD><ClientVers>2.1.643.0</ClientVers></Login>").arg(md5);
}

QString loginAnswer()
{
    return QStringLiteral("<Authenticated><API>3.0</API><UserId>u17</UserId><Exten>201</Exten>"
                          "<SipSecret>Sip-S3cret-9731</SipSecret><CcRole></CcRole>"
                          "<clientIpAddr>10.1.2.3</clientIpAddr></Authenticated>");
}

} // namespace

// The program's start-up cycles with the real main window in a child process
// (guicyclehelper), logged into the scripted CTI server of this process: the
// settings' restart request runs a second cycle in the same process, whose
// new window logs in once the first session has ended.
class TestRestart : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<GuiTestEnv> m_env;
    std::unique_ptr<ScriptedCtiServer> m_server;
    std::unique_ptr<QProcess> m_program;

    // Starts the program logged into the server in CTI-only mode; the
    // server answers every login. env adds to the program's environment.
    void startProgram(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        m_env->writeSettings(0);
        connect(m_server.get(), &ScriptedCtiServer::commandReceived, this, [this](const QString &command) {
            if (command == loginCommand())
                m_server->send(ScriptedCtiServer::message(loginAnswer()));
        });
        m_program = std::make_unique<QProcess>();
        QProcessEnvironment env = environment;
        env.insert(QStringLiteral("ZELVANO_TEST_INSTANCE_KEY"),
                   QStringLiteral("ZELVANO_TEST_%1_%2").arg(getpid()).arg(QTest::currentTestFunction()));
        m_program->setProcessEnvironment(env);
        m_program->start(QCoreApplication::applicationDirPath() + QStringLiteral("/zelvano_app_guicyclehelper"),
                         {"-u", User, "-p", Password, "-a", m_server->address()});
    }

    // The commands after the login's own ones were answered.
    bool waitLoggedIn()
    {
        if (nextLine() != "ready " + QByteArray::number(m_program->processId()))
            return false;
        return QTest::qWaitFor([this] { return m_server->commands().size() > 1; }, TestWaits::kEventMs);
    }

    // The program ended like a quit: the queues' pause lifted and one
    // log-off, both before the end.
    void verifySessionEnded()
    {
        QTRY_VERIFY(m_server->commands().contains(QStringLiteral("<Logoff/>")));
        const QStringList commands = m_server->commands();
        QCOMPARE(commands.count(QStringLiteral("<Logoff/>")), 1);
        const int logoff = commands.indexOf(QStringLiteral("<Logoff/>"));
        QCOMPARE(commands.mid(logoff - 1, 2),
                 (QStringList{QStringLiteral("<PauseQueues><Exten>201</Exten><Status>false</Status></PauseQueues>"),
                              QStringLiteral("<Logoff/>")}));
    }

    // Waits for the next line of the program while the server keeps serving.
    QByteArray nextLine()
    {
        QDeadlineTimer deadline(TestWaits::kEventMs);
        while (!m_program->canReadLine() && !deadline.hasExpired() && m_program->state() != QProcess::NotRunning)
            QTest::qWait(20);
        return m_program->canReadLine() ? m_program->readLine().trimmed() : QByteArray();
    }

private slots:
    void init()
    {
        m_env = std::make_unique<GuiTestEnv>();
        QVERIFY(m_env->home.isValid());
        m_server = std::make_unique<ScriptedCtiServer>();
        QVERIFY(m_server->start());
        QVERIFY(m_server->issueAddressCertificate());
    }

    void cleanup()
    {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
        m_program.reset();
        m_server.reset();
        m_env.reset();
    }

    void restartRunsASecondCycleWithOneSessionAtATime()
    {
        m_env->writeSettings(0);
        int disconnects = 0;
        QList<int> disconnectsAtLogin;
        connect(m_server.get(), &ScriptedCtiServer::clientDisconnected, this, [&] { ++disconnects; });
        connect(m_server.get(), &ScriptedCtiServer::commandReceived, this, [&](const QString &command) {
            if (command == loginCommand()) {
                disconnectsAtLogin.append(disconnects);
                m_server->send(ScriptedCtiServer::message(loginAnswer()));
            }
        });

        m_program = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELVANO_TEST_INSTANCE_KEY"),
                   QStringLiteral("ZELVANO_TEST_%1_restart").arg(getpid()));
        m_program->setProcessEnvironment(env);
        m_program->start(QCoreApplication::applicationDirPath() + QStringLiteral("/zelvano_app_guicyclehelper"),
                         {"-u", User, "-p", Password, "-a", m_server->address()});

        const QByteArray ready = "ready " + QByteArray::number(m_program->processId());
        QCOMPARE(nextLine(), ready);
        QTRY_VERIFY(m_server->commands().size() > 1);
        QCOMPARE(m_server->commands().first(), loginCommand());

        m_program->write("restart\n");
        // The same process shows a new window, which logs in again.
        QCOMPARE(nextLine(), ready);
        QTRY_COMPARE(m_server->commands().count(loginCommand()), 2);
        QCOMPARE(m_server->connectionCount(), 2);
        // The first session had logged off and its connection was gone
        // before the second login.
        QCOMPARE(disconnectsAtLogin, (QList<int>{0, 1}));
        const int second = m_server->commands().lastIndexOf(loginCommand());
        QVERIFY2(m_server->commands().mid(0, second).contains(QStringLiteral("<Logoff/>")),
                 qPrintable(m_server->commands().join(QLatin1Char('\n'))));
        QTRY_VERIFY(m_server->commands().size() > second + 1);

        m_program->write("quit\n");
        QTRY_COMPARE(m_program->state(), QProcess::NotRunning);
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
        QCOMPARE(m_server->commands().mid(second).count(QStringLiteral("<Logoff/>")), 1);
        QCOMPARE(m_server->connectionCount(), 2);
        QVERIFY2(m_server->mismatches().isEmpty(), qPrintable(m_server->mismatches().join(QLatin1Char('\n'))));
    }

    // The desktop ends the program without the user (a log-out, the session
    // gone): it ends like the user's quit, at once and with exit code 0.
    void terminationSignalEndsLikeAQuit_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void terminationSignalEndsLikeAQuit()
    {
        QFETCH(int, signalNumber);
        startProgram();
        QVERIFY(waitLoggedIn());
        QVERIFY(!m_server->commands().contains(QStringLiteral("<Logoff/>")));
        QCOMPARE(::kill(pid_t(m_program->processId()), signalNumber), 0);
        QTRY_COMPARE(m_program->state(), QProcess::NotRunning);
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
        verifySessionEnded();
    }

    // Started with the hang-up signal ignored (nohup): it stays ignored,
    // and the log-out's SIGTERM still ends the program like a quit.
    void hangupIgnoredAtStartStaysIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction previous = {};
        QCOMPARE(::sigaction(SIGHUP, &ignore, &previous), 0);
        startProgram();
        const bool loggedIn = waitLoggedIn();
        ::sigaction(SIGHUP, &previous, nullptr);
        QVERIFY(loggedIn);
        QCOMPARE(::kill(pid_t(m_program->processId()), SIGHUP), 0);
        QTest::qWait(300);
        QCOMPARE(m_program->state(), QProcess::Running);
        QVERIFY(!m_server->commands().contains(QStringLiteral("<Logoff/>")));
        QCOMPARE(::kill(pid_t(m_program->processId()), SIGTERM), 0);
        QTRY_COMPARE(m_program->state(), QProcess::NotRunning);
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
        verifySessionEnded();
    }

    // The X server of a desktop with a tray goes away under the program
    // (killed, or ended): the toolkit ends the process from inside its
    // event loop, and the session still ends. With the tray, minimising the
    // window shows a tray notice, a new window on the dead display that
    // ended the process at once.
    void lostDisplayEndsTheSession_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }

    void lostDisplayEndsTheSession()
    {
        QFETCH(int, signalNumber);
        if (!TrayDisplay::missingProgram().isEmpty())
            QSKIP(qPrintable(TrayDisplay::missingProgram() + QStringLiteral(" is not installed")));
        auto display = std::make_unique<TrayDisplay>();
        QVERIFY2(display->start(), qPrintable(display->reason()));
        QVERIFY(display->startTray());
        startProgram(display->programEnvironment());
        QVERIFY(waitLoggedIn());
        display->killServer(signalNumber);
        QTRY_COMPARE(m_program->state(), QProcess::NotRunning);
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        verifySessionEnded();
    }
};

QTEST_MAIN(TestRestart)
#include "tst_restart.moc"
