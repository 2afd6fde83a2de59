// The wrapper with the scripted headset kit: the calls become kit notices,
// the kit's buttons, mute and attach the wrapper's signals, and the volumes
// of the headset's devices go to the system's endpoints. Real engine,
// kamailio and baresip in a network namespace of the test's own with a
// PulseAudio null sink, whose "pulse" devices play the headset.
#include "audioendpointenumerator.h"
#include "baresipcontrol.h"
#include "ispokesevents.h"
#include "orxqtengine.h"
#include "scriptedaudioendpointenumerator.h"
#include "scriptedspokes.h"
#include "softphonecase.h"
#include "spokes.h"

#include <QTest>

#include <algorithm>

using namespace SoftphoneTestBed;

namespace {

bool kitWasTold(const std::string &call)
{
    const std::vector<std::string> calls = ScriptedSpokes::current()->calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

} // namespace

class TestZPEngineHeadset : public SoftphoneCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void headsetGetsCallNoticesAndReportsItsButtons();
};

void TestZPEngineHeadset::initTestCase()
{
    QVERIFY(writeTones());
}

void TestZPEngineHeadset::cleanupTestCase()
{
    stopAll();
    Spokes::setFactory({});
    AudioEndpointEnumerator::setFactory({});
}

void TestZPEngineHeadset::headsetGetsCallNoticesAndReportsItsButtons()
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
    TestZPEngineHeadset test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zpengine_headset.moc"
