/*
 * Times one 20 ms encode and one 20 ms decode for each codec in a table. make() builds a codec, a
 * 440 Hz tone and one coded frame beforehand, so the timed loops hold only the codec call. The
 * benchmark argument is an index into the table.
 */
#include "codecs/codecfactory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
struct Fixture {
    std::unique_ptr<AudioCodec> codec;
    std::vector<int16_t> pcm;
    std::vector<uint8_t> coded;
    CodecFrameParams params;
    int codedLength = 0;
};

Fixture make(int pt, int mode)
{
    Fixture f;
    f.codec.reset(CodecFactory::newCodecForPayloadType(pt));
    const int samples = f.codec->getSampleRate() / 50;
    // The buffer holds twice the frame: at 8000 Hz, 160 samples are encoded out of 320, and decode
    // is offered all 640 bytes.
    f.pcm.resize(size_t(samples) * 2);
    for (int i = 0; i < samples; ++i)
        f.pcm[size_t(i)] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / f.codec->getSampleRate()));
    f.coded.resize(4000);
    f.params.codecMode = int16_t(mode);
    f.params.pcmBytesPerPacket = uint32_t(samples * 2);
    f.codedLength = f.codec->encode(f.pcm.data(), f.coded.data(), &f.params);
    return f;
}

// Pairs of payload type and codec mode. DenseRange(0, 7) includes both ends, so its bounds must
// follow the eight rows here.
const int kCodecs[][2] = {{8, 0}, {0, 0}, {94, 0}, {96, 0}, {3, 0}, {98, 0}, {99, 1}, {100, 2}};
} // namespace

static void BM_Encode20ms(benchmark::State &state)
{
    Fixture f = make(kCodecs[state.range(0)][0], kCodecs[state.range(0)][1]);
    state.SetLabel(f.codec->getName().toStdString() + "/" + std::to_string(f.codec->getSampleRate()));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.codec->encode(f.pcm.data(), f.coded.data(), &f.params));
}
BENCHMARK(BM_Encode20ms)->DenseRange(0, 7);

static void BM_Decode20ms(benchmark::State &state)
{
    Fixture f = make(kCodecs[state.range(0)][0], kCodecs[state.range(0)][1]);
    state.SetLabel(f.codec->getName().toStdString() + "/" + std::to_string(f.codec->getSampleRate()));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            f.codec->decode(f.pcm.data(), int(f.pcm.size() * 2), f.coded.data(), f.codedLength, &f.params));
}
BENCHMARK(BM_Decode20ms)->DenseRange(0, 7);

BENCHMARK_MAIN();
