#include "audioreaderthread.h"

#include "internalaudioformat.h"
#include "logging/enginetraces.h"
#include "rawaudiorbuf.h"
#include "soundcardstreamlock.h"

#include "codecs/dummy_codec.h"
#include "logging/internallogger.h"

#include <QDebug>

#include <algorithm>
#include <new>

namespace {
const int kNoFreeChannels = -202;
const int kUnsupportedSampleFormat = -203;
const int kStreamNotOpened = -122;
const int kNoBuffer = -2;
const unsigned kRingMs = 2000;
const unsigned kPreloadUs = 20000;
const unsigned kMaxBufferUs = 200000;
const unsigned kSkipQuantumUs = 150;
// A sound server may hand a source's audio over in blocks: one whose latency
// is fixed at two seconds delivers two seconds at once, every two seconds.
// The ring then stands far above the limit right after each block and runs
// down to its margin before the next one; that is the source's own latency,
// not an excess, and dropping samples from it breaks the sound at every
// block. An excess is a level that stays above the limit: the lowest level
// over a window longer than such blocks.
const uint64_t kExcessWindowUs = 5000000;
// A step a whole packet time later than due (two packet times after the
// step before) was a stall of this thread (a busy or swapping machine), not
// the wait for the card, which ends once the stream holds a packet: the
// stream then holds a whole packet or more that piled up. With a longer
// bound the pile-up of every shorter stall went into the ring for good (the
// ring is drained only once its level stays above kMaxBufferUs), and on a
// busy machine, whose stalls are mostly a few tens of ms, the delay stood at
// up to that much.
const uint64_t kStallPackets = 2;
// A sound server hands over what it kept of a stall's audio within this
// much of the stall's own length; the drop ends then in any case.
const uint64_t kStallCatchUpUs = 200000;
// More audio held at a step on time than any card's period: the source
// hands its audio over in blocks.
const uint64_t kBlockUs = 100000;

// Shared by every capture device: one skipping phase drains whichever ring
// overflowed, and one counter spaces out the buffer-level reports.
std::atomic<bool> s_skipping{false};
std::atomic<uint32_t> s_skipCount{0};
std::atomic<uint64_t> s_skippedUs{0};
std::atomic<int32_t> s_levelCounter{0};
} // namespace

AudioReaderThread::AudioReaderThread(const QString& name, int deviceIndex, int rate, int bits, int channels)
    : VirtualInputDevice(name)
    , m_deviceIndex(deviceIndex)
{
    m_logger->setModuleName(QString::asprintf("ART - %s (%p)", qPrintable(name), static_cast<void*>(this)));
    m_logger->setDebugLevel(10000);
    if (rate > 0) {
        m_samplingRate = rate;
    } else {
        m_samplingRate = int32_t(InternalAudioFormat::rate());
        m_logger->log(1000, "Setting sampling rate to default value of %d Hz", m_samplingRate);
    }
    if (bits / 8 > 0) {
        m_sampleWidth = bits / 8;
    } else {
        m_sampleWidth = int32_t(InternalAudioFormat::width());
        m_logger->log(1000, "Setting sample length to default value of %d byte(s)", m_sampleWidth);
    }
    if (channels > 0) {
        m_channels = channels;
    } else {
        m_channels = int32_t(InternalAudioFormat::channels());
        m_logger->log(1000, "Setting number of channels to default value of %d", m_channels);
    }
    m_codec = QSharedPointer<AudioCodec>(new Dummy_Codec(m_samplingRate, m_sampleWidth, m_channels));
    setCodec(m_codec, nullptr, 0);
    m_deviceFound = deviceIndex >= 0 && Pa_GetDeviceInfo(deviceIndex) != nullptr;
    m_logger->log(1000, "Created an AudioReaderThread for portaudio device %d at address %p", m_deviceIndex,
                  static_cast<void*>(this));
    m_ring = new RawAudioRBuf(InternalAudioFormat::rate(), InternalAudioFormat::width(),
                              InternalAudioFormat::channels(), kRingMs, &m_logSink);
}

AudioReaderThread::~AudioReaderThread()
{
    stopThread();
    // A device disposed of with its stream still open gives the stream back.
    if (m_streamOpen.load()) {
        PaStream* stream = m_stream;
        SoundCardStreamLock::serialize([stream] { return Pa_StopStream(stream); });
        closeAudioStream();
    }
    delete[] m_rawBuffer;
    m_rawBuffer = nullptr;
}

void AudioReaderThread::read()
{
    qCDebug(EngineTraces::media, "-<-<-<-<-<-<-<-<-<-<-<-<-<-<-->->->->->->>_>_>_>_>_>_>_>_>_>_>_>__>>__");
}

int AudioReaderThread::initAudioDevice()
{
    const PaDeviceInfo* info = Pa_GetDeviceInfo(m_deviceIndex);
    if (!info) {
        m_logger->log(0, "Audio input device %d is not known to the audio library", m_deviceIndex);
        return kStreamNotOpened;
    }
    m_logger->log(10000, "Audio Input device #%d (%s)", m_deviceIndex, info->name);
    m_logger->log(10000, "Channels: %d / %d (Input / Output)", info->maxInputChannels, info->maxOutputChannels);
    m_logger->log(10000, "Input Latency  %g/%g (Low/High)", info->defaultLowInputLatency,
                  info->defaultHighInputLatency);
    m_logger->log(10000, "Default SampleRate  %g", info->defaultSampleRate);

    const int channels = m_codec->getChannels();
    if (info->maxInputChannels < channels) {
        m_logger->log(100, "Requested input channels (%d) are not supported by device %d", channels, m_deviceIndex);
        return kNoFreeChannels;
    }

    PaStreamParameters input = {};
    input.device = m_deviceIndex;
    input.channelCount = channels;
    switch (m_codec->getSampleWidth()) {
    case 1:
        input.sampleFormat = paInt8;
        break;
    case 2:
        input.sampleFormat = paInt16;
        break;
    case 3:
        input.sampleFormat = paInt24;
        break;
    case 4:
        m_logger->log(0, "32 bit long samples is not currently supported by ORX...initAudioDevice failing...");
        return kUnsupportedSampleFormat;
    default:
        m_logger->log(0, "%d-byte samples are not supported by the sound card devices", m_codec->getSampleWidth());
        return kUnsupportedSampleFormat;
    }
    input.suggestedLatency = info->defaultLowInputLatency;
    input.hostApiSpecificStreamInfo = nullptr;

    PaStream* stream = nullptr;
    const double rate = m_codec->getSampleRate();
    const unsigned long frames = m_rawSamplesPerPacket;
    const PaError error = SoundCardStreamLock::serialize([&] {
        return Pa_OpenStream(&stream, &input, nullptr, rate, frames, paClipOff, nullptr, nullptr);
    });
    if (error != paNoError) {
        m_logger->log(0, "Audio ERROR during OpenStream (input): %s", Pa_GetErrorText(error));
        return kStreamNotOpened;
    }
    m_stream = stream;
    m_logger->log(1000, "Audio INPUT Stream opened succesfully at address %p", m_stream);
    m_streamOpen.store(true);
    return 0;
}

int AudioReaderThread::closeAudioStream()
{
    PaStream* stream = m_stream;
    const PaError error = SoundCardStreamLock::serialize([stream] { return Pa_CloseStream(stream); });
    if (error != paNoError) {
        m_logger->log(100, "Audio ERROR during CloseStream (input): %s", Pa_GetErrorText(error));
        return error;
    }
    m_logger->log(1000, "Audio INPUT Stream closed succesfully at address %p", stream);
    m_stream = nullptr;
    m_streamOpen.store(false);
    return 0;
}

int AudioReaderThread::openDevice()
{
    if (!m_streamOpen.load()) {
        const int result = initAudioDevice();
        if (result != 0)
            return result;
    }
    PaStream* stream = m_stream;
    const PaError error = SoundCardStreamLock::serialize([stream] { return Pa_StartStream(stream); });
    if (error != paNoError) {
        m_logger->log(1000, "Audio ERROR during startStream(): %s", Pa_GetErrorText(error));
        return kStreamNotOpened;
    }
    m_logger->log(1000, "Audio Stream Successfully Started");
    // A new stream: no step of the last one counts as the one before.
    m_lastStep = {};
    m_stallDropUs = 0;
    delete[] m_rawBuffer;
    m_rawBuffer = new (std::nothrow) uint8_t[m_encodedBytesPerPacket]();
    if (!m_rawBuffer) {
        m_logger->log(0, "Could not allocate audio sampling buffer");
        return kNoBuffer;
    }
    return 0;
}

int AudioReaderThread::closeDevice()
{
    PaStream* stream = m_stream;
    const PaError error = SoundCardStreamLock::serialize([stream] { return Pa_StopStream(stream); });
    if (error != paNoError) {
        m_logger->log(0, "Audio ERROR during stopStream(): %s", Pa_GetErrorText(error));
        return error;
    }
    m_logger->log(1000, "Audio Input Stream has been stopped gracefully");
    if (m_streamOpen.load())
        closeAudioStream();
    return 0;
}

void AudioReaderThread::setDejitterDefaults()
{
    m_preload = true;
    MinBufferUsecs = kPreloadUs;
    m_maxBuffer = kMaxBufferUs;
    setSkipQuantumUsecs(kSkipQuantumUs);
    restartExcessWindow();
    m_stallDropUs = 0;
    m_stallKeepUs = 0;
    m_blockSource = false;
    m_lastStep = {};
}

void AudioReaderThread::noteStep(uint64_t gapUs, uint64_t heldUs)
{
    const uint64_t packetUs = m_packetTime;
    if (gapUs < kStallPackets * packetUs) {
        // Between stalls the pile-up of the last one is read out. A sound
        // server may keep most of it on its side (the library then shows no
        // more than its own short buffer), and hand it over through the
        // next reads, faster than the card records: the drop goes on while
        // that comes. A step on time that finds no whole packet left ends
        // what is left of it once the pile-up has been read, or once the
        // audio comes at the card's pace (the source recorded nothing while
        // this thread did not run, or the pile-up was smaller), and in any
        // case a while after the stall.
        if (m_stallDropUs > 0) {
            m_stallSinceUs += gapUs;
            const bool pileRead = m_stallReadUs >= m_stallPileUs;
            // (Judged once a few packet times have gone: the server's
            // hand-over may pause between its pieces.)
            const bool atPace = m_stallSinceUs >= kStallPackets * packetUs
                && m_stallReadUs <= m_stallShownUs + m_stallSinceUs + packetUs;
            const bool late = m_stallSinceUs >= m_stallPileUs + kStallCatchUpUs;
            if ((heldUs < packetUs && (pileRead || atPace)) || late)
                m_stallDropUs = 0;
        } else if (heldUs >= kBlockUs && !m_blockSource) {
            m_blockSource = true;
            m_logger->log(1000, "The sound source delivers its audio in blocks: it is kept whole");
        }
        return;
    }
    if (heldUs > gapUs + 2 * packetUs && !m_blockSource) {
        m_blockSource = true;
        m_logger->log(1000, "The sound source delivers its audio in blocks: it is kept whole");
    }
    if (m_blockSource || packetUs == 0)
        return;
    // Between steps on time the stream holds less than a packet: what the
    // card recorded while this thread did not run (the stall's length
    // beyond a packet, or the whole packets the stream holds now if more)
    // goes, wherever it waits; the ring keeps the level it had.
    const uint64_t pile = std::max(heldUs, gapUs - packetUs);
    const uint64_t drop = pile / packetUs * packetUs;
    if (drop == 0)
        return;
    m_stallDropUs = drop;
    m_stallPileUs = drop;
    m_stallShownUs = heldUs / packetUs * packetUs;
    m_stallReadUs = 0;
    m_stallSinceUs = 0;
    m_stallKeepUs = std::max<uint64_t>(m_ring->getBufferedUs(), MinBufferUsecs);
    m_logger->log(1000, "Held up for %llu ms: dropping the %llu ms of audio recorded meanwhile",
                  static_cast<unsigned long long>(gapUs / 1000), static_cast<unsigned long long>(drop / 1000));
}

void AudioReaderThread::restartExcessWindow()
{
    m_lowestBufferedUs = UINT64_MAX;
    m_excessWindowUs = 0;
}

void AudioReaderThread::run()
{
    m_logger->log(1000, "Starting Audio Reading Thread");
    setDejitterDefaults();
    setCodec(m_codec, nullptr, 0);
    VirtualInputDevice::run();
    delete[] m_rawBuffer;
    m_rawBuffer = nullptr;
    m_logger->log(1000, "Leaving Audio Reading Thread");
}

void AudioReaderThread::processPacket()
{
    if (++s_levelCounter % 1000 == 0) {
        qCDebug(EngineTraces::media, "Ring of %s: Current level of buffer is %lu", qPrintable(m_name),
               static_cast<unsigned long>(m_ring->getBufferedUs()));
    }
    const unsigned long frames = framesPerPacket();
    // A packet is read only once the stream holds all of it, so the read
    // does not wait. A sound server may hold a blocking read for more than a
    // second, and a stop of the stream waits for this thread to come round.
    // A stream that cannot tell what it holds is read as before.
    const long held = Pa_GetStreamReadAvailable(m_stream);
    // Every step counts, read or not: this thread wakes at least once a
    // packet time, also while a block source hands over nothing.
    const auto now = std::chrono::steady_clock::now();
    const uint64_t gapUs = m_lastStep == std::chrono::steady_clock::time_point{}
        ? 0
        : uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now - m_lastStep).count());
    m_lastStep = now;
    const int rate = m_codec->getSampleRate();
    if (held >= 0 && rate > 0)
        noteStep(gapUs, uint64_t(held) * 1000000u / uint64_t(rate));
    if (held >= 0 && static_cast<unsigned long>(held) < frames)
        return;
    const PaError error = Pa_ReadStream(m_stream, m_rawBuffer, frames);
    if (error != paNoError) {
        m_logger->log(0, "read() ERROR: %s", Pa_GetErrorText(error));
        return;
    }
    processInputPacket(m_encodedBytesPerPacket, false);
}

unsigned long AudioReaderThread::framesPerPacket() const
{
    return m_rawSamplesPerPacket / uint32_t(m_codec->getChannels());
}

uint32_t AudioReaderThread::msUntilNextStep() const
{
    if (!isStreamRunning())
        return VirtualInputDevice::msUntilNextStep();
    // Asleep until the card should have recorded the rest of a packet; a
    // stop ends the sleep at once.
    const long held = Pa_GetStreamReadAvailable(m_stream);
    const unsigned long frames = framesPerPacket();
    if (held < 0 || static_cast<unsigned long>(held) >= frames)
        return 1;
    return msForFrames(frames - static_cast<unsigned long>(held), m_codec->getSampleRate());
}

void AudioReaderThread::fillRing(bool delivered)
{
    uint64_t buffered = m_ring->getBufferedUs();
    if (delivered && m_stallDropUs > 0)
        m_stallReadUs += m_packetTime;
    if (delivered && m_stallDropUs > 0 && buffered > m_stallKeepUs) {
        const uint64_t dropped = m_ring->skip(uint32_t(std::min(m_stallDropUs, buffered - m_stallKeepUs)));
        const uint64_t droppedUs = uint64_t(double(dropped) * 1000000.0 / m_ring->getFrequency());
        m_stallDropUs = droppedUs >= m_stallDropUs ? 0 : m_stallDropUs - droppedUs;
        buffered = m_ring->getBufferedUs();
    }
    if (m_preload && delivered) {
        qCDebug(EngineTraces::media, "Ring of %s: loading dejitter buffer %d percent", qPrintable(m_name),
               MinBufferUsecs ? int(buffered * 100 / MinBufferUsecs) : 100);
        if (buffered >= MinBufferUsecs) {
            m_preload = false;
            m_ring->openReadGate();
        }
    }

    buffered = m_ring->getBufferedUs();
    bool excess = false;
    if (delivered) {
        m_lowestBufferedUs = std::min(m_lowestBufferedUs, buffered);
        m_excessWindowUs += m_packetTime;
        if (m_excessWindowUs >= kExcessWindowUs) {
            excess = m_lowestBufferedUs > m_maxBuffer;
            restartExcessWindow();
        }
    }
    if (excess || s_skipping.load()) {
        if (!s_skipping.exchange(true)) {
            qCDebug(EngineTraces::media, "-------------->>>>>Ring of %s: too much data in the ring. Starting skipping phase.",
                   qPrintable(m_name));
        }
        s_skippedUs += m_skipQuantum;
        // One packet in a hundred keeps all its samples.
        if (++s_skipCount % 100 != 0)
            m_ring->skip(m_skipQuantum);
    }

    if (buffered <= MinBufferUsecs) {
        if (s_skipping.exchange(false)) {
            qCDebug(EngineTraces::media, "------------->>>>Ring of %s. Closing skipping phase. Totally skipped %lu microseconds",
                   qPrintable(m_name), static_cast<unsigned long>(s_skippedUs.exchange(0)));
        }
        if (buffered == 0) {
            m_ring->closeReadGate();
            m_preload = true;
        }
    }
}
