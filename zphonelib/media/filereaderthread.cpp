/*
 * Plays a file by reading one packet per step and feeding it to the input device's ring. The
 * constructor opens the file once to learn its format, creates the ring and the codec, and closes
 * it again; openDevice() reopens it at the first sample. run() resets the playback state and hands
 * control to the base loop. From then on processPacket() reads, fillRing() decides whether reading
 * is suspended, and msUntilNextStep() sets the pace from that same state.
 */
#include "filereaderthread.h"

#include "internalaudioformat.h"
#include "logging/enginetraces.h"
#include "rawaudiorbuf.h"
#include "wavfileheader.h"

#include "codecs/dummy_codec.h"
#include "logging/internallogger.h"

#include <QDebug>
#include <QFile>

namespace {
const int kFileNotReadable = -210;
const uint32_t kPreloadUs = 80000;
} // namespace

FileReaderThread::FileReaderThread(const QString& path)
    : VirtualInputDevice(path)
    , m_file(new QFile(path))
{
    qCDebug(EngineTraces::media, "trying to open file: %s", qPrintable(path));
    if (!m_file->exists() || !m_file->open(QIODevice::ReadOnly)) {
        m_openStatus = kFileNotReadable;
        m_logger->log(0, "Cannot read the file %s from disk", qPrintable(path));
        return;
    }
    // The last three letters of the path, in either case, decide whether a header is parsed.
    if (path.toLower().endsWith(QLatin1String("wav"))) {
        WavFileHeader header(path, m_logger);
        if (header.isSupported() && header.getStatus() == 0) {
            m_channels = header.getChannels();
            m_rate = int32_t(header.getSampleRate());
            m_bits = header.getBitsPerSample();
            // The ring takes the internal format, while m_rate, m_bits and m_channels keep the
            // file's own for the codec below.
            m_ring = new RawAudioRBuf(InternalAudioFormat::rate(), InternalAudioFormat::width(),
                                      InternalAudioFormat::channels(), 500, &m_logSink);
            m_dataStart = header.getDataStart();
            m_file->seek(m_dataStart);
        } else {
            // A header that parsed but is unsupported has status 0, which would read as success,
            // so -61 takes its place.
            m_openStatus = header.getStatus() != 0 ? header.getStatus() : -61;
            m_logger->log(0, "Cannot open file %s is not a valid wav file", qPrintable(path));
        }
    } else {
        // A file without a WAV header is played as raw audio in the
        // internal format.
        m_rate = int32_t(InternalAudioFormat::rate());
        m_bits = int32_t(InternalAudioFormat::width() * 8);
        m_channels = int32_t(InternalAudioFormat::channels());
        m_ring = new RawAudioRBuf(InternalAudioFormat::rate(), InternalAudioFormat::width(),
                                  InternalAudioFormat::channels(), 1000, &m_logSink);
    }
    m_file->close();
    // Leaves without creating a codec; openDevice() reports the stored status.
    if (m_openStatus != 0)
        return;
    m_codec = QSharedPointer<AudioCodec>(new Dummy_Codec(m_rate, m_bits / 8, m_channels));
    // WAV stores 8-bit samples unsigned and wider ones signed.
    if (m_bits == 8)
        m_codec->setSigned(false);
}

FileReaderThread::~FileReaderThread()
{
    // The device thread reads through m_file, so it is stopped before the file is deleted.
    stopThread();
    delete m_file;
}

void FileReaderThread::setLoop(bool loop, int pauseSeconds)
{
    m_loop = loop;
    m_loopPause = pauseSeconds;
}

void FileReaderThread::read()
{
}

void FileReaderThread::run()
{
    m_logger->log(100000, "FileReaderThread::run()");
    qCDebug(EngineTraces::media, "----- File reader: file info: %lu channels, %lu sample rate, bits per sample %lu",
           static_cast<unsigned long>(m_channels), static_cast<unsigned long>(m_rate),
           static_cast<unsigned long>(m_bits));
    // A player started again would otherwise still count as finished, or resume an old pause.
    m_endReached = false;
    m_loopPauseCountdown = 0;
    m_drainCountdown = 0;
    m_readingSuspended = false;
    MinBufferUsecs = kPreloadUs;
    if (!m_codec || setCodec(m_codec, nullptr, 0) != 0)
        return;
    m_rawBuffer = new uint8_t[m_encodedBytesPerPacket == 0 ? 1 : m_encodedBytesPerPacket]();
    VirtualInputDevice::run();
    delete[] m_rawBuffer;
    m_rawBuffer = nullptr;
    m_logger->log(100000, "Leaving FileReaderThread::run()");
}

int FileReaderThread::openDevice()
{
    if (m_openStatus != 0)
        return m_openStatus;
    if (!m_file->isOpen() && !m_file->open(QIODevice::ReadOnly))
        return kFileNotReadable;
    // Each opening starts from the first sample; for raw audio m_dataStart stays 0.
    m_file->seek(m_dataStart);
    return 0;
}

int FileReaderThread::closeDevice()
{
    m_file->close();
    return 0;
}

void FileReaderThread::processPacket()
{
    if (m_endReached) {
        if (m_drainCountdown > 0) {
            // Lets the ring play out before the end is announced. A ring length of 500000 us gives
            // 500 + 500 = 1000 ms, so twenty sleeps of 50 ms on this thread. The countdown then
            // stays at or below zero, which keeps the signal from repeating.
            while (m_drainCountdown > 0) {
                QThread::msleep(50);
                m_drainCountdown -= 50;
            }
            // Announced once per end of file, not on every later tick.
            emit fileReadingFinished(getId());
        }
        return;
    }
    // The pause is spent in 50 ms slices, one per call, so control returns to the base loop in
    // between.
    if (m_loopPauseCountdown > 0) {
        QThread::msleep(50);
        m_loopPauseCountdown -= 50;
        return;
    }
    if (m_paused.load() || m_readingSuspended) {
        // False means no packet was just delivered: only the suspension is worked out again, and
        // preloading is left alone.
        fillRing(false);
        // A full ring that has room again is read at once: the next step
        // comes a packet time later.
        if (m_paused.load() || m_readingSuspended)
            return;
    }
    const qint64 count = m_file->read(reinterpret_cast<char*>(m_rawBuffer), qint64(m_encodedBytesPerPacket));
    // Anything short of a full packet counts as the end, a read error (-1) included. With 320-byte
    // packets, a last remainder of 100 bytes is dropped.
    if (count < qint64(m_encodedBytesPerPacket)) {
        qCDebug(EngineTraces::media, "[FRT] - ERROR - expected 160 byte read %d instead", int(count));
        qCDebug(EngineTraces::media, "[FRT] - EOF?");
        if (!m_loop) {
            m_endReached = true;
            m_drainCountdown = int32_t(m_ring->getLengthUs() / 1000) + 500;
        } else {
            m_file->seek(m_dataStart);
            // Seconds become milliseconds: a pause of 2 gives 2000, or forty slices. With 0 the
            // next call reads on at once.
            m_loopPauseCountdown = m_loopPause * 1000;
        }
        return;
    }
    processInputPacket(uint32_t(count), true);
}

// While the ring fills, steps come 1 ms apart, so reading runs ahead of playback. Otherwise a
// 20000 us packet gives 20 ms. The result is at least 1, even for a packet time below a
// millisecond.
uint32_t FileReaderThread::msUntilNextStep() const
{
    if (!isStreamRunning())
        return VirtualInputDevice::msUntilNextStep();
    const bool filling = !m_endReached && m_loopPauseCountdown <= 0 && !m_paused.load() && !m_readingSuspended;
    const uint32_t packetMs = m_packetTime / 1000;
    return filling || packetMs < 1 ? 1 : packetMs;
}

// Opens the ring's read gate once 80000 us are buffered, and suspends reading while the ring is
// full. Clearing m_preload makes the opening happen once per preload. With 40000 us buffered the
// debug line shows 50 percent.
void FileReaderThread::fillRing(bool delivered)
{
    const uint64_t buffered = m_ring->getBufferedUs();
    if (m_preload && delivered) {
        qCDebug(EngineTraces::media, "Ring of %s: loading dejitter buffer %d percent", qPrintable(m_name),
               MinBufferUsecs ? int(buffered * 100 / MinBufferUsecs) : 100);
        if (buffered >= kPreloadUs) {
            m_preload = false;
            m_ring->openReadGate();
        }
    }
    m_readingSuspended = buffered >= m_ring->getLengthUs();
}
