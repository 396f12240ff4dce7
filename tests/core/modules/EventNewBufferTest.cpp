// The new-buffer event as the output queue of a data stream, with fake buffer modules
// standing in for the stream's buffers.

#include "EventTestSupport.h"

#include "GenTLNewBufferEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;
using namespace EventTest;

namespace
{
// A queued entry ties a buffer handle to a user pointer, and the tests follow both through
// delivery, discarding, overwriting and handing back. FakeBuffer records whether it is queued, how
// often that status was set and how often data were copied into it, so the event's effect on a
// buffer can be checked from outside. Delivering or discarding an entry unqueues its buffer, while
// a buffer handed back to the engine stays queued. UserPointer makes distinct non-null values that
// are only compared and never dereferenced.
void* UserPointer(int n)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + n));
}

TEST(NewBufferEventTest, DeliversHandleAndUserPointerAndUnqueuesTheBuffer)
{
    FakeBuffer buffer;
    EventUnderTest<GenTLNewBufferEvent> event(true);
    ASSERT_TRUE(event->AddNewBufferEvent(buffer.Handle(), UserPointer(1)));

    // One byte less than the record, which holds two pointers of 8 bytes each.
    unsigned char small[15];
    size_t size = sizeof(small);
    EXPECT_EVENT_ERROR(event->GetData(small, &size, 0), GC_ERR_BUFFER_TOO_SMALL,
                       "EventGetData: the buffer is too small to hold the data.");
    EXPECT_EQ(size, 15u);
    EXPECT_TRUE(buffer.Queued()) << "a refused delivery leaves the buffer queued";
    EXPECT_EQ(event->GetWaitingBufferCount(), 1u);

    S_EVENT_NEW_BUFFER data{};
    // Set anew because the variable still holds the 15 of the refused call.
    size = sizeof(data);
    ASSERT_EQ(event->GetData(&data, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(data.BufferHandle, buffer.Handle());
    EXPECT_EQ(data.pUserPointer, UserPointer(1));
    EXPECT_FALSE(buffer.Queued());
    EXPECT_EQ(event->GetDeliveredBufferCount(), 1u);
}

// Entries can leave the queue without reaching a consumer in three ways. In each of them the
// buffer must become unqueued, or it would count as waiting although no entry refers to it.
TEST(NewBufferEventTest, EveryDiscardedEntryUnqueuesItsBuffer)
{
    enum Discard
    {
        FLUSH,
        UNREGISTER,
        GET_DATA_WITHOUT_BUFFER
    };
    for (Discard discard : {FLUSH, UNREGISTER, GET_DATA_WITHOUT_BUFFER})
    {
        SCOPED_TRACE(discard);
        FakeBuffer a, b;
        EventUnderTest<GenTLNewBufferEvent> event(true);
        ASSERT_TRUE(event->AddNewBufferEvent(a.Handle(), nullptr));
        ASSERT_TRUE(event->AddNewBufferEvent(b.Handle(), nullptr));
        switch (discard)
        {
        case FLUSH: ASSERT_EQ(event->Flush(), GC_ERR_SUCCESS); break;
        case UNREGISTER: ASSERT_EQ(event->Close(), GC_ERR_SUCCESS); break;
        case GET_DATA_WITHOUT_BUFFER:
            // A call without a buffer and size removes a single entry, so two calls are needed for
            // the two buffers.
            ASSERT_EQ(event->GetData(nullptr, nullptr, 0), GC_ERR_SUCCESS);
            ASSERT_EQ(event->GetData(nullptr, nullptr, 0), GC_ERR_SUCCESS);
            break;
        }
        EXPECT_FALSE(a.Queued());
        EXPECT_FALSE(b.Queued());
        // One status change per buffer: the sum shows that no discard is reported to a buffer
        // twice.
        EXPECT_EQ(a.QueuedStatusCalls() + b.QueuedStatusCalls(), 2);
        EXPECT_EQ(event->GetWaitingBufferCount(), 0u);
        // Discarded entries do not count as delivered, not even those removed through GetData.
        EXPECT_EQ(event->GetDeliveredBufferCount(), 0u);
    }
}

// Unlike the other event kinds, this one accepts entries before it is registered, and Open must
// not clear them, or buffers filled earlier would be lost to the consumer.
TEST(NewBufferEventTest, QueuesWhileUnregisteredAndKeepsItAtRegistration)
{
    FakeBuffer buffer;
    EventUnderTest<GenTLNewBufferEvent> event(false);
    ASSERT_TRUE(event->AddNewBufferEvent(buffer.Handle(), UserPointer(2)));
    ASSERT_EQ(event->Open(), GC_ERR_SUCCESS);
    S_EVENT_NEW_BUFFER data{};
    size_t size = sizeof(data);
    ASSERT_EQ(event->GetData(&data, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(data.BufferHandle, buffer.Handle());
}

// The engine thread's three overwriting modes, with an auxiliary buffer holding the new frame.
TEST(NewBufferEventTest, OverwritesCopyTheAuxiliaryDataIntoTheWaitingBuffers)
{
    struct Case
    {
        const char* name;
        EvtQModification mode;
        std::vector<int> queue_after; // consumer buffer indexes, oldest first; 3 is the auxiliary buffer
        std::vector<int> handed_back; // consumer buffer indexes
        // Copies expected into consumer buffer 0, the oldest entry and the only one a mode here
        // writes to.
        int copies_into_first;
    };
    // All three rows start from the queue 0, 1, 2. Overwriting the oldest copies the new frame
    // into buffer 0 and moves it to the end. Keeping one does the same copy but hands 1 and 2
    // back. Replacing all copies nothing: the auxiliary buffer itself is queued and all three
    // consumer buffers go back.
    const Case cases[] = {
        {"overwrite oldest", EVTQ_OVERWRITE_OLDEST, {1, 2, 0}, {}, 1},
        {"overwrite oldest keeping one", EVTQ_OVERWRITE_OLDEST_KEEP_ONE, {0}, {1, 2}, 1},
        {"replace all", EVTQ_REPLACE_ALL, {3}, {0, 1, 2}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The numbers stand for the image data, so that 77 found in buffer 0 proves the copy came
        // from the auxiliary buffer.
        FakeBuffer consumer[3] = {FakeBuffer(10), FakeBuffer(11), FakeBuffer(12)};
        FakeBuffer aux(77);
        EventUnderTest<GenTLNewBufferEvent> event(true);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(event->AddNewBufferEvent(consumer[i].Handle(), UserPointer(i)));

        std::vector<BUFFER_HANDLE> handed_back;
        ASSERT_TRUE(event->AddNewBufferEvent(aux.Handle(), nullptr, c.mode, handed_back));

        std::vector<BUFFER_HANDLE> expected_back;
        for (int i : c.handed_back)
            expected_back.push_back(consumer[i].Handle());
        // Compares the order as well: handed-back buffers come oldest first.
        EXPECT_EQ(handed_back, expected_back);
        EXPECT_EQ(consumer[0].Copies(), c.copies_into_first);
        EXPECT_EQ(consumer[0].Data(), c.copies_into_first ? 77 : 10);
        EXPECT_EQ(consumer[1].Copies() + consumer[2].Copies(), 0);
        for (FakeBuffer& b : consumer)
            EXPECT_TRUE(b.Queued()) << "handed-back buffers stay queued for the engine";

        // Taking the entries one by one shows the order of the queue, and the count of 0
        // afterwards shows that it held nothing more.
        for (int index : c.queue_after)
        {
            S_EVENT_NEW_BUFFER data{};
            size_t size = sizeof(data);
            ASSERT_EQ(event->GetData(&data, &size, 0), GC_ERR_SUCCESS);
            if (index == 3)
            {
                EXPECT_EQ(data.BufferHandle, aux.Handle());
                continue;
            }
            EXPECT_EQ(data.BufferHandle, consumer[index].Handle()) << "an overwritten entry keeps its buffer";
            EXPECT_EQ(data.pUserPointer, UserPointer(index)) << "and its user pointer";
        }
        EXPECT_EQ(event->GetWaitingBufferCount(), 0u);
    }
}

// These two modes need a waiting buffer to copy into. Without one the call returns false, and the
// auxiliary buffer is neither queued nor handed back. EVTQ_REPLACE_ALL is left out because it
// queues the new buffer itself and so works on an empty queue.
TEST(NewBufferEventTest, OverwritingAnEmptyQueueDropsTheFrame)
{
    FakeBuffer aux(77);
    EventUnderTest<GenTLNewBufferEvent> event(true);
    for (EvtQModification mode : {EVTQ_OVERWRITE_OLDEST, EVTQ_OVERWRITE_OLDEST_KEEP_ONE})
    {
        std::vector<BUFFER_HANDLE> handed_back;
        EXPECT_FALSE(event->AddNewBufferEvent(aux.Handle(), nullptr, mode, handed_back));
        EXPECT_TRUE(handed_back.empty());
    }
    EXPECT_EQ(event->GetWaitingBufferCount(), 0u);
}

// One of two entries is taken first, so that delivered, fired and waiting counts are 1, 2 and 1
// and a reset of the wrong one would show.
TEST(NewBufferEventTest, AcquisitionStartRestartsTheDeliveredCountOnly)
{
    FakeBuffer a, b;
    EventUnderTest<GenTLNewBufferEvent> event(true);
    ASSERT_TRUE(event->AddNewBufferEvent(a.Handle(), nullptr));
    ASSERT_TRUE(event->AddNewBufferEvent(b.Handle(), nullptr));
    S_EVENT_NEW_BUFFER data{};
    size_t size = sizeof(data);
    ASSERT_EQ(event->GetData(&data, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(event->GetDeliveredBufferCount(), 1u);

    event->OnAcquisitionStart();
    EXPECT_EQ(event->GetDeliveredBufferCount(), 0u);
    EXPECT_EQ(event->GetNumFired(), 2u);
    EXPECT_EQ(event->GetWaitingBufferCount(), 1u);

    // Closing discards the entry for b. As that is no delivery, the count stays at the 0 set by
    // the acquisition start.
    ASSERT_EQ(event->Close(), GC_ERR_SUCCESS);
    ASSERT_EQ(event->Open(), GC_ERR_SUCCESS);
    EXPECT_EQ(event->GetNumDelivered(), 0u) << "registration does not touch the delivered count";
}

TEST(NewBufferEventTest, AnswersDataQueriesFromTheDeliveredRecord)
{
    EventUnderTest<GenTLNewBufferEvent> event(false);
    // No buffer module stands behind this handle, so the event has to answer from the bytes of the
    // record alone and must not follow the pointer.
    S_EVENT_NEW_BUFFER record{reinterpret_cast<BUFFER_HANDLE>(0x1234), UserPointer(5)};

    struct Case
    {
        EVENT_DATA_INFO_CMD cmd;
        INFO_DATATYPE type;
        uint64_t value;
    };
    // The ID is the handle and the value is the user pointer, here 0x1005. The numeric ID repeats
    // the handle as an integer.
    const Case cases[] = {
        {EVENT_DATA_ID, INFO_DATATYPE_PTR, 0x1234},
        {EVENT_DATA_VALUE, INFO_DATATYPE_PTR, reinterpret_cast<uintptr_t>(UserPointer(5))},
        {EVENT_DATA_NUMID, INFO_DATATYPE_UINT64, 0x1234},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cmd);
        uint64_t value = 0;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof(value);
        ASSERT_EQ(event->GetDataInfo(&record, sizeof(record), c.cmd, &type, &value, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(size, 8u);
    }

    uint64_t value = 0;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = sizeof(value);
    // 15 bytes cannot hold the whole record and are refused before the command is answered.
    EXPECT_EVENT_ERROR(event->GetDataInfo(&record, 15, EVENT_DATA_ID, &type, &value, &size), GC_ERR_INVALID_PARAMETER,
                       "GetEventDataInfo: invalid event buffer passed");
    EXPECT_EVENT_ERROR(event->GetDataInfo(nullptr, 16, EVENT_DATA_ID, &type, &value, &size), GC_ERR_INVALID_PARAMETER,
                       "GetEventDataInfo: null event buffer passed");
    EXPECT_EVENT_ERROR(event->GetDataInfo(&record, 16, 3, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED,
                       "GetEventDataInfo: unknown event data info command requested");

    size_t max = 0;
    ASSERT_EQ(event->GetEventInfo(EVENT_SIZE_MAX, &type, &max, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(max, 16u);
    ASSERT_EQ(event->GetEventInfo(EVENT_INFO_DATA_SIZE_MAX, &type, &max, &size), GC_ERR_SUCCESS);
    // The value is a single pointer, half of the 16-byte record.
    EXPECT_EQ(max, 8u);
}

// An engine thread replaces the queue (newest only) while consumers take entries: every
// buffer ends up exactly once with the consumer, back with the engine, or still waiting.
TEST(NewBufferEventTest, EveryBufferIsAccountedForWhileTheEngineReplacesTheQueue)
{
    Watchdog watchdog(std::chrono::seconds(60));
    constexpr int frames = 2000;
    // Held through pointers so that growing the vector does not move a buffer whose handle is in
    // use.
    std::vector<std::unique_ptr<FakeBuffer>> buffers;
    for (int i = 0; i < frames; ++i)
        buffers.push_back(std::make_unique<FakeBuffer>(i));
    EventUnderTest<GenTLNewBufferEvent> event(true);

    // Written only by the engine thread and read after it is joined, so it needs no lock.
    std::vector<BUFFER_HANDLE> returned_to_engine;
    std::thread engine([&] {
        for (int i = 0; i < frames; ++i)
        {
            std::vector<BUFFER_HANDLE> handed_back;
            // Even frames replace the queue and odd ones append, so at most two entries wait at a
            // time and buffers regularly go both ways, to the consumers and back to the engine.
            const EvtQModification mode = i % 2 == 0 ? EVTQ_REPLACE_ALL : EVTQ_APPEND;
            ASSERT_TRUE(event->AddNewBufferEvent(buffers[i]->Handle(), nullptr, mode, handed_back));
            returned_to_engine.insert(returned_to_engine.end(), handed_back.begin(), handed_back.end());
        }
    });
    // Sized before the threads start. Each consumer keeps a reference to its own element, which a
    // later growth would invalidate.
    std::vector<std::vector<BUFFER_HANDLE>> delivered(3);
    std::vector<std::thread> consumers;
    std::atomic<bool> engine_done{false};
    for (auto& mine : delivered)
    {
        consumers.emplace_back([&event, &mine, &engine_done] {
            // Both conditions are needed: an empty queue may just mean that the engine is between
            // two frames, and a finished engine may leave entries that still have to be taken.
            while (!engine_done || event->GetWaitingBufferCount() != 0)
            {
                S_EVENT_NEW_BUFFER data{};
                size_t size = sizeof(data);
                // The wait is limited to 2 ms so that a consumer that finds nothing checks the
                // loop condition again.
                if (event->GetData(&data, &size, 2) == GC_ERR_SUCCESS)
                    mine.push_back(data.BufferHandle);
            }
        });
    }
    engine.join();
    // Set only after the join, when no further entry can be added.
    engine_done = true;
    for (std::thread& t : consumers)
        t.join();

    // A multiset keeps duplicates, so a buffer both delivered and handed back would be counted
    // twice below, where a plain set would hide it.
    std::multiset<BUFFER_HANDLE> seen(returned_to_engine.begin(), returned_to_engine.end());
    for (const auto& mine : delivered)
        seen.insert(mine.begin(), mine.end());
    // The consumers leave only once the queue is empty, so no buffer is still waiting and the two
    // lists together must hold all 2000.
    EXPECT_EQ(seen.size(), static_cast<size_t>(frames));
    for (const auto& buffer : buffers)
    {
        EXPECT_EQ(seen.count(buffer->Handle()), 1u);
        const bool was_delivered = std::any_of(delivered.begin(), delivered.end(), [&](const auto& mine) {
            return std::find(mine.begin(), mine.end(), buffer->Handle()) != mine.end();
        });
        EXPECT_EQ(buffer->Queued(), !was_delivered) << "only delivered buffers are unqueued";
    }
}

} // namespace
