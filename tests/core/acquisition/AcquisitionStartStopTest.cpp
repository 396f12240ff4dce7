// Starting and stopping an acquisition: the checks, the order of the producer's hooks,
// every way a start can fail and what it leaves behind, stop flags and failures, limited
// acquisitions ending by themselves, restarts with buffers in every queue, engine
// failures, auxiliary buffers, and closing a stream in the middle of it all.

#include "AcquisitionTestSupport.h"

#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace StreamTest;

namespace
{
using AcquisitionStartStopTest = StreamFixture;

using Calls = std::vector<std::string>;

// Each case queues one 64-byte buffer, breaks a single precondition and expects the matching code
// and text. The empty call list is the real point: a refusal has to come before ConfigureStream,
// the first hook of a start, so there is nothing to undo on the device.
TEST_F(AcquisitionStartStopTest, RefusedStartLeavesTheDeviceAndTheBuffersUntouched)
{
    // Backs the composite cases below, cut into two 16-byte segments at offsets 0 and 16.
    uint8_t segment_memory[32];
    struct Case
    {
        const char* name;
        std::function<void()> setup;
        ACQ_START_FLAGS flags;
        uint64_t count;
        GC_ERROR code;
        const char* text;
    };
    const Case cases[] = {
        {"start flags", [&] {}, 1, ACQUIRE_INFINITE, GC_ERR_NOT_IMPLEMENTED,
         "StartAcquisition: the requested acquisition start flag(s) not implemented"},
        {"zero buffers to acquire", [&] {}, ACQ_START_FLAGS_DEFAULT, 0, GC_ERR_INVALID_PARAMETER,
         "StartAcquisition: the consumer requested to acquire zero buffers"},
        {"no buffers announced",
         [&] {
             // The loop has already queued the 64-byte buffer, so it is taken out of the queues
             // before it is revoked. The count of 1 gets past the zero-count check and leaves the
             // missing buffer as the reason for the refusal.
             ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
             ASSERT_EQ(Revoke(open_buffers.front()->GetHandle()), GC_ERR_SUCCESS);
         },
         ACQ_START_FLAGS_DEFAULT, 1, GC_ERR_INVALID_BUFFER,
         "StartAcquisition: no buffers announced, nothing to be acquired"},
        {"zero payload",
         [&] {
             // A payload that is known to be zero gets its own refusal. Comparing sizes could not
             // catch it, since a 64-byte buffer is large enough for zero bytes.
             stream->knows_payload = true;
             stream->payload = 0;
         },
         ACQ_START_FLAGS_DEFAULT, 1, GC_ERR_ERROR,
         "StartAcquisition: the reported stream payload size is zero, nothing to be acquired"},
        {"buffer below the payload",
         [&] {
             stream->knows_payload = true;
             // One byte more than the 64 bytes of the queued buffer, the smallest payload that has
             // to be refused.
             stream->payload = 65;
         },
         ACQ_START_FLAGS_DEFAULT, 1, GC_ERR_BUFFER_TOO_SMALL,
         "StartAcquisition: one or more of the announced buffers are smaller than required"},
        {"composite buffer with too few segments",
         [&] {
             // Three flows against two segments. Each 16-byte segment would hold its 8-byte flow,
             // so the segment count is the one thing that can fail.
             stream->flows = {8, 8, 8};
             std::vector<void*> bases = {segment_memory, segment_memory + 16};
             std::vector<size_t> sizes = {16, 16};
             SharedPointer<GenTLBuffer> out;
             ASSERT_EQ(stream->AnnounceCompositeBufferToOpen(2, bases.data(), sizes.data(), nullptr, out),
                       GC_ERR_SUCCESS);
             Opened(out);
         },
         ACQ_START_FLAGS_DEFAULT, 1, GC_ERR_BUFFER_TOO_SMALL,
         "StartAcquisition: one or more of the announced composite buffers has less segments than required"},
        {"composite segment below its flow",
         [&] {
             // The count matches here and the first flow fits, 8 bytes in 16. The second needs 17
             // bytes and misses its 16-byte segment by one, so segments are compared one by one
             // with their flows: the total of 32 bytes would have covered the 25 needed.
             stream->flows = {8, 17};
             std::vector<void*> bases = {segment_memory, segment_memory + 16};
             std::vector<size_t> sizes = {16, 16};
             SharedPointer<GenTLBuffer> out;
             ASSERT_EQ(stream->AnnounceCompositeBufferToOpen(2, bases.data(), sizes.data(), nullptr, out),
                       GC_ERR_SUCCESS);
             Opened(out);
         },
         ACQ_START_FLAGS_DEFAULT, 1, GC_ERR_BUFFER_TOO_SMALL,
         "StartAcquisition: one or more of the announced composite buffers contains segments with size insufficient "
         "for the flow mapping table"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case gets a newly opened stream. A payload of 65 left from an earlier case, for
        // example, would refuse the composite cases with the wrong text.
        CloseStream();
        branding->composite = true;
        OpenStream();
        const BUFFER_HANDLE h = Alloc(64);
        ASSERT_EQ(stream->QueueBuffer(h), GC_ERR_SUCCESS);
        c.setup();
        // Cleared after the setup, so that the list compared below holds what the start itself
        // called and nothing from announcing, queueing or flushing.
        stream->ClearCalls();
        EXPECT_STREAM_ERROR(stream->StartAcquisition(c.flags, c.count), c.code, c.text);
        EXPECT_EQ(stream->Calls(), Calls{});
        EXPECT_FALSE(stream->IsAcquisitionStarted());
        EXPECT_FALSE(stream->IsStreaming());
    }
}

// Pins the complete hook sequence of a successful start and of its stop. Two buffers are announced
// but just the second is queued, which tells apart the steps that go over announced buffers from
// those that go over queued ones.
TEST_F(AcquisitionStartStopTest, StartAndStopRunTheProducerHooksInOrder)
{
    const std::vector<BUFFER_HANDLE> h = AllocMany(2);
    ASSERT_EQ(stream->QueueBuffer(h[1]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->SetNumAuxBuffers(1), GC_ERR_SUCCESS);
    stream->ClearCalls();
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    // Prepare runs for both announced buffers, queued or not, while the two Schedule calls are for
    // h[1] and the auxiliary buffer. Arm precedes the first Schedule, and the thread is launched
    // last, when the buffers are already in place.
    EXPECT_EQ(stream->Calls(), (Calls{"ConfigureStream", "Prepare", "Prepare", "PrepareAux", "StartStream", "Arm",
                                      "Schedule", "Schedule", "LaunchThread"}));
    // The queued buffer first, then the auxiliary one.
    ASSERT_EQ(stream->Scheduled().size(), 2u);
    EXPECT_EQ(stream->Scheduled()[0], Buf(h[1]));
    EXPECT_TRUE(stream->Scheduled()[1]->IsAuxiliary());
    EXPECT_TRUE(stream->IsStreaming());
    EXPECT_TRUE(InfoBool(STREAM_INFO_IS_GRABBING));
    EXPECT_STREAM_ERROR(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_RESOURCE_IN_USE,
                        "StartAcquisition: acquisition already started");

    stream->ClearCalls();
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // The stop undoes the start from the device inwards and ends with DeconfigureStream. The
    // buffer then drops its scheduled state but stays queued, so a restart can use it without the
    // consumer queueing it again.
    EXPECT_EQ(stream->Calls(), (Calls{"StopStream", "Abort", "Release", "DeconfigureStream"}));
    EXPECT_TRUE(Buf(h[1])->IsQueued());
    EXPECT_FALSE(Buf(h[1])->IsScheduled());
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 1u) << "the auxiliary buffer is not counted";
}

// Makes a start fail at four successive points and compares the full hook list, which shows how
// much is rolled back. A step that itself failed is not undone: a refused ConfigureStream gets no
// DeconfigureStream, and a refused StartStream gets no StopStream. A failed thread launch comes
// last and needs the whole stop sequence.
TEST_F(AcquisitionStartStopTest, FailingStartUndoesWhatItDid)
{
    struct Case
    {
        const char* name;
        std::function<void()> inject;
        GC_ERROR code;
        const char* text;
        // The complete record, covering both the steps reached and the rollback. With preparation
        // refused there is a single Prepare although two buffers are announced, because the first
        // refusal ends the loop.
        Calls calls;
    };
    // clang-format off
    const Case cases[] = {
        {"configuration refused", [this] { stream->configure_result = GC_ERR_IO; }, GC_ERR_IO,
         "ConfigureStream: refused", {"ConfigureStream"}},
        {"preparation refused", [this] { stream->prepare = [](GenTLBuffer*) { return false; }; },
         GC_ERR_OUT_OF_MEMORY, "StartAcquisition: failed to prepare the buffers for streaming",
         {"ConfigureStream", "Prepare", "DeconfigureStream"}},
        {"device stream refused", [this] { stream->start_stream_result = GC_ERR_ACCESS_DENIED; },
         GC_ERR_ACCESS_DENIED, "StartStream: refused", {"ConfigureStream", "Prepare", "Prepare", "StartStream",
                                                        "DeconfigureStream"}},
        {"engine thread not created", [this] { stream->launch_thread_ok = false; }, GC_ERR_RESOURCE_EXHAUSTED,
         "StartAcquisition: failed to create the acquisition engine thread",
         {"ConfigureStream", "Prepare", "Prepare", "StartStream", "Arm", "Schedule", "Schedule", "LaunchThread",
          "StopStream", "Abort", "Release", "DeconfigureStream"}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CloseStream();
        OpenStream();
        const std::vector<BUFFER_HANDLE> h = AllocMany(2);
        QueueAll(h);
        // Injected after opening, announcing and queueing, so the failure can hit nothing but the
        // start.
        c.inject();
        stream->ClearCalls();
        EXPECT_STREAM_ERROR(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), c.code, c.text);
        EXPECT_EQ(stream->Calls(), c.calls);
        EXPECT_FALSE(stream->IsAcquisitionStarted());
        EXPECT_FALSE(stream->IsStreaming());
        EXPECT_TRUE(stream->Scheduled().empty());
        // Both buffers wait in the input pool in their order, ready for the next start.
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 2u);
        for (BUFFER_HANDLE handle : h)
        {
            EXPECT_TRUE(Buf(handle)->IsQueued());
            EXPECT_FALSE(Buf(handle)->IsScheduled());
        }
        // A failed start counts as no start at all, so a consumer that follows it with a stop gets
        // the same error as one that never started.
        EXPECT_STREAM_ERROR(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE,
                            "StopAcquisition: attempt to stop acquisition when it is not started");

        // Nothing of the failure remains: the next start works and delivers.
        stream->configure_result = GC_ERR_SUCCESS;
        // All four injection points go back to success, whichever of them this case used.
        stream->prepare = [](GenTLBuffer*) { return true; };
        stream->start_stream_result = GC_ERR_SUCCESS;
        stream->launch_thread_ok = true;
        ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
        FillAndSettle(1);
        // Getting h[0] first shows that the rollback kept the queueing order, even in the last
        // case, where both buffers had been scheduled and had to be taken back.
        EXPECT_EQ(Take(), h[0]);
        ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    }
}

// The launch fails after the auxiliary buffers were prepared and buffers were scheduled, so the
// flush and the close have to deal with that state while there is no engine thread.
TEST_F(AcquisitionStartStopTest, StreamWhoseEngineThreadNeverStartedClosesWithoutJoiningIt)
{
    QueueAll(AllocMany(2));
    ASSERT_EQ(stream->SetNumAuxBuffers(2), GC_ERR_SUCCESS);
    stream->launch_thread_ok = false;
    EXPECT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_RESOURCE_EXHAUSTED);
    EXPECT_EQ(stream->FlushQueue(ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    CloseStream(); // a join of a thread that never ran would end the process here
}

// A stop with an unknown flag reports an error and still stops. The caller must not read the error
// as "still running": repeating the stop fails with GC_ERR_RESOURCE_IN_USE, as the second call
// shows.
TEST_F(AcquisitionStartStopTest, StopFlagsAreCheckedOnlyAfterTheStop)
{
    QueueAll(AllocMany(1));
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    EXPECT_STREAM_ERROR(stream->StopAcquisition(2), GC_ERR_NOT_IMPLEMENTED,
                        "StopAcquisition: the requested acquisition stop flag(s) not implemented");
    EXPECT_FALSE(stream->IsAcquisitionStarted()) << "stopped all the same";
    EXPECT_STREAM_ERROR(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE,
                        "StopAcquisition: attempt to stop acquisition when it is not started");

    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    EXPECT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_KILL), GC_ERR_SUCCESS);
    // With this set, a stop without a running acquisition succeeds, and it must also leave the
    // marked last error as it was.
    branding->tolerate_double_stop = true;
    MarkLastError();
    EXPECT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    ExpectLastErrorMarked();
}

// An error from the stop must not leave the stream half running. Whichever step fails, the buffers
// come back, the state is idle and another start succeeds.
TEST_F(AcquisitionStartStopTest, FailedStopStillLeavesTheStreamIdle)
{
    const std::vector<BUFFER_HANDLE> h = AllocMany(3);
    QueueAll(h);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    stream->HoldEngine(true);
    stream->Fill(1); // filled, not collected by the engine thread
    for (bool stop_ok : {false, true})
    {
        stream->stop_stream_ok = stop_ok;
        // Exactly one of the two steps fails in each pass: StopStream in the first,
        // DeconfigureStream in the second. Both give the consumer the same code and text.
        stream->deconfigure_ok = !stop_ok;
        EXPECT_STREAM_ERROR(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_IO,
                            "StopAcquisition: failed to stop the streaming");
        EXPECT_FALSE(stream->IsAcquisitionStarted());
        EXPECT_FALSE(stream->IsStreaming());
        // In the first pass these are the filled buffer and the two still scheduled; in the
        // second, three scheduled ones.
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 3u) << "scheduled and filled buffers are back";
        EXPECT_TRUE(stream->FilledNotCollected().empty());
        stream->HoldEngine(false);
        stream->deconfigure_ok = true;
        stream->stop_stream_ok = true;
        // Proves that the failed stop left nothing behind, and supplies the acquisition that the
        // next pass stops. The one started in the last pass is stopped after the loop.
        ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
        stream->HoldEngine(true);
    }
    stream->HoldEngine(false);
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Five buffers and a limit of three leave two buffers with the engine when the limit is reached.
// They make visible what the implicit stop does not do: it stops the device, but taking the
// buffers back is left to the consumer's own stop.
TEST_F(AcquisitionStartStopTest, LimitedAcquisitionEndsByItselfAndWaitsForTheConsumersStop)
{
    const std::vector<BUFFER_HANDLE> h = AllocMany(5);
    QueueAll(h);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, 3), GC_ERR_SUCCESS);
    FillAndSettle(1);
    FillAndSettle(2);
    EXPECT_TRUE(InfoBool(STREAM_INFO_IS_GRABBING));
    FillAndSettle(3);
    // The engine thread calls StopStream itself on the third frame. From here on "grabbing" is
    // false while "started" stays true, so the two must not be used for one another.
    EXPECT_TRUE(stream->StopStreamCalledByEngine());
    EXPECT_FALSE(InfoBool(STREAM_INFO_IS_GRABBING));
    EXPECT_TRUE(stream->IsAcquisitionStarted()) << "started until the consumer stops";
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 3u);

    // Frames the producer still delivers are no longer collected.
    stream->Fill(4);
    // Frame 4 goes into one of the two buffers left with the engine and stays there, since
    // collecting ended with the third frame.
    EXPECT_EQ(stream->FilledNotCollected().size(), 1u);
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 3u);

    // A buffer queued now waits in the input pool for the next start.
    const BUFFER_HANDLE first = Take();
    EXPECT_EQ(first, h[0]);
    ASSERT_EQ(stream->QueueBuffer(first), GC_ERR_SUCCESS);
    EXPECT_FALSE(Buf(first)->IsScheduled());
    // Just the buffer queued a moment ago is counted. The one filled with frame 4 and the one
    // still scheduled join it at the explicit stop, which gives the 3 expected below.
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 1u);

    EXPECT_STREAM_ERROR(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, 3), GC_ERR_RESOURCE_IN_USE,
                        "StartAcquisition: acquisition already started");
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // Input pool: the buffer queued after the implicit stop, then those the engine held.
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 3u);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    // It entered the pool before the stop returned the engine's two buffers, so it is scheduled
    // ahead of them.
    EXPECT_EQ(stream->Scheduled().front(), Buf(first));
    // One buffer was taken during the previous acquisition and two more still wait in the output
    // queue. None of them counts here.
    EXPECT_EQ(InfoU64(STREAM_INFO_NUM_DELIVERED), 0u) << "counted from this start";
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

TEST_F(AcquisitionStartStopTest, RestartsKeepEveryBufferInExactlyOnePlace)
{
    // A with the consumer, B waiting in the output queue, C filled but not collected, D and
    // E scheduled; after each stop and start they move on and nothing is lost.
    const std::vector<BUFFER_HANDLE> h = AllocMany(5);
    QueueAll(h);
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
        EXPECT_EQ(InfoU64(STREAM_INFO_NUM_DELIVERED), 0u);
        // Frame numbers differ from cycle to cycle: cycle 2 uses 21, 22 and 23.
        FillAndSettle(10 * cycle + 1);
        FillAndSettle(10 * cycle + 2);
        const BUFFER_HANDLE a = Take();
        ASSERT_NE(a, nullptr);
        // Two frames have reached the output queue but one was taken, so a buffer counts as
        // delivered when the consumer gets it and not when the engine collects it.
        EXPECT_EQ(InfoU64(STREAM_INFO_NUM_DELIVERED), 1u);
        // Held before the fill, so that this third frame stays between the engine and the output
        // queue and the stop has to recover it from there.
        stream->HoldEngine(true);
        ASSERT_NE(stream->Fill(10 * cycle + 3), nullptr);

        ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_KILL), GC_ERR_SUCCESS);
        stream->HoldEngine(false);
        EXPECT_FALSE(Buf(a)->IsQueued());
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 1u) << "the output queue survives a stop";
        // C, D and E. The stop returns the filled buffer to the input pool along with the
        // scheduled ones, so the frame in C is not delivered.
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 3u);
        size_t queued = 0;
        size_t scheduled = 0;
        for (BUFFER_HANDLE handle : h)
        {
            queued += Buf(handle)->IsQueued() ? 1 : 0;
            scheduled += Buf(handle)->IsScheduled() ? 1 : 0;
        }
        // One more than the 3 above, because IsQueued is also true for B in the output queue while
        // STREAM_INFO_NUM_QUEUED leaves it out. A, held by the consumer, is the fifth.
        EXPECT_EQ(queued, 4u);
        EXPECT_EQ(scheduled, 0u);
        // Back to all five queued for the next cycle: the waiting one and A.
        const BUFFER_HANDLE b = Take();
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(stream->QueueBuffer(b), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->QueueBuffer(a), GC_ERR_SUCCESS);
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 5u);
    }
}

// After an engine failure the consumer still has to stop, and that stop succeeds and returns the
// buffer. It does not make the stream usable again, which is why each pass closes and reopens it.
TEST_F(AcquisitionStartStopTest, EngineFailureLeavesTheStreamStartedButNonFunctional)
{
    // The engine reports a failure as 2; 3 means the same.
    for (int32_t status : {2, 3})
    {
        SCOPED_TRACE(testing::Message() << "wait status " << status);
        CloseStream();
        OpenStream();
        const std::vector<BUFFER_HANDLE> h = AllocMany(2);
        // h[1] is kept back on purpose: queueing it later can then be refused for the failure
        // alone, and not because it is queued already.
        ASSERT_EQ(stream->QueueBuffer(h[0]), GC_ERR_SUCCESS);
        ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
        stream->FailEngine(static_cast<GenTLDataStream::WaitBufStatus>(status));
        // The engine thread sets the mark on its own time, so the test has to wait for it before
        // checking the rest.
        ASSERT_TRUE(TestSupport::WaitFor([this] { return stream->IsMarkedNonFunctional(); }));
        EXPECT_TRUE(stream->IsAcquisitionStarted());
        EXPECT_FALSE(InfoBool(STREAM_INFO_IS_GRABBING));
        EXPECT_EQ(stream->CountCalls("StopStream"), 1u) << "the engine thread stopped the device";
        EXPECT_STREAM_ERROR(stream->QueueBuffer(h[1]), GC_ERR_ACCESS_DENIED,
                            "QueueBuffer: the stream is marked as non-functional, check and reopen the device.");
        ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        EXPECT_TRUE(stream->IsMarkedNonFunctional()) << "until the stream is closed";
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 1u);
    }
}

// The counter has to be reset before the thread is launched. If it were reset afterwards, the
// frame taken in the hook would be wiped out and the count would read 0.
TEST_F(AcquisitionStartStopTest, DeliveredCountRestartsBeforeTheEngineCanFillAnything)
{
    // A frame that arrives and is taken before the start returns still counts.
    const std::vector<BUFFER_HANDLE> h = AllocMany(2);
    QueueAll(h);
    BUFFER_HANDLE early = nullptr;
    // Runs inside StartAcquisition, once the engine thread has been launched, and takes a whole
    // frame through the stream before the start returns.
    stream->after_launch = [&] {
        ASSERT_NE(stream->Fill(1), nullptr);
        ASSERT_TRUE(stream->Settle());
        early = Take();
    };
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    EXPECT_EQ(early, h[0]);
    EXPECT_EQ(InfoU64(STREAM_INFO_NUM_DELIVERED), 1u);
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// At the close, frame 1 waits in the output queue, the other two buffers are with the engine and
// auxiliary buffers are in use, so several places have to be emptied at once.
TEST_F(AcquisitionStartStopTest, CloseDuringAcquisitionStopsAndForgetsEverything)
{
    const std::vector<BUFFER_HANDLE> h = AllocMany(3);
    QueueAll(h);
    ASSERT_EQ(stream->SetBufferHandlingMode(BUFHMODE_NEWEST_ONLY), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->SetNumAuxBuffers(2), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    FillAndSettle(1);
    // These copies keep the buffers alive past the close so that they can be inspected. A use
    // count of 1 afterwards means that the copy here is the last reference.
    std::vector<SharedPointer<GenTLBuffer>> kept = open_buffers;

    stream->ClearCalls();
    CloseStream();
    for (const SharedPointer<GenTLBuffer>& buffer : kept)
    {
        EXPECT_FALSE(buffer->IsQueued());
        EXPECT_FALSE(buffer->IsScheduled());
        EXPECT_EQ(buffer.UseCount(), 1) << "the stream holds no reference any more";
    }
}

// Closes and opens the same stream object during an acquisition, and checks that neither settings
// nor buffers carry over.
TEST_F(AcquisitionStartStopTest, ReopenedStreamStartsFromItsDefaults)
{
    QueueAll(AllocMany(3));
    ASSERT_EQ(stream->SetBufferHandlingMode(BUFHMODE_NEWEST_ONLY), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->SetNumAuxBuffers(2), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    EXPECT_EQ(stream->aux_buffers_created(), 2);
    stream->ClearCalls();
    // Closed by hand instead of through CloseStream, because the test needs this very stream
    // object again for the second Open.
    for (const SharedPointer<GenTLBuffer>& buffer : open_buffers)
        buffer->Close();
    open_buffers.clear();
    ASSERT_EQ(stream->Close(), GC_ERR_SUCCESS);
    // Close on a running stream goes through the same four steps as a normal stop, and the engine
    // is cleaned up only after them.
    EXPECT_EQ(stream->Calls(), (Calls{"StopStream", "Abort", "Release", "DeconfigureStream", "CleanupEngine"}));
    EXPECT_EQ(stream->GetBufferHandlingMode(), uint32_t(BUFHMODE_OLDEST_FIRST));

    // Differs from the 2 configured before the close, so reading 1 after the open proves that the
    // old setting is gone and the default was read anew.
    branding->default_aux = 1;
    ASSERT_EQ(stream->Open(), GC_ERR_SUCCESS);
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_ANNOUNCED), 0u);
    EXPECT_EQ(InfoU64(STREAM_INFO_NUM_UNDERRUN), 0u);
    EXPECT_EQ(stream->GetNumAuxBuffers(), 1u) << "the branding's default at every open";
    EXPECT_FALSE(stream->IsAcquisitionStarted());
}

TEST_F(AcquisitionStartStopTest, OpenFailsWhenTheEngineCannotBeReset)
{
    CloseStream();
    // Built here step by step, since the refusal has to be set between construction and Open.
    stream = MakeSharedPointer<ScriptedStream>(MakeTestTag());
    stream->PostConstruct();
    stream->reset_result = GC_ERR_IO;
    EXPECT_STREAM_ERROR(stream->Open(), GC_ERR_IO, "ResetEngine: refused");
    EXPECT_FALSE(stream->IsOpen());
    // A failed open leaves the object closed but usable: the same object opens once the engine can
    // be reset.
    stream->reset_result = GC_ERR_SUCCESS;
    ASSERT_EQ(stream->Open(), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->GetNewBufferEvent()->Open(), GC_ERR_SUCCESS);
}

// Register streaming and acquisition exclude each other in both directions, with different codes:
// an open bracket refuses a start with GC_ERR_BUSY, while a started acquisition refuses a new
// bracket with GC_ERR_ACCESS_DENIED. Feature persistence is refused in the same way while started.
TEST_F(AcquisitionStartStopTest, OpenRegisterStreamingBracketRefusesAStart)
{
    QueueAll(AllocMany(1));
    ASSERT_EQ(stream->PrepareRegisterStreaming(), GC_ERR_SUCCESS);
    EXPECT_STREAM_ERROR(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_BUSY,
                        "StartAcquisition: not allowed during active persistence operation");
    stream->CleanupRegisterStreaming();
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    EXPECT_EQ(stream->PrepareRegisterStreaming(), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(stream->PrepareFeaturePersistence(), GC_ERR_ACCESS_DENIED);
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    EXPECT_EQ(stream->PrepareFeaturePersistence(), GC_ERR_SUCCESS);
    stream->CleanupFeaturePersistence();
}

TEST_F(AcquisitionStartStopTest, BufferMovesAndDropsAreLogged)
{
    SetLogLevel(5);
    // Begins before the first announcement, since the announcement lines are among those checked.
    TestSupport::StderrCapture capture;
    uint8_t memory[32];
    // Announced first because the expected log-ids end in BUF1 and BUF2: the consumer's memory has
    // to come before the producer's allocation.
    const BUFFER_HANDLE consumer = AnnounceAt(memory, sizeof(memory), nullptr);
    const BUFFER_HANDLE own = Alloc(48, reinterpret_cast<void*>(0xabc0));
    ASSERT_EQ(stream->SetBufferHandlingMode(BUFHMODE_NEWEST_ONLY), GC_ERR_SUCCESS);
    QueueAll({consumer, own});
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    FillAndSettle(1);
    // Nobody takes frame 1, so under the newest-only mode frame 2 pushes it out. This is what
    // produces the "Dropping 1 old blocks" line.
    FillAndSettle(2);
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
    ASSERT_EQ(Revoke(own), GC_ERR_SUCCESS);
    const std::string log = capture.Stop();
    SetLogLevel(0);

    // Each text is searched for on its own, so the order of the lines in the log is not checked.
    for (const char* line :
         {"Announcing buffer (consumer alloc'd), 1 segments, total size 32 bytes, user ptr 0, log-id "
          "LyrTL_STMSTM0_DEV1_BUF1",
          "Announcing buffer (producer alloc'd), 1 segments, total size 48 bytes, user ptr 0xabc0, log-id "
          "LyrTL_STMSTM0_DEV1_BUF2",
          "Acquisition start requested", "Acquisition started",
          "Dropping 1 old blocks depending on the buffer handling mode", "Acquisition stop requested",
          "Acquisition stopped", "Revoking buffer LyrTL_STMSTM0_DEV1_BUF2"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_NE(log.find("Stream "), std::string::npos) << "under the tag Stream";
}

// ---- Auxiliary buffers ----

TEST_F(AcquisitionStartStopTest, AuxiliaryBuffersFollowTheLargestBufferAndTheConfiguredCount)
{
    QueueAll({Alloc(100), Alloc(300)});
    ASSERT_EQ(stream->SetNumAuxBuffers(2), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    // These raw pointers are used again after the stop and the restart, which relies on the stream
    // keeping its auxiliary buffers between acquisitions.
    std::vector<GenTLBuffer*> aux;
    for (GenTLBuffer* buffer : stream->Scheduled())
        if (buffer->IsAuxiliary())
            aux.push_back(buffer);
    ASSERT_EQ(aux.size(), 2u);
    for (GenTLBuffer* buffer : aux)
        EXPECT_EQ(buffer->GetContiguousSize(), 300u);
    EXPECT_STREAM_ERROR(stream->SetNumAuxBuffers(1), GC_ERR_ACCESS_DENIED,
                        "Cannot change the number of auxiliary buffers during active acquisition");
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);

    // A larger buffer grows them; they are kept, not created again.
    Alloc(500);
    // The 500-byte buffer is announced but not queued, so the size follows the largest announced
    // buffer. Each auxiliary buffer grows from 300 to 500 in one resize, and the created count
    // stays at 2.
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    EXPECT_EQ(stream->aux_buffers_created(), 2);
    for (GenTLBuffer* buffer : aux)
    {
        EXPECT_EQ(buffer->GetContiguousSize(), 500u);
        EXPECT_EQ(Scripted(buffer)->resizes, 1);
    }
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);

    ASSERT_EQ(stream->SetNumAuxBuffers(0), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    // With the count at zero, the two auxiliary buffers of the earlier runs must not be scheduled
    // any more.
    for (GenTLBuffer* buffer : stream->Scheduled())
        EXPECT_FALSE(buffer->IsAuxiliary());
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Auxiliary buffers are optional help. If they cannot be prepared or created, the start goes ahead
// with the consumer's buffers alone and frames arrive as usual.
TEST_F(AcquisitionStartStopTest, AuxiliaryBuffersThatCannotBeMadeReadyNeverFailTheStart)
{
    const std::vector<BUFFER_HANDLE> h = AllocMany(2);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE(attempt == 0 ? "preparation refused" : "creation refused");
        QueueAll(h);
        ASSERT_EQ(stream->SetNumAuxBuffers(3), GC_ERR_SUCCESS);
        // Refuses auxiliary buffers alone; refusing a consumer buffer here would fail the start
        // with GC_ERR_OUT_OF_MEMORY.
        if (attempt == 0)
            stream->prepare = [](GenTLBuffer* b) { return !b->IsAuxiliary(); };
        else
            stream->create_throws = true;
        ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
        const std::vector<GenTLBuffer*> scheduled = stream->Scheduled();
        EXPECT_EQ(scheduled.size(), 2u);
        for (GenTLBuffer* buffer : scheduled)
            EXPECT_FALSE(buffer->IsAuxiliary());
        FillAndSettle(1);
        FillAndSettle(2);
        EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 2u);
        // This flush also ends the acquisition: the next pass changes the auxiliary count and
        // starts again without a StopAcquisition, and both would be refused while started. It
        // empties the queues too, so QueueAll can queue the same buffers again.
        ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
        stream->prepare = [](GenTLBuffer*) { return true; };
        stream->create_throws = false;
    }
}

TEST_F(AcquisitionStartStopTest, SettingsAreCheckedAndFrozenWhileStarted)
{
    EXPECT_STREAM_ERROR(stream->SetBufferHandlingMode(BUFHMODE_LAST), GC_ERR_INVALID_VALUE,
                        "Trying to set an unknown buffer handling mode value");
    // Checks both sides of the limit: one above max_aux_bufs is refused, the limit itself is
    // accepted, and the start below runs with that many configured.
    EXPECT_STREAM_ERROR(stream->SetNumAuxBuffers(max_aux_bufs + 1), GC_ERR_INVALID_VALUE,
                        "The requested number of auxiliary buffers is out of valid range");
    EXPECT_EQ(stream->SetNumAuxBuffers(max_aux_bufs), GC_ERR_SUCCESS);
    QueueAll(AllocMany(1));
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    EXPECT_STREAM_ERROR(stream->SetBufferHandlingMode(BUFHMODE_NEWEST_ONLY), GC_ERR_ACCESS_DENIED,
                        "Cannot change the buffer handling mode during active acquisition");
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // The same call that was refused during the acquisition is accepted once it has stopped.
    EXPECT_EQ(stream->SetBufferHandlingMode(BUFHMODE_NEWEST_ONLY), GC_ERR_SUCCESS);
}

// Applying the configured priority is silent without engine control: the first call must not reach
// the hook. The count of 1 after the second call therefore comes from that call alone.
TEST_F(AcquisitionStartStopTest, ConfiguredPriorityReachesTheProducerOnlyWithEngineControl)
{
    stream->SetConfiguredThreadPolicy(0);
    stream->SetConfiguredThreadPriority(0);
    stream->ApplyConfiguredThreadPriority();
    EXPECT_EQ(stream->CountCalls("SetEnginePriority"), 0u);
    branding->engine_control = true;
    stream->ApplyConfiguredThreadPriority();
    EXPECT_EQ(stream->CountCalls("SetEnginePriority"), 1u);
}

} // namespace
