#include "media/audioreaderthread.h"
#include "media/audiowriterthread.h"
#include "media/internalaudioformat.h"
#include "media/rawaudiorbuf.h"

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A capture device whose raw buffer holds a tone as the sound card would
// have delivered it; a cycle is everything after the blocking read.
class BenchCapture : public AudioReaderThread
{
public:
    BenchCapture(int rate, int bits, int channels)
        : AudioReaderThread(QStringLiteral("bench capture"), 0, rate, bits, channels)
    {
        setDejitterDefaults();
        m_rawBuffer = new uint8_t[m_encodedBytesPerPacket];
        const int width = getSampleWidth();
        const uint32_t samples = m_encodedBytesPerPacket / uint32_t(width);
        for (uint32_t i = 0; i < samples; ++i) {
            const uint32_t frame = i / uint32_t(channels);
            const double v = std::sin(2 * M_PI * 1000.0 * frame / rate) * 0.4;
            const int32_t s = int32_t(std::lround(v * (width == 3 ? 8388607 : 32767)));
            for (int b = 0; b < width; ++b)
                m_rawBuffer[size_t(i) * size_t(width) + size_t(b)] = uint8_t(uint32_t(s) >> (8 * b));
        }
    }

    void cycle() { processInputPacket(m_encodedBytesPerPacket, false); }
};

// A playback device whose cycle is everything before the blocking write.
class BenchPlayback : public AudioWriterThread
{
public:
    BenchPlayback(int rate, int bits, int channels)
        : AudioWriterThread(QStringLiteral("bench playback"), 0, rate, bits, channels)
    {
        m_DeviceIsRunning.store(true);
        m_StreamStartCounter.store(1);
    }

    void cycle() { processOutput(); }

protected:
    void consume() override { benchmark::DoNotOptimize(m_encodedBuffer); }
};

// One 20 ms capture cycle in the sound card's format, and the packet read
// back from the ring as a connected output device would.
void CaptureCycle(benchmark::State& state)
{
    InternalAudioFormat::set(8000.0, 2, 1);
    BenchCapture capture(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    std::vector<uint8_t> out(320);
    uint64_t position = 0;
    for (auto _ : state) {
        capture.cycle();
        benchmark::DoNotOptimize(capture.ring()->read(out.data(), position, 20000));
    }
}
BENCHMARK(CaptureCycle)
    ->Args({8000, 16, 1})
    ->Args({44100, 16, 2})
    ->Args({48000, 24, 2})
    ->ArgNames({"rate", "bits", "channels"});

// One 20 ms playback cycle: the capture device's packet gathered, mixed and
// converted to the sound card's format.
void PlaybackCycle(benchmark::State& state)
{
    InternalAudioFormat::set(8000.0, 2, 1);
    BenchCapture capture(8000, 16, 1);
    BenchPlayback playback(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    playback.registerVid(&capture);
    playback.CDOPPending.store(true);
    for (auto _ : state) {
        capture.cycle();
        playback.cycle();
    }
}
BENCHMARK(PlaybackCycle)
    ->Args({8000, 16, 1})
    ->Args({44100, 16, 2})
    ->Args({48000, 24, 2})
    ->ArgNames({"rate", "bits", "channels"});

} // namespace

int main(int argc, char** argv)
{
    // Debug output goes nowhere, so the figures are the work itself.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
