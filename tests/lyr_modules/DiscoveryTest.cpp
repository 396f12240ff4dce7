// Device discovery as a consumer drives it: which discoveries the producer starts (USB,
// one per local network on its own callback port), how long it listens, and that every
// failure path leaves no discovery running and nothing of the library's unreturned.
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

// Networks 10.0.k.5/24 for k = 0 .. count - 1.
std::string Networks(int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += (k ? ";" : "") + std::string("10.0.") + std::to_string(k) + ".5/24";
    return text;
}

void ExpectNothingLeftOver()
{
    // Takes one snapshot and checks four counts without stopping at the first mismatch. Callers
    // use it while the consumer still exists, so nothing is hidden by its teardown, and they must
    // have closed their own handles and discoveries before.
    const LiveObjects live = Live();
    EXPECT_EQ(live.discoveries, 0u) << "a discovery was left running";
    EXPECT_EQ(live.device_infos, 0u) << "a device record was not given back";
    EXPECT_EQ(live.address_lists, 0u) << "a broadcast list was not given back";
    EXPECT_EQ(live.handles, 0u) << "a probe left a handle open";
}

// Holds just the time limit. The tests need different worlds, so each configures its own and then
// creates its consumer.
class DiscoveryTest : public ::testing::Test
{
protected:
    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
};

TEST_F(DiscoveryTest, TheDefaultWorldIsSearchedOverUsbAndItsOneNetwork)
{
    ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
    LyrConsumer consumer;
    // Leaves only the calls of the update below in the log, without those from creating the
    // consumer.
    ClearCallLog();
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    EXPECT_EQ(CallsOf("TZAstartDiscoveryEx"),
              (Ids{"TZAstartDiscoveryEx kind=2 local=null broadcast=null port=11004",
                   "TZAstartDiscoveryEx kind=1 local=192.168.1.10 broadcast=192.168.1.255 port=11005"}));
    EXPECT_EQ(CallsOf("TZAstopDiscoveryEx"),
              (Ids{"TZAstopDiscoveryEx capacity=256", "TZAstopDiscoveryEx capacity=256"}));
    EXPECT_EQ(CallsOf("TZAfreeNetworkBroadcastAddrs"), (Ids{"TZAfreeNetworkBroadcastAddrs count=1"}));
    // One record per camera found, on top of the broadcast list, has to be handed back to the
    // library.
    EXPECT_EQ(CallsOf("TZAfreeDeviceInfo").size(), 2u);
    ExpectNothingLeftOver();
}

TEST_F(DiscoveryTest, WithoutNetworksOnlyUsbIsSearched)
{
    ConfigureWorld("bus=usb,type=0x0201,delay=0", "");
    LyrConsumer consumer;
    ClearCallLog();
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID}));
    EXPECT_EQ(CallsOf("TZAstartDiscoveryEx"), (Ids{"TZAstartDiscoveryEx kind=2 local=null broadcast=null port=11004"}));
    // The broadcast list is handed back even when it holds no entry.
    EXPECT_EQ(CallsOf("TZAfreeNetworkBroadcastAddrs"), (Ids{"TZAfreeNetworkBroadcastAddrs count=0"}));
    ExpectNothingLeftOver();
}

TEST_F(DiscoveryTest, EachNetworkGetsTheNextCallbackPortInListOrder)
{
    // The network camera sits in 10.0.2.x, the last of three networks, so it is found only if the
    // third discovery really runs and is collected.
    ConfigureWorld("bus=usb,type=0x0201,delay=0;bus=net,type=0x0302,delay=0,ip=10.0.2.9", Networks(3).c_str());
    LyrConsumer consumer;
    ClearCallLog();
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    EXPECT_EQ(CallsOf("TZAstartDiscoveryEx"),
              (Ids{"TZAstartDiscoveryEx kind=2 local=null broadcast=null port=11004",
                   "TZAstartDiscoveryEx kind=1 local=10.0.0.5 broadcast=10.0.0.255 port=11005",
                   "TZAstartDiscoveryEx kind=1 local=10.0.1.5 broadcast=10.0.1.255 port=11006",
                   "TZAstartDiscoveryEx kind=1 local=10.0.2.5 broadcast=10.0.2.255 port=11007"}));
    ExpectNothingLeftOver();
}

TEST_F(DiscoveryTest, AtMostFortyNineNetworksAreSearchedAndTheRestSkipped)
{
    ConfigureWorld("bus=usb,type=0x0201,delay=0;bus=net,type=0x0302,delay=0,ip=10.0.48.9", Networks(60).c_str());
    LyrConsumer consumer;
    ClearCallLog();
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    const Ids started = CallsOf("TZAstartDiscoveryEx");
    ASSERT_EQ(started.size(), 50u) << "the USB discovery and 49 networks fill the table";
    // Index 48 added to the first network port 11005 gives 11053.
    EXPECT_EQ(started.back(), "TZAstartDiscoveryEx kind=1 local=10.0.48.5 broadcast=10.0.48.255 port=11053");
    EXPECT_EQ(CallsOf("TZAstopDiscoveryEx").size(), 50u);
    ExpectNothingLeftOver();
}

TEST_F(DiscoveryTest, ALibraryReportingMoreRecordsThanTheTableHoldsIsReadWithinTheTable)
{
    ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
    // The library now overstates how many records it returned. The update must still list the two
    // real cameras, and the check at the end shows that their records were given back.
    ASSERT_EQ(TzaSimSetMalformations(-1, TzaSimMalformDiscoveryCount), TZA_StatusOk);
    LyrConsumer consumer;
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    ExpectNothingLeftOver();
}

// A camera answers `delay_ms` after the discovery started; the consumer asks with
// `timeout_ms`. The discovery listens at least 1000 ms, and the infinite time-out means
// that minimum, not an endless wait.
struct LateCamera
{
    const char* name;
    uint64_t timeout_ms;
    int delay_ms;
    bool found;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failure messages instead of raw bytes.
void PrintTo(const LateCamera& c, std::ostream* out)
{
    *out << c.name;
}

// Takes the time limit from DiscoveryTest and adds only the parameter.
class LateCameraTest : public DiscoveryTest, public ::testing::WithParamInterface<LateCamera>
{
};

TEST_P(LateCameraTest, IsFoundWhenItAnswersWithinTheListeningTime)
{
    const LateCamera& c = GetParam();
    const std::string cameras = "bus=usb,type=0x0201,delay=" + std::to_string(c.delay_ms);
    ConfigureWorld(cameras.c_str(), "");
    LyrConsumer consumer;
    // A missed camera still means a successful update with an empty list, not an error.
    EXPECT_EQ(consumer.UpdateDevices(c.timeout_ms), c.found ? Ids{USB_CAMERA_ID} : Ids{});
    ExpectNothingLeftOver();
}

// Time-outs of 0 and 500 are raised to 1000 ms, so an answer after 600 ms is in time and one after
// 4000 ms is not. With 2500 ms the answer after 1800 ms arrives, though the minimum alone would
// have missed it.
INSTANTIATE_TEST_SUITE_P(
    Timeouts, LateCameraTest,
    ::testing::Values(LateCamera{"ZeroListensTheMinimum", 0, 600, true},
                      LateCamera{"ShortListensTheMinimum", 500, 600, true},
                      LateCamera{"InfiniteListensOnlyTheMinimum", GENTL_INFINITE, 4000, false},
                      LateCamera{"ShortMissesALateCamera", 500, 4000, false},
                      LateCamera{"LongerIsHonoured", 2500, 1800, true}),
    [](const ::testing::TestParamInfo<LateCamera>& info) { return std::string(info.param.name); });

// A discovery step fails; the update answers the step's code and message, every discovery
// started so far is stopped again, and the next update works (its callback ports are free).
struct FailingStep
{
    const char* name;
    const char* operation;  // failed through the library's failure injection, or null
    uint16_t port_taken;    // a callback port the test itself listens on, or 0
    // The cases use two networks, so the second start can fail while the USB and first network
    // discoveries are already running.
    int networks;
    GC_ERROR code;
    const char* message;
};

void PrintTo(const FailingStep& c, std::ostream* out)
{
    *out << c.name;
}

class FailingStepTest : public DiscoveryTest, public ::testing::WithParamInterface<FailingStep>
{
};

TEST_P(FailingStepTest, StopsEveryStartedDiscoveryAndAnswersTheStepsError)
{
    const FailingStep& c = GetParam();
    ConfigureWorld("bus=usb,type=0x0201,delay=0;bus=net,type=0x0302,delay=0,ip=10.0.0.9", Networks(c.networks).c_str());
    LyrConsumer consumer;

    // Stays null unless the case occupies a port, and later decides whether there is a discovery
    // of the test's own to stop.
    TZA_DiscoveryHandle own = nullptr;
    if (c.port_taken != 0)
    {
        TZA_DiscoveryConfig config;
        ASSERT_EQ(TZAinitDiscoveryConfig(&config), TZA_StatusOk);
        const uint8_t k = static_cast<uint8_t>(c.port_taken - 11005);
        const uint8_t local[4] = {10, 0, k, 5};
        const uint8_t broadcast[4] = {10, 0, k, 255};
        config.localAddress = local;
        config.localAddressLength = 4;
        config.broadcastAddress = broadcast;
        config.broadcastAddressLength = 4;
        config.callbackPort = c.port_taken;
        // Must run before the update, so that the producer finds the port in use when it reaches
        // that network.
        ASSERT_EQ(TZAstartDiscoveryEx(&config, &own), TZA_StatusOk);
    }
    // Set after the consumer exists and for one call only. The update below uses it up, which lets
    // the second update succeed.
    if (c.operation != nullptr)
        ASSERT_EQ(TzaSimFailNextCalls(c.operation, TZA_StatusIoError, 1), TZA_StatusOk);

    bool8_t changed = 0;
    // Calls the interface directly, because here the error code is the expected result.
    EXPECT_EQ(consumer.api.IFUpdateDeviceList(consumer.itf, &changed, 0), c.code);
    EXPECT_EQ(consumer.GetLastError().text, c.message);
    // A failed update must not publish a partial list, even if some discoveries had already
    // started or been stopped.
    EXPECT_TRUE(consumer.PublishedDevices().empty());

    if (own != nullptr)
    {
        // The producer has to stop what it started but leave a discovery it does not own alone.
        EXPECT_EQ(Live().discoveries, 1u) << "only the test's own discovery still runs";
        TZA_DeviceInfo* records[4] = {};
        uint16_t count = 4;
        ASSERT_EQ(TZAstopDiscoveryEx(&own, records, &count), TZA_StatusOk);
        // The count goes in as the capacity and comes back as the number of records, so the loop
        // is also bounded by the array size.
        for (uint16_t i = 0; i < count && i < 4; ++i)
            TZAfreeDeviceInfo(records[i]);
    }
    // Has to follow the stop above, or the test's own discovery would be counted as left over. For
    // the failing stop it also shows that the discovery concerned does not stay running.
    ExpectNothingLeftOver();
    // Works only if the callback ports are free again, since the same ports are used in the same
    // order.
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
}

// The cases follow the order of the update: USB set-up and start, broadcast lists, network starts,
// then stops. Port 11005 blocks the first network and 11006 the second.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingStepTest,
    ::testing::Values(
        FailingStep{"UsbConfiguration", "TZAinitDiscoveryConfig", 0, 2, GC_ERR_IO,
                    "Internal error: Start discovery USB failed!"},
        FailingStep{"UsbStart", "TZAstartDiscoveryEx", 0, 2, GC_ERR_IO, "Internal error: Start discovery USB failed!"},
        FailingStep{"BroadcastLists", "TZAgetNetworkBroadcastAddrs", 0, 2, GC_ERR_IO,
                    "Internal error: Get network broadcasts failed!"},
        FailingStep{"FirstNetworkStart", nullptr, 11005, 2, GC_ERR_RESOURCE_IN_USE,
                    "Internal error: Start discovery network broadcast failed!"},
        FailingStep{"SecondNetworkStart", nullptr, 11006, 2, GC_ERR_RESOURCE_IN_USE,
                    "Internal error: Start discovery network broadcast failed!"},
        FailingStep{"FirstStop", "TZAstopDiscoveryEx", 0, 2, GC_ERR_IO, "Internal error: Stop discovery failed!"}),
    [](const ::testing::TestParamInfo<FailingStep>& info) { return std::string(info.param.name); });

TEST_F(DiscoveryTest, ACameraUnpluggedIsDroppedAndListedAgainWhenPluggedBackIn)
{
    ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
    LyrConsumer consumer;
    ASSERT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    // Opened before the unplugging, so this handle outlives the camera's entry in the list.
    const DEV_HANDLE usb = consumer.OpenDevice(USB_CAMERA_ID);
    ASSERT_NE(usb, nullptr);

    // Disconnects both cameras, as the empty list after the next update shows.
    ASSERT_EQ(TzaSimSetConnected(-1, 0), TZA_StatusOk);
    EXPECT_EQ(consumer.UpdateDevices(), Ids{});
    EXPECT_EQ(consumer.DeviceInfoString(usb, DEVICE_INFO_ID), USB_CAMERA_ID) << "an open dead device still answers";
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    // The ID was valid before the update, but a camera dropped from the list can no longer be
    // opened by it.
    EXPECT_EQ(consumer.TryOpenDevice(NETWORK_CAMERA_ID, DEVICE_ACCESS_CONTROL, &device), GC_ERR_INVALID_ID);
    // Closing must succeed although the camera is gone, or the consumer could not release the
    // handle.
    EXPECT_EQ(consumer.api.DevClose(usb), GC_ERR_SUCCESS);

    ASSERT_EQ(TzaSimSetConnected(-1, 1), TZA_StatusOk);
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    // Being listed again is not enough: both must open, including the one whose old handle was
    // open while it was unplugged.
    for (const char* id : {USB_CAMERA_ID, NETWORK_CAMERA_ID})
    {
        const DEV_HANDLE again = consumer.OpenDevice(id);
        ASSERT_NE(again, nullptr) << id;
        EXPECT_EQ(consumer.api.DevClose(again), GC_ERR_SUCCESS);
    }
    ExpectNothingLeftOver();
}

} // namespace
