#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class InternalLogger;
class QIODevice;

// Reads and checks the header of a PCM WAV file; also writes the canonical
// 44-byte header of a recording and fixes its sizes afterwards.
class WavFileHeader
{
public:
    WavFileHeader(const QString& path, InternalLogger* logger);

    int checkHeader();

    bool isSupported() const { return m_supported; }
    int getStatus() const { return m_status; }
    int getDataStart() const { return m_dataChunkOffset + 8; }
    uint32_t getSampleRate() const { return m_sampleRate; }
    uint16_t getBitsPerSample() const { return m_bitsPerSample; }
    uint16_t getChannels() const { return m_channels; }
    uint32_t getDataSize() const { return m_dataSize; }
    uint32_t getFileSize() const { return m_fileSize; }
    uint16_t getFormatTag() const { return m_formatTag; }

    // Writes the template of key ((rate in kHz) << 16 | bits << 8 | channels)
    // at the file's position; false when the key has no template.
    static bool writeWavHeader(uint32_t key, QIODevice* file);
    // RIFF size at byte 4 and RIFF size - 36 as the data size at byte 40.
    static bool patchWavSizes(QIODevice* file, uint32_t riffSize);

private:
    bool has(int offset, int bytes) const;
    uint16_t u16(int offset) const;
    uint32_t u32(int offset) const;
    bool idAt(int offset, const char* id) const;

    InternalLogger* m_logger;
    uint32_t m_fileSize = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_byteRate = 0;
    uint16_t m_channels = 0;
    uint16_t m_blockAlign = 0;
    uint16_t m_bitsPerSample = 0;
    uint16_t m_dataChunkOffset = 36;
    uint16_t m_formatTag = 1;
    QByteArray m_header;
    bool m_supported = false;
    int32_t m_status = 0;
};
