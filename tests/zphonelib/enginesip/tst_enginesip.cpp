// The engine driving its SIP user agent through ORXQtEngine, inside a network
// namespace of the test's own: the engine is at 127.0.0.2:5080, kamailio at
// 127.0.0.1:5060, SIPp at 127.0.0.3:5090.
#include "orxqtengine.h"
#include "remotesignalchannel.h"
#include "sippeers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString EngineIp = QStringLiteral("127.0.0.2");
const QString RegistrarIp = QStringLiteral("127.0.0.1");
const QString SippIp = QStringLiteral("127.0.0.3");
const QString Password = QStringLiteral("test-secret");
const QByteArray ChannelKey = "QWERTYUIOP";

int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// The count once threads on their way out have left (bounded).
int settledThreadCount()
{
    int last = threadCount();
    int unchanged = 0;
    for (int round = 0; round < 100 && unchanged < 5; ++round) {
        QThread::msleep(20);
        const int now = threadCount();
        unchanged = now == last ? unchanged + 1 : 0;
        last = now;
    }
    return last;
}

// What the application callback received, from whichever thread.
struct CallbackEvent {
    int event;
    int line;
    QByteArray text;
    bool nullText;
};

QMutex callbackLock;
QList<CallbackEvent> callbackEvents;

void recordEvent(ORXEventType event, int line, const char *text)
{
    QMutexLocker locker(&callbackLock);
    callbackEvents.append({int(event), line, QByteArray(text), text == nullptr});
}

QList<CallbackEvent> eventsOf(int event)
{
    QMutexLocker locker(&callbackLock);
    QList<CallbackEvent> found;
    for (const CallbackEvent &recorded : qAsConst(callbackEvents)) {
        if (recorded.event == event)
            found.append(recorded);
    }
    return found;
}

} // namespace

class TestEngineSip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initShutdownCyclesLeaveNoThreads();
    void registrationReachesSignalsCallbackAndChannel();
    void wrongPasswordFailsTheRegistration();
    void sameCredentialsAreNotSentToARepeatedChallenge();
    void incomingCallAnsweredThenEndedByThePeer();
    void callEndingInAnyOrderIsReportedOnce_data();
    void callEndingInAnyOrderIsReportedOnce();
    void callNeverAcknowledgedLeavesItsLineToTheNextCall_data();
    void callNeverAcknowledgedLeavesItsLineToTheNextCall();
    void dtmfByInfo_data();
    void dtmfByInfo();
    void sdpWithNonAsciiTransportIsRefused();
    void shutdownWithASilentRegistrarIsBounded();

private:
    QString folder() const { return m_dir->path() + QLatin1Char('/'); }
    void writeIni(const QString &password = Password, const QString &server = RegistrarIp, int port = 5060);
    QStringList locations() const;
    std::unique_ptr<SipPeers::Sipp> callEngine(const QString &scenario,
                                               const QList<QPair<QString, QString>> &values = {},
                                               const QStringList &extraArguments = {}, int port = 5090);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEngineSip::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QMutexLocker locker(&callbackLock);
    callbackEvents.clear();
}

void TestEngineSip::cleanup()
{
    m_dir.reset();
}

void TestEngineSip::writeIni(const QString &password, const QString &server, int port)
{
    QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[network]\nlocalip=" + EngineIp.toLatin1() + "\nlocaludpport=5080\nremotesignalkey=" + ChannelKey
               + "\n[log]\nlogpath=" + folder().toUtf8() + "\nloglevel=LOG_DEBUG\n"
               + "[sip_accounts]\nsize=1\n1\\displayname=Test 100\n1\\username=100\n1\\password="
               + password.toLatin1() + "\n1\\proxyip=" + server.toLatin1() + "\n1\\proxyport="
               + QByteArray::number(port) + "\n1\\registrarip=" + server.toLatin1() + "\n1\\registrarport="
               + QByteArray::number(port) + "\n1\\registerexpiration=60\n");
}

// Contacts kamailio holds for its users.
QStringList TestEngineSip::locations() const
{
    QProcess kamcmd;
    kamcmd.start(QStringLiteral("kamcmd"), {QStringLiteral("-s"),
                                            QStringLiteral("unix:") + m_dir->filePath(QStringLiteral("kamailio_ctl")),
                                            QStringLiteral("ul.dump")});
    kamcmd.waitForFinished(5000);
    QStringList found;
    for (const QString &line : QString::fromLatin1(kamcmd.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Address:")))
            found << line.trimmed();
    }
    return found;
}

std::unique_ptr<SipPeers::Sipp> TestEngineSip::callEngine(const QString &scenario,
                                                          const QList<QPair<QString, QString>> &values,
                                                          const QStringList &extraArguments, int port)
{
    auto sipp = std::make_unique<SipPeers::Sipp>(m_dir->path(), scenario, SippIp, port);
    for (const auto &value : values)
        sipp->setValue(value.first, value.second);
    sipp->setArguments(extraArguments
                       + QStringList{QStringLiteral("-s"), QStringLiteral("100"), EngineIp + QStringLiteral(":5080")});
    return sipp;
}

void TestEngineSip::initShutdownCyclesLeaveNoThreads()
{
    writeIni();
    ORXQtEngine engine(folder());
    QCOMPARE(engine.init(), 0);
    QCOMPARE(engine.shutdown(), 0);
    const int stopped = settledThreadCount();
    for (int cycle = 0; cycle < 3; ++cycle) {
        QCOMPARE(engine.init(), 0);
        QVERIFY(threadCount() > stopped);
        QCOMPARE(engine.shutdown(), 0);
        QTRY_COMPARE(threadCount(), stopped);
    }
}

void TestEngineSip::registrationReachesSignalsCallbackAndChannel()
{
    SipPeers::Kamailio kamailio(m_dir->path(), RegistrarIp, 5060, Password);
    QVERIFY2(kamailio.start(), qPrintable(kamailio.log()));
    writeIni();
    ORXQtEngine engine(folder());
    QSignalSpy ok(&engine, &ORXQtEngine::sigRegistrationOk);
    QSignalSpy failed(&engine, &ORXQtEngine::sigRegistrationFail);
    const QString contact = QStringLiteral("sip:100@127.0.0.2:5080");

    for (int start = 0; start < 2; ++start) {
        QCOMPARE(engine.init(), 0);
        engine.registerCallback(&recordEvent);
        QTcpSocket channel;
        channel.connectToHost(QHostAddress::LocalHost, quint16(engine.getRemoteSignalPort()));
        QVERIFY(channel.waitForConnected(TestWaits::kEventMs));
        // The engine thread takes the client on its next turn.
        QTest::qWait(300);

        ok.clear();
        QCOMPARE(engine.registerSipAccount(1, false), 0);
        QTRY_COMPARE(ok.count(), 1);
        QCOMPARE(ok.at(0).at(0).toInt(), 1);
        QCOMPARE(failed.count(), 0);
        QTRY_VERIFY(locations().join(' ').contains(contact));

        const QList<CallbackEvent> events = eventsOf(ORX_EVENT_REGISTRATION_OK);
        QCOMPARE(events.size(), start + 1);
        QCOMPARE(events.last().line, 1);
        QVERIFY(events.last().nullText);

        const QByteArray expected =
            RemoteSignalChannel::encodeRecord(RemoteSignalChannel::buildRecord(13, 1, QString()), ChannelKey);
        QTRY_VERIFY(channel.canReadLine() || channel.waitForReadyRead(100));
        QCOMPARE(channel.readLine(), expected);

        // Shutdown takes the registration back.
        QCOMPARE(engine.shutdown(), 0);
        QVERIFY2(!locations().join(' ').contains(contact), qPrintable(locations().join('\n')));
    }
}

void TestEngineSip::wrongPasswordFailsTheRegistration()
{
    SipPeers::Kamailio kamailio(m_dir->path(), RegistrarIp, 5060, Password);
    QVERIFY2(kamailio.start(), qPrintable(kamailio.log()));
    writeIni(QStringLiteral("wrong"));
    ORXQtEngine engine(folder());
    QSignalSpy failed(&engine, &ORXQtEngine::sigRegistrationFail);
    QCOMPARE(engine.init(), 0);
    engine.registerCallback(&recordEvent);
    QCOMPARE(engine.registerSipAccount(1, false), 0);
    QTRY_VERIFY(failed.count() >= 1);
    QCOMPARE(failed.at(0).at(0).toInt(), 1);
    QTRY_VERIFY(!eventsOf(ORX_EVENT_REGISTRATION_FAILED).isEmpty());
    QCOMPARE(eventsOf(ORX_EVENT_REGISTRATION_FAILED).first().line, 1);
    QVERIFY(eventsOf(ORX_EVENT_REGISTRATION_OK).isEmpty());
    QVERIFY(locations().isEmpty());
    QCOMPARE(engine.shutdown(), 0);
}

void TestEngineSip::sameCredentialsAreNotSentToARepeatedChallenge()
{
    SipPeers::Sipp server(m_dir->path(), QStringLiteral("uas_register_rechallenge.xml"), SippIp, 5090);
    QVERIFY(server.start());
    QVERIFY(server.waitListening());
    writeIni(Password, SippIp, 5090);
    ORXQtEngine engine(folder());
    QSignalSpy failed(&engine, &ORXQtEngine::sigRegistrationFail);
    QCOMPARE(engine.init(), 0);
    QCOMPARE(engine.registerSipAccount(1, false), 0);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), 1);
    // The server would answer a third REGISTER with a third challenge.
    QVERIFY2(server.waitPassed(), qPrintable(server.output()));
    QCOMPARE(engine.shutdown(), 0);
}

void TestEngineSip::incomingCallAnsweredThenEndedByThePeer()
{
    writeIni();
    ORXQtEngine engine(folder());
    QSignalSpy incoming(&engine, &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy established(&engine, &ORXQtEngine::sigCallEstablished);
    QSignalSpy finished(&engine, &ORXQtEngine::sigCallFinished);
    QCOMPARE(engine.init(), 0);
    engine.registerCallback(&recordEvent);

    auto sipp = callEngine(QStringLiteral("uac_invite_bye.xml"));
    QVERIFY(sipp->start());
    QTRY_COMPARE(incoming.count(), 1);
    const int line = incoming.at(0).at(0).toInt();
    const QByteArray caller = incoming.at(0).at(1).toByteArray();
    const QByteArray callee = incoming.at(0).at(2).toByteArray();
    QCOMPARE(caller, QByteArray("\"Sipp\" <200@127.0.0.3:5090>"));
    QCOMPARE(callee, QByteArray("<100@127.0.0.2>"));
    QCOMPARE(engine.getNumberOfBusyLines(), 1);
    const QList<CallbackEvent> ringing = eventsOf(ORX_EVENT_INCOMING_CALL);
    QCOMPARE(ringing.size(), 1);
    QCOMPARE(ringing.first().line, line);
    QCOMPARE(ringing.first().text, caller + ' ' + callee);

    QCOMPARE(engine.answerAudioCall(line), 0);
    QTRY_COMPARE(established.count(), 1);
    QCOMPARE(established.at(0).at(0).toInt(), line);
    // The peer hangs up.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), line);
    QVERIFY2(sipp->waitPassed(), qPrintable(sipp->output()));
    QCOMPARE(eventsOf(ORX_EVENT_CALL_FINISHED).size(), 1);
    QTRY_COMPARE(engine.getNumberOfFreeLines(), 10);
    QCOMPARE(engine.shutdown(), 0);
}

// However a caller ends its call, the application hears of the end once, as
// the end of a call it answered (finished) or of one that still rang
// (cancelled), and the line is free for the next call: a BYE that overtakes
// the ACK, an ACK that never comes (the stack ends the call after 32 s), a
// BYE while the call rings.
void TestEngineSip::callEndingInAnyOrderIsReportedOnce_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("timeoutMs");
    // Once the call is up the engine tries to hand it over with a REFER;
    // the far end refuses, and the call is taken back from hold.
    QTest::addColumn<bool>("refusedTransfer");
    // SIPp's own time limit too: the suite's bound, and the engine's 32 s
    // wait for an ACK on top of it.
    const int bound = TestWaits::kEventMs;
    QTest::newRow("BYE after the ACK") << "uac_invite_bye.xml" << true << bound << false;
    QTest::newRow("BYE before the ACK") << "uac_bye_before_ack.xml" << true << bound << false;
    QTest::newRow("no ACK at all") << "uac_no_ack.xml" << true << 32000 + bound << false;
    QTest::newRow("BYE while ringing") << "uac_bye_while_ringing.xml" << false << bound << false;
    QTest::newRow("CANCEL while ringing") << "uac_invite_cancel.xml" << false << bound << false;
    // The far end has forgotten the dialog: it answers the re-INVITE with
    // 481 and never sends a BYE.
    QTest::newRow("call gone after a refused transfer") << "uac_refer_refused_reinvite_481.xml" << true << bound << true;
}

void TestEngineSip::callEndingInAnyOrderIsReportedOnce()
{
    QFETCH(QString, scenario);
    QFETCH(bool, answered);
    QFETCH(int, timeoutMs);
    QFETCH(bool, refusedTransfer);
    writeIni();
    ORXQtEngine engine(folder());
    QSignalSpy incoming(&engine, &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy established(&engine, &ORXQtEngine::sigCallEstablished);
    QSignalSpy finished(&engine, &ORXQtEngine::sigCallFinished);
    QSignalSpy cancelled(&engine, &ORXQtEngine::sigCallCanceled);
    QSignalSpy sipError(&engine, &ORXQtEngine::sigSipError);
    QCOMPARE(engine.init(), 0);
    engine.registerCallback(&recordEvent);

    auto sipp = callEngine(scenario, {{QStringLiteral("answer"), QStringLiteral("603 Declined")}},
                           {QStringLiteral("-timeout"), QString::number(timeoutMs / 1000)});
    QVERIFY(sipp->start());
    QTRY_COMPARE(incoming.count(), 1);
    const int line = incoming.at(0).at(0).toInt();
    if (answered)
        QCOMPARE(engine.answerAudioCall(line), 0);
    if (refusedTransfer) {
        QTRY_COMPARE(established.count(), 1);
        QCOMPARE(engine.redirectEstablishedCallToSipAddress(line, QStringLiteral("sip:202@127.0.0.3:5090")), 0);
        QTRY_COMPARE(sipError.count(), 1);
        QCOMPARE(sipError.at(0).at(1).toInt(), 603);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(engine.setLineOnHoldStatus(line, FULL_DUPLEX), 0);
    }
    QVERIFY2(sipp->waitPassed(timeoutMs), qPrintable(sipp->output().left(3000)));
    QTRY_COMPARE(finished.count() + cancelled.count(), 1);
    QTRY_COMPARE(engine.getNumberOfFreeLines(), 10);
    // Nothing more comes for the ended call.
    QTest::qWait(300);
    QSignalSpy &ended = answered ? finished : cancelled;
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toInt(), line);
    QCOMPARE(finished.count() + cancelled.count(), 1);
    const int event = answered ? ORX_EVENT_CALL_FINISHED : ORX_EVENT_CALL_CANCELED;
    QCOMPARE(eventsOf(event).size(), 1);
    QCOMPARE(eventsOf(event).first().line, line);
    QCOMPARE(eventsOf(ORX_EVENT_CALL_FINISHED).size() + eventsOf(ORX_EVENT_CALL_CANCELED).size(), 1);
    QCOMPARE(engine.shutdown(), 0);
}

// A caller that never acknowledges the answer. The user may put the call
// on hold and then end it: the window's wrapper ends it as it starts, so
// the engine only hears of the hold. The hold waits for the ACK (a
// re-INVITE crossing our 200 was refused, and that refusal taken for the
// refusal of a call placed here: the call's end then went untold, and the
// wrapper's mark ended the next call on the line). The stack ends the call
// when no ACK has come in 32 s; its end is told once, the line is free, and
// the next call on that line rings, is answered and stays up.
void TestEngineSip::callNeverAcknowledgedLeavesItsLineToTheNextCall_data()
{
    QTest::addColumn<bool>("hold");
    QTest::newRow("left") << false;
    QTest::newRow("held") << true;
}

void TestEngineSip::callNeverAcknowledgedLeavesItsLineToTheNextCall()
{
    QFETCH(bool, hold);
    writeIni();
    ORXQtEngine engine(folder());
    QSignalSpy incoming(&engine, &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy established(&engine, &ORXQtEngine::sigCallEstablished);
    QSignalSpy finished(&engine, &ORXQtEngine::sigCallFinished);
    QSignalSpy refused(&engine, &ORXQtEngine::sigCallRefused);
    QSignalSpy sipError(&engine, &ORXQtEngine::sigSipError);
    QCOMPARE(engine.init(), 0);

    // The stack repeats its 200 to a caller that never ACKs for 32 s, even
    // after the call is over: that caller has a port no other SIPp uses.
    const int bound = 32000 + TestWaits::kEventMs;
    auto silent = callEngine(QStringLiteral("uac_no_ack.xml"), {},
                             {QStringLiteral("-timeout"), QString::number(bound / 1000)}, 5094);
    QVERIFY(silent->start());
    QTRY_COMPARE(incoming.count(), 1);
    const int line = incoming.at(0).at(0).toInt();
    QCOMPARE(engine.answerAudioCall(line), 0);
    if (hold)
        QCOMPARE(engine.setLineOnHoldStatus(line, ON_HOLD), 0);
    QVERIFY2(silent->waitPassed(bound), qPrintable(silent->output().left(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestWaits::kEventMs);
    QCOMPARE(finished.at(0).at(0).toInt(), line);
    QTRY_COMPARE(engine.getNumberOfFreeLines(), 10);
    QCOMPARE(established.count(), 0);
    QCOMPARE(refused.count(), 0);
    QCOMPARE(sipError.count(), 0);

    auto next = callEngine(QStringLiteral("uac_invite_wait_bye.xml"));
    QVERIFY(next->start());
    QTRY_COMPARE(incoming.count(), 2);
    QCOMPARE(incoming.at(1).at(0).toInt(), line);
    QCOMPARE(engine.answerAudioCall(line), 0);
    QTRY_COMPARE(established.count(), 1);
    QCOMPARE(established.at(0).at(0).toInt(), line);
    QTest::qWait(1000);
    QCOMPARE(engine.getLineOnHoldStatus(line), int(FULL_DUPLEX));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(refused.count(), 0);
    QCOMPARE(sipError.count(), 0);
    QCOMPARE(engine.stopEstablishedAudioCall(line), 0);
    QVERIFY2(next->waitPassed(), qPrintable(next->output()));
    QTRY_COMPARE(engine.getNumberOfFreeLines(), 10);
    QCOMPARE(engine.shutdown(), 0);
}

void TestEngineSip::dtmfByInfo_data()
{
    QTest::addColumn<QString>("body");
    // The digit reported, or nothing.
    QTest::addColumn<QString>("digit");
    QTest::newRow("signal line") << "Signal=5" << "5";
    QTest::newRow("signal star") << "Signal=*" << "*";
    QTest::newRow("event code with blanks") << " 11 " << "#";
    QTest::newRow("event code 0") << "0" << "0";
    QTest::newRow("event code 16") << "16" << "R";
    QTest::newRow("event code 17") << "17" << QString();
    QTest::newRow("word") << "five" << QString();
    QTest::newRow("negative") << "-3" << QString();
}

void TestEngineSip::dtmfByInfo()
{
    QFETCH(QString, body);
    QFETCH(QString, digit);
    writeIni();
    ORXQtEngine engine(folder());
    QSignalSpy incoming(&engine, &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy dtmf(&engine, &ORXQtEngine::sigRecvdDTMF);
    QSignalSpy finished(&engine, &ORXQtEngine::sigCallFinished);
    QCOMPARE(engine.init(), 0);
    engine.registerCallback(&recordEvent);

    QCOMPARE(engine.enableSipMethod(QStringLiteral("INFO")), 0);
    auto sipp = callEngine(QStringLiteral("uac_invite_dtmf_info.xml"), {{QStringLiteral("body"), body}});
    QVERIFY(sipp->start());
    QTRY_COMPARE(incoming.count(), 1);
    const int line = incoming.at(0).at(0).toInt();
    QCOMPARE(engine.answerAudioCall(line), 0);
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY2(sipp->waitPassed(), qPrintable(sipp->output()));

    if (digit.isEmpty()) {
        QCOMPARE(dtmf.count(), 0);
        QVERIFY(eventsOf(ORX_EVENT_DTMF_RECEIVED).isEmpty());
    } else {
        QCOMPARE(dtmf.count(), 1);
        QCOMPARE(dtmf.at(0).at(0).toInt(), line);
        QCOMPARE(QString(QChar::fromLatin1(dtmf.at(0).at(1).value<char>())), digit);
        const QList<CallbackEvent> events = eventsOf(ORX_EVENT_DTMF_RECEIVED);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().line, line);
        QCOMPARE(QString::fromLatin1(events.first().text), digit);
    }
    QCOMPARE(engine.shutdown(), 0);
}

void TestEngineSip::sdpWithNonAsciiTransportIsRefused()
{
    writeIni();
    ORXQtEngine engine(folder());
    QSignalSpy incoming(&engine, &ORXQtEngine::sigIncomingAudioCall);
    QCOMPARE(engine.init(), 0);

    auto sipp = callEngine(QStringLiteral("uac_invite_bad_transport.xml"),
                           {{QStringLiteral("final"), QStringLiteral("488")}});
    QVERIFY(sipp->start());
    // No media to agree on: the call is refused before it rings.
    QVERIFY2(sipp->waitPassed(30000), qPrintable(sipp->output()));
    QTRY_COMPARE_WITH_TIMEOUT(engine.getNumberOfFreeLines(), 10, 30000);
    QCOMPARE(incoming.count(), 0);
    QCOMPARE(engine.shutdown(), 0);
}

void TestEngineSip::shutdownWithASilentRegistrarIsBounded()
{
    // A registrar that takes every request and never answers: the
    // un-REGISTER of the shutdown would be retransmitted until the
    // transaction's 32 s timer, and a user quitting would wait that long.
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress(SippIp), 5091));
    writeIni(Password, SippIp, 5091);
    ORXQtEngine engine(folder());
    QCOMPARE(engine.init(), 0);
    QCOMPARE(engine.registerSipAccount(1, false), 0);
    QTRY_VERIFY(silent.hasPendingDatagrams());

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(engine.shutdown(), 0);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

    // The stack is gone for good: a new start binds the same port again.
    QCOMPARE(engine.init(), 0);
    QCOMPARE(engine.shutdown(), 0);
}

int main(int argc, char **argv)
{
    if (!SipPeers::enterPrivateNetwork({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}))
        return 1;
    QCoreApplication app(argc, argv);
    TestEngineSip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_enginesip.moc"
