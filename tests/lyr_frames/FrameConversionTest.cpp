// Frame conversion over crafted camera frames: each channel kind and format, the
// synthesized confidence at its boundaries, the payload layout with its trailers, buffers
// too small at each part and trailer, and malformed channels that must never be read
// past their data.

#include "FrameConversion.h"
#include "ScriptedFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

using namespace GenTLCore::Lyr;
using namespace LyrFramesTest;

namespace
{
constexpr uint32_t DIST = TZA_ChannelIdDistance;
constexpr uint32_t AMP = TZA_ChannelIdAmplitude;
constexpr uint32_t X = TZA_ChannelIdX;
constexpr uint32_t Y = TZA_ChannelIdY;
constexpr uint32_t Z = TZA_ChannelIdZ;
constexpr uint32_t CONF = TZA_ChannelIdConfidence;
constexpr uint32_t COLOR = TZA_ChannelIdColor;
constexpr uint32_t RAW = TZA_ChannelIdRaw;
constexpr uint32_t FLAGS = TZA_ChannelIdPixelFlags;

// Copies the bytes because a trailer can start at an unaligned offset, such as 34 in the XYZ test.
uint32_t U32At(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Gives the raw bits of `n` floats, so that comparisons are exact: a negative zero would not pass
// for zero.
std::vector<uint32_t> FloatBits(const uint8_t* p, size_t n)
{
    std::vector<uint32_t> out(n);
    std::memcpy(out.data(), p, n * 4);
    return out;
}

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class FrameConversion : public ScriptedCamera
{
protected:
    // Cleans up and converts a scripted frame into exactly `capacity` bytes (so that a
    // write past them is caught by AddressSanitizer), then gives the frame back.
    bool Convert(const std::vector<Channel>& channels, uint64_t capacity = 1 << 16)
    {
        // Without a frame the method returns early and leaves `memory`, `base` and `out` as the
        // previous call set them.
        TZA_Frame* frame = Fetch(channels);
        if (frame == nullptr)
            return false;
        // One byte more than the capacity passed on serves as the guard checked below. Each call
        // frees the previous block, so pointers taken from an earlier conversion must not be used
        // afterwards.
        memory.reset(new uint8_t[capacity + 1]);
        std::memset(memory.get(), 0xA5, capacity + 1);
        base = memory.get();
        // Clean-up comes first and decides whether there is anything to convert. If it returns
        // false, `out` is not written and still describes the previous frame.
        kept = CleanUpChannels(*frame);
        if (kept)
            ConvertFrame(*frame, base, capacity, out);
        EXPECT_EQ(memory[capacity], 0xA5) << "written past the buffer";
        // The frame goes back before the tests look at the results, so the parts must lie in
        // `memory` and not in the frame's own data.
        EXPECT_EQ(TZAfreeFrame(&frame), TZA_StatusOk);
        return kept;
    }
    // Throws for an index beyond the described parts instead of reading past the list.
    const uint8_t* Part(uint32_t i) const { return out.data_bases.at(i); }
    // Also meaningful for an empty part, whose base still marks a position in the buffer.
    uint64_t Offset(uint32_t i) const { return static_cast<uint64_t>(out.data_bases.at(i) - base); }

    std::unique_ptr<uint8_t[]> memory;
    uint8_t* base = nullptr;
    bool kept = false;
    // Reused by every Convert in a test, so a conversion has to replace all that an earlier one
    // left, such as a larger part count.
    FrameDescription_ out;
};

// ---- Values ----

struct ValueCase
{
    const char* name;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
    Channel channel;
    std::vector<uint8_t> expected; // part 0
};

class ChannelValues : public FrameConversion, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(ChannelValues, Part0HoldsTheConvertedSamples)
{
    // A Z channel also brings a synthesized confidence part, which is why the test looks at part 0
    // and not at the part count.
    const ValueCase& c = GetParam();
    ASSERT_TRUE(Convert({c.channel}));
    ASSERT_EQ(out.data_sizes[0], c.expected.size());
    EXPECT_EQ(Offset(0), 0u);
    // Compares bytes, not floats, since a NaN never equals itself; the exact NaN pattern is
    // therefore part of the expectation.
    EXPECT_EQ(std::vector<uint8_t>(Part(0), Part(0) + c.expected.size()), c.expected);
}

std::vector<uint8_t> Floats(std::initializer_list<float> v)
{
    return Bytes<float>(v);
}

// Overwrites the floats at the given indexes with the quiet NaN pattern in a copy of the list. The
// values passed in at those places are mere placeholders.
std::vector<uint8_t> WithNan(std::vector<uint8_t> floats, std::initializer_list<size_t> nan_at)
{
    const uint32_t nan = 0x7FC00000;
    for (size_t i : nan_at)
        std::memcpy(floats.data() + 4 * i, &nan, 4);
    return floats;
}

// For Z, -32759 and below are codes and 32767 is saturation, all turned into NaN, while -32758 and
// 32766 are the outermost real values. X and Y have no such codes: -32768 and 32767 come out as
// numbers.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ChannelValues,
    ::testing::Values(
        ValueCase{"XKeepsItsSign", S16(X, 2, 2, Bytes<int16_t>({-5, 0, 7, 32767})), Floats({-5, 0, 7, 32767})},
        ValueCase{"YKeepsItsSign", S16(Y, 4, 1, Bytes<int16_t>({-32768, -1, 1, 300})), Floats({-32768, -1, 1, 300})},
        ValueCase{"ZCodesAndSaturationAreNan", S16(Z, 3, 2, Bytes<int16_t>({-32768, -32759, -32758, 0, 32766, 32767})),
                  WithNan(Floats({0, 0, -32758, 0, 32766, 0}), {0, 1, 5})},
        ValueCase{"ZAsFloat32PassesThrough", Channel{Z, 2, 1, TZA_DataFormatFloat32, Floats({1.5f, -2.25f})},
                  Floats({1.5f, -2.25f})},
        ValueCase{"XAsUInt16BecomesFloat", U16(X, 2, 1, Bytes<uint16_t>({65535, 3})), Floats({65535, 3})},
        ValueCase{"ColourYuv444IsSwappedToUyv",
                  Channel{COLOR, 2, 1, TZA_DataFormatYuv444, {1, 2, 3, 4, 5, 6}, 2, 1},
                  {2, 1, 3, 5, 4, 6}},
        ValueCase{"ColourYuv422IsCopied", Channel{COLOR, 2, 1, TZA_DataFormatYuv422, {1, 2, 3, 4}, 2, 1}, {1, 2, 3, 4}},
        ValueCase{"AmplitudeIsCopied", U16(AMP, 2, 1, Bytes<uint16_t>({1, 65535})), Bytes<uint16_t>({1, 65535})},
        ValueCase{"RawIsCopied", U16(RAW, 1, 2, Bytes<uint16_t>({7, 8})), Bytes<uint16_t>({7, 8})},
        ValueCase{"PixelFlagsAreCopied", U16(FLAGS, 2, 1, Bytes<uint16_t>({1, 8})), Bytes<uint16_t>({1, 8})},
        ValueCase{"ConfidenceIsCopied", Channel{CONF, 3, 1, TZA_DataFormatUInt8, {0, 128, 255}}, {0, 128, 255}}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// ---- Synthesized confidence ----

struct SynthesisCase
{
    const char* name;
    friend void PrintTo(const SynthesisCase& c, std::ostream* os) { *os << c.name; }
    Channel source;                  // distance or Z
    std::vector<uint16_t> amplitude; // empty: no amplitude channel
    std::vector<uint8_t> expected;
    // Empty by default, so a case may leave it out.
    std::vector<Channel> before = {}; // channels listed ahead of the source
};

class SynthesizedConfidence : public FrameConversion, public ::testing::WithParamInterface<SynthesisCase>
{
};

TEST_P(SynthesizedConfidence, LastPartHoldsOneBytePerPixel)
{
    const SynthesisCase& c = GetParam();
    std::vector<Channel> channels = c.before;
    channels.push_back(c.source);
    if (!c.amplitude.empty())
    {
        // The amplitude is a single row with as many pixels as the case lists, which may be fewer
        // than the source has.
        Channel amp = U16(AMP, static_cast<uint16_t>(c.amplitude.size()), 1, {});
        amp.bytes.resize(c.amplitude.size() * 2);
        std::memcpy(amp.bytes.data(), c.amplitude.data(), amp.bytes.size());
        channels.push_back(amp);
    }
    ASSERT_TRUE(Convert(channels));
    // Wraps around if there are no parts, but the assertion on the next line stops the test before
    // it is used as an index.
    const uint32_t last = out.part_count - 1;
    ASSERT_EQ(out.part_count, channels.size() + 1);
    EXPECT_EQ(out.pixel_formats[last], 0x010800C6u);
    EXPECT_EQ(out.data_types[last], GenTL::PART_DATATYPE_CONFIDENCE_MAP);
    EXPECT_EQ(out.purpose_ids[last], 6u);
    // The size follows the range channel used as the source: 3 pixels in the DistanceRatherThanZ
    // case, although a Z channel with 2 pixels comes first.
    EXPECT_EQ(out.widths[last], c.source.width);
    EXPECT_EQ(out.heights[last], c.source.height);
    ASSERT_EQ(out.data_sizes[last], c.expected.size());
    EXPECT_EQ(std::vector<uint8_t>(Part(last), Part(last) + c.expected.size()), c.expected);
}

// A distance up to 9 is its own confidence, and a Z code counts up from -32768, so -32759 gives 9.
// Saturation gives 2 whatever the amplitude. Other pixels get 30 + amplitude / 292 in whole
// numbers: 291 gives 30, 292 gives 31, 65535 gives 30 + 224 = 254. Without a usable amplitude they
// get 255.
INSTANTIATE_TEST_SUITE_P(
    Rules, SynthesizedConfidence,
    ::testing::Values(
        SynthesisCase{"DistanceCodesSaturationAndAmplitude",
                      U16(DIST, 7, 1, Bytes<uint16_t>({0, 9, 10, 0xFFFF, 0xFFFE, 3000, 3000})),
                      {65535, 65535, 0, 65535, 65535, 291, 292},
                      {0, 9, 30, 2, 254, 30, 31}},
        SynthesisCase{
            "DistanceWithoutAmplitude", U16(DIST, 4, 1, Bytes<uint16_t>({1, 0xFFFF, 10, 5000})), {}, {1, 2, 255, 255}},
        SynthesisCase{"ZCodesSaturationAndAmplitude",
                      S16(Z, 6, 1, Bytes<int16_t>({-32768, -32759, -32758, 32767, 0, -100})),
                      {0, 0, 584, 0, 65535, 0},
                      {0, 9, 32, 2, 254, 30}},
        SynthesisCase{"ZWithoutAmplitude", S16(Z, 3, 1, Bytes<int16_t>({-32760, 32767, 5})), {}, {8, 2, 255}},
        // Fewer amplitude pixels than distance pixels: the amplitude is not read at all.
        SynthesisCase{
            "ShortAmplitudeIsIgnored", U16(DIST, 3, 1, Bytes<uint16_t>({5, 100, 100})), {65535, 65535}, {5, 255, 255}},
        // The distance is the source wherever the frame has one, also behind a Z channel
        // (whose confidence would be 0 and 1, two pixels).
        SynthesisCase{"DistanceRatherThanZ",
                      U16(DIST, 3, 1, Bytes<uint16_t>({1, 0xFFFF, 10})),
                      {584, 584, 584},
                      {1, 2, 32},
                      {S16(Z, 2, 1, Bytes<int16_t>({-32768, -32767}))}}),
    [](const ::testing::TestParamInfo<SynthesisCase>& info) { return std::string(info.param.name); });

TEST_F(FrameConversion, NoConfidenceIsSynthesizedBesideAConfidenceChannelOrWithoutRange)
{
    // A confidence channel sent by the camera suppresses the synthesis, so two channels stay two
    // parts. The amplitude below has no distance or Z beside it, which also leaves nothing to
    // synthesize from.
    ASSERT_TRUE(Convert({U16(DIST, 2, 1, Bytes<uint16_t>({1, 2})), Channel{CONF, 2, 1, 17, {1, 2}}}));
    EXPECT_EQ(out.part_count, 2u);
    ASSERT_TRUE(Convert({U16(AMP, 2, 1, Bytes<uint16_t>({1, 2}))}));
    EXPECT_EQ(out.part_count, 1u);
    EXPECT_FALSE(out.MultiPart());
}

// ---- Layout ----

TEST_F(FrameConversion, DistanceAndAmplitudeGiveThreePartsAndTheImageTrailer)
{
    ASSERT_TRUE(Convert({U16(DIST, 4, 2, Filled<uint16_t>(8, 1000)), U16(AMP, 4, 2, Filled<uint16_t>(8, 2920))}));
    EXPECT_EQ(out.frame_id, 7u);
    EXPECT_TRUE(out.MultiPart());
    ASSERT_EQ(out.part_count, 3u);
    EXPECT_EQ(out.data_sizes, (std::vector<uint64_t>{16, 16, 8}));
    EXPECT_EQ(Offset(0), 0u);
    EXPECT_EQ(Offset(1), 16u);
    EXPECT_EQ(Offset(2), 32u);
    EXPECT_EQ(out.pixel_formats, (std::vector<uint64_t>{0x01100118, 0x01100118, 0x010800C6}));
    EXPECT_EQ(out.data_types, (std::vector<int32_t>{5, 1, 9}));
    EXPECT_EQ(out.purpose_ids, (std::vector<uint32_t>{4, 5, 6}));
    // The amplitude of 2920 gives 30 + 2920 / 292 = 40.
    EXPECT_EQ(Part(2)[0], 40);
    // The trailer follows the parts directly: a 4-byte id at 16 + 16 + 8 = 40, then the 4-byte
    // length of the data before it, also 40. The filled size of 48 includes both.
    EXPECT_EQ(U32At(base + 40), 0xDEADBEEFu);
    EXPECT_EQ(U32At(base + 44), 40u);
    EXPECT_TRUE(out.chunk_present);
    EXPECT_EQ(out.transfer.size_filled, 48u);
    EXPECT_EQ(out.transfer.data_size, 48u);
    EXPECT_TRUE(out.transfer.is_complete);
    EXPECT_FALSE(out.transfer.data_overflow);
    EXPECT_EQ(out.chunk_area_end, 48u);
}

TEST_F(FrameConversion, XyzFramesAreTriplanarAndEndInTheZChunk)
{
    const std::vector<uint8_t> s = Bytes<int16_t>({1, 2});
    ASSERT_TRUE(Convert({U16(DIST, 2, 1, Bytes<uint16_t>({100, 200})), S16(X, 2, 1, s), S16(Y, 2, 1, s),
                         S16(Z, 2, 1, s), U16(AMP, 2, 1, Bytes<uint16_t>({1, 2}))}));
    EXPECT_TRUE(out.xyz);
    // With X, Y and Z all present the distance part changes to type 7 as well, not just the three
    // coordinates.
    EXPECT_EQ(out.data_types, (std::vector<int32_t>{7, 7, 7, 7, 1, 9}));
    EXPECT_EQ(out.pixel_formats[1], 0x012000BDu);
    EXPECT_EQ(out.pixel_formats[2], 0x012000BEu);
    EXPECT_EQ(out.pixel_formats[3], 0x012000BFu);
    // Two pixels each: distance 4 bytes, X, Y and Z 8 bytes each as floats, amplitude 4,
    // confidence 2, together 34. The 68 bytes added below are the image trailer (8) and the Z
    // chunk (60).
    const uint64_t parts = 4 + 8 + 8 + 8 + 4 + 2;
    EXPECT_EQ(out.transfer.size_filled, parts + 68);
    EXPECT_EQ(U32At(base + parts), 0xDEADBEEFu);
    EXPECT_EQ(U32At(base + parts + 4), parts);
    // Within the chunk, three floats of 1.0 start at byte 4 and nine zeros at byte 16. They end at
    // 52, where the id stands, and the length 52 follows it. Unlike a header, id and length come
    // after the data.
    const uint8_t* z_chunk = base + parts + 8;
    EXPECT_EQ(FloatBits(z_chunk + 4, 3), std::vector<uint32_t>(3, Bits(1.0f)));
    EXPECT_EQ(FloatBits(z_chunk + 16, 9), std::vector<uint32_t>(9, 0));
    EXPECT_EQ(U32At(z_chunk + 52), 0xF000BAAAu);
    EXPECT_EQ(U32At(z_chunk + 56), 52u);

    // Without any one of X, Y and Z the range parts are plain 3D images.
    const Channel coordinates[] = {S16(X, 2, 1, s), S16(Y, 2, 1, s), S16(Z, 2, 1, s)};
    for (size_t missing = 0; missing < 3; ++missing)
    {
        // The distance stays in, so each round has four parts: distance, two coordinates and the
        // synthesized confidence.
        std::vector<Channel> channels{U16(DIST, 2, 1, Bytes<uint16_t>({100, 200}))};
        for (size_t i = 0; i < 3; ++i)
            if (i != missing)
                channels.push_back(coordinates[i]);
        ASSERT_TRUE(Convert(channels));
        EXPECT_FALSE(out.xyz) << "without channel " << coordinates[missing].id;
        EXPECT_EQ(out.data_types, (std::vector<int32_t>{5, 5, 5, 9})) << "without channel " << coordinates[missing].id;
    }
}

// Distance 4 x 2 (16 bytes), amplitude 4 x 4 (32), synthesized confidence (8), image
// trailer (8): every capacity around each boundary.
struct CapacityCase
{
    friend void PrintTo(const CapacityCase& c, std::ostream* os) { *os << "capacity " << c.capacity; }
    uint64_t capacity;
    std::vector<uint64_t> sizes;
    std::vector<uint64_t> offsets;
    bool trailer;
    // Bytes used by the parts that fit plus the trailer, if there is one; it can be less than the
    // capacity.
    uint64_t filled;
};

class TooSmallBuffer : public FrameConversion, public ::testing::WithParamInterface<CapacityCase>
{
};

TEST_P(TooSmallBuffer, LeavesOutWhatDoesNotFitAndSaysSo)
{
    const CapacityCase& c = GetParam();
    // The amplitude has more pixels than the distance, which is allowed. The confidence still has
    // one byte for each of the 8 distance pixels.
    ASSERT_TRUE(
        Convert({U16(DIST, 4, 2, Filled<uint16_t>(8, 500)), U16(AMP, 4, 4, Filled<uint16_t>(16, 0))}, c.capacity));
    EXPECT_EQ(out.data_sizes, c.sizes);
    std::vector<uint64_t> offsets;
    for (uint32_t i = 0; i < out.part_count; ++i)
        offsets.push_back(Offset(i));
    EXPECT_EQ(offsets, c.offsets);
    EXPECT_EQ(out.chunk_present, c.trailer);
    EXPECT_EQ(out.transfer.size_filled, c.filled);
    // 16 + 32 + 8 + 8 = 64. Below that something is left out, and a missing trailer alone is
    // enough to set the overflow flag and clear completeness.
    const bool everything = c.filled == 64;
    EXPECT_EQ(out.transfer.data_overflow, !everything);
    EXPECT_EQ(out.transfer.is_complete, everything);
    if (c.trailer)
    {
        // The trailer ends the filled area and its length counts the delivered parts only. At
        // capacity 32 these are 16 + 8 = 24 bytes, so the id is at 24 and the length, 24, at 28.
        EXPECT_EQ(U32At(base + c.filled - 8), 0xDEADBEEFu);
        EXPECT_EQ(U32At(base + c.filled - 4), c.filled - 8);
    }
}

// Each item is tried on its own against the space left. At capacity 8 neither copied channel fits,
// yet the confidence does and lands at offset 0. At 48 the distance and amplitude use up
// everything, so the confidence is dropped and stands empty at the end.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, TooSmallBuffer,
    ::testing::Values(
        CapacityCase{0, {0, 0, 0}, {0, 0, 0}, false, 0}, CapacityCase{7, {0, 0, 0}, {0, 0, 0}, false, 0},
        CapacityCase{8, {0, 0, 8}, {0, 0, 0}, false, 8}, CapacityCase{15, {0, 0, 8}, {0, 0, 0}, false, 8},
        CapacityCase{16, {16, 0, 0}, {0, 16, 16}, false, 16}, CapacityCase{23, {16, 0, 0}, {0, 16, 16}, false, 16},
        CapacityCase{24, {16, 0, 8}, {0, 16, 16}, false, 24},
        // The second part does not fit; the later ones follow part 0 directly.
        CapacityCase{32, {16, 0, 8}, {0, 16, 16}, true, 32}, CapacityCase{48, {16, 32, 0}, {0, 16, 48}, false, 48},
        CapacityCase{55, {16, 32, 0}, {0, 16, 48}, false, 48}, CapacityCase{56, {16, 32, 8}, {0, 16, 48}, false, 56},
        CapacityCase{63, {16, 32, 8}, {0, 16, 48}, false, 56}, CapacityCase{64, {16, 32, 8}, {0, 16, 48}, true, 64}),
    [](const ::testing::TestParamInfo<CapacityCase>& info) {
        return "Capacity" + std::to_string(info.param.capacity);
    });

// Z 2 x 1 (8 bytes), confidence (2), image trailer (8), Z chunk (60). A buffer of exactly
// the payload size, which is what the camera's payload size asks for, ends in the Z chunk.
TEST_F(FrameConversion, ZChunkFillsTheBufferExactlyOrIsLeftOutAfterTheImageTrailer)
{
    const std::vector<Channel> z{S16(Z, 2, 1, Bytes<int16_t>({1, 2}))};
    // 18 bytes are the parts and image trailer (8 + 2 + 8), and 60 the Z chunk.
    ASSERT_TRUE(Convert(z, 18 + 60));
    EXPECT_EQ(out.transfer.size_filled, 78u);
    EXPECT_TRUE(out.transfer.is_complete);
    EXPECT_FALSE(out.transfer.data_overflow);
    EXPECT_EQ(out.chunk_area_end, 78u);
    EXPECT_EQ(U32At(base + 78 - 8), 0xF000BAAAu);

    // One byte short drops the whole Z chunk. The image trailer stays, so chunk data is still
    // reported as present, and the chunk area ends at 18 with the overflow flag set.
    ASSERT_TRUE(Convert(z, 18 + 59));
    EXPECT_TRUE(out.chunk_present);
    EXPECT_EQ(out.transfer.size_filled, 18u);
    EXPECT_TRUE(out.transfer.data_overflow);
    EXPECT_EQ(out.chunk_area_end, 18u);
}

// ---- Untrusted channels ----

struct MalformedCase
{
    const char* name;
    friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
    std::vector<Channel> channels;
    // Expected size of every part, including the synthesized confidence where the channel is a
    // range source.
    std::vector<uint64_t> sizes;
};

class MalformedChannel : public FrameConversion, public ::testing::WithParamInterface<MalformedCase>
{
};

TEST_P(MalformedChannel, IsDeliveredAsAnEmptyPartNeverReadPastItsData)
{
    const MalformedCase& c = GetParam();
    ASSERT_TRUE(Convert(c.channels));
    EXPECT_EQ(out.data_sizes, c.sizes);
    // Bad input and lack of room are told apart: here the frame is incomplete but has not
    // overflowed. The image trailer is still written after the empty parts.
    EXPECT_FALSE(out.transfer.is_complete);
    EXPECT_FALSE(out.transfer.data_overflow);
    EXPECT_TRUE(out.chunk_present);
}

// Works on a copy and leaves the sample bytes in place, so the flag is the one difference from a
// well-formed channel.
Channel NullData(Channel c)
{
    c.null_data = true;
    return c;
}

// Copied channels keep what data they have: 4 of 8 distance samples give 8 bytes. Channels that
// need converting become empty as a whole: X with 7 of 8 samples gives 0. A distance or Z that
// cannot be used also leaves the confidence empty, hence the second 0 in those cases.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MalformedChannel,
    ::testing::Values(
        // The distance is copied as its length says, but cannot feed the synthesis.
        MalformedCase{"ShortDistance", {U16(DIST, 4, 2, Filled<uint16_t>(4, 500))}, {8, 0}},
        MalformedCase{"ShortX", {S16(X, 4, 2, Filled<int16_t>(7, 1))}, {0}},
        MalformedCase{"NullDataWithLength", {NullData(U16(AMP, 2, 2, Filled<uint16_t>(4, 1)))}, {0}},
        MalformedCase{"NullZ", {NullData(S16(Z, 2, 1, Bytes<int16_t>({1, 2})))}, {0, 0}},
        // 65535 x 65535 x 4 bytes would wrap 32 bits; the data holds 8 bytes.
        MalformedCase{"HugeDimensions", {S16(Y, 65535, 65535, Filled<int16_t>(4, 1))}, {0}},
        MalformedCase{"ColourLengthNotMultipleOf3", {Channel{COLOR, 2, 1, TZA_DataFormatYuv444, {1, 2, 3, 4, 5}}}, {0}},
        MalformedCase{
            "CoordinateFormatWithoutRule", {Channel{X, 2, 1, TZA_DataFormatRgb565, Filled<uint16_t>(2, 1)}}, {0}}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// ---- Clean-up ----

TEST_F(FrameConversion, CleanUpDropsUnknownAndEmptyChannelsAndKeepsTheOrder)
{
    const std::vector<uint8_t> two = Bytes<uint16_t>({1, 2});
    // Ids 0x40 and 0x2000 are unknown, and the 0 x 0 amplitude is empty, so these three go. The 0
    // x 5 raw channel stays because one of its dimensions is not zero.
    ASSERT_TRUE(Convert({Channel{0x40, 2, 1, 18, two}, U16(AMP, 0, 0, {}), U16(AMP, 2, 1, two),
                         Channel{0x2000, 2, 1, 18, two}, U16(RAW, 0, 5, {}), U16(FLAGS, 2, 1, two)}));
    ASSERT_EQ(out.part_count, 3u);
    EXPECT_EQ(out.purpose_ids, (std::vector<uint32_t>{5, 0, 6}));
    EXPECT_EQ(out.widths, (std::vector<uint64_t>{2, 0, 2}));
    EXPECT_EQ(out.heights, (std::vector<uint64_t>{1, 5, 1}));
}

TEST_F(FrameConversion, FrameWithoutUsableChannelsIsNotConverted)
{
    // Both channels are dropped, one for its id and one for its size, so clean-up reports that
    // nothing is left and ConvertFrame is not called.
    EXPECT_FALSE(Convert({Channel{0x40, 2, 1, 18, Bytes<uint16_t>({1, 2})}, U16(DIST, 0, 0, {})}));
    EXPECT_FALSE(Convert({}));
}

struct ColourOrderCase
{
    const char* name;
    friend void PrintTo(const ColourOrderCase& c, std::ostream* os) { *os << c.name; }
    // lens index and flag bit 0 of colour channels (amplitude where lens is 9x: lens - 90)
    std::vector<std::pair<int, int>> channels;
    // {1, 0} means that the second channel sent is converted first.
    std::vector<size_t> expected; // original positions in the converted order
};

class ColourOrder : public FrameConversion, public ::testing::WithParamInterface<ColourOrderCase>
{
};

TEST_P(ColourOrder, PrimaryImageOfEachLensComesFirst)
{
    const ColourOrderCase& c = GetParam();
    std::vector<Channel> channels;
    for (size_t i = 0; i < c.channels.size(); ++i)
    {
        // A value of 91 makes an amplitude channel on lens 1, a value of 2 a colour channel on
        // lens 2.
        const int lens = c.channels[i].first;
        // The width tells the original position.
        Channel ch{lens >= 90 ? AMP : COLOR, static_cast<uint16_t>(i + 1), 1, 82, Filled<uint16_t>(i + 1, 0)};
        ch.lens = static_cast<uint8_t>(lens >= 90 ? lens - 90 : lens);
        ch.flags = static_cast<uint32_t>(c.channels[i].second);
        channels.push_back(ch);
    }
    ASSERT_TRUE(Convert(channels));
    // There is no range channel in these frames, so no confidence part is added and each part's
    // width minus 1 leads back to one input channel.
    std::vector<size_t> order;
    for (uint32_t i = 0; i < out.part_count; ++i)
        order.push_back(out.widths[i] - 1);
    EXPECT_EQ(order, c.expected);
}

// Lenses are searched upwards from 1 until one has no channel of any kind. For each lens, a
// flagged colour channel trades places with the first colour channel of that lens. In the last
// case the lens 0 channel counts as that first one, so the flagged lens 1 channel moves ahead of
// it.
INSTANTIATE_TEST_SUITE_P(
    Lenses, ColourOrder,
    ::testing::Values(ColourOrderCase{"FlaggedSecondIsSwapped", {{1, 0}, {1, 1}}, {1, 0}},
                      ColourOrderCase{"FlaggedFirstStays", {{1, 1}, {1, 0}}, {0, 1}},
                      ColourOrderCase{"EachLensOnItsOwn", {{1, 0}, {1, 1}, {2, 0}, {2, 1}}, {1, 0, 3, 2}},
                      // Lens 2 is reached only because some channel has lens 1.
                      ColourOrderCase{"StopsAtTheFirstMissingLens", {{2, 0}, {2, 1}}, {0, 1}},
                      ColourOrderCase{"AnyChannelKeepsTheSearchGoing", {{91, 0}, {2, 0}, {2, 1}}, {0, 2, 1}},
                      ColourOrderCase{"LensZeroTakesPartForEveryLens", {{0, 0}, {1, 1}}, {1, 0}}),
    [](const ::testing::TestParamInfo<ColourOrderCase>& info) { return std::string(info.param.name); });

// ---- Tables ----

struct FormatRow
{
    uint32_t id;
    uint32_t format;
    // Zero stands for a combination that has no pixel format.
    uint64_t pfnc;
};

// X, Y and Z give the same value for every input format listed, in line with their delivery as
// floats. For the other channels the format code decides, and several codes can share one value.
TEST(FrameTables, PixelFormats)
{
    // clang-format off
    const FormatRow rows[] = {
        {X, 34, 0x012000BD},   {X, 52, 0x012000BD},   {Y, 34, 0x012000BE},   {Z, 18, 0x012000BF},
        {CONF, 17, 0x010800C6}, {CONF, 18, 0x011000C7}, {CONF, 52, 0x012000C8}, {CONF, 20, 0},
        {AMP, 17, 0x01080116},  {AMP, 18, 0x01100118},  {DIST, 130, 0x01100118}, {RAW, 146, 0x01100118},
        {AMP, 20, 0x0120011A},  {AMP, 34, 0x01100119},  {AMP, 98, 0x01100119},  {AMP, 114, 0x01100119},
        {AMP, 36, 0x0120011B},  {AMP, 52, 0x0120011C},  {AMP, 56, 0x0140011F},  {COLOR, 66, 0x02100035},
        {COLOR, 67, 0x02180014}, {COLOR, 82, 0x0210001F}, {COLOR, 83, 0x02180020}, {COLOR, 99, 0x02180020},
        {COLOR, 80, 0},         {FLAGS, 1, 0}};
    // clang-format on
    for (const FormatRow& r : rows)
        EXPECT_EQ(PixelFormatOf(r.id, r.format), r.pfnc) << "channel " << r.id << " format " << r.format;
}

TEST(FrameTables, DataTypesAndPurposes)
{
    struct Row
    {
        uint32_t id;
        uint32_t format;
        // Type expected when the frame lacks one of X, Y and Z; the next field is for frames with
        // all three. The two differ for distance, X, Y and Z alone.
        int32_t type_plain;
        int32_t type_xyz;
        uint32_t purpose;
    };
    // Colour in format 80, which has no pixel format in the table above, gets type 10 instead of
    // 1. Id 64 is the 0x40 that clean-up drops from frames; the lookups still answer for it.
    const Row rows[] = {{DIST, 18, 5, 7, 4}, {X, 34, 5, 7, 4},     {Y, 34, 5, 7, 4},       {Z, 34, 5, 7, 4},
                        {AMP, 18, 1, 1, 5},  {COLOR, 83, 1, 1, 1}, {COLOR, 80, 10, 10, 1}, {CONF, 17, 9, 9, 6},
                        {64, 18, 9, 9, 0},   {FLAGS, 18, 9, 9, 6}, {RAW, 18, 0, 0, 0}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(DataTypeOf(r.id, r.format, false), r.type_plain) << "channel " << r.id;
        EXPECT_EQ(DataTypeOf(r.id, r.format, true), r.type_xyz) << "channel " << r.id;
        EXPECT_EQ(PurposeIdOf(r.id), r.purpose) << "channel " << r.id;
    }
}

// ---- Malformed frames of the simulated library ----

TEST_F(FrameConversion, SimulatedMalformationsConvertWithinEveryBufferSize)
{
    TZA_Handle live = nullptr;
    // The simulator is configured before the camera is opened; the malformations are then changed
    // on the open handle.
    ASSERT_EQ(TzaSimConfigure("bus=usb,type=0x0302,delay=0,unpaced=1,mode=20", ""), TZA_StatusOk);
    TZA_Config config;
    TZAinitConfig(&config);
    ASSERT_EQ(TZAopen(&config, &live), TZA_StatusOk);
    // Each malformation by itself, then a mask with several bits set at once.
    const uint32_t masks[] = {TzaSimMalformShortData,        TzaSimMalformZeroSizedChannel,
                              TzaSimMalformUnknownChannelId, TzaSimMalformManyChannels,
                              TzaSimMalformColorLength,      TzaSimMalformEmptyFrame,
                              TzaSimMalformOpenChannels,     0x17F};
    // The capacities run from no room at all to 8 MiB, so the same malformation meets both the
    // overflow paths and a roomy buffer.
    for (uint32_t mask : masks)
        for (uint64_t capacity : {uint64_t(0), uint64_t(100), uint64_t(80000), uint64_t(8 << 20)})
        {
            // Set again ahead of every fetch, so that each frame is produced under the mask of its
            // own round.
            ASSERT_EQ(TzaSimSetMalformations(0, mask), TZA_StatusOk);
            TZA_Frame* frame = nullptr;
            ASSERT_EQ(TZAgetFrame(live, &frame, 2000), TZA_StatusOk);
            std::unique_ptr<uint8_t[]> mem(new uint8_t[capacity + 1]);
            // Clean-up may refuse a frame only if the mask contains the empty-frame bit; a refusal
            // under any other mask fails in the else branch.
            if (CleanUpChannels(*frame))
            {
                FrameDescription_ d;
                ConvertFrame(*frame, mem.get(), capacity, d);
                EXPECT_LE(d.transfer.size_filled, capacity);
                // Empty parts are checked too: with capacity 0 each base has to be the start of
                // the buffer. The offset is unsigned, so a base before the buffer turns into a
                // huge number and fails as well.
                for (uint32_t i = 0; i < d.part_count; ++i)
                    EXPECT_LE(static_cast<uint64_t>(d.data_bases[i] - mem.get()) + d.data_sizes[i], capacity);
            }
            else
                EXPECT_EQ(mask & TzaSimMalformEmptyFrame, TzaSimMalformEmptyFrame);
            EXPECT_EQ(TZAfreeFrame(&frame), TZA_StatusOk);
        }
    TZAclose(&live);
}

} // namespace

namespace
{
TEST_F(FrameConversion, ChannelsInFormatsNoCameraModelSendsAreConvertedOrPassedThrough)
{
    TZA_Handle live = nullptr;
    ASSERT_EQ(TzaSimConfigure("bus=usb,type=0x0101,delay=0,unpaced=1,mode=13", ""), TZA_StatusOk);
    TZA_Config config;
    TZAinitConfig(&config);
    ASSERT_EQ(TZAopen(&config, &live), TZA_StatusOk);
    ASSERT_EQ(TzaSimSetMalformations(0, TzaSimMalformOpenChannels), TZA_StatusOk);
    TZA_Frame* frame = nullptr;
    ASSERT_EQ(TZAgetFrame(live, &frame, 2000), TZA_StatusOk);
    // The parts expected below add up to 1472 bytes, so lack of room plays no role here.
    std::vector<uint8_t> mem(1 << 16);
    ASSERT_TRUE(CleanUpChannels(*frame));
    FrameDescription_ d;
    ConvertFrame(*frame, mem.data(), mem.size(), d);
    // Distance, X, Y, Z, confidence twice, colour on lens 3; a confidence channel exists.
    ASSERT_EQ(d.part_count, 7u);
    // The two confidence channels have different formats and keep them: they are copied as sent,
    // while X, Y and Z take their float formats.
    EXPECT_EQ(d.pixel_formats, (std::vector<uint64_t>{0x01100118, 0x012000BD, 0x012000BE, 0x012000BF, 0x011000C7,
                                                      0x012000C8, 0x02180020}));
    // All sizes fit 64 pixels: 2 bytes each for the distance, 4 for the float coordinates, 2 and 4
    // for the two confidence channels and 3 for the colour.
    EXPECT_EQ(d.data_sizes, (std::vector<uint64_t>{128, 256, 256, 256, 128, 256, 192}));
    // X, Y and Z are all in the frame, so the coordinates are planes of one 3D image, not separate
    // range images.
    EXPECT_EQ(d.data_types[1], GenTL::PART_DATATYPE_3D_PLANE_TRIPLANAR);
    EXPECT_TRUE(d.transfer.is_complete);
    EXPECT_EQ(TZAfreeFrame(&frame), TZA_StatusOk);
    TZAclose(&live);
}
} // namespace
