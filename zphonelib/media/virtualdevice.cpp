/*
 * Gives a media endpoint its worker thread, its counted stream and the sample arithmetic its
 * subclasses share. run() alternates waitForStep() with one processPacket(), called only while the
 * stream is open and no stop is asked. The first startStream() opens the device and the last
 * stopStream() closes it, both on the caller's thread, with atomic flags as the handshake between
 * the two threads. That last stop also ends the thread and leaves the stop flag set, so the device
 * needs start() again before its stream can run.
 */
#include "virtualdevice.h"

#include "internalaudioformat.h"
#include "logging/enginetraces.h"
#include "mediaclock.h"

#include "logging/externallogger.h"
#include "logging/internallogger.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {
// Symmetric about index 8, so the filtered signal lags its input by 8 samples.
const double kFilter[17] = {0,
                            -0.0041087379,
                            0,
                            0.0424413182,
                            0,
                            -0.1490350966,
                            0,
                            0.6131383504,
                            1.0,
                            0.6131383504,
                            0,
                            -0.1490350966,
                            0,
                            0.0424413182,
                            0,
                            -0.0041087379,
                            0};
// Sum of the coefficients: input samples are scaled by it for unity gain.
const double kFilterGain = 2.004871668;

QMutex s_idMutex;
int32_t s_nextId = 0;
} // namespace

int32_t VirtualDevice::nextId()
{
    QMutexLocker lock(&s_idMutex);
    return s_nextId++;
}

VirtualDevice::VirtualDevice(const QString& name)
    : QThread(nullptr)
    , m_id(nextId())
    , m_name(name)
    , m_converter(new AudioFormatConverter)
    , m_logger(new InternalLogger)
    , m_logSink(m_logger)
{
    // Before C++20 a default-constructed std::atomic holds no defined value, so the peaks need
    // their zero here.
    for (auto& peak : m_peakLevels)
        peak.store(0);
    for (int k = 0; k < 17; ++k)
        m_filterCoefficients[k] = kFilter[k];
    m_logger->setTimeFormat(QStringLiteral("hh:mm:ss:zzz"));
    m_logger->setModuleName(name);
    if (ExternalLogger* writer = ExternalLogger::processWriter(ExternalLogger::Devices))
        m_logger->addExternalLogger(writer);
    m_converter->setLogger(&m_logSink);
    connect(this, &QThread::finished, this, &VirtualDevice::checkFinishedState, Qt::DirectConnection);
}

VirtualDevice::~VirtualDevice()
{
    stopThread();
    qCDebug(EngineTraces::media, "Deleting VD %s", qPrintable(m_name));
    delete m_logger;
    delete m_converter;
    delete m_codecCallParams;
}

void VirtualDevice::start(QThread::Priority priority)
{
    if (isRunning())
        return;
    // Both flags are cleared before the thread exists: clearing them in run() would lose a stop
    // asked in between. While an old thread is still ending, the early return above leaves them
    // set, so wait for it before restarting.
    m_StopStreamRequested.store(false);
    m_ThreadStopRequested.store(false);
    QThread::start(priority);
}

void VirtualDevice::askThreadToStop()
{
    // The request goes first. run() stores running as true and then reads the request, so either
    // it sees the request or its store comes before the false below; both ways the device ends up
    // not running.
    m_ThreadStopRequested.store(true);
    m_DeviceIsRunning.store(false);
}

void VirtualDevice::stopThread()
{
    askThreadToStop();
    MediaClock::instance().interrupt();
    // Waits even when isRunning() already says no: it does so while the
    // ending thread still emits finished(), whose direct slot runs on this
    // object, and the destructors must not go on under it. wait() returns at
    // once for a thread that never started or has ended.
    if (QThread::currentThread() != this)
        wait();
}

void VirtualDevice::stopIdleThread()
{
    if (m_StreamStartCounter.load() == 0)
        stopThread();
}

void VirtualDevice::stopThreadWithStreams()
{
    if (!isRunning())
        return;
    while (getStreamStartCounter() > 0)
        stopStream();
    stopIdleThread();
}

void VirtualDevice::wakeForStep()
{
    MediaClock::instance().kick(m_stepKicks);
}

void VirtualDevice::setDebugLevel(int level)
{
    m_logger->setDebugLevel(level);
}

int VirtualDevice::setVolumeLevel(int volume)
{
    // 64 is accepted and reported back, but applyVolume() treats it as 63. A refused value leaves
    // the old volume in place.
    if (volume < 0 || volume > 64) {
        m_logger->log(100, "Cannot set volume level to %d (scaled value)", volume);
        return -3;
    }
    m_logger->log(100000, "Setting volume level to %d (scaled value)", volume);
    m_volume.store(volume);
    return 0;
}

int VirtualDevice::getPeakLevel(int channel) const
{
    if (channel < 0 || channel >= 32)
        return 0;
    return m_peakLevels[channel].load();
}

void VirtualDevice::setPaused(bool paused)
{
    m_logger->log(1000, "Changed Audio Pause to %d", int(paused));
    m_paused.store(paused);
}

void VirtualDevice::enableVad(bool enabled)
{
    m_logger->log(1000, "Changed VAD status to %d", int(enabled));
    m_vadEnabled.store(enabled);
}

// A failed open leaves counter and flag as they were, so the call can be repeated. The test and
// the increment are separate steps, so startStream() and stopStream() must not overlap.
int VirtualDevice::startStream()
{
    if (m_StreamStartCounter.load() == 0) {
        const int result = openDevice();
        if (result != 0)
            return result;
        m_DeviceHasStreamOpen.store(true);
    }
    const int counter = ++m_StreamStartCounter;
    m_logger->log(1000, "Increasing stream start counter to %d", counter);
    // The thread waits for an open stream without a deadline of its own.
    if (counter == 1)
        MediaClock::instance().interrupt();
    return 0;
}

// Blocks on the last stop until the thread has let go of the stream. That stop must not come from
// the device's own thread, which would wait for itself.
int VirtualDevice::stopStream()
{
    const int counter = m_StreamStartCounter.load();
    if (counter > 1) {
        m_logger->log(1000, "Decreasing stream start counter to %d", --m_StreamStartCounter);
        return 0;
    }
    if (counter <= 0) {
        m_logger->log(100, "Trying to stop an already stopped stream");
        askThreadToStop();
        return -121;
    }
    // The thread answers by clearing m_DeviceHasStreamOpen in run(), between two steps, so
    // closeDevice() below does not run while processPacket() is at work.
    m_StopStreamRequested.store(true);
    MediaClock::instance().interrupt();
    while (m_DeviceHasStreamOpen.load()) {
        // Only the running thread closes the stream; without one nobody would.
        if (!isRunning()) {
            m_DeviceHasStreamOpen.store(false);
            break;
        }
        m_logger->log(100000, "Waiting for stream to close");
        qCDebug(EngineTraces::media, "Device %p is waiting for stream to close", static_cast<void*>(this));
        // The thread comes round within a millisecond or two of the
        // interrupt; a longer sleep here is only time the caller loses.
        QThread::msleep(1);
    }
    const int result = closeDevice();
    askThreadToStop();
    m_logger->log(1000, "Decreasing stream start counter to %d", --m_StreamStartCounter);
    // The thread sleeps out an idle wait otherwise before it sees that it is
    // to leave, and the engine waits for it to have left.
    wakeForStep();
    return result;
}

// A null codec or a packet time the codec does not allow returns an error before anything changes.
// No lock is taken here, so a change on a running device has to be made under m_stepMutex, or a
// step could pair new sizes with the old codec.
int VirtualDevice::setCodec(QSharedPointer<AudioCodec> codec, const CodecParams* params, unsigned usecsPerPkt)
{
    if (!codec)
        return -21;
    // In microseconds: a ptime of 20 gives 20000. Given params win over usecsPerPkt, even with a
    // ptime of 0, which then picks the default below.
    const unsigned requested = params ? unsigned(params->ptime) * 1000u : usecsPerPkt;
    uint32_t packetTime = 0;
    if (requested == 0) {
        const int first = codec->getFirstAllowedPacketTime();
        packetTime = first > 20000 ? uint32_t(first) : 20000u;
    } else if (!codec->isCompatiblePacketTime(int(requested))) {
        return -62;
    } else {
        packetTime = requested;
    }
    m_packetTime = packetTime;
    const double rate = InternalAudioFormat::rate();
    const uint32_t width = InternalAudioFormat::width();
    const uint32_t channels = InternalAudioFormat::channels();
    m_internalBytesPerPacket = uint32_t(rate * packetTime * width * channels / 1000000.0);
    m_internalSamplesPerPacket = uint32_t(double(packetTime) * rate * channels / 1000000.0);
    // Worked out in 64 bits because the product outgrows 32: 48000 Hz, 2 bytes, 2 channels and
    // 20000 microseconds make 3840000000 before the division and 3840 bytes after it.
    m_codecBytesPerPacket = uint32_t(int64_t(codec->getSampleRate()) * codec->getSampleWidth() * codec->getChannels()
                                     * int64_t(packetTime) / 1000000);
    m_codecSamplesPerPacket =
        uint32_t(int64_t(codec->getSampleRate()) * codec->getChannels() * int64_t(packetTime) / 1000000);
    m_encodedBytesPerPacket = codec->getPacketSizeOverride() != 0 ? uint32_t(codec->getPacketSizeOverride())
                                                                  : m_codecBytesPerPacket;
    const bool dummy = codec->getName() == QLatin1String("DUMMY");
    m_rawSamplesPerPacket = dummy ? m_codecSamplesPerPacket : 0;
    m_codec = codec;
    delete m_codecCallParams;
    m_codecCallParams = nullptr;
    if (params)
        m_codecCallParams = new CodecFrameParams{params->codecMode, params->framesPerPacket, m_codecBytesPerPacket};
    return 0;
}

// Reads one signed little-endian sample of 1 to 3 bytes; other widths read as 0. In the 3-byte
// case FF FF FF gives 16777215, and taking off 16777216 leaves -1.
int32_t VirtualDevice::readSample(const uint8_t* p, int width)
{
    switch (width) {
    case 1:
        return int8_t(p[0]);
    case 2:
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    case 3: {
        const int32_t raw = int32_t(p[0]) | (int32_t(p[1]) << 8) | (int32_t(p[2]) << 16);
        return (raw & 0x800000) ? raw - 0x1000000 : raw;
    }
    default:
        return 0;
    }
}

// Keeps the low bytes and does not clip: 40000 written in 2 bytes reads back as -25536. Callers
// bring the value into range first.
void VirtualDevice::writeSample(uint8_t* p, int width, int32_t value)
{
    for (int b = 0; b < width; ++b)
        p[b] = uint8_t(uint32_t(value) >> (8 * b));
}

int32_t VirtualDevice::fullScale(int width)
{
    switch (width) {
    case 1:
        return 128;
    case 3:
        return 8388608;
    default:
        return 32768;
    }
}

// Scales the current packet in place by volume / 64: at 32 a sample of 1000 becomes 500, at 63 it
// becomes 984. The gain stays below one, so nothing needs clipping, but a second call on the same
// packet attenuates it again.
void VirtualDevice::applyVolume(unsigned durationUs, int volume)
{
    if (!m_currentPacket)
        return;
    if (volume < 0)
        volume = 0;
    if (volume > 63)
        volume = 63;
    const int width = int(InternalAudioFormat::width());
    const uint64_t samples =
        uint64_t(double(durationUs) * InternalAudioFormat::rate() * InternalAudioFormat::channels() / 1000000.0);
    uint8_t* p = m_currentPacket;
    for (uint64_t i = 0; i < samples; ++i, p += width)
        writeSample(p, width, (readSample(p, width) * volume) >> 6);
}

// Replaces the peaks with those of this packet, as percentages of full scale: in 16 bits 16384
// gives 50 and 32767 gives 99. Without a packet the old peaks stay.
void VirtualDevice::measurePeaks(unsigned durationUs)
{
    if (!m_currentPacket)
        return;
    const int width = int(InternalAudioFormat::width());
    const int channels = int(InternalAudioFormat::channels());
    const uint64_t frames = uint64_t(double(durationUs) * InternalAudioFormat::rate() / 1000000.0);
    int32_t largest[32] = {};
    const uint8_t* p = m_currentPacket;
    for (uint64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c, p += width) {
            const int32_t magnitude = std::abs(readSample(p, width));
            // Channels past 32 are not recorded, but p still has to step over their samples to
            // stay aligned.
            if (c < 32 && magnitude > largest[c])
                largest[c] = magnitude;
        }
    }
    for (int c = 0; c < channels && c < 32; ++c)
        m_peakLevels[c].store(int32_t(int64_t(largest[c]) * 100 / fullScale(width)));
}

// The delay line outlives the call, so consecutive blocks join without a break; two different
// signals sent through one device would run into each other. Refused formats leave the data as it
// is.
void VirtualDevice::lowPass(uint8_t* data, uint32_t count, int channels, int width)
{
    if (channels != 1) {
        m_logger->log(0, "Low pass filtering of non-mono audio, is not currently supported");
        return;
    }
    if (width != 2) {
        m_logger->log(0, "Low pass filtering of non-16bit audio, is not currently supported");
        return;
    }
    if (!data)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p = data + size_t(i) * 2;
        // Index 0 holds the oldest sample and 16 the newest. Each input is copied into the delay
        // line before its place is overwritten, which lets the filter work in place.
        for (int k = 0; k < 16; ++k)
            m_filterDelay[k] = m_filterDelay[k + 1];
        m_filterDelay[16] = readSample(p, 2) / kFilterGain;
        // The absolute coefficients divided by the gain add up to about 1.31, so full-scale input
        // can reach about 42780 here, past the 16-bit limit.
        double y = 0;
        for (int k = 0; k < 17; ++k)
            y += m_filterCoefficients[k] * m_filterDelay[k];
        // The filter overshoots on steps near full scale: clip, never wrap.
        y = std::trunc(y);
        if (y > std::numeric_limits<int16_t>::max())
            y = std::numeric_limits<int16_t>::max();
        if (y < std::numeric_limits<int16_t>::min())
            y = std::numeric_limits<int16_t>::min();
        writeSample(p, 2, int32_t(y));
    }
}

uint32_t VirtualDevice::msUntilNextStep() const
{
    return isStreamRunning() ? 1 : kIdleWaitMs;
}

// 160 frames at 8000 Hz give 20, 1024 at 44100 Hz last 23.2 and give 24, and 8000 at 8000 Hz are
// cut from 1000 to kIdleWaitMs. A rate of 0 or less gives 1 instead of a division by zero.
uint32_t VirtualDevice::msForFrames(unsigned long frames, int rate)
{
    if (rate <= 0)
        return 1;
    const uint64_t ms = (uint64_t(frames) * 1000u + uint64_t(rate) - 1) / uint64_t(rate);
    return uint32_t(std::clamp<uint64_t>(ms, 1, kIdleWaitMs));
}

bool VirtualDevice::waitForStep()
{
    QMutexLocker lock(&m_tickMutex);
    MediaClock& clock = MediaClock::instance();
    // Read before the step is worked out, so a start or stop in between
    // still ends the wait.
    const uint64_t interruptions = clock.interruptions();
    uint32_t step = 0;
    {
        // Released before the wait, so a codec change can take the mutex while the device sleeps.
        QMutexLocker stepLock(&m_stepMutex);
        step = msUntilNextStep();
    }
    // Fixed once before the loop, so the slices do not push the deadline back. A step of 0 is
    // raised to 1, or the thread could spin on the current tick.
    const uint32_t due = uint32_t(clock.now()) + std::max<uint32_t>(1, step);
    // Waits in short slices so a device asked to stop leaves even without a
    // running clock.
    while (m_DeviceIsRunning.load()) {
        if (clock.waitUntil(due, interruptions, std::chrono::milliseconds(kIdleWaitMs), &m_stepKicks, m_seenKicks))
            break;
    }
    if (!m_DeviceIsRunning.load()) {
        qCDebug(EngineTraces::media, "***** %s stopped running thread status", qPrintable(m_name));
        return false;
    }
    return true;
}

void VirtualDevice::run()
{
    // A restart begins with an empty delay line, so nothing of the last run leaks into the new
    // audio.
    for (int k = 0; k < 17; ++k) {
        m_filterCoefficients[k] = kFilter[k];
        m_filterDelay[k] = 0;
    }
    // The stops of the last run were cleared by start(). One asked since is
    // this thread's, though it comes before the thread ran: it wins over
    // the store, whichever of the two comes first.
    m_DeviceIsRunning.store(true);
    if (m_ThreadStopRequested.load())
        m_DeviceIsRunning.store(false);
    m_seenKicks = m_stepKicks.load(std::memory_order_acquire);
    if (!waitForStep())
        return;
    uint64_t n = 0;
    do {
        if (n % 10000 == 0) {
            qCDebug(EngineTraces::media, "----- VD %d (%s) is alive and kicking at %s -----", m_id, qPrintable(m_name),
                   qPrintable(QTime::currentTime().toString()));
        }
        ++n;
        m_seenKicks = m_stepKicks.load(std::memory_order_acquire);
        if (m_DeviceHasStreamOpen.load() && !m_StopStreamRequested.load()) {
            QMutexLocker stepLock(&m_stepMutex);
            processPacket();
        } else if (m_StopStreamRequested.load())
            // Takes the stop that stopStream() waits for. A stream not open
            // yet is left alone: the engine may be opening it this moment,
            // and storing false over its opening would leave the device
            // idle with a started stream for good.
            m_DeviceHasStreamOpen.store(false);
    } while (waitForStep());
}

// Only logs, on the ending thread. If the thread ended with its stream still open, that flag stays
// true, and a later last stopStream() finds no running thread and clears it itself.
void VirtualDevice::checkFinishedState()
{
    qCDebug(EngineTraces::media, "------Thread %s (%p) finished---------", qPrintable(m_name), static_cast<void*>(this));
    qCDebug(EngineTraces::media, "m_DeviceIsRunning is: %d", int(m_DeviceIsRunning.load()));
    qCDebug(EngineTraces::media, "m_DeviceHasStreamOpen is: %d", int(m_DeviceHasStreamOpen.load()));
    qCDebug(EngineTraces::media, "m_StreamStartCounter is: %d", m_StreamStartCounter.load());
    qCDebug(EngineTraces::media, "m_StopStreamRequested is: %d", int(m_StopStreamRequested.load()));
    qCDebug(EngineTraces::media, "--------------------------------------------------");
}
