#pragma once

#include <atomic>
#include <cstdint>

// The process-wide format every device's ring and mix uses: sampling rate,
// sample width in bytes and channel count; signed little-endian samples.
// The engine sets it before it is initialised; devices read it whenever they
// compute sizes.
class InternalAudioFormat
{
public:
    static double rate();
    static uint32_t width();
    static uint32_t channels();
    static void set(double rate, uint32_t width, uint32_t channels);

private:
    static std::atomic<double> s_rate;
    static std::atomic<uint32_t> s_width;
    static std::atomic<uint32_t> s_channels;
};
