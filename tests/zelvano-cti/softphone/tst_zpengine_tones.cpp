// The wrapper's tones on the events of outgoing calls, against the real
// engine with kamailio as registrar and baresip as callee (user 200), in a
// network namespace of the test's own with a PulseAudio null sink.
#include "baresipcontrol.h"
#include "orxqtengine.h"
#include "softphonecase.h"

#include <QJsonObject>
#include <QTest>

using namespace SoftphoneTestBed;

class TestZPEngineTones : public SoftphoneCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void ringBackWhileTheCalleeRings();
    void busyToneAfterTheCalleeRefuses();
    void congestionTonePlaysOnceAndEndsByItself();
    void callNoticeOnTheSpeaker();
    void deviceSetupAgainStopsAPlayingTone();
    void hangUpOfAnUnansweredCallCancelsIt();
    void oneOfTwoRingingCallsEnds_data();
    void oneOfTwoRingingCallsEnds();

private:
    // Calls user 200 through the registrar; the line once baresip rings.
    int callBaresip();
};

void TestZPEngineTones::initTestCase()
{
    QVERIFY(writeTones(0.3));
    QVERIFY2(startAll(), qPrintable(reason()));
}

void TestZPEngineTones::cleanupTestCase()
{
    stopAll();
}

void TestZPEngineTones::cleanup()
{
    m_engine->stopRemoteRinging();
    m_engine->stopBusyTone();
    QVERIFY(settle());
}

int TestZPEngineTones::callBaresip()
{
    if (!m_bed->startBaresip(true))
        return -1;
    QSignalSpy ringing(m_engine.get(), &ZPEngine::sigRemoteRinging);
    // The number is completed with the registrar's address.
    const int line = m_engine->startAudioCall(QStringLiteral("200"));
    if (line < 0 || !QTest::qWaitFor([&]() { return !ringing.isEmpty(); }, TestWaits::kEventMs))
        return -1;
    return ringing.at(0).at(0).toInt() == line ? line : -1;
}

void TestZPEngineTones::ringBackWhileTheCalleeRings()
{
    const int line = callBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    QVERIFY(m_engine->isRemoteRingingPlaying());
    QVERIFY(tonePlaysOn(QStringLiteral("remoteRingingTone.wav"), m_engine->speakerDeviceId()));

    QVERIFY(m_bed->control()->command(QStringLiteral("accept")));
    QTRY_COMPARE(m_established->count(), 1);
    // The main window ends the ring-back once the call is up.
    m_engine->stopRemoteRinging();
    QVERIFY(!m_engine->isRemoteRingingPlaying());
    QVERIFY(!tonePlaysOn(QStringLiteral("remoteRingingTone.wav"), m_engine->speakerDeviceId()));
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 1);
    m_engine->hangupAudioCall(line);
    QVERIFY(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty());
}

void TestZPEngineTones::busyToneAfterTheCalleeRefuses()
{
    QSignalSpy sipErrors(m_engine.get(), &ZPEngine::sigSipErrorReceived);
    const int line = callBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    QVERIFY(m_bed->control()->command(QStringLiteral("hangup")));
    QTRY_VERIFY(!sipErrors.isEmpty());
    QCOMPARE(sipErrors.at(0).at(0).toInt(), line);
    QCOMPARE(sipErrors.at(0).at(1).toInt(), 486);

    // The main window turns the ring-back into the busy tone.
    m_engine->stopRemoteRinging();
    QVERIFY(m_engine->startBusyTone(line));
    QVERIFY(m_engine->isBusyTonePlaying());
    QVERIFY(tonePlaysOn(QStringLiteral("busyTone.wav"), m_engine->speakerDeviceId()));
    QVERIFY(!tonePlaysOn(QStringLiteral("remoteRingingTone.wav"), m_engine->speakerDeviceId()));
    m_engine->stopBusyTone();
    QVERIFY(!m_engine->isBusyTonePlaying());
    QVERIFY(!tonePlaysOn(QStringLiteral("busyTone.wav"), m_engine->speakerDeviceId()));
}

void TestZPEngineTones::congestionTonePlaysOnceAndEndsByItself()
{
    QSignalSpy sipErrors(m_engine.get(), &ZPEngine::sigSipErrorReceived);
    // Nobody is registered as 999: the registrar answers 404.
    const int line = m_engine->startAudioCall(QStringLiteral("999"));
    QVERIFY(line >= 0);
    QTRY_VERIFY(!sipErrors.isEmpty());
    QCOMPARE(sipErrors.at(0).at(1).toInt(), 404);

    QVERIFY(m_engine->startCongestionTone());
    QVERIFY(m_engine->isCongestionTonePlaying());
    QVERIFY(tonePlaysOn(QStringLiteral("congestionTone.wav"), m_engine->speakerDeviceId()));
    QTRY_VERIFY(!m_engine->isCongestionTonePlaying());
    QVERIFY(!tonePlaysOn(QStringLiteral("congestionTone.wav"), m_engine->speakerDeviceId()));
}

void TestZPEngineTones::callNoticeOnTheSpeaker()
{
    QVERIFY(m_engine->startCallNotice(0));
    QVERIFY(tonePlaysOn(QStringLiteral("callNotice.wav"), m_engine->speakerDeviceId()));
    // A second start finds it connected already.
    QVERIFY(!m_engine->startCallNotice(0));
    m_engine->stopCallNotice();
    QVERIFY(!tonePlaysOn(QStringLiteral("callNotice.wav"), m_engine->speakerDeviceId()));
}

// A busy tone must not go on for ever on the old speaker when the devices
// are set up again.
void TestZPEngineTones::deviceSetupAgainStopsAPlayingTone()
{
    QVERIFY(m_engine->startBusyTone(-1));
    QVERIFY(tonePlaysOn(QStringLiteral("busyTone.wav"), m_engine->speakerDeviceId()));
    const int speaker = m_engine->speakerDeviceId();
    QVERIFY(m_engine->setupDevices());
    QVERIFY(!m_engine->isBusyTonePlaying());
    QVERIFY(!tonePlaysOn(QStringLiteral("busyTone.wav"), speaker));
    QVERIFY(!tonePlaysOn(QStringLiteral("busyTone.wav"), m_engine->speakerDeviceId()));
    // The same player plays again.
    QVERIFY(m_engine->startBusyTone(-1));
    QVERIFY(tonePlaysOn(QStringLiteral("busyTone.wav"), m_engine->speakerDeviceId()));
    m_engine->stopBusyTone();
}

void TestZPEngineTones::hangUpOfAnUnansweredCallCancelsIt()
{
    const int line = callBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    m_engine->stopRemoteRinging();
    m_engine->hangupAudioCall(line);
    QVERIFY2(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(), qPrintable(reason()));
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
    QCOMPARE(m_established->count(), 0);
}

// Two calls ring; one of them ends, refused here, deflected here (302) or
// cancelled by its caller: the other one goes on ringing, and the ringing
// stops with the last ringing call, refused or deflected. (A deflected call
// left the ringing on.)
void TestZPEngineTones::oneOfTwoRingingCallsEnds_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("refused here") << "refuse";
    QTest::newRow("deflected here") << "deflect";
    QTest::newRow("cancelled by its caller") << "cancel";
}

void TestZPEngineTones::oneOfTwoRingingCallsEnds()
{
    QFETCH(QString, end);
    QVERIFY2(m_bed->startBaresip(false), qPrintable(reason()));
    const int first = callFromBaresip();
    QVERIFY2(first >= 0, qPrintable(reason()));
    QVERIFY(m_engine->startRinging(first));
    const int second = callFromBaresip();
    QVERIFY2(second >= 0 && second != first, qPrintable(reason()));
    // The main window rings for each new call while no call is up.
    m_engine->startRinging(second);
    QVERIFY(tonePlaysOn(QStringLiteral("ringing.wav"), m_engine->ringDeviceId()));

    int left = first;
    if (end == QLatin1String("refuse")) {
        QCOMPARE(m_engine->refuseAudioCall(second), 0);
    } else if (end == QLatin1String("deflect")) {
        QCOMPARE(m_engine->transferIncomingCall(second, QStringLiteral("300")), 0);
    } else {
        QSignalSpy canceled(m_engine.get(), &ZPEngine::sigCallCanceled);
        // baresip hangs up its latest call.
        QVERIFY(m_bed->control()->command(QStringLiteral("hangup")));
        QTRY_COMPARE(canceled.count(), 1);
        left = canceled.at(0).at(0).toInt() == first ? second : first;
    }
    QVERIFY(tonePlaysOn(QStringLiteral("ringing.wav"), m_engine->ringDeviceId()));

    if (end == QLatin1String("deflect"))
        QCOMPARE(m_engine->transferIncomingCall(left, QStringLiteral("300")), 0);
    else
        QCOMPARE(m_engine->refuseAudioCall(left), 0);
    QVERIFY(!tonePlaysOn(QStringLiteral("ringing.wav"), m_engine->ringDeviceId()));
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
}

int main(int argc, char **argv)
{
    if (!enterNetwork())
        return 1;
    QCoreApplication app(argc, argv);
    TestZPEngineTones test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zpengine_tones.moc"
