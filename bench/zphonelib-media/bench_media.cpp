/*
 * Times pieces of the media path one at a time: G.711 coding, rate conversion, mixing, the clock's
 * ticks and the negotiation of an offer. The audio cases feed a synthetic signal straight into the
 * classes, with stub devices in place of sound hardware. Mixing and tick lateness both go through
 * the process-wide MediaClock: the mixing case publishes time by hand, the lateness case lets a
 * TimeTicker run. The lateness result is in the counters, not in the measured time.
 */
#include "codecs/dummy_codec.h"
#include "codecs/g711_codec.h"
#include "media/audioformatconverter.h"
#include "media/internalaudioformat.h"
#include "media/mediaclock.h"
#include "media/moipline.h"
#include "media/rawaudiorbuf.h"
#include "media/timeticker.h"
#include "media/virtualinputdevice.h"
#include "media/virtualoutputdevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::vector<int16_t> tone(size_t n, int channels = 1)
{
    // n counts frames, not samples. Dividing the index by the channel count gives the samples of
    // one frame the same value: with two channels, samples 6 and 7 both take step 3.
    std::vector<int16_t> s(n * size_t(channels));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(12000 * std::sin(double(i / size_t(channels)) * 0.07));
    return s;
}

void G711Encode(benchmark::State& state)
{
    G711_Codec codec(int(state.range(0)));
    const std::vector<int16_t> pcm = tone(160);
    std::vector<uint8_t> out(160);
    const CodecFrameParams params{0, 1, 320};
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.encode(pcm.data(), out.data(), &params));
        // Makes the compiler treat the bytes written to out as read, so the encoding cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(G711Encode)->Arg(8)->Arg(0);

void G711Decode(benchmark::State& state)
{
    G711_Codec codec(int(state.range(0)));
    std::vector<uint8_t> in(160);
    // The product wraps at 256 (i = 37 gives 259, stored as 3). As 7 is odd, the 160 bytes all
    // differ, so decoding covers many code values.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = uint8_t(i * 7);
    std::vector<int16_t> out(160);
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.decode(out.data(), 320, in.data(), 160, nullptr));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(G711Decode)->Arg(8)->Arg(0);

void Convert44k1StereoTo8k(benchmark::State& state)
{
    AudioFormatConverter converter;
    // 882 frames are 20 ms at 44,100 Hz; in stereo that makes 1764 samples, so the length set
    // below is 3528 bytes.
    std::vector<int16_t> pcm = tone(882, 2);
    for (auto _ : state) {
        AudioFormat source;
        source.rate = 44100;
        source.channels = 2;
        source.length = uint32_t(pcm.size() * 2);
        source.data = reinterpret_cast<uint8_t*>(pcm.data());
        AudioFormat target;
        converter.convert(&source, &target);
        benchmark::DoNotOptimize(target.data);
        // The converter's output buffer is released here on each pass, or memory would grow with
        // the iterations; the release is part of the measured time.
        delete[] target.data;
    }
}
BENCHMARK(Convert44k1StereoTo8k);

// An input without hardware: its device hooks do nothing, and the benchmark appends packets to its
// ring directly.
class BenchInput : public VirtualInputDevice
{
public:
    BenchInput()
        : VirtualInputDevice(QStringLiteral("bench-in"))
    {
        m_ring = new RawAudioRBuf(8000.0, 2, 1, 500);
        setCodec(QSharedPointer<AudioCodec>(new Dummy_Codec(8000, 2, 1)), nullptr, 0);
    }
    void read() override {}

protected:
    void processPacket() override {}
    int openDevice() override { return 0; }
    int closeDevice() override { return 0; }
    void fillRing(bool) override {}
};

// An output whose cycle runs on the caller's thread. Encoding just hands the mixed buffer on, so
// the time measured is that of the mixing path and not of a codec.
class BenchOutput : public VirtualOutputDevice
{
public:
    BenchOutput()
        : VirtualOutputDevice(QStringLiteral("bench-out"))
    {
        setCodec(QSharedPointer<AudioCodec>(new Dummy_Codec(8000, 2, 1)), nullptr, 0);
    }
    void cycle()
    {
        m_DeviceIsRunning.store(true);
        processOutput();
    }
    int64_t sum = 0;

protected:
    void processPacket() override {}
    int closeDevice() override { return 0; }
    void encode() override { m_encodedBuffer = m_convertedBuffer; }
    // Reading a sample into sum, which the benchmark uses at its end, keeps the result needed.
    void consume() override { sum += m_encodedBuffer[0]; }
};

// One output cycle: five rings read, mixed, volume applied, handed on.
void MixFiveInputs(benchmark::State& state)
{
    InternalAudioFormat::set(8000.0, 2, 1);
    BenchOutput out;
    std::vector<std::unique_ptr<BenchInput>> inputs;
    for (int i = 0; i < 5; ++i) {
        inputs.emplace_back(new BenchInput);
        // The output gets a plain pointer; the vector keeps ownership of the input.
        out.registerVid(inputs.back().get());
    }
    out.startStream();
    out.CDOPPending.store(true);
    const std::vector<int16_t> packet = tone(160);
    uint32_t now = uint32_t(MediaClock::instance().now());
    for (auto _ : state) {
        // Refilling the rings and moving the clock stay outside the measured time. Each pass adds
        // a packet of 160 samples, 20 ms at 8000 Hz, and the clock moves by the same 20 ms.
        state.PauseTiming();
        for (auto& in : inputs)
            in->ring()->append(packet.data(), 20000);
        now += 20;
        MediaClock::instance().publish(now);
        state.ResumeTiming();
        out.cycle();
    }
    benchmark::DoNotOptimize(out.sum);
}
BENCHMARK(MixFiveInputs);

// Lateness of the ticks as 12 waiting device threads see them, against the
// clock's schedule anchored at its first tick.
void ClockTickLateness(benchmark::State& state)
{
    const int waiters = 12;
    for (auto _ : state) {
        TimeTicker ticker(1);
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::vector<std::pair<uint64_t, double>> wakes;
        std::vector<std::thread> threads;
        for (int w = 0; w < waiters; ++w) {
            threads.emplace_back([&] {
                // Each thread collects its wakes privately and takes the mutex once, at the end,
                // so that recording does not make the waiters delay one another.
                std::vector<std::pair<uint64_t, double>> mine;
                while (!stop.load()) {
                    // The time limit lets a waiter see the stop flag once the ticker has ended;
                    // without it the join below could hang.
                    if (!MediaClock::instance().waitForTick(std::chrono::milliseconds(100)))
                        continue;
                    const double t = std::chrono::duration<double, std::micro>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count();
                    mine.emplace_back(MediaClock::instance().ticks(), t);
                }
                std::lock_guard<std::mutex> lock(mutex);
                wakes.insert(wakes.end(), mine.begin(), mine.end());
            });
        }
        ticker.start();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ticker.stop();
        ticker.wait();
        stop.store(true);
        for (auto& t : threads)
            t.join();
        // The anchor is the smallest offset between a wake and its tick's place on a 1000 us grid,
        // so the least late wake counts as zero. Wakes at 7010 us for tick 5 and 8050 us for tick
        // 6 give offsets 2010 and 2050, hence latenesses of 0 and 40 us.
        double anchor = 1e300;
        for (const auto& w : wakes)
            anchor = std::min(anchor, w.second - double(w.first) * 1000.0);
        std::vector<double> lateness;
        for (const auto& w : wakes)
            lateness.push_back(w.second - double(w.first) * 1000.0 - anchor);
        std::sort(lateness.begin(), lateness.end());
        if (!lateness.empty()) {
            state.counters["p50_us"] = lateness[lateness.size() / 2];
            // With 200 wakes this takes index 198; the index stays below the size for any list
            // that is not empty.
            state.counters["p99_us"] = lateness[lateness.size() * 99 / 100];
            state.counters["wakes"] = double(lateness.size());
            state.counters["rt_priority"] = ticker.priorityRaised() ? 1 : 0;
        }
    }
}
// One iteration already lasts over three seconds and gathers its own many samples.
BENCHMARK(ClockTickLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

// One negotiation of the peer's description on a call line, as a call's
// offer, a re-INVITE or an UPDATE has it: one audio line, and the same audio
// offered encrypted first and in clear after it.
void NegotiateOffer(benchmark::State& state, const char* media)
{
    MoIpLine line;
    // The local description is built once, before the loop; the same line then takes the same
    // offer again on each pass.
    line.buildLocalSdp(0);
    const QByteArray offer = QByteArray("v=0\r\no=- 1 1 IN IP4 127.0.9.2\r\ns=-\r\nc=IN IP4 127.0.9.2\r\nt=0 0\r\n") + media;
    for (auto _ : state)
        benchmark::DoNotOptimize(line.setIncomingSdp(offer.constData()));
}
BENCHMARK_CAPTURE(NegotiateOffer, one_line, "m=audio 40000 RTP/AVP 8 0 101\r\na=rtpmap:101 telephone-event/8000\r\n");
BENCHMARK_CAPTURE(NegotiateOffer, encrypted_then_plain,
                  "m=audio 40002 RTP/SAVP 0 101\r\na=crypto:1 AES_CM_128_HMAC_SHA1_80 "
                  "inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz\r\n"
                  "m=audio 40000 RTP/AVP 8 0 101\r\na=rtpmap:101 telephone-event/8000\r\n");

} // namespace

// Supplies main without creating a QCoreApplication; a benchmark that needs Qt's event loop would
// need a main of its own.
BENCHMARK_MAIN();
