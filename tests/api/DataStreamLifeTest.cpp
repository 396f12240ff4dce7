// Closing what is in the middle of an acquisition: DSClose, DevClose and GCCloseLib while
// the engine runs, buffers wait in every place and a consumer waits for the next frame.
// Each close stops the acquisition, joins the engine thread, wakes the waiting consumer
// and closes every handle below; the modules are released (the sanitizers see the rest).

#include "DataStreamTestSupport.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace DataStreamTest;

class DataStreamLifeTest : public DataStreamFixture
{
protected:
    // Buffers in every place of an acquisition on `on` (stream `id`): one delivered to the
    // consumer, one waiting in the output queue, the rest held by the engine.
    std::vector<BUFFER_HANDLE> Acquiring(DS_HANDLE on, const std::string& id, EVENT_HANDLE& event)
    {
        std::vector<BUFFER_HANDLE> buffers = {Announce(Memory(64), 64, nullptr, on), Alloc(64, nullptr, on),
                                              Announce(Memory(64), 64, nullptr, on), Alloc(64, nullptr, on)};
        for (const BUFFER_HANDLE buffer : buffers)
            EXPECT_EQ(api.DSQueueBuffer(on, buffer), GC_ERR_SUCCESS);
        event = RegisterNewBuffer(on);
        EXPECT_EQ(api.DSStartAcquisition(on, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
        EXPECT_TRUE(Fill(1, UINT64_MAX, id));
        EXPECT_TRUE(Fill(2, UINT64_MAX, id));
        EXPECT_EQ(Take(event, WAIT_MS), buffers[0]);
        return buffers;
    }

    // A consumer thread waiting for a frame on `event` until something ends the wait.
    class Waiter
    {
    public:
        Waiter(DataStreamLifeTest& test, EVENT_HANDLE event)
            : thread([this, &test, event] {
                  waiting = true;
                  S_EVENT_NEW_BUFFER entry{};
                  size_t size = sizeof entry;
                  // A frame already waiting is taken; the next wait is the one to end.
                  result = test.api.EventGetData(event, &entry, &size, GENTL_INFINITE);
                  if (result == GC_ERR_SUCCESS)
                      result = test.api.EventGetData(event, &entry, &size, GENTL_INFINITE);
              })
        {
            EXPECT_TRUE(TestSupport::WaitFor([this] { return waiting.load(); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Whether the wait ended aborted. A consumer that had not reached its wait when
        // the handle closed finds it gone instead (`closed_code`), which ends it as well.
        ::testing::AssertionResult EndedBy(GC_ERROR closed_code)
        {
            thread.join();
            if (result == GC_ERR_ABORT || result == closed_code)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the wait answered " << result;
        }

    private:
        std::atomic<bool> waiting{false};
        GC_ERROR result = GC_ERR_SUCCESS;
        std::thread thread;
    };

    // Every handle is closed: none answers as a pooled handle any more.
    void ExpectClosed(const std::vector<void*>& handles, GC_ERROR code = GC_ERR_INVALID_HANDLE)
    {
        for (void* handle : handles)
        {
            void* parent = nullptr;
            EXPECT_EQ(api.DSGetParentDev(handle, &parent), code) << handle;
        }
    }
};

TEST_F(DataStreamLifeTest, DSCloseWhileAcquiringStopsTheStreamAndForgetsItsBuffers)
{
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
    const std::vector<BUFFER_HANDLE> buffers = Acquiring(stream, stream_id, event);
    Waiter waiter(*this, event);

    ASSERT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
    EXPECT_TRUE(waiter.EndedBy(GC_ERR_INVALID_HANDLE));
    std::vector<void*> closed(buffers.begin(), buffers.end());
    closed.push_back(event);
    closed.push_back(stream);
    ExpectClosed(closed);
    EXPECT_FALSE(script.WithStream(stream_id, [](StreamControl&) {}));
    EXPECT_EQ(script.engine_waits_in_progress, 0) << "the engine thread left its wait";

    stream = OpenStream(device);
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 0u);
    EXPECT_FALSE(IsGrabbing());
    EXPECT_EQ(StreamInfo<uint64_t>(STREAM_INFO_NUM_UNDERRUN), 0u);
    const BUFFER_HANDLE fresh = Alloc(64);
    QueueAll({fresh});
    event = RegisterNewBuffer();
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
    ASSERT_TRUE(Fill(5));
    EXPECT_EQ(Take(event, WAIT_MS), fresh) << "the reopened stream acquires afresh";
}

TEST_F(DataStreamLifeTest, DevCloseWhileAcquiringStopsJoinsAndClosesEveryHandleBelow)
{
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
    const std::vector<BUFFER_HANDLE> buffers = Acquiring(stream, stream_id, event);
    EVENT_HANDLE module_event = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.GCRegisterEvent(stream, EVENT_MODULE, &module_event), GC_ERR_SUCCESS);
    EVENT_HANDLE device_event = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.GCRegisterEvent(device, EVENT_ERROR, &device_event), GC_ERR_SUCCESS);
    const PORT_HANDLE port = RemotePort(device);
    EXPECT_EQ(script.streams_alive, 1);
    Waiter waiter(*this, event);

    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    EXPECT_TRUE(waiter.EndedBy(GC_ERR_INVALID_HANDLE));
    std::vector<void*> closed(buffers.begin(), buffers.end());
    for (void* handle : {event, module_event, device_event, stream, port, device})
        closed.push_back(handle);
    ExpectClosed(closed);
    // The stream is gone with its connection; its destruction requires a joined engine.
    EXPECT_EQ(script.streams_alive, 0);
    EXPECT_EQ(script.engine_waits_in_progress, 0);
    EXPECT_EQ(script.disconnect_calls, 1);

    device = OpenDevice("cam1");
    stream = OpenStream(device);
    EXPECT_EQ(script.streams_alive, 1) << "a fresh stream for the new connection";
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 0u);
}

TEST_F(DataStreamLifeTest, CloseLibWithEverythingOpenAndAcquiringReleasesEveryModule)
{
    EVENT_HANDLE events[2] = {};
    std::vector<BUFFER_HANDLE> buffers = Acquiring(stream, stream_id, events[0]);
    const DEV_HANDLE second = OpenDevice("cam2");
    const DS_HANDLE second_stream = OpenStream(second);
    const std::vector<BUFFER_HANDLE> more = Acquiring(second_stream, "cam2 0", events[1]);
    buffers.insert(buffers.end(), more.begin(), more.end());
    EXPECT_EQ(script.streams_alive, 2);
    Waiter waiter(*this, events[1]);

    ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_TRUE(waiter.EndedBy(GC_ERR_NOT_INITIALIZED));
    EXPECT_EQ(script.streams_alive, 0);
    EXPECT_EQ(script.devices_alive, 0);
    EXPECT_EQ(script.remote_devices_alive, 0);
    EXPECT_EQ(script.engine_waits_in_progress, 0);
    EXPECT_EQ(script.connect_calls, script.disconnect_calls);
    std::vector<void*> closed(buffers.begin(), buffers.end());
    for (void* handle : {events[0], events[1], stream, second_stream, device, second})
        closed.push_back(handle);
    ExpectClosed(closed, GC_ERR_NOT_INITIALIZED);

    // A new life of the library starts from nothing.
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
    ExpectClosed(closed);
}

} // namespace
