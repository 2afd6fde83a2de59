#ifndef WAVTOOLS_H
#define WAVTOOLS_H

#include <QString>
#include <QVector>

// Small WAV helpers for the audio checks: a sine tone to play into a call,
// and the loudness and main frequency of a recording.
class WavTools
{
public:
    struct Audio {
        int rate = 0;
        // First channel only, scaled to -1..1.
        QVector<double> samples;
    };

    // 16-bit mono PCM sine tone at half of full scale.
    static bool writeTone(const QString& path, double frequency, double seconds, int rate = 8000);
    // 16-bit PCM only (mono or more channels); an empty result otherwise.
    static Audio read(const QString& path);
    static double rms(const QVector<double>& samples);
    // The strongest frequency between 100 Hz and 3.5 kHz in 5 Hz steps.
    static double dominantFrequency(const QVector<double>& samples, int rate);
    // The samples from the first one above the threshold on.
    static QVector<double> fromFirstSound(const QVector<double>& samples, double threshold = 0.05);
};

#endif // WAVTOOLS_H
