/*
 * Times RTP packet work in three steps: building a packet, parsing one, and a receive pass that
 * builds, parses, hands the packet to a source and takes it back. The payload is 160 bytes
 * throughout.
 */
#include "rtppacket.h"
#include "rtpsourcedata.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_RtpBuild(benchmark::State &state)
{
    uint8_t payload[160] = {0};
    uint8_t buf[1500];
    uint16_t seq = 0;
    uint32_t ts = 0;
    for (auto _ : state) {
        // Sequence number and timestamp move on together, 160 ticks a packet; the 16-bit sequence
        // number wraps to 0 after 65535.
        benchmark::DoNotOptimize(RTPPacket::Build(buf, sizeof(buf), 8, false, seq++, ts += 160, 42, payload, sizeof(payload)));
    }
}
BENCHMARK(BM_RtpBuild);

static void BM_RtpParse(benchmark::State &state)
{
    uint8_t payload[160] = {0};
    uint8_t buf[1500];
    const int n = RTPPacket::Build(buf, sizeof(buf), 8, false, 1, 160, 42, payload, sizeof(payload));
    for (auto _ : state) {
        std::unique_ptr<RTPPacket> p;
        benchmark::DoNotOptimize(RTPPacket::Parse(buf, static_cast<size_t>(n), RTPTime(1.0), p));
        benchmark::DoNotOptimize(p.get());
    }
}
BENCHMARK(BM_RtpParse);

// Parse plus the per-source statistics and queueing a receive cycle does.
static void BM_RtpReceivePath(benchmark::State &state)
{
    uint8_t payload[160] = {0};
    uint8_t buf[1500];
    RTPSourceData source(42);
    uint16_t seq = 0;
    double t = 0;
    for (auto _ : state) {
        const int n = RTPPacket::Build(buf, sizeof(buf), 8, false, seq, 160u * seq, 42, payload, sizeof(payload));
        ++seq;
        std::unique_ptr<RTPPacket> p;
        // Arrival time moves 0.02 s per packet, which matches 160 timestamp ticks at 8000 Hz.
        RTPPacket::Parse(buf, static_cast<size_t>(n), RTPTime(t += 0.02), p);
        source.ProcessPacket(std::move(p));
        benchmark::DoNotOptimize(source.TakeNextPacket());
    }
}
BENCHMARK(BM_RtpReceivePath);

BENCHMARK_MAIN();
