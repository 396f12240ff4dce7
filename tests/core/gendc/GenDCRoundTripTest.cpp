// Containers written by the builder read back by the parser, for every kind of part, from
// one region and from one region per flow.

#include "GenDCProtocolSupport.h"

#include "GenDCTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

using namespace GenTLCore;
using namespace GenDCTest;

namespace
{
// Each entry of the table of kinds pairs one builder call with the component a parser should read
// back, written out by hand for a flow that starts at offset 0. One test builds a container per
// entry in a single region; the other appends the whole table to one builder, one flow per entry,
// and parses a list of regions. ExpectedComponent moves the hand-written offsets to where the data
// lie in each layout. Both tests keep the same order: append, ask for the descriptor size, shift
// the data offsets by it, and then take the descriptor bytes.
constexpr uint32_t MONO16 = 0x01100007;
constexpr uint32_t COORD3D_A16 = 0x011000B6, COORD3D_B16 = 0x011000B7, COORD3D_C16 = 0x011000B8;
constexpr uint32_t COORD3D_ABC16_PLANAR = 0x023000BA;
constexpr uint32_t R16 = 0x011000CC, G16 = 0x011000D0, B16 = 0x011000D4;

constexpr uint32_t RGB16_PLANAR = 0x02300024;
constexpr uint32_t DATA8 = 0x01080116;

// Both offsets get the same value because the flow is taken to start at 0; ExpectedComponent later
// sets them apart. The flow ID and padding_x keep the defaults of the struct, and ExpectSamePart
// compares these too.
GenDCPartInfo_ Part(uint16_t type, uint64_t size, uint64_t flow_offset, uint32_t format, uint32_t size_x,
                    uint32_t size_y)
{
    GenDCPartInfo_ part;
    part.header_type = type;
    part.data_size = size;
    part.flow_offset = flow_offset;
    part.data_offset = flow_offset;
    part.format = format;
    part.size_x = size_x;
    part.size_y = size_y;
    return part;
}

// Group, source and region IDs and the timestamp keep their defaults. The one-region test fills
// them in, while the per-flow test expects the defaults, since it never sets them on the builder.
GenDCComponentInfo_ Component(uint64_t type_id, uint32_t format, uint32_t offset_x, uint32_t offset_y,
                              std::vector<GenDCPartInfo_> parts)
{
    GenDCComponentInfo_ component;
    component.type_id = type_id;
    component.format = format;
    component.region_offset_x = offset_x;
    component.region_offset_y = offset_y;
    component.parts = std::move(parts);
    return component;
}

struct Kind
{
    const char* name;
    std::function<bool(GenDCBuilder&)> append;
    // What a parser reads back when the component's flow starts at offset 0 of flow 0.
    GenDCComponentInfo_ expected;
};

// Each appends one component whose data fit into 4096 bytes of its flow.
const Kind kinds[] = {
    // Readers take sizes only from 1D and 2D tails: a chunk part reads back without sizes.
    {"chunk data", [](GenDCBuilder& b) { return b.AppendChunkData(8, 24); },
     Component(0x8001, DATA8, 0, 0, {Part(0x4000, 24, 8, DATA8, 0, 0)})},
    {"image", [](GenDCBuilder& b) { return b.AppendImage(16, 20 * 10 * 2, 7, 20, 10, 4, 5, MONO16); },
     Component(7, MONO16, 4, 5, {Part(0x4200, 400, 16, MONO16, 20, 10)})},
    {"planar image",
     [](GenDCBuilder& b) {
         // Three planes of 10 * 10 pixels at 2 bytes take 200 bytes each, hence the offsets 0, 200
         // and 400. The last argument is 0, yet the component is expected to read back as
         // RGB16_PLANAR; the planar point cloud below passes its component format instead.
         return b.AppendPlanarImage({0, 200, 400}, 200, 9, 10, 10, 1, 2, {R16, G16, B16}, 0);
     },
     Component(9, RGB16_PLANAR, 1, 2,
               {Part(0x4200, 200, 0, R16, 10, 10), Part(0x4200, 200, 200, G16, 10, 10),
                Part(0x4200, 200, 400, B16, 10, 10)})},
    {"point cloud", [](GenDCBuilder& b) { return b.AppendPointCloud(32, 3 * 100 * 2, 3, 100, COORD3D_C16); },
     Component(3, COORD3D_C16, 0, 0, {Part(0x4100, 600, 32, COORD3D_C16, 1, 100)})},
    {"planar point cloud",
     [](GenDCBuilder& b) {
         // Each plane has 500 values of 2 bytes, so the three end at byte 3000, the furthest any
         // kind reaches into its 4096 bytes.
         return b.AppendPlanarPointCloud({0, 1000, 2000}, 1000, 4, 500, {COORD3D_A16, COORD3D_B16, COORD3D_C16},
                                         COORD3D_ABC16_PLANAR);
     },
     Component(4, COORD3D_ABC16_PLANAR, 0, 0,
               {Part(0x4100, 1000, 0, COORD3D_A16, 1, 500), Part(0x4100, 1000, 1000, COORD3D_B16, 1, 500),
                Part(0x4100, 1000, 2000, COORD3D_C16, 1, 500)})},
};

// The expected component placed in flow `flow_id`, which starts `flow_start` bytes into
// the container data; the data of flow 0 lie behind a descriptor of `shift` bytes.
GenDCComponentInfo_ ExpectedComponent(const Kind& kind, uint16_t flow_id, uint64_t flow_start, uint64_t shift)
{
    GenDCComponentInfo_ component = kind.expected;
    for (GenDCPartInfo_& part : component.parts)
    {
        part.flow_id = flow_id;
        // Only flow 0 has the descriptor in front of its data. The flow offset must be final
        // before the container offset is derived from it: the second plane of the planar image in
        // flow 2 stays at flow offset 200 and gets 2 * 4096 + 200 = 8392.
        part.flow_offset += flow_id == 0 ? shift : 0;
        part.data_offset = flow_start + part.flow_offset;
    }
    return component;
}

TEST(GenDCRoundTripTest, EveryPartKindReadsBackFromOneRegion)
{
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        GenDCBuilder builder;
        // IDs and timestamp apply to the component appended next, so they are set before the
        // append.
        builder.SetNextComponentIDs(1, 2, 3);
        builder.SetNextComponentTimestamp(123456789);
        ASSERT_TRUE(kind.append(builder));
        const uint64_t descriptor_size = builder.GetDescriptorSize();
        // Until here the offsets count from the start of the data. In one region the data follow
        // the descriptor, so the chunk part at 8 moves to descriptor_size + 8.
        builder.ShiftDataOffsets(descriptor_size);
        Bytes container = builder.GetDescriptor();
        // The shift was made with the size asked for earlier; a descriptor of another length would
        // leave each part offset pointing beside its data.
        ASSERT_EQ(container.size(), descriptor_size);
        container.resize(descriptor_size + 4096, 0xEE);

        // The region refers to the container's memory and the addresses are compared below, so the
        // container must not be resized from here on.
        const GenDCParser parser(MemoryRegion_(container.data(), container.size()));
        const GenDCContainerInfo_ info = parser.GetParsedInfo();
        ASSERT_TRUE(info.valid);
        EXPECT_EQ(info.descriptor_size, descriptor_size);
        ASSERT_EQ(info.components.size(), 1u);
        const GenDCComponentInfo_& component = info.components[0];
        GenDCComponentInfo_ expected = ExpectedComponent(kind, 0, 0, descriptor_size);
        expected.group_id = 1;
        expected.source_id = 2;
        expected.region_id = 3;
        expected.timestamp = 123456789;
        ExpectSameComponent(component, expected);
        // The effective size is expected to end with the last byte of part data, not with the
        // region: for the planar image that is descriptor_size + 600, although 4096 bytes follow
        // the descriptor.
        uint64_t end = descriptor_size;
        for (const GenDCPartInfo_& part : component.parts)
        {
            EXPECT_FALSE(part.out_of_bounds);
            EXPECT_EQ(part.data_region.address, container.data() + part.data_offset);
            EXPECT_EQ(part.data_region.size, part.data_size);
            end = std::max(end, part.data_offset + part.data_size);
        }
        EXPECT_EQ(parser.GetEffectiveLinearSize(), end);
    }
}

TEST(GenDCRoundTripTest, AllKindsTogetherReadBackPerFlow)
{
    // Flow 0 holds the descriptor and the first component; every other component has a
    // flow of its own.
    const uint64_t flow_size = 4096;
    std::vector<uint64_t> flow_sizes(std::size(kinds), flow_size);
    GenDCBuilder builder;
    builder.SetFlowMappingTable(flow_sizes);
    for (size_t i = 0; i < std::size(kinds); ++i)
    {
        // The flow ID has to be chosen anew before each append, so that component i lands in flow
        // i.
        ASSERT_TRUE(builder.SetNextComponentFlowId(static_cast<uint16_t>(i)));
        ASSERT_TRUE(kinds[i].append(builder));
    }
    const uint64_t descriptor_size = builder.GetDescriptorSize();
    builder.ShiftDataOffsets(descriptor_size);
    const Bytes descriptor = builder.GetDescriptor();

    std::vector<Bytes> flows(std::size(kinds), Bytes(flow_size, 0xEE));
    // Region 0 grows to descriptor_size + 4096 bytes, which matches the shift applied to the
    // offsets of flow 0. The other regions hold data only.
    flows[0].insert(flows[0].begin(), descriptor.begin(), descriptor.end());
    std::vector<MemoryRegion_> regions;
    for (const Bytes& flow : flows)
        regions.emplace_back(flow.data(), flow.size());

    const GenDCParser parser(regions);
    const GenDCContainerInfo_ info = parser.GetParsedInfo();
    ASSERT_TRUE(info.valid);
    ASSERT_EQ(info.components.size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i)
    {
        SCOPED_TRACE(kinds[i].name);
        // Flow i is expected to start at i * 4096, counted from the sizes in the flow table and
        // not from the longer region 0.
        ExpectSameComponent(info.components[i],
                            ExpectedComponent(kinds[i], static_cast<uint16_t>(i), i * flow_size, descriptor_size));
        for (const GenDCPartInfo_& part : info.components[i].parts)
        {
            EXPECT_FALSE(part.out_of_bounds);
            EXPECT_EQ(part.data_region.address, flows[i].data() + part.flow_offset);
            EXPECT_EQ(part.data_region.size, part.data_size);
        }
    }
    // The chunk kind comes first in the table, so its 24 bytes lie in flow 0, 8 bytes behind the
    // descriptor.
    const std::vector<GenDCPartInfo_> chunks = parser.GetChunkParts();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].data_region.address, flows[0].data() + descriptor_size + 8);
    EXPECT_EQ(chunks[0].data_size, 24u);
}
} // namespace
