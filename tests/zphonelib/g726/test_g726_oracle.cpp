// The G.726 core against spandsp's G.726 (32 kbit/s, A-law interface): the
// same A-law input must give the same 4-bit codes, and the same codes the same
// A-law output, sample for sample, from the reset state on.
#include "codecs/g726coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <random>
#include <vector>

extern "C" {
#include <spandsp.h>
}

namespace {

std::vector<uint8_t> signal(const char *kind, size_t n)
{
    std::vector<uint8_t> out(n);
    std::mt19937 rng(1234);
    for (size_t i = 0; i < n; ++i) {
        double v = 0;
        const double t = static_cast<double>(i) / 8000.0;
        if (std::string(kind) == "tone")
            v = 12000 * std::sin(2 * M_PI * 1004 * t);
        else if (std::string(kind) == "sweep")
            v = 20000 * std::sin(2 * M_PI * (100 + 1800 * t) * t);
        else if (std::string(kind) == "noise")
            v = std::uniform_int_distribution<int>(-32768, 32767)(rng);
        else if (std::string(kind) == "bursts")
            v = ((i / 800) % 2) ? 30000 * std::sin(2 * M_PI * 440 * t) : 0; // tone on/off: transitions
        else if (std::string(kind) == "dtmf")
            v = 8000 * (std::sin(2 * M_PI * 770 * t) + std::sin(2 * M_PI * 1336 * t));
        else if (std::string(kind) == "quiet")
            v = 3 * std::sin(2 * M_PI * 300 * t);
        out[i] = G726Coder::linearToAlaw(static_cast<int>(v));
    }
    if (std::string(kind) == "allcodes") {
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>(rng());
    }
    return out;
}

class G726Oracle : public ::testing::TestWithParam<const char *> {};

TEST_P(G726Oracle, EncoderAndDecoderMatchSpandsp)
{
    const size_t n = 8000 * 4;
    const std::vector<uint8_t> alaw = signal(GetParam(), n);

    g726_state_t *enc = g726_init(nullptr, 32000, G726_ENCODING_ALAW, G726_PACKING_NONE);
    g726_state_t *dec = g726_init(nullptr, 32000, G726_ENCODING_ALAW, G726_PACKING_NONE);
    ASSERT_NE(enc, nullptr);
    ASSERT_NE(dec, nullptr);

    // spandsp reads A-law codes from the byte view of its sample array.
    std::vector<int16_t> in(n);
    std::memcpy(in.data(), alaw.data(), n);
    std::vector<uint8_t> refCodes(n);
    ASSERT_EQ(g726_encode(enc, refCodes.data(), in.data(), static_cast<int>(n)), static_cast<int>(n));
    std::vector<int16_t> outBuf(n);
    ASSERT_EQ(g726_decode(dec, outBuf.data(), refCodes.data(), static_cast<int>(n)), static_cast<int>(n));
    const uint8_t *refAlaw = reinterpret_cast<const uint8_t *>(outBuf.data());
    // The comparison means something only when the coders actually vary.
    size_t distinct = 0;
    for (int c = 0; c < 16; ++c)
        distinct += std::count(refCodes.begin(), refCodes.end(), c) > 0 ? 1 : 0;
    EXPECT_GE(distinct, 4u);

    G726Coder ourEnc, ourDec;
    size_t codeMismatch = n, alawMismatch = n;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t code = ourEnc.encode(alaw[i]);
        if (code != refCodes[i] && codeMismatch == n)
            codeMismatch = i;
        const uint8_t back = ourDec.decode(refCodes[i]);
        if (back != refAlaw[i] && alawMismatch == n)
            alawMismatch = i;
    }
    EXPECT_EQ(codeMismatch, n) << "first differing code at sample " << codeMismatch;
    EXPECT_EQ(alawMismatch, n) << "first differing A-law output at sample " << alawMismatch;
    g726_free(enc);
    g726_free(dec);
}

INSTANTIATE_TEST_SUITE_P(Signals, G726Oracle,
                         ::testing::Values("tone", "sweep", "noise", "bursts", "dtmf", "quiet", "allcodes"));

TEST(G726Coder, TandemIsTransparentForATone)
{
    // A-law -> ADPCM -> A-law -> ADPCM must give the same codes the second time
    // round: the point of the synchronous coding adjustment.
    const std::vector<uint8_t> alaw = signal("tone", 8000);
    G726Coder enc1, dec1, enc2;
    size_t same = 0;
    for (uint8_t a : alaw) {
        const uint8_t c1 = enc1.encode(a);
        const uint8_t c2 = enc2.encode(dec1.decode(c1));
        if (c1 == c2)
            ++same;
    }
    EXPECT_EQ(same, alaw.size());
}

TEST(G726Coder, AlawConversionsRoundTrip)
{
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(G726Coder::linearToAlaw(G726Coder::alawToLinear(static_cast<uint8_t>(code))), code);
    EXPECT_EQ(G726Coder::linearToAlaw(32767), 0xAA);
    EXPECT_EQ(G726Coder::linearToAlaw(-32768), 0x2A);
}

} // namespace
