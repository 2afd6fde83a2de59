/*
 * Checks the Blowfish class against fixed known answers and against Nettle's implementation, which
 * serves as the oracle. All tests but the rekeying one go through encryptWithOurs, which keys a
 * fresh cipher object and returns an enciphered copy, so no state passes from one call to the
 * next. The rekeying test drives a single object by hand, because there the carried state is the
 * point. Further tests pin down the edges: a tail shorter than a block and a key longer than 56
 * bytes.
 */
#include "blowfish.h"

#include <nettle/blowfish.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> fromHex(const std::string &hex)
{
    // Two hex digits make one byte, so "4EF9" gives 0x4E and 0xF9. An odd last digit is dropped
    // silently, and std::stoul throws on a pair such as "zz".
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<std::uint8_t> encryptWithOurs(const std::vector<std::uint8_t> &key, std::vector<std::uint8_t> data)
{
    // The cipher works in place, on the by-value copy, so the caller's buffer still holds the
    // plain text for later comparison. The key must be set before encrypt.
    Blowfish cipher;
    cipher.setKey(key.data(), key.size());
    cipher.encrypt(data.data(), data.size());
    return data;
}

struct Vector
{
    const char *key;
    const char *plain;
    const char *cipher;
};

class PublishedVectors : public ::testing::TestWithParam<Vector>
{
};

} // namespace

// Vectors published with the cipher (electronic code book mode).
TEST_P(PublishedVectors, Match)
{
    const Vector v = GetParam();
    EXPECT_EQ(encryptWithOurs(fromHex(v.key), fromHex(v.plain)), fromHex(v.cipher));
}

INSTANTIATE_TEST_SUITE_P(
    Ecb, PublishedVectors,
    ::testing::Values(Vector{"0000000000000000", "0000000000000000", "4EF997456198DD78"},
                      Vector{"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
                      Vector{"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
                      Vector{"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
                      Vector{"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
                      Vector{"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
                      Vector{"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
                      Vector{"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
                      // Key lengths other than 8 bytes.
                      Vector{"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
                      Vector{"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677",
                             "FEDCBA9876543210", "05044B62FA52D080"}));

TEST(Blowfish, SameAsOracleOnRandomKeysAndBuffers)
{
    // The fixed seed makes a failing round come back on the next run; the round number in the
    // assertion then identifies it.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> keyLength(BLOWFISH_MIN_KEY_SIZE, BLOWFISH_MAX_KEY_SIZE);
    std::uniform_int_distribution<int> blocks(1, 64);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> key(static_cast<std::size_t>(keyLength(random)));
        for (auto &b : key)
            b = static_cast<std::uint8_t>(byte(random));
        blowfish_ctx oracle;
        if (!blowfish_set_key(&oracle, key.size(), key.data()))
            continue;   // the oracle refuses weak keys
        // Whole blocks only, 8 to 512 bytes, because Nettle's function requires a length that is a
        // multiple of 8.
        std::vector<std::uint8_t> data(8 * static_cast<std::size_t>(blocks(random)));
        for (auto &b : data)
            b = static_cast<std::uint8_t>(byte(random));
        std::vector<std::uint8_t> expected(data.size());
        blowfish_encrypt(&oracle, data.size(), expected.data(), data.data());
        ASSERT_EQ(encryptWithOurs(key, data), expected) << "round " << round;
    }
}

TEST(Blowfish, ChannelKeyMatchesOracleAndDecipherRestores)
{
    const std::string keyText = "ZELVANOORX";
    const std::vector<std::uint8_t> key(keyText.begin(), keyText.end());
    std::vector<std::uint8_t> data(64);
    // The values wrap at 256: index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    const auto enciphered = encryptWithOurs(key, data);
    blowfish_ctx oracle;
    ASSERT_TRUE(blowfish_set_key(&oracle, key.size(), key.data()));
    std::vector<std::uint8_t> back(data.size());
    // Deciphering with the oracle rather than with our own class keeps an error made equally in
    // both directions from cancelling out.
    blowfish_decrypt(&oracle, enciphered.size(), back.data(), enciphered.data());
    EXPECT_EQ(back, data);
}

TEST(Blowfish, BytesAfterTheLastBlockStayAsTheyAre)
{
    const std::vector<std::uint8_t> key = fromHex("0123456789ABCDEF");
    // Eleven bytes: one block of 8 and a tail of 3.
    std::vector<std::uint8_t> data = fromHex("0011223344556677AABBCC");
    const auto out = encryptWithOurs(key, data);
    // Without this check a cipher that did nothing at all would pass the tail comparison below.
    EXPECT_NE(std::vector<std::uint8_t>(out.begin(), out.begin() + 8),
              std::vector<std::uint8_t>(data.begin(), data.begin() + 8));
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 8, out.end()), fromHex("AABBCC"));
    EXPECT_EQ(encryptWithOurs(key, fromHex("AABBCC")), fromHex("AABBCC"));
}

TEST(Blowfish, KeysLongerThan56BytesAreCut)
{
    std::vector<std::uint8_t> longKey(70);
    for (std::size_t i = 0; i < longKey.size(); ++i)
        longKey[i] = static_cast<std::uint8_t>(i + 1);
    const std::vector<std::uint8_t> cut(longKey.begin(), longKey.begin() + 56);
    const std::vector<std::uint8_t> data = fromHex("0123456789ABCDEF");
    // Equal output shows that bytes 57 to 70 of the long key have no influence.
    EXPECT_EQ(encryptWithOurs(longKey, data), encryptWithOurs(cut, data));
}

TEST(Blowfish, RekeyingStartsFromTheInitialTables)
{
    Blowfish cipher;
    const std::vector<std::uint8_t> a = fromHex("0123456789ABCDEF");
    const std::vector<std::uint8_t> b = fromHex("FEDCBA9876543210");
    cipher.setKey(a.data(), a.size());
    // If the second setKey mixed into the tables left by the first, the result would differ from
    // the known answer for key b alone, which is also in the table above.
    cipher.setKey(b.data(), b.size());
    std::vector<std::uint8_t> data = fromHex("0123456789ABCDEF");
    cipher.encrypt(data.data(), data.size());
    EXPECT_EQ(data, fromHex("0ACEAB0FC6A0A28D"));
}
