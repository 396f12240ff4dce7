/*
 * Builds containers with GenDCBuilder, overwrites single fields in the bytes, and checks what
 * GenDCParser makes of them. The parser distinguishes two kinds of trouble. A damaged descriptor
 * makes the whole result invalid and empty, while a part whose data lie outside the memory stays
 * in a valid result and is flagged. The parsed addresses point into the caller's buffers, so these
 * must outlive the result.
 */
#include "GenDCProtocolSupport.h"

#include "GenDCTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

using namespace GenTLCore;
using namespace GenDCTest;

namespace
{
constexpr uint32_t MONO8 = 0x01080001;

// A container in one region: an image (2D part), a point cloud (1D part) and chunk data,
// their data behind the descriptor, followed by a little spare room.
struct Container
{
    // The data offsets are first given as if the data began at 0, because the descriptor's size is
    // known only after the last append. They are then shifted by that size, before the bytes are
    // taken. The descriptor has 80 + 112 + 120 + 120 = 432 bytes, the data end at 588, and the 44
    // spare bytes make 632.
    Container()
    {
        GenDCBuilder builder;
        builder.AppendImage(0, 100, 1, 10, 10, 0, 0, MONO8);
        builder.AppendPointCloud(100, 40, 2, 40, MONO8);
        builder.AppendChunkData(140, 16);
        descriptor_size = builder.GetDescriptorSize();
        builder.ShiftDataOffsets(descriptor_size);
        bytes = builder.GetDescriptor();
        bytes.resize(descriptor_size + 156 + 44, 0);
    }
    // Both offsets are read from the bytes at each call, so they follow whatever a test has
    // patched before.
    size_t ComponentAt(size_t c) const { return ReadField(bytes, 56 + 8 * c, 8); }
    size_t PartAt(size_t c) const { return ReadField(bytes, ComponentAt(c) + 48, 8); }
    // The result refers to `bytes`, so resizing the vector afterwards would leave its addresses
    // dangling.
    GenDCContainerInfo_ Parse() const { return GenDCParser(MemoryRegion_(bytes.data(), bytes.size())).GetParsedInfo(); }

    Bytes bytes;
    uint64_t descriptor_size = 0;
};

// Writes `value` over the field at `field` of the header found by `at`.
std::function<void(Container&)> Patch(std::function<size_t(const Container&)> at, size_t field, size_t width,
                                      uint64_t value)
{
    // Captures by value because the parameters are gone when the function runs. The header is
    // located at that moment, in the container being spoiled.
    return [=](Container& c) { WriteField(c.bytes, at(c) + field, width, value); };
}

// The functions from here to CloudPart give Patch the start of a header. This one stands for the
// container header.
size_t Start(const Container&)
{
    return 0;
}
size_t Image(const Container& c)
{
    return c.ComponentAt(0);
}
size_t ImagePart(const Container& c)
{
    return c.PartAt(0);
}
size_t CloudPart(const Container& c)
{
    return c.PartAt(1);
}

// Copies the common 40 bytes of a component's part header into the last 40 bytes of the
// region and points the component there: its tail then lies beyond the region.
std::function<void(Container&)> MoveCommonPartHeaderToTheEnd(size_t component)
{
    // The 40 bytes fit into the 44 spare ones, so no part data are overwritten. The copied header
    // still states its full size of 56 or 64 bytes, which leaves the region end as the only thing
    // wrong.
    return [component](Container& c) {
        const size_t moved = c.bytes.size() - 40;
        // Has to come before the offset is rewritten: afterwards PartAt would return the new
        // place, and the copy would read from there.
        std::copy_n(c.bytes.begin() + c.PartAt(component), 40, c.bytes.begin() + moved);
        WriteField(c.bytes, c.ComponentAt(component) + 48, 8, moved);
    };
}

// The basis for the tests below: as the unpatched container parses, a failure there comes from the
// patch.
TEST(GenDCParserTest, TheUntouchedContainerIsValid)
{
    const Container c;
    const GenDCContainerInfo_ info = c.Parse();
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.descriptor_size, c.descriptor_size);
    ASSERT_EQ(info.components.size(), 3u);
    for (const GenDCComponentInfo_& component : info.components)
        for (const GenDCPartInfo_& part : component.parts)
            EXPECT_FALSE(part.out_of_bounds);
}

TEST(GenDCParserTest, MalformedDescriptorsGiveAnInvalidResult)
{
    struct Case
    {
        const char* what;
        std::function<void(Container&)> spoil;
    };
    // The limits are tested one step outside: 55 bytes for a 56-byte header, 47 for a 48-byte one,
    // part types 0x3FFF and 0x5000 around the range from 0x4000 to 0x4FFF. The wrapping offsets
    // are chosen so that adding the header size gives a small number: UINT64_MAX - 8 + 48 becomes
    // 39, which a plain comparison with the region size would accept.
    const Case cases[] = {
        {"empty region", [](Container& c) { c.bytes.clear(); }},
        {"region shorter than a container header", [](Container& c) { c.bytes.resize(55); }},
        {"region shorter than the descriptor", [](Container& c) { c.bytes.resize(c.descriptor_size - 1); }},
        {"bad signature", Patch(Start, 0, 1, 'X')},
        {"container type", Patch(Start, 8, 2, 0x1001)},
        {"component offsets beyond the region", Patch(Start, 52, 4, 0xFFFFFFFF)},
        {"component offset at the region end", [](Container& c) { WriteField(c.bytes, 56, 8, c.bytes.size()); }},
        {"component header crossing the region end",
         [](Container& c) { WriteField(c.bytes, 56, 8, c.bytes.size() - 47); }},
        {"component offset wrapping around", Patch(Start, 56, 8, UINT64_MAX - 8)},
        {"component type", Patch(Image, 0, 2, 0x2100)},
        {"part offsets beyond the region", Patch(Image, 46, 2, 0xFFFF)},
        {"part offset beyond the region", Patch(Image, 48, 8, 1u << 20)},
        {"part offset wrapping around", Patch(Image, 48, 8, UINT64_MAX - 30)},
        {"part type below the part range", Patch(ImagePart, 0, 2, 0x3FFF)},
        {"part type above the part range", Patch(ImagePart, 0, 2, 0x5000)},
        {"2D header too short for its tail", Patch(ImagePart, 4, 4, 55)},
        {"1D header too short for its tail", Patch(CloudPart, 4, 4, 63)},
        {"1D tail crossing the region end", MoveCommonPartHeaderToTheEnd(1)},
        {"2D tail crossing the region end", MoveCommonPartHeaderToTheEnd(0)},
    };
    for (const Case& k : cases)
    {
        Container c;
        k.spoil(c);
        // An emptied vector may still return an address, so null is passed explicitly for the
        // empty region.
        const GenDCParser parser(MemoryRegion_(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size()));
        const GenDCContainerInfo_ info = parser.GetParsedInfo();
        EXPECT_FALSE(info.valid) << k.what;
        EXPECT_EQ(info.descriptor_size, 0u) << k.what;
        EXPECT_TRUE(info.components.empty()) << k.what;
        EXPECT_EQ(parser.GetEffectiveLinearSize(), 0u) << k.what;
    }
    const Container c;
    // A null address with a size other than 0 gives an invalid result too, not a crash.
    EXPECT_FALSE(GenDCParser(MemoryRegion_(nullptr, c.bytes.size())).GetParsedInfo().valid);
}

TEST(GenDCParserTest, FieldsNoOneNeedsAreNotValidated)
{
    Container c;
    WriteField(c.bytes, 4, 3, 0x030201);         // version
    WriteField(c.bytes, 10, 2, 0xFFFF);          // flags
    WriteField(c.bytes, 12, 4, 7);               // header size
    WriteField(c.bytes, c.PartAt(2), 2, 0x4ABC); // a part type without a known tail
    const GenDCContainerInfo_ info = c.Parse();
    ASSERT_TRUE(info.valid);
    // The part type is within the part range, so the part is kept. Its data size comes from the 40
    // bytes common to the part headers; the sizes in X and Y would come from a tail and stay 0.
    const GenDCPartInfo_& other = info.components.at(2).parts.at(0);
    EXPECT_EQ(other.header_type, 0x4ABC);
    EXPECT_EQ(other.size_x, 0u);
    EXPECT_EQ(other.size_y, 0u);
    EXPECT_EQ(other.data_size, 16u);
}

// A part count of 0 is not an error, but the component is missing from the result. Indexes into
// the result can therefore differ from those in the descriptor: the chunk component, third there,
// is second here.
TEST(GenDCParserTest, ComponentsWithoutPartsAreSkipped)
{
    Container c;
    WriteField(c.bytes, c.ComponentAt(1) + 46, 2, 0);
    const GenDCContainerInfo_ info = c.Parse();
    ASSERT_TRUE(info.valid);
    ASSERT_EQ(info.components.size(), 2u);
    EXPECT_EQ(info.components[0].type_id, 1u);
    EXPECT_EQ(info.components[1].type_id, 0x8001u);
}

TEST(GenDCParserTest, PartsWhoseDataLieOutsideTheRegionAreKeptAndFlagged)
{
    struct Case
    {
        const char* what;
        uint64_t data_offset;
        uint64_t data_size;
        bool has_address; // the data start inside the region
    };
    // A fresh container has the same size each time, so the cases can be worked out before theirs
    // is built.
    const uint64_t size = Container().bytes.size();
    // With 632 bytes, the first case starts at 533 and ends at 633. The last one ends at 8 +
    // UINT64_MAX - 4, which wraps to 3 and would look as if it fitted. An address exactly at the
    // end is still given, one beyond it is not.
    const Case cases[] = {
        {"one byte beyond the end", size - 99, 100, true},         {"starting at the end", size, 1, true},
        {"starting beyond the end", size + 1, 0, false},           {"huge offset", UINT64_MAX, 100, false},
        {"size wrapping the end around", 8, UINT64_MAX - 4, true},
    };
    for (const Case& k : cases)
    {
        Container c;
        // In a part header the data size is at 24 and the data offset at 32.
        WriteField(c.bytes, c.PartAt(0) + 32, 8, k.data_offset);
        WriteField(c.bytes, c.PartAt(0) + 24, 8, k.data_size);
        const GenDCContainerInfo_ info = c.Parse();
        ASSERT_TRUE(info.valid) << k.what;
        ASSERT_EQ(info.components.size(), 3u) << k.what;
        const GenDCPartInfo_& part = info.components[0].parts.at(0);
        EXPECT_TRUE(part.out_of_bounds) << k.what;
        // The offset is added only when an address is expected, so no pointer is formed from the
        // huge offset.
        EXPECT_EQ(part.data_region.address, k.has_address ? c.bytes.data() + k.data_offset : nullptr) << k.what;
        EXPECT_FALSE(info.components[1].parts.at(0).out_of_bounds) << k.what;
    }
}

TEST(GenDCParserTest, PerFlowDataAreLocatedByFlowIDAndFlowOffset)
{
    // The image lies in flow 1 and the point cloud in flow 5, of which there are only 2.
    Container c;
    Bytes second_flow(300, 0);
    // The flow ID is at 14 and the flow offset at 16. The data offset at 32 is left alone and
    // still points into the first flow, so the result shows which of them is used when several
    // flows are given.
    WriteField(c.bytes, c.PartAt(0) + 14, 2, 1);
    WriteField(c.bytes, c.PartAt(0) + 16, 8, 200);
    WriteField(c.bytes, c.PartAt(1) + 14, 2, 5);
    // The descriptor is in the first flow. The regions refer to the vectors without copying them,
    // so the patch further down is seen by the second parse.
    const std::vector<MemoryRegion_> flows = {MemoryRegion_(c.bytes.data(), c.bytes.size()),
                                              MemoryRegion_(second_flow.data(), second_flow.size())};
    const GenDCContainerInfo_ info = GenDCParser(flows).GetParsedInfo();
    ASSERT_TRUE(info.valid);
    const GenDCPartInfo_& image = info.components.at(0).parts.at(0);
    // 200 + 100 = 300 fills the second flow to its last byte and still counts as inside.
    EXPECT_EQ(image.data_region.address, second_flow.data() + 200);
    EXPECT_EQ(image.data_region.size, 100u);
    EXPECT_FALSE(image.out_of_bounds);
    const GenDCPartInfo_& cloud = info.components.at(1).parts.at(0);
    EXPECT_TRUE(cloud.out_of_bounds);
    EXPECT_EQ(cloud.data_region.address, nullptr);
    EXPECT_EQ(cloud.data_region.size, 0u);

    // Moved 1 byte further, the image no longer fits its flow.
    WriteField(c.bytes, c.PartAt(0) + 16, 8, 201);
    EXPECT_TRUE(GenDCParser(flows).GetParsedInfo().components.at(0).parts.at(0).out_of_bounds);
}

// A descriptor that lists one component (of one 2D part) `entries` times.
Bytes RepeatedComponent(uint32_t entries, uint16_t part_entries)
{
    // In the descriptor of a single image the component header is at 64 to 112 and the part at 120
    // to 176. The two are copied behind offset tables of the wanted length, whose entries all
    // point to the same header.
    GenDCBuilder builder;
    builder.AppendImage(0, 4, 1, 2, 2, 0, 0, MONO8);
    const Bytes single = builder.GetDescriptor();
    const size_t component = 56 + 8 * size_t(entries);
    const size_t part = component + 48 + 8 * size_t(part_entries);
    Bytes d(single.begin(), single.begin() + 56);
    d.resize(part + 56, 0);
    std::copy(single.begin() + 64, single.begin() + 112, d.begin() + component);
    std::copy(single.begin() + 120, single.end(), d.begin() + part);
    // Size and counts must match the new layout, or the descriptor would be refused for another
    // reason than the repetition.
    WriteField(d, 48, 4, d.size());
    WriteField(d, 52, 4, entries);
    for (size_t i = 0; i < entries; ++i)
        WriteField(d, 56 + 8 * i, 8, component);
    WriteField(d, component + 46, 2, part_entries);
    for (size_t i = 0; i < part_entries; ++i)
        WriteField(d, component + 48 + 8 * i, 8, part);
    return d;
}

TEST(GenDCParserTest, RepeatedOffsetsCannotListMoreThanTheDescriptorHolds)
{
    // Two entries of one component fit what 184 bytes can hold: read as two components.
    const Bytes twice = RepeatedComponent(2, 1);
    const GenDCContainerInfo_ info = GenDCParser(MemoryRegion_(twice.data(), twice.size())).GetParsedInfo();
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.components.size(), 2u);

    struct Case
    {
        uint32_t components;
        uint16_t parts;
    };
    // Each would otherwise make a small descriptor expand into many more records than
    // its bytes could describe.
    const Case cases[] = {{200, 1}, {1, 2000}, {3000, 60}};
    for (const Case& k : cases)
    {
        // The last case has 56 + 3000 x 8 + 48 + 60 x 8 + 56 = 24640 bytes but would list 3000 x
        // 60 = 180000 parts. All its offsets are within the region, so checking them one by one
        // would not stop it.
        const Bytes d = RepeatedComponent(k.components, k.parts);
        EXPECT_FALSE(GenDCParser(MemoryRegion_(d.data(), d.size())).GetParsedInfo().valid)
            << k.components << " x " << k.parts;
    }
}

// The image between the two chunk components must be left out without disturbing their order. Its
// 4 bytes are the reason why the second chunk starts at 12 and not at 8.
TEST(GenDCParserTest, ChunkPartsAreListedInComponentAndPartOrder)
{
    GenDCBuilder builder;
    builder.AppendChunkData(0, 8);
    builder.AppendImage(8, 4, 1, 2, 2, 0, 0, MONO8);
    builder.AppendChunkData(12, 16);
    const uint64_t descriptor_size = builder.GetDescriptorSize();
    builder.ShiftDataOffsets(descriptor_size);
    Bytes bytes = builder.GetDescriptor();
    bytes.resize(descriptor_size + 28);
    const std::vector<GenDCPartInfo_> chunks = GenDCParser(MemoryRegion_(bytes.data(), bytes.size())).GetChunkParts();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].data_region.address, bytes.data() + descriptor_size);
    EXPECT_EQ(chunks[0].data_size, 8u);
    EXPECT_EQ(chunks[1].data_region.address, bytes.data() + descriptor_size + 12);
    EXPECT_EQ(chunks[1].data_size, 16u);
}

TEST(GenDCParserTest, EffectiveLinearSizeCoversDescriptorAndEveryPart)
{
    Container c;
    // The end of the last part, 432 + 156 = 588; the 44 spare bytes behind it do not count.
    const uint64_t data_end = c.descriptor_size + 156;
    EXPECT_EQ(GenDCParser(MemoryRegion_(c.bytes.data(), c.bytes.size())).GetEffectiveLinearSize(), data_end);

    // A descriptor behind its data, and parts reaching beyond the memory, count too.
    WriteField(c.bytes, c.PartAt(1) + 32, 8, 5000);
    // The cloud has 40 bytes, so its end is 5000 + 40, far beyond the 632 bytes that exist.
    EXPECT_EQ(GenDCParser(MemoryRegion_(c.bytes.data(), c.bytes.size())).GetEffectiveLinearSize(), 5040u);
    // An end beyond the 64-bit range does not wrap into a small size.
    WriteField(c.bytes, c.PartAt(1) + 32, 8, UINT64_MAX - 10);
    // The sum would wrap to 29, and the other parts would then decide the size. The largest value
    // is expected instead, so a caller comparing it with its memory sees that it does not fit.
    EXPECT_EQ(GenDCParser(MemoryRegion_(c.bytes.data(), c.bytes.size())).GetEffectiveLinearSize(), UINT64_MAX);
}

// No region at all is a caller's mistake and ends the process, unlike an empty or null region,
// which gives an invalid result.
TEST(GenDCParserDeathTest, AnEmptyFlowListIsAProgrammingError)
{
    EXPECT_DEATH(GenDCParser(std::vector<MemoryRegion_>{}), "Attempt to parse GenDC container with no data");
}
} // namespace
