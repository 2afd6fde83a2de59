#include "logging/externallogger.h"
#include "media/audioreaderthread.h"
#include "codecs/dummy_codec.h"
#include "media/audiowriterthread.h"
#include "media/filereaderthread.h"
#include "media/filewriterthread.h"
#include "media/internalaudioformat.h"
#include "media/jackthreadstart.h"
#include "media/mediaclock.h"
#include "media/rawaudiorbuf.h"
#include "media/timeticker.h"
#include "media/virtualinputdevice.h"

#include "pulsenullsink.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTest>

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>
#include "devicewiring.h"
#include "testwav.h"

namespace {

const int kDefaultDevice = -2;

// What the capture device makes of the audio a pattern delivers.
enum CaptureOutcome { KeptWhole, DrainedSlowly, StallsDropped, BlockKept };
const double kToneHz = 1030.0;
// Pieces of 20 ms of clean tone a round trip must record.
const int kCleanPieces = 5;

// A 16-bit mono 8 kHz WAV file of a sine tone.
QByteArray toneWav(double frequency, int amplitude, int samples)
{
    std::vector<int> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        pcm[size_t(i)] = int(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / 8000.0)));
    return TestWav::wav(8000, 16, 1, TestWav::pcm16(pcm));
}

// A capture device whose dejitter steps the test drives itself.
class SteppedReader : public AudioReaderThread
{
public:
    using AudioReaderThread::AudioReaderThread;
    void defaults() { setDejitterDefaults(); }
    void cycle(bool delivered) { fillRing(delivered); }
    void step(uint64_t gapUs, uint64_t heldUs) { noteStep(gapUs, heldUs); }
};

// A playback device that tells when its stream had no room for a packet
// (seen on its own thread, where the stream is asked).
class ProbedPlayback : public AudioWriterThread
{
public:
    using AudioWriterThread::AudioWriterThread;
    std::atomic<bool> sawFullStream{false};

protected:
    bool isTimeToOutput() override
    {
        const bool room = AudioWriterThread::isTimeToOutput();
        if (!room)
            sawFullStream.store(true);
        return room;
    }
};

// A playback device whose steps the test runs itself, at media times it
// publishes, as the device's thread would: a step is taken at the tick its
// last one asked to wake at. It tells when its stream had no room for a
// packet while it played.
class SteppedPlayback : public AudioWriterThread
{
public:
    using AudioWriterThread::AudioWriterThread;
    int steps = 0;
    bool sawFullStream = false;

    // Runs the step due at the clock's current media time, if any.
    void tick()
    {
        const uint32_t now = uint32_t(MediaClock::instance().now());
        if (m_stepped && int32_t(now - m_due) < 0)
            return;
        m_DeviceIsRunning.store(true);
        processPacket();
        ++steps;
        m_stepped = true;
        m_due = now + std::max<uint32_t>(1, msUntilNextStep());
    }

protected:
    bool isTimeToOutput() override
    {
        const bool due = AudioWriterThread::isTimeToOutput();
        if (!due && !isPaused())
            sawFullStream = true;
        return due;
    }

private:
    bool m_stepped = false;
    uint32_t m_due = 0;
};

// An input device without a thread, whose ring the test fills.
class FilledInput : public VirtualInputDevice
{
public:
    FilledInput()
        : VirtualInputDevice(QStringLiteral("filled"))
    {
        m_ring = new RawAudioRBuf(8000.0, 2, 1, 2000);
        setCodec(QSharedPointer<AudioCodec>(new Dummy_Codec(8000, 2, 1)), nullptr, 0);
    }
    void read() override {}

protected:
    void processPacket() override {}
    int openDevice() override { return 0; }
    int closeDevice() override { return 0; }
    void fillRing(bool) override {}
};

// Suspends or resumes the sound server's null sink; a suspended sink plays
// nothing, so a stream to it fills and stays full.
bool suspendSink(bool suspend)
{
    return QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"), QStringLiteral("nullsink"),
                                                       suspend ? QStringLiteral("1") : QStringLiteral("0")})
        == 0;
}

// Keeps the null sink suspended for its lifetime, whatever ends the test.
class SuspendedSink
{
public:
    SuspendedSink() { m_suspended = suspendSink(true); }
    ~SuspendedSink()
    {
        if (m_suspended)
            suspendSink(false);
    }
    bool isSuspended() const { return m_suspended; }

private:
    bool m_suspended = false;
};

// Catches what the devices write to the process-wide device log.
class DeviceLog
{
public:
    explicit DeviceLog(const QString& dir)
        : m_base(dir + QStringLiteral("/VDLog.txt"))
        , m_writer(new ExternalLogger)
    {
        m_writer->setPollInterval(5);
        m_writer->setFileName(m_base);
        ExternalLogger::setProcessWriter(ExternalLogger::Devices, m_writer.get());
    }
    ~DeviceLog() { ExternalLogger::setProcessWriter(ExternalLogger::Devices, nullptr); }

    // Ends the capture; the devices that wrote to it must be gone.
    QString text()
    {
        ExternalLogger::setProcessWriter(ExternalLogger::Devices, nullptr);
        const QString path = m_writer->numberedFileName(0);
        m_writer->eraseLogFiles(false);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

private:
    QString m_base;
    std::unique_ptr<ExternalLogger> m_writer;
};

// The clean tone in a recording of the test tone: its pieces of 20 ms (at
// 8 kHz) that are the tone alone, and their level. A piece is clean when a
// sine at the tone's frequency accounts for nearly all its energy; a cut,
// lost or repeated packet inside it, another frequency (a wrong rate) or
// noise (a wrong sample width or sign) leaves much of it unexplained. The
// pieces counted do not overlap. A loaded machine breaks the recording where
// a packet came too late for the devices that read it, so only pieces
// between breaks count, however few a second.
struct CleanTone
{
    int pieces = 0;
    double level = 0; // median RMS of the tone in the clean pieces
};

CleanTone cleanTone(const std::vector<int> &got)
{
    const size_t window = 160;
    const size_t hop = 40;
    const double omega = 2 * M_PI * kToneHz / 8000.0;
    // Least squares fit of a cos + b sin over the window (20 ms is not a
    // whole number of the tone's periods, so the two are not orthogonal).
    double cc = 0;
    double ss = 0;
    double cs = 0;
    for (size_t i = 0; i < window; ++i) {
        const double c = std::cos(omega * double(i));
        const double s = std::sin(omega * double(i));
        cc += c * c;
        ss += s * s;
        cs += c * s;
    }
    const double det = cc * ss - cs * cs;
    std::vector<double> levels;
    size_t freeFrom = 0;
    for (size_t start = 0; start + window <= got.size(); start += hop) {
        if (start < freeFrom)
            continue;
        double energy = 0;
        double xc = 0;
        double xs = 0;
        for (size_t i = 0; i < window; ++i) {
            const double x = got[start + i];
            energy += x * x;
            xc += x * std::cos(omega * double(i));
            xs += x * std::sin(omega * double(i));
        }
        if (energy == 0)
            continue;
        const double a = (xc * ss - xs * cs) / det;
        const double b = (xs * cc - xc * cs) / det;
        if ((a * xc + b * xs) / energy > 0.95) {
            levels.push_back(std::sqrt((a * a + b * b) / 2));
            freeFrom = start + window;
        }
    }
    CleanTone tone;
    tone.pieces = int(levels.size());
    if (!levels.empty()) {
        std::nth_element(levels.begin(), levels.begin() + std::ptrdiff_t(levels.size() / 2), levels.end());
        tone.level = levels[levels.size() / 2];
    }
    return tone;
}

} // namespace

class TestSoundDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void formatResolution_data();
    void formatResolution();
    void defaultFormatIsLogged();
    void capturePreload();
    void captureSkippingPhase();
    void captureDeliveryPatterns_data();
    void captureDeliveryPatterns();
    void openErrors_data();
    void openErrors();
    void captureStreamLifecycle();
    void changesWhileStreamIsFull();
    void pausedPlaybackKeepsPace();
    void toneRoundTrip_data();
    void toneRoundTrip();
    void captureFromBlockSource();

private:
    void disconnectDevices(VirtualInputDevice* in, VirtualOutputDevice* out);

    QTemporaryDir m_dir;
    std::unique_ptr<PulseNullSink> m_pulse;
    QString m_noPulse;
    bool m_audioStarted = false;
};

void TestSoundDevices::initTestCase()
{
    // The capture device reports its dejitter steps as traces of the media
    // engine, which some tests look for.
    QLoggingCategory::setFilterRules(QStringLiteral("zelvano.engine.media.debug=true"));
    QVERIFY(m_dir.isValid());
    m_pulse.reset(new PulseNullSink(m_dir.filePath(QStringLiteral("pulse"))));
    if (!m_pulse->start())
        m_noPulse = m_pulse->reason();
    // As the engine does before the same start (its probe opens JACK clients).
    JackThreadStart::install();
    QCOMPARE(Pa_Initialize(), paNoError);
    m_audioStarted = true;
    if (m_noPulse.isEmpty() && (Pa_GetDefaultInputDevice() < 0 || Pa_GetDefaultOutputDevice() < 0))
        m_noPulse = QStringLiteral("the audio library lists no device on the PulseAudio server");
}

void TestSoundDevices::cleanupTestCase()
{
    if (m_audioStarted)
        Pa_Terminate();
    m_pulse.reset();
}

void TestSoundDevices::init()
{
    InternalAudioFormat::set(8000.0, 2, 1);
}

void TestSoundDevices::disconnectDevices(VirtualInputDevice* in, VirtualOutputDevice* out)
{
    QCOMPARE(out->unregisterVid(in), 0);
    out->CDOPPending.store(true);
    QElapsedTimer t;
    t.start();
    while (out->CDOPPending.load() && t.elapsed() < 10000)
        QThread::msleep(10);
    QCOMPARE(in->stopStream(), 0);
    QVERIFY(in->wait(TestWaits::kEventMs));
    QCOMPARE(out->stopStream(), 0);
    QVERIFY(out->wait(TestWaits::kEventMs));
}

void TestSoundDevices::formatResolution_data()
{
    QTest::addColumn<double>("internalRate");
    QTest::addColumn<int>("internalWidth");
    QTest::addColumn<int>("internalChannels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("wantRate");
    QTest::addColumn<int>("wantWidth");
    QTest::addColumn<int>("wantChannels");
    QTest::newRow("zeros take the internal format") << 8000.0 << 2 << 1 << 0 << 0 << 0 << 8000 << 2 << 1;
    QTest::newRow("negatives take the internal format") << 8000.0 << 2 << 1 << -1 << -16 << -2 << 8000 << 2 << 1;
    QTest::newRow("given format kept") << 8000.0 << 2 << 1 << 48000 << 24 << 2 << 48000 << 3 << 2;
    QTest::newRow("less than a byte") << 8000.0 << 2 << 1 << 44100 << 4 << 1 << 44100 << 2 << 1;
    QTest::newRow("other internal format") << 16000.0 << 1 << 2 << 0 << 0 << 0 << 16000 << 1 << 2;
}

void TestSoundDevices::formatResolution()
{
    QFETCH(double, internalRate);
    QFETCH(int, internalWidth);
    QFETCH(int, internalChannels);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(int, wantRate);
    QFETCH(int, wantWidth);
    QFETCH(int, wantChannels);
    InternalAudioFormat::set(internalRate, uint32_t(internalWidth), uint32_t(internalChannels));

    AudioReaderThread capture(QStringLiteral("Microphone"), 3, rate, bits, channels);
    QCOMPARE(capture.getDeviceIndex(), 3);
    QCOMPARE(capture.getSamplingRate(), wantRate);
    QCOMPARE(capture.getSampleWidth(), wantWidth);
    QCOMPARE(capture.getChannels(), wantChannels);
    QVERIFY(!capture.isStreamOpen());
    // Its own pass-through codec in the device's format, bound for 20 ms.
    QCOMPARE(capture.getCodec()->getName(), QStringLiteral("DUMMY"));
    QCOMPARE(capture.getCodec()->getSampleRate(), wantRate);
    QCOMPARE(capture.getCodec()->getSampleWidth(), wantWidth);
    QCOMPARE(capture.getCodec()->getChannels(), wantChannels);
    QCOMPARE(capture.getPacketTime(), 20000u);
    QCOMPARE(capture.getEncodedBytesPerPacket(), uint32_t(wantRate / 50 * wantWidth * wantChannels));
    // The ring holds 2 s in the internal format.
    QVERIFY(capture.ring());
    QCOMPARE(capture.ring()->getLengthUs(), 2000000u);

    AudioWriterThread playback(QStringLiteral("Speakers"), 4, rate, bits, channels);
    QCOMPARE(playback.getDeviceIndex(), 4);
    QCOMPARE(playback.getSamplingRate(), wantRate);
    QCOMPARE(playback.getSampleWidth(), wantWidth);
    QCOMPARE(playback.getChannels(), wantChannels);
    QVERIFY(playback.isCodecBound());
    QCOMPARE(playback.getCodec()->getName(), QStringLiteral("DUMMY"));
    QCOMPARE(playback.getCodec()->getSampleRate(), wantRate);
    QCOMPARE(playback.getCodec()->getChannels(), wantChannels);
    QCOMPARE(playback.getEncodedBytesPerPacket(), uint32_t(wantRate / 50 * wantWidth * wantChannels));
}

void TestSoundDevices::defaultFormatIsLogged()
{
    DeviceLog log(m_dir.path());
    {
        AudioReaderThread capture(QStringLiteral("Microphone"), 999, 0, 0, 0);
        AudioWriterThread playback(QStringLiteral("Speakers"), 999, 0, 16, 2);
        QVERIFY(!capture.isDeviceFound());
        QVERIFY(!playback.isDeviceFound());
    }
    const QString text = log.text();
    QVERIFY2(text.contains(QStringLiteral("[ART - Microphone (0x")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("[AWT - Speakers\t(0x")), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("Setting sampling rate to default value of 8000 Hz")), 2);
    // Given values are not announced as defaults.
    QCOMPARE(text.count(QStringLiteral("Setting sample length to default value of 2 byte(s)")), 1);
    QCOMPARE(text.count(QStringLiteral("Setting number of channels to default value of 1")), 1);
    QVERIFY(text.contains(QStringLiteral("Created an AudioReaderThread for portaudio device 999 at address 0x")));
    QVERIFY(text.contains(QStringLiteral("Created an AudioWriterThread for portaudio device 999 at address 0x")));
}

void TestSoundDevices::capturePreload()
{
    SteppedReader capture(QStringLiteral("preload"), 999, 0, 0, 0);
    RawAudioRBuf* ring = capture.ring();
    capture.defaults();
    ring->closeReadGate();
    const QByteArray tenMs(160, '\x11');
    QByteArray out(320, '\0');
    uint64_t position = 0;

    // Nothing is delivered until 20 ms are buffered.
    QCOMPARE(ring->append(reinterpret_cast<const uint8_t*>(tenMs.constData()), 10000), 0);
    QTest::ignoreMessage(QtDebugMsg, "Ring of preload: loading dejitter buffer 50 percent");
    capture.cycle(true);
    QVERIFY(!ring->read(reinterpret_cast<uint8_t*>(out.data()), position, 10000));
    QCOMPARE(ring->append(reinterpret_cast<const uint8_t*>(tenMs.constData()), 10000), 0);
    QTest::ignoreMessage(QtDebugMsg, "Ring of preload: loading dejitter buffer 100 percent");
    capture.cycle(true);
    QVERIFY(ring->read(reinterpret_cast<uint8_t*>(out.data()), position, 20000));
    QCOMPARE(out, QByteArray(320, '\x11'));

    // A ring that ran dry preloads again from scratch.
    capture.cycle(false);
    QCOMPARE(ring->append(reinterpret_cast<const uint8_t*>(tenMs.constData()), 10000), 0);
    QVERIFY(!ring->read(reinterpret_cast<uint8_t*>(out.data()), position, 10000));
}

void TestSoundDevices::captureSkippingPhase()
{
    SteppedReader capture(QStringLiteral("skip"), 999, 0, 0, 0);
    RawAudioRBuf* ring = capture.ring();
    capture.defaults();
    QCOMPARE(capture.getSkipQuantumUsecs(), 125u);
    const QByteArray hundredMs(1600, '\x22');
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ring->append(reinterpret_cast<const uint8_t*>(hundredMs.constData()), 100000), 0);

    // A level above 200 ms is no excess as long as it may be a block of
    // audio the sound server handed over at once: nothing goes while the
    // level has not stayed above the limit for five seconds of audio.
    for (int i = 0; i < 249; ++i)
        capture.cycle(true);
    QCOMPARE(ring->getBufferedUs(), uint64_t(300000));

    // Then one sample goes on 99 packets of every 100.
    QTest::ignoreMessage(QtDebugMsg,
                         "-------------->>>>>Ring of skip: too much data in the ring. Starting skipping phase.");
    for (int i = 0; i < 100; ++i)
        capture.cycle(true);
    QCOMPARE(ring->getBufferedUs(), uint64_t(300000 - 99 * 125));

    // The phase goes on below 200 ms and ends at 20 ms or less, reporting
    // the time it accounted for.
    uint64_t position = 0;
    QByteArray out(2160 * 2, '\0');
    QVERIFY(ring->read(reinterpret_cast<uint8_t*>(out.data()), position, 270000));
    QCOMPARE(ring->getBufferedUs(), uint64_t(17625));
    QTest::ignoreMessage(
        QtDebugMsg, "------------->>>>Ring of skip. Closing skipping phase. Totally skipped 12625 microseconds");
    capture.cycle(true);
    QCOMPARE(ring->getBufferedUs(), uint64_t(17500));
    // Phase over: nothing more is dropped.
    capture.cycle(true);
    QCOMPARE(ring->getBufferedUs(), uint64_t(17500));
}

void TestSoundDevices::captureDeliveryPatterns_data()
{
    // How the sound server hands the audio over: packets per delivery,
    // audio ahead of the reader at the start (ms), and stalls of the whole
    // process (how many, 4 s apart, and how long in ms); what becomes of
    // the audio.
    QTest::addColumn<int>("packetsPerDelivery");
    QTest::addColumn<int>("aheadMs");
    QTest::addColumn<int>("stalls");
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<int>("firstStallMs");
    QTest::addColumn<int>("outcome");
    // The most the stream shows as held (ms; 0: all it holds). A sound
    // server keeps the rest on its side and hands it over as it is read.
    QTest::addColumn<int>("shownMs");
    QTest::newRow("one packet at a time") << 1 << 0 << 0 << 0 << 0 << int(KeptWhole) << 0;
    QTest::newRow("blocks of two seconds") << 100 << 0 << 0 << 0 << 0 << int(KeptWhole) << 0;
    QTest::newRow("blocks of a second, 100 ms ahead") << 50 << 100 << 0 << 0 << 0 << int(KeptWhole) << 0;
    QTest::newRow("one packet at a time, 300 ms ahead") << 1 << 300 << 0 << 0 << 0 << int(DrainedSlowly) << 0;
    QTest::newRow("blocks of half a second, 300 ms ahead") << 25 << 300 << 0 << 0 << 0 << int(DrainedSlowly) << 0;
    QTest::newRow("one packet at a time, stalls of 200 ms") << 1 << 0 << 8 << 200 << 11000 << int(StallsDropped) << 0;
    QTest::newRow("two packets at a time, stalls of 500 ms") << 2 << 0 << 8 << 500 << 11000 << int(StallsDropped) << 0;
    // A busy machine's stalls: short, and many.
    QTest::newRow("one packet at a time, stalls of 40 ms") << 1 << 0 << 12 << 40 << 11000 << int(StallsDropped) << 0;
    QTest::newRow("one packet at a time, stalls of 20 ms") << 1 << 0 << 12 << 20 << 11000 << int(StallsDropped) << 0;
    QTest::newRow("two packets at a time, stalls of 40 ms") << 2 << 0 << 12 << 40 << 11000 << int(StallsDropped) << 0;
    // Through a sound server's ALSA plugin the stream shows at most its own
    // 40 ms; the rest of a stall's audio comes over the next reads.
    QTest::newRow("one packet at a time, stalls of 200 ms, 40 ms shown")
        << 1 << 0 << 8 << 200 << 11000 << int(StallsDropped) << 40;
    QTest::newRow("one packet at a time, stalls of 60 ms, 40 ms shown")
        << 1 << 0 << 12 << 60 << 11000 << int(StallsDropped) << 40;
    QTest::newRow("blocks of two seconds, stalls of 200 ms") << 100 << 0 << 8 << 200 << 11000 << int(BlockKept) << 0;
    // The block that comes in a stall is no pile-up of it (the last block:
    // the reader, behind by the stall, would find the ring too full for the
    // next one).
    QTest::newRow("blocks of two seconds, a stall as one comes") << 100 << 0 << 1 << 200 << 68000 << int(KeptWhole) << 0;
}

// The capture device against a reader that takes a packet every 20 ms, the
// card recording a packet every 20 ms: what the reader gets is the audio
// the card delivered, sample for sample, unless the ring stays too full for
// a whole window (then the skipping phase brings the level down to the
// preload a sample at a time), or the process was stopped (then what piled
// up meanwhile goes at once, and the level is what it was before). The
// reader, held up by the same stalls, passes over the audio of its hold-up
// as the RTP sender does; a block's audio the capture device keeps.
void TestSoundDevices::captureDeliveryPatterns()
{
    QFETCH(int, packetsPerDelivery);
    QFETCH(int, aheadMs);
    QFETCH(int, stalls);
    QFETCH(int, stallMs);
    QFETCH(int, firstStallMs);
    QFETCH(int, outcome);
    QFETCH(int, shownMs);
    SteppedReader capture(QStringLiteral("pattern"), 999, 0, 0, 0);
    RawAudioRBuf* ring = capture.ring();
    capture.defaults();
    ring->closeReadGate();

    // The card's audio counts up sample by sample; the reader checks that
    // each sample follows the one before.
    uint32_t next = 0;
    auto deliverOne = [&] {
        int16_t pcm[160];
        for (int16_t& sample : pcm)
            sample = int16_t(next++ % 30000);
        QCOMPARE(ring->append(pcm, 20000), 0);
        capture.cycle(true);
    };
    for (int p = 0; p < aheadMs / 20; ++p)
        deliverOne();
    uint64_t position = 0;
    int expected = -1;
    int breaks = 0;
    int reads = 0;
    int activeTicks = 0;
    uint64_t highest = 0;
    uint64_t lowestAtEnd = UINT64_MAX;
    uint64_t levelAfterSixSeconds = 0;
    // Packets the stream holds, and the tick of the device's last step.
    int held = 0;
    int lastStep = -1;
    // Stalls come every 4 s; the first at 11 s is in the middle of a
    // block of a block source, and so are those after.
    const int stallTicks = stallMs / 20;
    const int firstStall = firstStallMs / 20;
    auto stalled = [&](int tick) {
        return stallTicks > 0 && tick >= firstStall && tick < firstStall + stalls * 200
            && (tick - firstStall) % 200 < stallTicks;
    };
    // 70 s of audio, read a packet per tick.
    const int ticks = 3500;
    for (int tick = 0; tick < ticks; ++tick) {
        if (tick % packetsPerDelivery == 0)
            held += packetsPerDelivery;
        if (stalled(tick))
            continue;
        ++activeTicks;
        // One step of the device thread, then one after each packet it
        // read, which come at once while the stream holds more.
        // The reader comes round first, before the device has read what
        // the stream holds.
        if (lastStep >= 0 && tick - lastStep > 1)
            ring->skipReader(position, uint32_t(tick - lastStep - 1) * 20000, 20000);
        const auto shown = [&] { return uint64_t(shownMs > 0 ? std::min(held, shownMs / 20) : held) * 20000; };
        capture.step(uint64_t(tick - lastStep) * 20000, shown());
        lastStep = tick;
        while (held > 0) {
            deliverOne();
            --held;
            capture.step(1000, shown());
        }
        highest = std::max(highest, ring->getBufferedUs());
        if (tick >= ticks - 100)
            lowestAtEnd = std::min(lowestAtEnd, ring->getBufferedUs());
        if (tick == 300)
            levelAfterSixSeconds = ring->getBufferedUs();
        int16_t got[160];
        if (!ring->read(got, position, 20000))
            continue;
        ++reads;
        for (const int16_t sample : got) {
            if (expected >= 0 && sample != expected)
                ++breaks;
            expected = (sample + 1) % 30000;
        }
    }
    // Draining to the preload may let the reader miss a packet at the
    // bottom of a block, and the reader may miss one after a stall; audio
    // as it comes is never missed.
    int missed = outcome == DrainedSlowly ? 10 : outcome == StallsDropped ? stalls : 0;
    // A reader that passed over a hold-up of a block's audio waits as long
    // for the next block.
    if (outcome == BlockKept)
        missed = stalls * (stallTicks + 2);
    QVERIFY2(reads >= activeTicks - missed, qPrintable(QStringLiteral("%1 packets read").arg(reads)));
    QVERIFY2(highest <= ring->getLengthUs(), qPrintable(QString::number(highest)));
    switch (outcome) {
    case DrainedSlowly:
        // The excess went, a sample at a time, and the phase is over.
        QVERIFY(breaks > 0);
        QVERIFY2(levelAfterSixSeconds > uint64_t(aheadMs - 50) * 1000,
                 qPrintable(QStringLiteral("%1 us left after 6 s").arg(levelAfterSixSeconds)));
        QVERIFY2(ring->getSkipOffset() >= uint64_t(aheadMs - 40) * 8,
                 qPrintable(QStringLiteral("%1 samples dropped").arg(ring->getSkipOffset())));
        QVERIFY2(lowestAtEnd <= 40000, qPrintable(QString::number(lowestAtEnd)));
        break;
    case StallsDropped: {
        // Each stall is one break, its audio gone at once: the level never
        // climbs by the stalls.
        QCOMPARE(breaks, stalls);
        QVERIFY2(highest <= uint64_t(packetsPerDelivery + 1) * 20000, qPrintable(QString::number(highest)));
        const uint64_t perStall = uint64_t(stallMs) * 8;
        const uint64_t n = uint64_t(stalls);
        QVERIFY2(ring->getSkipOffset() >= n * (perStall - 160) && ring->getSkipOffset() <= n * (perStall + 160),
                 qPrintable(QStringLiteral("%1 samples dropped").arg(ring->getSkipOffset())));
        break;
    }
    case BlockKept:
        // The reader's own pass-overs are the only breaks.
        QCOMPARE(breaks, stalls);
        QCOMPARE(ring->getSkipOffset(), uint64_t(0));
        break;
    default:
        QCOMPARE(breaks, 0);
        QCOMPARE(ring->getSkipOffset(), uint64_t(0));
    }
}

void TestSoundDevices::openErrors_data()
{
    QTest::addColumn<bool>("capture");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logText");
    QTest::newRow("capture, unknown device") << true << 999 << 16 << 1 << -122
                                             << "Audio input device 999 is not known to the audio library";
    QTest::newRow("playback, unknown device") << false << 999 << 16 << 1 << -122
                                              << "Audio output device 999 is not known to the audio library";
    QTest::newRow("playback, no device") << false << -1 << 16 << 1 << -122 << "Got Audio error: Success";
    QTest::newRow("capture, more channels than the device") << true << kDefaultDevice << 16 << 33 << -202
                                                            << "Requested input channels (33) are not supported";
    QTest::newRow("capture, 32-bit") << true << kDefaultDevice << 32 << 1 << -203
                                     << "32 bit long samples is not currently supported by ORX...initAudioDevice "
                                        "failing...";
    QTest::newRow("playback, 32-bit") << false << kDefaultDevice << 32 << 1 << -203
                                      << "32 bit long samples is not currently supported by ORX...initAudioDevice "
                                         "failing...";
    QTest::newRow("capture, 24-bit opens") << true << kDefaultDevice << 24 << 1 << 0
                                           << "Audio INPUT Stream opened succesfully at address 0x";
    QTest::newRow("capture, 8-bit stereo opens") << true << kDefaultDevice << 8 << 2 << 0
                                                 << "Audio INPUT Stream opened succesfully at address 0x";
    QTest::newRow("playback, 24-bit opens") << false << kDefaultDevice << 24 << 1 << 0
                                            << "Audio Output Stream opened succesfully at address 0x";
    QTest::newRow("playback, more channels than the device")
        << false << kDefaultDevice << 16 << 33 << 0
        << "Requested output channels (33) are not supported by device, using device maximum (32)";
}

void TestSoundDevices::openErrors()
{
    QFETCH(bool, capture);
    QFETCH(int, device);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(int, result);
    QFETCH(QString, logText);
    if (device == kDefaultDevice) {
        if (!m_noPulse.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no sound server: ") + m_noPulse));
        device = capture ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
    }
    DeviceLog log(m_dir.path());
    {
        std::unique_ptr<VirtualDevice> d;
        if (capture)
            d.reset(new AudioReaderThread(QStringLiteral("in"), device, 8000, bits, channels));
        else
            d.reset(new AudioWriterThread(QStringLiteral("out"), device, 8000, bits, channels));
        QCOMPARE(d->startStream(), result);
        if (result == 0) {
            QCOMPARE(d->getStreamStartCounter(), 1);
            QCOMPARE(d->stopStream(), 0);
        }
        // A failed open leaves nothing started to stop.
        QCOMPARE(d->getStreamStartCounter(), 0);
        QCOMPARE(capture ? static_cast<AudioReaderThread*>(d.get())->isStreamOpen()
                         : static_cast<AudioWriterThread*>(d.get())->isStreamOpen(),
                 false);
        if (!capture && channels == 33)
            QCOMPARE(d->getCodec()->getChannels(), 32);
    }
    const QString text = log.text();
    QVERIFY2(text.contains(logText), qPrintable(text));
}

void TestSoundDevices::captureStreamLifecycle()
{
    if (!m_noPulse.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no sound server: ") + m_noPulse));
    TimeTicker ticker(1);
    ticker.start();
    {
        AudioReaderThread capture(QStringLiteral("Microphone"), Pa_GetDefaultInputDevice(), 0, 0, 0);
        QVERIFY(capture.isDeviceFound());
        for (int round = 0; round < 2; ++round) {
            // A paused capture device keeps its stream running and delivers
            // nothing.
            capture.setPaused(true);
            capture.start();
            QTRY_VERIFY(capture.isDeviceRunning());
            QCOMPARE(capture.startStream(), 0);
            QVERIFY(capture.isStreamOpen());
            QTest::qWait(200);
            QCOMPARE(capture.ring()->getBufferedUs(), uint64_t(0));
            QVERIFY(capture.isStreamOpen());
            capture.setPaused(false);
            QTRY_VERIFY(capture.ring()->getBufferedUs() > 0);
            // The last stop closes the stream and ends the thread; the next
            // round starts both again.
            QCOMPARE(capture.stopStream(), 0);
            QVERIFY(!capture.isStreamOpen());
            QVERIFY(capture.wait(TestWaits::kEventMs));
            QCOMPARE(capture.stopStream(), -121);
        }
    }
    ticker.stop();
    ticker.wait();
}

// A stream whose sound server has stopped playing stays full: a blocking
// write to it would not return until the server plays again. Connections
// and a stop are still taken, on the device's next step.
void TestSoundDevices::changesWhileStreamIsFull()
{
    if (!m_noPulse.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no sound server: ") + m_noPulse));
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        QSKIP("pactl is not installed");
    const QString tonePath = m_dir.filePath(QStringLiteral("full.wav"));
    {
        QFile f(tonePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toneWav(kToneHz, 16000, 8000));
    }
    SuspendedSink sink;
    QVERIFY(sink.isSuspended());
    TimeTicker ticker(1);
    ticker.start();
    {
        FileReaderThread player(tonePath);
        QCOMPARE(player.getOpenStatus(), 0);
        player.setLoop(true, 0);
        ProbedPlayback speakers(QStringLiteral("Speakers"), Pa_GetDefaultOutputDevice(), 0, 0, 0);
        speakers.start();
        QTRY_VERIFY(speakers.isDeviceRunning());
        QCOMPARE(speakers.startStream(), 0);
        QTRY_VERIFY(speakers.sawFullStream.load());

        player.start();
        QTRY_VERIFY(player.isDeviceRunning());
        QCOMPARE(player.startStream(), 0);
        QCOMPARE(speakers.registerVid(&player), 0);
        speakers.CDOPPending.store(true);
        speakers.wakeForStep();
        QTRY_VERIFY(!speakers.CDOPPending.load());
        QCOMPARE(speakers.connectedInput(0), &player);

        QCOMPARE(speakers.unregisterVid(&player), 0);
        speakers.CDOPPending.store(true);
        speakers.wakeForStep();
        QTRY_VERIFY(!speakers.CDOPPending.load());
        QCOMPARE(speakers.connectedInput(0), static_cast<VirtualInputDevice*>(nullptr));
        QCOMPARE(player.stopStream(), 0);
        QVERIFY(player.wait(TestWaits::kEventMs));

        QCOMPARE(speakers.stopStream(), 0);
        QVERIFY(speakers.wait(TestWaits::kEventMs));
        QVERIFY(!speakers.isStreamOpen());
    }
    ticker.stop();
    ticker.wait();
}

// A paused playback device writes nothing to its stream, so the sound card
// does not pace it: the media clock must, or it would drain its inputs (a
// prompt, a line's audio) a packet per tick and wake at every tick. Once it
// plays again, the stream paces it again.
void TestSoundDevices::pausedPlaybackKeepsPace()
{
    if (!m_noPulse.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no sound server: ") + m_noPulse));
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        QSKIP("pactl is not installed");
    // Nothing drains the stream: only the device's own writes change it.
    SuspendedSink sink;
    QVERIFY(sink.isSuspended());
    FilledInput input;
    const std::vector<int16_t> oneSecond(8000, 1000);
    QCOMPARE(input.ring()->append(oneSecond.data(), 1000000), 0);
    SteppedPlayback speakers(QStringLiteral("Speakers"), Pa_GetDefaultOutputDevice(), 0, 0, 0);
    QCOMPARE(speakers.registerVid(&input), 0);
    speakers.CDOPPending.store(true);
    QCOMPARE(speakers.startStream(), 0);
    speakers.setPaused(true);

    MediaClock& clock = MediaClock::instance();
    const uint32_t base = uint32_t(clock.now()) + 1000;
    const uint64_t framesPerPacket = 160;
    uint32_t t = 0;
    // 200 ms of 1 ms ticks: ten packets are due, one per 20 ms, and the first
    // step re-anchors the device's pacing.
    for (; t <= 200; ++t) {
        clock.publish(base + t);
        speakers.tick();
    }
    const uint64_t read = input.ring()->getFurthestRead();
    QVERIFY2(read >= 9 * framesPerPacket && read <= 11 * framesPerPacket,
             qPrintable(QStringLiteral("read %1 frames of the input in 200 ms").arg(read)));
    QVERIFY2(speakers.steps <= 12, qPrintable(QStringLiteral("%1 steps in 200 ms").arg(speakers.steps)));
    QVERIFY(!speakers.sawFullStream);

    // Playing again, it writes until the stream, which nobody drains, is full.
    speakers.setPaused(false);
    const uint32_t resumed = t;
    for (; t < resumed + 10000 && !speakers.sawFullStream; ++t) {
        clock.publish(base + t);
        speakers.tick();
    }
    QVERIFY(speakers.sawFullStream);
    QVERIFY(input.ring()->getFurthestRead() > read);

    QCOMPARE(speakers.stopStream(), 0);
    QVERIFY(!speakers.isStreamOpen());
}

void TestSoundDevices::toneRoundTrip_data()
{
    // Sound-card formats of the playback and the capture device (rate, bits,
    // channels; zeros for the internal format), and the gain of the trip
    // apart from the four volumes: every change of sample width halves the
    // amplitude.
    QTest::addColumn<QVector<int>>("playbackFormat");
    QTest::addColumn<QVector<int>>("captureFormat");
    QTest::addColumn<double>("gain");
    QTest::newRow("internal format both ways") << QVector<int>{0, 0, 0} << QVector<int>{0, 0, 0} << 1.0;
    QTest::newRow("48 kHz 24-bit stereo out, 16 kHz stereo in")
        << QVector<int>{48000, 24, 2} << QVector<int>{16000, 16, 2} << 0.5;
    QTest::newRow("44.1 kHz 8-bit mono out, 44.1 kHz 24-bit mono in")
        << QVector<int>{44100, 8, 1} << QVector<int>{44100, 24, 1} << 0.25;
}

void TestSoundDevices::toneRoundTrip()
{
    QFETCH(QVector<int>, playbackFormat);
    QFETCH(QVector<int>, captureFormat);
    QFETCH(double, gain);
    if (!m_noPulse.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no sound server: ") + m_noPulse));
    const QString tonePath = m_dir.filePath(QStringLiteral("tone.wav"));
    const QString recordingPath = m_dir.filePath(QStringLiteral("recording.wav"));
    {
        QFile f(tonePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 1030 Hz: a whole number of periods per second, so the looped file
        // plays without a seam, but not per packet, so a cut packet shows.
        f.write(toneWav(kToneHz, 16000, 8000));
    }
    TimeTicker ticker(1);
    ticker.start();
    {
        FileReaderThread player(tonePath);
        QCOMPARE(player.getOpenStatus(), 0);
        player.setLoop(true, 0);
        AudioWriterThread speakers(QStringLiteral("Speakers"), Pa_GetDefaultOutputDevice(), playbackFormat[0],
                                   playbackFormat[1], playbackFormat[2]);
        AudioReaderThread microphone(QStringLiteral("Microphone"), Pa_GetDefaultInputDevice(), captureFormat[0],
                                     captureFormat[1], captureFormat[2]);
        FileWriterThread recorder(recordingPath);
        QVERIFY(DeviceWiring::connectDevices(&player, &speakers));
        QVERIFY(speakers.isStreamOpen());
        QVERIFY(DeviceWiring::connectDevices(&microphone, &recorder));
        QVERIFY(microphone.isStreamOpen());
        // The server's monitor starts delivering after a while (about 2 s
        // here); from the first loud packet on, record one second more, and
        // on until the recording has 100 ms of clean tone: on two busy cores
        // nearly every packet can come too late for the devices that read
        // it. A conversion that spoils the tone never gives any, and fails
        // below.
        QTRY_VERIFY(microphone.getPeakLevel(0) > int(20 * gain));
        QTest::qWait(1000);
        // (The check below tells what the recording holds.)
        (void)QTest::qWaitFor(
            [&] {
                QFile sofar(recordingPath);
                return sofar.open(QIODevice::ReadOnly)
                    && cleanTone(TestWav::samples16(sofar.readAll(), 44)).pieces >= kCleanPieces;
            },
            TestWaits::kEventMs);
        disconnectDevices(&microphone, &recorder);
        disconnectDevices(&player, &speakers);
        QVERIFY(!microphone.isStreamOpen());
        QVERIFY(!speakers.isStreamOpen());
    }
    ticker.stop();
    ticker.wait();

    QFile f(recordingPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const std::vector<int> got = TestWav::samples16(f.readAll(), 44);
    // The recording carries the tone whole: 100 ms of it, in pieces of
    // 20 ms between the breaks a loaded machine makes, are the tone alone at
    // about the level played (four devices at volume 63 of 64, and the
    // trip's gain).
    const double expected = 16000 * gain * std::pow(63.0 / 64.0, 4) / std::sqrt(2.0);
    const CleanTone tone = cleanTone(got);
    QVERIFY2(tone.pieces >= kCleanPieces,
             qPrintable(QStringLiteral("%1 clean pieces of 20 ms of the tone").arg(tone.pieces)));
    QVERIFY2(tone.level > expected * 0.5 && tone.level < expected * 1.5,
             qPrintable(QStringLiteral("level %1, expected about %2").arg(tone.level).arg(expected)));
}

// A sound server source whose latency is fixed at two seconds (PulseAudio's
// sine source) hands its audio over two seconds at a time. The recorder
// starts once the first block is in the ring and is still working through
// it when the next one comes: the recording must be the source's tone
// without a break, no sample dropped for a level that is only the source's
// own latency.
void TestSoundDevices::captureFromBlockSource()
{
    if (!m_noPulse.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no sound server: ") + m_noPulse));
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        QSKIP("pactl is not installed");
    QProcess load;
    load.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                                         QStringLiteral("source_name=blocks"), QStringLiteral("frequency=1000")});
    QVERIFY(load.waitForFinished(TestWaits::kEventMs) && load.exitCode() == 0);
    const QString module = QString::fromLatin1(load.readAllStandardOutput()).trimmed();
    struct SourceGuard {
        QString module;
        ~SourceGuard()
        {
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"),
                                                        QStringLiteral("nullsink.monitor")});
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
        }
    } guard{module};
    QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"),
                                                         QStringLiteral("blocks")}),
             0);

    const QString recordingPath = m_dir.filePath(QStringLiteral("blocks.wav"));
    TimeTicker ticker(1);
    ticker.start();
    {
        AudioReaderThread microphone(QStringLiteral("Microphone"), Pa_GetDefaultInputDevice(), 0, 0, 0);
        microphone.start();
        QTRY_VERIFY(microphone.isDeviceRunning());
        QCOMPARE(microphone.startStream(), 0);
        QTRY_VERIFY(microphone.ring()->getBufferedUs() >= 1900000);
        FileWriterThread recorder(recordingPath);
        QVERIFY(DeviceWiring::connectDevices(&microphone, &recorder));
        // The next block is due about two seconds after the first: the
        // recorder goes on past it. A busy machine holds the recorder up,
        // so it is waited for by what it has read, not by the time.
        QTRY_VERIFY_WITH_TIMEOUT(microphone.ring()->getFurthestRead() >= uint64_t(2.2 * 8000), TestWaits::kEventMs);
        QCOMPARE(recorder.unregisterVid(&microphone), 0);
        recorder.CDOPPending.store(true);
        QTRY_VERIFY(!recorder.CDOPPending.load());
        QCOMPARE(microphone.stopStream(), 0);
        QCOMPARE(microphone.stopStream(), 0);
        QVERIFY(microphone.wait(TestWaits::kEventMs));
        QCOMPARE(recorder.stopStream(), 0);
        QVERIFY(recorder.wait(TestWaits::kEventMs));
    }
    ticker.stop();
    ticker.wait();

    QFile f(recordingPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const std::vector<int> got = TestWav::samples16(f.readAll(), 44);
    QVERIFY2(got.size() >= 2 * 8000, qPrintable(QString::number(got.size())));
    // A steady sine obeys x[n-1] + x[n+1] = 2 cos(w) x[n]; a lost or
    // dropped stretch, or silence cut into it, breaks that at its edges.
    const double twoCos = 2 * std::cos(2 * M_PI * 1000 / 8000.0);
    double peak = 0;
    for (const int sample : got)
        peak = std::max(peak, double(std::abs(sample)));
    QVERIFY2(peak > 5000, qPrintable(QString::number(peak)));
    // The recording starts with the first packet and ends with silence
    // once the microphone is taken off: the first and the last loud packet
    // are left out.
    size_t end = got.size();
    while (end > 0 && std::abs(got[end - 1]) < peak / 2)
        --end;
    QVERIFY2(end >= 2 * 8000, qPrintable(QStringLiteral("%1 samples of tone").arg(end)));
    QStringList breaks;
    for (size_t i = 160; i + 160 < end; ++i) {
        const double residual = got[i - 1] + got[i + 1] - twoCos * got[i];
        if (std::fabs(residual) > peak * 0.05)
            breaks << QString::number(double(i) / 8000, 'f', 4);
    }
    QVERIFY2(breaks.isEmpty(), qPrintable(QStringLiteral("breaks at (s): ") + breaks.mid(0, 20).join(' ')));
}

QTEST_GUILESS_MAIN(TestSoundDevices)
#include "tst_sounddevices.moc"
