#include "codecs/dummy_codec.h"
#include "codecs/g711_codec.h"
#include "media/audioreaderthread.h"
#include "media/audiowriterthread.h"
#include "media/filereaderthread.h"
#include "media/filewriterthread.h"
#include "media/internalaudioformat.h"
#include "media/mediaclock.h"
#include "media/networkreaderthread.h"
#include "media/networkwriterthread.h"
#include "media/rawaudiorbuf.h"
#include "media/timeticker.h"
#include "media/virtualinputdevice.h"
#include "media/virtualoutputdevice.h"

#include "heldatstart.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// An input device driven by the test instead of a thread: packets are put
// into its raw buffer and pushed through the input pipeline.
class ProbeInput : public VirtualInputDevice
{
public:
    explicit ProbeInput(const QString& name = QStringLiteral("probe-in"))
        : VirtualInputDevice(name)
    {
        m_ring = new RawAudioRBuf(8000.0, 2, 1, 500);
        setCodec(QSharedPointer<AudioCodec>(new Dummy_Codec(8000, 2, 1)), nullptr, 0);
    }
    int openResult = 0;
    int opens = 0;
    int closes = 0;
    std::vector<bool> fills;

    void push(std::vector<int16_t> samples)
    {
        m_rawBuffer = reinterpret_cast<uint8_t*>(samples.data());
        processInputPacket(uint32_t(samples.size() * 2), false);
        m_rawBuffer = nullptr;
    }
    void setPacket(std::vector<int16_t>& samples) { m_currentPacket = reinterpret_cast<uint8_t*>(samples.data()); }
    void volume(unsigned us, int v) { applyVolume(us, v); }
    void peaks(unsigned us) { measurePeaks(us); }
    void filter(std::vector<int16_t>& samples, int channels)
    {
        lowPass(reinterpret_cast<uint8_t*>(samples.data()), uint32_t(samples.size()), channels, 2);
    }
    void read() override {}

protected:
    void processPacket() override {}
    int openDevice() override
    {
        ++opens;
        return openResult;
    }
    int closeDevice() override
    {
        ++closes;
        return 0;
    }
    void fillRing(bool delivered) override { fills.push_back(delivered); }
};

class ProbeOutput : public VirtualOutputDevice
{
public:
    ProbeOutput()
        : VirtualOutputDevice(QStringLiteral("probe-out"))
    {
        setCodec(QSharedPointer<AudioCodec>(new Dummy_Codec(8000, 2, 1)), nullptr, 0);
    }
    std::vector<std::vector<int16_t>> consumed;

    // One output cycle as the device's thread runs it.
    void cycle()
    {
        m_DeviceIsRunning.store(true);
        processOutput();
    }
    bool timeToOutput() { return isTimeToOutput(); }
    void anchor(uint64_t ms) { m_lastOutputTime = ms; }

protected:
    void processPacket() override { processOutput(); }
    int closeDevice() override { return 0; }
    void encode() override { m_encodedBuffer = m_convertedBuffer; }
    void consume() override
    {
        const auto* p = reinterpret_cast<const int16_t*>(m_encodedBuffer);
        consumed.emplace_back(p, p + m_encodedBytesPerPacket / 2);
    }
};

// A codec with chosen packet times, as the compressing codecs declare them.
class FramedCodec : public AudioCodec
{
public:
    explicit FramedCodec(int first)
        : AudioCodec(true)
    {
        m_name = QStringLiteral("FRAMED");
        m_allowedPacketTimes[0] = first;
    }
    int encode(const int16_t*, uint8_t*, const CodecFrameParams*) override { return 0; }
    int decode(int16_t*, int, const uint8_t*, int, const CodecFrameParams*) override { return 0; }
    void decoder_stop() override {}
    void encoder_stop() override {}
};

// A device run by its own thread, as the engine runs every device; it only
// counts the packet steps that thread works.
class SteppingDevice : public VirtualDevice
{
public:
    SteppingDevice()
        : VirtualDevice(QStringLiteral("stepping"))
    {
    }
    ~SteppingDevice() override { stopThread(); }
    std::atomic<int> steps{0};
    // Ends the thread and waits for it, its stream left as it is.
    void endThread() { stopThread(); }

protected:
    void processPacket() override { ++steps; }
    int openDevice() override { return 0; }
    int closeDevice() override { return 0; }
    void lowPassDecoded() override {}
    void lowPassAdapted() override {}
};

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > TestWaits::kEventMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Every kind of device the engine runs, held at its start; files go to dir.
std::unique_ptr<ThreadStartGate> heldDevice(const QString& kind, const QString& dir)
{
    if (kind == QLatin1String("device"))
        return std::make_unique<HeldAtStart<SteppingDevice>>();
    if (kind == QLatin1String("input"))
        return std::make_unique<HeldAtStart<ProbeInput>>();
    if (kind == QLatin1String("output"))
        return std::make_unique<HeldAtStart<ProbeOutput>>();
    if (kind == QLatin1String("sound-card capture"))
        return std::make_unique<HeldAtStart<AudioReaderThread>>(kind, -1, 0, 0, 0);
    if (kind == QLatin1String("sound-card playback"))
        return std::make_unique<HeldAtStart<AudioWriterThread>>(kind, -1, 0, 0, 0);
    if (kind == QLatin1String("WAV player")) {
        // Raw audio in the internal format: a second of silence.
        QFile file(dir + QStringLiteral("/silence.raw"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(16000, 0)) != 16000)
            return nullptr;
        file.close();
        return std::make_unique<HeldAtStart<FileReaderThread>>(file.fileName());
    }
    if (kind == QLatin1String("WAV recorder"))
        return std::make_unique<HeldAtStart<FileWriterThread>>(dir + QStringLiteral("/recorded.wav"));
    CodecParams pcmu;
    pcmu.clockRate = 8000;
    pcmu.ptime = 20;
    pcmu.payloadType = 0;
    pcmu.codecName = QStringLiteral("PCMU");
    const QSharedPointer<AudioCodec> codec(new G711_Codec(0));
    if (kind == QLatin1String("RTP receive")) {
        auto device = std::make_unique<HeldAtStart<NetworkReaderThread>>(kind);
        return device->setCodec(codec, pcmu) == 0 ? std::move(device) : nullptr;
    }
    if (kind == QLatin1String("RTP send")) {
        auto device = std::make_unique<HeldAtStart<NetworkWriterThread>>(kind);
        return device->setCodec(codec, pcmu) == 0 ? std::move(device) : nullptr;
    }
    return nullptr;
}

struct DeviceKind
{
    const char* name;
    // Whether its stream opens here: a sound card's needs a sound server.
    bool opensStream;
};
const DeviceKind kDeviceKinds[] = {{"device", true},
                                   {"input", true},
                                   {"output", true},
                                   {"sound-card capture", false},
                                   {"sound-card playback", false},
                                   {"WAV player", true},
                                   {"WAV recorder", true},
                                   {"RTP receive", true},
                                   {"RTP send", true}};

std::vector<int16_t> constant(int16_t v, size_t n = 160)
{
    return std::vector<int16_t>(n, v);
}

} // namespace

class TestDevices : public QObject
{
    Q_OBJECT

private slots:
    void init() { InternalAudioFormat::set(8000.0, 2, 1); }
    void volumeRange_data();
    void volumeRange();
    void volumeScaling_data();
    void volumeScaling();
    void peakLevels_data();
    void peakLevels();
    void streamCounting();
    void openFailureLeavesCounterAtZero();
    void streamStartedWhileTheThreadStepsIsWorked();
    void inputSlots();
    void mixing_data();
    void mixing();
    void pausedOutputGivesSilence();
    void pacing_data();
    void pacing();
    void heldUpOutputKeepsItsSchedule_data();
    void heldUpOutputKeepsItsSchedule();
    void vadHangTime();
    void vadSettings_data();
    void vadSettings();
    void lowPassFilter();
    void lowPassSaturates();
    void packetTimes_data();
    void packetTimes();
    void registryFindsDevicesById();
    void stopAskedBeforeTheThreadRunsWins_data();
    void stopAskedBeforeTheThreadRunsWins();
    void stopAskedOfNoThreadIsForgotten_data();
    void stopAskedOfNoThreadIsForgotten();
};

void TestDevices::volumeRange_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("result");
    QTest::newRow("64") << 64 << 0;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("65") << 65 << -3;
    QTest::newRow("-1") << -1 << -3;
}

void TestDevices::volumeRange()
{
    QFETCH(int, volume);
    QFETCH(int, result);
    ProbeInput in;
    QCOMPARE(in.setVolumeLevel(volume), result);
    QCOMPARE(in.getVolumeLevel(), result == 0 ? volume : 63);
}

void TestDevices::volumeScaling_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("expected");
    QTest::newRow("63 positive") << 63 << 64 << 63;
    QTest::newRow("63 negative") << 63 << -64 << -63;
    QTest::newRow("64 acts as 63") << 64 << 64 << 63;
    QTest::newRow("half") << 32 << 1000 << 500;
    QTest::newRow("mute") << 0 << 32767 << 0;
    QTest::newRow("full scale") << 63 << -32768 << -32256;
}

void TestDevices::volumeScaling()
{
    QFETCH(int, volume);
    QFETCH(int, sample);
    QFETCH(int, expected);
    ProbeInput in;
    std::vector<int16_t> packet = constant(int16_t(sample));
    in.setPacket(packet);
    in.volume(20000, volume);
    for (int16_t s : packet)
        QCOMPARE(int(s), expected);
}

void TestDevices::peakLevels_data()
{
    QTest::addColumn<int>("largest");
    QTest::addColumn<int>("peak");
    QTest::newRow("min") << -32768 << 100;
    QTest::newRow("silence") << 0 << 0;
    QTest::newRow("half") << 16384 << 50;
    QTest::newRow("just under one") << 327 << 0;
}

void TestDevices::peakLevels()
{
    QFETCH(int, largest);
    QFETCH(int, peak);
    ProbeInput in;
    std::vector<int16_t> packet = constant(7);
    packet[80] = int16_t(largest);
    in.setPacket(packet);
    in.peaks(20000);
    QCOMPARE(in.getPeakLevel(0), peak);
}

void TestDevices::streamCounting()
{
    ProbeInput in;
    QCOMPARE(in.stopStream(), -121);
    QCOMPARE(in.startStream(), 0);
    QCOMPARE(in.startStream(), 0);
    QCOMPARE(in.opens, 1);
    QCOMPARE(in.getStreamStartCounter(), 2);
    QCOMPARE(in.stopStream(), 0);
    QCOMPARE(in.closes, 0);
    QCOMPARE(in.getStreamStartCounter(), 1);
    QCOMPARE(in.stopStream(), 0);
    QCOMPARE(in.closes, 1);
    QCOMPARE(in.getStreamStartCounter(), 0);
    QCOMPARE(in.stopStream(), -121);
}

void TestDevices::openFailureLeavesCounterAtZero()
{
    ProbeInput in;
    in.openResult = -122;
    QCOMPARE(in.startStream(), -122);
    QCOMPARE(in.getStreamStartCounter(), 0);
}

void TestDevices::streamStartedWhileTheThreadStepsIsWorked()
{
    // In a call the streams of the other devices start and stop while a
    // device's thread is being started: each start wakes every device, so
    // the thread is stepping (with no stream of its own yet) at the moment
    // the engine opens its stream. The stream must stay open and be worked;
    // a device that lost it would never take its connection changes, and
    // the engine waits for those for good.
    std::atomic<bool> othersStarting{true};
    std::thread others([&othersStarting] {
        while (othersStarting.load())
            MediaClock::instance().interrupt();
    });
    SteppingDevice device;
    QString failure;
    for (int attempt = 0; attempt < 2000 && failure.isEmpty(); ++attempt) {
        device.steps.store(0);
        device.start();
        QElapsedTimer waited;
        waited.start();
        while (!device.isDeviceRunning() && waited.elapsed() < TestWaits::kEventMs)
            QThread::yieldCurrentThread();
        if (!device.isDeviceRunning()) {
            failure = QStringLiteral("attempt %1: the thread did not start").arg(attempt);
            break;
        }
        if (device.startStream() != 0) {
            failure = QStringLiteral("attempt %1: the stream did not start").arg(attempt);
            break;
        }
        waited.restart();
        while (device.steps.load() == 0 && device.isStreamRunning() && waited.elapsed() < TestWaits::kEventMs)
            QThread::yieldCurrentThread();
        if (!device.isStreamRunning())
            failure = QStringLiteral("attempt %1: the thread dropped the stream just started").arg(attempt);
        else if (device.steps.load() == 0)
            failure = QStringLiteral("attempt %1: the open stream was never worked").arg(attempt);
        // The stream is closed with no thread left to take the stop, which
        // spares the round the wait for it.
        device.endThread();
        device.stopStream();
    }
    othersStarting.store(false);
    others.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestDevices::inputSlots()
{
    ProbeOutput out;
    std::vector<std::unique_ptr<ProbeInput>> inputs;
    for (int i = 0; i < 6; ++i)
        inputs.emplace_back(new ProbeInput);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(out.registerVid(inputs[size_t(i)].get()), 0);
    QCOMPARE(out.registerVid(inputs[5].get()), -202);
    QCOMPARE(out.registerVid(inputs[0].get()), -201);
    QCOMPARE(out.unregisterVid(inputs[5].get()), -1);
    QCOMPARE(out.unregisterVid(inputs[2].get()), 0);
    // The slot is freed by the output's next cycle once the change is flagged.
    QCOMPARE(out.startStream(), 0);
    out.CDOPPending.store(true);
    out.cycle();
    MediaClock::instance().publish(uint32_t(MediaClock::instance().now() + 20));
    out.cycle();
    QVERIFY(!out.CDOPPending.load());
    QCOMPARE(out.registerVid(inputs[5].get()), 0);
}

void TestDevices::mixing_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("mixed");
    QTest::newRow("two inputs of 3") << QList<int>{3, 3} << 2;
    QTest::newRow("one input") << QList<int>{1000} << 1000;
    QTest::newRow("five inputs") << QList<int>{32767, 32767, 32767, 32767, 32767} << 32765;
    QTest::newRow("opposite") << QList<int>{-20000, 20000} << 0;
    QTest::newRow("three") << QList<int>{300, -301, 7} << 100 - 100 + 2;
}

void TestDevices::mixing()
{
    QFETCH(QList<int>, values);
    QFETCH(int, mixed);
    ProbeOutput out;
    out.setVolumeLevel(64);
    std::vector<std::unique_ptr<ProbeInput>> inputs;
    for (int v : values) {
        inputs.emplace_back(new ProbeInput);
        // Fill the ring straight from the test, then let readers in.
        const std::vector<int16_t> packet = constant(int16_t(v));
        QCOMPARE(inputs.back()->ring()->append(packet.data(), 20000), 0);
        QCOMPARE(out.registerVid(inputs.back().get()), 0);
    }
    QCOMPARE(out.startStream(), 0);
    out.CDOPPending.store(true);
    out.anchor(MediaClock::instance().now());
    MediaClock::instance().publish(uint32_t(MediaClock::instance().now() + 20));
    out.cycle();
    QCOMPARE(out.consumed.size(), size_t(1));
    QVERIFY(!out.isSilent());
    // The mix is then scaled by the output volume (64 acts as 63).
    const int expected = (mixed * 63) >> 6;
    for (int16_t s : out.consumed[0])
        QCOMPARE(int(s), expected);
}

void TestDevices::pausedOutputGivesSilence()
{
    ProbeOutput out;
    ProbeInput in;
    const std::vector<int16_t> packet = constant(5000);
    QCOMPARE(in.ring()->append(packet.data(), 20000), 0);
    QCOMPARE(out.registerVid(&in), 0);
    QCOMPARE(out.startStream(), 0);
    out.CDOPPending.store(true);
    out.setPaused(true);
    out.anchor(MediaClock::instance().now());
    MediaClock::instance().publish(uint32_t(MediaClock::instance().now() + 20));
    out.cycle();
    QCOMPARE(out.consumed.size(), size_t(1));
    QVERIFY(out.isSilent());
    QCOMPARE(out.getPeakLevel(0), 0);
    for (int16_t s : out.consumed[0])
        QCOMPARE(int(s), 0);
}

void TestDevices::pacing_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<bool>("outputs");
    QTest::newRow("41 ms late skips") << 41 << false;
    QTest::newRow("40 ms outputs") << 40 << true;
    QTest::newRow("20 ms outputs") << 20 << true;
    QTest::newRow("19 ms waits") << 19 << false;
}

void TestDevices::pacing()
{
    QFETCH(int, elapsed);
    QFETCH(bool, outputs);
    ProbeOutput out;
    const uint64_t base = MediaClock::instance().now() + 1000;
    MediaClock::instance().publish(uint32_t(base));
    out.anchor(base);
    MediaClock::instance().publish(uint32_t(base + uint64_t(elapsed)));
    QCOMPARE(out.timeToOutput(), outputs);
}

void TestDevices::heldUpOutputKeepsItsSchedule_data()
{
    // How long the output's thread is held up, again and again, in ms:
    // mostly not whole packet times of 20 ms; some within the packet time
    // it keeps its schedule through.
    QTest::addColumn<QList<int>>("holdUpsMs");
    QTest::newRow("a busy machine") << QList<int>{47, 33, 65, 29, 51, 70, 25, 58, 41, 63, 37, 55};
    QTest::newRow("late wakes and hold-ups") << QList<int>{21, 39, 42, 59, 61, 1013, 27, 250};
}

// An output stepped at every millisecond as its thread is, but for hold-ups:
// some 60 ms after each, its latest output was at the latest of the packet
// times it had before them, not later by what the hold-ups took past whole
// packet times (which would pile up as delay for the rest of the stream).
void TestDevices::heldUpOutputKeepsItsSchedule()
{
    QFETCH(QList<int>, holdUpsMs);
    ProbeOutput out;
    const uint64_t base = MediaClock::instance().now() + 1000;
    MediaClock::instance().publish(uint32_t(base));
    out.anchor(base);
    uint64_t now = base;
    uint64_t lastOutput = base;
    auto stepFor = [&](int ms) {
        for (int i = 0; i < ms; ++i) {
            MediaClock::instance().publish(uint32_t(++now));
            if (out.timeToOutput())
                lastOutput = now;
        }
    };
    stepFor(60);
    QCOMPARE(lastOutput, base + 60);
    for (const int holdUp : holdUpsMs) {
        now += uint64_t(holdUp);
        MediaClock::instance().publish(uint32_t(now));
        out.timeToOutput();
        stepFor(60);
        QVERIFY2(lastOutput == now - (now - base) % 20,
                 qPrintable(QStringLiteral("after a hold-up of %1 ms the output is %2 ms late")
                                .arg(holdUp)
                                .arg(qint64(lastOutput) - qint64(now - (now - base) % 20))));
    }
}

void TestDevices::vadHangTime()
{
    ProbeInput in;
    in.enableVad(true);
    // Default threshold 5e15 and hang time 1 s: 49 silent packets still pass,
    // the 50th (1 s of silence) is dropped, the first loud one passes again.
    for (int i = 0; i < 49; ++i)
        in.push(constant(0));
    in.push(constant(0));
    QCOMPARE(in.fills.size(), size_t(50));
    QVERIFY(in.fills[48]);
    QVERIFY(!in.fills[49]);
    QVERIFY(in.isVadSilent());
    in.push(constant(10000));
    QVERIFY(in.fills.back());
    QVERIFY(!in.isVadSilent());
    QCOMPARE(std::count(in.fills.begin(), in.fills.end(), true), 50);
}

void TestDevices::vadSettings_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("threshold");
    QTest::newRow("55") << 55 << 0 << 1e15;
    QTest::newRow("0") << 0 << 0 << 1e10;
    QTest::newRow("9") << 9 << 0 << 1e10;
    QTest::newRow("100") << 100 << 0 << 1e20;
    QTest::newRow("101") << 101 << -3 << 5e15;
    QTest::newRow("-1") << -1 << -3 << 5e15;
}

void TestDevices::vadSettings()
{
    QFETCH(int, sensitivity);
    QFETCH(int, result);
    QFETCH(double, threshold);
    ProbeInput in;
    QCOMPARE(in.setVadPowerThreshold(sensitivity), result);
    QCOMPARE(in.getVadThreshold(), threshold);
    QCOMPARE(in.setVadTimeThreshold(-1), -3);
    QCOMPARE(in.setVadTimeThreshold(300), 0);
    QCOMPARE(in.getVadHangTime(), 300000u);
}

void TestDevices::lowPassFilter()
{
    ProbeInput in;
    std::vector<int16_t> stereo = constant(1234);
    in.filter(stereo, 2);
    QCOMPARE(stereo, constant(1234));
    std::vector<int16_t> mono = constant(1000, 400);
    in.filter(mono, 1);
    for (size_t i = 40; i < mono.size(); ++i)
        QVERIFY2(qAbs(mono[i] - 1000) <= 1, qPrintable(QString::number(mono[i])));
}

void TestDevices::lowPassSaturates()
{
    // A full-scale step overshoots; the output clips instead of wrapping.
    ProbeInput in;
    std::vector<int16_t> step(200, -32768);
    for (size_t i = 100; i < step.size(); ++i)
        step[i] = 32767;
    in.filter(step, 1);
    bool clipped = false;
    for (size_t i = 108; i < step.size(); ++i) {
        QVERIFY2(step[i] > 0, qPrintable(QString("%1 at %2").arg(step[i]).arg(i)));
        clipped = clipped || step[i] == 32767;
    }
    QVERIFY(clipped);
    for (size_t i = 20; i < 100; ++i)
        QVERIFY2(step[i] < 0, qPrintable(QString("%1 at %2").arg(step[i]).arg(i)));
}

void TestDevices::packetTimes_data()
{
    QTest::addColumn<int>("firstAllowed");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("packetTime");
    QTest::newRow("0 with 30 ms codec") << 30000 << 0 << 0 << 30000;
    QTest::newRow("0 with 10 ms codec") << 10000 << 0 << 0 << 20000;
    QTest::newRow("refused keeps previous") << 20000 << 30000 << -62 << 20000;
    QTest::newRow("multiple accepted") << 20000 << 40000 << 0 << 40000;
}

void TestDevices::packetTimes()
{
    QFETCH(int, firstAllowed);
    QFETCH(int, requested);
    QFETCH(int, result);
    QFETCH(int, packetTime);
    ProbeOutput out;
    QCOMPARE(out.setCodec(QSharedPointer<AudioCodec>(new FramedCodec(firstAllowed)), nullptr, unsigned(requested)),
             result);
    QCOMPARE(int(out.getPacketTime()), packetTime);
    QCOMPARE(out.getCodec()->getName(), result == 0 ? QString("FRAMED") : QString("DUMMY"));
    QCOMPARE(int(out.getInternalBytesPerPacket()), packetTime * 16 / 1000);
}

void TestDevices::registryFindsDevicesById()
{
    int inputId = -1;
    {
        ProbeInput in;
        ProbeOutput out;
        inputId = in.getId();
        QCOMPARE(VirtualInputDevice::findById(in.getId()), &in);
        QCOMPARE(VirtualOutputDevice::findById(out.getId()), &out);
        QCOMPARE(VirtualOutputDevice::findById(in.getId()), nullptr);
        QVERIFY(out.getId() > in.getId());
    }
    QCOMPARE(VirtualInputDevice::findById(inputId), nullptr);
}

void TestDevices::stopAskedBeforeTheThreadRunsWins_data()
{
    QTest::addColumn<QString>("kind");
    // "thread": the engine ends an idle device's thread; "stream": the last
    // stop of a stream started with the thread; "no stream": a stop with no
    // stream started, which also ends the thread.
    QTest::addColumn<QString>("stop");
    for (const DeviceKind& kind : kDeviceKinds) {
        for (const char* stop : {"thread", "stream", "no stream"}) {
            if (kind.opensStream || QLatin1String(stop) != QLatin1String("stream"))
                QTest::addRow("%s, %s", kind.name, stop) << QString::fromLatin1(kind.name) << QString::fromLatin1(stop);
        }
    }
}

void TestDevices::stopAskedBeforeTheThreadRunsWins()
{
    // A thread started is running for QThread at once, but it runs its
    // run() only once the system schedules it; on a busy machine the stop
    // can come first. The stop must win: the thread ends as soon as it runs,
    // and the stop, which waits for it, returns.
    QFETCH(QString, kind);
    QFETCH(QString, stop);
    TimeTicker clock(1);
    clock.start();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::unique_ptr<ThreadStartGate> held = heldDevice(kind, dir.path());
    QVERIFY(held);
    VirtualDevice* device = held->device();
    if (stop == QLatin1String("stream"))
        QCOMPARE(device->startStream(), 0);
    device->start();
    QVERIFY(held->waitUntilHeld(TestWaits::kEventMs));

    bool asked = true;
    std::atomic<bool> stopped{false};
    int result = 0;
    std::thread stopper;
    if (stop == QLatin1String("no stream")) {
        result = device->stopStream();
        stopped.store(true);
    } else {
        // These stops wait for the thread: another thread asks them.
        const uint64_t interruptions = MediaClock::instance().interruptions();
        stopper = std::thread([&] {
            result = stop == QLatin1String("thread") ? (device->stopIdleThread(), 0) : device->stopStream();
            stopped.store(true);
        });
        // A stop wakes the devices' waits once it is asked.
        asked = waitFor([&] { return MediaClock::instance().interruptions() != interruptions; });
    }
    held->letRun();
    const bool ended = asked && device->wait(TestWaits::kEventMs) && waitFor([&] { return stopped.load(); });
    if (!ended) {
        // Lets a stop that waits for good go, so the test can end.
        held->endThread();
    }
    if (stopper.joinable())
        stopper.join();
    clock.stop();
    clock.wait();
    QVERIFY2(asked, "the stop was never asked");
    QVERIFY2(ended, "the thread ran on after the stop");
    QCOMPARE(result, stop == QLatin1String("no stream") ? -121 : 0);
    QVERIFY(!device->isDeviceRunning());
    QCOMPARE(device->getStreamStartCounter(), 0);
}

void TestDevices::stopAskedOfNoThreadIsForgotten_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("thread") << "thread";
    QTest::newRow("stream") << "stream";
    QTest::newRow("no stream") << "no stream";
}

void TestDevices::stopAskedOfNoThreadIsForgotten()
{
    // A stop asked while the device has no thread is for no thread: the
    // thread started later runs, and works the stream started then.
    QFETCH(QString, stop);
    TimeTicker clock(1);
    clock.start();
    SteppingDevice device;
    if (stop == QLatin1String("thread")) {
        device.endThread();
    } else if (stop == QLatin1String("stream")) {
        QCOMPARE(device.startStream(), 0);
        QCOMPARE(device.stopStream(), 0);
    } else {
        QCOMPARE(device.stopStream(), -121);
    }
    device.start();
    const bool running = waitFor([&] { return device.isDeviceRunning(); });
    const bool opened = running && device.startStream() == 0;
    const bool worked = opened && waitFor([&] { return device.steps.load() > 0; });
    const bool ran = device.isRunning();
    device.stopThreadWithStreams();
    clock.stop();
    clock.wait();
    QVERIFY2(running, "the thread never ran");
    QVERIFY(opened);
    QVERIFY2(worked, "the stream was never worked");
    QVERIFY(ran);
}

QTEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
