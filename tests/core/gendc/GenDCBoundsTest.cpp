/*
 * Checks the arithmetic that decides whether a record or a region lies entirely inside a piece of
 * memory, mostly at the last position that fits and the first that does not. BoundsChecker is
 * built from an address and a size; Fits takes offset, element size and count, while CheckFit
 * takes the element size from a layout type. IsSubRegion puts the same question for two regions.
 * The arrays hold only zeros, so the answers rest on addresses and sizes.
 */
#include "GenDCProtocolSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace GenTLCore;
using namespace GenTLCore::GenDCLayout;

namespace
{
TEST(BoundsCheckerTest, RecordsFitOnlyEntirelyInside)
{
    uint8_t memory[120] = {};
    const BoundsChecker checker(memory, sizeof(memory));
    struct Case
    {
        uint64_t offset;
        uint64_t element_size;
        uint64_t count;
        bool fits;
    };
    // A ContainerHeader takes 56 bytes, so 64 + 56 = 120 just fits. In the wrapping rows,
    // UINT64_MAX - 7 plus 8 gives 0, and 8 * (UINT64_MAX / 8 + 2) gives 8, which unchecked would
    // pass as a short array.
    const Case cases[] = {
        {0, ContainerHeader::SIZE, 1, true},
        {64, ContainerHeader::SIZE, 1, true},  // ends exactly at the end
        {65, ContainerHeader::SIZE, 1, false}, // one byte beyond
        {120, OffsetEntry::SIZE, 0, true},     // an empty array at the end
        {121, OffsetEntry::SIZE, 0, false},    // the start itself lies outside
        {0, OffsetEntry::SIZE, 15, true},
        {0, OffsetEntry::SIZE, 16, false},
        {8, OffsetEntry::SIZE, 14, true},
        {8, OffsetEntry::SIZE, 15, false},
        // Sums that wrap around 2^64 must not look small.
        {UINT64_MAX, OffsetEntry::SIZE, 1, false},
        {UINT64_MAX - 7, OffsetEntry::SIZE, 1, false},
        {8, OffsetEntry::SIZE, (UINT64_MAX / 8) + 2, false},
        {0, UINT64_MAX, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checker.Fits(c.offset, c.element_size, c.count), c.fits)
            << "offset " << c.offset << " size " << c.element_size << " count " << c.count;
}

TEST(BoundsCheckerTest, LayoutsCheckTheirOwnSize)
{
    // With 64 bytes the last offset that fits is 64 minus the layout's size, for example 16 for a
    // ComponentHeader of 48 bytes; each pair tests that offset and the next.
    uint8_t memory[64] = {};
    const BoundsChecker checker(memory, sizeof(memory));
    EXPECT_TRUE(checker.CheckFit<ContainerHeader>(8));
    EXPECT_FALSE(checker.CheckFit<ContainerHeader>(9));
    EXPECT_TRUE(checker.CheckFit<ComponentHeader>(16));
    EXPECT_FALSE(checker.CheckFit<ComponentHeader>(17));
    EXPECT_TRUE(checker.CheckFit<PartHeader>(24));
    EXPECT_FALSE(checker.CheckFit<PartHeader>(25));
    EXPECT_TRUE(checker.CheckFit<Tail1D>(40));
    EXPECT_FALSE(checker.CheckFit<Tail1D>(41));
    EXPECT_TRUE(checker.CheckFit<Tail2D>(48));
    EXPECT_FALSE(checker.CheckFit<Tail2D>(49));
    EXPECT_TRUE(checker.CheckFit<OffsetEntry>(0, 8));
    EXPECT_FALSE(checker.CheckFit<OffsetEntry>(0, 9));
}

TEST(BoundsCheckerTest, MemoryWithoutAnAddressHoldsNothing)
{
    const BoundsChecker checker(nullptr, 1000);
    EXPECT_FALSE(checker.CheckFit<OffsetEntry>(0));
    // Even an empty array is refused here, though one at the very end of real memory fits.
    EXPECT_FALSE(checker.CheckFit<OffsetEntry>(0, 0));
}

TEST(IsSubRegionTest, InnerMustLieEntirelyInsideOuter)
{
    // The outer region lies inside a larger array, so that the cases just outside it are
    // still addresses of that array.
    uint8_t array[120] = {};
    uint8_t* const memory = array + 10;
    const MemoryRegion_ outer(memory, 100);
    struct Case
    {
        const char* what;
        MemoryRegion_ inner;
        bool inside;
    };
    // In the wrapping row the end comes to memory + 10 + 2^64 - 6, which is memory + 4 and would
    // look as if it lay inside.
    const Case cases[] = {
        {"the whole region", MemoryRegion_(memory, 100), true},
        {"the tail", MemoryRegion_(memory + 90, 10), true},
        {"empty at the end", MemoryRegion_(memory + 100, 0), true},
        {"one byte too long", MemoryRegion_(memory + 90, 11), false},
        {"starting before", MemoryRegion_(memory - 1, 2), false},
        {"starting beyond the end", MemoryRegion_(memory + 101, 0), false},
        {"a size whose end wraps around", MemoryRegion_(memory + 10, UINT64_MAX - 5), false},
        {"no address", MemoryRegion_::Invalid(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSubRegion(c.inner, outer), c.inside) << c.what;
    EXPECT_FALSE(IsSubRegion(MemoryRegion_(memory, 0), MemoryRegion_(nullptr, 100))) << "outer without an address";
}
} // namespace
