// One writer and several readers on one ring from different threads, as an
// input device feeds several output devices. Run under ThreadSanitizer.
#include "media/rawaudiorbuf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {
// 10 ms at 8000 Hz is 80 frames; kPacketUs and kFrames have to change together. 3000 packets go
// round the 800-slot ring 300 times.
const uint32_t kPacketUs = 10000;
const size_t kFrames = 80;
const int kPackets = 3000;
} // namespace

TEST(RawAudioRBufThreads, SeveralReadersSeeTheWriterStream)
{
    RawAudioRBuf ring(8000.0, 2, 1, 100);
    std::atomic<bool> writerDone{false};
    std::atomic<int> badPackets{0};
    // Created at its final size, since atomics cannot be moved and the vector could not grow.
    std::vector<std::atomic<int>> delivered(4);

    std::thread writer([&] {
        std::vector<int16_t> p(kFrames);
        int next = 0;
        // Ends the writer if the readers stop making room; the counter check then fails instead of
        // the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (next < kPackets && std::chrono::steady_clock::now() < deadline) {
            for (size_t i = 0; i < kFrames; ++i)
                p[i] = int16_t((next * int(kFrames) + int(i)) & 0x7FFF);
            // A full ring leaves next unchanged, so the same packet is built and offered again and
            // the stream has no gaps.
            if (ring.append(p.data(), kPacketUs) == 0)
                ++next;
            else
                std::this_thread::yield();
            if (next % 50 == 0) {
                // Exercise the gate and the counters while readers run.
                ring.closeReadGate();
                ring.openReadGate();
                (void)ring.getBufferedUs();
            }
        }
        writerDone.store(true);
    });

    std::vector<std::thread> readers;
    for (size_t r = 0; r < delivered.size(); ++r) {
        readers.emplace_back([&, r] {
            uint64_t pos = 0;
            std::vector<int16_t> out(kFrames);
            while (true) {
                // Loaded before the read on purpose. If it were loaded after a failed read, the
                // writer could append its last packets and finish in between, and the reader would
                // leave without them.
                const bool done = writerDone.load();
                if (ring.read(out.data(), pos, kPacketUs)) {
                    // Frames read must be the writer's, in order, at the position read.
                    const uint64_t first = pos - kFrames;
                    for (size_t i = 0; i < kFrames; ++i) {
                        if (out[i] != int16_t((first + i) & 0x7FFF)) {
                            ++badPackets;
                            break;
                        }
                    }
                    ++delivered[r];
                } else if (done) {
                    break;
                } else if (r % 2 == 1) {
                    // Odd readers sleep and even ones only yield, so they move at different
                    // speeds.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                } else {
                    std::this_thread::yield();
                }
            }
        });
    }
    writer.join();
    for (std::thread& t : readers)
        t.join();

    EXPECT_EQ(badPackets.load(), 0);
    EXPECT_EQ(ring.getWriteCounter(), uint64_t(kPackets) * kFrames);
    int total = 0;
    for (auto& d : delivered)
        total += d.load();
    // Only the sum is checked, because a reader that lags too far is moved forward and misses
    // packets.
    EXPECT_GE(total, kPackets);
}
