// Camera faults behind the producer's back: each camera-library operation the producer
// calls fails once, or the camera is unplugged. The consumer gets a GenTL code with a
// text, never a crash or a hang, and the camera works again once the fault is over.
#include "LyrProducerSupport.h"
#include "MisuseCase.h"
#include "TzaSimControl.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;
using Ids = std::vector<std::string>;

constexpr uint64_t FRAME_RATE_ADDRESS = 0x50000010;

bool IsGenTLCode(GC_ERROR err)
{
    return err == GC_ERR_SUCCESS || (err <= GC_ERR_ERROR && err >= GC_ERR_AMBIGUOUS);
}

// One camera of the world opened, its stream ready to acquire into a few buffers.
class CameraUnderFault
{
public:
    explicit CameraUnderFault(LyrConsumer& consumer_) : consumer(consumer_), api(consumer_.api) {}
    ~CameraUnderFault() { Close(); }

    GC_ERROR Open()
    {
        const GC_ERROR err = consumer.TryOpenDevice(USB_CAMERA_ID, DEVICE_ACCESS_CONTROL, &device);
        if (err != GC_ERR_SUCCESS)
            device = nullptr;
        return err;
    }
    GC_ERROR OpenStream()
    {
        char id[256] = {};
        size_t size = sizeof id;
        GC_ERROR err = api.DevGetDataStreamID(device, 0, id, &size);
        if (err == GC_ERR_SUCCESS)
            err = api.DevOpenDataStream(device, id, &stream);
        if (err == GC_ERR_SUCCESS)
            err = api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event);
        for (int i = 0; err == GC_ERR_SUCCESS && i < 3; ++i)
        {
            BUFFER_HANDLE buffer = nullptr;
            err = api.DSAllocAndAnnounceBuffer(stream, 1u << 20, nullptr, &buffer);
            if (err == GC_ERR_SUCCESS)
                err = api.DSQueueBuffer(stream, buffer);
        }
        return err;
    }
    GC_ERROR Start()
    {
        const GC_ERROR err = api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
        started = err == GC_ERR_SUCCESS;
        return err;
    }
    // The next frame, given back to the stream at once.
    GC_ERROR NextFrame(uint64_t timeout_ms = 5000)
    {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        const GC_ERROR err = api.EventGetData(event, &data, &size, timeout_ms);
        if (err == GC_ERR_SUCCESS)
        {
            EXPECT_EQ(api.DSQueueBuffer(stream, data.BufferHandle), GC_ERR_SUCCESS);
        }
        return err;
    }
    GC_ERROR ReadFrameRate(float& rate)
    {
        PORT_HANDLE remote = nullptr;
        GC_ERROR err = api.DevGetPort(device, &remote);
        size_t size = sizeof rate;
        if (err == GC_ERR_SUCCESS)
            err = api.GCReadPort(remote, FRAME_RATE_ADDRESS, &rate, &size);
        return err;
    }
    // Stop, close of the stream and close of the device, each of which must succeed
    // whatever happened to the camera.
    void Close()
    {
        if (started)
        {
            EXPECT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL), GC_ERR_SUCCESS)
                << consumer.GetLastError().text;
            started = false;
        }
        if (stream != nullptr)
        {
            EXPECT_EQ(api.DSClose(stream), GC_ERR_SUCCESS) << consumer.GetLastError().text;
            stream = nullptr;
        }
        if (device != nullptr)
        {
            EXPECT_EQ(api.DevClose(device), GC_ERR_SUCCESS) << consumer.GetLastError().text;
            device = nullptr;
        }
    }

    LyrConsumer& consumer;
    const GenTLApi& api;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE event = nullptr;
    bool started = false;
};

class CameraFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
        ASSERT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    }
    void TearDown() override
    {
        TzaSimFailNextCalls("", TZA_StatusOk, 0);
        TzaSimSetConnected(-1, 1);
    }

    // Everything a consumer does with the camera works (again).
    void ExpectCameraWorks()
    {
        bool8_t changed = 0;
        EXPECT_EQ(consumer.api.IFUpdateDeviceList(consumer.itf, &changed, 0), GC_ERR_SUCCESS);
        EXPECT_EQ(consumer.PublishedDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
        CameraUnderFault camera(consumer);
        ASSERT_EQ(camera.Open(), GC_ERR_SUCCESS) << consumer.GetLastError().text;
        float rate = 0;
        EXPECT_EQ(camera.ReadFrameRate(rate), GC_ERR_SUCCESS);
        ASSERT_EQ(camera.OpenStream(), GC_ERR_SUCCESS) << consumer.GetLastError().text;
        ASSERT_EQ(camera.Start(), GC_ERR_SUCCESS) << consumer.GetLastError().text;
        EXPECT_EQ(camera.NextFrame(), GC_ERR_SUCCESS);
    }

    TestSupport::Watchdog watchdog{std::chrono::seconds(100)};
    LyrConsumer consumer;
};

// What the consumer was doing when the operation failed once, and what it saw.
struct Fault_
{
    const char* operation;
    const char* step;
    // The consumer's step; returns its code. The camera object is fresh and closed.
    std::function<GC_ERROR(LyrConsumer&, CameraUnderFault&)> run;
    // Whether the step must fail (else it may still succeed: the producer got around the
    // failed call, such as a record it could not give back).
    bool must_fail;
};

GC_ERROR UpdateList(LyrConsumer& consumer, CameraUnderFault&)
{
    bool8_t changed = 0;
    return consumer.api.IFUpdateDeviceList(consumer.itf, &changed, 0);
}
GC_ERROR OpenCamera(LyrConsumer&, CameraUnderFault& camera)
{
    return camera.Open();
}
// A frame fails or cannot be given back: the next one still comes.
GC_ERROR StreamFrames(LyrConsumer&, CameraUnderFault& camera)
{
    EXPECT_EQ(camera.Open(), GC_ERR_SUCCESS);
    EXPECT_EQ(camera.OpenStream(), GC_ERR_SUCCESS);
    EXPECT_EQ(camera.Start(), GC_ERR_SUCCESS);
    return camera.NextFrame();
}

const Fault_ FAULTS[] = {
    {"TZAinitDiscoveryConfig", "device-list update", UpdateList, true},
    {"TZAstartDiscoveryEx", "device-list update", UpdateList, true},
    {"TZAstopDiscoveryEx", "device-list update", UpdateList, true},
    {"TZAgetNetworkBroadcastAddrs", "device-list update", UpdateList, true},
    {"TZAfreeDeviceInfo", "device-list update", UpdateList, false},
    {"TZAfreeNetworkBroadcastAddrs", "device-list update", UpdateList, false},
    {"TZAinitConfig", "open", OpenCamera, true},
    {"TZAopen", "open", OpenCamera, true},
    {"TZAsetLibParam", "open", OpenCamera, false},
    {"TZAreadRegister", "open", OpenCamera, false},
    {"TZAgetFrame", "acquisition", StreamFrames, false},
    {"TZAfreeFrame", "acquisition", StreamFrames, false},
};

TEST_F(CameraFaultTest, AnOperationThatFailsOnceGivesACodeAndTheCameraWorksAgain)
{
    for (const Fault_& fault : FAULTS)
    {
        SCOPED_TRACE(std::string(fault.operation) + " during " + fault.step);
        GC_ERROR err = GC_ERR_SUCCESS;
        {
            CameraUnderFault camera(consumer);
            const TestSupport::PlantedError planted = TestSupport::PlantLastError(consumer.api, GC_ERR_IO);
            ASSERT_EQ(TzaSimFailNextCalls(fault.operation, TZA_StatusIoError, 1), TZA_StatusOk);
            err = fault.run(consumer, camera);
            TzaSimFailNextCalls(fault.operation, TZA_StatusOk, 0);
            // Whether or not it had to fail: a step that failed leaves its own last error.
            TestSupport::ExpectOwnLastError(consumer.api, err, planted, fault.step);
        }
        EXPECT_TRUE(IsGenTLCode(err)) << err;
        if (fault.must_fail)
        {
            EXPECT_NE(err, GC_ERR_SUCCESS);
        }
        ExpectCameraWorks();
        EXPECT_EQ(Live().handles, 0u) << "every camera handle given back";
    }
}
// A camera close the library refuses once is tried again: the consumer's close succeeds,
// the library holds no handle afterwards and the camera opens again.
TEST_F(CameraFaultTest, AFailedCameraCloseStillClosesTheDevice)
{
    {
        CameraUnderFault camera(consumer);
        ASSERT_EQ(camera.Open(), GC_ERR_SUCCESS);
        ASSERT_EQ(camera.OpenStream(), GC_ERR_SUCCESS);
        ASSERT_EQ(TzaSimFailNextCalls("TZAclose", TZA_StatusIoError, 1), TZA_StatusOk);
        camera.Close(); // expects the successes
    }
    EXPECT_EQ(Live().handles, 0u) << "the refused close was tried again";
    bool8_t changed = 0;
    EXPECT_EQ(consumer.api.IFUpdateDeviceList(consumer.itf, &changed, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(consumer.PublishedDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    ExpectCameraWorks();
}

} // namespace
