// The events the camera producer's Interface and Device offer, with the room a consumer
// must give one event, and the clock the Device's timestamps count in.
#include "LyrProducerSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
using namespace GenTL;
using namespace LyrSupport;

// The module and remote-device events carry up to 1024 data bytes after the 8-byte
// header of the virtual event packet.
constexpr size_t EVENT_DATA_SIZE = 1024;
constexpr size_t EVENT_PACKET_HEADER_SIZE = 8;

class ModuleEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
        device = consumer.OpenDevice(USB_CAMERA_ID);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
        }
    }

    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
    LyrConsumer consumer;
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
};

TEST_F(ModuleEventsTest, TheInterfaceAndTheDeviceOfferTheirEventsWithRoomForTheirData)
{
    struct Case
    {
        const char* module;
        EVENTSRC_HANDLE source;
        EVENT_TYPE type;
    };
    const Case cases[] = {
        {"Interface", consumer.itf, EVENT_MODULE},
        {"Device", device, EVENT_REMOTE_DEVICE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.module);
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        ASSERT_EQ(consumer.api.GCRegisterEvent(c.source, c.type, &event), GC_ERR_SUCCESS)
            << consumer.GetLastError().text;
        size_t size_max = 0;
        size_t size = sizeof size_max;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(consumer.api.EventGetInfo(event, EVENT_SIZE_MAX, &type, &size_max, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, INFO_DATATYPE_SIZET);
        EXPECT_EQ(size_max, EVENT_DATA_SIZE + EVENT_PACKET_HEADER_SIZE);
        EXPECT_EQ(consumer.api.GCUnregisterEvent(c.source, c.type), GC_ERR_SUCCESS);
    }
}

TEST_F(ModuleEventsTest, TheDeviceTimestampsCountMicroseconds)
{
    uint64_t frequency = 0;
    size_t size = sizeof frequency;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(consumer.api.DevGetInfo(device, DEVICE_INFO_TIMESTAMP_FREQUENCY, &type, &frequency, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    EXPECT_EQ(frequency, 1000000u);
}

} // namespace
