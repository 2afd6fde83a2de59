#pragma once

#include "audioformat.h"

#include <cstdint>
#include <vector>

class MediaLogSink;

// Converts one packet between sampling rates, sample widths and channel
// counts in one pass. Packets are converted independently: the resampling
// phase starts afresh with each one.
class AudioFormatConverter
{
public:
    AudioFormatConverter() = default;

    void setLogger(MediaLogSink* logger) { m_logger = logger; }

    // Fills target.length and a new target.data with the converted packet.
    // False (and no data) when either side cannot describe audio.
    bool convert(AudioFormat* source, AudioFormat* target);

private:
    bool readFrames(uint32_t count, std::vector<int32_t>& values);
    void mapChannels(const int32_t* frame, double* out) const;
    bool writeFrame(uint32_t o, const double* values);
    void decimate(uint32_t framesOut);
    void copyFrames(uint32_t framesOut);
    void upsample(uint32_t framesOut);
    int32_t sampleAt(uint32_t frame, int32_t channel);

    AudioFormat* m_source = nullptr;
    AudioFormat* m_target = nullptr;
    float m_ratio = 1.0f;
    uint32_t m_inputPosition = 0;
    float m_fraction = 1.0f;
    int32_t m_sourceWidth = 0;
    int32_t m_targetWidth = 0;
    float m_scale = 1.0f;
    uint32_t m_sourceFrames = 0;
    bool m_bigEndianReported = false;
    MediaLogSink* m_logger = nullptr;
};
