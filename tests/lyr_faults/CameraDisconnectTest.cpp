// A camera unplugged behind the producer's back: at a device-list update, at an open,
// under a register access and in the middle of an acquisition. The consumer gets codes,
// never a hang; the stop and the closes still succeed; plugged in again the camera is
// listed, opens and streams.
#include "LyrProducerSupport.h"
#include "TzaSimControl.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;
using Ids = std::vector<std::string>;

constexpr uint64_t FRAME_RATE_ADDRESS = 0x50000010;
constexpr int32_t USB_CAMERA = 0;

class CameraDisconnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
        ASSERT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    }
    void TearDown() override { TzaSimSetConnected(-1, 1); }

    GC_ERROR Update()
    {
        bool8_t changed = 0;
        return consumer.api.IFUpdateDeviceList(consumer.itf, &changed, 0);
    }
    void OpenStream(DEV_HANDLE device)
    {
        char id[256] = {};
        size_t size = sizeof id;
        ASSERT_EQ(api.DevGetDataStreamID(device, 0, id, &size), GC_ERR_SUCCESS);
        ASSERT_EQ(api.DevOpenDataStream(device, id, &stream), GC_ERR_SUCCESS);
        ASSERT_EQ(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
        for (int i = 0; i < 3; ++i)
        {
            BUFFER_HANDLE buffer = nullptr;
            ASSERT_EQ(api.DSAllocAndAnnounceBuffer(stream, 1u << 20, nullptr, &buffer), GC_ERR_SUCCESS);
            ASSERT_EQ(api.DSQueueBuffer(stream, buffer), GC_ERR_SUCCESS);
        }
        ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    }
    GC_ERROR NextFrame(uint64_t timeout_ms)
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
    GC_ERROR ReadFrameRate(DEV_HANDLE device)
    {
        PORT_HANDLE remote = nullptr;
        EXPECT_EQ(api.DevGetPort(device, &remote), GC_ERR_SUCCESS);
        float rate = 0;
        size_t size = sizeof rate;
        return api.GCReadPort(remote, FRAME_RATE_ADDRESS, &rate, &size);
    }
    void CloseStreamAndDevice(DEV_HANDLE device)
    {
        EXPECT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS)
            << consumer.GetLastError().text;
        EXPECT_EQ(api.DSClose(stream), GC_ERR_SUCCESS) << consumer.GetLastError().text;
        EXPECT_EQ(api.DevClose(device), GC_ERR_SUCCESS) << consumer.GetLastError().text;
        stream = nullptr;
    }
    // Listed, opened, read and streamed from again.
    void ExpectCameraRevived()
    {
        ASSERT_EQ(Update(), GC_ERR_SUCCESS);
        Ids listed = consumer.PublishedDevices();
        std::sort(listed.begin(), listed.end());
        ASSERT_EQ(listed, (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID})) << "a camera back is listed again";
        const DEV_HANDLE device = consumer.OpenDevice(USB_CAMERA_ID);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(ReadFrameRate(device), GC_ERR_SUCCESS);
        OpenStream(device);
        EXPECT_EQ(NextFrame(5000), GC_ERR_SUCCESS);
        CloseStreamAndDevice(device);
        EXPECT_EQ(Live().handles, 0u);
    }

    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
    LyrConsumer consumer;
    const GenTLApi& api = consumer.api;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE event = nullptr;
};

TEST_F(CameraDisconnectTest, AnUnpluggedCameraLeavesTheListAndComesBackPluggedIn)
{
    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 0), TZA_StatusOk);
    ASSERT_EQ(Update(), GC_ERR_SUCCESS);
    EXPECT_EQ(consumer.PublishedDevices(), (Ids{NETWORK_CAMERA_ID}));
    DEV_HANDLE device = nullptr;
    EXPECT_NE(consumer.TryOpenDevice(USB_CAMERA_ID, DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 1), TZA_StatusOk);
    ExpectCameraRevived();
}

TEST_F(CameraDisconnectTest, AnOpenOfACameraUnpluggedSinceTheListGivesACodeWithAText)
{
    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 0), TZA_StatusOk);
    DEV_HANDLE device = nullptr;
    const GC_ERROR err = consumer.TryOpenDevice(USB_CAMERA_ID, DEVICE_ACCESS_CONTROL, &device);
    EXPECT_NE(err, GC_ERR_SUCCESS);
    const LastError last = consumer.GetLastError();
    EXPECT_EQ(last.code, err);
    EXPECT_FALSE(last.text.empty());
    EXPECT_EQ(Live().handles, 0u);
    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 1), TZA_StatusOk);
    ExpectCameraRevived();
}

TEST_F(CameraDisconnectTest, ARegisterAccessOfAnUnpluggedCameraGivesAnIoErrorAndWorksPluggedIn)
{
    const DEV_HANDLE device = consumer.OpenDevice(USB_CAMERA_ID);
    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 0), TZA_StatusOk);
    EXPECT_EQ(ReadFrameRate(device), GC_ERR_IO);
    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 1), TZA_StatusOk);
    // The producer opened the camera to resume after a reconnection.
    EXPECT_EQ(ReadFrameRate(device), GC_ERR_SUCCESS);
    EXPECT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    ExpectCameraRevived();
}

// Frame errors stay inside the producer, which asks the camera again and again: a consumer
// waiting for a frame when the camera goes away gets the time-out of its wait (or the
// abort of an EventKill), the stop and the closes succeed, and plugged in again the same
// acquisition delivers again.
TEST_F(CameraDisconnectTest, AnUnplugDuringAcquisitionEndsTheWaitsAndTheClosesSucceed)
{
    const DEV_HANDLE device = consumer.OpenDevice(USB_CAMERA_ID);
    OpenStream(device);
    ASSERT_EQ(NextFrame(5000), GC_ERR_SUCCESS);
    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 0), TZA_StatusOk);
    // A frame already under way may still come; the wait after it ends with the time-out.
    GC_ERROR waited = GC_ERR_SUCCESS;
    for (int i = 0; i < 10 && waited == GC_ERR_SUCCESS; ++i)
        waited = NextFrame(300);
    EXPECT_EQ(waited, GC_ERR_TIMEOUT);

    GC_ERROR endless = GC_ERR_SUCCESS;
    std::thread waiter([&] { endless = NextFrame(GENTL_INFINITE); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(api.EventKill(event), GC_ERR_SUCCESS);
    waiter.join();
    EXPECT_EQ(endless, GC_ERR_ABORT);

    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 1), TZA_StatusOk);
    EXPECT_EQ(NextFrame(5000), GC_ERR_SUCCESS) << "the camera resumes within the acquisition";
    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 0), TZA_StatusOk);
    CloseStreamAndDevice(device);
    ASSERT_EQ(TzaSimSetConnected(USB_CAMERA, 1), TZA_StatusOk);
    ExpectCameraRevived();
}

} // namespace
