#include "Sha1.h"

namespace LyrXmlTest
{
namespace
{
uint32_t Rotl(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

void Block(uint32_t state[5], const uint8_t* block)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i)
    {
        uint32_t f, k;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6;
        const uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        // Shifts from the oldest word down, so each value is copied before it is overwritten.
        e = d, d = c, c = Rotl(b, 30), b = a, a = t;
    }
    state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
}
} // namespace

std::vector<uint8_t> Sha1(const std::string& bytes)
{
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::vector<uint8_t> message(bytes.begin(), bytes.end());
    const uint64_t bit_length = uint64_t(bytes.size()) * 8;
    // Three bytes take 0x80, 52 zeros and the 8-byte length, giving 64; 56 bytes no longer fit one
    // block and grow to 128.
    message.push_back(0x80);
    while (message.size() % 64 != 56)
        message.push_back(0);
    for (int i = 7; i >= 0; --i)
        message.push_back(uint8_t(bit_length >> (8 * i)));
    for (size_t offset = 0; offset < message.size(); offset += 64)
        Block(state, message.data() + offset);
    // Most significant byte first, whatever the host's byte order.
    std::vector<uint8_t> digest;
    for (uint32_t word : state)
        for (int i = 3; i >= 0; --i)
            digest.push_back(uint8_t(word >> (8 * i)));
    return digest;
}

} // namespace LyrXmlTest
