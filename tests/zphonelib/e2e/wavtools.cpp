/*
 * Writes a sine tone as a WAV file, reads WAV recordings back as scaled samples, and measures
 * those samples. Writing builds the whole file in memory through the little-endian helpers;
 * reading walks the RIFF chunks until it meets the sample data. The measuring functions work on
 * plain sample vectors, so a recording can first be trimmed of its leading silence and then
 * measured for loudness or pitch. No state is kept between calls.
 */
#include "wavtools.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

namespace {

void putLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putLe16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// Power of one frequency (Goertzel).
double power(const QVector<double>& samples, int rate, double frequency)
{
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (double sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // Squared magnitude taken from the last two filter states, not divided by the sample count, so
    // values compare only over the same samples.
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

} // namespace

bool WavTools::writeTone(const QString& path, double frequency, double seconds, int rate)
{
    const int count = static_cast<int>(seconds * rate);
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        const double value = 0.5 * std::sin(2.0 * M_PI * frequency * i / rate);
        // The signed step keeps negative samples in two's complement: -1 is stored as 0xFFFF.
        putLe16(data, static_cast<quint16>(static_cast<qint16>(std::lround(value * 32767.0))));
    }
    QByteArray file("RIFF");
    // Counts all that follows this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the data
    // header, then the samples.
    putLe32(file, static_cast<quint32>(36 + data.size()));
    file += "WAVEfmt ";
    putLe32(file, 16);
    putLe16(file, 1);
    putLe16(file, 1);
    putLe32(file, static_cast<quint32>(rate));
    putLe32(file, static_cast<quint32>(rate * 2));
    putLe16(file, 2);
    putLe16(file, 16);
    file += "data";
    putLe32(file, static_cast<quint32>(data.size()));
    file += data;
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size();
}

WavTools::Audio WavTools::read(const QString& path)
{
    Audio audio;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return audio;
    const QByteArray file = in.readAll();
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return audio;
    int channels = 0;
    int bits = 0;
    int rate = 0;
    int position = 12;
    while (position + 8 <= file.size()) {
        const QByteArray id = file.mid(position, 4);
        // A recorder that stops early may leave a size larger than the data.
        const qint64 size = qMin<qint64>(qFromLittleEndian<quint32>(file.constData() + position + 4),
                                         file.size() - position - 8);
        const char* body = file.constData() + position + 8;
        if (id == "fmt " && size >= 16) {
            if (qFromLittleEndian<quint16>(body) != 1)
                return audio;
            channels = qFromLittleEndian<quint16>(body + 2);
            rate = static_cast<int>(qFromLittleEndian<quint32>(body + 4));
            bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data") {
            // A data chunk ahead of any fmt chunk also ends here, since bits is still 0.
            if (bits != 16 || channels < 1 || rate <= 0)
                return audio;
            // An incomplete last frame is dropped: 10 bytes of stereo give 10 / 4 = 2 frames.
            const qint64 frames = size / (2 * channels);
            audio.rate = rate;
            audio.samples.reserve(static_cast<int>(frames));
            for (qint64 i = 0; i < frames; ++i)
                audio.samples << qFromLittleEndian<qint16>(body + i * 2 * channels) / 32768.0;
            return audio;
        }
        // Chunks are padded to even length, so a size of 5 advances 8 + 5 + 1 = 14 bytes.
        position += 8 + static_cast<int>(size) + static_cast<int>(size & 1);
    }
    return audio;
}

double WavTools::rms(const QVector<double>& samples)
{
    if (samples.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (double sample : samples)
        sum += sample * sample;
    return std::sqrt(sum / samples.size());
}

double WavTools::dominantFrequency(const QVector<double>& samples, int rate)
{
    double best = 0.0;
    // Below any real power, so silence or empty input yields the first candidate, 100 Hz; 0 comes
    // back only when rate is 200 or less.
    double bestPower = -1.0;
    for (double frequency = 100.0; frequency <= 3500.0 && frequency < rate / 2.0; frequency += 5.0) {
        const double p = power(samples, rate, frequency);
        if (p > bestPower) {
            bestPower = p;
            best = frequency;
        }
    }
    return best;
}

QVector<double> WavTools::fromFirstSound(const QVector<double>& samples, double threshold)
{
    for (int i = 0; i < samples.size(); ++i) {
        // The magnitude counts, so a negative swing also starts the sound.
        if (std::fabs(samples.at(i)) > threshold)
            return samples.mid(i);
    }
    return {};
}
