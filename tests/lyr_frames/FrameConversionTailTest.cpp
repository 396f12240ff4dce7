// The vectorised conversion loops over every pixel count from 1 to 100 and larger frames:
// whole vectors followed by every tail length, with the boundary samples (pixel codes,
// saturation, the limits of each type) at every lane position. Each part is checked
// against the conversion rules worked out here pixel by pixel, in every build of the
// sample loops the processor can run.

#include "FrameConversion.h"
#include "SampleLoopBuilds.h"
#include "ScriptedFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

namespace GenTLCore
{
namespace Lyr
{
void PrintTo(SampleLoopBuild build, std::ostream* os)
{
    *os << SampleLoopBuildName(build);
}
} // namespace Lyr
} // namespace GenTLCore

using namespace GenTLCore::Lyr;
using namespace LyrFramesTest;

namespace
{
struct FrameSize
{
    uint16_t width;
    uint16_t height;
    uint32_t Pixels() const { return uint32_t(width) * height; }
};

// Every count up to 100 (every tail after up to three vectors of 32 pixels) in one row, a
// frame over several of the 2048-pixel blocks the baseline build works in, and one larger
// than any second-level cache, which the AVX2 build converts in a single pass.
std::vector<FrameSize> FrameSizes()
{
    std::vector<FrameSize> sizes;
    for (uint16_t n = 1; n <= 100; ++n)
        sizes.push_back({n, 1});
    sizes.push_back({2 * 2048 + 35, 1});
    sizes.push_back({1021, 509});
    return sizes;
}

// Room for every part and trailer of the largest layout: X, Y and Z floats, amplitude and
// confidence, 15 bytes a pixel.
uint64_t Capacity(uint32_t pixels)
{
    return 16 * uint64_t(pixels) + 1024;
}

// Boundary samples spread over the lanes (the stride is prime to every vector width),
// the other pixels from a fixed pseudo-random sequence over the whole 16-bit range.
std::vector<uint16_t> Samples(uint32_t n, std::initializer_list<uint16_t> boundaries, uint32_t seed)
{
    const std::vector<uint16_t> special(boundaries);
    std::vector<uint16_t> out(n);
    uint32_t state = seed;
    for (uint32_t i = 0; i < n; ++i)
    {
        state = state * 1103515245u + 12345u;
        out[i] = i % 3 == 0 ? special[(i / 3) % special.size()] : static_cast<uint16_t>(state >> 16);
    }
    return out;
}

std::vector<uint8_t> AsBytes(const std::vector<uint16_t>& samples, size_t extra_bytes = 0)
{
    std::vector<uint8_t> out(samples.size() * 2 + extra_bytes, 0x5A);
    std::memcpy(out.data(), samples.data(), samples.size() * 2);
    return out;
}

uint8_t MeasuredConfidence(uint16_t a, bool with_amplitude)
{
    return with_amplitude ? static_cast<uint8_t>(30 + a / 292) : 255;
}

uint8_t DistanceConfidence(uint16_t d, uint16_t a, bool with_amplitude)
{
    if (d <= 9)
        return static_cast<uint8_t>(d);
    if (d == 0xFFFF)
        return 2;
    return MeasuredConfidence(a, with_amplitude);
}

uint8_t ZConfidence(int16_t z, uint16_t a, bool with_amplitude)
{
    if (z < -32758)
        return static_cast<uint8_t>(z + 32768);
    if (z == 32767)
        return 2;
    return MeasuredConfidence(a, with_amplitude);
}

std::vector<uint8_t> ZFloats(const std::vector<uint16_t>& samples)
{
    std::vector<uint8_t> out(samples.size() * 4);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const int16_t z = static_cast<int16_t>(samples[i]);
        const float f = (z < -32758 || z == 32767) ? std::nanf("") : static_cast<float>(z);
        std::memcpy(&out[4 * i], &f, 4);
    }
    return out;
}

std::vector<uint8_t> SignedFloats(const std::vector<uint16_t>& samples)
{
    std::vector<uint8_t> out(samples.size() * 4);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const float f = static_cast<float>(static_cast<int16_t>(samples[i]));
        std::memcpy(&out[4 * i], &f, 4);
    }
    return out;
}

std::vector<uint8_t> SwappedColour(const std::vector<uint8_t>& yuv)
{
    std::vector<uint8_t> out(yuv);
    for (size_t p = 0; p + 2 < out.size(); p += 3)
        std::swap(out[p], out[p + 1]);
    return out;
}

enum class Layout
{
    DistanceAmplitude,       // copies and confidence in one pass
    DistanceLongerThanImage, // data beyond the pixels, amplitude with more pixels
    DistanceAlone,
    DistanceAmplitudeNoRoomForConfidence,
    DistanceAmplitudeColour, // the colour camera's frame
    XyzAmplitude
};

struct TailCase
{
    const char* name;
    friend void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }
    Layout layout;
};

// Test names cannot hold the builds' own names.
std::string BuildTestName(SampleLoopBuild build)
{
    switch (build)
    {
    case SampleLoopBuild::Baseline: return "Baseline";
    case SampleLoopBuild::X86_64_V2: return "X86_64_V2";
    case SampleLoopBuild::Avx2: return "Avx2";
    }
    return "Unknown";
}

class ConversionTails : public ScriptedCamera,
                        public ::testing::WithParamInterface<std::tuple<TailCase, SampleLoopBuild>>
{
protected:
    void SetUp() override
    {
        ScriptedCamera::SetUp();
        UseSampleLoopBuild(std::get<1>(GetParam()));
        ASSERT_EQ(CurrentSampleLoopBuild(), std::get<1>(GetParam()));
    }
    void TearDown() override
    {
        UseSampleLoopBuild(SampleLoopBuildsOfThisProcessor().back());
        ScriptedCamera::TearDown();
    }
    // Converts into exactly `capacity` bytes, so that a write past them is caught by
    // AddressSanitizer and by the guard byte.
    void Convert(const std::vector<Channel>& channels, uint64_t capacity)
    {
        TZA_Frame* frame = Fetch(channels);
        ASSERT_NE(frame, nullptr);
        memory.reset(new uint8_t[capacity + 1]);
        std::memset(memory.get(), 0xA5, capacity + 1);
        ASSERT_TRUE(CleanUpChannels(*frame));
        ConvertFrame(*frame, memory.get(), capacity, out);
        EXPECT_EQ(memory[capacity], 0xA5) << "written past the buffer";
        EXPECT_EQ(TZAfreeFrame(&frame), TZA_StatusOk);
    }
    std::vector<uint8_t> PartBytes(uint32_t i) const
    {
        return std::vector<uint8_t>(out.data_bases.at(i), out.data_bases.at(i) + out.data_sizes.at(i));
    }

    std::unique_ptr<uint8_t[]> memory;
    FrameDescription_ out;
};

TEST_P(ConversionTails, EveryPixelCountConvertsLikeThePixelRules)
{
    const Layout layout = std::get<0>(GetParam()).layout;
    for (const FrameSize size : FrameSizes())
    {
        const uint32_t n = size.Pixels();
        SCOPED_TRACE("pixels: " + std::to_string(size.width) + " x " + std::to_string(size.height));
        const uint16_t w = size.width;
        const uint16_t h = size.height;
        // Five more pixels a row: an amplitude channel larger than the range channel.
        const bool longer = layout == Layout::DistanceLongerThanImage;
        const uint16_t amp_width = longer ? static_cast<uint16_t>(w + 5) : w;
        const std::vector<uint16_t> amp =
            Samples(uint32_t(amp_width) * h, {0, 291, 292, 583, 584, 65535, 65243, 1}, 77 + n);
        std::vector<uint8_t> expected_confidence(n);
        std::vector<Channel> channels;
        if (layout == Layout::XyzAmplitude)
        {
            const std::vector<uint16_t> x = Samples(n, {0x8000, 0x7FFF, 0xFFFF, 0}, 5 + n);
            const std::vector<uint16_t> z = Samples(
                n, {0x8000, 0x8001, 0x8009, 0x800A, 0x800B, 0x7FFF, 0x7FFE, 0, 0xFFFF, 0x807F, 0x8080, 0x7F80}, 11 + n);
            channels = {S16(TZA_ChannelIdX, w, h, AsBytes(x)), S16(TZA_ChannelIdY, w, h, AsBytes(x)),
                        S16(TZA_ChannelIdZ, w, h, AsBytes(z)), U16(TZA_ChannelIdAmplitude, w, h, AsBytes(amp))};
            Convert(channels, Capacity(n));
            ASSERT_EQ(out.part_count, 5u);
            EXPECT_EQ(PartBytes(0), SignedFloats(x));
            EXPECT_EQ(PartBytes(1), SignedFloats(x));
            EXPECT_EQ(PartBytes(2), ZFloats(z));
            EXPECT_EQ(PartBytes(3), AsBytes(amp));
            for (uint32_t i = 0; i < n; ++i)
                expected_confidence[i] = ZConfidence(static_cast<int16_t>(z[i]), amp[i], true);
            EXPECT_EQ(PartBytes(4), expected_confidence);
            EXPECT_TRUE(out.transfer.is_complete);
            continue;
        }

        const std::vector<uint16_t> d =
            Samples(n, {0, 1, 8, 9, 10, 11, 0xFFFF, 0xFFFE, 127, 128, 255, 256, 0x7FFF, 0x8000, 0xFF80}, 3 + n);
        const bool with_amplitude = layout != Layout::DistanceAlone;
        channels.push_back(U16(TZA_ChannelIdDistance, w, h, AsBytes(d, longer ? 7 : 0)));
        if (with_amplitude)
            channels.push_back(U16(TZA_ChannelIdAmplitude, amp_width, h, AsBytes(amp)));
        std::vector<uint8_t> colour;
        if (layout == Layout::DistanceAmplitudeColour)
        {
            colour.resize(3 * size_t(n));
            uint32_t state = 19 + n;
            for (uint8_t& byte : colour)
            {
                state = state * 1103515245u + 12345u;
                byte = static_cast<uint8_t>(state >> 16);
            }
            Channel c{TZA_ChannelIdColor, w, h, TZA_DataFormatYuv444, colour, 2, 1};
            channels.push_back(c);
        }
        for (uint32_t i = 0; i < n; ++i)
            expected_confidence[i] = DistanceConfidence(d[i], amp[i], with_amplitude);

        const bool no_room = layout == Layout::DistanceAmplitudeNoRoomForConfidence;
        const uint64_t copies = channels[0].bytes.size() + (with_amplitude ? channels[1].bytes.size() : 0);
        Convert(channels, no_room ? copies + n - 1 : Capacity(n));
        const uint32_t confidence_part = static_cast<uint32_t>(channels.size());
        ASSERT_EQ(out.part_count, confidence_part + 1);
        EXPECT_EQ(PartBytes(0), channels[0].bytes);
        if (with_amplitude)
        {
            EXPECT_EQ(PartBytes(1), channels[1].bytes);
        }
        if (!colour.empty())
        {
            EXPECT_EQ(PartBytes(2), SwappedColour(colour));
        }
        if (no_room)
        {
            EXPECT_EQ(out.data_sizes[confidence_part], 0u);
            EXPECT_TRUE(out.transfer.data_overflow);
            EXPECT_FALSE(out.transfer.is_complete);
        }
        else
        {
            EXPECT_EQ(PartBytes(confidence_part), expected_confidence);
            EXPECT_TRUE(out.transfer.is_complete);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ConversionTails,
    ::testing::Combine(::testing::Values(TailCase{"DistanceAmplitude", Layout::DistanceAmplitude},
                                         TailCase{"DistanceLongerThanImage", Layout::DistanceLongerThanImage},
                                         TailCase{"DistanceAlone", Layout::DistanceAlone},
                                         TailCase{"DistanceAmplitudeNoRoomForConfidence",
                                                  Layout::DistanceAmplitudeNoRoomForConfidence},
                                         TailCase{"DistanceAmplitudeColour", Layout::DistanceAmplitudeColour},
                                         TailCase{"XyzAmplitude", Layout::XyzAmplitude}),
                       ::testing::ValuesIn(SampleLoopBuildsOfThisProcessor())),
    [](const ::testing::TestParamInfo<std::tuple<TailCase, SampleLoopBuild>>& info) {
        return std::string(std::get<0>(info.param).name) + BuildTestName(std::get<1>(info.param));
    });

} // namespace
