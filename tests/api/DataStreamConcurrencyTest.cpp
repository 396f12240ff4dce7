// Consumer threads on data streams at once: opens, announces and event registrations
// racing the close and reopen of the stream or its Device, an announce refused for its
// output pointer while another thread lists the buffers, and a short stress run of
// consumers taking, querying and queueing buffers while the producer fills them and
// another thread starts and stops. Calls that lose a race either work or are refused;
// nothing a late call made outlives the close it raced, and no buffer gets lost.

#include "CloseRace.h"
#include "DataStreamTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace DataStreamTest;

using TestSupport::UnexpectedCodes;

constexpr TestSupport::RaceSize kRace{4, 100, 300};

class DataStreamConcurrencyTest : public DataStreamFixture
{
protected:
    UnexpectedCodes unexpected;
};

TEST_F(DataStreamConcurrencyTest, StreamOpensRacingDevCloseAndReopenNeverOpenAStreamOfAnEndedConnection)
{
    std::atomic<DEV_HANDLE> current{device};
    ASSERT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
    TestSupport::Race(
        kRace,
        [&](int, int) {
            DS_HANDLE opened = GENTL_INVALID_HANDLE;
            // Refused: the Device's handle is gone, its connection ended after the lookup
            // (no streams, or the stream found belongs to it), or another thread has it.
            const GC_ERROR code = api.DevOpenDataStream(current.load(), "cam1 0", &opened);
            unexpected.Check("DevOpenDataStream", code,
                             {GC_ERR_INVALID_HANDLE, GC_ERR_NOT_IMPLEMENTED, GC_ERR_RESOURCE_IN_USE});
            if (code == GC_ERR_SUCCESS)
                unexpected.Check("DSClose", api.DSClose(opened), {GC_ERR_INVALID_HANDLE});
        },
        [&] {
            unexpected.Check("DevClose", api.DevClose(current.load()), {});
            DEV_HANDLE reopened = GENTL_INVALID_HANDLE;
            unexpected.Check("IFOpenDevice", api.IFOpenDevice(itf, "cam1", DEVICE_ACCESS_CONTROL, &reopened), {});
            current = reopened;
        });

    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
    EXPECT_EQ(script.streams_opened_without_connection, 0);
    device = current.load();
    stream = OpenStream(device);
    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    EXPECT_EQ(script.streams_alive, 0) << "no stream outlives its connection";
    device = OpenDevice("cam1");
    stream = OpenStream(device);
}

TEST_F(DataStreamConcurrencyTest, AnnouncesRacingDSCloseAndReopenLeaveNoBufferHandleTheStreamDoesNotKnow)
{
    std::mutex mutex;
    std::vector<BUFFER_HANDLE> announced; // under `mutex`
    TestSupport::Race(
        kRace,
        [&](int t, int) {
            BUFFER_HANDLE buffer = GENTL_INVALID_HANDLE;
            // Refused: the stream's handle is gone, or the stream closed between the
            // announce and the open of the buffer's handle.
            const GC_ERROR code = t % 2 == 0 ? api.DSAllocAndAnnounceBuffer(stream, 64, nullptr, &buffer)
                                             : api.DSGetBufferID(stream, 0, &buffer);
            unexpected.Check(t % 2 == 0 ? "DSAllocAndAnnounceBuffer" : "DSGetBufferID", code,
                             {GC_ERR_INVALID_HANDLE, GC_ERR_INVALID_INDEX});
            if (code == GC_ERR_SUCCESS && t % 2 == 0)
            {
                std::lock_guard<std::mutex> guard(mutex);
                announced.push_back(buffer);
            }
        },
        [&] {
            unexpected.Check("DSClose", api.DSClose(stream), {});
            DS_HANDLE reopened = GENTL_INVALID_HANDLE;
            unexpected.Check("DevOpenDataStream", api.DevOpenDataStream(device, "cam1 0", &reopened), {});
            EXPECT_EQ(reopened, stream) << "the same stream object, so the old handle value works again";
        });

    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
    EXPECT_EQ(script.buffers_opened_unknown_to_their_stream, 0);
    // A buffer handle still open belongs to the stream as it is now. Handle values repeat
    // when a later buffer takes the memory of a closed one.
    size_t open_handles = 0;
    size_t unknown_to_the_stream = 0;
    for (const BUFFER_HANDLE buffer : std::set<BUFFER_HANDLE>(announced.begin(), announced.end()))
    {
        void* parent = nullptr;
        if (api.DSGetParentDev(buffer, &parent) != GC_ERR_SUCCESS)
            continue;
        ++open_handles;
        if (BufferInfoCode(buffer, BUFFER_INFO_SIZE) != GC_ERR_SUCCESS)
            ++unknown_to_the_stream;
    }
    EXPECT_EQ(unknown_to_the_stream, 0u) << "of " << open_handles << " open buffer handles";
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), open_handles);
}

TEST_F(DataStreamConcurrencyTest, AnAnnounceRefusedForItsOutputPointerNeverShowsItsBufferToOtherThreads)
{
    constexpr int kRounds = 3000;
    std::atomic<bool> done{false};
    std::atomic<int> listed{0};
    std::atomic<int> queued{0};
    std::thread lister([&] {
        while (!done)
        {
            BUFFER_HANDLE buffer = GENTL_INVALID_HANDLE;
            if (api.DSGetBufferID(stream, 0, &buffer) != GC_ERR_SUCCESS)
                continue;
            ++listed;
            // Queued, it would be in a queue or with the engine when the stream forgets it.
            if (api.DSQueueBuffer(stream, buffer) == GC_ERR_SUCCESS)
                ++queued;
        }
    });
    for (int round = 0; round < kRounds; ++round)
    {
        unexpected.Check("DSAllocAndAnnounceBuffer", api.DSAllocAndAnnounceBuffer(stream, 64, nullptr, nullptr),
                         {GC_ERR_INVALID_PARAMETER});
        void* memory_a = Memory(16);
        unexpected.Check("DSAnnounceBuffer", api.DSAnnounceBuffer(stream, memory_a, 16, nullptr, nullptr),
                         {GC_ERR_INVALID_PARAMETER});
    }
    done = true;
    lister.join();
    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
    EXPECT_EQ(listed, 0) << "the refused buffers were never listed";
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 0u);
}

TEST_F(DataStreamConcurrencyTest, EventRegistrationsRacingDSCloseAndReopenLeaveNothingBehind)
{
    const EVENT_TYPE types[] = {EVENT_NEW_BUFFER, EVENT_ERROR, EVENT_MODULE};
    TestSupport::Race(
        kRace,
        [&](int t, int i) {
            const EVENT_TYPE type = types[(t + i) % 3];
            EVENT_HANDLE event = GENTL_INVALID_HANDLE;
            // Refused: the stream's handle is gone or closed after the lookup, or another
            // thread holds the registration.
            unexpected.Check("GCRegisterEvent", api.GCRegisterEvent(stream, type, &event),
                             {GC_ERR_INVALID_HANDLE, GC_ERR_RESOURCE_IN_USE});
            size_t size = 0;
            if (event != nullptr)
                unexpected.Check("EventGetData", api.EventGetData(event, nullptr, &size, 0),
                                 {GC_ERR_INVALID_HANDLE, GC_ERR_TIMEOUT, GC_ERR_ABORT});
            unexpected.Check("GCUnregisterEvent", api.GCUnregisterEvent(stream, type),
                             {GC_ERR_INVALID_HANDLE, GC_ERR_NOT_INITIALIZED});
        },
        [&] {
            unexpected.Check("DSClose", api.DSClose(stream), {});
            DS_HANDLE reopened = GENTL_INVALID_HANDLE;
            unexpected.Check("DevOpenDataStream", api.DevOpenDataStream(device, "cam1 0", &reopened), {});
        });

    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
    ASSERT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
    stream = OpenStream(device);
    for (const EVENT_TYPE type : types)
    {
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.GCRegisterEvent(stream, type, &event), GC_ERR_SUCCESS) << type << ": nothing left registered";
    }
}

// Two consumers take, query and queue buffers while the producer fills them and this
// thread starts and stops over and over, with the flushes that stop on their own.
// Afterwards every buffer is in exactly one queue once. Meant for ThreadSanitizer as much
// as for lost buffers.
TEST_F(DataStreamConcurrencyTest, ConsumersAndTheProducerRacingStartsAndStopsLoseNoBuffer)
{
    constexpr size_t kBuffers = 8;
    constexpr int kCycles = 60;
    std::vector<BUFFER_HANDLE> buffers;
    for (size_t i = 0; i < kBuffers; ++i)
        buffers.push_back(i % 2 == 0 ? Announce(Memory(256), 256, UserOf(i)) : Alloc(256, UserOf(i)));
    QueueAll(buffers);
    const EVENT_HANDLE event = RegisterNewBuffer();
    std::atomic<bool> done{false};
    std::atomic<uint64_t> taken{0};

    std::thread producer([&] {
        uint64_t frame = 0;
        while (!done)
        {
            ++frame;
            script.WithStream(stream_id, [&](StreamControl& control) {
                Frame f;
                f.id = frame;
                f.data_size = 32 + frame % 200;
                control.Fill(f);
            });
            std::this_thread::yield();
        }
    });
    auto consumer = [&] {
        while (!done)
        {
            GC_ERROR result = GC_ERR_SUCCESS;
            void* user = nullptr;
            const BUFFER_HANDLE buffer = Take(event, 2, &result, &user);
            if (buffer == nullptr)
            {
                unexpected.Check("EventGetData", result, {GC_ERR_TIMEOUT});
                continue;
            }
            ++taken;
            const auto index = std::find(buffers.begin(), buffers.end(), buffer) - buffers.begin();
            if (index == static_cast<std::ptrdiff_t>(kBuffers) || user != UserOf(static_cast<size_t>(index)))
                unexpected.Check("EventGetData (entry)", GC_ERR_ERROR, {});
            uint64_t frame = 0;
            size_t size = sizeof frame;
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            // A buffer handed over by a flush of the input pool carries no data.
            unexpected.Check("DSGetBufferInfo",
                             api.DSGetBufferInfo(stream, buffer, BUFFER_INFO_FRAMEID, &type, &frame, &size),
                             {GC_ERR_NOT_AVAILABLE});
            DS_BUFFER_INFO_STACKED stacked[2] = {};
            bool8_t queued_flag = 0;
            size_t filled = 0;
            stacked[0].iInfoCmd = BUFFER_INFO_IS_QUEUED;
            stacked[0].pBuffer = &queued_flag;
            stacked[0].iSize = sizeof queued_flag;
            stacked[1].iInfoCmd = BUFFER_INFO_SIZE_FILLED;
            stacked[1].pBuffer = &filled;
            stacked[1].iSize = sizeof filled;
            unexpected.Check("DSGetBufferInfoStacked", api.DSGetBufferInfoStacked(stream, buffer, stacked, 2), {});
            uint32_t segments = 0;
            unexpected.Check("DSGetNumBufferSegments", api.DSGetNumBufferSegments(stream, buffer, &segments), {});
            uint64_t underrun = 0;
            size = sizeof underrun;
            unexpected.Check("DSGetInfo", api.DSGetInfo(stream, STREAM_INFO_NUM_UNDERRUN, &type, &underrun, &size), {});
            // A flush of the controller may have queued it again meanwhile.
            unexpected.Check("DSQueueBuffer", api.DSQueueBuffer(stream, buffer), {GC_ERR_RESOURCE_IN_USE});
        }
    };
    std::thread consumer_a(consumer);
    std::thread consumer_b(consumer);

    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        const uint64_t count = cycle % 5 == 4 ? 3 : INFINITE_COUNT;
        unexpected.Check("DSStartAcquisition", api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, count), {});
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        switch (cycle % 4)
        {
        case 0:
            unexpected.Check("DSFlushQueue(all to input)", api.DSFlushQueue(stream, ACQ_QUEUE_ALL_TO_INPUT), {});
            break;
        case 1:
            unexpected.Check("DSFlushQueue(unqueued)", api.DSFlushQueue(stream, ACQ_QUEUE_UNQUEUED_TO_INPUT), {});
            unexpected.Check("DSStopAcquisition(kill)", api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL), {});
            break;
        case 2:
            unexpected.Check("DSStopAcquisition", api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), {});
            unexpected.Check("DSFlushQueue(input to output)", api.DSFlushQueue(stream, ACQ_QUEUE_INPUT_TO_OUTPUT), {});
            break;
        default:
            unexpected.Check("DSStopAcquisition", api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), {});
            break;
        }
        // Buffers a consumer took while a flush requeued them are queued already; any
        // buffer left with nobody goes back in.
        unexpected.Check("DSFlushQueue(unqueued)", api.DSFlushQueue(stream, ACQ_QUEUE_UNQUEUED_TO_INPUT), {});
    }
    done = true;
    producer.join();
    consumer_a.join();
    consumer_b.join();
    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
    EXPECT_GT(taken, 0u);

    // Nothing is left with the engine, and every buffer is in one queue exactly once.
    EXPECT_FALSE(IsGrabbing());
    EXPECT_EQ(NumScheduled(), 0u);
    ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_UNQUEUED_TO_INPUT), GC_ERR_SUCCESS);
    EXPECT_EQ(NumQueued() + NumAwaitingDelivery(), kBuffers);
    std::multiset<BUFFER_HANDLE> drained;
    for (const BUFFER_HANDLE buffer : Drain(event))
        drained.insert(buffer);
    ASSERT_EQ(api.DSFlushQueue(stream, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    for (const BUFFER_HANDLE buffer : Drain(event))
        drained.insert(buffer);
    EXPECT_EQ(drained, std::multiset<BUFFER_HANDLE>(buffers.begin(), buffers.end()));
}

} // namespace
