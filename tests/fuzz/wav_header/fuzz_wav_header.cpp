// Fuzz target of the WAV header reader: the input is the file. A header
// taken as supported names 8, 16 or 24 bits, at least one channel, a rate
// above zero and a data chunk that starts inside the bytes read.
#include "logging/internallogger.h"
#include "wavfileheader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QString path;
InternalLogger *logger = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    static InternalLogger theLogger;
    if (!dir.isValid())
        std::abort();
    path = dir.filePath(QStringLiteral("input.wav"));
    logger = &theLogger;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        // A new file each time: truncating one makes the file system write
        // it back at every close.
        QFile::remove(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    const WavFileHeader header(path, logger);
    if (header.getStatus() == 0 && header.isSupported()) {
        const uint16_t bits = header.getBitsPerSample();
        if ((bits != 8 && bits != 16 && bits != 24) || header.getChannels() == 0 || header.getSampleRate() == 0)
            std::abort();
        if (header.getDataStart() < 44 || size_t(header.getDataStart()) > size)
            std::abort();
    }
    return 0;
}
