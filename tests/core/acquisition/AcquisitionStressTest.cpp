// Consumer threads taking, querying and queueing buffers while the producer fills them
// and another thread starts and stops the acquisition over and over, in every buffer
// handling mode, with and without auxiliary buffers. Afterwards every announced buffer is
// in exactly one place. Meant to run under ThreadSanitizer as much as to find lost buffers.

#include "AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using namespace StreamTest;

namespace
{
using AcquisitionStressTest = StreamFixture;

constexpr size_t NUM_BUFFERS = 8;
constexpr int START_STOP_CYCLES = 150;

TEST_F(AcquisitionStressTest, ConcurrentUseLosesNoBufferAndQueuesNoneTwice)
{
    const std::vector<BUFFER_HANDLE> handles = AllocMany(NUM_BUFFERS, 256);
    QueueAll(handles);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> taken{0};
    std::atomic<int> unexpected_results{0};

    std::thread producer([&] {
        uint64_t frame = 0;
        while (!done)
        {
            ++frame;
            stream->Fill(frame, 64 + frame % 128);
            std::this_thread::yield();
        }
    });

    auto consumer = [&] {
        while (!done)
        {
            GC_ERROR result = GC_ERR_SUCCESS;
            const BUFFER_HANDLE h = Take(2, &result);
            if (h == nullptr)
            {
                if (result != GC_ERR_TIMEOUT)
                    ++unexpected_results;
                continue;
            }
            ++taken;
            uint64_t frame = 0;
            size_t size = sizeof(frame);
            INFO_DATATYPE type = 0;
            // A buffer handed over by a flush carries no data; one filled by the engine does.
            const GC_ERROR info = stream->GetBufferInfo(h, BUFFER_INFO_FRAMEID, &type, &frame, &size);
            if (info != GC_ERR_SUCCESS && info != GC_ERR_NOT_AVAILABLE)
                ++unexpected_results;
            uint32_t segments = 0;
            if (stream->GetNumBufferSegments(h, &segments) != GC_ERR_SUCCESS || segments != 1)
                ++unexpected_results;
            DS_BUFFER_INFO_STACKED stacked[2] = {};
            uint8_t queued = 0;
            stacked[0] = {BUFFER_INFO_IS_QUEUED, 0, &queued, 1, 0};
            stacked[1] = {BUFFER_INFO_DATA_SIZE, 0, &size, sizeof(size), 0};
            if (stream->GetBufferInfoStacked(h, stacked, 2) != GC_ERR_SUCCESS)
                ++unexpected_results;
            // A flush of the controller may have queued it again meanwhile.
            const GC_ERROR queue = stream->QueueBuffer(h);
            if (queue != GC_ERR_SUCCESS && queue != GC_ERR_RESOURCE_IN_USE)
                ++unexpected_results;
            InfoU64(STREAM_INFO_NUM_UNDERRUN);
        }
    };
    std::thread consumer_a(consumer);
    std::thread consumer_b(consumer);

    for (int cycle = 0; cycle < START_STOP_CYCLES; ++cycle)
    {
        EXPECT_EQ(stream->SetBufferHandlingMode(cycle % 3), GC_ERR_SUCCESS);
        EXPECT_EQ(stream->SetNumAuxBuffers(cycle % 4 == 3 ? 2 : 0), GC_ERR_SUCCESS);
        const uint64_t count = cycle % 5 == 4 ? 3 : ACQUIRE_INFINITE;
        EXPECT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, count), GC_ERR_SUCCESS);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        switch (cycle % 6)
        {
        case 0: EXPECT_EQ(stream->FlushQueue(ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS); break;
        case 1:
            EXPECT_EQ(stream->FlushQueue(ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_SUCCESS);
            EXPECT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_KILL), GC_ERR_SUCCESS);
            break;
        case 2:
            EXPECT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
            EXPECT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
            break;
        default: EXPECT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS); break;
        }
        // Buffers a consumer took while a flush requeued them are queued already; any
        // buffer left with nobody goes back in.
        EXPECT_EQ(stream->FlushQueue(ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_SUCCESS);
    }

    done = true;
    producer.join();
    consumer_a.join();
    consumer_b.join();
    EXPECT_EQ(unexpected_results, 0);
    EXPECT_GT(taken, 0u);

    // Nothing is left with the engine, and every buffer is in one queue exactly once: the
    // consumers queued again whatever they took, so no flush is needed to find them all.
    EXPECT_FALSE(stream->IsAcquisitionStarted());
    EXPECT_TRUE(stream->Scheduled().empty());
    EXPECT_TRUE(stream->FilledNotCollected().empty());
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED) + InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), NUM_BUFFERS);
    for (BUFFER_HANDLE h : handles)
    {
        EXPECT_TRUE(Buf(h)->IsQueued());
        EXPECT_FALSE(Buf(h)->IsScheduled());
    }
    std::multiset<BUFFER_HANDLE> drained;
    for (BUFFER_HANDLE h = Take(); h != nullptr; h = Take())
        drained.insert(h);
    ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    for (BUFFER_HANDLE h = Take(); h != nullptr; h = Take())
        drained.insert(h);
    EXPECT_EQ(drained, std::multiset<BUFFER_HANDLE>(handles.begin(), handles.end()));
}

} // namespace
