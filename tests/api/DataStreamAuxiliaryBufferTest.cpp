// Auxiliary buffers through the GenTL exports: a consumer that keeps its buffers waiting
// gets the newer frames in its own buffers, cut and flagged where a buffer is smaller
// than the frame, and never meets an auxiliary buffer in a count, list or handle.

#include "DataStreamTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
using namespace DataStreamTest;

constexpr uint64_t ANNOUNCED_BUFFER_COUNT = 0x10000000;
constexpr uint64_t BUFFER_HANDLING_MODE = 0x10000008;
constexpr uint64_t AUX_BUFFER_COUNT = 0x20000010;

using DataStreamAuxiliaryBufferTest = DataStreamFixture;

TEST_F(DataStreamAuxiliaryBufferTest, OverwrittenBuffersCarryTheNewerFrameInTheirOwnMemory)
{
    uint8_t* const small_memory = Memory(100);
    uint8_t* const large_memory = Memory(300);
    const BUFFER_HANDLE small = Announce(small_memory, 100, UserOf(0));
    const BUFFER_HANDLE large = Announce(large_memory, 300, UserOf(1));
    QueueAll({small, large});
    const EVENT_HANDLE event = RegisterNewBuffer();
    ASSERT_EQ(WriteU32(stream, BUFFER_HANDLING_MODE, 1), GC_ERR_SUCCESS); // OldestFirstOverwrite
    ASSERT_EQ(WriteU32(stream, AUX_BUFFER_COUNT, 2), GC_ERR_SUCCESS);
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);

    // Frames 1 and 2 fill the consumer's buffers; 3 and 4 land in the two auxiliary
    // buffers (300 bytes, as the largest announced one) and overwrite the oldest entry.
    ASSERT_TRUE(Fill(1, 100));
    ASSERT_TRUE(Fill(2, 300));
    ASSERT_TRUE(Fill(3, 300));
    ASSERT_TRUE(Fill(4, 300));

    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 2u);
    EXPECT_EQ(ReadU32(stream, ANNOUNCED_BUFFER_COUNT), 2u);
    EXPECT_EQ(NumAwaitingDelivery(), 2u);
    EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN), 2u) << "frames 1 and 2 were overwritten";
    std::vector<BUFFER_HANDLE> listed(2);
    ASSERT_EQ(api.DSGetBufferID(stream, 0, &listed[0]), GC_ERR_SUCCESS);
    ASSERT_EQ(api.DSGetBufferID(stream, 1, &listed[1]), GC_ERR_SUCCESS);
    std::sort(listed.begin(), listed.end());
    std::vector<BUFFER_HANDLE> announced = {small, large};
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(listed, announced);
    BUFFER_HANDLE none = nullptr;
    EXPECT_API_ERROR(api.DSGetBufferID(stream, 2, &none), GC_ERR_INVALID_INDEX,
                     "GetBufferID: invalid buffer index, exceeding number of buffers");

    const struct
    {
        BUFFER_HANDLE buffer;
        uint8_t* memory;
        uint64_t frame;
        size_t data_size;
        bool cut;
    } expected[] = {
        {small, small_memory, 3, 100, true},
        {large, large_memory, 4, 300, false},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.frame);
        ASSERT_EQ(Take(event, WAIT_MS), e.buffer) << "oldest first, the consumer's own buffer";
        EXPECT_EQ(BaseOf(e.buffer), e.memory);
        EXPECT_EQ(BufferInfo<uint64_t>(e.buffer, BUFFER_INFO_FRAMEID), e.frame);
        EXPECT_EQ(BufferInfo<size_t>(e.buffer, BUFFER_INFO_DATA_SIZE), e.data_size);
        EXPECT_TRUE(HoldsFrame(e.memory, e.frame, e.data_size));
        EXPECT_EQ(BufferInfo<bool8_t>(e.buffer, BUFFER_INFO_DATA_LARGER_THAN_BUFFER), e.cut ? 1 : 0);
        EXPECT_EQ(BufferInfo<bool8_t>(e.buffer, BUFFER_INFO_IS_INCOMPLETE), e.cut ? 1 : 0);
    }
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

} // namespace
