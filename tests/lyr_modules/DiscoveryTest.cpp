// Device discovery as a consumer drives it: which discoveries the producer starts (USB,
// one per local network on its own callback port), how long it listens, and that every
// failure path leaves no discovery running and nothing of the library's unreturned.
#include "LyrProducerSupport.h"
#include "TzaSimControl.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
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

// Counts what the simulated library still has out, whoever holds it. Tests must therefore close
// their devices and stop their own discoveries before calling this. The checks don't abort, so one
// run reports every kind of leftover.
void ExpectNothingLeftOver()
{
    const LiveObjects live = Live();
    EXPECT_EQ(live.discoveries, 0u) << "a discovery was left running";
    EXPECT_EQ(live.device_infos, 0u) << "a device record was not given back";
    EXPECT_EQ(live.address_lists, 0u) << "a broadcast list was not given back";
    EXPECT_EQ(live.handles, 0u) << "a probe left a handle open";
}

class DiscoveryTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test and each parameter case, so each gets its own
    // 60 seconds.
    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
};

TEST_F(DiscoveryTest, TheDefaultWorldIsSearchedOverUsbAndItsOneNetwork)
{
    ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
    LyrConsumer consumer;
    // Drops the calls logged while the consumer was set up, so that the lists below hold the
    // update's calls alone.
    ClearCallLog();
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    // The order matters as well as the content: USB starts first on port 11004 and has no
    // addresses, then the network takes the next port.
    EXPECT_EQ(CallsOf("TZAstartDiscoveryEx"),
              (Ids{"TZAstartDiscoveryEx kind=2 local=null broadcast=null port=11004",
                   "TZAstartDiscoveryEx kind=1 local=192.168.1.10 broadcast=192.168.1.255 port=11005"}));
    EXPECT_EQ(CallsOf("TZAstopDiscoveryEx"),
              (Ids{"TZAstopDiscoveryEx capacity=256", "TZAstopDiscoveryEx capacity=256"}));
    EXPECT_EQ(CallsOf("TZAfreeNetworkBroadcastAddrs"), (Ids{"TZAfreeNetworkBroadcastAddrs count=1"}));
    // One record for each of the two cameras is given back.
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
    // The broadcast list is given back even when it has no entries.
    EXPECT_EQ(CallsOf("TZAfreeNetworkBroadcastAddrs"), (Ids{"TZAfreeNetworkBroadcastAddrs count=0"}));
    ExpectNothingLeftOver();
}

TEST_F(DiscoveryTest, EachNetworkGetsTheNextCallbackPortInListOrder)
{
    // The network camera sits in 10.0.2.x, the last of the three networks, so it is listed only if
    // the search gets that far.
    ConfigureWorld("bus=usb,type=0x0201,delay=0;bus=net,type=0x0302,delay=0,ip=10.0.2.9", Networks(3).c_str());
    LyrConsumer consumer;
    ClearCallLog();
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    // Network k listens on port 11005 + k, so the third one (k = 2) gets 11007.
    EXPECT_EQ(CallsOf("TZAstartDiscoveryEx"),
              (Ids{"TZAstartDiscoveryEx kind=2 local=null broadcast=null port=11004",
                   "TZAstartDiscoveryEx kind=1 local=10.0.0.5 broadcast=10.0.0.255 port=11005",
                   "TZAstartDiscoveryEx kind=1 local=10.0.1.5 broadcast=10.0.1.255 port=11006",
                   "TZAstartDiscoveryEx kind=1 local=10.0.2.5 broadcast=10.0.2.255 port=11007"}));
    ExpectNothingLeftOver();
}

TEST_F(DiscoveryTest, AtMostFortyNineNetworksAreSearchedAndTheRestSkipped)
{
    // The camera is on network k = 48, the 49th and last one that is searched. The eleven networks
    // after it are left out without failing the update.
    ConfigureWorld("bus=usb,type=0x0201,delay=0;bus=net,type=0x0302,delay=0,ip=10.0.48.9", Networks(60).c_str());
    LyrConsumer consumer;
    ClearCallLog();
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    const Ids started = CallsOf("TZAstartDiscoveryEx");
    ASSERT_EQ(started.size(), 50u) << "the USB discovery and 49 networks fill the table";
    // The last port is 11005 + 48 = 11053.
    EXPECT_EQ(started.back(), "TZAstartDiscoveryEx kind=1 local=10.0.48.5 broadcast=10.0.48.255 port=11053");
    EXPECT_EQ(CallsOf("TZAstopDiscoveryEx").size(), 50u);
    ExpectNothingLeftOver();
}

TEST_F(DiscoveryTest, ALibraryReportingMoreRecordsThanTheTableHoldsIsReadWithinTheTable)
{
    ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
    // Asserted, because without the malformed count the rest would pass without testing anything.
    ASSERT_EQ(TzaSimSetMalformations(-1, TzaSimMalformDiscoveryCount), TZA_StatusOk);
    LyrConsumer consumer;
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    ExpectNothingLeftOver();
}

// A camera answers `delay_ms` after the discovery started; the consumer asks with
// `timeout_ms`. The discovery listens at least 1000 ms, and every time-out from 32 bits'
// all ones up means that minimum, not an endless wait. The world has several networks,
// whose discoveries all listen at once: however many there are, an update listens
// `listening_ms`.
enum class Ask
{
    Update,         // IFUpdateDeviceList with the time-out
    UpdateRegister, // the time-out (32 bits) into DeviceUpdateTimeout, then DeviceUpdateList
    OpenById,       // IFOpenDevice of the camera nothing has listed: the default time-out
};

struct LateCamera
{
    const char* name;
    Ask ask;
    uint64_t timeout_ms;
    int delay_ms;
    // False where the answer comes after the listening has ended, as with a delay of 4000 ms
    // against 1000 ms.
    bool found;
    // The least time the call may take. LISTENING_SLACK_MS on top of it gives the upper limit.
    int64_t listening_ms;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const LateCamera& c, std::ostream* out)
{
    *out << c.name;
}

// Enough networks to tell listening at once from listening in turn: twelve seconds in turn would
// break the limit of 1000 + 7000 ms, and for the 2500 ms case thirty seconds would break 9500 ms.
constexpr int LATE_CAMERA_NETWORKS = 12;
// Loose, for a heavily loaded machine, yet shorter than a second of listening per network.
constexpr int64_t LISTENING_SLACK_MS = 7000;

// Writes four bytes through the Interface handle, which serves as the port. The size goes in by
// pointer because GCWritePort also reports through it how much was written.
void WriteInterfaceRegister(LyrConsumer& consumer, uint64_t address, uint32_t value)
{
    size_t size = sizeof value;
    EXPECT_EQ(consumer.api.GCWritePort(consumer.itf, address, &value, &size), GC_ERR_SUCCESS)
        << consumer.GetLastError().text;
}

// Whether the consumer finds the camera the way `ask` says.
bool FindsTheCamera(LyrConsumer& consumer, Ask ask, uint64_t timeout_ms)
{
    switch (ask)
    {
    case Ask::Update: return consumer.UpdateDevices(timeout_ms) == Ids{USB_CAMERA_ID};
    case Ask::UpdateRegister:
        // The time-out has to be in place before the next write, which starts the update. The cast
        // keeps the low 32 bits, and the register cases use only values that fit.
        WriteInterfaceRegister(consumer, 0x1000019C, static_cast<uint32_t>(timeout_ms));
        WriteInterfaceRegister(consumer, 0x10000000, 1);
        // Reads the list the register write has left behind. Calling UpdateDevices here would run
        // a second discovery and hide a failed first one.
        return consumer.PublishedDevices() == Ids{USB_CAMERA_ID};
    // No update runs first, so the open itself has to discover the camera. The case's time-out is
    // not used on this path.
    case Ask::OpenById:
    {
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        if (consumer.TryOpenDevice(USB_CAMERA_ID, DEVICE_ACCESS_CONTROL, &device) != GC_ERR_SUCCESS)
            return false;
        // Closed again, or the handle would show up in the check for leftovers.
        EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
        return true;
    }
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return false;
}

// Adds the parameter to the plain fixture, so the cases share its watchdog.
class LateCameraTest : public DiscoveryTest, public ::testing::WithParamInterface<LateCamera>
{
};

TEST_P(LateCameraTest, IsFoundWhenItAnswersWithinTheListeningTime)
{
    const LateCamera& c = GetParam();
    const std::string cameras = "bus=usb,type=0x0201,delay=" + std::to_string(c.delay_ms);
    ConfigureWorld(cameras.c_str(), Networks(LATE_CAMERA_NETWORKS).c_str());
    LyrConsumer consumer;
    // Taken after the consumer is set up, so only the search is timed. The steady clock is not
    // moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FindsTheCamera(consumer, c.ask, c.timeout_ms), c.found);
    const int64_t elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // An early answer must not end the listening: a camera that answers after 600 ms still takes
    // the full 1000 ms.
    EXPECT_GE(elapsed_ms, c.listening_ms);
    EXPECT_LT(elapsed_ms, c.listening_ms + LISTENING_SLACK_MS);
    ExpectNothingLeftOver();
}

// Held in 64 bits so that adding 1 gives two to the thirty-second instead of wrapping to 0.
constexpr uint64_t ALL_ONES_32 = 0xFFFFFFFF;

// A delay of 600 ms lies between the short time-outs and the 1000 ms minimum, so those cases find
// the camera only if the time-out is raised. A time-out of 500 becomes 1000 and still misses an
// answer at 4000. With 2500 the answer at 1800 is found, which the minimum alone would miss.
INSTANTIATE_TEST_SUITE_P(
    Timeouts, LateCameraTest,
    ::testing::Values(LateCamera{"ZeroListensTheMinimum", Ask::Update, 0, 600, true, 1000},
                      LateCamera{"ShortListensTheMinimum", Ask::Update, 500, 600, true, 1000},
                      LateCamera{"InfiniteListensOnlyTheMinimum", Ask::Update, GENTL_INFINITE, 4000, false, 1000},
                      LateCamera{"InfiniteListensTheMinimum", Ask::Update, GENTL_INFINITE, 600, true, 1000},
                      LateCamera{"AllOnesBelowInfiniteIsInfinite", Ask::Update, GENTL_INFINITE - 1, 600, true, 1000},
                      LateCamera{"TwoToTheSixtyThreeIsInfinite", Ask::Update, uint64_t{1} << 63, 600, true, 1000},
                      LateCamera{"TwoToTheThirtyTwoIsInfinite", Ask::Update, ALL_ONES_32 + 1, 600, true, 1000},
                      LateCamera{"ThirtyTwoBitsAllOnesIsInfinite", Ask::Update, ALL_ONES_32, 600, true, 1000},
                      LateCamera{"RegisterAllOnesIsInfinite", Ask::UpdateRegister, ALL_ONES_32, 600, true, 1000},
                      LateCamera{"RegisterZeroIsTheDefault", Ask::UpdateRegister, 0, 600, true, 1000},
                      LateCamera{"OpenByIdListensTheMinimum", Ask::OpenById, GENTL_INFINITE, 600, true, 1000},
                      LateCamera{"ShortMissesALateCamera", Ask::Update, 500, 4000, false, 1000},
                      LateCamera{"LongerIsHonoured", Ask::Update, 2500, 1800, true, 2500}),
    [](const ::testing::TestParamInfo<LateCamera>& info) { return std::string(info.param.name); });

// A discovery step fails; the update answers the step's code and message, every discovery
// started so far is stopped again, and the next update works (its callback ports are free).
struct FailingStep
{
    const char* name;
    const char* operation; // failed through the library's failure injection, or null
    uint16_t port_taken;   // a callback port the test itself listens on, or 0
    // With two networks, three discoveries run when every start succeeds.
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

    // Stays null unless the case takes a port, and the clean-up below goes by that.
    TZA_DiscoveryHandle own = nullptr;
    if (c.port_taken != 0)
    {
        TZA_DiscoveryConfig config;
        ASSERT_EQ(TZAinitDiscoveryConfig(&config), TZA_StatusOk);
        // Port 11005 gives k = 0 and 11006 gives k = 1, so the test's discovery uses the addresses
        // of the very network whose port it takes.
        const uint8_t k = static_cast<uint8_t>(c.port_taken - 11005);
        const uint8_t local[4] = {10, 0, k, 5};
        const uint8_t broadcast[4] = {10, 0, k, 255};
        // The configuration only points to the address arrays, so they have to live until the
        // discovery has been started.
        config.localAddress = local;
        config.localAddressLength = 4;
        config.broadcastAddress = broadcast;
        config.broadcastAddressLength = 4;
        config.callbackPort = c.port_taken;
        // From here the port is occupied, and the producer's start on the same port fails as in
        // use.
        ASSERT_EQ(TZAstartDiscoveryEx(&config, &own), TZA_StatusOk);
    }
    if (c.operation != nullptr)
    {
        // Just one call fails, the next of that name. For the configuration and the start that is
        // the USB discovery, the first one the update sets up. It is armed after the consumer is
        // open, so the failure falls in the update.
        ASSERT_EQ(TzaSimFailNextCalls(c.operation, TZA_StatusIoError, 1), TZA_StatusOk);
    }

    bool8_t changed = 0;
    EXPECT_EQ(consumer.api.IFUpdateDeviceList(consumer.itf, &changed, 0), c.code);
    EXPECT_EQ(consumer.GetLastError().text, c.message);
    // A failed update lists no camera, not even one whose discovery had already started.
    EXPECT_TRUE(consumer.PublishedDevices().empty());

    if (own != nullptr)
    {
        // The producer must stop its own discoveries and leave the one it did not start.
        EXPECT_EQ(Live().discoveries, 1u) << "only the test's own discovery still runs";
        TZA_DeviceInfo* records[4] = {};
        // Goes in as the capacity of the array and comes back as the number of records.
        uint16_t count = 4;
        ASSERT_EQ(TZAstopDiscoveryEx(&own, records, &count), TZA_StatusOk);
        // The second bound keeps the loop inside the array should the reported count exceed the
        // capacity.
        for (uint16_t i = 0; i < count && i < 4; ++i)
            TZAfreeDeviceInfo(records[i]);
    }
    ExpectNothingLeftOver();
    // The injected failure is used up and the test's port is free again, so an update on the same
    // Interface must now succeed.
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
}

// The later a step fails, the more there is to undo: the broadcast lists fail with USB already
// running, the second network with USB and the first network running. In the last case the first
// stop fails with all three running, and still none may be left.
INSTANTIATE_TEST_SUITE_P(Steps, FailingStepTest,
                         ::testing::Values(FailingStep{"UsbConfiguration", "TZAinitDiscoveryConfig", 0, 2, GC_ERR_IO,
                                                       "Internal error: Start discovery USB failed!"},
                                           FailingStep{"UsbStart", "TZAstartDiscoveryEx", 0, 2, GC_ERR_IO,
                                                       "Internal error: Start discovery USB failed!"},
                                           FailingStep{"BroadcastLists", "TZAgetNetworkBroadcastAddrs", 0, 2, GC_ERR_IO,
                                                       "Internal error: Get network broadcasts failed!"},
                                           FailingStep{"FirstNetworkStart", nullptr, 11005, 2, GC_ERR_RESOURCE_IN_USE,
                                                       "Internal error: Start discovery network broadcast failed!"},
                                           FailingStep{"SecondNetworkStart", nullptr, 11006, 2, GC_ERR_RESOURCE_IN_USE,
                                                       "Internal error: Start discovery network broadcast failed!"},
                                           FailingStep{"FirstStop", "TZAstopDiscoveryEx", 0, 2, GC_ERR_IO,
                                                       "Internal error: Stop discovery failed!"}),
                         [](const ::testing::TestParamInfo<FailingStep>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(DiscoveryTest, ACameraUnpluggedIsDroppedAndListedAgainWhenPluggedBackIn)
{
    ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
    LyrConsumer consumer;
    ASSERT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    // Opened before the unplugging, so that the handle belongs to a device that then drops out of
    // the list.
    const DEV_HANDLE usb = consumer.OpenDevice(USB_CAMERA_ID);
    ASSERT_NE(usb, nullptr);

    // The index -1 reaches both cameras, as the empty list below shows.
    ASSERT_EQ(TzaSimSetConnected(-1, 0), TZA_StatusOk);
    EXPECT_EQ(consumer.UpdateDevices(), Ids{});
    EXPECT_EQ(consumer.DeviceInfoString(usb, DEVICE_INFO_ID), USB_CAMERA_ID) << "an open dead device still answers";
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    // The ID was valid a moment ago, but a camera that is no longer found can't be opened by it.
    EXPECT_EQ(consumer.TryOpenDevice(NETWORK_CAMERA_ID, DEVICE_ACCESS_CONTROL, &device), GC_ERR_INVALID_ID);
    // The handle can still be closed after its device has left the list.
    EXPECT_EQ(consumer.api.DevClose(usb), GC_ERR_SUCCESS);

    ASSERT_EQ(TzaSimSetConnected(-1, 1), TZA_StatusOk);
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    // The IDs are the same as before the unplugging, and both cameras must open again under them,
    // including the one whose old handle was closed while it was gone.
    for (const char* id : {USB_CAMERA_ID, NETWORK_CAMERA_ID})
    {
        const DEV_HANDLE again = consumer.OpenDevice(id);
        ASSERT_NE(again, nullptr) << id;
        EXPECT_EQ(consumer.api.DevClose(again), GC_ERR_SUCCESS);
    }
    ExpectNothingLeftOver();
}

} // namespace
