#ifndef BLOWFISH_H
#define BLOWFISH_H

#include <cstddef>
#include <cstdint>

// The Blowfish block cipher, encrypting direction only: 64-bit blocks, 16
// rounds, keys of 1 to 56 bytes (longer keys are cut to 56). A block is two
// 32-bit halves, each read most significant byte first.
class Blowfish
{
public:
    static constexpr int Rounds = 16;
    static constexpr std::size_t MaxKeyBytes = 56;
    static constexpr std::size_t BlockBytes = 8;

    Blowfish();

    // Runs the key schedule; an empty key leaves the initial tables.
    void setKey(const std::uint8_t *key, std::size_t length);
    // Enciphers one block in place.
    void encryptBlock(std::uint32_t &left, std::uint32_t &right) const;
    // Enciphers the buffer in place in ECB mode; bytes after the last whole
    // block stay as they are.
    void encrypt(std::uint8_t *buffer, std::size_t length) const;

private:
    std::uint32_t f(std::uint32_t x) const;

    static const std::uint32_t InitialP[Rounds + 2];
    static const std::uint32_t InitialS[4][256];

    std::uint32_t m_p[Rounds + 2];
    std::uint32_t m_s[4][256];
};

#endif // BLOWFISH_H
