/*
 * Takes in the first bytes of a WAV file once, in the constructor, and settles from them whether
 * the audio can be played. checkHeader walks the chunk ids, finds the data chunk and accepts only
 * PCM; the constructor then decodes the fields and may still withdraw that acceptance. All reads
 * work on the bytes held in m_header, so the file is closed before parsing starts. The static
 * functions serve recording instead: writeWavHeader puts down a header with zero sizes, and
 * patchWavSizes fills them in when the length is known.
 */
#include "wavfileheader.h"

#include "logging/internallogger.h"

#include <QFile>
#include <QMap>

namespace {
const int kHeaderBytes = 80;
const int kBadHeader = -60;
const int kUnsupported = -61;

// Low byte first whatever the host's byte order, as RIFF requires: 0x0102 becomes 02 01.
QByteArray le16(uint16_t v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char(v >> 8);
    return b;
}

QByteArray le32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// Builds the 44-byte header of each supported combination of rate, sample size and channel count,
// keyed as writeWavHeader expects.
QMap<uint32_t, QByteArray> headerTemplates()
{
    QMap<uint32_t, QByteArray> table;
    const uint32_t rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
    for (uint32_t rate : rates) {
        for (uint16_t bits : {8, 16, 24}) {
            for (uint16_t channels : {1, 2}) {
                // Bytes of one sample across all channels: 2 channels of 24 bits give 6, and at
                // 96000 Hz a byte rate of 576000.
                const uint16_t blockAlign = uint16_t(channels * bits / 8);
                QByteArray h;
                h += "RIFF";
                // This size and the one after "data" stay zero until patchWavSizes overwrites them
                // at bytes 4 and 40; the field order here fixes those offsets.
                h += le32(0);
                h += "WAVEfmt ";
                h += le32(16);
                h += le16(1);
                h += le16(channels);
                h += le32(rate);
                h += le32(rate * blockAlign);
                h += le16(blockAlign);
                h += le16(bits);
                h += "data";
                h += le32(0);
                // The key holds whole kHz, so 11025 Hz is filed under 11 and 44100 Hz under 44. No
                // two rates in the list share a whole kHz; a new one that did would replace an
                // existing template. 8000 Hz, 16 bits, mono gives 0x081001.
                table.insert((rate / 1000) << 16 | uint32_t(bits) << 8 | channels, h);
            }
        }
    }
    return table;
}
} // namespace

WavFileHeader::WavFileHeader(const QString& path, InternalLogger* logger)
    : m_logger(logger)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_logger->log(0, "Cannot open file");
        m_status = kBadHeader;
        return;
    }
    m_header = file.read(kHeaderBytes);
    file.close();
    m_status = checkHeader();
    // A file of 44 bytes or fewer holds a header at best and no audio, so it is refused even when
    // its header is correct. The fields below then keep their zero defaults.
    if (m_status != 0 || m_header.size() <= 44) {
        m_logger->log(0, "Error in reading file header");
        if (m_status == 0)
            m_status = kBadHeader;
        m_supported = false;
        return;
    }
    // The RIFF size leaves out the chunk's own id and size field, 8 bytes together.
    m_fileSize = u32(4) + 8;
    m_logger->log(10000, "FileSize = %lu", static_cast<unsigned long>(m_fileSize));
    m_channels = u16(22);
    m_logger->log(10000, "NumChannels = %d", m_channels);
    m_sampleRate = u32(24);
    m_logger->log(10000, "SampleRate = %lu Hz", static_cast<unsigned long>(m_sampleRate));
    m_byteRate = u32(28);
    m_logger->log(10000, "ByteRate = %lu Bps", static_cast<unsigned long>(m_byteRate));
    m_blockAlign = u16(32);
    m_logger->log(10000, "BlockAlign = %d", m_blockAlign);
    m_bitsPerSample = u16(34);
    m_logger->log(10000, "BitsPerSample = %d", m_bitsPerSample);
    // checkHeader has already made sure that these four bytes are among those held.
    m_dataSize = u32(m_dataChunkOffset + 4);
    m_logger->log(10000, "DataSize = %lu bytes", static_cast<unsigned long>(m_dataSize));
    if (m_bitsPerSample != 8 && m_bitsPerSample != 16 && m_bitsPerSample != 24)
        m_status = kUnsupported;
    // A rate or channel count of zero would leave nothing to size packets by.
    if (m_sampleRate == 0 || m_channels == 0)
        m_status = kUnsupported;
    // checkHeader set m_supported for the PCM tag alone; clearing it here keeps isSupported and
    // getStatus in agreement.
    if (m_status != 0)
        m_supported = false;
}

bool WavFileHeader::has(int offset, int bytes) const
{
    return offset >= 0 && bytes >= 0 && offset + bytes <= m_header.size();
}

// No bounds check here or in u32: the caller must first have established with has or idAt that the
// bytes are there.
uint16_t WavFileHeader::u16(int offset) const
{
    const auto* p = reinterpret_cast<const uint8_t*>(m_header.constData()) + offset;
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t WavFileHeader::u32(int offset) const
{
    const auto* p = reinterpret_cast<const uint8_t*>(m_header.constData()) + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool WavFileHeader::idAt(int offset, const char* id) const
{
    // The range is checked first because mid would quietly return fewer bytes at the end. The id
    // must have four characters, hence the trailing space in "fmt ".
    return has(offset, 4) && m_header.mid(offset, 4) == QByteArray(id, 4);
}

int WavFileHeader::checkHeader()
{
    if (!idAt(0, "RIFF")) {
        m_logger->log(10000, "RIFF Chunk ID not found");
        return kBadHeader;
    }
    m_logger->log(10000, "RIFF Chunk ID Correct");
    if (!idAt(8, "WAVE")) {
        m_logger->log(10000, "WAVE FORMAT is not correct");
        return kBadHeader;
    }
    m_logger->log(10000, "WAVE FORMAT Correct");
    if (!idAt(12, "fmt ")) {
        m_logger->log(10000, "Sub-Chunk \"fmt\" not found");
        return kBadHeader;
    }
    m_logger->log(10000, "Sub-Chunk \"fmt\" Found");
    // Every field read below lies inside the fmt chunk's first 16 bytes.
    if (!has(16, 20)) {
        m_logger->log(0, "File header not correct");
        return kBadHeader;
    }
    const uint32_t fmtSize = u32(16);
    if (fmtSize != 16)
        m_logger->log(100, "This is not a standard PCM file");
    // With a 16-byte fmt chunk the data chunk follows at 12 + 8 + 16 = 36, which is also the
    // default of m_dataChunkOffset. Otherwise a fact chunk is required between the two.
    if (idAt(36, "data")) {
        m_logger->log(10000, "Sub-Chunk \"data\" Found");
    } else {
        // Offsets derived from chunk sizes are checked in 64 bits, so a huge
        // size cannot wrap into the bytes held.
        const uint64_t factAt = 20 + uint64_t(fmtSize);
        if (factAt > uint64_t(kHeaderBytes) || !idAt(int(factAt), "fact") || !has(int(factAt) + 4, 4)) {
            m_logger->log(0, "File header not correct");
            return kBadHeader;
        }
        m_logger->log(10000, "Sub-Chunk \"fact\" Found");
        const uint32_t factSize = u32(int(factAt) + 4);
        // The 28 is 12 bytes of RIFF and WAVE, 8 of fmt id and size and 8 of fact id and size.
        // With a fmt size of 18 and a fact size of 4, fact is at 38 and data at 50, so the audio
        // starts at 58.
        const uint64_t dataAt = uint64_t(fmtSize) + factSize + 28;
        if (dataAt > uint64_t(kHeaderBytes) || !idAt(int(dataAt), "data") || !has(int(dataAt) + 4, 4)) {
            m_logger->log(0, "File header not correct - Unable to find DATA chunk");
            return kBadHeader;
        }
        m_dataChunkOffset = uint16_t(dataAt);
        m_logger->log(10000, "Sub-Chunk \"data\" Found: offset = %d", int(m_dataChunkOffset));
    }
    // Needed for the data chunk at 36, where only the id has been checked so far.
    if (!has(m_dataChunkOffset + 4, 4)) {
        m_logger->log(0, "File header not correct - Unable to find DATA chunk");
        return kBadHeader;
    }
    m_formatTag = u16(20);
    // Tag 1 is the only one accepted; the other cases differ just in what they log and all end in
    // kUnsupported. The tag stays readable through getFormatTag.
    switch (m_formatTag) {
    case 1:
        m_logger->log(10000, "Compression: PCM uncompressed");
        m_supported = true;
        return 0;
    case 2:
        m_logger->log(10000, "Compression: MICROSOFT_ADPCM");
        break;
    case 6:
        m_logger->log(10000, "Compression: G711_ALAW");
        break;
    case 7:
        m_logger->log(10000, "Compression: G711_ULAW");
        break;
    case 17:
        m_logger->log(10000, "Compression: IMA_ADPCM");
        break;
    case 20:
        m_logger->log(10000, "Compression: G723");
        break;
    case 49:
        m_logger->log(10000, "Compression: GSM_610");
        break;
    case 64:
        m_logger->log(10000, "Compression: G721");
        break;
    case 80:
        m_logger->log(10000, "Compression: MPEG");
        break;
    default:
        m_logger->log(10000, "Compression: unknown");
        break;
    }
    m_supported = false;
    return kUnsupported;
}

bool WavFileHeader::writeWavHeader(uint32_t key, QIODevice* file)
{
    const QMap<uint32_t, QByteArray> table = headerTemplates();
    const auto it = table.constFind(key);
    if (it == table.constEnd() || !file)
        return false;
    // A short write counts as a failure too.
    return file->write(*it) == it->size();
}

bool WavFileHeader::patchWavSizes(QIODevice* file, uint32_t riffSize)
{
    // 36 is what the 44-byte header adds to the RIFF size beyond its first 8 bytes; a smaller
    // value would wrap around in the subtraction below. For 320 bytes of audio riffSize is 356,
    // and byte 40 receives 320.
    if (!file || riffSize < 36)
        return false;
    // The device must be seekable. On success its position is left at 44, the start of the audio,
    // so a caller that goes on writing samples has to seek first.
    bool ok = file->seek(4) && file->write(le32(riffSize)) == 4;
    ok = ok && file->seek(40) && file->write(le32(riffSize - 36)) == 4;
    return ok;
}
