// The softphone engine end to end, driven through ORXQtEngine as the program
// drives it, against real peers inside a network namespace of the test's own:
// kamailio (registrar and proxy) at 127.0.0.1:5060, the engine at
// 127.0.0.2:5080, SIPp at 127.0.0.3:5090 (user 300 at kamailio) and baresip
// at 127.0.0.4:5070 (user 200), driven through its TCP control module.
#include "baresipcontrol.h"
#include "engineeventrecorder.h"
#include "orxqtengine.h"
#include "sippeers.h"
#include "wavtools.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const QString kRegistrarIp = QStringLiteral("127.0.0.1");
const QString kEngineIp = QStringLiteral("127.0.0.2");
const QString kSippIp = QStringLiteral("127.0.0.3");
const QString kBaresipIp = QStringLiteral("127.0.0.4");
const int kBaresipControlPort = 4444;
const QString kPassword = QStringLiteral("test-secret");
// The engine's account: user 100 at kamailio.
const QString kEngineAor = QStringLiteral("100@127.0.0.1");

// The tone baresip sends (its "ausine" source) and the one the engine plays.
const double kPeerTone = 440.0;
const double kEngineTone = 1000.0;

} // namespace

// Waits for an engine event; on failure shows every peer's view.
#define WAIT_ENGINE(prefix, ...) \
    QVERIFY2(m_events->waitFor(QStringLiteral(prefix), ##__VA_ARGS__), qPrintable(diagnostics()))
#define WAIT_BARESIP(type, ...) \
    QVERIFY2(!m_control->waitEvent(QStringLiteral(type), ##__VA_ARGS__).isEmpty(), qPrintable(diagnostics()))

class TestEngineEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shutdownUnregistersAndInitRegistersAgain();

    void incomingCallWithAudioBothWays();
    void hangUpByPeer();
    void outgoingCallThroughProxy();
    void dtmfToPeer_data();
    void dtmfToPeer();
    void dtmfFromPeerInRtp();
    void dtmfFromPeerInInfo();
    void holdAndResumeByEngine();
    void holdAndResumeByPeer();
    void blindTransfer();
    void refuse();
    void cancelByPeer();
    void cancelByEngine();
    void doNotDisturb();

private:
    void writeIni();
    bool startEngine();
    bool registerEngine();
    // baresip as user 200; registered at kamailio when asked. answerMode is
    // baresip's account parameter ("manual" or "auto").
    bool startBaresip(bool registered, const QString& answerMode = QStringLiteral("manual"));
    // baresip calls the engine's account through kamailio; the engine's
    // line once it rings.
    int callFromBaresip();
    // A call from baresip, answered with the engine's tone played into the
    // line and the line recorded; false when any step failed.
    bool establishCallFromBaresip(int* line);
    // Hangs the engine's side of the call up and lets go of its devices.
    void disconnectDevices(int line);
    // The latest WAV file baresip wrote of what it heard, or empty text.
    QString baresipHeardFile() const;
    QString diagnostics() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<SipPeers::Kamailio> m_kamailio;
    std::unique_ptr<SipPeers::Baresip> m_baresip;
    std::unique_ptr<BaresipControl> m_control;
    std::unique_ptr<ORXQtEngine> m_engine;
    std::unique_ptr<EngineEventRecorder> m_events;
    bool m_engineStarted = false;
    int m_player = -1;
    int m_recorder = -1;
    QString m_recording;
};

void TestEngineEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The built-in registrar reads its password file from the current folder.
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    m_kamailio = std::make_unique<SipPeers::Kamailio>(m_dir->path(), kRegistrarIp, 5060, kPassword);
    QVERIFY2(m_kamailio->start(), qPrintable(m_kamailio->log()));
    writeIni();
    QVERIFY2(startEngine(), qPrintable(diagnostics()));
    // As the program starts its softphone: the account becomes the active
    // one and is registered.
    QVERIFY2(registerEngine(), qPrintable(diagnostics()));
}

void TestEngineEndToEnd::cleanup()
{
    if (m_engine && m_engineStarted)
        m_engine->shutdown();
    m_engineStarted = false;
    m_events.reset();
    m_engine.reset();
    m_control.reset();
    m_baresip.reset();
    m_kamailio.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TestEngineEndToEnd::writeIni()
{
    const QByteArray ini = "[network]\nlocalip=" + kEngineIp.toLatin1() + "\nlocaludpport=5080\n"
                           "[log]\nloglevel=DEBUG\nlogpath=" + m_dir->path().toUtf8() + "/\n"
                           "[sip_accounts]\nsize=1\n"
                           "1\\displayname=Centralino\n1\\username=100\n1\\password=" + kPassword.toLatin1() + "\n"
                           "1\\proxyip=" + kRegistrarIp.toLatin1() + "\n1\\proxyport=5060\n"
                           "1\\registrarip=" + kRegistrarIp.toLatin1() + "\n1\\registrarport=5060\n"
                           "1\\registerexpiration=60\n";
    QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
}

bool TestEngineEndToEnd::startEngine()
{
    m_engine = std::make_unique<ORXQtEngine>(m_dir->path() + QLatin1Char('/'));
    m_events = std::make_unique<EngineEventRecorder>(m_engine.get());
    const int result = m_engine->init();
    m_engineStarted = result == 0;
    if (!m_engineStarted)
        qWarning("init: %d %s", result, qPrintable(m_engine->getErrorMessage(result)));
    return m_engineStarted;
}

bool TestEngineEndToEnd::registerEngine()
{
    const int before = m_events->count(QStringLiteral("registrationOk 1"));
    if (m_engine->setActiveSipAccount(1) != 0 || m_engine->registerSipAccount(1, false) != 0)
        return false;
    return m_events->waitFor(QStringLiteral("registrationOk 1"), TestWaits::kEventMs, before + 1);
}

bool TestEngineEndToEnd::startBaresip(bool registered, const QString& answerMode)
{
    m_baresip = std::make_unique<SipPeers::Baresip>(m_dir->filePath(QStringLiteral("baresip")), kBaresipIp, 5070);
    m_baresip->addAccount(QStringLiteral("<sip:200@%1>;auth_pass=%2;regint=%3;answermode=%4")
                              .arg(kRegistrarIp, kPassword, registered ? QStringLiteral("60") : QStringLiteral("0"),
                                   answerMode));
    for (const QString& line : BaresipControl::configLines(kBaresipIp, kBaresipControlPort))
        m_baresip->addConfigLine(line);
    // What baresip hears is kept as WAV files, one pair per call.
    QDir().mkpath(m_dir->filePath(QStringLiteral("baresip-audio")));
    m_baresip->addConfigLine(QStringLiteral("module sndfile.so"));
    m_baresip->addConfigLine(QStringLiteral("snd_path ") + m_dir->filePath(QStringLiteral("baresip-audio")));
    m_control = std::make_unique<BaresipControl>();
    // Stopped when the test is done with it; its own end, ten minutes on,
    // is for a test that died.
    if (!m_baresip->start({}, 600) || !m_control->connectTo(kBaresipIp, kBaresipControlPort, TestWaits::kEventMs))
        return false;
    if (!registered)
        return true;
    QDeadlineTimer deadline(TestWaits::kEventMs);
    while (m_kamailio->contacts(QStringLiteral("200@127.0.0.1")).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString TestEngineEndToEnd::diagnostics() const
{
    QString text = QStringLiteral("engine events:\n  ") + (m_events ? m_events->events().join(QStringLiteral("\n  ")) : QString());
    if (m_control)
        text += QLatin1Char('\n') + m_control->eventSummary();
    if (m_baresip)
        text += QStringLiteral("\n--- baresip\n") + m_baresip->output();
    return text;
}

int TestEngineEndToEnd::callFromBaresip()
{
    const int before = m_events->count(QStringLiteral("incoming "));
    if (!m_control->command(QStringLiteral("dial"), QStringLiteral("sip:100@%1").arg(kRegistrarIp)))
        return -1;
    if (!m_events->waitFor(QStringLiteral("incoming "), TestWaits::kEventMs, before + 1))
        return -1;
    const QStringList last = m_events->events().filter(QRegularExpression(QStringLiteral("^incoming "))).last().split(' ');
    return last.value(1).toInt();
}

bool TestEngineEndToEnd::establishCallFromBaresip(int* line)
{
    *line = callFromBaresip();
    if (*line < 0)
        return false;
    const QString tone = m_dir->filePath(QStringLiteral("tone.wav"));
    m_recording = m_dir->filePath(QStringLiteral("line%1.wav").arg(*line));
    if (!WavTools::writeTone(tone, kEngineTone, 2.0))
        return false;
    // As the program answers: the call first, then the devices to and from
    // the line.
    m_player = m_engine->getFileInputDevice(tone, true, 0);
    m_recorder = m_engine->getFileOutputDevice(m_recording);
    if (m_player < 0 || m_recorder < 0) {
        qWarning("file devices: %d %d", m_player, m_recorder);
        return false;
    }
    const int answered = m_engine->answerAudioCall(*line);
    const int toLine = m_engine->connectDeviceToLine(m_player, *line);
    const int fromLine = m_engine->connectLineToDevice(*line, m_recorder);
    if (answered != 0 || toLine != 0 || fromLine != 0) {
        qWarning("answer %d, player to line %d, line to recorder %d", answered, toLine, fromLine);
        return false;
    }
    return m_events->waitFor(QStringLiteral("established %1").arg(*line))
        && !m_control->waitEvent(QStringLiteral("CALL_ESTABLISHED")).isEmpty();
}

void TestEngineEndToEnd::disconnectDevices(int line)
{
    QCOMPARE(m_engine->disconnectDeviceFromLine(m_player, line), 0);
    QCOMPARE(m_engine->disconnectLineFromDevice(line, m_recorder), 0);
    QCOMPARE(m_engine->disposeFileInputDevice(m_player), 0);
    // Disposing of the recorder completes its file.
    QCOMPARE(m_engine->disposeFileOutputDevice(m_recorder), 0);
    m_player = -1;
    m_recorder = -1;
}

QString TestEngineEndToEnd::baresipHeardFile() const
{
    const QDir dir(m_dir->filePath(QStringLiteral("baresip-audio")));
    const QStringList files = dir.entryList({ QStringLiteral("*dec*.wav") }, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : dir.filePath(files.first());
}

// ---------------------------------------------------------------- registration

void TestEngineEndToEnd::shutdownUnregistersAndInitRegistersAgain()
{
    QVERIFY2(m_kamailio->contacts(kEngineAor).join(' ').contains(QLatin1String("127.0.0.2:5080")),
             qPrintable(m_kamailio->rpc({ QStringLiteral("ul.dump") })));

    QCOMPARE(m_engine->shutdown(), 0);
    m_engineStarted = false;
    // The un-REGISTER went out before the stack stopped; kamailio may still
    // be handling it.
    QVERIFY2(QTest::qWaitFor([&]() { return m_kamailio->contacts(kEngineAor).isEmpty(); }, TestWaits::kEventMs),
             qPrintable(m_kamailio->rpc({ QStringLiteral("ul.dump") })));

    // The same engine object starts again, re-reads its account and
    // registers it.
    QCOMPARE(m_engine->init(), 0);
    m_engineStarted = true;
    QVERIFY2(registerEngine(), qPrintable(diagnostics()));
    QVERIFY(!m_kamailio->contacts(kEngineAor).isEmpty());
}

// ---------------------------------------------------------------- calls

void TestEngineEndToEnd::incomingCallWithAudioBothWays()
{
    QVERIFY(startBaresip(false));
    int line = -1;
    QVERIFY2(establishCallFromBaresip(&line), qPrintable(diagnostics()));
    QVERIFY2(m_events->first(QStringLiteral("incoming ")).contains(QLatin1String("200@127.0.0.1")),
             qPrintable(diagnostics()));
    QCOMPARE(m_engine->getNumberOfBusyLines(), 1);
    QVERIFY(m_engine->getCodecInUse(line).startsWith(QLatin1String("PCM")));
    QVERIFY(m_engine->getCallInfo(line).contains(QLatin1String("<Caller>")));
    QCOMPARE(m_engine->getRemoteAddress(line), kBaresipIp);

    QTest::qWait(3000);
    QVERIFY(m_engine->getCallDuration(line) >= 2);
    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    WAIT_BARESIP("CALL_CLOSED");
    disconnectDevices(line);

    // The engine recorded baresip's tone ...
    const WavTools::Audio heardByEngine = WavTools::read(m_recording);
    const QVector<double> engineSound = WavTools::fromFirstSound(heardByEngine.samples);
    QVERIFY2(engineSound.size() > heardByEngine.rate, qPrintable(QStringLiteral("%1 samples of sound in %2")
                                                                     .arg(engineSound.size()).arg(m_recording)));
    QVERIFY(WavTools::rms(engineSound) > 0.05);
    const double engineHeard = WavTools::dominantFrequency(engineSound, heardByEngine.rate);
    QVERIFY2(std::fabs(engineHeard - kPeerTone) < 20.0, qPrintable(QString::number(engineHeard)));

    // ... and baresip heard the engine's WAV file.
    const QString heardFile = baresipHeardFile();
    QVERIFY2(!heardFile.isEmpty(), qPrintable(diagnostics()));
    const WavTools::Audio heardByPeer = WavTools::read(heardFile);
    const QVector<double> peerSound = WavTools::fromFirstSound(heardByPeer.samples);
    QVERIFY2(peerSound.size() > heardByPeer.rate, qPrintable(heardFile));
    const double peerHeard = WavTools::dominantFrequency(peerSound, heardByPeer.rate);
    QVERIFY2(std::fabs(peerHeard - kEngineTone) < 20.0, qPrintable(QString::number(peerHeard)));

    QVERIFY(QTest::qWaitFor([&]() { return m_engine->getNumberOfBusyLines() == 0; }, TestWaits::kEventMs));
}

void TestEngineEndToEnd::hangUpByPeer()
{
    QVERIFY(startBaresip(false));
    int line = -1;
    QVERIFY2(establishCallFromBaresip(&line), qPrintable(diagnostics()));
    QVERIFY(m_control->command(QStringLiteral("hangup")));
    WAIT_ENGINE("finished");
    QCOMPARE(m_events->first(QStringLiteral("finished")), QStringLiteral("finished %1").arg(line));
    disconnectDevices(line);
    QVERIFY(QTest::qWaitFor([&]() { return m_engine->getNumberOfBusyLines() == 0; }, TestWaits::kEventMs));
}

void TestEngineEndToEnd::outgoingCallThroughProxy()
{
    QVERIFY(startBaresip(true, QStringLiteral("auto")));
    const int line = m_engine->startAudioCall(QStringLiteral("sip:200@%1").arg(kRegistrarIp));
    QVERIFY2(line >= 0, qPrintable(m_engine->getErrorMessage(line)));
    WAIT_ENGINE("established");
    QCOMPARE(m_events->first(QStringLiteral("established")), QStringLiteral("established %1").arg(line));
    WAIT_BARESIP("CALL_ESTABLISHED");
    QVERIFY(m_control->command(QStringLiteral("hangup")));
    WAIT_ENGINE("finished");
    QVERIFY(QTest::qWaitFor([&]() { return m_engine->getNumberOfBusyLines() == 0; }, TestWaits::kEventMs));
}

void TestEngineEndToEnd::dtmfToPeer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("digits");
    QTest::newRow("SIP INFO") << 1 << QStringLiteral("5#");
    QTest::newRow("RFC 2833 events in the RTP stream") << 0 << QStringLiteral("7*");
}

void TestEngineEndToEnd::dtmfToPeer()
{
    QFETCH(int, mode);
    QFETCH(QString, digits);
    QVERIFY(startBaresip(false));
    int line = -1;
    QVERIFY2(establishCallFromBaresip(&line), qPrintable(diagnostics()));
    m_engine->setDtmfDeliveryMode(static_cast<DtmfDeliveryModeType>(mode));
    for (int i = 0; i < digits.size(); ++i) {
        QCOMPARE(m_engine->sendDtmf(line, digits.at(i).toLatin1(), 160), 0);
        const QJsonObject event = m_control->waitEvent(QStringLiteral("CALL_DTMF_START"), TestWaits::kEventMs, i + 1);
        QVERIFY2(!event.isEmpty(), qPrintable(diagnostics()));
        QCOMPARE(event.value(QStringLiteral("param")).toString(), QString(digits.at(i)));
    }
    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    WAIT_BARESIP("CALL_CLOSED");
    disconnectDevices(line);
}

void TestEngineEndToEnd::dtmfFromPeerInRtp()
{
    QVERIFY(startBaresip(false));
    int line = -1;
    QVERIFY2(establishCallFromBaresip(&line), qPrintable(diagnostics()));
    QVERIFY(m_control->command(QStringLiteral("sndcode"), QStringLiteral("9")));
    WAIT_ENGINE("dtmf");
    QCOMPARE(m_events->first(QStringLiteral("dtmf")), QStringLiteral("dtmf %1 9").arg(line));
    QVERIFY(m_control->command(QStringLiteral("sndcode"), QStringLiteral("#")));
    WAIT_ENGINE("dtmf", 10000, 2);
    QCOMPARE(m_events->events().filter(QRegularExpression(QStringLiteral("^dtmf "))).last(),
             QStringLiteral("dtmf %1 #").arg(line));
    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    disconnectDevices(line);
}

// baresip sends its digits only in the RTP stream; SIPp sends an INFO.
void TestEngineEndToEnd::dtmfFromPeerInInfo()
{
    QCOMPARE(m_engine->enableSipMethod(QStringLiteral("INFO")), 0);
    SipPeers::Sipp caller(m_dir->path(), QStringLiteral("uac_info_message.xml"), kSippIp, 5090);
    caller.setValue(QStringLiteral("info"), QStringLiteral("200"));
    caller.setValue(QStringLiteral("message"), QStringLiteral("200"));
    caller.setArguments({ QStringLiteral("-s"), QStringLiteral("100"), kEngineIp + QStringLiteral(":5080") });
    QVERIFY(caller.start());
    WAIT_ENGINE("incoming");
    const int line = m_events->first(QStringLiteral("incoming")).split(' ').value(1).toInt();
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    WAIT_ENGINE("dtmf");
    QCOMPARE(m_events->first(QStringLiteral("dtmf")), QStringLiteral("dtmf %1 5").arg(line));
    WAIT_ENGINE("info");
    QCOMPARE(m_events->first(QStringLiteral("info")), QStringLiteral("info %1 hello").arg(line));
    WAIT_ENGINE("finished");
    QVERIFY2(caller.waitPassed(), qPrintable(caller.output()));
}

void TestEngineEndToEnd::holdAndResumeByEngine()
{
    QVERIFY(startBaresip(false));
    int line = -1;
    QVERIFY2(establishCallFromBaresip(&line), qPrintable(diagnostics()));
    QCOMPARE(m_engine->getLineOnHoldStatus(line), int(FULL_DUPLEX));

    QCOMPARE(m_engine->setLineOnHoldStatus(line, ON_HOLD), 0);
    // The change is pending until baresip answers the re-INVITE; on a busy
    // machine its answer on loopback can be taken before this thread asks.
    const int justAfter = m_engine->getLineOnHoldStatus(line);
    QVERIFY2(justAfter == HOLD_CHANGE_PENDING || justAfter == ON_HOLD, qPrintable(QString::number(justAfter)));
    WAIT_ENGINE("holdOk");
    QCOMPARE(m_engine->getLineOnHoldStatus(line), int(ON_HOLD));

    QCOMPARE(m_engine->setLineOnHoldStatus(line, FULL_DUPLEX), 0);
    WAIT_ENGINE("holdOk", 10000, 2);
    QCOMPARE(m_engine->getLineOnHoldStatus(line), int(FULL_DUPLEX));
    QCOMPARE(m_events->count(QStringLiteral("holdFail")), 0);

    // The call is still up in both directions.
    QCOMPARE(m_engine->sendDtmf(line, '3', 160), 0);
    QCOMPARE(m_control->waitEvent(QStringLiteral("CALL_DTMF_START")).value(QStringLiteral("param")).toString(),
             QStringLiteral("3"));
    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    WAIT_BARESIP("CALL_CLOSED");
    disconnectDevices(line);
}

void TestEngineEndToEnd::holdAndResumeByPeer()
{
    QVERIFY(startBaresip(false));
    int line = -1;
    QVERIFY2(establishCallFromBaresip(&line), qPrintable(diagnostics()));
    QVERIFY(m_control->command(QStringLiteral("hold")));
    QVERIFY2(QTest::qWaitFor([&]() { return m_engine->getLineOnHoldStatus(line) == int(REMOTE_ON_HOLD); },
                             TestWaits::kEventMs),
             qPrintable(diagnostics()));
    QVERIFY(m_control->command(QStringLiteral("resume")));
    QVERIFY2(QTest::qWaitFor([&]() { return m_engine->getLineOnHoldStatus(line) == int(FULL_DUPLEX); },
                             TestWaits::kEventMs),
             qPrintable(QStringLiteral("hold state %1\n").arg(m_engine->getLineOnHoldStatus(line)) + diagnostics()));
    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    WAIT_BARESIP("CALL_CLOSED");
    disconnectDevices(line);
}

// The engine hands baresip's call over to user 300 (SIPp, reached through
// kamailio): baresip calls SIPp, and the engine leaves its own call by
// itself once baresip has taken the transfer on (the program lets the call
// go as soon as it asks for the transfer).
void TestEngineEndToEnd::blindTransfer()
{
    SipPeers::Sipp target(m_dir->path(), QStringLiteral("uas_answer.xml"), kSippIp, 5090);
    QVERIFY(target.start());
    QVERIFY(target.waitListening());
    QVERIFY(startBaresip(false));
    int line = -1;
    QVERIFY2(establishCallFromBaresip(&line), qPrintable(diagnostics()));
    QCOMPARE(m_engine->redirectEstablishedCallToSipAddress(line, QStringLiteral("sip:300@%1").arg(kRegistrarIp)), 0);
    WAIT_BARESIP("CALL_ESTABLISHED", 10000, 2);
    WAIT_BARESIP("CALL_CLOSED");
    WAIT_ENGINE("finished");
    QCOMPARE(m_events->first(QStringLiteral("finished")), QStringLiteral("finished %1").arg(line));
    QCOMPARE(m_engine->stopEstablishedAudioCall(line), -42);
    disconnectDevices(line);
    // Nothing that baresip still says about the transfer takes a line.
    QTest::qWait(500);
    QVERIFY(QTest::qWaitFor([&]() { return m_engine->getNumberOfBusyLines() == 0; }, TestWaits::kEventMs));
    // The transferred call goes on between baresip and SIPp until baresip
    // hangs up.
    QCOMPARE(m_control->eventCount(QStringLiteral("CALL_CLOSED")), 1);
    QVERIFY(m_control->command(QStringLiteral("hangup")));
    QVERIFY2(target.waitPassed(), qPrintable(target.output()));
}

void TestEngineEndToEnd::refuse()
{
    QVERIFY(startBaresip(false));
    const int line = callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(diagnostics()));
    QCOMPARE(m_engine->refuseAudioCall(line), 0);
    const QJsonObject closed = m_control->waitEvent(QStringLiteral("CALL_CLOSED"));
    QVERIFY2(closed.value(QStringLiteral("param")).toString().contains(QLatin1String("486")), qPrintable(diagnostics()));
    QVERIFY(QTest::qWaitFor([&]() { return m_engine->getNumberOfBusyLines() == 0; }, TestWaits::kEventMs));
}

void TestEngineEndToEnd::cancelByPeer()
{
    QVERIFY(startBaresip(false));
    const int line = callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(diagnostics()));
    QVERIFY(m_control->command(QStringLiteral("hangup")));
    WAIT_ENGINE("canceled");
    QCOMPARE(m_events->first(QStringLiteral("canceled")), QStringLiteral("canceled %1").arg(line));
    QCOMPARE(m_engine->answerAudioCall(line), -42);
    QVERIFY(QTest::qWaitFor([&]() { return m_engine->getNumberOfBusyLines() == 0; }, TestWaits::kEventMs));
}

void TestEngineEndToEnd::cancelByEngine()
{
    QVERIFY(startBaresip(true, QStringLiteral("manual")));
    const int line = m_engine->startAudioCall(QStringLiteral("sip:200@%1").arg(kRegistrarIp));
    QVERIFY2(line >= 0, qPrintable(m_engine->getErrorMessage(line)));
    WAIT_ENGINE("ringing");
    QCOMPARE(m_engine->cancelUnansweredAudioCall(line), 0);
    WAIT_ENGINE("cancelAccepted");
    WAIT_BARESIP("CALL_CLOSED");
    QVERIFY(QTest::qWaitFor([&]() { return m_engine->getNumberOfBusyLines() == 0; }, TestWaits::kEventMs));
}

void TestEngineEndToEnd::doNotDisturb()
{
    QVERIFY(startBaresip(false));
    QCOMPARE(m_engine->enableDoNotDisturb(true), 0);
    QVERIFY(m_control->command(QStringLiteral("dial"), QStringLiteral("sip:100@%1").arg(kRegistrarIp)));
    const QJsonObject closed = m_control->waitEvent(QStringLiteral("CALL_CLOSED"));
    QVERIFY2(closed.value(QStringLiteral("param")).toString().contains(QLatin1String("486")), qPrintable(diagnostics()));
    QCOMPARE(m_events->count(QStringLiteral("incoming")), 0);

    QCOMPARE(m_engine->enableDoNotDisturb(false), 0);
    QVERIFY2(callFromBaresip() >= 0, qPrintable(diagnostics()));
}

int main(int argc, char** argv)
{
    if (!SipPeers::enterPrivateNetwork({ kEngineIp, kSippIp, kBaresipIp }))
        return 1;
    // baresip sends its RTP from a socket bound to every address; on one
    // machine the kernel would give it the engine's own address as source.
    // As a peer on a host of its own, it sends from the address of its SDP.
    if (std::system("ip route replace local 127.0.0.2 dev lo proto kernel scope host src 127.0.0.4 table local") != 0)
        return 1;
    QCoreApplication app(argc, argv);
    TestEngineEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine_e2e.moc"
