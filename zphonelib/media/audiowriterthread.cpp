#include "audiowriterthread.h"

#include "internalaudioformat.h"
#include "soundcardstreamlock.h"

#include "codecs/dummy_codec.h"
#include "logging/internallogger.h"

#include <algorithm>

namespace {
const int kUnsupportedSampleFormat = -203;
const int kStreamNotOpened = -122;
const int kStreamNotClosed = -123;
// Linux is never the Windows 6 family, whose scheduling needed more room:
// the suggested output latency is always capped.
const double kMaxOutputLatency = 0.1;
} // namespace

AudioWriterThread::AudioWriterThread(const QString& name, int deviceIndex, int rate, int bits, int channels)
    : VirtualOutputDevice(name)
    , m_deviceIndex(deviceIndex)
{
    m_logger->setModuleName(QString::asprintf("AWT - %s\t(%p)", qPrintable(name), static_cast<void*>(this)));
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
    setCodec(QSharedPointer<AudioCodec>(new Dummy_Codec(m_samplingRate, m_sampleWidth, m_channels)), nullptr, 0);
    m_deviceFound = deviceIndex >= 0 && Pa_GetDeviceInfo(deviceIndex) != nullptr;
    m_logger->log(1000, "Created an AudioWriterThread for portaudio device %d at address %p", m_deviceIndex,
                  static_cast<void*>(this));
}

AudioWriterThread::~AudioWriterThread()
{
    stopThread();
    // A device disposed of with its stream still open gives the stream back.
    if (m_streamOpen.load()) {
        PaStream* stream = m_stream;
        SoundCardStreamLock::serialize([stream] { return Pa_StopStream(stream); });
        closeAudioStream();
    }
}

int AudioWriterThread::initAudioDevice()
{
    if (m_deviceIndex == -1)
        m_logger->log(0, "Got Audio error: %s\n", Pa_GetErrorText(0));
    const PaDeviceInfo* info = Pa_GetDeviceInfo(m_deviceIndex);
    if (!info) {
        m_logger->log(0, "Audio output device %d is not known to the audio library", m_deviceIndex);
        return kStreamNotOpened;
    }
    m_logger->log(10000, "Audio Output device #%d (%s)", m_deviceIndex, info->name);
    m_logger->log(10000, "Channels: %d / %d (Input / Output)", info->maxInputChannels, info->maxOutputChannels);
    m_logger->log(10000, "Output Latency  %g/%g (Low/High)", info->defaultLowOutputLatency,
                  info->defaultHighOutputLatency);
    m_logger->log(10000, "Default SampleRate  %g", info->defaultSampleRate);

    int channels = m_codec->getChannels();
    if (info->maxOutputChannels < channels) {
        m_logger->log(100, "Requested output channels (%d) are not supported by device, using device maximum (%d)",
                      channels, info->maxOutputChannels);
        channels = info->maxOutputChannels;
    }

    PaStreamParameters output = {};
    output.device = m_deviceIndex;
    output.channelCount = channels;
    // The stream takes samples of the width the packets carry.
    switch (m_codec->getSampleWidth()) {
    case 1:
        output.sampleFormat = paInt8;
        break;
    case 2:
        output.sampleFormat = paInt16;
        break;
    case 3:
        output.sampleFormat = paInt24;
        break;
    case 4:
        m_logger->log(0, "32 bit long samples is not currently supported by ORX...initAudioDevice failing...");
        return kUnsupportedSampleFormat;
    default:
        m_logger->log(0, "%d-byte samples are not supported by the sound card devices", m_codec->getSampleWidth());
        return kUnsupportedSampleFormat;
    }
    output.suggestedLatency = std::min(info->defaultLowOutputLatency, kMaxOutputLatency);
    output.hostApiSpecificStreamInfo = nullptr;

    PaStream* stream = nullptr;
    const double rate = m_codec->getSampleRate();
    const unsigned long frames = m_internalSamplesPerPacket;
    const PaError error = SoundCardStreamLock::serialize([&] {
        return Pa_OpenStream(&stream, nullptr, &output, rate, frames, paClipOff, nullptr, nullptr);
    });
    if (error != paNoError) {
        m_logger->log(0, "Audio ERROR OpenStream (output): %s", Pa_GetErrorText(error));
        return kStreamNotOpened;
    }
    m_stream = stream;
    if (channels != m_codec->getChannels()) {
        // The packets follow the stream: the mix is converted to the
        // channels the device really has.
        setCodec(QSharedPointer<AudioCodec>(new Dummy_Codec(m_codec->getSampleRate(), m_codec->getSampleWidth(),
                                                            channels)),
                 nullptr, 0);
    }
    m_logger->log(1000, "Audio Output Stream opened succesfully at address %p", m_stream);
    m_streamOpen.store(true);
    return 0;
}

int AudioWriterThread::closeAudioStream()
{
    PaStream* stream = m_stream;
    const PaError error = SoundCardStreamLock::serialize([stream] { return Pa_CloseStream(stream); });
    if (error != paNoError) {
        m_logger->log(1000, "Audio ERROR CloseStream (output): %s", Pa_GetErrorText(error));
        return kStreamNotClosed;
    }
    m_logger->log(1000, "Audio Output Stream closed succesfully at address %p", stream);
    m_stream = nullptr;
    m_streamOpen.store(false);
    return 0;
}

int AudioWriterThread::openDevice()
{
    if (!m_streamOpen.load()) {
        const int result = initAudioDevice();
        if (result != 0)
            return result;
    }
    PaStream* stream = m_stream;
    const PaError error = SoundCardStreamLock::serialize([stream] { return Pa_StartStream(stream); });
    if (error != paNoError) {
        m_logger->log(0, "Audio Error during StartStream(): %s", Pa_GetErrorText(error));
        return kStreamNotOpened;
    }
    // A new stream: what it holds, and a packet left over from the last
    // one, start afresh.
    m_largestRoom = 0;
    m_roomAfterWrite = -1;
    m_pending.clear();
    m_pendingOffset = 0;
    m_pendingFrames = 0;
    return VirtualOutputDevice::openDevice();
}

int AudioWriterThread::closeDevice()
{
    PaStream* stream = m_stream;
    const PaError error = SoundCardStreamLock::serialize([stream] { return Pa_StopStream(stream); });
    if (error != paNoError) {
        m_logger->log(0, "Audio ERROR during stopStream(): %s", Pa_GetErrorText(error));
        return kStreamNotClosed;
    }
    m_logger->log(1000, "Audio Stream has been stopped gracefully");
    if (m_streamOpen.load())
        closeAudioStream();
    return 0;
}

void AudioWriterThread::run()
{
    m_logger->log(1000, "Starting Audio Writing Thread");
    setCodec(m_codec, nullptr, 0);
    VirtualOutputDevice::run();
    m_logger->log(1000, "-------> Done with this Audio Writing Thread");
}

void AudioWriterThread::processPacket()
{
    processOutput();
}

unsigned long AudioWriterThread::framesPerPacket() const
{
    return static_cast<unsigned long>(uint64_t(m_packetTime) * uint64_t(m_codec->getSampleRate()) / 1000000u);
}

long AudioWriterThread::roomWanted() const
{
    // A packet, or a quarter of the stream's buffer when that is less: the
    // buffer stays at least three quarters full, so a late wake-up does not
    // let the card run dry. A buffer smaller than a packet (a sound server
    // may give one of a few milliseconds) takes each packet in parts.
    const long frames = static_cast<long>(framesPerPacket());
    const long wanted = m_pendingFrames > 0 ? std::min(frames, m_pendingFrames) : frames;
    return std::min(wanted, std::max(1L, m_largestRoom / 4));
}

bool AudioWriterThread::isTimeToOutput()
{
    // A paused device writes nothing, so its stream no longer paces it:
    // the media clock does, as for the other outputs, or each tick would
    // take a packet from every input (a prompt would end early).
    if (m_paused.load())
        return VirtualOutputDevice::isTimeToOutput();
    // A packet is written only when the stream can take it, so the write
    // does not wait. A sound server may hold a blocking write for seconds
    // (filling a deep buffer before it plays), and connections to the
    // device change, and its stream stops, only when this thread comes
    // round: whoever asked waits for that. A stream that cannot tell its
    // room is written to as before.
    const long room = Pa_GetStreamWriteAvailable(m_stream);
    if (room < 0)
        return true;
    m_largestRoom = std::max(m_largestRoom, room);
    // A stream that has played nothing since the last write may be waiting
    // for a full buffer before it starts: it is topped up with what fits.
    const bool stalled = room > 0 && room == m_roomAfterWrite;
    const bool write = stalled || room >= roomWanted();
    if (m_pendingFrames > 0) {
        if (write)
            writePending(room);
        return false;
    }
    return write;
}

uint32_t AudioWriterThread::msUntilNextStep() const
{
    if (!isStreamRunning() || m_paused.load())
        return VirtualOutputDevice::msUntilNextStep();
    // Asleep until the card should have played enough for the next write;
    // a connection change or a stop ends the sleep at once.
    const long room = Pa_GetStreamWriteAvailable(m_stream);
    const long wanted = roomWanted();
    if (room < 0 || room >= wanted)
        return 1;
    return msForFrames(static_cast<unsigned long>(wanted - room), m_codec->getSampleRate());
}

void AudioWriterThread::writePending(long room)
{
    const long frames = std::min(room, m_pendingFrames);
    if (frames <= 0)
        return;
    const PaError error =
        Pa_WriteStream(m_stream, m_pending.data() + m_pendingOffset, static_cast<unsigned long>(frames));
    if (error != paNoError)
        m_logger->log(100, "write() error: %s", Pa_GetErrorText(error));
    m_pendingOffset += size_t(frames) * frameBytes();
    m_pendingFrames -= frames;
    m_roomAfterWrite = room - frames;
}

size_t AudioWriterThread::frameBytes() const
{
    return size_t(m_codec->getSampleWidth()) * size_t(m_codec->getChannels());
}

void AudioWriterThread::encode()
{
    m_encodedBuffer = m_convertedBuffer;
}

void AudioWriterThread::consume()
{
    if (m_paused.load() || !m_encodedBuffer)
        return;
    const unsigned long frames = framesPerPacket();
    const long room = Pa_GetStreamWriteAvailable(m_stream);
    if (room >= 0 && static_cast<unsigned long>(room) < frames) {
        // What does not fit now goes in the following cycles.
        m_pending.assign(m_encodedBuffer, m_encodedBuffer + frames * frameBytes());
        m_pendingOffset = 0;
        m_pendingFrames = static_cast<long>(frames);
        writePending(room);
        return;
    }
    const PaError error = Pa_WriteStream(m_stream, m_encodedBuffer, frames);
    if (error != paNoError)
        m_logger->log(100, "write() error: %s", Pa_GetErrorText(error));
    m_roomAfterWrite = room >= 0 ? room - static_cast<long>(frames) : -1;
}
