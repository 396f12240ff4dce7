/*
 * Builds buffers of native chunk data and checks how ConvertNativeChunkData rewrites them in
 * place. In such a buffer the data come first and an 8-byte trailer with ID and length follows, so
 * the chain can only be walked from the end of the buffer to its start. The tests cover both byte
 * orders, keeping or dropping the leading image, and the leading size that tells where the kept
 * chunks begin. A broken chain must fail without touching the buffer or the output argument.
 */
#include "GenDCProtocolSupport.h"

#include "GenDCTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace GenTLCore;
using namespace GenDCTest;

namespace
{
// Writes the ID at `at` and the length 4 bytes behind it. For big-endian the shift runs 24, 16, 8,
// 0, so the highest byte comes first; for little-endian it runs the other way. The length counts
// the data in front of the trailer, without the trailer itself.
void PutTrailer(Bytes& bytes, size_t at, uint32_t id, uint32_t length, bool big_endian)
{
    for (int i = 0; i < 4; ++i)
    {
        const int shift = big_endian ? 24 - 8 * i : 8 * i;
        bytes.at(at + i) = static_cast<uint8_t>(id >> shift);
        bytes.at(at + 4 + i) = static_cast<uint8_t>(length >> shift);
    }
}

// An image of 100 bytes with its trailer, then one chunk of 4 bytes with its trailer.
Bytes ImageAndOneChunk(bool big_endian)
{
    // The image is at 0 to 100 and its trailer at 100, the chunk data at 108 and their trailer at
    // 112. Walking back from 120, the length 4 leads to 108, and the length 100 of the trailer
    // before that leads exactly to 0.
    Bytes bytes(120, 0x5A);
    PutTrailer(bytes, 100, 0xA0A1A2A3, 100, big_endian);
    PutTrailer(bytes, 112, 0xB0B1B2B3, 4, big_endian);
    return bytes;
}

TEST(ConvertNativeChunkDataTest, BigEndianTrailersAfterAnImageBecomeLittleEndianChunks)
{
    Bytes bytes = ImageAndOneChunk(true);
    size_t leading = 0;
    ASSERT_TRUE(GenDCBuilder::ConvertNativeChunkData(bytes.data(), bytes.size(), true, true, leading));
    EXPECT_EQ(leading, 108u) << "the image and its trailer come before the chunks";
    EXPECT_EQ(ReadField(bytes, 100, 8), 0u) << "the image's trailer is zeroed";
    EXPECT_EQ(ReadField(bytes, 112, 4), 0xB0B1B2B3u);
    EXPECT_EQ(ReadField(bytes, 116, 4), 4u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 100), Bytes(100, 0x5A)) << "data stay as they are";
    EXPECT_EQ(Bytes(bytes.begin() + 108, bytes.begin() + 112), Bytes(4, 0x5A));
}

TEST(ConvertNativeChunkDataTest, LeadingSizeTellsWhereTheKeptChunksStart)
{
    struct Case
    {
        const char* what;
        bool big_endian;
        bool drop_leading;
        size_t leading;
        uint64_t image_trailer; // the 8 bytes at 100, little-endian
    };
    // Read as one 64-bit little-endian number, the ID is the lower half and the length, 100 =
    // 0x64, the upper half.
    const uint64_t le_image_trailer = 0x00000064A0A1A2A3ull;
    const Case cases[] = {
        {"little-endian, image kept", false, false, 0, le_image_trailer},
        {"little-endian, image dropped", false, true, 108, 0},
        {"big-endian, image kept and rewritten", true, false, 0, le_image_trailer},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = ImageAndOneChunk(c.big_endian);
        // A value no case expects, so a call that forgets to set the output is noticed.
        size_t leading = 999;
        ASSERT_TRUE(
            GenDCBuilder::ConvertNativeChunkData(bytes.data(), bytes.size(), c.big_endian, c.drop_leading, leading))
            << c.what;
        EXPECT_EQ(leading, c.leading) << c.what;
        EXPECT_EQ(ReadField(bytes, 100, 8), c.image_trailer) << c.what;
        EXPECT_EQ(ReadField(bytes, 112, 8), 0x00000004B0B1B2B3ull) << c.what;
    }
}

TEST(ConvertNativeChunkDataTest, BuffersWithoutKeptChunks)
{
    size_t leading = 999;
    uint8_t none = 0;
    // The size is 0 but the address is not null, and the result is success with nothing leading.
    ASSERT_TRUE(GenDCBuilder::ConvertNativeChunkData(&none, 0, true, true, leading));
    EXPECT_EQ(leading, 0u);

    // Only an image: dropped, so everything is leading data.
    Bytes image(20, 0x11);
    PutTrailer(image, 12, 7, 12, true);
    ASSERT_TRUE(GenDCBuilder::ConvertNativeChunkData(image.data(), image.size(), true, true, leading));
    EXPECT_EQ(leading, 20u);
    EXPECT_EQ(ReadField(image, 12, 8), 0u);
}

// The walk starts at the end, so in the first two cases the intact trailer of the last chunk is
// met before the fault. A conversion that rewrote trailers while still checking would already have
// changed it. As for wrapping, 0xFFFFFFF8 plus the 8 trailer bytes is 2^32, which is 0 in 32 bits.
TEST(ConvertNativeChunkDataTest, BrokenChainsAreRefusedAndLeaveTheBufferUnchanged)
{
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    // clang-format off
    const Case cases[] = {
        {"remainder shorter than a trailer", [](Bytes& b) { b.insert(b.begin(), {1, 2, 3}); }},
        {"length reaching before the start", [](Bytes& b) { PutTrailer(b, 100, 0xA0A1A2A3, 101, true); }},
        {"length that would wrap 32 bits", [](Bytes& b) { PutTrailer(b, 112, 0xB0B1B2B3, 0xFFFFFFF8, true); }},
        {"largest length", [](Bytes& b) { PutTrailer(b, 112, 0xB0B1B2B3, 0xFFFFFFFF, true); }},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        for (bool drop_leading : {false, true})
        {
            // Built anew for each run because the spoiling changes the bytes and, in the first
            // case, the size.
            Bytes bytes = ImageAndOneChunk(true);
            c.spoil(bytes);
            const Bytes before = bytes;
            size_t leading = 999;
            EXPECT_FALSE(GenDCBuilder::ConvertNativeChunkData(bytes.data(), bytes.size(), true, drop_leading, leading))
                << c.what;
            EXPECT_EQ(bytes, before) << c.what;
            EXPECT_EQ(leading, 999u) << c.what;
        }
    }
}

TEST(ConvertNativeChunkDataDeathTest, ABufferIsRequired)
{
    size_t leading = 0;
    EXPECT_DEATH(GenDCBuilder::ConvertNativeChunkData(nullptr, 8, false, false, leading), "buffer_base");
}
} // namespace
