/*
 * Checks the audio ring from a single thread: sizes, wrapping, overfilling, lagging readers, the
 * read gate, skipping and the variant that stores RTP origins. Durations are passed in
 * microseconds, while positions and counters are in frames and keep growing past the end of the
 * storage. A reader's position belongs to the caller and is passed to read, which advances it on
 * success. The ring also keeps track of how far the furthest reader has come, and lag and buffered
 * time are judged against that. Refusals and boundary crossings are observed through the text sent
 * to the log sink.
 */
#include "media/medialogsink.h"
#include "media/rawaudiorbuf.h"
#include "media/rawaudiortprbuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Stores each log line with its level in front, so a test can match both at once, as in "100 Ring
// ". Tests declare the sink before the ring, so it is destroyed after the ring that logs to it.
class CollectingSink : public MediaLogSink
{
public:
    void log(int level, const char* text) override { logs.push_back(std::to_string(level) + " " + text); }
    void debug(const char* text) override { debugs.emplace_back(text); }
    bool logged(const std::string& part) const
    {
        for (const std::string& line : logs) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    std::vector<std::string> logs;
    std::vector<std::string> debugs;
};

// 20 ms of 8 kHz mono 16-bit audio whose samples count up from first.
std::vector<int16_t> packet(int16_t first, size_t frames = 160)
{
    std::vector<int16_t> p(frames);
    for (size_t i = 0; i < frames; ++i)
        p[i] = int16_t(first + int16_t(i));
    return p;
}

} // namespace

// The length is given in milliseconds: 20000 ms at 8000 Hz makes 160000 slots. A frequency of NaN
// falls back to 8000 Hz, so 500 ms makes 4000 slots.
TEST(RawAudioRBuf, SizesFromFrequencyAndLength)
{
    RawAudioRBuf ring(8000.0, 2, 1, 20000);
    EXPECT_EQ(ring.getSlots(), 160000u);
    EXPECT_EQ(ring.getLengthUs(), 20000000u);
    RawAudioRBuf nanRing(std::nan(""), 2, 1, 500);
    EXPECT_EQ(nanRing.getFrequency(), 8000.0);
    EXPECT_EQ(nanRing.getSlots(), 4000u);
}

// The ring has 800 slots, so 40 packets of 160 frames go round it 8 times. Five packets fill it
// exactly, which means that no single append is split here.
TEST(RawAudioRBuf, DataSurvivesWrapAround)
{
    // Appends and reads 20 ms at a time far past the end of the storage.
    RawAudioRBuf ring(8000.0, 2, 1, 100);
    uint64_t pos = 0;
    for (int round = 0; round < 40; ++round) {
        const std::vector<int16_t> in = packet(int16_t(round * 160));
        ASSERT_EQ(ring.append(in.data(), 20000), 0);
        std::vector<int16_t> out(160, -1);
        ASSERT_TRUE(ring.read(out.data(), pos, 20000));
        ASSERT_EQ(out, in) << "round " << round;
    }
    EXPECT_EQ(pos, 40u * 160u);
}

// Each round moves 240 frames through 800 slots. After three rounds the write offset is 720, and
// the next 160 frames are split into 80 before the end and 80 after it.
TEST(RawAudioRBuf, SplitWriteAndReadAcrossTheEnd)
{
    // Packets do not divide the storage evenly, so appends and reads cross
    // its end at ever other offsets; every packet must come back intact.
    CollectingSink sink;
    RawAudioRBuf ring(8000.0, 2, 1, 100, &sink);
    uint64_t pos = 0;
    for (int round = 0; round < 100; ++round) {
        const std::vector<int16_t> in = packet(int16_t(round * 7));
        ASSERT_EQ(ring.append(in.data(), 20000), 0);
        ASSERT_EQ(ring.append(in.data(), 10000), 0);
        std::vector<int16_t> out(160);
        ASSERT_TRUE(ring.read(out.data(), pos, 20000));
        ASSERT_EQ(out, in) << "round " << round;
        ASSERT_TRUE(ring.read(out.data(), pos, 10000));
        ASSERT_TRUE(std::equal(in.begin(), in.begin() + 80, out.begin())) << "round " << round;
    }
    EXPECT_TRUE(sink.logged("Boundary crossing write"));
}

TEST(RawAudioRBuf, AppendRefusedWholeWhenItWouldOverfill)
{
    CollectingSink sink;
    RawAudioRBuf ring(8000.0, 2, 1, 100, &sink);
    const std::vector<int16_t> in = packet(0);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(ring.append(in.data(), 20000), 0);
    EXPECT_EQ(ring.getBufferedUs(), 100000u);
    // 125 us is a single frame at 8000 Hz, the smallest append that can overfill the 800 slots.
    // The write counter must stay at 800, as a refused append stores nothing.
    EXPECT_EQ(ring.append(in.data(), 125), -1);
    EXPECT_TRUE(sink.logged("100 Ring "));
    EXPECT_TRUE(sink.logged("Buffer is full, rejecting append"));
    EXPECT_EQ(ring.getWriteCounter(), 800u);
}

TEST(RawAudioRBuf, AppendRejectsNullAndEmpty)
{
    CollectingSink sink;
    RawAudioRBuf ring(8000.0, 2, 1, 100, &sink);
    EXPECT_EQ(ring.append(nullptr, 20000), -1);
    EXPECT_TRUE(sink.logged("0 Input device provided a NULL pointer to this ring"));
    const std::vector<int16_t> in = packet(0);
    EXPECT_EQ(ring.append(in.data(), 0), -1);
    EXPECT_EQ(ring.getWriteCounter(), 0u);
}

// 20125 us is 161 frames with only 160 buffered. The read must fail without a partial delivery and
// leave pos alone, so that the caller can try again with the same position.
TEST(RawAudioRBuf, ReadNeedsTheWholeDuration)
{
    RawAudioRBuf ring(8000.0, 2, 1, 100);
    ASSERT_EQ(ring.append(packet(0).data(), 20000), 0);
    uint64_t pos = 0;
    std::vector<int16_t> out(320);
    EXPECT_FALSE(ring.read(out.data(), pos, 20125));
    EXPECT_EQ(pos, 0u);
    EXPECT_TRUE(ring.read(out.data(), pos, 20000));
    EXPECT_EQ(pos, 160u);
    EXPECT_FALSE(ring.read(nullptr, pos, 125));
}

// behindMs is the distance behind the furthest reader; 50 ms is still served and 51 ms is not.
struct LagCase
{
    const char* name;
    uint32_t behindMs;
    bool readsNormally;
};

class RawAudioRBufLag : public ::testing::TestWithParam<LagCase>
{
};

TEST_P(RawAudioRBufLag, LaggingReaderIsResynchronised)
{
    const LagCase c = GetParam();
    CollectingSink sink;
    RawAudioRBuf ring(8000.0, 2, 1, 500, &sink);
    std::vector<int16_t> big(8000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = int16_t(i);
    ASSERT_EQ(ring.append(big.data(), 400000), 0);
    uint64_t lead = 0;
    std::vector<int16_t> out(4000);
    ASSERT_TRUE(ring.read(out.data(), lead, 200000));
    // The furthest reader stands at frame 1600 and 1 ms is 8 frames: 50 ms behind is frame 1200,
    // 51 ms is frame 1192. The largest case, 200 ms, gives 0, so the unsigned subtraction does not
    // wrap.
    uint64_t lagging = lead - c.behindMs * 8;
    const uint64_t before = lagging;
    const bool ok = ring.read(out.data(), lagging, 20000);
    EXPECT_EQ(ok, c.readsNormally);
    if (c.readsNormally) {
        EXPECT_EQ(out[0], int16_t(before));
        EXPECT_EQ(lagging, before + 160);
    } else {
        // The read that finds the lag delivers nothing; it only moves the position up to the
        // furthest reader. The caller has to read again to get audio.
        EXPECT_EQ(lagging, lead);
        EXPECT_TRUE(sink.logged("10000 Ring ["));
        // The next read goes on from the furthest reader's position.
        EXPECT_TRUE(ring.read(out.data(), lagging, 20000));
        EXPECT_EQ(out[0], int16_t(lead));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RawAudioRBufLag,
                         ::testing::Values(LagCase{"at_limit", 50, true}, LagCase{"past_limit", 51, false},
                                           LagCase{"new_reader", 200, false}, LagCase{"level", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing has been read yet, so the furthest position is 0 and a reader at 5000 is put back there.
// As with a lagging reader, this read fails and the next one succeeds.
TEST(RawAudioRBuf, ReaderAheadOfFurthestIsMovedBack)
{
    RawAudioRBuf ring(8000.0, 2, 1, 500);
    ASSERT_EQ(ring.append(packet(0).data(), 20000), 0);
    uint64_t pos = 5000;
    std::vector<int16_t> out(160);
    EXPECT_FALSE(ring.read(out.data(), pos, 20000));
    EXPECT_EQ(pos, 0u);
    EXPECT_TRUE(ring.read(out.data(), pos, 20000));
}

// A closed gate loses neither data nor position: the same read succeeds once the gate is open
// again.
TEST(RawAudioRBuf, ClosedGateFailsEveryRead)
{
    RawAudioRBuf ring(8000.0, 2, 1, 500);
    ASSERT_EQ(ring.append(packet(0).data(), 20000), 0);
    ring.closeReadGate();
    uint64_t pos = 0;
    std::vector<int16_t> out(160);
    EXPECT_FALSE(ring.read(out.data(), pos, 20000));
    EXPECT_EQ(pos, 0u);
    ring.openReadGate();
    EXPECT_TRUE(ring.read(out.data(), pos, 20000));
}

TEST(RawAudioRBuf, SkipDropsOnlyBufferedFrames)
{
    RawAudioRBuf ring(8000.0, 2, 1, 100);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(ring.append(packet(int16_t(i * 160)).data(), 20000), 0);
    EXPECT_EQ(ring.skip(20000), 160u);
    uint64_t pos = 0;
    std::vector<int16_t> out(160);
    ASSERT_TRUE(ring.read(out.data(), pos, 20000));
    EXPECT_EQ(out[0], 160) << "every reader moves past the skipped frames";
    // Of 800 frames, 160 were skipped and 160 read, so only 480 are left to drop although a whole
    // second is asked for. The skip offset adds up both skips: 160 + 480 = 640.
    EXPECT_EQ(ring.skip(1000000), 480u);
    EXPECT_EQ(ring.getBufferedUs(), 0u);
    EXPECT_EQ(ring.getSkipOffset(), 640u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ring.append(packet(0).data(), 20000), 0);
}

// Five packets need all 800 slots, so the appends at the end succeed only if reset has released
// the two packets that were still unread.
TEST(RawAudioRBuf, ResetForgetsUnreadData)
{
    RawAudioRBuf ring(8000.0, 2, 1, 100);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ring.append(packet(0).data(), 20000), 0);
    ring.skip(20000);
    ring.reset();
    EXPECT_EQ(ring.getBufferedUs(), 0u);
    EXPECT_EQ(ring.getSkipOffset(), 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ring.append(packet(0).data(), 20000), 0);
}

// Positions count frames, not samples: 20 ms is 882 frames but 1764 values. The ring holds ten
// such packets, so 30 rounds go round it three times.
TEST(RawAudioRBuf, StereoFramesAt44100)
{
    RawAudioRBuf ring(44100.0, 2, 2, 200);
    std::vector<int16_t> in(882 * 2);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = int16_t(i);
    for (int round = 0; round < 30; ++round) {
        ASSERT_EQ(ring.append(in.data(), 20000), 0);
        uint64_t pos = uint64_t(round) * 882;
        std::vector<int16_t> out(in.size());
        ASSERT_TRUE(ring.read(out.data(), pos, 20000));
        ASSERT_EQ(out, in);
    }
}

// The timestamp passed in belongs to the first frame of the packet and rises by one per frame, so
// frame 159 has 1000 + 159 = 1159. Frame 160 starts the second packet and takes that packet's
// timestamp and SSRC.
TEST(RawAudioRtpRBuf, RecordsTimestampAndSsrcPerFrame)
{
    RawAudioRtpRBuf ring(8000.0, 2, 1, 100);
    ASSERT_EQ(ring.appendRtp(packet(0).data(), 20000, 1000, 0xABCD), 0);
    ASSERT_EQ(ring.appendRtp(packet(0).data(), 20000, 1160, 0x1234), 0);
    EXPECT_EQ(ring.originOf(0).rtpTimestamp, 1000u);
    EXPECT_EQ(ring.originOf(159).rtpTimestamp, 1159u);
    EXPECT_EQ(ring.originOf(159).ssrc, 0xABCDu);
    EXPECT_EQ(ring.originOf(160).rtpTimestamp, 1160u);
    EXPECT_EQ(ring.originOf(160).ssrc, 0x1234u);
    // Three more packets fill the 800 slots, so the sixth is refused just as with append.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ring.appendRtp(packet(0).data(), 20000, 0, 0), 0);
    EXPECT_EQ(ring.appendRtp(packet(0).data(), 20000, 1, 1), -1);
    uint64_t pos = 0;
    std::vector<int16_t> out(160);
    EXPECT_TRUE(ring.read(out.data(), pos, 20000));
}
