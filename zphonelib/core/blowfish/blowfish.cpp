/*
 * Turns a key into the cipher's working tables and enciphers buffers with them. setKey starts from
 * the constant tables and then runs encryptBlock over its own output to replace them, so it must
 * come before encrypt for the key to count. Enciphering only reads the tables.
 */
#include "blowfish.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t readBigEndian(const std::uint8_t *bytes)
{
    // Widening comes before the shift: a byte of 0x80 or more would otherwise overflow a signed
    // int at 24 bits.
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16)
        | (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

void writeBigEndian(std::uint32_t value, std::uint8_t *bytes)
{
    bytes[0] = std::uint8_t(value >> 24);
    bytes[1] = std::uint8_t(value >> 16);
    bytes[2] = std::uint8_t(value >> 8);
    bytes[3] = std::uint8_t(value);
}

} // namespace

Blowfish::Blowfish()
{
    std::memcpy(m_p, InitialP, sizeof(m_p));
    std::memcpy(m_s, InitialS, sizeof(m_s));
}

std::uint32_t Blowfish::f(std::uint32_t x) const
{
    const std::uint32_t a = m_s[0][x >> 24];
    const std::uint32_t b = m_s[1][(x >> 16) & 0xff];
    const std::uint32_t c = m_s[2][(x >> 8) & 0xff];
    const std::uint32_t d = m_s[3][x & 0xff];
    return ((a + b) ^ c) + d;
}

void Blowfish::encryptBlock(std::uint32_t &left, std::uint32_t &right) const
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    for (int i = 0; i < Rounds; ++i) {
        l ^= m_p[i];
        r ^= f(l);
        std::swap(l, r);
    }
    // Undoes the last round's swap, so the final two subkeys meet the right halves.
    std::swap(l, r);
    r ^= m_p[Rounds];
    l ^= m_p[Rounds + 1];
    left = l;
    right = r;
}

void Blowfish::setKey(const std::uint8_t *key, std::size_t length)
{
    // Starting from the constants again keeps an earlier key from affecting this one.
    std::memcpy(m_p, InitialP, sizeof(m_p));
    std::memcpy(m_s, InitialS, sizeof(m_s));
    length = std::min(length, MaxKeyBytes);
    if (!key || length == 0)
        return;

    std::size_t k = 0;
    for (std::uint32_t &p : m_p) {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word = (word << 8) | key[k];
            // The key repeats: 3 bytes A B C give the words ABCA, BCAB and so on.
            k = (k + 1) % length;
        }
        p ^= word;
    }

    std::uint32_t l = 0;
    std::uint32_t r = 0;
    for (int i = 0; i < Rounds + 2; i += 2) {
        // Each result feeds the next call, which already uses the entries replaced so far, so the
        // order is fixed.
        encryptBlock(l, r);
        m_p[i] = l;
        m_p[i + 1] = r;
    }
    for (auto &box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            encryptBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

void Blowfish::encrypt(std::uint8_t *buffer, std::size_t length) const
{
    // With 20 bytes, blocks start at 0 and 8; bytes 16 to 19 stay.
    for (std::size_t at = 0; at + BlockBytes <= length; at += BlockBytes) {
        std::uint32_t l = readBigEndian(buffer + at);
        std::uint32_t r = readBigEndian(buffer + at + 4);
        encryptBlock(l, r);
        writeBigEndian(l, buffer + at);
        writeBigEndian(r, buffer + at + 4);
    }
}
