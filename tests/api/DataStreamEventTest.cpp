// Events of a data stream from the consumer's side: which kinds it offers, and the
// new-buffer event as the output queue: waiting for a frame, woken by kill and
// unregistration, entries that outlast a too small buffer or are discarded on purpose,
// and frames that arrive before anyone registered.

#include "DataStreamTestSupport.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace DataStreamTest;

using DataStreamEventTest = DataStreamFixture;

// The first loop leaves its registrations in place and the last loop relies on them: for each type
// one unregistration succeeds and a second one finds nothing left to remove.
TEST_F(DataStreamEventTest, TheStreamOffersNewBufferErrorAndModuleEventsOnly)
{
    for (const EVENT_TYPE type : {EVENT_NEW_BUFFER, EVENT_ERROR, EVENT_MODULE})
    {
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        ASSERT_EQ(api.GCRegisterEvent(stream, type, &event), GC_ERR_SUCCESS) << type;
        // Starts at a value that equals none of the three types, so a call that reports success
        // without writing an answer fails the comparison.
        int32_t answered = -1;
        size_t size = sizeof answered;
        INFO_DATATYPE info_type = INFO_DATATYPE_UNKNOWN;
        ASSERT_EQ(api.EventGetInfo(event, EVENT_EVENT_TYPE, &info_type, &answered, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(answered, type);
        EVENT_HANDLE again = GENTL_INVALID_HANDLE;
        // One registration per type and module. The refusal leaves the first handle usable, as the
        // parent query on it just below shows.
        EXPECT_API_ERROR(api.GCRegisterEvent(stream, type, &again), GC_ERR_RESOURCE_IN_USE,
                         "Open/Register: requested object is already in use")
            << type;
        DS_HANDLE parent = GENTL_INVALID_HANDLE;
        // Despite its name the call answers for an event handle too, and gives the module the
        // event was registered on: the stream, not the device.
        ASSERT_EQ(api.DSGetParentDev(event, &parent), GC_ERR_SUCCESS);
        EXPECT_EQ(parent, stream) << "registered under the stream";
    }
    size_t entry_size = 0;
    size_t size = sizeof entry_size;
    INFO_DATATYPE info_type = INFO_DATATYPE_UNKNOWN;
    EVENT_HANDLE new_buffer = GENTL_INVALID_HANDLE;
    // The loop's handle went out of scope with its body while the registration stayed, so it has
    // to go first or registering again would answer GC_ERR_RESOURCE_IN_USE. The new registration
    // is the one the last loop removes.
    ASSERT_EQ(api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
    new_buffer = RegisterNewBuffer();
    ASSERT_EQ(api.EventGetInfo(new_buffer, EVENT_SIZE_MAX, &info_type, &entry_size, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(entry_size, sizeof(S_EVENT_NEW_BUFFER));

    const EVENT_TYPE unsupported[] = {EVENT_REMOTE_DEVICE, EVENT_FEATURE_INVALIDATE, EVENT_FEATURE_CHANGE, 1000};
    for (const EVENT_TYPE type : unsupported)
    {
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        EXPECT_API_ERROR(api.GCRegisterEvent(stream, type, &event), GC_ERR_NOT_IMPLEMENTED,
                         "RegisterEvent: requested event type not implemented for given module.")
            << type;
        EXPECT_EQ(event, nullptr);
    }
    for (const EVENT_TYPE type : {EVENT_NEW_BUFFER, EVENT_ERROR, EVENT_MODULE})
    {
        EXPECT_EQ(api.GCUnregisterEvent(stream, type), GC_ERR_SUCCESS) << type;
        EXPECT_API_ERROR(api.GCUnregisterEvent(stream, type), GC_ERR_NOT_INITIALIZED,
                         "Close/Unregister: requested handle not found in the pool")
            << type;
    }

    // A buffer is an event source with an error event of its own.
    const BUFFER_HANDLE buffer = Alloc(32);
    EVENT_HANDLE buffer_event = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.GCRegisterEvent(buffer, EVENT_ERROR, &buffer_event), GC_ERR_SUCCESS);
    // Finished frames are reported on the stream's event, so a buffer refuses this type although
    // it accepts an error event.
    EXPECT_EQ(api.GCRegisterEvent(buffer, EVENT_NEW_BUFFER, &buffer_event), GC_ERR_NOT_IMPLEMENTED);
}

// The three wakes run in order against one event handle, so the unregistration has to come last:
// it invalidates the handle the other two still need.
TEST_F(DataStreamEventTest, AWaitingConsumerIsWokenByAFrameAKillOrTheUnregistration)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(2, 64);
    QueueAll(buffers);
    EVENT_HANDLE event = RegisterNewBuffer();
    GC_ERROR result = GC_ERR_SUCCESS;
    // Both buffers are queued for input, but nothing has been filled. With a timeout of 0 the call
    // answers GC_ERR_TIMEOUT at once instead of blocking.
    EXPECT_EQ(Take(event, 0, &result), nullptr);
    EXPECT_EQ(result, GC_ERR_TIMEOUT);
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);

    // A consumer that had not reached its wait yet when the event was unregistered finds
    // the handle gone instead; either ends it.
    const struct
    {
        const char* name;
        std::function<void()> wake;
        GC_ERROR result;
        // The answer when the wake comes before the consumer is inside EventGetData. It differs
        // from `result` in the last row only; a kill is expected to abort even a wait that starts
        // after it.
        GC_ERROR before_the_wait;
    } wakers[] = {
        {"a frame", [&] { Fill(1); }, GC_ERR_SUCCESS, GC_ERR_SUCCESS},
        {"EventKill", [&] { EXPECT_EQ(api.EventKill(event), GC_ERR_SUCCESS); }, GC_ERR_ABORT, GC_ERR_ABORT},
        {"GCUnregisterEvent", [&] { EXPECT_EQ(api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER), GC_ERR_SUCCESS); },
         GC_ERR_ABORT, GC_ERR_INVALID_HANDLE},
    };
    for (const auto& w : wakers)
    {
        // Only this flag is read while both threads run, hence the atomic. The other two are plain
        // variables because they are read after join(), which orders them behind the consumer's
        // writes.
        std::atomic<bool> waiting{false};
        GC_ERROR answered = GC_ERR_ERROR;
        BUFFER_HANDLE taken = nullptr;
        std::thread consumer([&] {
            waiting = true;
            taken = Take(event, GENTL_INFINITE, &answered);
        });
        ASSERT_TRUE(TestSupport::WaitFor([&] { return waiting.load(); }));
        // The consumer is in EventGetData, or about to be: the wake reaches it either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        w.wake();
        consumer.join();
        EXPECT_TRUE(answered == w.result || answered == w.before_the_wait) << w.name << " " << answered;
        // Frames fill buffers in the order they were queued, so the frame row hands out
        // buffers[0]. An aborted wait hands out none.
        EXPECT_EQ(taken, w.result == GC_ERR_SUCCESS ? buffers[0] : nullptr) << w.name;
    }
    EXPECT_EQ(Take(event, 0, &result), nullptr);
    EXPECT_EQ(result, GC_ERR_INVALID_HANDLE) << "unregistered";
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

TEST_F(DataStreamEventTest, AnEntryOutlastsATooSmallBufferAndANullBufferDiscardsIt)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(2, 64);
    QueueAll(buffers);
    const EVENT_HANDLE event = RegisterNewBuffer();
    // Moves both queued buffers to the output queue without an acquisition, so the test has
    // exactly two entries, buffers[0] ahead of buffers[1], and no engine adding more.
    ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);

    // One byte short of an entry, the largest size that still has to be refused.
    uint8_t small[sizeof(S_EVENT_NEW_BUFFER) - 1] = {};
    size_t size = sizeof small;
    EXPECT_API_ERROR(api.EventGetData(event, small, &size, 0), GC_ERR_BUFFER_TOO_SMALL,
                     "EventGetData: the buffer is too small to hold the data.");
    EXPECT_EQ(NumAwaitingDelivery(), 2u);
    EXPECT_TRUE(IsQueued(buffers[0])) << "still waiting for the consumer";

    size = 0;
    // A null buffer is no size query here, unlike in the GetInfo calls: it removes the oldest
    // entry. The awaiting count goes from 2 to 1, and the next Take gets buffers[1].
    ASSERT_EQ(api.EventGetData(event, nullptr, &size, 0), GC_ERR_SUCCESS);
    EXPECT_FALSE(IsQueued(buffers[0])) << "discarded, back with the consumer";
    EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_DELIVERED), 0u) << "nothing was delivered";
    EXPECT_EQ(Take(event), buffers[1]);
    EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_DELIVERED), 1u);

    // EventFlush discards like DSFlushQueue(ACQ_QUEUE_OUTPUT_DISCARD).
    QueueAll(buffers);
    // Both buffers were back with the consumer, one by the discard and one by delivery, so they
    // could be queued again. This gives EventFlush two entries to drop in one call.
    ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    ASSERT_EQ(api.EventFlush(event), GC_ERR_SUCCESS);
    EXPECT_EQ(NumAwaitingDelivery(), 0u);
    EXPECT_FALSE(IsQueued(buffers[0]));
    EXPECT_FALSE(IsQueued(buffers[1]));
}

TEST_F(DataStreamEventTest, FramesWaitForARegistrationAndAnUnregistrationDiscardsThem)
{
    const std::vector<BUFFER_HANDLE> buffers = AnnounceMany(2, 64);
    QueueAll(buffers);
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
    ASSERT_TRUE(Fill(1));
    EXPECT_EQ(NumAwaitingDelivery(), 1u) << "the output queue takes frames before anyone registered";

    EVENT_HANDLE event = RegisterNewBuffer();
    EXPECT_EQ(Take(event), buffers[0]);
    ASSERT_TRUE(Fill(2));
    // Frame 2 sits untaken in buffers[1] at this point, so the unregistration has an entry to
    // discard.
    ASSERT_EQ(api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
    EXPECT_EQ(NumAwaitingDelivery(), 0u);
    EXPECT_FALSE(IsQueued(buffers[1])) << "the discarded frame's buffer is the consumer's again";

    event = RegisterNewBuffer();
    // The new registration starts with an empty queue: frame 2 does not come back with it.
    EXPECT_EQ(Take(event), nullptr);
    QueueAll(buffers);
    ASSERT_TRUE(Fill(3));
    // Both buffers were free again, buffers[0] after its delivery and buffers[1] after the
    // discard. Queued anew in that order, frame 3 lands in buffers[0].
    EXPECT_EQ(Take(event, WAIT_MS), buffers[0]);
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

} // namespace
