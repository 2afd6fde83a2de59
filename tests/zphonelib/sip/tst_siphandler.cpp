// The SIP user agent against real peers (kamailio, SIPp, baresip) inside a
// network namespace of the test's own; the engine is at 127.0.0.2:5080.
#include "enginesettings.h"
#include "externallogger.h"
#include "fakelinepool.h"
#include "notifierrecorder.h"
#include "registerretry.h"
#include "requestburstwatch.h"
#include "sipaccount.h"
#include "sipconnectionguard.h"
#include "siphandler.h"
#include "sippeers.h"
#include "sipqtnotifier.h"
#include "stacknamerelay.h"
#include "stackresolverfile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QNetworkDatagram>
#include <QProcess>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QTest>
#include <QRegularExpression>

#include <sofia-sip/nua.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <unistd.h>
#include <csignal>
#include <poll.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/resource.h>

namespace {

const QString kEngineIp = QStringLiteral("127.0.0.2");
const QString kRegistrarIp = QStringLiteral("127.0.0.1");
const QString kSippIp = QStringLiteral("127.0.0.3");
const QString kBaresipIp = QStringLiteral("127.0.0.4");
const QString kPassword = QStringLiteral("test-secret");

struct AccountSetup {
    QString user = QStringLiteral("100");
    QString password = kPassword;
    QString server = kRegistrarIp;
    int port = 5060;
    int expiration = 60;
    // When set, the PBX is found from this domain (DNS SRV) instead of the
    // server's address; it may name a transport ("pbx.example;transport=tcp").
    QString domain;
};

// CPU time this process has used, in milliseconds.
qint64 processCpuMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields, in clock ticks.
    const long ticks = sysconf(_SC_CLK_TCK);
    return (fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000 / (ticks > 0 ? ticks : 100);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = TestWaits::kEventMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace

// Waits for a notifier event; on failure shows the events and the peer's trace.
#define WAIT_EVENT(prefix, ...) \
    QVERIFY2(m_events->waitFor(QStringLiteral(prefix), ##__VA_ARGS__), qPrintable(diagnostics()))

class TestSipHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void digestCredentials_data();
    void digestCredentials();
    void sdpAttribute_data();
    void sdpAttribute();
    void sdpBody_data();
    void sdpBody();
    void removeMethod();
    void resolverFileHasALoopbackServer_data();
    void resolverFileHasALoopbackServer();
    void resolverFileLeavesOutServersOutOfReach_data();
    void resolverFileLeavesOutServersOutOfReach();
    void resolverFileFollowsTheRoutes();

    void registerRefreshAndUnregisterAtShutdown();
    void registerWrongPassword();
    void registerErrorAnswers_data();
    void registerErrorAnswers();
    void registeredOnlyWhenOurContactIsListed_data();
    void registeredOnlyWhenOurContactIsListed();
    void registerRetryDelays_data();
    void registerRetryDelays();
    void registrarDownThenBack();
    void unregisterChallengedAtShutdown();
    void unregisterUnansweredAtShutdown();
    void callDuringShutdownIsRefused();
    void registrarWithBaresip_data();
    void registrarWithBaresip();

    void incomingCallByeFromPeer();
    void incomingCallByeFromEngine();
    void incomingCallCancelled();
    void incomingCallFromBaresip();
    void busyWhenNoLineIsFree();
    void busyWhenDoNotDisturb();

    void outgoingCallByeFromEngine();
    void outgoingCallByeFromPeer();
    void outgoingCallToBaresip();
    void outgoingCallThroughProxyWithDigest();
    void outgoingCallCancelled();
    void raceOkAfterCancel();
    void raceSessionProgressAfterCancel();
    void raceNoFinalAnswerAfterCancel();
    void hangUpOfACallThatEndedSendsNothing();

    void holdAndResumeByPeer();
    void reInviteWithoutSdp();
    void reInviteWithUnacceptableSdp();
    void holdAndResumeByEngine();
    void holdRefusedWith491();
    void holdOfACallAnsweredHereWaitsForTheCallersAck();
    void holdAnsweredAfterTheCallLeftItsConversation();
    void holdAnsweredDialogGoneEndsTheCallWithABye_data();
    void holdAnsweredDialogGoneEndsTheCallWithABye();
    void sessionRefreshOfAnIncomingCallIsAnUpdate();
    void updateOfferWhileTheCallRingsIsRefused();
    void updateOfferCrossingOurHoldIsRefused();
    void holdWaitsForTheFarEndsAck_data();
    void holdWaitsForTheFarEndsAck();
    void holdDuringASessionRefreshGoesOutAfterIt_data();
    void holdDuringASessionRefreshGoesOutAfterIt();

    void referFromPeer();
    void referFromEngine_data();
    void referFromEngine();
    void infoAndMessage_data();
    void infoAndMessage();
    void messageOutsideCall();
    void infoErrorAnswer_data();
    void infoErrorAnswer();
    void methodLists();
    void twoMethodsDisabledAtOnceStayOut();

    void requestOutsideADialog_data();
    void requestOutsideADialog();
    void referBurstWithUnansweredNotifies();
    void unreachableResolverFailsTheRequest_data();
    void unreachableResolverFailsTheRequest();
    void pbxFoundThroughSrvWithoutNameServer();
    void nameServerLostJustBeforeALookup();
    void nameRelayPassesAnswersOnAndFailsWhatCannotBeSent();
    void idleTcpConnectionsLeaveRoomForACall();
    void connectionsToShut_data();
    void connectionsToShut();
    void callOverTcpIsNotCut_data();
    void callOverTcpIsNotCut();
    void contactRegisteredOverTcpNamesItsTransport_data();
    void contactRegisteredOverTcpNamesItsTransport();
    void optionsFloodIsAnsweredAndLeavesNothingBehind();
    void memoryOfABurstIsGivenBack_data();
    void memoryOfABurstIsGivenBack();

private:
    void configure(const QList<AccountSetup>& accounts);
    void startHandler(int lines = 4);
    void shutdownHandler(int timeoutMs = TestWaits::kEventMs);
    std::unique_ptr<SipPeers::Sipp> sipp(const QString& scenario, bool client,
                                         const QList<QPair<QString, QString>>& values = {},
                                         const QStringList& extraArguments = {}, int port = 5090);
    // Answers the first incoming call of SIPp and waits until it is active.
    bool answerIncoming(int line);
    // Calls SIPp's UAS and returns the handle of the call on line 0.
    nua_handle_t* callSipp();
    // Asks the far end to hold the call on line 0, as the engine does.
    void askHold(nua_handle_t* handle);
    // Asks for the hold and tells SIPp so with an INFO "asked" (its scenario
    // holds something back until then); the line is then held.
    void holdTellingSipp(nua_handle_t* handle);

    QString diagnostics() const;

    // The engine's folder (its settings file, the registrar's passwords).
    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder the process runs from.
    std::unique_ptr<QTemporaryDir> m_workDir;
    SipPeers::Sipp* m_lastSipp = nullptr;
    QString m_previousDir;
    std::unique_ptr<FakeLinePool> m_pool;
    SipHandler* m_sip = nullptr;
    // A log of the handler's own, for a test that reads it; the writer
    // there was before it.
    std::unique_ptr<ExternalLogger> m_handlerLog;
    ExternalLogger* m_logBefore = nullptr;
    std::unique_ptr<NotifierRecorder> m_events;
};

void TestSipHandler::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The process runs from a folder of its own, apart from the engine's.
    m_workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_workDir->isValid());
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_workDir->path());
}

void TestSipHandler::cleanup()
{
    m_lastSipp = nullptr;
    if (m_sip)
        shutdownHandler();
    if (m_handlerLog) {
        ExternalLogger::setProcessWriter(ExternalLogger::General, m_logBefore);
        m_handlerLog.reset();
    }
    m_events.reset();
    m_pool.reset();
    QDir::setCurrent(m_previousDir);
    m_workDir.reset();
    m_dir.reset();
}

void TestSipHandler::configure(const QList<AccountSetup>& accounts)
{
    QByteArray ini = "[network]\nlocalip=" + kEngineIp.toLatin1() + "\nlocaludpport=5080\n"
                     "[sip]\nstackdebug=" + qgetenv("SIP_TEST_STACKDEBUG") + "\n[log]\nloglevel=DEBUG\n[sip_accounts]\nsize="
        + QByteArray::number(accounts.size()) + "\n";
    for (int i = 0; i < accounts.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1) + "\\";
        const AccountSetup& a = accounts.at(i);
        ini += n + "displayname=Test " + a.user.toLatin1() + "\n" + n + "username=" + a.user.toLatin1() + "\n" + n
            + "password=" + a.password.toLatin1() + "\n" + n + "proxyip=" + a.server.toLatin1() + "\n" + n
            + "proxyport=" + QByteArray::number(a.port) + "\n" + n + "registrarip=" + a.server.toLatin1() + "\n" + n
            + "registrarport=" + QByteArray::number(a.port) + "\n" + n
            + "registerexpiration=" + QByteArray::number(a.expiration) + "\n";
        if (!a.domain.isEmpty())
            ini += n + "domainname=\"" + a.domain.toLatin1() + "\"\n" + n + "proxyDiscovery=DNS_SRV\n" + n
                + "registrarDiscovery=DNS_SRV\n";
    }
    QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    EngineSettings::instance()->reset();
    QCOMPARE(EngineSettings::instance()->load(m_dir->path()), 0);
    QCOMPARE(EngineSettings::instance()->getLocalIpAddress(), kEngineIp);
}

void TestSipHandler::startHandler(int lines)
{
    if (EngineSettings::instance()->getLocalIpAddress() != kEngineIp)
        configure({});
    m_pool = std::make_unique<FakeLinePool>(lines, kEngineIp);
    m_sip = new SipHandler(m_pool.get());
    // Recorded even when the stack failed, so that a failed start fails the
    // test's waits instead of crashing them.
    m_events = std::make_unique<NotifierRecorder>(m_sip->notifier());
    QCOMPARE(m_sip->getStatus(), int(SipHandler::Running));
}

void TestSipHandler::shutdownHandler(int timeoutMs)
{
    m_sip->sendByeToAllCalls();
    m_sip->requestShutdown();
    const bool done = m_events->waitFor(QStringLiteral("shutdownDone"), timeoutMs);
    delete m_sip;
    m_sip = nullptr;
    QVERIFY(done);
}

std::unique_ptr<SipPeers::Sipp> TestSipHandler::sipp(const QString& scenario, bool client,
                                                     const QList<QPair<QString, QString>>& values,
                                                     const QStringList& extraArguments, int port)
{
    auto peer = std::make_unique<SipPeers::Sipp>(m_dir->path(), scenario, kSippIp, port);
    for (const auto& value : values)
        peer->setValue(value.first, value.second);
    QStringList args = extraArguments;
    if (client)
        args << QStringLiteral("-s") << QStringLiteral("100") << kEngineIp + QStringLiteral(":5080");
    peer->setArguments(args);
    m_lastSipp = peer.get();
    return peer;
}

QString TestSipHandler::diagnostics() const
{
    QString text = m_events ? m_events->events.join(QLatin1Char('\n')) : QString();
    if (m_lastSipp)
        text += QStringLiteral("\n--- SIPp\n") + m_lastSipp->output();
    return text;
}

bool TestSipHandler::answerIncoming(int line)
{
    if (!m_events->waitFor(QStringLiteral("invite %1").arg(line)))
        return false;
    m_sip->sendOK(line, m_pool->negotiatedSdp(line));
    return m_events->waitFor(QStringLiteral("active %1").arg(line));
}

nua_handle_t* TestSipHandler::callSipp()
{
    nua_handle_t* handle = m_sip->createHandle(QStringLiteral("<sip:100@127.0.0.2:5080>"),
                                               QStringLiteral("<sip:300@127.0.0.3:5090>"));
    if (!handle)
        return nullptr;
    const int line = m_pool->reserveForCall(handle);
    if (line != 0)
        return nullptr;
    m_sip->sendInvite(handle, m_pool->offer(line), QString());
    return handle;
}

void TestSipHandler::askHold(nua_handle_t* handle)
{
    m_pool->setHoldStatus(0, SipLinePool::HoldRequested);
    m_sip->sendInvite(handle, m_pool->currentSdp(0), QString());
}

void TestSipHandler::holdTellingSipp(nua_handle_t* handle)
{
    askHold(handle);
    m_sip->sendInfo(handle, QStringLiteral("asked"), QStringLiteral("text/plain"));
    WAIT_EVENT("holdOk 0");
    QCOMPARE(m_pool->holdStatus(0), int(SipLinePool::RemoteOnHold));
    QVERIFY(m_pool->isOutgoingAudioPaused(0));
}

// ---------------------------------------------------------------- texts

void TestSipHandler::digestCredentials_data()
{
    QTest::addColumn<QByteArray>("realm");
    QTest::addColumn<bool>("qualified");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("bare user") << QByteArray("\"pbx.example\"") << false
                               << QByteArray("Digest:\"pbx.example\":100:pw");
    QTest::newRow("realm-qualified user keeps quoted realm")
        << QByteArray("\"pbx.example\"") << true << QByteArray("Digest:\"pbx.example\":100@pbx.example:pw");
}

void TestSipHandler::digestCredentials()
{
    QFETCH(QByteArray, realm);
    QFETCH(bool, qualified);
    QFETCH(QByteArray, expected);
    QCOMPARE(SipHandler::digestCredentials(realm, QStringLiteral("100"), QStringLiteral("pw"), qualified), expected);
}

void TestSipHandler::sdpAttribute_data()
{
    QTest::addColumn<QByteArray>("sdp");
    QTest::addColumn<bool>("inactive");
    QTest::newRow("own line") << QByteArray("v=0\r\na=inactive\r\n") << true;
    QTest::newRow("at the end without CRLF") << QByteArray("v=0\r\na=inactive") << true;
    QTest::newRow("longer attribute") << QByteArray("v=0\r\na=inactivex\r\n") << false;
    QTest::newRow("not at line start") << QByteArray("v=0 a=inactive\r\n") << false;
    QTest::newRow("other case") << QByteArray("v=0\r\na=INACTIVE\r\n") << false;
}

void TestSipHandler::sdpAttribute()
{
    QFETCH(QByteArray, sdp);
    QFETCH(bool, inactive);
    QCOMPARE(SipHandler::sdpHasAttribute(sdp, "a=inactive"), inactive);
}

void TestSipHandler::sdpBody_data()
{
    QTest::addColumn<QString>("sdp");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("last line without line break") << QStringLiteral("v=0\r\na=sendrecv")
                                                  << QByteArray("v=0\r\na=sendrecv\r\n");
    QTest::newRow("last line ended") << QStringLiteral("v=0\r\na=sendonly\r\n")
                                     << QByteArray("v=0\r\na=sendonly\r\n");
    QTest::newRow("empty stays empty") << QString() << QByteArray();
}

void TestSipHandler::sdpBody()
{
    QFETCH(QString, sdp);
    QFETCH(QByteArray, body);
    QCOMPARE(SipHandler::sdpBody(sdp), body);
}

void TestSipHandler::removeMethod()
{
    QCOMPARE(SipHandler::removeMethod("INVITE, MESSAGE, INFO", "MESSAGE"), QByteArray("INVITE, INFO"));
    QCOMPARE(SipHandler::removeMethod("INVITE, MESSAGE", "MESSAGE"), QByteArray("INVITE"));
    // Only whole method names go.
    QCOMPARE(SipHandler::removeMethod("INVITE, INFO", "INF"), QByteArray("INVITE, INFO"));
}

// The stack resolves with the system's servers and one on the loopback
// after them, never with only servers it may be unable to address.
void TestSipHandler::resolverFileHasALoopbackServer_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("stack");
    QTest::newRow("one server") << QByteArray("search example.com\nnameserver 192.0.2.53\noptions ndots:2\n")
                                << QByteArray("search example.com\nnameserver 192.0.2.53\nnameserver 127.0.0.1\n"
                                              "options ndots:2\n");
    QTest::newRow("loopback server already") << QByteArray("nameserver 127.0.0.53\n")
                                             << QByteArray("nameserver 127.0.0.53\n");
    QTest::newRow("IPv6 loopback already") << QByteArray("nameserver ::1\nnameserver 192.0.2.53")
                                           << QByteArray("nameserver ::1\nnameserver 192.0.2.53");
    QTest::newRow("no server") << QByteArray() << QByteArray("nameserver 127.0.0.1\n");
    QTest::newRow("six servers") << QByteArray("nameserver 192.0.2.1\nnameserver 192.0.2.2\nnameserver 192.0.2.3\n"
                                               "nameserver 192.0.2.4\nnameserver 192.0.2.5\nnameserver 192.0.2.6\n")
                                 << QByteArray("nameserver 192.0.2.1\nnameserver 192.0.2.2\nnameserver 192.0.2.3\n"
                                               "nameserver 192.0.2.4\nnameserver 192.0.2.5\nnameserver 127.0.0.1\n");
}

void TestSipHandler::resolverFileHasALoopbackServer()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, stack);
    QCOMPARE(StackResolverFile::withLoopbackServer(system), stack);
}

// The servers that cannot be addressed (here the 192.0.2.x ones) are left
// out of the stack's copy; a loopback server is there in the end.
void TestSipHandler::resolverFileLeavesOutServersOutOfReach_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("stack");
    QTest::addColumn<QList<QByteArray>>("leftOut");
    QTest::newRow("all reachable") << QByteArray("search example.com\nnameserver 198.51.100.7\n")
                                   << QByteArray("search example.com\nnameserver 198.51.100.7\nnameserver 127.0.0.1\n")
                                   << QList<QByteArray>{};
    QTest::newRow("one out of reach") << QByteArray("nameserver 192.0.2.53\nnameserver 198.51.100.7\noptions ndots:2\n")
                                      << QByteArray("nameserver 198.51.100.7\nnameserver 127.0.0.1\noptions ndots:2\n")
                                      << QList<QByteArray>{ "192.0.2.53" };
    QTest::newRow("none in reach") << QByteArray("nameserver 192.0.2.53\nnameserver 192.0.2.54\n")
                                   << QByteArray("nameserver 127.0.0.1\n")
                                   << QList<QByteArray>{ "192.0.2.53", "192.0.2.54" };
    // A loopback server does not keep the others in.
    QTest::newRow("beside a loopback server") << QByteArray("nameserver ::1\nnameserver 192.0.2.53")
                                              << QByteArray("nameserver ::1\n") << QList<QByteArray>{ "192.0.2.53" };
}

void TestSipHandler::resolverFileLeavesOutServersOutOfReach()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, stack);
    QFETCH(QList<QByteArray>, leftOut);
    QList<QByteArray> left;
    const auto addressable = [](const QByteArray& server) { return !server.startsWith("192.0.2."); };
    QCOMPARE(StackResolverFile::forStack(system, addressable, &left), stack);
    QCOMPARE(left, leftOut);
}

// A name server whose route goes away (the network dropped) leaves the
// stack's copy at the next look, and comes back with its route.
void TestSipHandler::resolverFileFollowsTheRoutes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString system = dir.filePath(QStringLiteral("resolv.conf"));
    QFile systemFile(system);
    QVERIFY(systemFile.open(QIODevice::WriteOnly));
    systemFile.write("nameserver 192.0.2.53\n");
    systemFile.close();
    auto route = [](const char* verb) {
        return QProcess::execute(QStringLiteral("ip"), { QStringLiteral("route"), QLatin1String(verb),
                                                         QStringLiteral("192.0.2.0/24"), QStringLiteral("dev"),
                                                         QStringLiteral("lo") });
    };
    auto copy = [](const StackResolverFile& file) {
        QFile written(QFile::decodeName(file.path()));
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };

    StackResolverFile file(system);
    QCOMPARE(copy(file), QByteArray("nameserver 127.0.0.1\n"));
    QCOMPARE(file.serversLeftOut(), QList<QByteArray>{ "192.0.2.53" });
    QCOMPARE(route("add"), 0);
    QVERIFY(file.refresh());
    QCOMPARE(copy(file), QByteArray("nameserver 192.0.2.53\nnameserver 127.0.0.1\n"));
    QVERIFY(file.serversLeftOut().isEmpty());
    const QDateTime before = QFileInfo(QFile::decodeName(file.path())).lastModified();
    QCOMPARE(route("del"), 0);
    QVERIFY(file.refresh());
    QCOMPARE(copy(file), QByteArray("nameserver 127.0.0.1\n"));
    // The stack sees each copy as new, however soon it follows the last.
    QVERIFY(QFileInfo(QFile::decodeName(file.path())).lastModified() > before);
    QVERIFY(!file.refresh());
}

// ---------------------------------------------------------------- registration

void TestSipHandler::registerRefreshAndUnregisterAtShutdown()
{
    SipPeers::Kamailio kamailio(m_dir->path(), kRegistrarIp, 5060, kPassword);
    QVERIFY2(kamailio.start(), qPrintable(kamailio.log()));
    AccountSetup account;
    account.expiration = 2;
    configure({ account });
    startHandler();

    m_sip->sendRegister(EngineSettings::instance()->getSipAccounts().at(0), false);
    QVERIFY2(m_events->waitFor(QStringLiteral("registerOK 0")), qPrintable(m_events->events.join('\n')));
    QVERIFY(m_events->first(QStringLiteral("registerOK2")).contains(QLatin1String("100@127.0.0.1")));
    QCOMPARE(m_events->count(QStringLiteral("registerFail")), 0);

    auto locations = [&]() {
        QProcess kamcmd;
        kamcmd.start(QStringLiteral("kamcmd"), { QStringLiteral("-s"), QStringLiteral("unix:") + m_dir->filePath(
                                                     QStringLiteral("kamailio_ctl")),
                                                 QStringLiteral("ul.dump") });
        kamcmd.waitForFinished(5000);
        return QString::fromLatin1(kamcmd.readAllStandardOutput());
    };
    QVERIFY(locations().contains(QLatin1String("sip:100@127.0.0.2:5080")));

    // The stack refreshes the short registration by itself.
    QVERIFY(waitUntil([&]() { return m_events->count(QStringLiteral("registerOK 0")) >= 2; }));

    shutdownHandler();
    QVERIFY2(!locations().contains(QLatin1String("sip:100@127.0.0.2:5080")), qPrintable(locations()));
}

void TestSipHandler::registerWrongPassword()
{
    SipPeers::Kamailio kamailio(m_dir->path(), kRegistrarIp, 5060, kPassword);
    QVERIFY2(kamailio.start(), qPrintable(kamailio.log()));
    AccountSetup account;
    account.password = QStringLiteral("wrong");
    configure({ account });
    startHandler();

    m_sip->sendRegister(EngineSettings::instance()->getSipAccounts().at(0), false);
    QVERIFY2(m_events->waitFor(QStringLiteral("registerFail 0")), qPrintable(m_events->events.join('\n')));
    QVERIFY(m_events->has(QStringLiteral("registerFail2")));
    QCOMPARE(m_events->count(QStringLiteral("registerOK")), 0);
}

void TestSipHandler::registerErrorAnswers_data()
{
    // The answer, whether it is reported as a failure, and the delay of the
    // next REGISTER (-1: none; a user the registrar does not know stays
    // unknown).
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<int>("retryMs");
    QTest::newRow("404 user not found") << 404 << true << -1;
    QTest::newRow("408 timeout") << 408 << true << 30000;
    QTest::newRow("500 only logged") << 500 << false << 30000;
    QTest::newRow("503 unavailable") << 503 << true << 30000;
    // (The stack itself waits out a Retry-After below 32 s and asks again.)
    QTest::newRow("503 with Retry-After") << 503 << true << 60000;
}

void TestSipHandler::registerErrorAnswers()
{
    QFETCH(int, status);
    QFETCH(bool, reported);
    QFETCH(int, retryMs);
    AccountSetup account;
    account.server = kSippIp;
    account.port = 5090;
    configure({ account });
    startHandler();
    auto registrar = retryMs == 60000
        ? sipp(QStringLiteral("uas_register_retry_after.xml"), false, { { QStringLiteral("seconds"), QStringLiteral("60") } })
        : sipp(QStringLiteral("uas_register.xml"), false, { { QStringLiteral("status"), QString::number(status) } });
    QVERIFY(registrar->start());
    QVERIFY(registrar->waitListening());

    m_sip->sendRegister(EngineSettings::instance()->getSipAccounts().at(0), false);
    QVERIFY2(registrar->waitPassed(), qPrintable(registrar->output()));
    QTest::qWait(500);
    if (reported) {
        WAIT_EVENT("registerFail 0");
        QCOMPARE(m_events->count(QStringLiteral("registerFail 0")), 1);
        QVERIFY(m_events->has(QStringLiteral("registerFail2")));
    } else {
        QCOMPARE(m_events->count(QStringLiteral("registerFail")), 0);
    }
    QCOMPARE(m_events->count(QStringLiteral("registerOK")), 0);
    QCOMPARE(m_sip->registerRetry()->pendingDelayMs(EngineSettings::instance()->getSipAccounts().at(0)), retryMs);
}

void TestSipHandler::registeredOnlyWhenOurContactIsListed_data()
{
    // The header lines of the registrar's 200 that list its bindings.
    QTest::addColumn<QString>("bindings");
    QTest::addColumn<bool>("registered");
    QTest::newRow("no contact") << QStringLiteral("Server: a registrar that keeps nothing") << false;
    QTest::newRow("another's contact only") << QStringLiteral("Contact: <sip:100@127.0.0.9:5060>;expires=60") << false;
    QTest::newRow("another user at our address")
        << QStringLiteral("Contact: <sip:101@127.0.0.2:5080>;expires=60") << false;
    QTest::newRow("ours") << QStringLiteral("[last_Contact:];expires=60") << true;
    QTest::newRow("ours among others") << QStringLiteral("Contact: <sip:100@127.0.0.9:5060>;expires=60\n"
                                                         "Contact: <sip:100@127.0.0.2:5080>;expires=60")
                                       << true;
}

// Registered means the registrar keeps a binding to our contact; a 200
// that lists none of ours is a failed registration, tried again later as
// one that may pass (kamailio's 200 registers: see
// registerRefreshAndUnregisterAtShutdown).
void TestSipHandler::registeredOnlyWhenOurContactIsListed()
{
    QFETCH(QString, bindings);
    QFETCH(bool, registered);
    AccountSetup account;
    account.server = kSippIp;
    account.port = 5090;
    configure({ account });
    startHandler();
    auto registrar = sipp(QStringLiteral("uas_register_bindings.xml"), false,
                          { { QStringLiteral("bindings"), bindings } });
    QVERIFY(registrar->start());
    QVERIFY(registrar->waitListening());

    SipAccount* sipAccount = EngineSettings::instance()->getSipAccounts().at(0);
    m_sip->sendRegister(sipAccount, false);
    QVERIFY2(registrar->waitPassed(30000), qPrintable(registrar->output()));
    const QString outcome = registered ? QStringLiteral("registerOK 0") : QStringLiteral("registerFail 0");
    QVERIFY2(m_events->waitFor(outcome, 30000), qPrintable(m_events->events.join('\n')));
    QCOMPARE(m_events->count(QStringLiteral("registerOK 0")), registered ? 1 : 0);
    QCOMPARE(m_events->count(QStringLiteral("registerFail 0")), registered ? 0 : 1);
    QCOMPARE(m_sip->registerRetry()->pendingDelayMs(sipAccount), registered ? -1 : 30000);
}

void TestSipHandler::registerRetryDelays_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("retryAfter");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("first failure") << 1 << -1 << 30000;
    QTest::newRow("second") << 2 << -1 << 60000;
    QTest::newRow("third") << 3 << -1 << 120000;
    QTest::newRow("fourth") << 4 << -1 << 240000;
    QTest::newRow("tenth, no longer") << 10 << -1 << 240000;
    QTest::newRow("Retry-After") << 3 << 45 << 45000;
    QTest::newRow("Retry-After 0") << 1 << 0 << 1000;
    QTest::newRow("Retry-After of a day") << 1 << 86400 << 3600000;
}

void TestSipHandler::registerRetryDelays()
{
    QFETCH(int, failures);
    QFETCH(int, retryAfter);
    QFETCH(int, delayMs);
    QCOMPARE(RegisterRetry::delayMs(failures, retryAfter), delayMs);
}

// The registrar is down when the account registers: the stack answers its
// own 503 at once. The REGISTER goes again later, each time after longer,
// until the registrar, back, takes it.
void TestSipHandler::registrarDownThenBack()
{
    configure({ AccountSetup() });
    startHandler();
    SipAccount* account = EngineSettings::instance()->getSipAccounts().at(0);
    RegisterRetry* retry = m_sip->registerRetry();
    m_sip->sendRegister(account, false);
    WAIT_EVENT("registerFail 0");
    QCOMPARE(retry->pendingDelayMs(account), 30000);
    for (const int next : { 60000, 120000, 240000, 240000 }) {
        const int failures = m_events->count(QStringLiteral("registerFail 0"));
        retry->fireNow();
        QVERIFY2(waitUntil([&]() { return m_events->count(QStringLiteral("registerFail 0")) > failures; }),
                 qPrintable(diagnostics()));
        QCOMPARE(retry->pendingDelayMs(account), next);
    }
    QCOMPARE(m_events->count(QStringLiteral("registerOK")), 0);

    SipPeers::Kamailio kamailio(m_dir->path(), kRegistrarIp, 5060, kPassword);
    QVERIFY2(kamailio.start(), qPrintable(kamailio.log()));
    retry->fireNow();
    WAIT_EVENT("registerOK 0");
    QCOMPARE(retry->pendingDelayMs(account), -1);
    shutdownHandler();
}

// The registrar was down when the account registered (503) and is back
// when the stack shuts down: it challenges the un-REGISTER, which is
// answered with the account's credentials like any other request, and the
// shutdown ends once it is accepted. (Left unanswered, the challenge kept
// the stack's shutdown waiting for 30 s, and the user quitting with it.)
void TestSipHandler::unregisterChallengedAtShutdown()
{
    AccountSetup setup;
    setup.server = kSippIp;
    setup.port = 5090;
    configure({ setup });
    startHandler();
    {
        auto down = sipp(QStringLiteral("uas_register.xml"), false, { { QStringLiteral("status"), QStringLiteral("503") } });
        QVERIFY(down->start());
        QVERIFY(down->waitListening());
        m_sip->sendRegister(EngineSettings::instance()->getSipAccounts().at(0), false);
        WAIT_EVENT("registerFail 0");
        QVERIFY2(down->waitPassed(), qPrintable(down->output()));
    }
    auto back = sipp(QStringLiteral("uas_unregister_challenge.xml"), false);
    QVERIFY(back->start());
    QVERIFY(back->waitListening());

    shutdownHandler(4000);
    QVERIFY2(back->waitPassed(), qPrintable(back->output()));
}

// A registrar that accepted the account and then went silent: the
// un-REGISTER of the log-off (sent before the shutdown, with the stack's
// usual 32 s lifetime) and the one of the shutdown get no answer. The
// shutdown gives them up after about 2 s instead of waiting for them.
void TestSipHandler::unregisterUnansweredAtShutdown()
{
    AccountSetup setup;
    setup.server = kSippIp;
    setup.port = 5090;
    configure({ setup });
    startHandler();
    auto registrar = sipp(QStringLiteral("uas_register_silent_unregister.xml"), false);
    QVERIFY(registrar->start());
    QVERIFY(registrar->waitListening());
    SipAccount* account = EngineSettings::instance()->getSipAccounts().at(0);
    m_sip->sendRegister(account, false);
    WAIT_EVENT("registerOK 0");
    m_sip->sendUnregister(account);

    shutdownHandler(4000);
}

// A call that comes while the shutdown waits for the registrar's answer to
// its un-REGISTER has nobody left to ring for: it is refused at once with
// 480, takes no line and is not reported. (It rang with nobody to show it
// before, and its caller heard nothing until its own timer ran out.)
void TestSipHandler::callDuringShutdownIsRefused()
{
    AccountSetup setup;
    setup.server = kSippIp;
    setup.port = 5090;
    configure({ setup });
    startHandler();
    auto registrar = sipp(QStringLiteral("uas_register_silent_unregister.xml"), false);
    QVERIFY(registrar->start());
    QVERIFY(registrar->waitListening());
    m_sip->sendRegister(EngineSettings::instance()->getSipAccounts().at(0), false);
    WAIT_EVENT("registerOK 0");

    // The handler runs on this thread: the INVITE is not handled before the
    // event loop runs again, after the shutdown has begun.
    auto caller = sipp(QStringLiteral("uac_invite_refused.xml"), true, { { QStringLiteral("status"), QStringLiteral("480") } },
                       {}, 5091);
    QVERIFY(caller->start());
    m_sip->requestShutdown();
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    QCOMPARE(m_events->count(QStringLiteral("invite")), 0);
    for (int i = 0; i < m_pool->usableLines(); ++i)
        QCOMPARE(m_pool->lineStatus(i), int(SipLinePool::LineAvailable));

    const bool done = m_events->waitFor(QStringLiteral("shutdownDone"));
    delete m_sip;
    m_sip = nullptr;
    QVERIFY(done);
    QCOMPARE(m_events->count(QStringLiteral("invite")), 0);
    QCOMPARE(m_events->count(QStringLiteral("terminated")), 0);
}

// The built-in registrar takes its passwords from the file "db.txt" in the
// engine's folder, beside its settings; a file in the folder the process
// was started from is never read.
void TestSipHandler::registrarWithBaresip_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("inWorkingFolder");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << QStringLiteral("alice-pw") << false << true;
    QTest::newRow("wrong password") << QStringLiteral("not-it") << false << false;
    QTest::newRow("password file in the working folder") << QStringLiteral("alice-pw") << true << false;
}

void TestSipHandler::registrarWithBaresip()
{
    QFETCH(QString, password);
    QFETCH(bool, inWorkingFolder);
    QFETCH(bool, accepted);
    QFile db((inWorkingFolder ? m_workDir.get() : m_dir.get())->filePath(QStringLiteral("db.txt")));
    QVERIFY(db.open(QIODevice::WriteOnly));
    db.write("alice:alice-pw:ORX\n");
    db.close();
    configure({});
    startHandler();

    SipPeers::Baresip baresip(m_dir->filePath(QStringLiteral("baresip")), kBaresipIp, 5070);
    baresip.addAccount(QStringLiteral("<sip:alice@127.0.0.2:5080>;auth_pass=%1;regint=60").arg(password));
    QVERIFY(baresip.start({}, 4));
    WAIT_EVENT("registerRequest ");
    if (accepted) {
        QVERIFY2(m_events->waitFor(QStringLiteral("registerRequestOk")), qPrintable(baresip.output()));
        // baresip registers a contact of its own, "alice-<id>@address:port".
        const QRegularExpression contact(QStringLiteral("^registerRequestOk alice\\S*@127\\.0\\.0\\.4:5070$"));
        QVERIFY2(contact.match(m_events->first(QStringLiteral("registerRequestOk"))).hasMatch(),
                 qPrintable(diagnostics()));
    } else {
        QVERIFY(baresip.waitFinished());
        QCOMPARE(m_events->count(QStringLiteral("registerRequestOk")), 0);
    }
    baresip.stop();
    // The lines used for the REGISTERs are free again.
    for (int i = 0; i < m_pool->usableLines(); ++i)
        QCOMPARE(m_pool->lineStatus(i), int(SipLinePool::LineAvailable));
}

// ---------------------------------------------------------------- incoming calls

void TestSipHandler::incomingCallByeFromPeer()
{
    startHandler();
    auto caller = sipp(QStringLiteral("uac_invite_bye.xml"), true);
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    QVERIFY(m_events->first(QStringLiteral("invite 0")).contains(QLatin1String("\"Sipp\" <200@127.0.0.3:5090>")));
    QCOMPARE(m_pool->line(0).caller, QByteArray("\"Sipp\" <200@127.0.0.3:5090>"));
    QVERIFY(!m_pool->line(0).callId.isEmpty());
    WAIT_EVENT("bye 0");
    WAIT_EVENT("terminated 0");
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
    QCOMPARE(m_events->count(QStringLiteral("error")), 0);
}

void TestSipHandler::incomingCallByeFromEngine()
{
    startHandler();
    auto caller = sipp(QStringLiteral("uac_invite_wait_bye.xml"), true);
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    m_sip->sendBye(m_pool->sipHandle(0));
    WAIT_EVENT("terminated 0");
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
}

void TestSipHandler::incomingCallCancelled()
{
    startHandler();
    auto caller = sipp(QStringLiteral("uac_invite_cancel.xml"), true);
    QVERIFY(caller->start());
    WAIT_EVENT("invite 0");
    WAIT_EVENT("cancel 0");
    WAIT_EVENT("terminated 0");
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
}

void TestSipHandler::incomingCallFromBaresip()
{
    startHandler();
    SipPeers::Baresip baresip(m_dir->filePath(QStringLiteral("baresip")), kBaresipIp, 5070);
    baresip.addAccount(QStringLiteral("<sip:bob@127.0.0.4:5070>;regint=0"));
    QVERIFY(baresip.start({ QStringLiteral("/dial sip:100@127.0.0.2:5080") }, 4));
    QVERIFY2(answerIncoming(0), qPrintable(m_events->events.join('\n') + baresip.output()));
    QVERIFY(m_events->first(QStringLiteral("invite 0")).contains(QLatin1String("bob@127.0.0.4")));
    // baresip hangs up when its lifetime ends.
    WAIT_EVENT("bye 0");
    WAIT_EVENT("terminated 0");
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
}

void TestSipHandler::busyWhenNoLineIsFree()
{
    startHandler(1);
    QCOMPARE(m_pool->takeFreeLine(), 0);
    auto caller = sipp(QStringLiteral("uac_invite_refused.xml"), true,
                       { { QStringLiteral("status"), QStringLiteral("486") } });
    QVERIFY(caller->start());
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    QCOMPARE(m_events->count(QStringLiteral("invite")), 0);
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineReserved));
}

void TestSipHandler::busyWhenDoNotDisturb()
{
    startHandler();
    m_sip->enableDoNotDisturb(true);
    auto caller = sipp(QStringLiteral("uac_invite_refused.xml"), true,
                       { { QStringLiteral("status"), QStringLiteral("486") } });
    QVERIFY(caller->start());
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    WAIT_EVENT("terminated 0");
    QCOMPARE(m_events->count(QStringLiteral("invite")), 0);
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
}

// ---------------------------------------------------------------- outgoing calls

void TestSipHandler::outgoingCallByeFromEngine()
{
    startHandler();
    auto callee = sipp(QStringLiteral("uas_answer.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    QVERIFY(handle);
    WAIT_EVENT("180 0");
    WAIT_EVENT("ok 0");
    WAIT_EVENT("active 0");
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::AudioCallInProgress));
    QVERIFY(m_pool->line(0).callee.contains("300@127.0.0.3"));
    m_sip->sendBye(handle);
    WAIT_EVENT("terminated 0");
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
}

void TestSipHandler::outgoingCallByeFromPeer()
{
    startHandler();
    auto callee = sipp(QStringLiteral("uas_answer_bye.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    QVERIFY(callSipp());
    WAIT_EVENT("active 0");
    WAIT_EVENT("bye 0");
    WAIT_EVENT("terminated 0");
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
}

void TestSipHandler::outgoingCallToBaresip()
{
    startHandler();
    SipPeers::Baresip baresip(m_dir->filePath(QStringLiteral("baresip")), kBaresipIp, 5070);
    baresip.addAccount(QStringLiteral("<sip:bob@127.0.0.4:5070>;regint=0;answermode=auto"));
    QVERIFY(baresip.start({}, 8));
    QVERIFY(baresip.waitListening());
    nua_handle_t* handle = m_sip->createHandle(QStringLiteral("<sip:100@127.0.0.2:5080>"),
                                               QStringLiteral("<sip:bob@127.0.0.4:5070>"));
    QCOMPARE(m_pool->reserveForCall(handle), 0);
    m_sip->sendInvite(handle, m_pool->offer(0), QString());
    QVERIFY2(m_events->waitFor(QStringLiteral("ok 0")), qPrintable(m_events->events.join('\n') + baresip.output()));
    WAIT_EVENT("active 0");
    m_sip->sendBye(handle);
    WAIT_EVENT("terminated 0");
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
}

void TestSipHandler::outgoingCallThroughProxyWithDigest()
{
    SipPeers::Kamailio kamailio(m_dir->path(), kRegistrarIp, 5060, kPassword);
    QVERIFY2(kamailio.start(), qPrintable(kamailio.log()));
    configure({ AccountSetup() });
    startHandler();
    auto callee = sipp(QStringLiteral("uas_answer.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());

    // The proxy challenges the INVITE with 407; the active account answers.
    m_sip->setActiveAccount(0);
    SipAccount* account = EngineSettings::instance()->getSipAccounts().at(0);
    nua_handle_t* handle = m_sip->createAccountHandle(account, QStringLiteral("<sip:300@127.0.0.1>"));
    QVERIFY(handle);
    QCOMPARE(m_pool->reserveForCall(handle), 0);
    m_sip->sendInvite(handle, m_pool->offer(0), QStringLiteral("sip:127.0.0.1:5060"));
    WAIT_EVENT("ok 0");
    WAIT_EVENT("active 0");
    m_sip->sendBye(handle);
    WAIT_EVENT("terminated 0");
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output() + kamailio.log()));
    QCOMPARE(m_events->count(QStringLiteral("busy")), 0);
}

void TestSipHandler::outgoingCallCancelled()
{
    startHandler();
    auto callee = sipp(QStringLiteral("uas_ring_cancel.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("180 0");
    m_sip->sendCancel(handle);
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::CancelSent));
    WAIT_EVENT("cancelack 0");
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    QCOMPARE(m_events->count(QStringLiteral("busy")), 0);
}

void TestSipHandler::raceOkAfterCancel()
{
    startHandler();
    auto callee = sipp(QStringLiteral("uas_200_after_cancel.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("180 0");
    m_sip->sendCancel(handle);
    // The late 200 is closed with a BYE and never reported as an answer.
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    WAIT_EVENT("cancelack 0");
    QCOMPARE(m_events->count(QStringLiteral("ok 0")), 0);
    QCOMPARE(m_events->count(QStringLiteral("active 0")), 0);
}

void TestSipHandler::raceSessionProgressAfterCancel()
{
    startHandler();
    auto callee = sipp(QStringLiteral("uas_183_after_cancel.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("183 0");
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineSessionProgress));
    m_sip->sendCancel(handle);
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::CancelSentSessionProgress));
    WAIT_EVENT("cancelack 0");
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    QCOMPARE(m_events->count(QStringLiteral("183 0")), 1);
}

void TestSipHandler::raceNoFinalAnswerAfterCancel()
{
    startHandler();
    auto callee = sipp(QStringLiteral("uas_no_final.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("180 0");
    m_sip->sendCancel(handle);
    // The line's cancel timer gives the line back.
    WAIT_EVENT("cancelack 0");
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
    callee->waitPassed();
}

// The application hangs up a call it still took for ringing, while the
// stack's thread ended it and gave its line back to the pool, the handle
// with it (the window hangs up in answer to the call's end status, told
// while the line was still the call's). Nothing is left to cancel: the
// handle, gone with its line, is not used (a CANCEL on it read freed
// memory, and was logged as an error), and the next call has the line.
void TestSipHandler::hangUpOfACallThatEndedSendsNothing()
{
    // The handler's log, read for errors (the handler writes to it until
    // the test's clean-up has shut it down).
    m_handlerLog = std::make_unique<ExternalLogger>();
    m_handlerLog->setFileName(m_dir->filePath(QStringLiteral("handler.txt")));
    // (Files are numbered from 1.)
    const QString logPath = m_dir->filePath(QStringLiteral("handler-1.txt"));
    m_handlerLog->setMaxFileSize(0);
    m_handlerLog->setPollInterval(50);
    m_handlerLog->start();
    m_logBefore = ExternalLogger::processWriter(ExternalLogger::General);
    ExternalLogger::setProcessWriter(ExternalLogger::General, m_handlerLog.get());
    const auto logged = [&] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    startHandler(1);
    auto callee = sipp(QStringLiteral("uas_ring_refuse.xml"), false, { { QStringLiteral("status"), QStringLiteral("486") } });
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    QVERIFY(handle);
    WAIT_EVENT("terminated 0");
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));

    m_sip->sendCancel(handle);
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
    QTRY_VERIFY(logged().contains(QLatin1String("Sending a SIP Cancel")));
    const QStringList errors = logged().split(QLatin1Char('\n')).filter(QStringLiteral("[CRITICAL]"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));

    auto next = sipp(QStringLiteral("uas_answer_bye.xml"), false);
    QVERIFY(next->start());
    QVERIFY(next->waitListening());
    QVERIFY(callSipp());
    WAIT_EVENT("active 0");
    QVERIFY2(next->waitPassed(), qPrintable(next->output()));
    QCOMPARE(m_events->count(QStringLiteral("cancelack")), 0);
}

// ---------------------------------------------------------------- re-INVITEs

void TestSipHandler::holdAndResumeByPeer()
{
    startHandler();
    auto caller = sipp(QStringLiteral("uac_reinvite_hold.xml"), true);
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    const FakeLinePool::Line& line = m_pool->line(0);

    QVERIFY(waitUntil([&]() { return line.hold == SipLinePool::HeldByPeer; }));
    QVERIFY(!line.incomingPaused && !line.outgoingPaused);
    m_sip->sendInfo(line.handle, QStringLiteral("next"), QStringLiteral("text/plain"));

    QVERIFY(waitUntil([&]() { return line.hold == SipLinePool::Inactive; }));
    QVERIFY(line.incomingPaused && line.outgoingPaused);
    m_sip->sendInfo(line.handle, QStringLiteral("next"), QStringLiteral("text/plain"));

    QVERIFY(waitUntil([&]() { return !line.incomingPaused && !line.outgoingPaused; }));
    // Taken back by the peer: full duplex again.
    QCOMPARE(line.hold, int(SipLinePool::FullDuplex));
    m_sip->sendInfo(line.handle, QStringLiteral("next"), QStringLiteral("text/plain"));

    WAIT_EVENT("bye 0");
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    QCOMPARE(m_events->count(QStringLiteral("inforesponse 0")), 3);
}

void TestSipHandler::reInviteWithoutSdp()
{
    startHandler();
    auto caller = sipp(QStringLiteral("uac_reinvite_nosdp.xml"), true);
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    // Our offer went out in the 200; the peer's answer in the ACK is applied.
    QVERIFY(waitUntil([&]() { return m_pool->line(0).remoteSdp.contains(QLatin1String("a=sendonly")); }));
    m_sip->sendInfo(m_pool->sipHandle(0), QStringLiteral("next"), QStringLiteral("text/plain"));
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    QCOMPARE(m_events->count(QStringLiteral("negotiationError")), 0);
}

void TestSipHandler::reInviteWithUnacceptableSdp()
{
    startHandler();
    auto caller = sipp(QStringLiteral("uac_reinvite_bad.xml"), true);
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    // Refused with 488 (SIPp wants it), the previous offer put back to work.
    QVERIFY(waitUntil([&]() { return m_pool->line(0).mediaApplied > 0; }));
    QVERIFY(m_pool->line(0).remoteSdp.contains(QLatin1String("PCMU")));
    // The call goes on: an INFO goes through it.
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::AudioCallInProgress));
    m_sip->sendInfo(m_pool->sipHandle(0), QStringLiteral("next"), QStringLiteral("text/plain"));
    QVERIFY2(caller->waitPassed(30000), qPrintable(caller->output()));
    QCOMPARE(m_events->count(QStringLiteral("negotiationError")), 0);
}

void TestSipHandler::holdAndResumeByEngine()
{
    startHandler();
    auto callee = sipp(QStringLiteral("uas_hold.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("active 0");

    askHold(handle);
    WAIT_EVENT("holdOk 0");
    QCOMPARE(m_pool->holdStatus(0), int(SipLinePool::RemoteOnHold));
    QVERIFY(m_pool->isOutgoingAudioPaused(0));

    m_pool->setHoldStatus(0, SipLinePool::ResumeRequested);
    m_sip->sendInvite(handle, m_pool->offer(0), QString());
    QVERIFY(waitUntil([&]() { return m_events->count(QStringLiteral("holdOk 0")) == 2; }));
    QCOMPARE(m_pool->holdStatus(0), int(SipLinePool::FullDuplex));
    QVERIFY(!m_pool->isOutgoingAudioPaused(0));

    m_sip->sendBye(handle);
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    QCOMPARE(m_events->count(QStringLiteral("holdFail")), 0);
}

void TestSipHandler::holdRefusedWith491()
{
    startHandler();
    auto callee = sipp(QStringLiteral("uas_hold_491.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("active 0");

    askHold(handle);
    WAIT_EVENT("holdFail 0");
    QCOMPARE(m_pool->holdStatus(0), int(SipLinePool::FullDuplex));
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::AudioCallInProgress));

    m_sip->sendBye(handle);
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
}

// The user holds a call answered here before the caller's ACK has come.
// A re-INVITE then would cross our 200 (RFC 3261, 14.1): the caller
// refuses it, or a proxy answers it 408 once nobody does. The hold waits
// for the ACK (SIPp sends it only after our INFO "asked", which goes after
// the hold was asked, and fails on an INVITE before it) and goes then.
void TestSipHandler::holdOfACallAnsweredHereWaitsForTheCallersAck()
{
    startHandler();
    auto caller = sipp(QStringLiteral("uac_hold_before_ack.xml"), true);
    QVERIFY(caller->start());
    WAIT_EVENT("invite 0");
    nua_handle_t* handle = m_pool->sipHandle(0);
    m_sip->sendOK(0, m_pool->negotiatedSdp(0));
    // The call is reported active once the ACK has come; the hold is
    // asked before.
    askHold(handle);
    m_sip->sendInfo(handle, QStringLiteral("asked"), QStringLiteral("text/plain"));
    WAIT_EVENT("active 0");
    WAIT_EVENT("holdOk 0");
    QCOMPARE(m_pool->holdStatus(0), int(SipLinePool::RemoteOnHold));
    m_sip->sendBye(handle);
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    WAIT_EVENT("terminated 0");
    QCOMPARE(m_events->count(QStringLiteral("busy")), 0);
    QCOMPARE(m_events->count(QStringLiteral("holdFail")), 0);
}

// The user ends a call while its hold is on its way; the hold's answer
// (the far end's refusal) comes after our BYE. It answers a re-INVITE of a
// call that has left its conversation: it is no refusal of a call placed
// here, and the call's end is told once, as its dialog ends.
void TestSipHandler::holdAnsweredAfterTheCallLeftItsConversation()
{
    startHandler();
    m_sip->enableMethod(QStringLiteral("INFO"));
    auto callee = sipp(QStringLiteral("uas_hold_slow_refusal.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("active 0");
    askHold(handle);
    WAIT_EVENT("info 0 holding");
    // As the engine's End does.
    m_pool->setLineStatus(0, SipLinePool::LineClosing);
    m_sip->sendBye(handle);
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    WAIT_EVENT("terminated 0");
    QCOMPARE(m_events->count(QStringLiteral("busy")), 0);
    QCOMPARE(m_events->count(QStringLiteral("terminated")), 1);
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
}

// A hold answered 408 or 481 says the dialog is gone (RFC 3261, 12.2.1.2
// and 14.1): the call ends with a BYE to the far end, which may still be in
// it (a proxy answers 408 for a far end that does not answer), the status
// is told as the call's error, then its end. Before, the stack dropped the
// dialog without a BYE and the far end stayed in the call.
void TestSipHandler::holdAnsweredDialogGoneEndsTheCallWithABye_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("proxy");
    QTest::newRow("408") << QStringLiteral("408 Request Timeout") << 408 << false;
    QTest::newRow("481") << QStringLiteral("481 Call/Transaction Does Not Exist") << 481 << false;
    // kamailio answers 408 when the far end leaves the hold unanswered
    // (about 30 s on; the stack's own would come at 32 s).
    QTest::newRow("proxy's 408") << QString() << 408 << true;
}

void TestSipHandler::holdAnsweredDialogGoneEndsTheCallWithABye()
{
    QFETCH(QString, answer);
    QFETCH(int, status);
    QFETCH(bool, proxy);
    std::unique_ptr<SipPeers::Kamailio> kamailio;
    std::unique_ptr<SipPeers::Sipp> callee;
    nua_handle_t* handle = nullptr;
    const int bound = proxy ? 32000 + TestWaits::kEventMs : TestWaits::kEventMs;
    if (proxy) {
        kamailio = std::make_unique<SipPeers::Kamailio>(m_dir->path(), kRegistrarIp, 5060, kPassword);
        QVERIFY2(kamailio->start(), qPrintable(kamailio->log()));
        configure({ AccountSetup() });
        startHandler();
        callee = sipp(QStringLiteral("uas_hold_unanswered.xml"), false, {},
                      { QStringLiteral("-timeout"), QString::number(bound / 1000 + 30) });
        QVERIFY(callee->start());
        QVERIFY(callee->waitListening());
        m_sip->setActiveAccount(0);
        SipAccount* account = EngineSettings::instance()->getSipAccounts().at(0);
        handle = m_sip->createAccountHandle(account, QStringLiteral("<sip:300@127.0.0.1>"));
        QVERIFY(handle);
        QCOMPARE(m_pool->reserveForCall(handle), 0);
        m_sip->sendInvite(handle, m_pool->offer(0), QStringLiteral("sip:127.0.0.1:5060"));
    } else {
        startHandler();
        callee = sipp(QStringLiteral("uas_hold_refused.xml"), false, { { QStringLiteral("answer"), answer } });
        QVERIFY(callee->start());
        QVERIFY(callee->waitListening());
        handle = callSipp();
    }
    WAIT_EVENT("active 0");
    askHold(handle);
    // SIPp passes once it has answered our BYE.
    QVERIFY2(callee->waitPassed(bound), qPrintable(diagnostics()));
    // The BYE follows the answered re-INVITE in the dialog's order.
    const QStringList received = callee->receivedMessages();
    auto cseqOf = [&](const QString& method) {
        qulonglong found = 0;
        const QRegularExpression cseq(QStringLiteral("\\nCSeq: *(\\d+) %1\\b").arg(method));
        for (const QString& message : received) {
            const QRegularExpressionMatch match = cseq.match(message);
            if (match.hasMatch())
                found = std::max(found, match.captured(1).toULongLong());
        }
        return found;
    };
    QVERIFY2(cseqOf(QStringLiteral("BYE")) > cseqOf(QStringLiteral("INVITE")), qPrintable(received.join(QLatin1Char('\n'))));
    WAIT_EVENT("terminated 0");
    const int error = m_events->events.indexOf(QRegularExpression(QStringLiteral("error 0 %1 .*").arg(status)));
    QVERIFY2(error >= 0, qPrintable(diagnostics()));
    QCOMPARE(m_events->count(QStringLiteral("error")), 1);
    QCOMPARE(m_events->count(QStringLiteral("terminated")), 1);
    QCOMPARE(m_events->count(QStringLiteral("busy")), 0);
    QCOMPARE(m_events->count(QStringLiteral("holdFail")), 0);
    QVERIFY(waitUntil([&]() { return m_pool->lineStatus(0) == SipLinePool::LineAvailable; }));
}

// A caller that leaves the session's refreshes to the called side and
// takes UPDATE: about 45 s on, the engine refreshes with an UPDATE without
// a body (SIPp checks), which is no hold and no new media.
void TestSipHandler::sessionRefreshOfAnIncomingCallIsAnUpdate()
{
    startHandler();
    m_sip->enableMethod(QStringLiteral("INFO"));
    auto caller = sipp(QStringLiteral("uac_session_timer.xml"), true, {},
                       { QStringLiteral("-timeout"), QStringLiteral("600") });
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    const int applied = m_pool->line(0).mediaApplied;
    QVERIFY2(m_events->waitFor(QStringLiteral("info 0 refreshed"), 45000 + TestWaits::kEventMs),
             qPrintable(diagnostics()));
    QCOMPARE(m_pool->line(0).mediaApplied, applied);
    QCOMPARE(m_pool->holdStatus(0), int(SipLinePool::FullDuplex));
    m_sip->sendBye(m_pool->sipHandle(0));
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    QCOMPARE(m_events->count(QStringLiteral("hold")), 0);
    QCOMPARE(m_events->count(QStringLiteral("negotiationError")), 0);
}

// An UPDATE may carry an offer only while no other is open (RFC 3311, 5.2):
// one for a call that still rings, whose INVITE's offer is not answered, is
// refused with 500 and a Retry-After (SIPp checks both, then cancels the
// call), and changes nothing.
void TestSipHandler::updateOfferWhileTheCallRingsIsRefused()
{
    startHandler();
    auto caller = sipp(QStringLiteral("uac_update_early.xml"), true);
    QVERIFY(caller->start());
    WAIT_EVENT("invite 0");
    WAIT_EVENT("cancel 0");
    QVERIFY(!m_pool->line(0).remoteSdp.contains(QLatin1String("PCMA")));
    QCOMPARE(m_pool->line(0).mediaApplied, 0);
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
}

// The far end's UPDATE with an offer crosses the engine's hold re-INVITE:
// it is refused with 491 (SIPp wants it), and the hold's answer that
// follows puts the call on hold as ever.
void TestSipHandler::updateOfferCrossingOurHoldIsRefused()
{
    startHandler();
    auto callee = sipp(QStringLiteral("uas_hold_update_glare.xml"), false);
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("active 0");
    askHold(handle);
    WAIT_EVENT("holdOk 0");
    QCOMPARE(m_pool->holdStatus(0), int(SipLinePool::RemoteOnHold));
    QVERIFY(!m_pool->line(0).remoteSdp.contains(QLatin1String("PCMA")));
    m_sip->sendBye(handle);
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    QCOMPARE(m_events->count(QStringLiteral("holdFail")), 0);
}

// The far end's re-INVITE has the engine's 200 and SIPp holds back its ACK
// while the test asks for a hold: the hold's re-INVITE goes only after the
// ACK (RFC 3261, 14.1; with an offer in the 200, its answer is in that ACK
// too). The stack sent it at once, crossing the far end's INVITE: SIPp,
// waiting for the engine's INFO "asked", took it for an unexpected message.
void TestSipHandler::holdWaitsForTheFarEndsAck_data()
{
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("ack");
    const QString description = QStringLiteral(
        "Content-Type: application/sdp\nContent-Length: [len]\n\nv=0\no=- 1 2 IN IP4 [local_ip]\ns=-\n"
        "c=IN IP4 [media_ip]\nt=0 0\nm=audio [media_port] RTP/AVP 0 101\na=rtpmap:0 PCMU/8000\n"
        "a=rtpmap:101 telephone-event/8000\na=sendrecv\n");
    const QString none = QStringLiteral("Content-Length: 0\n\n");
    QTest::newRow("re-INVITE with an offer") << description << none;
    QTest::newRow("re-INVITE without an offer, the answer in the ACK") << none << description;
}

void TestSipHandler::holdWaitsForTheFarEndsAck()
{
    QFETCH(QString, offer);
    QFETCH(QString, ack);
    startHandler();
    m_sip->enableMethod(QStringLiteral("INFO"));
    auto callee = sipp(QStringLiteral("uas_reinvite_then_hold.xml"), false,
                       { { QStringLiteral("offer"), offer }, { QStringLiteral("ack"), ack } });
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("active 0");
    WAIT_EVENT("info 0 reinvited");

    holdTellingSipp(handle);
    if (QTest::currentTestFailed())
        return;

    m_sip->sendBye(handle);
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    QCOMPARE(m_events->count(QStringLiteral("holdFail")), 0);
    QCOMPARE(m_events->count(QStringLiteral("negotiationError")), 0);
}

// The user asks for a hold while the session's refresh is on its way (SIPp
// holds back its answer): the hold goes after the refresh's answer (SIPp
// wants it in that order), and that answer is not taken for the hold's.
// Before, the refresh's answer ("a=sendrecv") was taken for a refused hold
// (reported failed, the line in full duplex while the far end held the
// call), a hold queued behind the stack's UPDATE was never sent, and the
// ACK of a refresh without an offer left the offer in its 200 unanswered
// (SIPp checks the ACK's answer). About 45 s each: the refresh is due half
// the 90 s interval on.
void TestSipHandler::holdDuringASessionRefreshGoesOutAfterIt_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("ourCall");
    QTest::newRow("our call, refreshed by re-INVITE") << QStringLiteral("uas_refresh_hold.xml") << true;
    QTest::newRow("their call, refreshed by UPDATE") << QStringLiteral("uac_refresh_update_hold.xml") << false;
    QTest::newRow("their call without UPDATE, refreshed by re-INVITE")
        << QStringLiteral("uac_refresh_reinvite_hold.xml") << false;
}

void TestSipHandler::holdDuringASessionRefreshGoesOutAfterIt()
{
    QFETCH(QString, scenario);
    QFETCH(bool, ourCall);
    startHandler();
    m_sip->enableMethod(QStringLiteral("INFO"));
    auto peer = sipp(scenario, !ourCall, {}, { QStringLiteral("-timeout"), QStringLiteral("600") });
    QVERIFY(peer->start());
    nua_handle_t* handle = nullptr;
    if (ourCall) {
        QVERIFY(peer->waitListening());
        handle = callSipp();
        WAIT_EVENT("active 0");
    } else {
        QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
        handle = m_pool->sipHandle(0);
    }
    QVERIFY2(m_events->waitFor(QStringLiteral("info 0 refreshing"), 45000 + TestWaits::kEventMs),
             qPrintable(diagnostics()));

    holdTellingSipp(handle);
    if (QTest::currentTestFailed())
        return;

    m_sip->sendBye(handle);
    QVERIFY2(peer->waitPassed(), qPrintable(peer->output()));
    QCOMPARE(m_events->count(QStringLiteral("holdFail")), 0);
    QCOMPARE(m_events->count(QStringLiteral("holdOk")), 1);
    QCOMPARE(m_events->count(QStringLiteral("negotiationError")), 0);
}

// ---------------------------------------------------------------- REFER, INFO, MESSAGE

void TestSipHandler::referFromPeer()
{
    startHandler();
    auto caller = sipp(QStringLiteral("uac_refer.xml"), true);
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    WAIT_EVENT("refer 0");
    QCOMPARE(m_events->first(QStringLiteral("refer 0")), QStringLiteral("refer 0 sip:300@127.0.0.9:5060"));
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineClosing));
    m_sip->sendBye(m_pool->sipHandle(0));
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
}

// A blind transfer: once the other side has accepted the REFER, the handler
// ends the call with a BYE of its own. A REFER refused, or left without an
// answer (the stack's timeout after 32 s), hands nothing over: the call
// stays up for the application to take back or end, and the refusal is
// reported as the call's SIP error.
void TestSipHandler::referFromEngine_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("accepted") << QStringLiteral("202 Accepted") << QString();
    QTest::newRow("refused") << QStringLiteral("603 Declined") << QStringLiteral("error 0 603 Declined");
    QTest::newRow("target busy") << QStringLiteral("486 Busy Here") << QStringLiteral("error 0 486 Busy Here");
    // The stack gives the request up after 32 s (and answers it itself).
    QTest::newRow("no answer") << QString() << QStringLiteral("error 0 ");
}

void TestSipHandler::referFromEngine()
{
    QFETCH(QString, answer);
    QFETCH(QString, error);
    startHandler();
    auto callee = answer.isEmpty() ? sipp(QStringLiteral("uas_refer_silent.xml"), false)
                                   : sipp(QStringLiteral("uas_refer.xml"), false, {{QStringLiteral("answer"), answer}});
    // The silent far end outlives the stack's 32 s.
    if (answer.isEmpty())
        callee->setArguments({ QStringLiteral("-timeout"), QStringLiteral("60") });
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("active 0");
    m_sip->sendRefer(handle, QStringLiteral("<sip:400@127.0.0.9>"));
    QVERIFY2(m_events->waitFor(QStringLiteral("transferAnswered 0 ") + answer.left(3), 40000), qPrintable(diagnostics()));
    const QString answered = m_events->first(QStringLiteral("transferAnswered 0 "));
    if (error.isEmpty()) {
        WAIT_EVENT("terminated 0");
        QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    } else {
        // The call is still up: no BYE, no end, until the application ends it.
        QTest::qWait(500);
        QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::AudioCallInProgress));
        QCOMPARE(m_events->count(QStringLiteral("terminated 0")), 0);
        m_sip->sendBye(handle);
        WAIT_EVENT("terminated 0");
        QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
    }
    // Errors before the transfer's answer belong to it; the call's own end
    // reports none (its BYE was answered 200).
    const QStringList before = m_events->events.mid(0, m_events->events.indexOf(answered));
    const QStringList errors = before.filter(QRegularExpression(QStringLiteral("^error ")));
    QCOMPARE(errors.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QVERIFY2(errors.first().startsWith(error), qPrintable(errors.first()));
    QCOMPARE(m_events->count(QStringLiteral("error ")), error.isEmpty() ? 0 : 1);
}

void TestSipHandler::infoAndMessage_data()
{
    QTest::addColumn<bool>("manual");
    QTest::newRow("automatic answers") << false;
    QTest::newRow("answers by the application") << true;
}

void TestSipHandler::infoAndMessage()
{
    QFETCH(bool, manual);
    startHandler();
    m_sip->enableMethod(QStringLiteral("INFO"));
    m_sip->enableManualInfoResponse(manual);
    m_sip->enableManualMessageResponse(manual);
    const QString code = manual ? QStringLiteral("202") : QStringLiteral("200");
    auto caller = sipp(QStringLiteral("uac_info_message.xml"), true,
                       { { QStringLiteral("info"), code }, { QStringLiteral("message"), code } });
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    WAIT_EVENT("dtmf 0 Signal=5");
    if (manual) {
        WAIT_EVENT("manualInfo 1");
        m_sip->respondToInfo(1, 202, QString(), QString());
        // An id never handed out sends nothing.
        m_sip->respondToInfo(77, 200, QString(), QString());
    }
    WAIT_EVENT("info 0 hello");
    if (manual) {
        WAIT_EVENT("manualInfo 2");
        m_sip->respondToInfo(2, 202, QStringLiteral("ok"), QStringLiteral("text/plain"));
    }
    WAIT_EVENT("msg 0");
    QVERIFY(m_events->first(QStringLiteral("msg 0")).endsWith(QLatin1String("| ciao")));
    if (manual) {
        WAIT_EVENT("manualMessage 3");
        m_sip->respondToMessage(3, 202, QString(), QString());
    }
    WAIT_EVENT("bye 0");
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    WAIT_EVENT("terminated 0");
}

void TestSipHandler::messageOutsideCall()
{
    startHandler();
    auto sender = sipp(QStringLiteral("uac_message.xml"), true,
                       { { QStringLiteral("message"), QStringLiteral("200") } });
    QVERIFY(sender->start());
    WAIT_EVENT("msg -1");
    QVERIFY(m_events->first(QStringLiteral("msg -1")).contains(QLatin1String("200@127.0.0.3")));
    QVERIFY2(sender->waitPassed(), qPrintable(sender->output()));
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
}

void TestSipHandler::infoErrorAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ends");
    QTest::newRow("415 keeps the call") << 415 << false;
    QTest::newRow("501 keeps the call") << 501 << false;
    QTest::newRow("481 ends the call") << 481 << true;
}

void TestSipHandler::infoErrorAnswer()
{
    QFETCH(int, status);
    QFETCH(bool, ends);
    startHandler();
    auto callee = sipp(QStringLiteral("uas_info.xml"), false,
                       { { QStringLiteral("status"), QString::number(status) } });
    QVERIFY(callee->start());
    QVERIFY(callee->waitListening());
    nua_handle_t* handle = callSipp();
    WAIT_EVENT("active 0");
    m_sip->sendInfo(handle, QStringLiteral("Signal=1\r\nDuration=100\r\n"), QStringLiteral("application/dtmf-relay"));
    if (ends) {
        WAIT_EVENT("terminated 0");
        QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
    } else {
        QTest::qWait(600);
        QCOMPARE(m_events->count(QStringLiteral("terminated")), 0);
        QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::AudioCallInProgress));
        m_sip->sendBye(handle);
    }
    QVERIFY2(callee->waitPassed(), qPrintable(callee->output()));
}

void TestSipHandler::methodLists()
{
    startHandler();
    m_sip->requestAllowedMethods();
    WAIT_EVENT("allowed");
    QVERIFY(m_events->first(QStringLiteral("allowed")).contains(QLatin1String("MESSAGE")));

    m_sip->disableMethod(QStringLiteral("MESSAGE"));
    // A request queued before the stack's answer is worked off with it, so
    // give the change one pump first.
    QTest::qWait(300);
    m_sip->requestAllowedMethods();
    QVERIFY(waitUntil([&]() { return m_events->count(QStringLiteral("allowed")) == 2; }));
    QVERIFY2(!m_events->events.last().contains(QLatin1String("MESSAGE")), qPrintable(diagnostics()));
    QVERIFY(m_events->events.last().contains(QLatin1String("INVITE")));

    m_sip->enableManualInfoResponse(true);
    m_sip->requestManualMethods();
    WAIT_EVENT("manual ");
    QVERIFY(m_events->first(QStringLiteral("manual ")).contains(QLatin1String("INFO")));
    m_sip->enableManualInfoResponse(false);
    QTest::qWait(300);
    m_sip->requestManualMethods();
    QVERIFY(waitUntil([&]() { return m_events->count(QStringLiteral("manual ")) == 2; }));
    QVERIFY(!m_events->events.last().contains(QLatin1String("INFO")));
}

// An application that takes out two methods one right after the other: the
// stack works both off with its one answer, and neither comes back.
void TestSipHandler::twoMethodsDisabledAtOnceStayOut()
{
    startHandler();
    m_sip->disableMethod(QStringLiteral("MESSAGE"));
    m_sip->disableMethod(QStringLiteral("REFER"));
    m_sip->requestAllowedMethods();
    WAIT_EVENT("allowed");
    QTest::qWait(300);
    m_sip->requestAllowedMethods();
    QVERIFY(waitUntil([&]() { return m_events->count(QStringLiteral("allowed")) == 2; }));
    const QString allowed = m_events->events.last();
    QVERIFY2(!allowed.contains(QLatin1String("MESSAGE")) && !allowed.contains(QLatin1String("REFER")),
             qPrintable(allowed));
    QVERIFY(allowed.contains(QLatin1String("INVITE")));
    auto sender = sipp(QStringLiteral("uac_outside_dialog.xml"), true,
                       { { QStringLiteral("method"), QStringLiteral("MESSAGE") },
                         { QStringLiteral("status"), QStringLiteral("405") } });
    QVERIFY(sender->start());
    QVERIFY2(sender->waitPassed(), qPrintable(diagnostics().left(3000)));
    QCOMPARE(m_events->count(QStringLiteral("msg")), 0);
}

// ---------------------------------------------------------------- requests outside a dialog

// A request outside any dialog, from anyone on the network: the answer it
// gets, what the engine hears of it, and that no line stays taken. A REFER
// there cannot be carried out (there is no call to transfer) and is
// refused, not accepted and reported done.
void TestSipHandler::requestOutsideADialog_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("status");
    // Every line is taken before the request.
    QTest::addColumn<bool>("linesTaken");
    // The event the engine hears, or empty.
    QTest::addColumn<QString>("event");
    const QString outside = QStringLiteral("uac_outside_dialog.xml");
    QTest::newRow("OPTIONS") << outside << "OPTIONS" << "200" << false << QString();
    QTest::newRow("MESSAGE") << outside << "MESSAGE" << "200" << false << QStringLiteral("msg -1");
    QTest::newRow("REFER") << outside << "REFER" << "481" << false << QString();
    QTest::newRow("UPDATE") << outside << "UPDATE" << "481" << false << QString();
    QTest::newRow("INVITE with no line free") << QStringLiteral("uac_invite_refused.xml") << "INVITE" << "486"
                                              << true << QString();
}

void TestSipHandler::requestOutsideADialog()
{
    QFETCH(QString, scenario);
    QFETCH(QString, method);
    QFETCH(QString, status);
    QFETCH(bool, linesTaken);
    QFETCH(QString, event);
    startHandler(2);
    if (linesTaken) {
        QCOMPARE(m_pool->takeFreeLine(), 0);
        QCOMPARE(m_pool->takeFreeLine(), 1);
    }
    auto peer = sipp(scenario, true, { { QStringLiteral("method"), method }, { QStringLiteral("status"), status } });
    QVERIFY(peer->start());
    QVERIFY2(peer->waitPassed(), qPrintable(diagnostics().left(3000)));
    if (!event.isEmpty())
        WAIT_EVENT("msg -1");
    QCOMPARE(m_events->count(QStringLiteral("refer")), 0);
    QCOMPARE(m_events->count(QStringLiteral("invite")), 0);
    for (int i = 0; i < m_pool->usableLines(); ++i)
        QCOMPARE(m_pool->lineStatus(i), int(linesTaken ? SipLinePool::LineReserved : SipLinePool::LineAvailable));
}

// Fifty REFERs outside any dialog at once, from a sender that answers none
// of the NOTIFYs the stack starts their subscriptions with: each gets its
// 481, the stack keeps working (a call still rings) and its shutdown ends,
// with every NOTIFY transaction still open or given up.
void TestSipHandler::referBurstWithUnansweredNotifies()
{
    startHandler();
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(kSippIp), 5092));
    const int requests = 50;
    QMap<QByteArray, QByteArray> sent;
    for (int i = 0; i < requests; ++i) {
        const QByteArray id = "refer-burst-" + QByteArray::number(i) + "@" + kSippIp.toLatin1();
        const QByteArray request = "REFER sip:100@" + kEngineIp.toLatin1() + ":5080 SIP/2.0\r\n"
            "Via: SIP/2.0/UDP " + kSippIp.toLatin1() + ":5092;branch=z9hG4bK-burst-" + QByteArray::number(i) + "\r\n"
            "From: <sip:200@" + kSippIp.toLatin1() + ":5092>;tag=burst" + QByteArray::number(i) + "\r\n"
            "To: <sip:100@" + kEngineIp.toLatin1() + ":5080>\r\n"
            "Call-ID: " + id + "\r\n"
            "CSeq: 1 REFER\r\n"
            "Contact: <sip:200@" + kSippIp.toLatin1() + ":5092>\r\n"
            "Max-Forwards: 70\r\n"
            "Event: refer\r\n"
            "Refer-To: <sip:300@127.0.0.9>\r\n"
            "Content-Length: 0\r\n\r\n";
        sent.insert(id, request);
        QCOMPARE(stranger.writeDatagram(request, QHostAddress(kEngineIp), 5080), qint64(request.size()));
    }
    QSet<QByteArray> refused;
    const QRegularExpression callId(QStringLiteral("\r\nCall-ID: *([^\r]+)\r\n"), QRegularExpression::CaseInsensitiveOption);
    QElapsedTimer sinceSent;
    sinceSent.start();
    const bool answered = waitUntil(
        [&]() {
            while (stranger.hasPendingDatagrams()) {
                QByteArray datagram(int(stranger.pendingDatagramSize()), '\0');
                stranger.readDatagram(datagram.data(), datagram.size());
                if (!datagram.startsWith("SIP/2.0 481 "))
                    continue;
                const QRegularExpressionMatch match = callId.match(QString::fromLatin1(datagram));
                if (match.hasMatch())
                    refused.insert(match.captured(1).toLatin1());
            }
            // A request not yet answered goes again, as over UDP it must.
            if (sinceSent.elapsed() > 500) {
                for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
                    if (!refused.contains(it.key()))
                        stranger.writeDatagram(it.value(), QHostAddress(kEngineIp), 5080);
                }
                sinceSent.restart();
            }
            return refused.size() == requests;
        },
        30000);
    QVERIFY2(answered, qPrintable(QStringLiteral("%1 of %2 refused").arg(refused.size()).arg(requests)));
    QCOMPARE(m_events->count(QStringLiteral("refer")), 0);

    // The NOTIFYs stay unanswered while a call comes and goes.
    auto caller = sipp(QStringLiteral("uac_invite_cancel.xml"), true);
    QVERIFY(caller->start());
    WAIT_EVENT("invite 0");
    WAIT_EVENT("cancel 0");
    WAIT_EVENT("terminated 0");
    QVERIFY2(caller->waitPassed(30000), qPrintable(diagnostics()));
    QCOMPARE(m_pool->lineStatus(0), int(SipLinePool::LineAvailable));
    shutdownHandler(30000);
}

// The name server cannot be reached (no route to it, as when the network
// is gone; in this test's namespace the machine's own server is out of
// reach). A call whose far end gave a host name as its contact is hung up:
// its BYE cannot be sent, the call ends, and the engine goes on answering
// without spinning on the lookup. Its shutdown ends in bounded time.
void TestSipHandler::unreachableResolverFailsTheRequest_data()
{
    QTest::addColumn<QString>("contact");
    QTest::newRow("name and port") << QStringLiteral("sip:200@peer.example.invalid:5097");
    // Without a port the stack looks for the name's SRV records first.
    QTest::newRow("name without port") << QStringLiteral("sip:200@peer.example.invalid");
}

void TestSipHandler::unreachableResolverFailsTheRequest()
{
    QFETCH(QString, contact);
    startHandler();
    auto caller = sipp(QStringLiteral("uac_invite_contact_name.xml"), true, { { QStringLiteral("contact"), contact } });
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    QVERIFY2(caller->waitPassed(30000), qPrintable(diagnostics()));

    const qint64 cpuBefore = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    m_sip->sendByeToAllCalls();
    auto options = sipp(QStringLiteral("uac_outside_dialog.xml"), true,
                        { { QStringLiteral("method"), QStringLiteral("OPTIONS") }, { QStringLiteral("status"), QStringLiteral("200") } },
                        {}, 5091);
    QVERIFY(options->start());
    QVERIFY2(options->waitPassed(30000), qPrintable(diagnostics()));
    WAIT_EVENT("terminated 0", 40000);
    // Waiting is nearly all the engine did meanwhile.
    const qint64 cpu = processCpuMs() - cpuBefore;
    QVERIFY2(cpu < wall.elapsed() / 2, qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpu).arg(wall.elapsed())));
    QElapsedTimer shutdown;
    shutdown.start();
    shutdownHandler(15000);
    QVERIFY(shutdown.elapsed() < 15000);
}

// The name server could be reached when the engine started; its route goes
// (the network drops) just before the engine's BYE needs a lookup. The
// lookup fails in its own time and the engine goes on answering.
void TestSipHandler::nameServerLostJustBeforeALookup()
{
    auto route = [](const char* verb) {
        return QProcess::execute(QStringLiteral("ip"), { QStringLiteral("route"), QLatin1String(verb),
                                                         QStringLiteral("192.0.2.0/24"), QStringLiteral("dev"),
                                                         QStringLiteral("lo") });
    };
    QCOMPARE(route("add"), 0);
    struct RouteGone {
        std::function<int(const char*)> route;
        ~RouteGone() { route("del"); }
    } routeGone{ route };
    startHandler();
    auto caller = sipp(QStringLiteral("uac_invite_contact_name.xml"), true,
                       { { QStringLiteral("contact"), QStringLiteral("sip:200@peer.example.invalid") } });
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    QVERIFY2(caller->waitPassed(30000), qPrintable(diagnostics()));
    QCOMPARE(route("del"), 0);

    const qint64 cpuBefore = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    m_sip->sendByeToAllCalls();
    WAIT_EVENT("terminated 0", 40000);
    auto options = sipp(QStringLiteral("uac_outside_dialog.xml"), true,
                        { { QStringLiteral("method"), QStringLiteral("OPTIONS") }, { QStringLiteral("status"), QStringLiteral("200") } },
                        {}, 5091);
    QVERIFY(options->start());
    QVERIFY2(options->waitPassed(30000), qPrintable(diagnostics()));
    const qint64 cpu = processCpuMs() - cpuBefore;
    QVERIFY2(cpu < wall.elapsed() / 2, qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpu).arg(wall.elapsed())));
    QElapsedTimer shutdown;
    shutdown.start();
    shutdownHandler(15000);
    QVERIFY(shutdown.elapsed() < 15000);
}

// The relay passes a query to the first name server it can send to and the
// answer back; a query it can send to none is answered "server failure"
// with its own id and question.
void TestSipHandler::nameRelayPassesAnswersOnAndFailsWhatCannotBeSent()
{
    // A query for "peer.example" (A), id 0x1234, recursion desired.
    const QByteArray question = QByteArray::fromHex("0470656572076578616d706c6500" "00010001");
    const QByteArray query = QByteArray::fromHex("123401000001000000000000") + question;
    QCOMPARE(StackNameRelay::questionName(query), QByteArray("peer.example"));
    QCOMPARE(StackNameRelay::serverFailure(query),
             QByteArray::fromHex("123481820001000000000000") + question);

    QUdpSocket nameServer;
    QVERIFY(nameServer.bind(QHostAddress(QStringLiteral("127.0.0.3")), 53));
    StackNameRelay relay;
    QVERIFY(relay.port() != 0);
    relay.setServers({ QHostAddress(QStringLiteral("192.0.2.53")), QHostAddress(QStringLiteral("127.0.0.3")) });
    QUdpSocket stack;
    QVERIFY(stack.bind(QHostAddress(QHostAddress::LocalHost), 0));
    stack.writeDatagram(query, QHostAddress(QHostAddress::LocalHost), relay.port());
    QVERIFY(waitUntil([&]() { return nameServer.hasPendingDatagrams(); }));
    const QNetworkDatagram asked = nameServer.receiveDatagram();
    QCOMPARE(asked.data(), query);
    QByteArray answer = query;
    answer[2] = char(0x81);
    answer[3] = char(0x83);
    nameServer.writeDatagram(answer, asked.senderAddress(), quint16(asked.senderPort()));
    QVERIFY(waitUntil([&]() { return stack.hasPendingDatagrams(); }));
    QCOMPARE(stack.receiveDatagram().data(), answer);

    QSignalSpy failed(&relay, &StackNameRelay::lookupFailed);
    relay.setServers({ QHostAddress(QStringLiteral("192.0.2.53")) });
    stack.writeDatagram(query, QHostAddress(QHostAddress::LocalHost), relay.port());
    QVERIFY(waitUntil([&]() { return stack.hasPendingDatagrams(); }));
    QCOMPARE(stack.receiveDatagram().data(), StackNameRelay::serverFailure(query));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toByteArray(), QByteArray("peer.example"));
}

// The account finds its PBX through the SRV records of its domain, and no
// name server can be reached: the REGISTER fails, the engine answers SIP
// meanwhile without spinning, and it shuts down in its own time.
void TestSipHandler::pbxFoundThroughSrvWithoutNameServer()
{
    AccountSetup account;
    account.domain = QStringLiteral("pbx.example.invalid");
    configure({ account });
    startHandler();
    const qint64 cpuBefore = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    m_sip->sendRegister(EngineSettings::instance()->getSipAccounts().at(0), false);
    WAIT_EVENT("registerFail 0");
    auto options = sipp(QStringLiteral("uac_outside_dialog.xml"), true,
                        { { QStringLiteral("method"), QStringLiteral("OPTIONS") }, { QStringLiteral("status"), QStringLiteral("200") } });
    QVERIFY(options->start());
    QVERIFY2(options->waitPassed(30000), qPrintable(diagnostics()));
    const qint64 cpu = processCpuMs() - cpuBefore;
    QVERIFY2(cpu < wall.elapsed() / 2, qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpu).arg(wall.elapsed())));
    QElapsedTimer shutdown;
    shutdown.start();
    shutdownHandler(15000);
    QVERIFY(shutdown.elapsed() < 15000);
}

namespace {

// Opens up to `count` TCP connections (sockets of `type`) to the engine's
// SIP port.
void connectToSipPort(int* sockets, int count, int type)
{
    sockaddr_in engine{};
    engine.sin_family = AF_INET;
    engine.sin_port = htons(5080);
    inet_pton(AF_INET, "127.0.0.2", &engine.sin_addr);
    for (int i = 0; i < count; ++i) {
        sockets[i] = socket(AF_INET, type, 0);
        connect(sockets[i], reinterpret_cast<sockaddr*>(&engine), sizeof engine);
    }
}

// A stranger in a process of its own, running `body` with the pipe's end
// on which it tells the test it is ready; killed when the object goes.
class StrangerProcess
{
public:
    explicit StrangerProcess(const std::function<void(int ready)>& body)
    {
        if (pipe(m_ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            body(m_ready[1]);
            _exit(0);
        }
    }
    ~StrangerProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_ready[0] >= 0) {
            close(m_ready[0]);
            close(m_ready[1]);
        }
    }
    bool started() const { return m_pid > 0; }
    bool waitReady(int timeoutMs = TestWaits::kEventMs) const
    {
        pollfd told{ m_ready[0], POLLIN, 0 };
        return waitUntil([&]() { return poll(&told, 1, 0) == 1; }, timeoutMs);
    }

private:
    pid_t m_pid = -1;
    int m_ready[2] = { -1, -1 };
};

// Opens this many TCP connections to the engine's SIP port and keeps them,
// the first hundred with half a request, the others silent. Tells the
// parent on the pipe once all are open.
void strangerHoldsConnections(int count, int ready)
{
    static int sockets[2000];
    count = std::min(count, 2000);
    connectToSipPort(sockets, count, SOCK_STREAM | SOCK_NONBLOCK);
    static const char half[] = "OPTIONS sip:100@127.0.0.2:5080 SIP/2.0\r\nVia: SIP/2.0/TCP 127.0.0.3:5093\r\n";
    for (int i = 0; i < 100 && i < count; ++i) {
        pollfd writable{ sockets[i], POLLOUT, 0 };
        if (poll(&writable, 1, 1000) == 1)
            (void)!write(sockets[i], half, sizeof half - 1);
    }
    (void)!write(ready, "x", 1);
    for (;;)
        pause();
}

} // namespace

// A thousand TCP connections to the SIP port from a stranger, most bringing
// nothing, some half a request, with the process allowed few descriptors (a
// desktop's usual limit is 1,024): the engine keeps at most a few dozen of
// them, descriptors stay free for what a call needs, and a call still comes
// in.
void TestSipHandler::idleTcpConnectionsLeaveRoomForACall()
{
    startHandler();
    struct Limit {
        rlimit limit;
        ~Limit() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &restore.limit), 0);
    const StrangerProcess stranger([](int ready) { strangerHoldsConnections(1000, ready); });
    QVERIFY(stranger.started());
    const int open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    rlimit lowered = restore.limit;
    lowered.rlim_cur = rlim_t(open + 200);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);

    QVERIFY(stranger.waitReady(60000));
    // The connections are taken and let go again; room for a call is kept.
    const bool bounded = waitUntil(
        [&]() {
            const int connections = SipConnectionGuard::acceptedConnections(5080).size();
            const int spare = socket(AF_INET, SOCK_DGRAM, 0);
            if (spare >= 0)
                close(spare);
            return connections <= m_sip->connectionGuard()->bounds().maxConnections && spare >= 0;
        },
        60000);
    QVERIFY2(bounded, qPrintable(QStringLiteral("%1 connections kept")
                                     .arg(SipConnectionGuard::acceptedConnections(5080).size())));

    auto caller = sipp(QStringLiteral("uac_invite_cancel.xml"), true);
    QVERIFY(caller->start());
    WAIT_EVENT("invite 0");
    WAIT_EVENT("cancel 0");
    QVERIFY2(caller->waitPassed(30000), qPrintable(diagnostics()));
    // Those that brought nothing, or half a request, are all gone in the end.
    QVERIFY2(waitUntil([]() { return SipConnectionGuard::acceptedConnections(5080).isEmpty(); }, 60000),
             qPrintable(QStringLiteral("%1 connections kept")
                            .arg(SipConnectionGuard::acceptedConnections(5080).size())));
}

namespace {

// A stranger in a process of its own: opens this many TCP connections to
// the engine's SIP port and sends a blank line on each every second (as
// keep-alives do), for two minutes at most. Tells the parent on the pipe
// once all are open.
void strangerTricklesOnConnections(int count, int ready)
{
    static int sockets[200];
    count = std::min(count, 200);
    connectToSipPort(sockets, count, SOCK_STREAM);
    (void)!write(ready, "x", 1);
    for (int round = 0; round < 120; ++round) {
        for (int i = 0; i < count; ++i)
            (void)!send(sockets[i], "\r\n", 2, MSG_NOSIGNAL | MSG_DONTWAIT);
        sleep(1);
    }
    _exit(0);
}

} // namespace

// Which of the connections on the SIP port the guard shuts, under bounds of
// 10 s silent, 30 s quiet and at most three kept: each connection is
// "peer bytes quietMs", "*" marking the peer a call uses.
void TestSipHandler::connectionsToShut_data()
{
    QTest::addColumn<QStringList>("connections");
    QTest::addColumn<QStringList>("shut");
    QTest::newRow("within the bounds") << QStringList{ "a 0 500", "b 90 29000", "c 12 100" } << QStringList{};
    QTest::newRow("silent too long") << QStringList{ "a 0 10000", "b 90 100" } << QStringList{ "a" };
    QTest::newRow("quiet too long") << QStringList{ "a 90 30000", "b 0 100" } << QStringList{ "a" };
    QTest::newRow("the quietest beyond the cap")
        << QStringList{ "a 0 500", "b 0 9000", "c 0 200", "d 0 3000", "e 0 100" } << QStringList{ "b", "d" };
    QTest::newRow("a newcomer beside trickling strangers")
        << QStringList{ "a 2 2500", "b 2 1000", "c 2 2900", "new 0 50" } << QStringList{ "c" };
    QTest::newRow("a call's connection, silent and beyond the cap")
        << QStringList{ "*call 900 600000", "a 2 2500", "b 2 1000", "c 2 2900", "d 2 100" } << QStringList{ "c" };
}

void TestSipHandler::connectionsToShut()
{
    QFETCH(QStringList, connections);
    QFETCH(QStringList, shut);
    QList<SipConnectionGuard::Connection> list;
    QSet<QByteArray> inUse;
    QMap<int, QString> names;
    for (const QString& text : connections) {
        const QStringList fields = text.split(QLatin1Char(' '));
        SipConnectionGuard::Connection connection;
        connection.descriptor = list.size() + 100;
        QString name = fields.at(0);
        if (name.startsWith(QLatin1Char('*'))) {
            name.remove(0, 1);
            inUse.insert(name.toLatin1());
        }
        connection.peer = name.toLatin1();
        connection.bytesReceived = fields.at(1).toULongLong();
        connection.quietMs = fields.at(2).toUInt();
        names.insert(connection.descriptor, name);
        list.append(connection);
    }
    SipConnectionGuard::Bounds bounds;
    bounds.maxConnections = 3;
    QStringList found;
    for (const int descriptor : SipConnectionGuard::connectionsToShut(list, inUse, bounds))
        found << names.value(descriptor);
    found.sort();
    QCOMPARE(found, shut);
}

// A call that came in over TCP keeps its connection for as long as it
// lasts: silent past the bound for idle connections, and beside strangers
// whose connections, busier than the call's, fill the port beyond its cap.
// The caller, whom nothing reaches but that connection, hangs up over it.
// Strangers' connections are still bounded meanwhile.
void TestSipHandler::callOverTcpIsNotCut_data()
{
    QTest::addColumn<int>("strangers");
    QTest::newRow("silent call") << 0;
    QTest::newRow("beside 70 trickling strangers") << 70;
}

void TestSipHandler::callOverTcpIsNotCut()
{
    QFETCH(int, strangers);
    startHandler();
    SipConnectionGuard* guard = m_sip->connectionGuard();
    SipConnectionGuard::Bounds bounds = guard->bounds();
    bounds.silentMs = 1000;
    bounds.quietMs = 2000;
    guard->setBounds(bounds);

    // The call is answered; then the strangers come, busier than the call.
    const int silence = 3 * bounds.quietMs + 2000;
    auto caller = sipp(QStringLiteral("uac_invite_pause_bye.xml"), true,
                       { { QStringLiteral("pause"), QString::number(silence) } }, { QStringLiteral("-t"), QStringLiteral("t1") });
    QVERIFY(caller->start());
    QVERIFY2(answerIncoming(0), qPrintable(diagnostics()));
    std::unique_ptr<StrangerProcess> stranger;
    if (strangers > 0) {
        stranger = std::make_unique<StrangerProcess>([strangers](int ready) { strangerTricklesOnConnections(strangers, ready); });
        QVERIFY(stranger->started());
        QVERIFY(stranger->waitReady());
        // The cap applies to them meanwhile.
        QVERIFY2(waitUntil([&]() {
                     return SipConnectionGuard::acceptedConnections(5080).size() <= bounds.maxConnections + 1;
                 }),
                 qPrintable(QStringLiteral("%1 connections kept").arg(SipConnectionGuard::acceptedConnections(5080).size())));
    }
    WAIT_EVENT("bye 0", silence + TestWaits::kEventMs);
    WAIT_EVENT("terminated 0");
    QVERIFY2(caller->waitPassed(), qPrintable(diagnostics()));
    QCOMPARE(m_events->count(QStringLiteral("error")), 0);
    // Once the call is over, its connection is a stranger's like any other.
    QVERIFY2(waitUntil([&]() { return SipConnectionGuard::acceptedConnections(5080).size() <= strangers; }),
             qPrintable(QStringLiteral("%1 connections kept").arg(SipConnectionGuard::acceptedConnections(5080).size())));
}

// Registered over TCP, the contact says so: a registrar that reaches the
// engine at that contact would otherwise send its calls over UDP. The
// transport is named in the PBX's address, or the stack takes TCP by itself
// for a REGISTER too large for UDP (as it would after an SRV lookup).
void TestSipHandler::contactRegisteredOverTcpNamesItsTransport_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("userAgentLength");
    QTest::newRow("named in the address") << QStringLiteral("127.0.0.1:5060;transport=tcp") << 0;
    QTest::newRow("chosen by the stack") << QStringLiteral("127.0.0.1:5060") << 1400;
}

void TestSipHandler::contactRegisteredOverTcpNamesItsTransport()
{
    QFETCH(QString, domain);
    QFETCH(int, userAgentLength);
    SipPeers::Kamailio kamailio(m_dir->path(), kRegistrarIp, 5060, kPassword);
    QVERIFY2(kamailio.start(), qPrintable(kamailio.log()));
    AccountSetup account;
    account.domain = domain;
    configure({ account });
    startHandler();
    if (userAgentLength > 0)
        m_sip->setUserAgentString(QStringLiteral("ORX ") + QString(userAgentLength, QLatin1Char('x')));

    m_sip->sendRegister(EngineSettings::instance()->getSipAccounts().at(0), false);
    WAIT_EVENT("registerOK 0");
    QStringList contacts;
    QVERIFY(waitUntil([&]() { return !(contacts = kamailio.contacts(QStringLiteral("100@127.0.0.1"))).isEmpty(); }));
    QVERIFY2(kamailio.rpc({ QStringLiteral("ul.dump") }).contains(QLatin1String("Socket: tcp:")),
             qPrintable(kamailio.rpc({ QStringLiteral("ul.dump") })));
    QCOMPARE(contacts.size(), 1);
    QVERIFY2(contacts.at(0).contains(QLatin1String("127.0.0.2:5080;transport=tcp"), Qt::CaseInsensitive),
             qPrintable(kamailio.rpc({ QStringLiteral("ul.dump") })));
}

// 1,000 OPTIONS a second: each is answered, a call rings in the middle of
// the flood and is cancelled, and once the flood is over (its transactions
// gone) its memory is given back. (How much memory: the OPTIONS flood
// benchmark.)
void TestSipHandler::optionsFloodIsAnsweredAndLeavesNothingBehind()
{
    startHandler();
    QSignalSpy released(m_sip->requestBurstWatch(), &RequestBurstWatch::memoryReleased);
    const int requests = 3000;
    auto flood = sipp(QStringLiteral("uac_options_flood.xml"), true, {},
                      { QStringLiteral("-r"), QStringLiteral("1000"), QStringLiteral("-m"), QString::number(requests),
                        QStringLiteral("-l"), QString::number(requests) });
    QVERIFY(flood->start());
    // The call comes in the flood's second second.
    QTest::qWait(1000);
    auto caller = sipp(QStringLiteral("uac_invite_cancel.xml"), true, {}, {}, 5091);
    QVERIFY(caller->start());
    WAIT_EVENT("invite 0");
    WAIT_EVENT("cancel 0");
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output()));
    QVERIFY2(flood->waitPassed(60000), qPrintable(flood->output().left(3000)));

    // The flood filled a period; the next one, quiet, gives its memory back.
    m_sip->requestBurstWatch()->periodEnded();
    QCOMPARE(released.count(), 0);
    m_sip->requestBurstWatch()->periodEnded();
    QCOMPARE(released.count(), 1);
    QVERIFY(released.at(0).at(0).toInt() >= RequestBurstWatch::BusyRequests);
}

// The requests of each period in turn, and the bursts given back.
void TestSipHandler::memoryOfABurstIsGivenBack_data()
{
    QTest::addColumn<QList<int>>("periods");
    QTest::addColumn<QList<int>>("released");
    QTest::newRow("ordinary use") << QList<int>{ 12, 0, 40, 999 } << QList<int>{};
    QTest::newRow("one burst") << QList<int>{ 3, 20000, 5 } << QList<int>{ 20000 };
    QTest::newRow("a burst over two periods") << QList<int>{ 33000, 1000, 0 } << QList<int>{ 34000 };
    QTest::newRow("a burst still going") << QList<int>{ 5000, 5000, 5000 } << QList<int>{};
    QTest::newRow("two bursts") << QList<int>{ 2000, 0, 0, 3000, 1 } << QList<int>{ 2000, 3000 };
}

void TestSipHandler::memoryOfABurstIsGivenBack()
{
    QFETCH(QList<int>, periods);
    QFETCH(QList<int>, released);
    RequestBurstWatch watch;
    QSignalSpy spy(&watch, &RequestBurstWatch::memoryReleased);
    for (const int requests : periods) {
        for (int i = 0; i < requests; ++i)
            watch.requestArrived();
        watch.periodEnded();
    }
    QList<int> given;
    for (const QList<QVariant>& signal : spy)
        given << signal.at(0).toInt();
    QCOMPARE(given, released);
}

int main(int argc, char** argv)
{
    if (!SipPeers::enterPrivateNetwork({ QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                                         QStringLiteral("127.0.0.4") }))
        return 1;
    // The name server is out of reach from the test's network, as when the
    // network is gone.
    if (!SipPeers::useResolverConfiguration("nameserver 192.0.2.53\n"))
        return 1;
    QCoreApplication app(argc, argv);
    // SIP_TEST_LOG=<file> writes the handler's log there, for debugging.
    std::unique_ptr<ExternalLogger> writer;
    if (qEnvironmentVariableIsSet("SIP_TEST_LOG")) {
        writer = std::make_unique<ExternalLogger>();
        writer->setFileName(qEnvironmentVariable("SIP_TEST_LOG"));
        writer->setMaxFileSize(0);
        writer->setPollInterval(50);
        writer->start();
        ExternalLogger::setProcessWriter(ExternalLogger::General, writer.get());
    }
    TestSipHandler test;
    const int result = QTest::qExec(&test, argc, argv);
    if (writer) {
        ExternalLogger::setProcessWriter(ExternalLogger::General, nullptr);
        writer->eraseLogFiles(false);
    }
    return result;
}

#include "tst_siphandler.moc"
