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

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

using namespace SoftphoneTestBed;

namespace {

// The program's messages to the terminal (Qt's warnings and worse) while
// an object of this class lives.
class TerminalMessages
{
public:
    TerminalMessages() { s_previous = qInstallMessageHandler(&TerminalMessages::collect); }
    ~TerminalMessages() { qInstallMessageHandler(s_previous); }
    static QStringList lines() { return s_lines; }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_lines << text;
        s_previous(type, context, text);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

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

    void headsetAbsenceIsToldOnceInTheLog();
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

// No headset runtime (as on most desks): the wrapper says so once in the
// program's log, nothing on the terminal, however often the devices are set
// up again (each Salva of the settings does).
void TestZPEngineHeadset::headsetAbsenceIsToldOnceInTheLog()
{
    ScriptedSpokes::install(false, "");
    QStringList terminal;
    {
        TerminalMessages messages;
        QVERIFY2(startAll(), qPrintable(reason()));
        // The refused kit went with its sink.
        QVERIFY(!ScriptedSpokes::current());
        QVERIFY(m_engine->setupDevices());
        QVERIFY(m_engine->setupDevices());
        terminal = messages.lines();
    }
    QVERIFY2(terminal.filter(QStringLiteral("headset")).isEmpty(), qPrintable(terminal.join(QLatin1Char('\n'))));
    QFile log(QDir::homePath() + QStringLiteral("/ZCti/zphoneLog.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QCOMPARE(text.count(QStringLiteral("The headset runtime refused the connection: no headset features")), 1);
    stopAll();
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
    QTRY_COMPARE(m_established->count(), 1);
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
