/*
 * Checks AudioFormatConverter on short PCM packets held in memory. Integer samples are packed into
 * bytes by pcm16, converted by run and unpacked by samples16, so that expectations can be written
 * as plain numbers. Tables of cases drive the rates, the sample layouts and the refused formats,
 * while single tests pin down how frames are held or averaged. Each conversion gets a new
 * converter and its own buffers, so no state passes between tests. The two tests that call convert
 * directly do so to look at the target itself.
 */
#include "media/audioformatconverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// bytes is a copy of the output, so it stays valid after the target buffer is freed. It is empty
// both when no buffer came back and when the buffer had length 0.
struct Converted
{
    bool ok = false;
    std::vector<uint8_t> bytes;
};

// src is taken by value because AudioFormat holds a plain pointer to its bytes, and the vector has
// to live until convert returns. Byte order and the target's signedness stay at AudioFormat's
// defaults.
Converted run(double srcRate, int srcBits, int srcChannels, std::vector<uint8_t> src, double dstRate, int dstBits,
              int dstChannels, bool srcSigned = true)
{
    AudioFormatConverter converter;
    AudioFormat source;
    source.rate = srcRate;
    source.bits = srcBits;
    source.channels = srcChannels;
    source.isSigned = srcSigned;
    source.length = uint32_t(src.size());
    source.data = src.data();
    AudioFormat target;
    target.rate = dstRate;
    target.bits = dstBits;
    target.channels = dstChannels;
    Converted result;
    result.ok = converter.convert(&source, &target);
    // The caller owns the array that convert leaves in target.data. It is freed on return, also
    // when convert failed, so the bytes have to be copied out before that.
    std::unique_ptr<uint8_t[]> owned(target.data);
    if (target.data)
        result.bytes.assign(target.data, target.data + target.length);
    return result;
}

// Low byte first: -20000 is 0xB1E0 and becomes E0 B1. Bits above the lower 16 are dropped.
std::vector<uint8_t> pcm16(const std::vector<int>& samples)
{
    std::vector<uint8_t> b;
    for (int s : samples) {
        b.push_back(uint8_t(s & 0xFF));
        b.push_back(uint8_t((s >> 8) & 0xFF));
    }
    return b;
}

// The cast through int16_t restores the sign: E0 B1 is 45536 unsigned and -20000 after it.
// Comparing i + 1 with the size skips an odd last byte and also works for an empty vector, where
// size() - 1 would wrap around.
std::vector<int> samples16(const std::vector<uint8_t>& b)
{
    std::vector<int> s;
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        s.push_back(int16_t(uint16_t(b[i] | (b[i + 1] << 8))));
    return s;
}

std::vector<int> ramp(size_t n, int start = 0, int step = 1)
{
    std::vector<int> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = start + int(i) * step;
    return s;
}

} // namespace

// Both frame counts span the same 20 ms, for example 882 frames at 44100 Hz and 160 at 8000 Hz. A
// frame holds one sample for each channel, so the counts do not change with the channels.
struct RateCase
{
    const char* name;
    double from;
    double to;
    int channelsIn;
    int channelsOut;
    size_t framesIn;
    size_t framesOut;
};

class ConverterRates : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(ConverterRates, ExactFrameCountsAndEveryFrameWritten)
{
    const RateCase c = GetParam();
    // A constant signal must come out constant in every reported frame,
    // including those the packet's last source frames have to complete.
    std::vector<int> in(c.framesIn * size_t(c.channelsIn), 1000);
    const Converted out = run(c.from, 16, c.channelsIn, pcm16(in), c.to, 16, c.channelsOut);
    ASSERT_TRUE(out.ok);
    // The size is frames times channels times 2 bytes: 8 kHz mono to 48 kHz stereo must give 960 *
    // 2 * 2 = 3840 bytes.
    ASSERT_EQ(out.bytes.size(), c.framesOut * size_t(c.channelsOut) * 2);
    for (int v : samples16(out.bytes))
        ASSERT_NEAR(v, 1000, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConverterRates,
    ::testing::Values(RateCase{"r8k_to_16k", 8000, 16000, 1, 1, 160, 320},
                      RateCase{"r16k_to_8k", 16000, 8000, 1, 1, 320, 160},
                      RateCase{"r44k1_to_8k", 44100, 8000, 1, 1, 882, 160},
                      RateCase{"r44k1_stereo_to_8k_mono", 44100, 8000, 2, 1, 882, 160},
                      RateCase{"r48k_to_8k", 48000, 8000, 1, 1, 960, 160},
                      RateCase{"r32k_to_8k", 32000, 8000, 1, 1, 640, 160},
                      RateCase{"r8k_to_32k", 8000, 32000, 1, 1, 160, 640},
                      RateCase{"r8k_to_48k_stereo", 8000, 48000, 1, 2, 160, 960},
                      RateCase{"r8k_to_44k1", 8000, 44100, 1, 1, 160, 882},
                      RateCase{"r16k_to_48k", 16000, 48000, 1, 1, 320, 960},
                      RateCase{"r48k_stereo_to_16k_stereo", 48000, 16000, 2, 2, 960, 320},
                      RateCase{"r8k_to_16k_stereo_to_mono", 8000, 16000, 2, 1, 160, 320},
                      RateCase{"same_rate", 8000, 8000, 1, 1, 160, 160}),
    [](const auto& info) { return std::string(info.param.name); });

// The source runs 1, 4, 7 and the output must run 1, 1, 4, 4, 7, 7. Interpolation would put other
// values between the neighbours and fail here.
TEST(AudioFormatConverter, UpsamplingHoldsEachSourceFrame)
{
    const Converted out = run(8000, 16, 1, pcm16(ramp(160, 1, 3)), 16000, 16, 1);
    ASSERT_TRUE(out.ok);
    const std::vector<int> s = samples16(out.bytes);
    ASSERT_EQ(s.size(), 320u);
    for (size_t j = 0; j < 160; ++j) {
        EXPECT_EQ(s[2 * j], 1 + int(j) * 3);
        EXPECT_EQ(s[2 * j + 1], 1 + int(j) * 3);
    }
}

// Pairs of 3 and 4 sum to 7 and give 3; pairs of -3 and -4 sum to -7 and must give -3. Rounding
// down, as an arithmetic shift does, would give -4 for the negative pairs.
TEST(AudioFormatConverter, DecimationAveragesPairsTowardZero)
{
    std::vector<int> in;
    for (int i = 0; i < 160; ++i) {
        in.push_back(i % 2 ? -3 : 3);
        in.push_back(i % 2 ? -4 : 4);
    }
    const Converted out = run(16000, 16, 1, pcm16(in), 8000, 16, 1);
    const std::vector<int> s = samples16(out.bytes);
    ASSERT_EQ(s.size(), 160u);
    for (size_t j = 0; j < s.size(); ++j)
        EXPECT_EQ(s[j], j % 2 ? -3 : 3);
}

TEST(AudioFormatConverter, DownsamplingTailHoldsTheLastSourceFrame)
{
    // 44.1 kHz to 8 kHz needs part of a frame past the packet for its last
    // output frame; the last source value stands in for it.
    const Converted out = run(44100, 16, 1, pcm16(std::vector<int>(882, -20000)), 8000, 16, 1);
    // One output frame covers 882 / 160 = 5.5125 source frames. Zeros mixed into the last one
    // would pull it towards 0, far beyond the tolerance of 1.
    const std::vector<int> s = samples16(out.bytes);
    ASSERT_EQ(s.size(), 160u);
    EXPECT_NEAR(s.back(), -20000, 1);
}

// src and expected are raw bytes, low byte first, so a case also fixes the byte order of the
// output. The rate is 8000 Hz on both sides, which leaves only width, channels and signedness to
// change.
struct SampleCase
{
    const char* name;
    int srcBits;
    int srcChannels;
    bool srcSigned;
    std::vector<uint8_t> src;
    int dstBits;
    int dstChannels;
    std::vector<uint8_t> expected;
};

class ConverterSamples : public ::testing::TestWithParam<SampleCase>
{
};

TEST_P(ConverterSamples, WidthsChannelsAndSignedness)
{
    const SampleCase& c = GetParam();
    const Converted out = run(8000, c.srcBits, c.srcChannels, c.src, 8000, c.dstBits, c.dstChannels, c.srcSigned);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.bytes, c.expected);
}

// Narrowing halves the amplitude too: 0x3200 is 12800, its upper byte is 50, and 25 is expected.
// Stereo is averaged, so 1000 and 3000 give 2000 (D0 07). Unsigned input is shifted by half its
// range, which turns the 8-bit 0x00 into -128 (0x80).
INSTANTIATE_TEST_SUITE_P(
    Table, ConverterSamples,
    ::testing::Values(
        // Widening halves the amplitude: 8-bit 100 is 12800, not 25600.
        SampleCase{"s8_to_s16", 8, 1, true, {100}, 16, 1, {0x00, 0x32}},
        SampleCase{"s16_to_s8", 16, 1, true, {0x00, 0x32}, 8, 1, {25}},
        SampleCase{"stereo_to_mono", 16, 2, true, {0xE8, 0x03, 0xB8, 0x0B}, 16, 1, {0xD0, 0x07}},
        SampleCase{"mono_to_stereo", 16, 1, true, {0xF4, 0x01}, 16, 2, {0xF4, 0x01, 0xF4, 0x01}},
        SampleCase{"u8_midpoint_is_zero", 8, 1, false, {0x80}, 16, 1, {0x00, 0x00}},
        SampleCase{"u16_midpoint_is_zero", 16, 1, false, {0x00, 0x80}, 16, 1, {0x00, 0x00}},
        SampleCase{"u8_full_low", 8, 1, false, {0x00}, 8, 1, {0x80}},
        SampleCase{"s24_to_s16", 24, 1, true, {0x00, 0x00, 0x80}, 16, 1, {0x00, 0xC0}},
        SampleCase{"s16_to_s24", 16, 1, true, {0xFF, 0x7F}, 24, 1, {0x80, 0xFF, 0x3F}},
        SampleCase{"negative_16_to_8", 16, 1, true, {0x00, 0xCE}, 8, 1, {0xE7}},
        SampleCase{"odd_trailing_byte_ignored", 16, 1, true, {0x10, 0x00, 0x20}, 16, 1, {0x10, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// Big-endian input is not refused: convert reports success and delivers as many bytes as came in,
// all zero. The source bytes are all non-zero, so passing them through or swapping them would be
// noticed.
TEST(AudioFormatConverter, BigEndianSamplesBecomeSilence)
{
    AudioFormatConverter converter;
    std::vector<uint8_t> src = {0x12, 0x34, 0x56, 0x78};
    AudioFormat source;
    source.littleEndian = false;
    source.length = 4;
    source.data = src.data();
    AudioFormat target;
    ASSERT_TRUE(converter.convert(&source, &target));
    std::unique_ptr<uint8_t[]> owned(target.data);
    ASSERT_EQ(target.length, 4u);
    for (uint32_t i = 0; i < target.length; ++i)
        EXPECT_EQ(target.data[i], 0);
}

struct InvalidCase
{
    const char* name;
    double rate;
    int bits;
    int channels;
};

class ConverterInvalid : public ::testing::TestWithParam<InvalidCase>
{
};

// A refused format must leave the target without a buffer, so there is nothing for the caller to
// free. NaN needs its own case because each ordered comparison with it is false, and a test such
// as rate <= 0 would let it pass.
TEST_P(ConverterInvalid, RefusedWithoutData)
{
    const InvalidCase c = GetParam();
    AudioFormatConverter converter;
    std::vector<uint8_t> src(320, 1);
    AudioFormat source;
    source.rate = c.rate;
    source.bits = c.bits;
    source.channels = c.channels;
    source.length = uint32_t(src.size());
    source.data = src.data();
    AudioFormat target;
    EXPECT_FALSE(converter.convert(&source, &target));
    EXPECT_EQ(target.data, nullptr);
    EXPECT_EQ(target.length, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ConverterInvalid,
                         ::testing::Values(InvalidCase{"zero_channels", 8000, 16, 0},
                                           InvalidCase{"zero_bits", 8000, 0, 1},
                                           InvalidCase{"zero_rate", 0, 16, 1},
                                           InvalidCase{"nan_rate", std::nan(""), 16, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Zero bytes of input count as success, unlike an invalid format, even though the rate and the
// channels would have to be converted.
TEST(AudioFormatConverter, EmptyPacketGivesEmptyTarget)
{
    const Converted out = run(44100, 16, 2, {}, 8000, 16, 1);
    EXPECT_TRUE(out.ok);
    EXPECT_TRUE(out.bytes.empty());
}
