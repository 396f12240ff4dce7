// A single-frame camera streaming through the data stream: each AcquisitionStart brings
// one frame, the camera clears the trigger bit once that frame went out, and a start while
// the trigger is still pending brings no second frame. Skipped while the producer's data
// stream cannot acquire.

#include "CameraPortSupport.h"
#include "Watchdog.h"

using namespace CameraPortTest;

namespace
{
constexpr uint32_t TRIGGER = 0x10;

class Stream
{
public:
    Stream(const TestSupport::GenTLApi& api_, DEV_HANDLE device, size_t buffer_size) : api(api_)
    {
        char id[256] = {};
        size_t size = sizeof id;
        EXPECT_EQ(api.DevGetDataStreamID(device, 0, id, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(api.DevOpenDataStream(device, id, &stream), GC_ERR_SUCCESS) << GetLastError(api).text;
        for (int i = 0; i < 2; ++i)
        {
            BUFFER_HANDLE buffer = GENTL_INVALID_HANDLE;
            EXPECT_EQ(api.DSAllocAndAnnounceBuffer(stream, buffer_size, nullptr, &buffer), GC_ERR_SUCCESS);
            EXPECT_EQ(api.DSQueueBuffer(stream, buffer), GC_ERR_SUCCESS);
        }
        EXPECT_EQ(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    }
    ~Stream()
    {
        if (started)
            api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL);
    }

    GC_ERROR Start()
    {
        const GC_ERROR err = api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
        started = err == GC_ERR_SUCCESS;
        return err;
    }
    // The next delivered buffer, queued again; false when none came within `timeout_ms`.
    bool NextFrame(uint64_t timeout_ms)
    {
        EVENT_NEW_BUFFER_DATA data = {};
        size_t size = sizeof data;
        if (api.EventGetData(event, &data, &size, timeout_ms) != GC_ERR_SUCCESS)
            return false;
        EXPECT_EQ(api.DSQueueBuffer(stream, data.BufferHandle), GC_ERR_SUCCESS);
        return true;
    }

private:
    const TestSupport::GenTLApi& api;
    DS_HANDLE stream = GENTL_INVALID_HANDLE;
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
    bool started = false;
};

TEST(TriggeredFrame, EachStartBringsOneFrameAndAPendingTriggerNoSecond)
{
    TestSupport::Watchdog watchdog;
    OneDevice device("bus=usb,type=0x0101,delay=0,continuous=0,unpaced=1");
    RemotePort& port = device.Port();
    Stream stream(device.Api(), device.device, port.Value<uint32_t>(Addr::PayloadSize));
    const GC_ERROR started = stream.Start();
    if (started == GC_ERR_NOT_AVAILABLE)
        GTEST_SKIP() << "the producer's data stream does not acquire: " << GetLastError(device.Api()).text;
    ASSERT_EQ(started, GC_ERR_SUCCESS) << GetLastError(device.Api()).text;

    EXPECT_FALSE(stream.NextFrame(100)) << "no frame before a trigger";
    port.Put32(Addr::AcquisitionStart, 1);
    ASSERT_TRUE(stream.NextFrame(5000));
    EXPECT_TRUE(TestSupport::WaitFor([&] { return (port.CameraRegister(1) & TRIGGER) == 0; }))
        << "the camera clears the trigger once the frame went out";

    // The camera now keeps the bit for a while after its frame: a start meanwhile finds
    // it pending, succeeds, and brings no second frame.
    ASSERT_EQ(TzaSimSetTriggerClearDelay(0, 60000), 0);
    port.Put32(Addr::AcquisitionStart, 1);
    ASSERT_TRUE(stream.NextFrame(5000));
    EXPECT_EQ(port.CameraRegister(1), TRIGGER);
    EXPECT_EQ(port.Set<uint32_t>(Addr::AcquisitionStart, 1), GC_ERR_SUCCESS);
    EXPECT_FALSE(stream.NextFrame(200));

    // Once the bit is gone, the next start triggers again.
    ASSERT_EQ(TzaSimSetRegister(0, 1, 0), 0);
    port.Put32(Addr::AcquisitionStart, 1);
    EXPECT_TRUE(stream.NextFrame(5000));
}

} // namespace
