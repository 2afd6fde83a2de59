// Call control and accounts of the engine against real SIP peers (SIPp
// scenarios, kamailio) inside a network namespace of the test's own. The
// engine is at 127.0.0.2:5080, kamailio at 127.0.0.1:5060, SIPp at
// 127.0.0.3:5090, baresip at 127.0.0.4:5070.
#include "enginesettings.h"
#include "moipline.h"
#include "moiplinemanager.h"
#include "orxqtengine.h"
#include "sipaccount.h"
#include "sippeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

const QString kEngineIp = QStringLiteral("127.0.0.2");
const QString kRegistrarIp = QStringLiteral("127.0.0.1");
const QString kSippIp = QStringLiteral("127.0.0.3");
const QString kBaresipIp = QStringLiteral("127.0.0.4");
const QString kPassword = QStringLiteral("test-secret");
const QString kCallee = QStringLiteral("sip:300@127.0.0.3:5090");

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = TestWaits::kEventMs)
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

// The scrambled form of a text that the engine's descrambling undoes.
QByteArray scramble(const QByteArray &text)
{
    QByteArray scrambled = text.toBase64();
    for (char &c : scrambled) {
        int moved = static_cast<unsigned char>(c) + 13;
        if (moved > 126)
            moved -= 94;
        c = static_cast<char>(moved);
    }
    return scrambled;
}

int lineStatus(int line)
{
    return MoIpLineManager::instance()->getLine(line)->getLineStatus();
}

} // namespace

class TestCallApiSip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outgoingCallAnsweredThenStopped_data();
    void outgoingCallAnsweredThenStopped();
    void incomingCallAnsweredThenByeFromPeer();
    void incomingCallFromBaresipAborted();
    void incomingCallNotTaken_data();
    void incomingCallNotTaken();
    void outgoingCallCancelled_data();
    void outgoingCallCancelled();
    void cancelNeverAnswered();
    void holdAndResume();
    void dtmfBySipInfo();
    void holdRightAfterADtmfByInfoGoesOut();
    void transferByRefer();
    void registrationThroughKamailio();
    void lateRefusalLeavesTheNextCallAlone();
    void endStatusIsToldWhileTheLineIsTheCalls_data();
    void endStatusIsToldWhileTheLineIsTheCalls();

private:
    void writeIni();
    void startEngine();
    std::unique_ptr<SipPeers::Sipp> sipp(const QString &scenario, bool client,
                                         const QList<QPair<QString, QString>> &values = {}, int port = 5090);
    // Places a call to SIPp's UAS from the first account; true once established.
    bool callSipp(int &line);
    // Waits for SIPp to pass its scenario; fails with its trace otherwise.
    bool sippPassed(SipPeers::Sipp &peer, int timeoutMs = TestWaits::kEventMs);
    // Waits for the engine to report a call ringing on the line. A line
    // shows "reserved" as soon as the stack takes it for a request, a little
    // before the engine knows it rings: only the report says it can be
    // answered.
    bool ringing(int line);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousFolder;
    std::unique_ptr<ORXQtEngine> m_engine;
    std::unique_ptr<QSignalSpy> m_incoming;
};

void TestCallApiSip::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    writeIni();
}

void TestCallApiSip::cleanup()
{
    m_incoming.reset();
    if (m_engine) {
        QCOMPARE(m_engine->shutdown(), 0);
        m_engine.reset();
    }
    QDir::setCurrent(m_previousFolder);
    m_dir.reset();
}

void TestCallApiSip::writeIni()
{
    QByteArray ini = "[network]\nlocalip=" + kEngineIp.toLatin1() + "\nlocaludpport=5080\n"
                     "[log]\nlogpath=" + m_dir->path().toUtf8() + "/\nloglevel=LOG_DEBUG\n"
                     "[sip_defaults]\nproxyip=" + kRegistrarIp.toLatin1() + "\nproxyport=5060\n"
                     "[sip_accounts]\nsize=1\n"
                     "1\\username=100\n1\\password=" + kPassword.toLatin1() + "\n1\\displayname=Test 100\n"
                     "1\\proxyip=" + kRegistrarIp.toLatin1() + "\n1\\proxyport=5060\n"
                     "1\\registrarip=" + kRegistrarIp.toLatin1() + "\n1\\registrarport=5060\n"
                     "1\\registerexpiration=60\n";
    QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
}

void TestCallApiSip::startEngine()
{
    m_engine = std::make_unique<ORXQtEngine>(m_dir->path() + QLatin1Char('/'));
    QCOMPARE(m_engine->setMaxUsableLines(4), 0);
    QCOMPARE(m_engine->init(), 0);
    m_incoming = std::make_unique<QSignalSpy>(m_engine.get(), &ORXQtEngine::sigIncomingAudioCall);
}

bool TestCallApiSip::ringing(int line)
{
    return waitUntil([&]() {
        for (const QList<QVariant> &call : *m_incoming) {
            if (call.at(0).toInt() == line)
                return lineStatus(line) == MoIpLine::LineReserved;
        }
        return false;
    });
}

std::unique_ptr<SipPeers::Sipp> TestCallApiSip::sipp(const QString &scenario, bool client,
                                                     const QList<QPair<QString, QString>> &values, int port)
{
    auto peer = std::make_unique<SipPeers::Sipp>(m_dir->path(), scenario, kSippIp, port);
    for (const auto &value : values)
        peer->setValue(value.first, value.second);
    if (client)
        peer->setArguments({QStringLiteral("-s"), QStringLiteral("100"), kEngineIp + QStringLiteral(":5080")});
    return peer;
}

bool TestCallApiSip::callSipp(int &line)
{
    if (m_engine->setActiveSipAccount(1) != 0)
        return false;
    line = m_engine->startAudioCall(kCallee);
    if (line < 0)
        return false;
    return waitUntil([&]() { return lineStatus(line) == MoIpLine::AudioCallInProgress; });
}

bool TestCallApiSip::sippPassed(SipPeers::Sipp &peer, int timeoutMs)
{
    const bool passed = peer.waitPassed(timeoutMs);
    if (!passed)
        qWarning("%s", qPrintable(peer.output()));
    return passed;
}

void TestCallApiSip::outgoingCallAnsweredThenStopped_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expectedLine");
    QTest::newRow("active account") << "active" << 0;
    QTest::newRow("explicit From") << "from" << 0;
    QTest::newRow("chosen line") << "line" << 2;
    QTest::newRow("scrambled destination") << "scrambled" << 0;
    QTest::newRow("through the default proxy") << "proxied" << 0;
}

void TestCallApiSip::outgoingCallAnsweredThenStopped()
{
    QFETCH(QString, how);
    QFETCH(int, expectedLine);
    // kamailio sends user 300 on to SIPp whatever the host: a call that
    // reaches SIPp through 127.0.0.9 (no one there) went through the proxy.
    std::unique_ptr<SipPeers::Kamailio> kamailio;
    if (how == QLatin1String("proxied")) {
        kamailio = std::make_unique<SipPeers::Kamailio>(m_dir->path(), kRegistrarIp, 5060, kPassword);
        QVERIFY2(kamailio->start(), qPrintable(kamailio->log()));
    }
    startEngine();
    auto callee = sipp(QStringLiteral("uas_answer.xml"), false);
    QVERIFY(callee->start());
    QVERIFY2(callee->waitListening(), qPrintable(callee->output()));

    QCOMPARE(m_engine->setActiveSipAccount(1), 0);
    int line = -1;
    if (how == QLatin1String("active"))
        line = m_engine->startAudioCall(kCallee);
    else if (how == QLatin1String("from"))
        line = m_engine->startAudioCall(kCallee, QStringLiteral("\"Caller\" <sip:555@127.0.0.2:5080>"));
    else if (how == QLatin1String("line"))
        line = m_engine->startAudioCall(kCallee, 2);
    else if (how == QLatin1String("scrambled"))
        line = m_engine->startEncryptedAudioCall(QString::fromLatin1(scramble(kCallee.toLatin1())));
    else
        line = m_engine->startProxiedAudioCall(QStringLiteral("300@127.0.0.9"));
    QCOMPARE(line, expectedLine);
    QVERIFY2(waitUntil([&]() { return lineStatus(line) == MoIpLine::AudioCallInProgress; }),
             qPrintable(callee->output()));
    if (how == QLatin1String("from"))
        QVERIFY2(m_engine->getCallInfo(line).contains(QLatin1String("555@127.0.0.2")),
                 qPrintable(m_engine->getCallInfo(line)));

    QCOMPARE(m_engine->getNumberOfBusyLines(), 1);
    QCOMPARE(m_engine->getCodecInUse(line), QStringLiteral("PCMU"));
    QCOMPARE(m_engine->getRemoteAddress(line), kSippIp);
    QVERIFY(m_engine->getRemotePort(line) > 0);
    QVERIFY(m_engine->getLocalPort(line) >= 15000);
    QCOMPARE(m_engine->getLineOnHoldStatus(line), int(FULL_DUPLEX));
    QVERIFY(m_engine->getCallDuration(line) >= 0);
    // The established call can be ended but not answered or cancelled.
    QCOMPARE(m_engine->answerAudioCall(line), -42);
    QCOMPARE(m_engine->cancelUnansweredAudioCall(line), -42);

    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    QVERIFY(sippPassed(*callee));
    QVERIFY(waitUntil([&]() { return m_engine->getNumberOfFreeLines() == 4; }));
    QCOMPARE(m_engine->stopEstablishedAudioCall(line), -42);
}

void TestCallApiSip::incomingCallAnsweredThenByeFromPeer()
{
    startEngine();
    auto caller = sipp(QStringLiteral("uac_invite_bye.xml"), true);
    QVERIFY(caller->start());
    QVERIFY2(ringing(0), qPrintable(caller->output()));
    // The call's texts are there when the engine reports the call.
    const QString info = m_engine->getCallInfo(0);
    QVERIFY2(info.startsWith(QLatin1String("<CallInfo><Caller>\"Sipp\" <200@127.0.0.3:5090></Caller>")), qPrintable(info));
    QVERIFY2(!info.contains(QLatin1String("<CallId></CallId>")), qPrintable(info));

    QCOMPARE(m_engine->answerAudioCall(0), 0);
    QVERIFY(waitUntil([]() { return lineStatus(0) == MoIpLine::AudioCallInProgress; }));
    QCOMPARE(m_engine->getCodecInUse(0), QStringLiteral("PCMU"));
    QVERIFY(sippPassed(*caller));
    QVERIFY(waitUntil([&]() { return m_engine->getNumberOfFreeLines() == 4; }));
}

void TestCallApiSip::incomingCallFromBaresipAborted()
{
    startEngine();
    SipPeers::Baresip baresip(m_dir->filePath(QStringLiteral("baresip")), kBaresipIp, 5070);
    baresip.addAccount(QStringLiteral("<sip:bob@127.0.0.4:5070>;regint=0"));
    QVERIFY(baresip.start({QStringLiteral("/dial sip:100@127.0.0.2:5080")}, 15));
    QVERIFY2(ringing(0), qPrintable(baresip.output()));
    QVERIFY(m_engine->getCallInfo(0).contains(QLatin1String("bob@127.0.0.4")));

    QCOMPARE(m_engine->answerAudioCall(0), 0);
    QVERIFY2(waitUntil([]() { return lineStatus(0) == MoIpLine::AudioCallInProgress; }), qPrintable(baresip.output()));
    QCOMPARE(m_engine->getCodecInUse(0), QStringLiteral("PCMU"));
    QCOMPARE(m_engine->getRemoteAddress(0), kBaresipIp);

    // Established: abortCall hangs up.
    QCOMPARE(m_engine->abortCall(0), 0);
    QVERIFY2(waitUntil([&]() { return m_engine->getNumberOfFreeLines() == 4; }), qPrintable(baresip.output()));
    baresip.stop();
}

void TestCallApiSip::incomingCallNotTaken_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::newRow("refused") << "refuse" << 486;
    QTest::newRow("do not disturb") << "dnd" << 486;
    QTest::newRow("redirected") << "redirect" << 302;
}

void TestCallApiSip::incomingCallNotTaken()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    startEngine();
    if (action == QLatin1String("dnd"))
        QCOMPARE(m_engine->enableDoNotDisturb(true), 0);
    auto caller = sipp(QStringLiteral("uac_invite_refused.xml"), true,
                       {{QStringLiteral("status"), QString::number(answer)}});
    QVERIFY(caller->start());

    if (action == QLatin1String("refuse")) {
        QVERIFY(ringing(0));
        QCOMPARE(m_engine->refuseAudioCall(0), 0);
    } else if (action == QLatin1String("redirect")) {
        QVERIFY(ringing(0));
        QCOMPARE(m_engine->redirectIncomingCallToSipAddress(0, QStringLiteral("400@127.0.0.9")), 0);
    }
    QVERIFY(sippPassed(*caller));
    QVERIFY(waitUntil([&]() { return m_engine->getNumberOfFreeLines() == 4; }));
}

void TestCallApiSip::outgoingCallCancelled_data()
{
    QTest::addColumn<bool>("abort");
    QTest::newRow("cancelUnansweredAudioCall") << false;
    QTest::newRow("abortCall") << true;
}

void TestCallApiSip::outgoingCallCancelled()
{
    QFETCH(bool, abort);
    startEngine();
    auto callee = sipp(QStringLiteral("uas_ring_cancel.xml"), false);
    QVERIFY(callee->start());
    QVERIFY2(callee->waitListening(), qPrintable(callee->output()));
    QCOMPARE(m_engine->setActiveSipAccount(0), 0);
    const int line = m_engine->startAudioCall(kCallee);
    QCOMPARE(line, 0);
    // SIPp rings; give its 180 time to arrive.
    QTest::qWait(500);
    QCOMPARE(lineStatus(line), int(MoIpLine::LineReserved));
    QCOMPARE(abort ? m_engine->abortCall(line) : m_engine->cancelUnansweredAudioCall(line), 0);
    QVERIFY(sippPassed(*callee));
    QVERIFY(waitUntil([&]() { return m_engine->getNumberOfFreeLines() == 4; }));
}

void TestCallApiSip::cancelNeverAnswered()
{
    startEngine();
    // SIPp accepts the CANCEL but never ends the INVITE: the line is given
    // back once the CANCEL has gone 500 ms without its final answer.
    auto callee = sipp(QStringLiteral("uas_no_final.xml"), false);
    QVERIFY(callee->start());
    QVERIFY2(callee->waitListening(), qPrintable(callee->output()));
    QCOMPARE(m_engine->setActiveSipAccount(1), 0);
    const int line = m_engine->startAudioCall(kCallee);
    QCOMPARE(line, 0);
    QTest::qWait(500);
    QCOMPARE(m_engine->cancelUnansweredAudioCall(line), 0);
    QVERIFY(lineStatus(line) == MoIpLine::CancelSent || lineStatus(line) == MoIpLine::LineAvailable);
    QVERIFY2(waitUntil([&]() { return m_engine->getNumberOfFreeLines() == 4; }, TestWaits::kEventMs),
             qPrintable(QString::number(lineStatus(line))));
    QVERIFY(sippPassed(*callee));
}

void TestCallApiSip::holdAndResume()
{
    startEngine();
    // SIPp checks that the hold re-INVITE says sendonly and the resume one
    // sendrecv, both with the engine's own media address.
    auto callee = sipp(QStringLiteral("uas_hold_directions.xml"), false);
    QVERIFY(callee->start());
    QVERIFY2(callee->waitListening(), qPrintable(callee->output()));
    int line = -1;
    QVERIFY(callSipp(line));

    // Each change is pending until SIPp answers its re-INVITE; on a busy
    // machine the answer on loopback can be taken before this thread asks,
    // but the line never reads as still in its old state.
    const auto pendingOr = [&](int done) {
        const int state = m_engine->getLineOnHoldStatus(line);
        return state == HOLD_CHANGE_PENDING || state == done;
    };
    QCOMPARE(m_engine->setLineOnHoldStatus(line, ON_HOLD), 0);
    QVERIFY(pendingOr(ON_HOLD));
    QVERIFY2(waitUntil([&]() { return m_engine->getLineOnHoldStatus(line) == ON_HOLD; }),
             qPrintable(QString::number(m_engine->getLineOnHoldStatus(line))));

    QCOMPARE(m_engine->setLineOnHoldStatus(line, FULL_DUPLEX), 0);
    QVERIFY(pendingOr(FULL_DUPLEX));
    QVERIFY(waitUntil([&]() { return m_engine->getLineOnHoldStatus(line) == FULL_DUPLEX; }));

    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    QVERIFY(sippPassed(*callee));
}

void TestCallApiSip::dtmfBySipInfo()
{
    startEngine();
    // A duration below 1 ms is sent as 1120 ms.
    auto callee = sipp(QStringLiteral("uas_info_dtmf.xml"), false,
                       {{QStringLiteral("digit"), QStringLiteral("5")}, {QStringLiteral("duration"), QStringLiteral("1120")}});
    QVERIFY(callee->start());
    QVERIFY2(callee->waitListening(), qPrintable(callee->output()));
    int line = -1;
    QVERIFY(callSipp(line));
    QCOMPARE(m_engine->sendDtmf(line, '5', 0), 0);
    QTest::qWait(300);
    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    QVERIFY(sippPassed(*callee));
}

// A hold, and later a resume, asked while the DTMF just sent by INFO waits
// for its answer: each goes once the INFO is answered (SIPp takes the INFO,
// then the re-INVITE, and checks the direction), and the line reaches the
// state asked. The stack never sent an INVITE asked behind an INFO: the
// line stayed "change pending" for good and the far end never held.
void TestCallApiSip::holdRightAfterADtmfByInfoGoesOut()
{
    startEngine();
    m_engine->setDtmfDeliveryMode(DTMF_SIP_INFO);
    auto callee = sipp(QStringLiteral("uas_info_hold.xml"), false);
    QVERIFY(callee->start());
    QVERIFY2(callee->waitListening(), qPrintable(callee->output()));
    QSignalSpy holdOk(m_engine.get(), &ORXQtEngine::sigOnHoldOk);
    QSignalSpy holdFailed(m_engine.get(), &ORXQtEngine::sigOnHoldFail);
    int line = -1;
    QVERIFY(callSipp(line));

    QCOMPARE(m_engine->sendDtmf(line, '1', 160), 0);
    QCOMPARE(m_engine->setLineOnHoldStatus(line, ON_HOLD), 0);
    QVERIFY2(waitUntil([&]() { return m_engine->getLineOnHoldStatus(line) == ON_HOLD; }),
             qPrintable(QString::number(m_engine->getLineOnHoldStatus(line))));
    QCOMPARE(m_engine->sendDtmf(line, '2', 160), 0);
    QCOMPARE(m_engine->setLineOnHoldStatus(line, FULL_DUPLEX), 0);
    QVERIFY2(waitUntil([&]() { return m_engine->getLineOnHoldStatus(line) == FULL_DUPLEX; }),
             qPrintable(QString::number(m_engine->getLineOnHoldStatus(line))));
    QVERIFY(waitUntil([&]() { return holdOk.count() == 2; }));
    QCOMPARE(holdFailed.count(), 0);

    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    QVERIFY(sippPassed(*callee));
}

void TestCallApiSip::transferByRefer()
{
    startEngine();
    auto callee = sipp(QStringLiteral("uas_refer_target.xml"), false,
                       {{QStringLiteral("target"), QStringLiteral("sip:400@127\\.0\\.0\\.9:5060")}});
    QVERIFY(callee->start());
    QVERIFY2(callee->waitListening(), qPrintable(callee->output()));
    int line = -1;
    QVERIFY(callSipp(line));
    QCOMPARE(m_engine->redirectEstablishedCallToSipAddress(line, QStringLiteral("400@127.0.0.9")), 0);
    // The peer took the transfer on: the engine leaves the call by itself.
    QVERIFY(sippPassed(*callee));
    QVERIFY(waitUntil([&]() { return lineStatus(line) == MoIpLine::LineAvailable; }));
}

void TestCallApiSip::registrationThroughKamailio()
{
    SipPeers::Kamailio kamailio(m_dir->path(), kRegistrarIp, 5060, kPassword);
    QVERIFY2(kamailio.start(), qPrintable(kamailio.log()));
    auto locations = [&]() {
        QProcess kamcmd;
        kamcmd.start(QStringLiteral("kamcmd"), {QStringLiteral("-s"),
                                                QStringLiteral("unix:") + m_dir->filePath(QStringLiteral("kamailio_ctl")),
                                                QStringLiteral("ul.dump")});
        kamcmd.waitForFinished(5000);
        return QString::fromLatin1(kamcmd.readAllStandardOutput());
    };

    // An account added before init comes first: the one of "orx.ini" is 2.
    m_engine = std::make_unique<ORXQtEngine>(m_dir->path() + QLatin1Char('/'));
    QCOMPARE(m_engine->addSipAccount(QStringLiteral("999"), QStringLiteral("x"), QStringLiteral("Added")), 0);
    QCOMPARE(m_engine->init(), 0);
    SipAccount *account = EngineSettings::instance()->getSipAccounts().at(1);
    // Challenges are answered with the active account's credentials.
    QCOMPARE(m_engine->setActiveSipAccount(2), 0);
    QCOMPARE(m_engine->registerSipAccount(2, false), 0);
    QVERIFY2(waitUntil([&]() { return locations().contains(QLatin1String("sip:100@127.0.0.2:5080")); }),
             qPrintable(kamailio.log()));
    // A successful registration lets the From address name the proxy.
    QVERIFY(waitUntil([&]() { return account->getUseLocalContact() == 0; }));

    QCOMPARE(m_engine->unregisterSipAccount(2), 0);
    QVERIFY(waitUntil([&]() { return !locations().contains(QLatin1String("sip:100@127.0.0.2:5080")); }));
}

int main(int argc, char **argv)
{
    if (!SipPeers::enterPrivateNetwork({kEngineIp, kSippIp, kBaresipIp}))
        return 1;
    QCoreApplication app(argc, argv);
    TestCallApiSip test;
    return QTest::qExec(&test, argc, argv);
}

// A call refused while the application's thread is busy: the engine frees
// its line at once, but the refusal reaches the application only when its
// thread is free again. A call the application places meanwhile gets
// another line, so the late refusal is never taken for the new call's; once
// the refusal has been handed over, the line serves new calls again.
void TestCallApiSip::lateRefusalLeavesTheNextCallAlone()
{
    startEngine();
    auto refusing = sipp(QStringLiteral("uas_ring_refuse.xml"), false, { { QStringLiteral("status"), QStringLiteral("486") } });
    auto ringing = sipp(QStringLiteral("uas_ring_cancel.xml"), false, {}, 5091);
    for (SipPeers::Sipp *peer : { refusing.get(), ringing.get() }) {
        QVERIFY(peer->start());
        QVERIFY2(peer->waitListening(), qPrintable(peer->output()));
    }
    QSignalSpy errors(m_engine.get(), &ORXQtEngine::sigSipError);
    QSignalSpy refusals(m_engine.get(), &ORXQtEngine::sigCallRefused);
    QCOMPARE(m_engine->setActiveSipAccount(0), 0);
    const int refused = m_engine->startAudioCall(kCallee);
    QCOMPARE(refused, 0);

    // This thread handles no event until the engine has taken the refusal
    // and freed the line, as the window's thread held by a slot.
    QDeadlineTimer deadline(TestWaits::kEventMs);
    while (!MoIpLineManager::instance()->getLine(refused)->isFree() && !deadline.hasExpired())
        QThread::msleep(5);
    QVERIFY(MoIpLineManager::instance()->getLine(refused)->isFree());
    QCOMPARE(errors.count(), 0);
    const int next = m_engine->startAudioCall(QStringLiteral("sip:300@127.0.0.3:5091"));
    QVERIFY(next >= 0);
    QVERIFY2(next != refused, "the next call took the line whose refusal is still on its way");

    QVERIFY(waitUntil([&]() { return errors.count() >= 1 && refusals.count() >= 1; }));
    for (const QList<QVariant> &error : qAsConst(errors))
        QCOMPARE(error.at(0).toInt(), refused);
    for (const QList<QVariant> &refusal : qAsConst(refusals))
        QCOMPARE(refusal.at(0).toInt(), refused);
    QVERIFY(sippPassed(*refusing));

    // Its reports handed over, the line is the first free one again.
    auto third = sipp(QStringLiteral("uas_ring_cancel.xml"), false, {}, 5092);
    QVERIFY(third->start());
    QVERIFY2(third->waitListening(), qPrintable(third->output()));
    QCOMPARE(m_engine->startAudioCall(QStringLiteral("sip:300@127.0.0.3:5092")), refused);
    QCOMPARE(m_engine->cancelUnansweredAudioCall(next), 0);
    QCOMPARE(m_engine->cancelUnansweredAudioCall(refused), 0);
    QVERIFY(sippPassed(*ringing));
    QVERIFY(sippPassed(*third));
}

namespace {

// Whether each SIP error was told while its line still held the call, as
// seen by the application callback (called in the engine's thread as the
// report goes out).
QList<bool> errorLineTaken;

void recordErrorLine(ORXEventType event, int line, const char *)
{
    if (event == ORX_EVENT_SIP_ERROR && line >= 0)
        errorLineTaken.append(!MoIpLineManager::instance()->getLine(line)->isFree());
}

} // namespace

// The status a call ends with (a refusal, the 487 of a cancelled call) is
// told while the line is still the call's. Told after the line was freed,
// a call placed in between could take the line and be told the old
// status as its own.
void TestCallApiSip::endStatusIsToldWhileTheLineIsTheCalls_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("status");
    QTest::newRow("refused 486") << QStringLiteral("uas_ring_refuse.xml") << 486;
    QTest::newRow("cancelled 487") << QStringLiteral("uas_ring_cancel.xml") << 487;
}

void TestCallApiSip::endStatusIsToldWhileTheLineIsTheCalls()
{
    QFETCH(QString, scenario);
    QFETCH(int, status);
    errorLineTaken.clear();
    startEngine();
    m_engine->registerCallback(&recordErrorLine);
    auto callee = sipp(scenario, false, {{QStringLiteral("status"), QString::number(status)}});
    QVERIFY(callee->start());
    QVERIFY2(callee->waitListening(), qPrintable(callee->output()));
    QSignalSpy errors(m_engine.get(), &ORXQtEngine::sigSipError);
    QSignalSpy ringingSpy(m_engine.get(), &ORXQtEngine::sigRinging);
    QCOMPARE(m_engine->setActiveSipAccount(0), 0);
    const int line = m_engine->startAudioCall(kCallee);
    QCOMPARE(line, 0);
    if (status == 487) {
        QVERIFY(waitUntil([&]() { return ringingSpy.count() >= 1; }));
        QCOMPARE(m_engine->cancelUnansweredAudioCall(line), 0);
    }
    QVERIFY(waitUntil([&]() { return errors.count() >= 1; }));
    QCOMPARE(errors.at(0).at(0).toInt(), line);
    QCOMPARE(errors.at(0).at(1).toInt(), status);
    QVERIFY(sippPassed(*callee));
    QVERIFY(waitUntil([&]() { return m_engine->getNumberOfFreeLines() == 4; }));
    m_engine->registerCallback(nullptr);
    QCOMPARE(errorLineTaken, QList<bool>{true});
}

#include "tst_callapisip.moc"
