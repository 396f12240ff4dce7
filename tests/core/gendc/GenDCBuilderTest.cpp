/*
 * Appends images, chunk data, point clouds and planar data to a GenDCBuilder and compares the
 * descriptor bytes it returns, field by field, with fixed offsets. The layout under test is a
 * container header, a table of 8-byte component offsets, then for each component its header, its
 * part offset and its part header. Setters named "Next" are called before the append they apply
 * to, and GetDescriptor comes last, after any shift of the data offsets. Refused input returns
 * false and adds nothing, while misuse by the caller ends the process, which the death tests at
 * the end check.
 */
#include "GenDCProtocolSupport.h"

#include "GenDCTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace GenTLCore;
using namespace GenDCTest;

namespace
{
constexpr uint32_t MONO8 = 0x01080001;
constexpr uint32_t MONO16 = 0x01100007;
constexpr uint32_t COORD3D_C16 = 0x011000B8;
constexpr uint32_t DATA8 = 0x01080116;
constexpr uint32_t R8 = 0x010800C9, G8 = 0x010800CD, B8 = 0x010800D1, RGB8_PLANAR = 0x02180021;

TEST(GenDCBuilderTest, OneImageMakesThe176ByteDescriptor)
{
    GenDCBuilder builder;
    builder.SetContainerID(0x1122334455667788ull);
    builder.SetPTPEpochTimestampFlag(true);
    builder.SetVariableFieldFlags(0x0003);
    builder.SetNextComponentIDs(7, 8, 9);
    builder.SetNextComponentTimestamp(0xA1A2A3A4A5A6A7A8ull);
    ASSERT_TRUE(builder.AppendImage(0x300, 640 * 480, 0x10, 640, 480, 2, 3, MONO8));
    ASSERT_EQ(builder.GetDescriptorSize(), 176u);
    const Bytes d = builder.GetDescriptor();
    ASSERT_EQ(d.size(), 176u);

    // Width is in bytes and need not be a power of two: the version takes 3 bytes, so that the
    // reserved byte at offset 7 can be checked on its own.
    struct Field
    {
        const char* name;
        size_t offset;
        size_t width;
        uint64_t value;
    };
    // The rows follow one another without gaps from 0 to 176, so a field that moves or grows shows
    // up in its neighbours too. Header sizes include the offsets that trail a header: 56 + 8 = 64
    // for the container and 48 + 8 = 56 for the component. The part then starts at 64 + 56 = 120
    // and ends at 120 + 56 = 176. Values are read little-endian, so the signature's lowest byte,
    // 0x47, is the 'G' that comes first.
    const Field fields[] = {
        // container header, 56 bytes, then the one component offset
        {"signature", 0, 4, 0x43444E47}, // "GNDC"
        {"version", 4, 3, 0x000001},
        {"reserved", 7, 1, 0},
        {"container type", 8, 2, 0x1000},
        {"container flags", 10, 2, 1},
        {"container header size", 12, 4, 64},
        {"container ID", 16, 8, 0x1122334455667788ull},
        {"variable fields", 24, 2, 3},
        {"container reserved", 26, 6, 0},
        {"data size", 32, 8, 640 * 480},
        {"data offset", 40, 8, 0x300},
        {"descriptor size", 48, 4, 176},
        {"component count", 52, 4, 1},
        {"component offset", 56, 8, 64},
        // component header at 64, 48 bytes, then the one part offset
        {"component type", 64, 2, 0x2000},
        {"component flags", 66, 2, 0},
        {"component header size", 68, 4, 56},
        {"component reserved", 72, 2, 0},
        {"group ID", 74, 2, 7},
        {"source ID", 76, 2, 8},
        {"region ID", 78, 2, 9},
        {"region offset X", 80, 4, 2},
        {"region offset Y", 84, 4, 3},
        {"timestamp", 88, 8, 0xA1A2A3A4A5A6A7A8ull},
        {"type ID", 96, 8, 0x10},
        {"component format", 104, 4, MONO8},
        {"component reserved 2", 108, 2, 0},
        {"part count", 110, 2, 1},
        {"part offset", 112, 8, 120},
        // 2D part header at 120, 56 bytes
        {"part type", 120, 2, 0x4200},
        {"part flags", 122, 2, 0},
        {"part header size", 124, 4, 56},
        {"part format", 128, 4, MONO8},
        {"part reserved", 132, 2, 0},
        {"flow ID", 134, 2, 0},
        {"flow offset", 136, 8, 0x300},
        {"part data size", 144, 8, 640 * 480},
        {"part data offset", 152, 8, 0x300},
        {"size X", 160, 4, 640},
        {"size Y", 164, 4, 480},
        {"padding X", 168, 2, 0},
        {"padding Y", 170, 2, 0},
        {"part reserved tail", 172, 4, 0},
    };
    // EXPECT rather than ASSERT, so that one run names all the fields that differ.
    for (const Field& f : fields)
        EXPECT_EQ(ReadField(d, f.offset, f.width), f.value) << f.name;
}

TEST(GenDCBuilderTest, ChunkAndPointCloudPartsCarryTheirElementCountInA64ByteHeader)
{
    GenDCBuilder builder;
    ASSERT_TRUE(builder.AppendChunkData(16, 40));
    ASSERT_TRUE(builder.AppendPointCloud(64, 1000 * 2, 0x5, 1000, COORD3D_C16));
    const Bytes d = builder.GetDescriptor();
    // container 56 + 2 x 8; chunk component 48 + 8, part 64; cloud component 48 + 8, part 64
    ASSERT_EQ(d.size(), 72u + 56 + 64 + 56 + 64);
    // With two components the offset table ends at 56 + 16 = 72. From there each step adds 56 for
    // a component header with its part offset, or 64 for a part: 72, 128, 192, 248, and the end at
    // 312.
    const size_t chunk_component = 72, chunk_part = 128, cloud_component = 192, cloud_part = 248;
    EXPECT_EQ(ReadField(d, 56, 8), chunk_component);
    EXPECT_EQ(ReadField(d, 64, 8), cloud_component);
    EXPECT_EQ(ReadField(d, chunk_component + 32, 8), 0x8001u) << "chunk component type ID";
    EXPECT_EQ(ReadField(d, chunk_component + 40, 4), DATA8);
    EXPECT_EQ(ReadField(d, chunk_component + 48, 8), chunk_part);
    EXPECT_EQ(ReadField(d, chunk_part, 2), 0x4000u);
    EXPECT_EQ(ReadField(d, chunk_part + 4, 4), 64u);
    EXPECT_EQ(ReadField(d, chunk_part + 8, 4), DATA8);
    EXPECT_EQ(ReadField(d, chunk_part + 40, 8), 40u) << "chunk bytes";
    // One 8-byte read covers both 4-byte region offsets, X at 16 and Y at 20.
    EXPECT_EQ(ReadField(d, cloud_component + 16, 8), 0u) << "point clouds have no region offsets";
    EXPECT_EQ(ReadField(d, cloud_component + 48, 8), cloud_part);
    EXPECT_EQ(ReadField(d, cloud_part, 2), 0x4100u);
    EXPECT_EQ(ReadField(d, cloud_part + 4, 4), 64u);
    EXPECT_EQ(ReadField(d, cloud_part + 40, 8), 1000u) << "points";
    EXPECT_EQ(ReadField(d, cloud_part + 48, 2), 0u) << "padding";
    // The container's data run from the smallest data offset to the largest end.
    EXPECT_EQ(ReadField(d, 40, 8), 16u);
    // The chunk data lie at 16 to 56 and the cloud's at 64 to 2064. The size is 2064 - 16 = 2048,
    // so the 8 unused bytes between the two are counted.
    EXPECT_EQ(ReadField(d, 32, 8), 64u + 2000 - 16);
}

// With no parts there is no smallest data offset to take, and the builder must report 0 for both
// offset and size. The header size is the plain 56 bytes because the offset table is empty.
TEST(GenDCBuilderTest, AnEmptyBuilderWritesABareContainerHeader)
{
    const Bytes d = GenDCBuilder().GetDescriptor();
    ASSERT_EQ(d.size(), 56u);
    EXPECT_EQ(std::memcmp(d.data(), "GNDC", 4), 0);
    EXPECT_EQ(ReadField(d, 12, 4), 56u);
    EXPECT_EQ(ReadField(d, 32, 8), 0u) << "data size";
    EXPECT_EQ(ReadField(d, 40, 8), 0u) << "data offset";
    EXPECT_EQ(ReadField(d, 48, 4), 56u);
    EXPECT_EQ(ReadField(d, 52, 4), 0u);
}

TEST(GenDCBuilderTest, PlanarComponentsAreNamedAfterTheirPlanes)
{
    GenDCBuilder builder;
    // The last argument is the format of the whole component. With 0 the builder has to find it
    // from the plane formats, which works for R, G, B in this order.
    ASSERT_TRUE(builder.AppendPlanarImage({0, 100, 200}, 100, 1, 10, 10, 0, 0, {R8, G8, B8}, 0));
    // Kept to show that the refused calls below leave no half-added component behind.
    const uint64_t size = builder.GetDescriptorSize();
    // Planes in another order name no format: nothing is added.
    EXPECT_FALSE(builder.AppendPlanarImage({0, 100, 200}, 100, 1, 10, 10, 0, 0, {B8, G8, R8}, 0));
    // A single image has no planes to derive a format from, so format 0 is refused here.
    EXPECT_FALSE(builder.AppendImage(0, 100, 1, 10, 10, 0, 0, 0));
    EXPECT_FALSE(builder.AppendPlanarPointCloud({0, 8}, 8, 1, 4, {MONO8, MONO16}, 0));
    EXPECT_EQ(builder.GetDescriptorSize(), size);
    // A format given is taken as it is, whatever the planes.
    EXPECT_TRUE(builder.AppendPlanarImage({0, 100, 200}, 100, 1, 10, 10, 0, 0, {B8, G8, R8}, 0x12345678));
    const Bytes d = builder.GetDescriptor();
    // Follows the first entry of the offset table to the component header, whose format is at 40.
    // The accepted second image must be found through the entry at 64, directly behind the first,
    // because the refused calls took no entry.
    EXPECT_EQ(ReadField(d, ReadField(d, 56, 8) + 40, 4), RGB8_PLANAR);
    EXPECT_EQ(ReadField(d, ReadField(d, 64, 8) + 40, 4), 0x12345678u);
}

// A flow starts where the sizes of the flows before it end: flow 1 at 1000 and flow 2 at 1000 +
// 2000 = 3000. The data offset of a part is that start plus its offset within the flow.
TEST(GenDCBuilderTest, FlowTableDecidesWhereEachFlowsDataLie)
{
    GenDCBuilder builder;
    builder.SetFlowMappingTable({1000, 2000, 3000});
    ASSERT_TRUE(builder.AppendChunkData(10, 8)); // flow 0
    ASSERT_TRUE(builder.SetNextComponentFlowId(2));
    ASSERT_TRUE(builder.AppendImage(20, 50, 1, 5, 10, 0, 0, MONO8));
    ASSERT_TRUE(builder.SetNextComponentFlowId(1));
    ASSERT_TRUE(builder.AppendPointCloud(30, 60, 1, 30, MONO16));
    // Moves flow 0 alone. The chunk data go from 10 to 510, while the parts in flows 1 and 2 keep
    // their flow offsets of 30 and 20 and their data offsets.
    builder.ShiftDataOffsets(500); // a descriptor of 500 bytes in front of flow 0

    const Bytes d = builder.GetDescriptor();
    struct Expected
    {
        uint64_t flow_id, flow_offset, data_offset;
    };
    // In the order of the append calls, not of the flow IDs.
    const Expected expected[] = {{0, 510, 510}, {2, 20, 3020}, {1, 30, 1030}};
    for (size_t c = 0; c < 3; ++c)
    {
        const size_t component = ReadField(d, 56 + 8 * c, 8);
        const size_t part = ReadField(d, component + 48, 8);
        EXPECT_EQ(ReadField(d, part + 14, 2), expected[c].flow_id) << c;
        EXPECT_EQ(ReadField(d, part + 16, 8), expected[c].flow_offset) << c;
        EXPECT_EQ(ReadField(d, part + 32, 8), expected[c].data_offset) << c;
    }
}

// A dry run lets the descriptor be built before the flow sizes are known. Without it, an ID beyond
// the table ends the process, as FlowBeyondTheTable shows.
TEST(GenDCBuilderTest, DryRunAcceptsFlowsBeyondTheTable)
{
    GenDCBuilder builder;
    builder.SetDryRun();
    // No table has been set at this point, so flow 4 has no known start.
    EXPECT_TRUE(builder.SetNextComponentFlowId(4));
    ASSERT_TRUE(builder.AppendChunkData(12, 8));
    builder.SetFlowMappingTable({100, 200});
    EXPECT_TRUE(builder.SetNextComponentFlowId(1));
    ASSERT_TRUE(builder.AppendChunkData(12, 8));
    const Bytes d = builder.GetDescriptor();
    const size_t first = ReadField(d, ReadField(d, 56, 8) + 48, 8);
    const size_t second = ReadField(d, ReadField(d, 64, 8) + 48, 8);
    EXPECT_EQ(ReadField(d, first + 14, 2), 4u);
    EXPECT_EQ(ReadField(d, first + 32, 8), 12u) << "an unknown flow starts at 0";
    // The table set in between counts for this component: flow 1 starts at 100, and 100 + 12 =
    // 112. The first component keeps the offset it was given before.
    EXPECT_EQ(ReadField(d, second + 32, 8), 112u);
}

// Two flows have the IDs 0 and 1, so 2 is the first one beyond the table.
void FlowBeyondTheTable()
{
    GenDCBuilder builder;
    builder.SetFlowMappingTable({100, 200});
    builder.SetNextComponentFlowId(2);
}

void EmptyFlowTable()
{
    GenDCBuilder().SetFlowMappingTable({});
}

// Two plane offsets against three plane formats.
void PlaneCountsDiffer()
{
    GenDCBuilder().AppendPlanarImage({0, 10}, 10, 1, 1, 1, 0, 0, {R8, G8, B8}, 0);
}

// A format is given, so the missing planes are the one thing left to object to.
void NoPlanes()
{
    GenDCBuilder().AppendPlanarPointCloud({}, 10, 1, 1, {}, MONO8);
}

// EXPECT_DEATH runs each call in a child process and matches the text against its error output, so
// changing one of these messages breaks the test.
TEST(GenDCBuilderDeathTest, MisuseIsAProgrammingError)
{
    EXPECT_DEATH(FlowBeyondTheTable(), "Specified flow ID does not match the current flow table");
    EXPECT_DEATH(EmptyFlowTable(), "Empty flow mapping table specified");
    EXPECT_DEATH(PlaneCountsDiffer(), "Inconsistent planar image description");
    EXPECT_DEATH(NoPlanes(), "Inconsistent planar image description");
}
} // namespace
