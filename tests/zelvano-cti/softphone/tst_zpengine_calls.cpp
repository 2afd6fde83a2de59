// Softphone call control through the wrapper against the real engine, with
// kamailio as registrar and baresip and SIPp as the other side, in a network
// namespace of the test's own with a PulseAudio null sink as sound card.
#include "baresipcontrol.h"
#include "orxqtengine.h"
#include "sippeers.h"
#include "softphonecase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace SoftphoneTestBed;

namespace {

// What was added to a log file since an earlier size of it.
class LogTail
{
public:
    explicit LogTail(const QString &path)
        : m_path(path)
        , m_from(QFile(path).size())
    {
    }
    QStringList lines() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_from))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString m_path;
    qint64 m_from;
};

// The threads and the open descriptors of this process.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

int descriptorCount()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// What the engine wrote to its log at warning or critical level between the
// object's making and the reading. The engine writes its log from a thread
// of its own, once a second: a line of the engine's own (a request it
// refuses) marks each end, and both wait for their mark.
class EngineWarnings
{
public:
    EngineWarnings(ORXQtEngine *engine, const QString &dir)
        : m_engine(engine)
        , m_path(dir + QStringLiteral("/orxlog-1.txt"))
    {
        m_from = mark(0);
    }
    QString lines() const
    {
        const qint64 to = m_from < 0 ? -1 : mark(m_from);
        if (to < 0)
            return QStringLiteral("no mark in the engine's log");
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_from))
            return QStringLiteral("the engine's log cannot be read");
        const QStringList all =
            QString::fromUtf8(file.read(to - m_from)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return (all.filter(QStringLiteral("[WARNING]")) + all.filter(QStringLiteral("[CRITICAL]")))
            .join(QLatin1Char('\n'));
    }

private:
    // The end of the mark's line in the log, -1 when it did not come.
    qint64 mark(qint64 from) const
    {
        static int marks = 0;
        const int id = -1000 - ++marks;
        m_engine->disconnectDevices(id, id);
        const QByteArray text = QStringLiteral("Disconnecting input device %1 from output device %1\n").arg(id).toUtf8();
        qint64 end = -1;
        const bool found = QTest::qWaitFor(
            [&]() {
                QFile file(m_path);
                if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
                    return false;
                const QByteArray tail = file.readAll();
                const int at = tail.indexOf(text);
                if (at >= 0)
                    end = from + at + text.size();
                return at >= 0;
            }, TestWaits::kEventMs);
        return found ? end : -1;
    }

    ORXQtEngine *m_engine;
    QString m_path;
    qint64 m_from = -1;
};

} // namespace

class TestZPEngineCalls : public SoftphoneCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void incomingRingsIsAnsweredHeldResumedAndHungUp();
    void hungUpByThePeer();
    void hungUpBeforeTheStartIsReported();
    void hungUpBeforeTheAnswerIsAcknowledged_data();
    void hungUpBeforeTheAnswerIsAcknowledged();
    void markOfACallThatNeverStartedIsNotTheNextCalls();
    void heldLineHungUpBeforeOrAfterTheActiveOne_data();
    void heldLineHungUpBeforeOrAfterTheActiveOne();
    void holdAnsweredRightBeforeTheFarEndHangsUp_data();
    void holdAnsweredRightBeforeTheFarEndHangsUp();
    void dtmfSequenceReachesThePeer();
    void pbxFeaturesAsDtmf();
    void transferOfAnEstablishedCallByRefer();
    void transferOfARingingCallBy302();
    void ordinaryEndsAreNoErrors_data();
    void ordinaryEndsAreNoErrors();
    void earlyMediaThatFailsFreesItsLine_data();
    void earlyMediaThatFailsFreesItsLine();
    void earlyMediaReportedLateIsNotHeard_data();
    void earlyMediaReportedLateIsNotHeard();
    void hungUpWhenTheEarlyMediaCallHasJustEnded();

private:
    // An announcement of a second (8,000 mu-law samples of silence) for a
    // far end's early media: its file, empty when it could not be written.
    QString writeAnnouncement() const;
    // The far end of an early-media scenario: SIPp streams the announcement
    // to the engine's call.
    void playsTheAnnouncement(SipPeers::Sipp &callee, const QString &stream) const;
};

void TestZPEngineCalls::initTestCase()
{
    QVERIFY(writeTones());
    QVERIFY2(startAll(), qPrintable(reason()));
}

void TestZPEngineCalls::cleanupTestCase()
{
    stopAll();
}

void TestZPEngineCalls::init()
{
    QVERIFY2(m_bed->startBaresip(false), qPrintable(reason()));
}

void TestZPEngineCalls::cleanup()
{
    QVERIFY(settle());
}

void TestZPEngineCalls::incomingRingsIsAnsweredHeldResumedAndHungUp()
{
    const EngineWarnings warnings(m_engine->engine(), m_bed->dir());
    const int line = callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    // The main window rings for the call.
    QVERIFY(m_engine->startRinging(line));
    QVERIFY(tonePlaysOn(QStringLiteral("ringing.wav"), m_engine->ringDeviceId()));

    QCOMPARE(m_engine->answerAudioCall(line), 0);
    QVERIFY(!tonePlaysOn(QStringLiteral("ringing.wav"), m_engine->ringDeviceId()));
    QTRY_COMPARE(m_established->count(), 1);
    QCOMPARE(m_established->at(0).at(0).toInt(), line);
    QCOMPARE(m_engine->micLine(), line);
    QCOMPARE(m_engine->speakerLine(), line);
    QCOMPARE(m_engine->currentLine(), line);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 1);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 1);
    QVERIFY(m_engine->isLineActive(line));

    QSignalSpy held(m_engine.get(), &ZPEngine::sigOnHoldOk);
    QVERIFY(m_engine->holdCall(line, false) >= 0);
    QVERIFY(held.wait(TestWaits::kEventMs));
    QCOMPARE(held.at(0), (QVariantList{qulonglong(line), false}));
    QVERIFY(!m_engine->isLineActive(line));
    QCOMPARE(m_engine->engine()->isIncomingAudioLinePaused(line), 1);
    QCOMPARE(m_engine->engine()->isOutgoingAudioLinePaused(line), 1);

    QVERIFY(m_engine->holdCall(line, true) >= 0);
    QVERIFY(held.wait(TestWaits::kEventMs));
    QCOMPARE(held.at(1), (QVariantList{qulonglong(line), true}));
    QVERIFY(m_engine->isLineActive(line));
    QCOMPARE(m_engine->engine()->isIncomingAudioLinePaused(line), 0);
    QCOMPARE(m_engine->engine()->isOutgoingAudioLinePaused(line), 0);

    QSignalSpy duration(m_engine.get(), &ZPEngine::sigCallDuration);
    m_engine->requestCallDuration(line);
    QCOMPARE(duration.count(), 1);
    QCOMPARE(duration.at(0).at(0).toInt(), line);
    QVERIFY(duration.at(0).at(1).toInt() >= 0);

    m_engine->hangupAudioCall(line);
    QVERIFY2(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(), qPrintable(reason()));
    QCOMPARE(m_engine->micLine(), -1);
    QCOMPARE(m_engine->speakerLine(), -1);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
    // Each step was an ordinary one: nothing for the engine to warn about.
    QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines()));
}

void TestZPEngineCalls::hungUpByThePeer()
{
    const int line = establishedCallFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    QVERIFY(m_bed->control()->command(QStringLiteral("hangup")));
    QTRY_COMPARE(m_terminated->count(), 1);
    QCOMPARE(m_terminated->at(0).at(0).toInt(), line);
    QCOMPARE(m_engine->micLine(), -1);
    QCOMPARE(m_engine->speakerLine(), -1);
    QCOMPARE(m_engine->currentLine(), -1);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
}

// The user hangs up a call that the engine has in conversation before the
// engine's report of its start has reached the wrapper (the reports cross
// from the engine's thread): the late report routes nothing to the ended
// call, and its line is free again for the next call.
void TestZPEngineCalls::hungUpBeforeTheStartIsReported()
{
    const int line = callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    // The engine's thread takes baresip's ACK while this thread handles no
    // event: the report of the call's start stays queued meanwhile.
    QElapsedTimer clock;
    clock.start();
    while (!m_engine->isLineActive(line) && clock.elapsed() < TestWaits::kEventMs)
        QThread::msleep(2);
    QVERIFY(m_engine->isLineActive(line));
    QCOMPARE(m_established->count(), 0);
    m_engine->hangupAudioCall(line);

    QVERIFY2(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(), qPrintable(reason()));
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
    QCOMPARE(m_established->count(), 0);
    QCOMPARE(m_engine->micLine(), -1);
    QCOMPARE(m_engine->speakerLine(), -1);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
}

// The user hangs up a call just answered, before the engine has handled the
// caller's acknowledgement of the answer. The call can no longer be
// cancelled: it ends with a BYE once the caller has acknowledged the answer
// (the ACK at once, or late), or, from a caller whose ACK never comes before
// a BYE, with the stack's own BYE when it gives up waiting for the ACK
// (32 s). Each time the line is free again and was never routed. (A CANCEL
// went instead: the stack refused it, took the ACK that came next as the
// start of a call and kept it up, while the engine gave the line back to
// the pool; a late ACK met a BYE sent before it.)
void TestZPEngineCalls::hungUpBeforeTheAnswerIsAcknowledged_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("ackDelayMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("ACK at once") << "uac_invite_wait_bye.xml" << 0 << TestWaits::kEventMs;
    QTest::newRow("ACK late") << "uac_late_ack_wait_bye.xml" << 1500 << TestWaits::kEventMs;
    // The scenario takes the engine's repeated 200 OK wherever it arrives
    // (an answer repeated until the ACK comes) and nothing else unexpected.
    QTest::newRow("no ACK before a BYE") << "uac_invite_bye_before_ack.xml" << 0 << 32000 + TestWaits::kEventMs;
}

void TestZPEngineCalls::hungUpBeforeTheAnswerIsAcknowledged()
{
    QFETCH(QString, scenario);
    QFETCH(int, ackDelayMs);
    QFETCH(int, timeoutMs);
    SipPeers::Sipp caller(m_bed->dir(), scenario, QLatin1String(kSippIp), 5090);
    caller.setValue(QStringLiteral("ack_delay"), QString::number(ackDelayMs));
    caller.setArguments({QStringLiteral("-s"), QStringLiteral("100"), QLatin1String(kEngineIp) + QStringLiteral(":5080"),
                         QStringLiteral("-timeout"), QString::number(timeoutMs / 1000)});
    QVERIFY(caller.start());
    QTRY_COMPARE(m_incoming->count(), 1);
    const int line = static_cast<int>(m_incoming->at(0).at(0).toULongLong());
    // Both in one turn of this thread: the engine's thread takes the
    // caller's ACK after the hang-up.
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    m_engine->hangupAudioCall(line);

    QVERIFY2(caller.waitPassed(timeoutMs), qPrintable(caller.output()));
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
    QCOMPARE(m_established->count(), 0);
    QCOMPARE(m_engine->micLine(), -1);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
}

// A call answered and hung up before its caller acknowledged the answer is
// marked to end as it starts. The caller never acknowledges it, and the end
// of the call is not reported to the wrapper (the report is kept from it
// here: the engine's thread gives none for a call whose start it never
// reported in some of the ways such a call ends). The next call on the same
// line is answered, starts and stays up: the mark was not that call's.
// (It was ended as it started, ACK and BYE in the same millisecond.)
void TestZPEngineCalls::markOfACallThatNeverStartedIsNotTheNextCalls()
{
    // The engine repeats its 200 for 32 s to this caller: a port of its own.
    const int noAckMs = 32000 + TestWaits::kEventMs;
    SipPeers::Sipp caller(m_bed->dir(), QStringLiteral("uac_no_ack.xml"), QLatin1String(kSippIp), 5096);
    caller.setArguments({QStringLiteral("-s"), QStringLiteral("100"), QLatin1String(kEngineIp) + QStringLiteral(":5080"),
                         QStringLiteral("-timeout"), QString::number(noAckMs / 1000)});
    QVERIFY(caller.start());
    QTRY_COMPARE_WITH_TIMEOUT(m_incoming->count(), 1, TestWaits::kEventMs);
    const int line = static_cast<int>(m_incoming->at(0).at(0).toULongLong());
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    m_engine->hangupAudioCall(line);
    QVERIFY(QObject::disconnect(m_engine->engine(), SIGNAL(sigCallFinished(int)), m_engine.get(), nullptr));
    const bool passed = caller.waitPassed(noAckMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->getNumberOfFreeLines(), 10, TestWaits::kEventMs);
    QCoreApplication::sendPostedEvents();
    QVERIFY(QObject::connect(m_engine->engine(), SIGNAL(sigCallFinished(int)), m_engine.get(),
                             SLOT(callTerminated(int))));
    QVERIFY2(passed, qPrintable(caller.output()));
    QCOMPARE(m_established->count(), 0);

    SipPeers::Sipp next(m_bed->dir(), QStringLiteral("uac_invite_wait_bye.xml"), QLatin1String(kSippIp), 5091);
    next.setArguments({QStringLiteral("-s"), QStringLiteral("100"), QLatin1String(kEngineIp) + QStringLiteral(":5080")});
    QVERIFY(next.start());
    QTRY_COMPARE_WITH_TIMEOUT(m_incoming->count(), 2, TestWaits::kEventMs);
    QCOMPARE(static_cast<int>(m_incoming->at(1).at(0).toULongLong()), line);
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_established->count(), 1, TestWaits::kEventMs);
    QCOMPARE(m_established->at(0).at(0).toInt(), line);
    QVERIFY(m_engine->isLineActive(line));
    QCOMPARE(m_engine->micLine(), line);
    // Nothing ends it on its own: the caller is still in the call.
    QTest::qWait(500);
    QVERIFY2(next.isRunning(), qPrintable(next.output()));
    QVERIFY(m_engine->isLineActive(line));
    m_engine->hangupAudioCall(line);
    QVERIFY2(next.waitPassed(), qPrintable(next.output()));
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->getNumberOfFreeLines(), 10, TestWaits::kEventMs);
}

// Two calls, the first held: each hang-up ends its own call at the peer
// and frees its line, whichever order they come in. Once the active call
// is gone no line is routed to the sound devices any more, and the held
// call must still be ended as the established call it is.
void TestZPEngineCalls::heldLineHungUpBeforeOrAfterTheActiveOne_data()
{
    QTest::addColumn<bool>("heldFirst");
    QTest::newRow("active call first") << false;
    QTest::newRow("held call first") << true;
}

void TestZPEngineCalls::heldLineHungUpBeforeOrAfterTheActiveOne()
{
    QFETCH(bool, heldFirst);
    const int held = establishedCallFromBaresip();
    QVERIFY2(held >= 0, qPrintable(reason()));
    QSignalSpy holds(m_engine.get(), &ZPEngine::sigOnHoldOk);
    QVERIFY(m_engine->holdCall(held, false) >= 0);
    QVERIFY(holds.wait(TestWaits::kEventMs));
    const int active = establishedCallFromBaresip();
    QVERIFY2(active >= 0 && active != held, qPrintable(reason()));
    QCOMPARE(m_engine->micLine(), active);
    QVERIFY(!m_engine->isLineActive(held));
    QCOMPARE(m_engine->getNumberOfFreeLines(), 8);

    const int first = heldFirst ? held : active;
    const int second = heldFirst ? active : held;
    const int errorsBefore = m_errors->count();
    m_engine->hangupAudioCall(first);
    QVERIFY2(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 1).isEmpty(),
             qPrintable(reason()));
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 9);
    m_engine->hangupAudioCall(second);
    QVERIFY2(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(reason()));
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
    QCOMPARE(m_errors->count(), errorsBefore);
    QCOMPARE(m_engine->micLine(), -1);
    QCOMPARE(m_engine->speakerLine(), -1);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
}

void TestZPEngineCalls::holdAnsweredRightBeforeTheFarEndHangsUp_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("accepted") << "uas_hold_bye.xml";
    QTest::newRow("refused") << "uas_hold_refused_bye.xml";
}

// The far end accepts (or refuses) the hold and hangs up at once: both
// happen in the engine's thread before the wrapper takes the hold's report,
// which finds the call gone. That is the call's end, told by its own
// report, and no failed hold (the window showed its "onhold" error box for
// it).
void TestZPEngineCalls::holdAnsweredRightBeforeTheFarEndHangsUp()
{
    QFETCH(QString, scenario);
    SipPeers::Sipp callee(m_bed->dir(), scenario, QLatin1String(kSippIp), 5090);
    QVERIFY(callee.start());
    QVERIFY(callee.waitListening());
    QSignalSpy holds(m_engine.get(), &ZPEngine::sigOnHoldOk);
    QSignalSpy failures(m_engine.get(), &ZPEngine::sigOnHoldFailed);
    const int line = m_engine->startAudioCall(QStringLiteral("300@%1:5090").arg(QLatin1String(kSippIp)));
    QVERIFY(line >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_established->count(), 1, TestWaits::kEventMs);
    QVERIFY(m_engine->holdCall(line, false) >= 0);
    // This thread handles no event until the engine's thread has taken
    // the hold's answer and the far end's BYE.
    QElapsedTimer clock;
    clock.start();
    while (m_engine->engine()->getLineOnHoldStatus(line) >= 0 && clock.elapsed() < TestWaits::kEventMs)
        QThread::msleep(2);
    QVERIFY(m_engine->engine()->getLineOnHoldStatus(line) < 0);

    QVERIFY2(callee.waitPassed(), qPrintable(callee.output()));
    QTRY_COMPARE(m_terminated->count(), 1);
    QCOMPARE(m_terminated->at(0).at(0).toInt(), line);
    QCOMPARE(failures.count(), 0);
    QCOMPARE(holds.count(), 0);
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
}

void TestZPEngineCalls::dtmfSequenceReachesThePeer()
{
    const int line = establishedCallFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    // Digits go as telephone events in the RTP stream.
    QCOMPARE(m_engine->processDtmfSequence(line, QStringLiteral("5#")), 0);
    const QJsonObject first = m_bed->control()->waitEvent(QStringLiteral("CALL_DTMF_START"), TestWaits::kEventMs, 1);
    const QJsonObject second = m_bed->control()->waitEvent(QStringLiteral("CALL_DTMF_START"), TestWaits::kEventMs, 2);
    QCOMPARE(first.value(QStringLiteral("param")).toString(), QStringLiteral("5"));
    QCOMPARE(second.value(QStringLiteral("param")).toString(), QStringLiteral("#"));
    // A digit on a line without a call fails and ends the sequence there.
    QVERIFY(m_engine->processDtmfSequence(99, QStringLiteral("12")) < 0);
    QCOMPARE(m_engine->processDtmfSequence(line, QString()), 0);
    m_engine->hangupAudioCall(line);
    QVERIFY(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty());
}

// Transfer and park are PBX features asked for with DTMF on the call.
void TestZPEngineCalls::pbxFeaturesAsDtmf()
{
    const int line = establishedCallFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    QCOMPARE(m_engine->unattendedTransferEstablishedCall(line, QString()), -1);
    QCOMPARE(m_engine->unattendedTransferEstablishedCall(line, QStringLiteral("2")), 0);
    m_engine->parkCall(line);
    // baresip reports a digit again when its events reach it late (a loaded
    // machine): repeats of one digit count once.
    const auto collapsed = [](const QString &digits) {
        QString once;
        for (const QChar digit : digits) {
            if (once.isEmpty() || once.back() != digit)
                once += digit;
        }
        return once;
    };
    const QString expected = collapsed(QStringLiteral("#42##8"));
    QString heard;
    for (int i = 1; collapsed(heard) != expected && i <= 12; ++i) {
        const QJsonObject digit =
            m_bed->control()->waitEvent(QStringLiteral("CALL_DTMF_START"), TestWaits::kEventMs, i);
        QVERIFY2(!digit.isEmpty(), qPrintable(heard + QLatin1Char('\n') + reason()));
        heard += digit.value(QStringLiteral("param")).toString();
    }
    QCOMPARE(collapsed(heard), expected);
    m_engine->hangupAudioCall(line);
    QVERIFY(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty());
}

// The wrapper hands baresip's call over to user 300 (SIPp behind kamailio).
void TestZPEngineCalls::transferOfAnEstablishedCallByRefer()
{
    SipPeers::Sipp target(m_bed->dir(), QStringLiteral("uas_answer.xml"), QLatin1String(kSippIp), 5090);
    QVERIFY(target.start());
    QVERIFY(target.waitListening());
    const int line = establishedCallFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));

    QCOMPARE(m_engine->transferEstablishedCall(line, QString()), -1);
    QCOMPARE(m_engine->transferEstablishedCall(line, QStringLiteral("300")), 0);
    // The call ends once baresip has accepted the transfer.
    QTRY_COMPARE(m_terminated->count(), 1);
    QCOMPARE(m_terminated->at(0).at(0).toInt(), line);
    QVERIFY2(!m_bed->control()->waitEvent(QStringLiteral("CALL_ESTABLISHED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(reason()));
    // The call is handed over: nothing more is asked of the wrapper, and
    // the engine's own leg ends (baresip's first call closes) and leaves
    // the sound devices.
    QVERIFY2(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(), qPrintable(reason()));
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
    QTRY_COMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
    QVERIFY(m_bed->control()->command(QStringLiteral("hangup")));
    QVERIFY2(target.waitPassed(), qPrintable(target.output()));
}

// SIPp calls the wrapper directly and expects the 302 that deflects it.
void TestZPEngineCalls::transferOfARingingCallBy302()
{
    SipPeers::Sipp caller(m_bed->dir(), QStringLiteral("uac_invite_refused.xml"), QLatin1String(kSippIp), 5090);
    caller.setValue(QStringLiteral("status"), QStringLiteral("302"));
    caller.setArguments({QStringLiteral("-s"), QStringLiteral("100"), QLatin1String(kEngineIp) + QStringLiteral(":5080")});
    QVERIFY(caller.start());
    QTRY_VERIFY(!m_incoming->isEmpty());
    const int line = static_cast<int>(m_incoming->at(0).at(0).toULongLong());
    QCOMPARE(m_engine->transferIncomingCall(line, QString()), -1);
    QCOMPARE(m_engine->transferIncomingCall(line, QStringLiteral("300")), 0);
    QVERIFY2(caller.waitPassed(), qPrintable(caller.output()));
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
}

// A call that ends in an ordinary way (refused here, cancelled by the
// caller, refused by the other side, turned away by do-not-disturb) is
// reported with its SIP status, and the main window then hangs it up: there
// is nothing left to end, and that is no error for the program's log nor a
// critical line for the engine's.
void TestZPEngineCalls::ordinaryEndsAreNoErrors_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("status");
    QTest::newRow("refused here") << QStringLiteral("refuse") << 486;
    QTest::newRow("cancelled by the caller") << QStringLiteral("cancel") << 487;
    QTest::newRow("unknown number") << QStringLiteral("unknown") << 404;
    QTest::newRow("do not disturb") << QStringLiteral("dnd") << 486;
}

void TestZPEngineCalls::ordinaryEndsAreNoErrors()
{
    QFETCH(QString, how);
    QFETCH(int, status);
    const LogTail program(QDir::homePath() + QStringLiteral("/ZCti/zphoneLog.txt"));
    const LogTail engine(m_bed->dir() + QStringLiteral("/orxlog-1.txt"));
    const EngineWarnings warnings(m_engine->engine(), m_bed->dir());
    QSignalSpy errors(m_engine.get(), &ZPEngine::sigSipErrorReceived);
    connect(m_engine.get(), &ZPEngine::sigSipErrorReceived, m_engine.get(),
            [this](int line) { m_engine->hangupAudioCall(line); });

    if (how == QLatin1String("unknown")) {
        QVERIFY(m_engine->startAudioCall(QStringLiteral("999")) >= 0);
    } else if (how == QLatin1String("dnd")) {
        QCOMPARE(m_engine->enableDoNotDisturb(true), 0);
        QVERIFY(m_bed->control()->command(QStringLiteral("dial"),
                                          QStringLiteral("sip:100@%1").arg(QLatin1String(kRegistrarIp))));
    } else {
        const int line = callFromBaresip();
        QVERIFY2(line >= 0, qPrintable(reason()));
        if (how == QLatin1String("refuse"))
            QCOMPARE(m_engine->refuseAudioCall(line), 0);
        else
            QVERIFY(m_bed->control()->command(QStringLiteral("hangup")));
    }
    // (A report of the test before may come first.)
    auto reported = [&]() {
        for (const QList<QVariant> &error : qAsConst(errors)) {
            if (error.at(1).toInt() == status)
                return true;
        }
        return false;
    };
    QTRY_VERIFY2(reported(), qPrintable(reason()));
    m_engine->enableDoNotDisturb(false);
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
    disconnect(m_engine.get(), &ZPEngine::sigSipErrorReceived, m_engine.get(), nullptr);

    const QStringList programErrors = program.lines().filter(QStringLiteral("] [10] ["));
    QVERIFY2(programErrors.isEmpty(), qPrintable(programErrors.join(QLatin1Char('\n'))));
    const QStringList critical = engine.lines().filter(QStringLiteral("[CRITICAL]"));
    QVERIFY2(critical.isEmpty(), qPrintable(critical.join(QLatin1Char('\n'))));
    QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines()));

    // A hang-up that does fail is still told.
    const LogTail later(QDir::homePath() + QStringLiteral("/ZCti/zphoneLog.txt"));
    m_engine->hangupAudioCall(99);
    QCOMPARE(later.lines().filter(QStringLiteral("] [10] [")).filter(QStringLiteral("cancel a call from line 99")).size(),
             1);
}

// The far end answers the call with early media (183 with SDP and an
// announcement in RTP) and then refuses it, or the user hangs up while
// hearing it (CANCEL, 487). Each way, the call's line, its media, its
// threads and its sockets are let go: after five such calls every line is
// free, no line plays on the speaker, the threads and descriptors are those
// of before, and the busy tone still finds room on the speaker.
void TestZPEngineCalls::earlyMediaThatFailsFreesItsLine_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("refused with 486") << QStringLiteral("uas_early_media_refuse.xml");
    QTest::newRow("hung up while heard") << QStringLiteral("uas_early_media_cancel.xml");
}

void TestZPEngineCalls::earlyMediaThatFailsFreesItsLine()
{
    QFETCH(QString, scenario);
    const bool refused = scenario.contains(QLatin1String("refuse"));
    const QString stream = writeAnnouncement();
    QVERIFY(!stream.isEmpty());
    // The main window hangs up on the call's error report.
    QSignalSpy errors(m_engine.get(), &ZPEngine::sigSipErrorReceived);
    connect(m_engine.get(), &ZPEngine::sigSipErrorReceived, m_engine.get(),
            [this](int line) { m_engine->hangupAudioCall(line); });
    const int threads = threadCount();
    const int descriptors = descriptorCount();
    const LogTail program(QDir::homePath() + QStringLiteral("/ZCti/zphoneLog.txt"));
    const EngineWarnings warnings(m_engine->engine(), m_bed->dir());

    QSignalSpy progress(m_engine->engine(), &ORXQtEngine::sigSessionProgress);
    for (int call = 0; call < 5; ++call) {
        SipPeers::Sipp callee(m_bed->dir(), scenario, QLatin1String(kSippIp), 5090);
        playsTheAnnouncement(callee, stream);
        callee.setValue(QStringLiteral("status"), QStringLiteral("486"));
        callee.setValue(QStringLiteral("delay"), QStringLiteral("1000"));
        QVERIFY(callee.start());
        QVERIFY2(callee.waitListening(30000), qPrintable(callee.output()));
        // Straight to the far end: the registrar's own answer to a CANCEL
        // ("canceling") is not the far end's.
        const int progressBefore = progress.count();
        const int line = m_engine->startAudioCall(QStringLiteral("300@%1:5090").arg(QLatin1String(kSippIp)));
        QVERIFY(line >= 0);
        // The announcement is heard. The refusal follows it by a second,
        // which on a busy machine can be handled in the same turn as the
        // announcement's start: only its start is waited for there.
        if (refused) {
            QTRY_VERIFY2_WITH_TIMEOUT(progress.count() > progressBefore, qPrintable(callee.output()), 30000);
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()) == 1,
                                      qPrintable(callee.output()), 30000);
            m_engine->hangupAudioCall(line);
        }
        QVERIFY2(callee.waitPassed(30000), qPrintable(callee.output()));
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->getNumberOfFreeLines(), 10, 30000);
        QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->currentLine(), -1, 30000);
        QCOMPARE(m_engine->speakerLine(), -1);
        // The line is free before its call's error report is handled here;
        // the next call takes the same line, and the report, handled late,
        // would hang that call up.
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), call + 1, 30000);
        QCOMPARE(errors.last().at(0).toInt(), line);
        QCOMPARE(errors.last().at(1).toInt(), refused ? 486 : 487);
    }
    disconnect(m_engine.get(), &ZPEngine::sigSipErrorReceived, m_engine.get(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= threads, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(descriptorCount() <= descriptors, 30000);

    // Ordinary ends: no error in the program's log, no warning in the engine's.
    const QStringList programErrors = program.lines().filter(QStringLiteral("] [10] ["));
    QVERIFY2(programErrors.isEmpty(), qPrintable(programErrors.join(QLatin1Char('\n'))));
    QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines()));

    QVERIFY(m_engine->startBusyTone(0));
    QVERIFY(tonePlaysOn(QStringLiteral("busyTone.wav"), m_engine->speakerDeviceId()));
    m_engine->stopBusyTone();
    QVERIFY(!tonePlaysOn(QStringLiteral("busyTone.wav"), m_engine->speakerDeviceId()));
}

// The engine reports a call's early media from its own thread; on a busy
// machine the report can reach the wrapper after the call was hung up (by
// the user, or by the main window on a late error report of the line's
// previous call), or after the call has ended. The call is over for the
// wrapper: the report routes nothing, and the window's keys do not act on
// that line any more. A report that comes again while the early media plays
// changes nothing.
void TestZPEngineCalls::earlyMediaReportedLateIsNotHeard_data()
{
    QTest::addColumn<bool>("afterTheEnd");
    QTest::newRow("after the hang-up") << false;
    QTest::newRow("after the end") << true;
}

void TestZPEngineCalls::earlyMediaReportedLateIsNotHeard()
{
    QFETCH(bool, afterTheEnd);
    const QString stream = writeAnnouncement();
    QVERIFY(!stream.isEmpty());
    QSignalSpy errors(m_engine.get(), &ZPEngine::sigSipErrorReceived);
    SipPeers::Sipp callee(m_bed->dir(), QStringLiteral("uas_early_media_cancel.xml"), QLatin1String(kSippIp), 5090);
    playsTheAnnouncement(callee, stream);
    QVERIFY(callee.start());
    QVERIFY2(callee.waitListening(30000), qPrintable(callee.output()));
    const int line = m_engine->startAudioCall(QStringLiteral("300@%1:5090").arg(QLatin1String(kSippIp)));
    QVERIFY(line >= 0);
    QTRY_VERIFY2_WITH_TIMEOUT(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()) == 1,
                              qPrintable(callee.output()), 30000);
    // A far end that got the INVITE again sends its 183 again: the early
    // media plays on as it was, with no error from the engine.
    const EngineWarnings warnings(m_engine->engine(), m_bed->dir());
    emit m_engine->engine()->sigSessionProgress(line);
    QCOMPARE(m_engine->currentLine(), line);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 1);
    QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines()));
    m_engine->hangupAudioCall(line);
    if (afterTheEnd) {
        QVERIFY2(callee.waitPassed(30000), qPrintable(callee.output()));
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->getNumberOfFreeLines(), 10, 30000);
    }
    // The wrapper and the engine's wrapper share this thread: the report is
    // handled as it is sent.
    emit m_engine->engine()->sigSessionProgress(line);
    QCOMPARE(m_engine->currentLine(), -1);
    if (afterTheEnd) {
        QCOMPARE(m_engine->speakerLine(), -1);
        QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
    }

    if (!afterTheEnd)
        QVERIFY2(callee.waitPassed(30000), qPrintable(callee.output()));
    // The call's error report is handled before the line's next call.
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->getNumberOfFreeLines(), 10, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0, 30000);
    QCOMPARE(m_engine->currentLine(), -1);
    QCOMPARE(m_engine->speakerLine(), -1);
    // The line's next call is heard during its early media. The engine
    // gives the line to a new call only once every report of its last call
    // has been handed over here, and it posts them before it frees the
    // line: with the line free, they are all in this thread's queue.
    QCoreApplication::sendPostedEvents();
    SipPeers::Sipp next(m_bed->dir(), QStringLiteral("uas_early_media_cancel.xml"), QLatin1String(kSippIp), 5090);
    next.setValue(QStringLiteral("stream"), stream);
    next.setArguments({QStringLiteral("-mi"), QLatin1String(kSippIp)});
    QVERIFY(next.start());
    QVERIFY2(next.waitListening(30000), qPrintable(next.output()));
    QCOMPARE(m_engine->startAudioCall(QStringLiteral("300@%1:5090").arg(QLatin1String(kSippIp))), line);
    QTRY_VERIFY2_WITH_TIMEOUT(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()) == 1,
                              qPrintable(next.output()), 30000);
    QCOMPARE(m_engine->currentLine(), line);
    m_engine->hangupAudioCall(line);
    QVERIFY2(next.waitPassed(30000), qPrintable(next.output()));
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->getNumberOfFreeLines(), 10, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->currentLine(), -1, 30000);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
}

// The engine ends a call during its early media (the far end refused it,
// or the main window hung it up) just as the user hangs up: the engine has
// let the line go, and its report still waits for this thread. The user's
// hang-up finds nothing left to cancel; the call is over for the wrapper all
// the same, and the window's keys do not act on its line any more.
void TestZPEngineCalls::hungUpWhenTheEarlyMediaCallHasJustEnded()
{
    const QString stream = writeAnnouncement();
    QVERIFY(!stream.isEmpty());
    QSignalSpy errors(m_engine.get(), &ZPEngine::sigSipErrorReceived);
    SipPeers::Sipp callee(m_bed->dir(), QStringLiteral("uas_early_media_cancel.xml"), QLatin1String(kSippIp), 5090);
    playsTheAnnouncement(callee, stream);
    QVERIFY(callee.start());
    QVERIFY2(callee.waitListening(30000), qPrintable(callee.output()));
    const int line = m_engine->startAudioCall(QStringLiteral("300@%1:5090").arg(QLatin1String(kSippIp)));
    QVERIFY(line >= 0);
    QTRY_VERIFY2_WITH_TIMEOUT(m_engine->currentLine() == line, qPrintable(callee.output()), 30000);
    // The engine ends the call (here its CANCEL is sent at once); its
    // reports are not handled here until this thread's events are.
    QCOMPARE(m_engine->engine()->cancelUnansweredAudioCall(line), 0);
    m_engine->hangupAudioCall(line);
    QVERIFY2(callee.waitPassed(30000), qPrintable(callee.output()));
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 30000);
    QCOMPARE(m_engine->currentLine(), -1);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->getNumberOfFreeLines(), 10, 30000);
    QCOMPARE(m_engine->speakerLine(), -1);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
}

QString TestZPEngineCalls::writeAnnouncement() const
{
    const QString stream = m_bed->dir() + QStringLiteral("/announcement.ulaw");
    QFile file(stream);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(8000, char(0xff))) != 8000)
        return QString();
    return stream;
}

void TestZPEngineCalls::playsTheAnnouncement(SipPeers::Sipp &callee, const QString &stream) const
{
    callee.setValue(QStringLiteral("stream"), stream);
    callee.setArguments({QStringLiteral("-mi"), QLatin1String(kSippIp)});
}

int main(int argc, char **argv)
{
    if (!enterNetwork())
        return 1;
    QCoreApplication app(argc, argv);
    TestZPEngineCalls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zpengine_calls.moc"
