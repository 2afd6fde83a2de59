// The wrapper's sound devices during calls, and the headset: a device change
// moves a live call's audio and a ringing tone, a held call's end leaves the
// active call routed, and with the scripted headset kit the calls become
// kit notices and the kit's events the wrapper's signals. Real engine,
// kamailio, baresip and SIPp in a network namespace of the test's own with a
// PulseAudio null sink.
#include "audioendpointenumerator.h"
#include "baresipcontrol.h"
#include "ispokesevents.h"
#include "orxqtengine.h"
#include "scriptedaudioendpointenumerator.h"
#include "scriptedspokes.h"
#include "settings/zaudiodevice.h"
#include "sippeers.h"
#include "softphonecase.h"
#include "spokes.h"

#include <QtTest>

#include <algorithm>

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

bool kitWasTold(const std::string &call)
{
    const std::vector<std::string> calls = ScriptedSpokes::current()->calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

} // namespace

class TestZPEngineDevices : public SoftphoneCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void deviceChangeMovesLiveAudioAndTheRingingTone();
    void heldCallEndingLeavesTheActiveCallRouted();
    void headsetGetsCallNoticesAndReportsItsButtons();
};

void TestZPEngineDevices::initTestCase()
{
    QVERIFY(writeTones());
}

void TestZPEngineDevices::cleanup()
{
    stopAll();
    Spokes::setFactory({});
    AudioEndpointEnumerator::setFactory({});
}

void TestZPEngineDevices::deviceChangeMovesLiveAudioAndTheRingingTone()
{
    const QString first = QStringLiteral("pulse");
    const QString second = QStringLiteral("default");
    QVERIFY2(startAll(first, first, first), qPrintable(reason()));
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

// Call A (baresip) is held while call B (SIPp) is answered; A's remote
// hangs up: B keeps the microphone and the speaker.
void TestZPEngineDevices::heldCallEndingLeavesTheActiveCallRouted()
{
    QVERIFY2(startAll(), qPrintable(reason()));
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

void TestZPEngineDevices::headsetGetsCallNoticesAndReportsItsButtons()
{
    // The headset's own devices are PulseAudio's "pulse" devices.
    ScriptedSpokes::install(true, "pulse");
    ScriptedAudioEndpointEnumerator::install({"monitor", "pulse"}, {"pulse"});
    const QString headset = QStringLiteral("pulse");
    QVERIFY2(startAll(headset, headset, QStringLiteral("default")), qPrintable(reason()));
    QVERIFY(ScriptedSpokes::current());
    QVERIFY(kitWasTold("Connect ZelvanoCTI Phone"));
    QVERIFY(m_engine->isMicOnHeadset());
    QVERIFY(m_engine->isSpeakerOnHeadset());

    // Volumes go to the system's endpoints, not to the engine.
    const int engineLevel = m_engine->engine()->getDeviceVolumeLevel(m_engine->speakerDeviceId());
    QCOMPARE(m_engine->setOutputAudioValue(50), 0);
    QCOMPARE(ScriptedAudioEndpointEnumerator::level(AudioEndpointEnumerator::Direction::Render, "pulse"), 0.5f);
    QCOMPARE(m_engine->getOutputAudioValue(), 0.5);
    QCOMPARE(m_engine->setInputAudioValue(30), 0);
    QCOMPARE(ScriptedAudioEndpointEnumerator::level(AudioEndpointEnumerator::Direction::Capture, "pulse"), 0.3f);
    QCOMPARE(m_engine->engine()->getDeviceVolumeLevel(m_engine->speakerDeviceId()), engineLevel);

    ISpokesEvents *sink = ScriptedSpokes::current()->sink();
    QSignalSpy volume(m_engine.get(), &ZPEngine::sigUpdatedOutputDevVolume);
    ScriptedAudioEndpointEnumerator::setLevel(AudioEndpointEnumerator::Direction::Render, "pulse", 0.75f);
    auto *up = new ButtonPressArgs();
    up->buttonName = "HeadsetButton_VolumeUp";
    sink->Spokes_ButtonPressed(up);
    QCOMPARE(volume.count(), 1);
    QCOMPARE(volume.at(0).at(0).toDouble(), 0.75);

    QSignalSpy mute(m_engine.get(), &ZPEngine::sigMuteChanged);
    auto *muted = new MuteChangedArgs();
    muted->mute = true;
    sink->Spokes_MuteChanged(muted);
    QCOMPARE(mute.count(), 1);
    m_engine->setHeadsetMute(true);
    QVERIFY(kitWasTold("SetMute 1"));

    // Calls become kit notices with the line as call id.
    QVERIFY2(m_bed->startBaresip(false), qPrintable(reason()));
    const int line = callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    const std::vector<std::string> calls = ScriptedSpokes::current()->calls();
    QVERIFY(std::any_of(calls.begin(), calls.end(), [&](const std::string &call) {
        return call.rfind("IncomingCall " + std::to_string(line) + " ", 0) == 0 && call.find("200@") != std::string::npos;
    }));
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    QVERIFY(kitWasTold("AnswerCall " + std::to_string(line)));
    QTRY_COMPARE_WITH_TIMEOUT(m_established->count(), 1, 10000);
    QVERIFY(m_engine->holdCall(line, false) >= 0);
    QVERIFY(kitWasTold("HoldCall " + std::to_string(line)));
    QVERIFY(m_engine->holdCall(line, true) >= 0);
    QVERIFY(kitWasTold("ResumeCall " + std::to_string(line)));

    // The headset's own buttons ask the main window to answer or end calls.
    QSignalSpy hangupRequest(m_engine.get(), &ZPEngine::sigPlantronicsHangupRequest);
    auto *ended = new CallEndedArgs();
    ended->callId = line;
    sink->Spokes_CallEnded(ended);
    QCOMPARE(hangupRequest.count(), 1);
    QCOMPARE(hangupRequest.at(0).at(0).toULongLong(), qulonglong(line));
    m_engine->hangupAudioCall(line);
    QVERIFY(kitWasTold("EndCall " + std::to_string(line)));
    QVERIFY(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty());

    QSignalSpy attached(m_engine.get(), &ZPEngine::sigPlantronicsHeadsetAttached);
    auto *attach = new AttachedArgs();
    attach->deviceName = "pulse";
    sink->Spokes_Attached(attach);
    QCOMPARE(attached.count(), 1);
    QCOMPARE(attached.at(0).at(0).toString(), headset);

    // Giving the headset up destroys the bridge and its kit.
    QSignalSpy detached(m_engine.get(), &ZPEngine::sigPlantronicsHeadsetDetached);
    m_engine->PlantronicsHeadsetDetached(QString());
    QCOMPARE(detached.count(), 1);
    QCOMPARE(detached.at(0).at(0).toString(), headset);
    QVERIFY(!ScriptedSpokes::current());
    m_engine->setHeadsetMute(false);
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
