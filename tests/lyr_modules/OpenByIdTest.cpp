// Opening by an ID the published list does not hold: the Interface discovers again,
// without publishing, while it holds the library and Interface locks. The default
// discovery time-out stands for the minimum listening time there, so a mistyped ID or an
// alternative ID that nothing verifies ends with GC_ERR_INVALID_ID instead of a wait
// without end. The watchdog fails any test whose discovery does not end.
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
using Ids = std::vector<std::string>;

constexpr uint64_t DEVICE_UPDATE_LIST = 0x10000000;
constexpr uint64_t DEVICE_UPDATE_TIMEOUT = 0x1000019C;

class OpenByIdTest : public ::testing::Test
{
protected:
    void SetUp() override { ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK); }

    void WriteInterfaceRegister(LyrConsumer& consumer, uint64_t address, uint32_t value)
    {
        size_t size = sizeof value;
        EXPECT_EQ(consumer.api.GCWritePort(consumer.itf, address, &value, &size), GC_ERR_SUCCESS)
            << consumer.GetLastError().text;
    }

    TestSupport::Watchdog watchdog{std::chrono::seconds(30)};
};

TEST_F(OpenByIdTest, AnUnlistedCameraIsDiscoveredAndOpenedWithoutBeingPublished)
{
    LyrConsumer consumer;
    ClearCallLog();
    for (const char* id : {USB_CAMERA_ID, NETWORK_CAMERA_ID})
    {
        const DEV_HANDLE device = consumer.OpenDevice(id);
        ASSERT_NE(device, nullptr) << id;
        EXPECT_EQ(consumer.DeviceInfoString(device, DEVICE_INFO_ID), id);
        EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
    }
    EXPECT_EQ(CallsOf("TZAstartDiscoveryEx").size(), 2u) << "one discovery, for the first open";
    EXPECT_EQ(consumer.PublishedDevices(), Ids{});
}

TEST_F(OpenByIdTest, AnIdNoDeviceHasEndsAfterOneBoundedDiscovery)
{
    struct Case
    {
        const char* id;
    };
    const Case cases[] = {
        {"TZA-Q160-00100"},       // mistyped
        {"#RGB#TZA-Q160-001001"}, // the offered alternative key: no rule verifies it
        {"#SN#1001"},             // no key can be probed directly
    };
    LyrConsumer consumer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ClearCallLog();
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        EXPECT_EQ(consumer.TryOpenDevice(c.id, DEVICE_ACCESS_CONTROL, &device), GC_ERR_INVALID_ID);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(CallsOf("TZAstartDiscoveryEx").size(), 2u) << "discovered once before giving up";
        EXPECT_TRUE(CallsOf("TZAopen").empty());
    }
    EXPECT_EQ(Live().discoveries, 0u);
}

TEST_F(OpenByIdTest, TheUpdateRegisterWithTheDefaultOrInfiniteTimeoutEnds)
{
    LyrConsumer consumer;
    for (const uint32_t timeout : {0u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(timeout);
        WriteInterfaceRegister(consumer, DEVICE_UPDATE_TIMEOUT, timeout);
        WriteInterfaceRegister(consumer, DEVICE_UPDATE_LIST, 1);
        EXPECT_EQ(consumer.PublishedDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    }
}

TEST_F(OpenByIdTest, TheInterfaceListIsTheOneCameraInterfaceWhateverTheTimeoutAndAsksNoCamera)
{
    LyrConsumer consumer;
    for (const uint64_t timeout : {uint64_t{0}, uint64_t{1}, uint64_t{GENTL_INFINITE}})
    {
        SCOPED_TRACE(timeout);
        ClearCallLog();
        bool8_t changed = 1;
        ASSERT_EQ(consumer.api.TLUpdateInterfaceList(consumer.system, &changed, timeout), GC_ERR_SUCCESS);
        EXPECT_EQ(changed, 0);
        uint32_t count = 0;
        ASSERT_EQ(consumer.api.TLGetNumInterfaces(consumer.system, &count), GC_ERR_SUCCESS);
        ASSERT_EQ(count, 1u);
        char id[128] = {};
        size_t size = sizeof id;
        ASSERT_EQ(consumer.api.TLGetInterfaceID(consumer.system, 0, id, &size), GC_ERR_SUCCESS);
        EXPECT_STREQ(id, INTERFACE_ID);
        EXPECT_EQ(CallLog(), Ids{});
    }
    IF_HANDLE other = GENTL_INVALID_HANDLE;
    EXPECT_EQ(consumer.api.TLOpenInterface(consumer.system, "LyrTL_ITF_other", &other), GC_ERR_INVALID_ID);
}

} // namespace
