// The wrapper's sound devices during calls: a device change moves a live
// call's audio and a ringing tone, and a held call's end leaves the active
// call routed. Real engine, kamailio, baresip and SIPp in a network
// namespace of the test's own with a PulseAudio null sink.
#include "baresipcontrol.h"
#include "orxqtengine.h"
#include "settings/zaudiodevice.h"
#include "sippeers.h"
#include "softphonecase.h"

#include <QTest>

using namespace SoftphoneTestBed;

namespace {

int idOf(const QList<ZAudioDevice *> &devices, const QString &longName)
{
    for (const ZAudioDevice *device : devices) {
        if (device->getLongName() == longName)
            return device->getDeviceId();
    }
    return -1;
}

} // namespace

class TestZPEngineDevices : public SoftphoneCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void deviceChangeMovesLiveAudioAndTheRingingTone();
    void partialDeviceChangeKeepsTheCallsAudio_data();
    void partialDeviceChangeKeepsTheCallsAudio();
    void heldCallEndingLeavesTheActiveCallRouted();
    void unknownDeviceOnALaterRunKeepsThePreviousOne();
};

void TestZPEngineDevices::initTestCase()
{
    QVERIFY(writeTones());
    QVERIFY2(startAll(QStringLiteral("pulse"), QStringLiteral("pulse"), QStringLiteral("pulse")), qPrintable(reason()));
}

void TestZPEngineDevices::cleanupTestCase()
{
    stopAll();
}

void TestZPEngineDevices::cleanup()
{
    QVERIFY(settle());
}

void TestZPEngineDevices::deviceChangeMovesLiveAudioAndTheRingingTone()
{
    const QString first = QStringLiteral("pulse");
    const QString second = QStringLiteral("default");
    const int oldMic = m_engine->micDeviceId();
    const int oldSpeaker = m_engine->speakerDeviceId();
    QCOMPARE(oldMic, idOf(m_engine->getAudioInputDeviceList(), first));
    QCOMPARE(oldSpeaker, idOf(m_engine->getAudioOutputDeviceList(), first));
    QCOMPARE(m_engine->ringDeviceId(), oldSpeaker);

    QVERIFY2(m_bed->startBaresip(false), qPrintable(reason()));
    const int line = establishedCallFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    // A second call rings meanwhile.
    QVERIFY(m_engine->startRinging(line + 1));
    QVERIFY(tonePlaysOn(QStringLiteral("ringing.wav"), oldSpeaker));

    QVERIFY(m_bed->writeOrxIni(second, second, second));
    QSignalSpy notices(m_engine.get(), &ZPEngine::sigNotify);
    QVERIFY(m_engine->setupDevices());
    QCOMPARE(notices.count(), 0);
    const int newMic = m_engine->micDeviceId();
    const int newSpeaker = m_engine->speakerDeviceId();
    QCOMPARE(newMic, idOf(m_engine->getAudioInputDeviceList(), second));
    QCOMPARE(newSpeaker, idOf(m_engine->getAudioOutputDeviceList(), second));
    QVERIFY(newMic != oldMic);
    QVERIFY(newSpeaker != oldSpeaker);
    QCOMPARE(m_engine->ringDeviceId(), newSpeaker);

    QCOMPARE(linesFedBy(m_engine->engine(), newMic), 1);
    QCOMPARE(linesFedBy(m_engine->engine(), oldMic), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), newSpeaker), 1);
    QCOMPARE(linesPlayingOn(m_engine->engine(), oldSpeaker), 0);
    QVERIFY(tonePlaysOn(QStringLiteral("ringing.wav"), newSpeaker));
    QVERIFY(!tonePlaysOn(QStringLiteral("ringing.wav"), oldSpeaker));
    QCOMPARE(m_engine->micLine(), line);
    QCOMPARE(m_engine->speakerLine(), line);

    m_engine->stopRinging();
    QVERIFY(!tonePlaysOn(QStringLiteral("ringing.wav"), newSpeaker));
    m_engine->hangupAudioCall(line);
    QVERIFY(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty());
    QCOMPARE(linesFedBy(m_engine->engine(), newMic), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), newSpeaker), 0);
}

// Only some of the devices change, or none: every path of the call and the
// ringing tone ends on the device now chosen, and the microphone still
// feeds the line (the null sink's monitor hears the far end's tone).
void TestZPEngineDevices::partialDeviceChangeKeepsTheCallsAudio_data()
{
    QTest::addColumn<QString>("mic");
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("ring");
    const QString first = QStringLiteral("pulse");
    const QString second = QStringLiteral("default");
    QTest::newRow("no device changes") << first << first << first;
    QTest::newRow("microphone only") << second << first << first;
    QTest::newRow("speaker and bell") << first << second << second;
    QTest::newRow("bell only") << first << first << second;
}

void TestZPEngineDevices::partialDeviceChangeKeepsTheCallsAudio()
{
    QFETCH(QString, mic);
    QFETCH(QString, speaker);
    QFETCH(QString, ring);
    const QString first = QStringLiteral("pulse");
    QVERIFY(m_bed->writeOrxIni(first, first, first));
    QVERIFY(m_engine->setupDevices());
    const int oldMic = m_engine->micDeviceId();
    const int oldSpeaker = m_engine->speakerDeviceId();

    QVERIFY2(m_bed->startBaresip(false), qPrintable(reason()));
    const int line = establishedCallFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    QVERIFY(m_engine->startRinging(line + 1));

    QVERIFY(m_bed->writeOrxIni(mic, speaker, ring));
    QVERIFY(m_engine->setupDevices());
    const int newMic = idOf(m_engine->getAudioInputDeviceList(), mic);
    const int newSpeaker = idOf(m_engine->getAudioOutputDeviceList(), speaker);
    const int newRing = idOf(m_engine->getAudioOutputDeviceList(), ring);
    QCOMPARE(m_engine->micDeviceId(), newMic);
    QCOMPARE(m_engine->speakerDeviceId(), newSpeaker);
    QCOMPARE(m_engine->ringDeviceId(), newRing);
    QCOMPARE(m_engine->micLine(), line);
    QCOMPARE(m_engine->speakerLine(), line);

    QCOMPARE(linesFedBy(m_engine->engine(), newMic), 1);
    QCOMPARE(linesPlayingOn(m_engine->engine(), newSpeaker), 1);
    if (newMic != oldMic)
        QCOMPARE(linesFedBy(m_engine->engine(), oldMic), 0);
    if (newSpeaker != oldSpeaker)
        QCOMPARE(linesPlayingOn(m_engine->engine(), oldSpeaker), 0);
    QVERIFY(tonePlaysOn(QStringLiteral("ringing.wav"), newRing));
    if (newRing != oldSpeaker)
        QVERIFY(!tonePlaysOn(QStringLiteral("ringing.wav"), oldSpeaker));
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->engine()->getLineOutgoingPeakLevel(line, AUDIO_CHANNEL_LEFT) > 0, 10000);

    m_engine->stopRinging();
    m_engine->hangupAudioCall(line);
    QVERIFY(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty());
    QCOMPARE(linesFedBy(m_engine->engine(), newMic), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), newSpeaker), 0);
}

// Call A (baresip) is held while call B (SIPp) is answered; A's remote
// hangs up: B keeps the microphone and the speaker.
void TestZPEngineDevices::heldCallEndingLeavesTheActiveCallRouted()
{
    QVERIFY2(m_bed->startBaresip(false), qPrintable(reason()));
    const int lineA = establishedCallFromBaresip();
    QVERIFY2(lineA >= 0, qPrintable(reason()));
    QSignalSpy held(m_engine.get(), &ZPEngine::sigOnHoldOk);
    QVERIFY(m_engine->holdCall(lineA, false) >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 10000);

    SipPeers::Sipp caller(m_bed->dir(), QStringLiteral("uac_invite_wait_bye.xml"), QLatin1String(kSippIp), 5090);
    caller.setArguments({QStringLiteral("-s"), QStringLiteral("100"), QLatin1String(kEngineIp) + QStringLiteral(":5080")});
    QVERIFY(caller.start());
    QTRY_COMPARE_WITH_TIMEOUT(m_incoming->count(), 2, 10000);
    const int lineB = static_cast<int>(m_incoming->at(1).at(0).toULongLong());
    QVERIFY(lineB != lineA);
    QCOMPARE(m_engine->answerAudioCall(lineB), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_established->count(), 2, 10000);
    QCOMPARE(m_engine->micLine(), lineB);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 2);

    QVERIFY(m_bed->control()->command(QStringLiteral("hangup")));
    QTRY_COMPARE_WITH_TIMEOUT(m_terminated->count(), 1, 10000);
    QCOMPARE(m_terminated->at(0).at(0).toInt(), lineA);
    QCOMPARE(m_engine->micLine(), lineB);
    QCOMPARE(m_engine->speakerLine(), lineB);
    QCOMPARE(m_engine->currentLine(), lineB);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 1);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 1);

    // B's own hang-up unroutes it and ends it.
    m_engine->hangupAudioCall(lineB);
    QVERIFY2(caller.waitPassed(10000), qPrintable(caller.output()));
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->getNumberOfFreeLines(), 10, 5000);
}

void TestZPEngineDevices::unknownDeviceOnALaterRunKeepsThePreviousOne()
{
    const int mic = m_engine->micDeviceId();
    const int speaker = m_engine->speakerDeviceId();
    const int ring = m_engine->ringDeviceId();
    QVERIFY(m_bed->writeOrxIni(QStringLiteral("no such microphone"), QStringLiteral("no such speaker"),
                               QStringLiteral("no such bell")));
    QVERIFY(m_engine->setupDevices());
    QCOMPARE(m_engine->micDeviceId(), mic);
    QCOMPARE(m_engine->speakerDeviceId(), speaker);
    QCOMPARE(m_engine->ringDeviceId(), ring);
    QCOMPARE(m_notices->count(), 0);
    QCOMPARE(m_errors->count(), 0);
}

int main(int argc, char **argv)
{
    if (!enterNetwork())
        return 1;
    QCoreApplication app(argc, argv);
    TestZPEngineDevices test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zpengine_devices.moc"
