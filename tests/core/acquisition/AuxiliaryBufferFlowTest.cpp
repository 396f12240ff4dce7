// Auxiliary buffers seen from the consumer's side of a stream: they appear in no count,
// no buffer list and no buffer query, and a frame that landed in one reaches the
// consumer in one of its own buffers, truncated and flagged when that buffer is smaller.

#include "AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StreamTest;

namespace
{
class AuxiliaryBufferFlowTest : public StreamFixture
{
protected:
    std::vector<GenTLBuffer*> ScheduledAux() const
    {
        std::vector<GenTLBuffer*> aux;
        for (GenTLBuffer* buffer : stream->Scheduled())
            if (buffer->IsAuxiliary())
                aux.push_back(buffer);
        return aux;
    }
};

TEST_F(AuxiliaryBufferFlowTest, AuxiliaryBuffersAreInvisibleToEveryConsumerQuery)
{
    const std::vector<BUFFER_HANDLE> consumer = AllocMany(2);
    QueueAll(consumer);
    ASSERT_EQ(stream->SetBufferHandlingMode(BUFHMODE_OLDEST_FIRST_OVERWRITE), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->SetNumAuxBuffers(3), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    const std::vector<GenTLBuffer*> aux = ScheduledAux();
    ASSERT_EQ(aux.size(), 3u);
    // Both consumer buffers and one auxiliary buffer filled: two entries wait, not three.
    for (uint64_t frame = 1; frame <= 3; ++frame)
        FillAndSettle(frame);

    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_ANNOUNCED), 2u);
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 2u);
    uint32_t announced_register = 0;
    size_t size = sizeof(announced_register);
    ASSERT_EQ(stream->ReadPort(0x10000000, &announced_register, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(announced_register, 2u);
    BUFFER_HANDLE listed = nullptr;
    EXPECT_STREAM_ERROR(stream->GetBufferID(2, &listed), GC_ERR_INVALID_INDEX,
                        "GetBufferID: invalid buffer index, exceeding number of buffers");

    const BUFFER_HANDLE aux_handle = aux.front()->GetHandle();
    uint64_t value = 0;
    size = sizeof(value);
    INFO_DATATYPE type = 0;
    EXPECT_STREAM_ERROR(stream->GetBufferInfo(aux_handle, BUFFER_INFO_FRAMEID, &type, &value, &size),
                        GC_ERR_INVALID_HANDLE,
                        "GetBufferInfo: the required buffer was not announced in the data stream.");
    size_t chunks = 0;
    EXPECT_STREAM_ERROR(stream->GetBufferChunkData(aux_handle, nullptr, &chunks), GC_ERR_INVALID_HANDLE,
                        "GetBufferChunkData: the required buffer was not announced in the data stream.");
    EXPECT_STREAM_ERROR(stream->QueueBuffer(aux_handle), GC_ERR_INVALID_HANDLE,
                        "QueueBuffer: the required buffer was not announced in the data stream.");

    // Every waiting entry names a consumer buffer.
    for (int i = 0; i < 2; ++i)
    {
        const BUFFER_HANDLE taken = Take();
        EXPECT_TRUE(taken == consumer[0] || taken == consumer[1]);
    }
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Consumer buffers of 300 and 100 bytes give auxiliary buffers of 300 bytes. The script
// makes the third frame (300 bytes) land in the auxiliary buffer and be copied over the
// 100-byte buffer, which waits in the output queue then.
TEST_F(AuxiliaryBufferFlowTest, AFrameCopiedIntoASmallerConsumerBufferIsCutAndFlagged)
{
    const struct
    {
        const char* name;
        uint32_t mode;
        std::vector<size_t> announce;      // sizes in announce order: the engine fills them so
        std::vector<uint64_t> frame_sizes; // of frames 1 to 3
        std::vector<size_t> taken_sizes;   // sizes of the buffers the consumer then takes, in order
    } cases[] = {
        // [100: f1, 300: f2] waiting; f3 overwrites the oldest, the 100-byte buffer.
        {"OldestFirstOverwrite", BUFHMODE_OLDEST_FIRST_OVERWRITE, {100, 300}, {100, 300, 300}, {300, 100}},
        // f2 replaces f1; f3 overwrites the only entry, in the 100-byte buffer.
        {"NewestOnly", BUFHMODE_NEWEST_ONLY, {300, 100}, {300, 100, 300}, {100}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CloseStream();
        OpenStream();
        std::vector<BUFFER_HANDLE> consumer;
        for (size_t buffer_size : c.announce)
            consumer.push_back(Alloc(buffer_size));
        QueueAll(consumer);
        ASSERT_EQ(stream->SetBufferHandlingMode(c.mode), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->SetNumAuxBuffers(1), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
        const std::vector<GenTLBuffer*> aux = ScheduledAux();
        ASSERT_EQ(aux.size(), 1u);
        EXPECT_EQ(aux.front()->GetContiguousSize(), 300u) << "sized to the largest announced buffer";
        for (uint64_t frame = 1; frame <= 3; ++frame)
            FillAndSettle(frame, c.frame_sizes[frame - 1]);

        for (size_t expected_size : c.taken_sizes)
        {
            const BUFFER_HANDLE h = Take();
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(BufferInfo<size_t>(h, BUFFER_INFO_SIZE), expected_size);
            const bool copied = expected_size == 100; // the overwritten one
            EXPECT_EQ(BufferInfo<uint64_t>(h, BUFFER_INFO_FRAMEID), copied ? 3u : 2u);
            EXPECT_EQ(Buf(h)->StampInMemory(), BufferInfo<uint64_t>(h, BUFFER_INFO_FRAMEID))
                << "the data is the frame's, in the consumer's own memory";
            EXPECT_EQ(BufferInfo<void*>(h, BUFFER_INFO_BASE), Buf(h)->GetContiguousBase());
            EXPECT_EQ(BufferInfo<size_t>(h, BUFFER_INFO_DATA_SIZE), expected_size);
            EXPECT_EQ(BufferInfo<bool8_t>(h, BUFFER_INFO_DATA_LARGER_THAN_BUFFER), copied ? 1 : 0);
            EXPECT_EQ(BufferInfo<bool8_t>(h, BUFFER_INFO_IS_INCOMPLETE), copied ? 1 : 0);
            EXPECT_EQ(BufferInfo<bool8_t>(h, BUFFER_INFO_NEW_DATA), 1);
        }
        ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    }
}

} // namespace
