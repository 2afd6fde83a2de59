// The wrapper's sound devices during calls: a device change moves a live
// call's audio and a ringing tone, and a held call's end leaves the active
// call routed. Real engine, kamailio, baresip and SIPp in a network
// namespace of the test's own with a PulseAudio null sink.
#include "baresipcontrol.h"
#include "orxqtengine.h"
#include "settings/zaudiodevice.h"
#include "sippeers.h"
#include "softphonecase.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <cmath>

using namespace SoftphoneTestBed;

namespace {

// A PulseAudio sine source made the default source for the lifetime of the
// object: a steady tone as the microphone. Its latency is fixed at two
// seconds, so the server hands its audio over two seconds at a time.
class ToneMicrophone
{
public:
    ToneMicrophone()
    {
        QProcess load;
        load.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                                             QStringLiteral("source_name=tone"), QStringLiteral("frequency=1000")});
        if (!load.waitForFinished(TestWaits::kEventMs) || load.exitCode() != 0)
            return;
        m_module = QString::fromLatin1(load.readAllStandardOutput()).trimmed();
        m_ready = QProcess::execute(QStringLiteral("pactl"),
                                    {QStringLiteral("set-default-source"), QStringLiteral("tone")})
            == 0;
    }
    ~ToneMicrophone()
    {
        QProcess::execute(QStringLiteral("pactl"),
                          {QStringLiteral("set-default-source"), QStringLiteral("nullsink.monitor")});
        if (!m_module.isEmpty())
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), m_module});
    }
    bool isReady() const { return m_ready; }

private:
    QString m_module;
    bool m_ready = false;
};

// The first channel of a 16-bit PCM WAV file, and its rate.
std::vector<int> wavSamples(const QString &path, int *rate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const int data = bytes.indexOf("data");
    if (bytes.size() < 44 || data < 0)
        return {};
    auto le16 = [&](int at) { return int(qint16(quint16(uchar(bytes[at])) | quint16(uchar(bytes[at + 1])) << 8)); };
    const int channels = le16(22);
    *rate = int(quint32(uchar(bytes[24])) | quint32(uchar(bytes[25])) << 8 | quint32(uchar(bytes[26])) << 16);
    std::vector<int> samples;
    for (int at = data + 8; at + 2 * channels <= bytes.size(); at += 2 * channels)
        samples.push_back(le16(at));
    return samples;
}

int idOf(const QList<ZAudioDevice *> &devices, const QString &longName)
{
    for (const ZAudioDevice *device : devices) {
        if (device->getLongName() == longName)
            return device->getDeviceId();
    }
    return -1;
}

// Where a steady tone starts in what was heard: the first sample above half
// the loudest one.
struct HeardTone
{
    double peak = 0;
    size_t first = 0;
};

HeardTone findTone(const std::vector<int> &heard)
{
    HeardTone tone;
    for (const int sample : heard)
        tone.peak = std::max(tone.peak, double(std::abs(sample)));
    while (tone.first < heard.size() && std::abs(heard[tone.first]) < tone.peak / 2)
        ++tone.first;
    return tone;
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
    void microphoneToneReachesTheFarEndWhole();
    void changedDevicesJoinTheCallAtTheUsersLevels();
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
    QTRY_VERIFY(m_engine->engine()->getLineOutgoingPeakLevel(line, AUDIO_CHANNEL_LEFT) > 0);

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
    QTRY_VERIFY(!held.isEmpty());

    SipPeers::Sipp caller(m_bed->dir(), QStringLiteral("uac_invite_wait_bye.xml"), QLatin1String(kSippIp), 5090);
    caller.setArguments({QStringLiteral("-s"), QStringLiteral("100"), QLatin1String(kEngineIp) + QStringLiteral(":5080")});
    QVERIFY(caller.start());
    QTRY_COMPARE(m_incoming->count(), 2);
    const int lineB = static_cast<int>(m_incoming->at(1).at(0).toULongLong());
    QVERIFY(lineB != lineA);
    QCOMPARE(m_engine->answerAudioCall(lineB), 0);
    QTRY_COMPARE(m_established->count(), 2);
    QCOMPARE(m_engine->micLine(), lineB);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 2);

    QVERIFY(m_bed->control()->command(QStringLiteral("hangup")));
    QTRY_COMPARE(m_terminated->count(), 1);
    QCOMPARE(m_terminated->at(0).at(0).toInt(), lineA);
    QCOMPARE(m_engine->micLine(), lineB);
    QCOMPARE(m_engine->speakerLine(), lineB);
    QCOMPARE(m_engine->currentLine(), lineB);
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 1);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 1);

    // B's own hang-up unroutes it and ends it.
    m_engine->hangupAudioCall(lineB);
    QVERIFY2(caller.waitPassed(), qPrintable(caller.output()));
    QCOMPARE(linesFedBy(m_engine->engine(), m_engine->micDeviceId()), 0);
    QCOMPARE(linesPlayingOn(m_engine->engine(), m_engine->speakerDeviceId()), 0);
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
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

// A steady tone as the microphone, through the engine, G.711 and RTP to
// baresip, which keeps what it decodes: the tone arrives whole, without a
// dropped sample or a silent packet. (The tone's source hands its audio over
// two seconds at a time, and its first block fills the capture ring far
// above its usual level.) The call lasts until baresip has heard the part
// checked: on a loaded machine the engine's sending falls behind the clock
// for a while (a packet due during a stall is sent later, not twice), so a
// fixed time says nothing about how much has been heard.
void TestZPEngineDevices::microphoneToneReachesTheFarEndWhole()
{
    ToneMicrophone tone;
    QVERIFY(tone.isReady());
    m_bed->recordWhatBaresipHears(true);
    QVERIFY2(m_bed->startBaresip(false), qPrintable(reason()));
    m_bed->recordWhatBaresipHears(false);
    const int line = establishedCallFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));

    // From the first packet of tone on, for a second and a half: the
    // source's next block is due about two seconds after the first.
    int rate = 0;
    std::vector<int> heard;
    HeardTone found;
    size_t packet = 0;
    size_t from = 0;
    size_t to = 0;
    const auto checkedPartHeard = [&]() {
        heard = wavSamples(m_bed->baresipHeardFile(), &rate);
        if (rate <= 0 || heard.empty())
            return false;
        found = findTone(heard);
        packet = size_t(rate / 50);
        from = found.first + packet;
        to = from + size_t(rate) * 3 / 2;
        return found.peak > 3000 && to + 1 < heard.size();
    };
    const bool whole = QTest::qWaitFor(checkedPartHeard, TestWaits::kEventMs);
    m_engine->hangupAudioCall(line);
    QVERIFY(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty());
    m_bed->stopBaresip();
    QVERIFY2(whole, qPrintable(QStringLiteral("%1 samples of %2 Hz, peak %3, tone from %4")
                                   .arg(heard.size()).arg(rate).arg(found.peak).arg(found.first)));

    // A steady sine obeys x[n-1] + x[n+1] = 2 cos(w) x[n] (G.711 adds a few
    // per cent of noise); a dropped sample or a silent packet breaks it.
    const double twoCos = 2 * std::cos(2 * M_PI * 1000 / rate);
    QStringList breaks;
    for (size_t i = from; i < to; ++i) {
        const double residual = heard[i - 1] + heard[i + 1] - twoCos * heard[i];
        if (std::fabs(residual) > found.peak * 0.2)
            breaks << QString::number(double(i - found.first) / rate, 'f', 4);
    }
    QVERIFY2(breaks.isEmpty(), qPrintable(QStringLiteral("breaks at (s after the first tone): ")
                                          + breaks.mid(0, 20).join(' ')));
}

// The user's levels are on the devices newly chosen before the call's audio
// reaches them: a level applies to the audio as a device takes it in, and a
// microphone joining at its default, full level sent what it had recorded
// until the window set the level again.
void TestZPEngineDevices::changedDevicesJoinTheCallAtTheUsersLevels()
{
    const QString next = m_engine->micDeviceId() == idOf(m_engine->getAudioInputDeviceList(), QStringLiteral("pulse"))
        ? QStringLiteral("default")
        : QStringLiteral("pulse");
    QVERIFY2(m_bed->startBaresip(false), qPrintable(reason()));
    const int line = establishedCallFromBaresip();
    QVERIFY2(line >= 0, qPrintable(reason()));
    QCOMPARE(m_engine->setInputAudioValue(30), 0);
    QCOMPARE(m_engine->setOutputAudioValue(40), 0);

    // Each set-up makes its capture devices anew, at the engine's default
    // level.
    QVERIFY(m_bed->writeOrxIni(next, next, next));
    QVERIFY(m_engine->setupDevices());
    const int mic = m_engine->micDeviceId();
    const int speaker = m_engine->speakerDeviceId();
    QCOMPARE(mic, idOf(m_engine->getAudioInputDeviceList(), next));
    QCOMPARE(speaker, idOf(m_engine->getAudioOutputDeviceList(), next));
    QCOMPARE(linesFedBy(m_engine->engine(), mic), 1);
    // 30 % and 40 % of the engine's scale of 64.
    QCOMPARE(m_engine->engine()->getDeviceVolumeLevel(mic), 19);
    QCOMPARE(m_engine->engine()->getDeviceVolumeLevel(speaker), 26);

    m_engine->hangupAudioCall(line);
    QVERIFY(!m_bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty());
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
