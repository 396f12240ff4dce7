/*
 * Checks FlowMappingTable in both directions: from flow sizes to the bytes of the table, and from
 * received bytes back to the sizes. A table is a 16-byte header followed by one 8-byte
 * little-endian size per flow. Reading depends on the header type and the flow count, and a table
 * that fails these checks gives an empty list instead of an error.
 */
#include "GenDCProtocolSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace GenTLCore;

namespace
{
using Bytes = std::vector<uint8_t>;
using Sizes = std::vector<uint64_t>;

// The table of two flows of 100 and 200 bytes, as a consumer receives it.
const Bytes TWO_FLOWS = {0x00, 0x70, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                         100,  0,    0,    0,    0,    0,    0,    0,    200,  0,    0,    0,    0,    0,    0,    0};

TEST(FlowMappingTableTest, SizesAreWrittenLittleEndianBehindTheHeader)
{
    // The element type of the vector selects the constructor, sizes or raw bytes, so the type is
    // spelled out here.
    EXPECT_EQ(FlowMappingTable(Sizes{100, 200}).GetGenDCTableBytes(), TWO_FLOWS);
    EXPECT_EQ(FlowMappingTable(TWO_FLOWS).GetFlowSizes(), (Sizes{100, 200}));
}

TEST(FlowMappingTableTest, EverySizeSurvivesARoundTrip)
{
    // Covers no flows at all, sizes of 0, the largest size, and a value whose 8 bytes all differ,
    // so that a lost or misplaced byte shows.
    const Sizes cases[] = {{}, {0}, {1, 0, UINT64_MAX}, {0x0102030405060708ull, 42, 7, 9, 11}};
    for (const Sizes& sizes : cases)
    {
        const Bytes bytes = FlowMappingTable(sizes).GetGenDCTableBytes();
        // The 16 header bytes count as two more entries: five flows take 8 x 7 = 56 bytes.
        EXPECT_EQ(bytes.size(), 8 * (sizes.size() + 2));
        EXPECT_EQ(FlowMappingTable(bytes).GetFlowSizes(), sizes) << sizes.size() << " flows";
    }
}

// The result looks the same as that of a table with no flows, so the sizes alone do not tell a
// caller which of the two it was given.
TEST(FlowMappingTableTest, MalformedTablesReadAsEmpty)
{
    // Overwrites bytes in a copy, so the cases do not affect one another. Offset 0 holds the type
    // and offset 12 the flow count; three flows would need 40 bytes where there are 32.
    auto patched = [](size_t at, std::vector<uint8_t> value) {
        Bytes bytes = TWO_FLOWS;
        for (size_t i = 0; i < value.size(); ++i)
            bytes[at + i] = value[i];
        return bytes;
    };
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"15 bytes", Bytes(TWO_FLOWS.begin(), TWO_FLOWS.begin() + 15)},
        {"another header type", patched(0, {0x00, 0x10})},
        {"header type in big-endian order", patched(0, {0x70, 0x00})},
        {"one size byte missing", Bytes(TWO_FLOWS.begin(), TWO_FLOWS.end() - 1)},
        {"three flows announced", patched(12, {3})},
        // 8 x (n + 2) is 2^32 here: computed in 32 bits it would wrap to 0 and pass.
        {"flow count wrapping a 32-bit size", patched(12, {0xFE, 0xFF, 0xFF, 0x1F})},
        {"largest flow count", patched(12, {0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FlowMappingTable(c.bytes).GetFlowSizes().empty()) << c.what;
}

TEST(FlowMappingTableTest, ExtraBytesAndOtherHeaderFieldsAreIgnored)
{
    // Only the type and the flow count decide; readers tolerate trailing bytes.
    Bytes bytes = TWO_FLOWS;
    bytes[2] = 0xFF; // flags
    // The table really has 33 bytes after the next line, so a reader relying on this field would
    // refuse it.
    bytes[4] = 0x99; // stated size
    bytes.push_back(0xAB);
    EXPECT_EQ(FlowMappingTable(bytes).GetFlowSizes(), (Sizes{100, 200}));
    EXPECT_EQ(FlowMappingTable(bytes).GetGenDCTableBytes(), bytes) << "the given bytes are kept as they are";
}
} // namespace
