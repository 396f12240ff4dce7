/*
 * Checks that PlanarFormatFinder turns an ordered list of plane formats into the one format of the
 * planar image, and returns 0 for a list it does not know. The same table of rows serves the
 * lookup test and the test with several threads.
 */
#include "GenDCProtocolSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

using namespace GenTLCore;

namespace
{
// The order of the planes is part of the key. The rows with two planes leave out the middle one of
// a list of three: AF and B1 without B0.
struct Row
{
    std::vector<uint32_t> planes;
    uint32_t planar;
};

// clang-format off
const Row rows[] = {
    {{0x010800C9, 0x010800CD, 0x010800D1}, 0x02180021}, {{0x010A00CA, 0x010A00CE, 0x010A00D2}, 0x02300022},
    {{0x010C00CB, 0x010C00CF, 0x010C00D3}, 0x02300023}, {{0x011000CC, 0x011000D0, 0x011000D4}, 0x02300024},
    {{0x010800AF, 0x010800B0, 0x010800B1}, 0x021800B3}, {{0x010A00D5, 0x010A00D6, 0x010A00D7}, 0x021E00DC},
    {{0x010C00D8, 0x010C00D9, 0x010C00DA}, 0x022400DF}, {{0x011000B6, 0x011000B7, 0x011000B8}, 0x023000BA},
    {{0x012000BD, 0x012000BE, 0x012000BF}, 0x026000C1}, {{0x010800AF, 0x010800B1}, 0x021000B5},
    {{0x010A00D5, 0x010A00D7}, 0x021400F1},             {{0x010C00D8, 0x010C00DA}, 0x021800F3},
    {{0x011000B6, 0x011000B8}, 0x022000BC},             {{0x012000BD, 0x012000BF}, 0x024000C3},
};
// clang-format on

TEST(PlanarFormatFinderTest, EveryPlaneListNamesItsPlanarFormat)
{
    for (const Row& row : rows)
        EXPECT_EQ(PlanarFormatFinder::FindCommonFormat(row.planes), row.planar) << std::hex << row.planar;
}

// Neither the beginning of a known list nor a known list with one plane more may match.
TEST(PlanarFormatFinderTest, OnlyTheExactListInItsOrderCounts)
{
    const std::vector<uint32_t> unknown[] = {
        {0x010800D1, 0x010800CD, 0x010800C9}, // B, G, R
        {0x010800C9, 0x010800CD},             // R, G
        {0x010800C9, 0x010800CD, 0x010800D1, 0x010800D1},
        {0x010800AF, 0x010800B0}, // A, B
        {0x010800C9},
        {},
    };
    for (const std::vector<uint32_t>& planes : unknown)
        EXPECT_EQ(PlanarFormatFinder::FindCommonFormat(planes), 0u) << planes.size() << " planes";
}

TEST(PlanarFormatFinderTest, ThreadsAskingFirstAllGetTheTable)
{
    // Each test runs in a process of its own, so these are the table's first users.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes to an element of its own and the vector never
    // moves. The first 8 rows are used, one per thread.
    std::vector<uint32_t> found(8, 0);
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&found, i] { found[i] = PlanarFormatFinder::FindCommonFormat(rows[i].planes); });
    // The results may be read only after the joins, and destroying a thread that was not joined
    // would end the process.
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i], rows[i].planar);
}
} // namespace
