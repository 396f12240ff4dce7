// Queueing buffers and the five queue flushes: where every announced buffer ends up, and
// that a buffer is never left in no queue.

#include "AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace StreamTest;

namespace
{
// The helpers turn the contents of the stream's queues into one list of handles, so a test can
// state where every buffer went as a single comparison.
class DataStreamQueueTest : public StreamFixture
{
protected:
    // Takes every waiting entry, then sends the input pool to the output queue and takes
    // those too: the output queue's order followed by the input pool's.
    std::vector<BUFFER_HANDLE> Drain()
    {
        // A null handle from Take ends each loop, so a buffer that sits in no queue is missing
        // from the list and one entered twice shows up twice. Draining empties the stream, so
        // counts and queue flags have to be checked before the call.
        std::vector<BUFFER_HANDLE> order;
        for (BUFFER_HANDLE h = Take(); h != nullptr; h = Take())
            order.push_back(h);
        EXPECT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
        for (BUFFER_HANDLE h = Take(); h != nullptr; h = Take())
            order.push_back(h);
        return order;
    }

    static std::vector<BUFFER_HANDLE> Sorted(std::vector<BUFFER_HANDLE> handles)
    {
        // The vector is a copy, so the caller keeps its own order. std::less gives a total order
        // even for pointers to unrelated objects, which the plain < operator does not promise.
        std::sort(handles.begin(), handles.end(), std::less<BUFFER_HANDLE>());
        return handles;
    }
};

// Before each flush: A with the consumer (never queued), B in the input pool, C waiting in
// the output queue, D delivered to the consumer.
TEST_F(DataStreamQueueTest, EveryFlushMovesEachBufferToItsPlace)
{
    // The names are indexes into the four handles of a case, h[A] being h[0] and h[D] being h[3],
    // so the table can name buffers before they are allocated.
    enum Name
    {
        A,
        B,
        C,
        D
    };
    struct Case
    {
        ACQ_QUEUE_TYPE type;
        // Expected drain order: the groups in turn, each in ascending handle order.
        std::vector<std::vector<Name>> drain_groups;
        // Both counts are taken right after the flush, before Drain moves anything.
        size_t input_pool;
        size_t waiting;
    };
    // Traced for ACQ_QUEUE_UNQUEUED_TO_INPUT: C stays in the output queue and drains first, B was
    // already in the input pool, and A and D are added behind it in handle order. That leaves 3 in
    // the pool and 1 waiting. ACQ_QUEUE_ALL_TO_INPUT also keeps B in front and puts the other
    // three behind it, hence 4 and 0.
    const Case cases[] = {
        {ACQ_QUEUE_INPUT_TO_OUTPUT, {{C}, {B}}, 0, 2},
        {ACQ_QUEUE_OUTPUT_DISCARD, {{B}}, 1, 0},
        {ACQ_QUEUE_ALL_TO_INPUT, {{B}, {A, C, D}}, 4, 0},
        {ACQ_QUEUE_UNQUEUED_TO_INPUT, {{C}, {B}, {A, D}}, 3, 1},
        {ACQ_QUEUE_ALL_DISCARD, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flush type " << c.type);
        // Each case needs a reopened stream, because the flush and the drain of the previous case
        // have already moved its buffers.
        CloseStream();
        OpenStream();
        const std::vector<BUFFER_HANDLE> h = AllocMany(4);
        // D is queued before C so that the one Take after the flush delivers D and leaves C
        // waiting. B follows only after that flush, which would otherwise carry it to the output
        // queue as well.
        ASSERT_EQ(stream->QueueBuffer(h[D]), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->QueueBuffer(h[C]), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
        ASSERT_EQ(Take(), h[D]);
        ASSERT_EQ(stream->QueueBuffer(h[B]), GC_ERR_SUCCESS);

        EXPECT_EQ(stream->FlushQueue(c.type), GC_ERR_SUCCESS);
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), c.input_pool);
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), c.waiting);

        std::vector<BUFFER_HANDLE> expected;
        std::set<BUFFER_HANDLE> queued;
        for (const std::vector<Name>& group : c.drain_groups)
        {
            std::vector<BUFFER_HANDLE> handles;
            for (Name n : group)
                handles.push_back(h[n]);
            // Only the members of one group are sorted. The order of the groups is part of the
            // expectation, while handle values need not ascend from A to D.
            for (BUFFER_HANDLE handle : Sorted(handles))
            {
                expected.push_back(handle);
                queued.insert(handle);
            }
        }
        // IsQueued must be true for a buffer in either queue and false for one that was discarded
        // or is with the consumer. After ACQ_QUEUE_OUTPUT_DISCARD that means true for B alone.
        for (BUFFER_HANDLE handle : h)
            EXPECT_EQ(Buf(handle)->IsQueued(), queued.count(handle) != 0);
        EXPECT_EQ(Drain(), expected);
    }
}

TEST_F(DataStreamQueueTest, QueueRefusesWhatCannotBeQueued)
{
    const BUFFER_HANDLE h = Alloc();
    ASSERT_EQ(stream->QueueBuffer(h), GC_ERR_SUCCESS);
    EXPECT_STREAM_ERROR(stream->QueueBuffer(h), GC_ERR_RESOURCE_IN_USE, "QueueBuffer: the buffer is already queued");
    // The address of a local variable is a non-null handle that no announce has returned, so the
    // refusal has to come from looking the handle up.
    int not_a_buffer = 0;
    EXPECT_STREAM_ERROR(stream->QueueBuffer(&not_a_buffer), GC_ERR_INVALID_HANDLE,
                        "QueueBuffer: the required buffer was not announced in the data stream.");
    // The value just after the five flush types and the start of the custom range must get the
    // same answer as each other, not fall through to a neighbouring flush.
    EXPECT_STREAM_ERROR(stream->FlushQueue(5), GC_ERR_NOT_IMPLEMENTED,
                        "FlushQueue: unknown queue flush operation requested");
    EXPECT_STREAM_ERROR(stream->FlushQueue(ACQ_QUEUE_CUSTOM_ID), GC_ERR_NOT_IMPLEMENTED,
                        "FlushQueue: unknown queue flush operation requested");
    // Still one entry: the refused second queueing added no duplicate, and the refused flushes
    // moved nothing.
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 1u);
}

TEST_F(DataStreamQueueTest, NonFunctionalStreamRefusesQueueingButStillFlushes)
{
    const std::vector<BUFFER_HANDLE> h = AllocMany(2);
    // One buffer is queued while the stream still works, so the flushes below have something to
    // move. The other stays unqueued for the call that must be refused.
    ASSERT_EQ(stream->QueueBuffer(h[0]), GC_ERR_SUCCESS);
    stream->MarkDead();
    EXPECT_TRUE(stream->IsMarkedNonFunctional());
    EXPECT_STREAM_ERROR(stream->QueueBuffer(h[1]), GC_ERR_ACCESS_DENIED,
                        "QueueBuffer: the stream is marked as non-functional, check and reopen the device.");
    // This is the one flush type that the mark blocks. The loop below runs the other four, among
    // them ACQ_QUEUE_ALL_TO_INPUT, which fills the input pool too and is still accepted.
    EXPECT_STREAM_ERROR(stream->FlushQueue(ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_ACCESS_DENIED,
                        "FlushQueue (unqueued to input): the stream is marked as non-functional, check and reopen the "
                        "device.");
    for (ACQ_QUEUE_TYPE type :
         {ACQ_QUEUE_INPUT_TO_OUTPUT, ACQ_QUEUE_OUTPUT_DISCARD, ACQ_QUEUE_ALL_TO_INPUT, ACQ_QUEUE_ALL_DISCARD})
        EXPECT_EQ(stream->FlushQueue(type), GC_ERR_SUCCESS) << type;

    // Close and reopen make it work again.
    CloseStream();
    OpenStream();
    EXPECT_FALSE(stream->IsMarkedNonFunctional());
    ASSERT_EQ(stream->QueueBuffer(Alloc()), GC_ERR_SUCCESS);
}

TEST_F(DataStreamQueueTest, BufferFlushedToTheOutputCarriesNoData)
{
    // The user pointer is an arbitrary value that the test only compares and never dereferences.
    // It has to come back with the delivery even though no data was received.
    const BUFFER_HANDLE h = Alloc(64, reinterpret_cast<void*>(0x77));
    ASSERT_EQ(stream->QueueBuffer(h), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    EXPECT_TRUE(Buf(h)->IsQueued()) << "waiting in the output queue";
    void* user = nullptr;
    ASSERT_EQ(Take(0, nullptr, &user), h);
    EXPECT_EQ(user, reinterpret_cast<void*>(0x77));
    // Delivery ends the queued state; the flush alone did not, as the check before Take shows.
    EXPECT_FALSE(Buf(h)->IsQueued());
    // The new data flag has an answer for an unfilled buffer, namely 0. The filled size and the
    // frame id have none, so they must report that they are not available instead of returning a
    // zero that looks like a real value.
    EXPECT_EQ(BufferInfo<uint8_t>(h, BUFFER_INFO_NEW_DATA), 0);
    EXPECT_EQ(BufferInfoCode(h, BUFFER_INFO_SIZE_FILLED), GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(BufferInfoCode(h, BUFFER_INFO_FRAMEID), GC_ERR_NOT_AVAILABLE);
}

TEST_F(DataStreamQueueTest, FlushToAnOutputQueueThatRefusesKeepsTheBuffersInTheInputPool)
{
    const std::vector<BUFFER_HANDLE> h = AllocMany(3);
    QueueAll(h);
    stream->output_queue_refuses = true;
    EXPECT_STREAM_ERROR(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_OUT_OF_MEMORY,
                        "FlushQueue (input to output): the output queue cannot take more buffers, the remaining "
                        "buffers stay in the input pool");
    // The failed flush must lose nothing: all three buffers are still counted in the input pool
    // and none is halfway to the consumer.
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 3u);
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 0u);
    for (BUFFER_HANDLE handle : h)
        EXPECT_TRUE(Buf(handle)->IsQueued());

    stream->output_queue_refuses = false;
    // The retry also checks the order. If the refused flush had taken the first buffer out and put
    // it back at the end, the drain would return h[1], h[2], h[0] and the comparison would fail.
    ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(Drain(), h) << "every buffer once, in queue order";
}

TEST_F(DataStreamQueueTest, WhileStreamingQueuedBuffersGoStraightToTheEngine)
{
    const std::vector<BUFFER_HANDLE> h = AllocMany(4);
    // One buffer is queued before the start and one after it, so both ways into the engine are
    // covered: the handover of the pool at start and the direct path while streaming.
    ASSERT_EQ(stream->QueueBuffer(h[0]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->QueueBuffer(h[1]), GC_ERR_SUCCESS);
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 0u) << "the input pool stays empty while streaming";
    EXPECT_TRUE(Buf(h[1])->IsScheduled());
    ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_SUCCESS);
    // The engine's order follows the calls: h[0] from the pool at start, h[1] when it was queued,
    // then the two buffers the flush found unqueued, in ascending handle order.
    std::vector<GenTLBuffer*> expected = {Buf(h[0]), Buf(h[1])};
    std::vector<BUFFER_HANDLE> rest = Sorted({h[2], h[3]});
    for (BUFFER_HANDLE handle : rest)
        expected.push_back(Buf(handle));
    EXPECT_EQ(stream->Scheduled(), expected);
    for (BUFFER_HANDLE handle : h)
    {
        // A scheduled buffer counts as queued for the consumer although the input pool reports 0
        // entries.
        EXPECT_EQ(BufferInfo<uint8_t>(handle, BUFFER_INFO_IS_ACQUIRING), 1);
        EXPECT_EQ(BufferInfo<uint8_t>(handle, BUFFER_INFO_IS_QUEUED), 1);
    }
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // Nothing was filled, so stopping hands all four buffers back and the pool count goes from 0
    // to 4.
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 4u);
    for (BUFFER_HANDLE handle : h)
        EXPECT_FALSE(Buf(handle)->IsScheduled());
}

TEST_F(DataStreamQueueTest, FlushesThatEmptyTheEngineStopTheAcquisitionEvenWhenStoppingFails)
{
    for (ACQ_QUEUE_TYPE type : {ACQ_QUEUE_ALL_TO_INPUT, ACQ_QUEUE_ALL_DISCARD})
    {
        SCOPED_TRACE(testing::Message() << "flush type " << type);
        CloseStream();
        OpenStream();
        const std::vector<BUFFER_HANDLE> h = AllocMany(3);
        QueueAll(h);
        ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
        FillAndSettle(1); // one buffer waits in the output queue
        // Both scripted answers are set to failure only after the start. The flush then has to end
        // the acquisition, take every buffer from the engine and still answer success.
        stream->stop_stream_ok = false;
        stream->deconfigure_ok = false;

        EXPECT_EQ(stream->FlushQueue(type), GC_ERR_SUCCESS);
        EXPECT_FALSE(stream->IsAcquisitionStarted());
        EXPECT_FALSE(stream->IsStreaming());
        EXPECT_TRUE(stream->Scheduled().empty());
        const bool to_input = type == ACQ_QUEUE_ALL_TO_INPUT;
        // At the flush, one buffer waits for delivery and two are with the engine.
        // ACQ_QUEUE_ALL_TO_INPUT has to collect all 3 in the pool, while ACQ_QUEUE_ALL_DISCARD
        // leaves 0 there.
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), to_input ? 3u : 0u);
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 0u);
        for (BUFFER_HANDLE handle : h)
            EXPECT_EQ(Buf(handle)->IsQueued(), to_input);
        // The answers are restored so that closing the stream for the next flush type does not run
        // into the scripted failures.
        stream->stop_stream_ok = true;
        stream->deconfigure_ok = true;
    }
}

} // namespace
