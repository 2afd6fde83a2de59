#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// WAV files for the media tests, written and read without the engine's code.
namespace TestWav {

QByteArray le16(int value);
QByteArray le32(quint32 value);

// A canonical 44-byte header (format tag 1 = PCM, 6 = A-law, 7 = mu-law)
// followed by the data.
QByteArray wav(int rate, int bits, int channels, const QByteArray& data, int formatTag = 1);

// 16-bit little-endian samples.
QByteArray pcm16(const std::vector<int>& samples);
// The 16-bit little-endian samples of bytes from the offset on.
std::vector<int> samples16(const QByteArray& bytes, int from);

} // namespace TestWav
