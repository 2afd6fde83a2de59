/*
 * Records mixed packets to a file whose header is written first and completed last. The
 * constructor truncates the file and writes the header; run() sets the codec and enters the base
 * loop, where processPacket() starts the output step. encode() passes the converted samples on
 * unchanged and consume() appends them. closeDevice() fills in the sizes, adds a missing extension
 * and closes the file.
 */
#include "filewriterthread.h"

#include "internalaudioformat.h"
#include "wavfileheader.h"

#include "codecs/dummy_codec.h"
#include "logging/internallogger.h"

#include <QFile>

namespace {
const int kFileNotWritable = -211;
// 8000 Hz, 16-bit, mono.
const uint32_t kRecordingHeaderKey = 0x81001;
} // namespace

FileWriterThread::FileWriterThread(const QString& path)
    : VirtualOutputDevice(path)
    , m_file(new QFile(path))
{
    m_logger->log(10000, "FileWriterThread created at address %p", static_cast<void*>(this));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        m_openStatus = kFileNotWritable;
    m_codec = QSharedPointer<AudioCodec>(new Dummy_Codec(int(InternalAudioFormat::rate()),
                                                         int(InternalAudioFormat::width()),
                                                         int(InternalAudioFormat::channels())));
    if (m_openStatus == 0)
        WavFileHeader::writeWavHeader(kRecordingHeaderKey, m_file);
}

FileWriterThread::~FileWriterThread()
{
    stopStream();
    // If the thread's and the device's running states disagree, the thread gets up to ten seconds
    // to end.
    if (isRunning() != m_DeviceIsRunning.load()) {
        m_logger->log(10000, "File writer stopping stream");
        wait(10000);
    }
    stopThread();
    if (m_file->isOpen())
        m_file->close();
    delete m_file;
}

void FileWriterThread::run()
{
    m_logger->log(10000, "Starting a FileWriterThread");
    if (setCodec(m_codec, nullptr, 0) == 0)
        VirtualOutputDevice::run();
    m_logger->log(10000, "-------> Done with FileWriterThread");
}

void FileWriterThread::processPacket()
{
    processOutput();
}

void FileWriterThread::encode()
{
    // Only the pointer is taken, so the encoded data is valid just as long as the converted
    // buffer.
    m_encodedBuffer = m_convertedBuffer;
}

void FileWriterThread::consume()
{
    // Skipped packets leave no gap: paused or silent time is missing from the recording, which
    // becomes shorter.
    if (m_paused.load() || (m_vadEnabled.load() && m_silence.load()))
        return;
    if (m_file->isOpen() && m_encodedBuffer)
        m_file->write(reinterpret_cast<const char*>(m_encodedBuffer), qint64(m_encodedBytesPerPacket));
}

int FileWriterThread::closeDevice()
{
    m_logger->log(10000, "stopping stream");
    if (!m_codec || m_codec->getName() != QLatin1String("DUMMY") || !m_file->isOpen())
        return 0;
    m_file->flush();
    const qint64 size = m_file->size();
    // The RIFF size leaves out the file's first 8 bytes: 16044 bytes on disk give 16036. Below 44
    // bytes there is no full header to patch.
    if (size >= 44)
        WavFileHeader::patchWavSizes(m_file, uint32_t(size - 8));
    const QString name = m_file->fileName();
    // The sizes are patched before this because QFile::rename() closes the file. "take" becomes
    // "take.wav", while "TAKE.WAV" keeps its name.
    if (!name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        const QString renamed = name + QStringLiteral(".wav");
        // An existing file of that name is left alone; the recording then
        // keeps the name it was made under.
        m_file->rename(renamed);
    }
    m_file->close();
    return 0;
}
