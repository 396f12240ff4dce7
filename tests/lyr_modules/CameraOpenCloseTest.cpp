// A consumer finds the simulated default world's USB and network cameras, opens each with
// every access flag the producer accepts, reads what the Device reports, and closes it.
#include "LyrProducerSupport.h"
#include "TzaSimControl.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;

class CameraOpenCloseTest : public ::testing::Test
{
protected:
    void SetUp() override { ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK); }

    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
};

TEST_F(CameraOpenCloseTest, UpdateListsTheUsbCameraThenTheNetworkCamera)
{
    LyrConsumer consumer;
    EXPECT_EQ(consumer.UpdateDevices(), (std::vector<std::string>{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
}

TEST_F(CameraOpenCloseTest, EachCameraOpensWithControlAndExclusiveAccessAndCloses)
{
    LyrConsumer consumer;
    ASSERT_EQ(consumer.UpdateDevices().size(), 2u);
    for (const char* id : {USB_CAMERA_ID, NETWORK_CAMERA_ID})
    {
        for (const DEVICE_ACCESS_FLAGS flags : {DEVICE_ACCESS_CONTROL, DEVICE_ACCESS_EXCLUSIVE})
        {
            SCOPED_TRACE(std::string(id) + " flags " + std::to_string(flags));
            const DEV_HANDLE device = consumer.OpenDevice(id, flags);
            ASSERT_NE(device, nullptr);
            TzaSimLiveObjects live{};
            ASSERT_EQ(TzaSimGetLiveObjects(&live), TZA_StatusOk);
            EXPECT_EQ(live.handles, 1u) << "the open camera";
            EXPECT_EQ(consumer.DeviceInfoString(device, DEVICE_INFO_ID), id);
            EXPECT_EQ(consumer.ListedAccessStatus(id), DEVICE_ACCESS_STATUS_OPEN_READWRITE);
            EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS) << consumer.GetLastError().text;
            ASSERT_EQ(TzaSimGetLiveObjects(&live), TZA_StatusOk);
            EXPECT_EQ(live.handles, 0u) << "the close releases the camera";
            EXPECT_EQ(consumer.ListedAccessStatus(id), DEVICE_ACCESS_STATUS_READWRITE);
        }
    }
}

} // namespace
