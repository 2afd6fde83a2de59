/*
 * Keeps the shared audio format in three separate atomics, starting at 8000 Hz, two bytes and one
 * channel.
 */
#include "internalaudioformat.h"

std::atomic<double> InternalAudioFormat::s_rate{8000.0};
std::atomic<uint32_t> InternalAudioFormat::s_width{2};
std::atomic<uint32_t> InternalAudioFormat::s_channels{1};

double InternalAudioFormat::rate()
{
    return s_rate.load(std::memory_order_relaxed);
}

uint32_t InternalAudioFormat::width()
{
    return s_width.load(std::memory_order_relaxed);
}

uint32_t InternalAudioFormat::channels()
{
    return s_channels.load(std::memory_order_relaxed);
}

// The values are stored one by one, so a concurrent reader could pair a new rate with an old
// width.
void InternalAudioFormat::set(double rate, uint32_t width, uint32_t channels)
{
    s_rate.store(rate, std::memory_order_relaxed);
    s_width.store(width, std::memory_order_relaxed);
    s_channels.store(channels, std::memory_order_relaxed);
}
