/*
 * Builds WAV bytes from little-endian fields and turns 16-bit samples into bytes and back.
 */
#include "testwav.h"

namespace TestWav {

QByteArray le16(int value)
{
    QByteArray b(2, '\0');
    b[0] = char(value & 0xFF);
    b[1] = char((value >> 8) & 0xFF);
    return b;
}

QByteArray le32(quint32 value)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((value >> (8 * i)) & 0xFF);
    return b;
}

QByteArray wav(int rate, int bits, int channels, const QByteArray& data, int formatTag)
{
    const int blockAlign = channels * bits / 8;
    // The RIFF size counts what follows its own field: 36 header bytes plus the data, so 4 data
    // bytes give 40.
    return "RIFF" + le32(quint32(36 + data.size())) + "WAVEfmt " + le32(16) + le16(formatTag) + le16(channels)
        + le32(quint32(rate)) + le32(quint32(rate * blockAlign)) + le16(blockAlign) + le16(bits) + "data"
        + le32(quint32(data.size())) + data;
}

QByteArray pcm16(const std::vector<int>& samples)
{
    QByteArray b;
    b.reserve(int(samples.size() * 2));
    for (int s : samples)
        b += le16(s);
    return b;
}

std::vector<int> samples16(const QByteArray& bytes, int from)
{
    std::vector<int> s;
    // A lone last byte is dropped: 5 bytes read from 0 give 2 samples.
    for (int i = from; i + 1 < bytes.size(); i += 2)
        s.push_back(int16_t(quint16(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    return s;
}

} // namespace TestWav
