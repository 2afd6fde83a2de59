/*
 * Converts a block of PCM audio between sample rates, widths and channel counts. convert() checks
 * both formats, sets up the state and the output block, and picks decimate(), copyFrames() or
 * upsample() by the ratio of the rates. Each of these reads input frames at m_inputPosition, maps
 * their channels and writes one output frame per pass. The state lives in members, so one
 * converter must not run two conversions at once.
 */
#include "audioformatconverter.h"

#include "medialogsink.h"

#include <cmath>

bool AudioFormatConverter::convert(AudioFormat* source, AudioFormat* target)
{
    if (!source || !target)
        return false;
    // Cleared before the checks, so a failed call leaves no block to delete. A block that target
    // still holds is not freed here.
    target->length = 0;
    target->data = nullptr;
    m_source = source;
    m_target = target;
    m_sourceWidth = source->bits / 8;
    m_targetWidth = target->bits / 8;
    // The negated rate comparisons also reject NaN.
    if (m_sourceWidth <= 0 || m_targetWidth <= 0 || source->channels <= 0 || target->channels <= 0
        || !(source->rate > 0.0) || !(target->rate > 0.0) || (source->length > 0 && !source->data)) {
        return false;
    }
    m_ratio = float(source->rate / target->rate);
    m_inputPosition = 0;
    m_fraction = 1.0f;
    m_bigEndianReported = false;

    // A change of width also halves the level: 8 to 16 bits scales by 256 * 0.5 = 128, and 16 to 8
    // bits by 1/512.
    if (m_sourceWidth == m_targetWidth)
        m_scale = 1.0f;
    else if (m_targetWidth > m_sourceWidth)
        m_scale = float(std::ldexp(1.0, target->bits - source->bits) * 0.5);
    else
        m_scale = float(std::ldexp(1.0, -(source->bits - target->bits)) * 0.5);

    m_sourceFrames = source->length / uint32_t(source->channels * m_sourceWidth);
    // The frame count comes from the exact rates: the single-precision
    // ratio would lose a frame on ratios such as 1/6 and leave the packet
    // shorter than its duration.
    const uint32_t targetFrameSize = uint32_t(target->channels * m_targetWidth);
    // The 1e-6 keeps a quotient just below a whole number from losing a frame: 160 frames from
    // 8000 to 48000 Hz give 960.
    const uint32_t framesOut = m_ratio == 1.0f
        ? m_sourceFrames
        : uint32_t(std::floor(double(m_sourceFrames) * target->rate / source->rate + 1e-6));
    // decimate() sums about m_ratio input frames per output frame; this turns the sum into an
    // average.
    if (m_ratio > 1.0f)
        m_scale = m_scale / m_ratio;
    target->length = framesOut * targetFrameSize;
    // At least one byte is allocated, so data can be deleted even when no frame comes out.
    target->data = new uint8_t[target->length == 0 ? 1 : target->length]();

    if (m_ratio > 1.0f)
        decimate(framesOut);
    else if (m_ratio == 1.0f)
        copyFrames(framesOut);
    else
        upsample(framesOut);
    return true;
}

// Returns the sample centred on zero: unsigned input is shifted down by half its range, so 8-bit
// 128 becomes 0. Widths other than 8, 16 and 24 bits read as 0.
int32_t AudioFormatConverter::sampleAt(uint32_t frame, int32_t channel)
{
    const uint8_t* p = m_source->data
        + (uint64_t(frame) * uint32_t(m_source->channels) + uint32_t(channel)) * uint32_t(m_sourceWidth);
    const bool isSigned = m_source->isSigned;
    switch (m_source->bits) {
    case 8:
        return isSigned ? int32_t(int8_t(p[0])) : int32_t(p[0]) - 128;
    case 16:
        if (!m_source->littleEndian)
            break;
        return isSigned ? int32_t(int16_t(uint16_t(p[0] | (p[1] << 8)))) : int32_t(p[0] | (p[1] << 8)) - 32768;
    case 24: {
        if (!m_source->littleEndian)
            break;
        const int32_t raw = int32_t(p[0]) | (int32_t(p[1]) << 8) | (int32_t(p[2]) << 16);
        if (!isSigned)
            return raw - 8388608;
        // Bit 23 is the sign: 0xFFFFFF becomes -1.
        return (raw & 0x800000) ? raw - 0x1000000 : raw;
    }
    default:
        return 0;
    }
    // Reached for every big-endian sample, so the flag limits the message to one per conversion.
    if (!m_bigEndianReported) {
        m_bigEndianReported = true;
        MediaLogSink::debugf(m_logger, "Big endian audio not supported...conversion will not take place");
    }
    return 0;
}

// Reads from m_inputPosition without moving it; the callers advance it.
bool AudioFormatConverter::readFrames(uint32_t count, std::vector<int32_t>& values)
{
    // Without this check, m_sourceFrames - 1 below would wrap around.
    if (m_sourceFrames == 0)
        return false;
    const int32_t channels = m_source->channels;
    values.resize(size_t(count) * size_t(channels));
    for (uint32_t i = 0; i < count; ++i) {
        // A frame past the packet's end holds the packet's last frame.
        uint64_t frame = uint64_t(m_inputPosition) + i;
        if (frame >= m_sourceFrames)
            frame = m_sourceFrames - 1;
        for (int32_t c = 0; c < channels; ++c)
            values[size_t(i) * size_t(channels) + size_t(c)] = sampleAt(uint32_t(frame), c);
    }
    return true;
}

// With more target channels, each gets the first source channel; with fewer, each gets the mean of
// the first two. That case implies at least two source channels, so frame[1] exists.
void AudioFormatConverter::mapChannels(const int32_t* frame, double* out) const
{
    const int32_t s = m_source->channels;
    const int32_t t = m_target->channels;
    for (int32_t c = 0; c < t; ++c) {
        if (t == s)
            out[c] = frame[c];
        else if (t > s)
            out[c] = frame[0];
        else
            out[c] = (double(frame[0]) + double(frame[1])) * 0.5;
    }
}

bool AudioFormatConverter::writeFrame(uint32_t o, const double* values)
{
    const uint32_t frameSize = uint32_t(m_target->channels * m_targetWidth);
    if (uint64_t(o + 1) * frameSize > m_target->length)
        return false;
    uint8_t* p = m_target->data + uint64_t(o) * frameSize;
    for (int32_t c = 0; c < m_target->channels; ++c) {
        // Fractions are cut toward zero, and the bytes go out lowest first.
        const int64_t v = int64_t(std::trunc(double(m_scale) * values[c]));
        for (int32_t b = 0; b < m_targetWidth; ++b)
            *p++ = uint8_t(uint64_t(v) >> (8 * b));
    }
    return true;
}

void AudioFormatConverter::decimate(uint32_t framesOut)
{
    std::vector<int32_t> values;
    values.reserve(size_t((double(m_ratio) + 5.5) * m_source->channels));
    std::vector<double> mapped(size_t(m_target->channels));
    std::vector<double> acc(size_t(m_target->channels));
    for (uint32_t o = 0; o < framesOut; ++o) {
        // The span runs from the start of the current input frame, of which only m_fraction is
        // still unused. At ratio 1.5 the first pass has span 1.5 and weights 1 and 0.5. The second
        // starts on the shared frame with fraction 0.5, span 2 and weights 0.5 and 1, so two
        // outputs use three inputs.
        const double span = 1.0 - double(m_fraction) + double(m_ratio);
        const uint32_t n = uint32_t(span + 0.5);
        if (!readFrames(n, values))
            return;
        std::fill(acc.begin(), acc.end(), 0.0);
        const double lastWeight = span - double(n - 1);
        for (uint32_t i = 0; i < n; ++i) {
            const double weight = i == 0 ? double(m_fraction) : (i == n - 1 ? lastWeight : 1.0);
            mapChannels(&values[size_t(i) * size_t(m_source->channels)], mapped.data());
            for (size_t c = 0; c < acc.size(); ++c)
                acc[c] += mapped[c] * weight;
        }
        // What remains of the last frame goes to the next output, so the position stays on that
        // frame unless it is used up.
        const float next = float(1.0 - lastWeight);
        if (next == 0.0f) {
            m_fraction = 1.0f;
            m_inputPosition += n;
        } else {
            m_fraction = next;
            m_inputPosition += n - 1;
        }
        if (!writeFrame(o, acc.data()))
            return;
    }
}

void AudioFormatConverter::copyFrames(uint32_t framesOut)
{
    std::vector<int32_t> values;
    std::vector<double> mapped(size_t(m_target->channels));
    for (uint32_t o = 0; o < framesOut; ++o) {
        if (!readFrames(1, values))
            return;
        mapChannels(values.data(), mapped.data());
        ++m_inputPosition;
        if (!writeFrame(o, mapped.data()))
            return;
    }
}

// Repeats input frames without interpolating: at ratio 0.5, outputs 0 and 1 take input 0, and
// outputs 2 and 3 take input 1.
void AudioFormatConverter::upsample(uint32_t framesOut)
{
    std::vector<int32_t> values;
    std::vector<double> mapped(size_t(m_target->channels));
    int64_t pairRead = -1;
    for (uint32_t o = 0; o < framesOut; ++o) {
        // Computed from o each time, so rounding errors do not add up over the packet.
        const double t = double(o) * double(m_ratio);
        const uint32_t i = uint32_t(std::floor(t));
        m_inputPosition = i;
        // Outputs that fall on the same input frame reuse the mapped values; the initial -1 forces
        // the first read.
        if (int64_t(i) != pairRead) {
            if (!readFrames(2, values))
                return;
            pairRead = i;
            mapChannels(values.data(), mapped.data());
        }
        if (!writeFrame(o, mapped.data()))
            return;
    }
}
