// A device-list update listening for a long time holds its Interface. Closing that
// Interface, its System or the library on another thread ends the listening instead of
// waiting it out under the library lock: the close and the update both return at once,
// the update answering that its Interface was closed, and no discovery is left running.
#include "LyrProducerSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;
using Ids = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

constexpr uint64_t LONG_TIMEOUT_MS = 60000;
// Loose, for a heavily loaded machine, and still far below the time-out.
constexpr int64_t WELL_WITHIN_THE_TIMEOUT_MS = 15000;
// Answers after some hundreds of milliseconds: found only by a discovery that listens.
constexpr const char* LATE_USB_CAMERA = "bus=usb,type=0x0201,delay=600";
constexpr uint32_t DISCOVERIES = 2; // USB and the one network

enum class Closed
{
    Interface,
    System,
    Library,
};

struct ClosingCase
{
    const char* name;
    Closed closed;
};

void PrintTo(const ClosingCase& c, std::ostream* out)
{
    *out << c.name;
}

GC_ERROR Close(LyrConsumer& consumer, Closed closed)
{
    switch (closed)
    {
    case Closed::Interface: return consumer.api.IFClose(consumer.itf);
    case Closed::System: return consumer.api.TLClose(consumer.system);
    case Closed::Library: return consumer.api.GCCloseLib();
    }
    return GC_ERR_ERROR;
}

// Back to an open Interface from what `closed` closed.
void Reopen(LyrConsumer& consumer, Closed closed)
{
    if (closed == Closed::Library)
    {
        EXPECT_EQ(consumer.api.GCInitLib(), GC_ERR_SUCCESS);
    }
    if (closed != Closed::Interface)
    {
        EXPECT_EQ(consumer.api.TLOpen(&consumer.system), GC_ERR_SUCCESS);
        bool8_t changed = 0;
        EXPECT_EQ(consumer.api.TLUpdateInterfaceList(consumer.system, &changed, 0), GC_ERR_SUCCESS);
    }
    EXPECT_EQ(consumer.api.TLOpenInterface(consumer.system, INTERFACE_ID, &consumer.itf), GC_ERR_SUCCESS)
        << consumer.GetLastError().text;
}

int64_t MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class DiscoveryCloseTest : public ::testing::TestWithParam<ClosingCase>
{
protected:
    TestSupport::Watchdog watchdog{std::chrono::seconds(110)};
};

TEST_P(DiscoveryCloseTest, EndsALongListeningUpdateAtOnce)
{
    const ClosingCase& c = GetParam();
    ConfigureWorld(LATE_USB_CAMERA, ONE_NETWORK);
    LyrConsumer consumer;

    GC_ERROR update_code = GC_ERR_SUCCESS;
    std::string update_text;
    int64_t update_ms = 0;
    const Clock::time_point update_start = Clock::now();
    std::thread updater([&] {
        bool8_t changed = 0;
        update_code = consumer.api.IFUpdateDeviceList(consumer.itf, &changed, LONG_TIMEOUT_MS);
        update_ms = MillisecondsSince(update_start);
        // After GCCloseLib there is no last error to ask for.
        if (c.closed != Closed::Library)
            update_text = consumer.GetLastError().text;
    });
    EXPECT_TRUE(TestSupport::WaitFor([] { return Live().discoveries == DISCOVERIES; })) << "the update never listened";

    const Clock::time_point close_start = Clock::now();
    EXPECT_EQ(Close(consumer, c.closed), GC_ERR_SUCCESS);
    const int64_t close_ms = MillisecondsSince(close_start);
    updater.join();

    EXPECT_LT(close_ms, WELL_WITHIN_THE_TIMEOUT_MS) << "the close waited for the listening";
    EXPECT_LT(update_ms, WELL_WITHIN_THE_TIMEOUT_MS) << "the update listened on";
    EXPECT_EQ(update_code, GC_ERR_INVALID_HANDLE);
    if (c.closed != Closed::Library)
    {
        EXPECT_EQ(update_text, "UpdateDeviceList: the Interface module was closed during the device discovery");
    }
    const LiveObjects live = Live();
    EXPECT_EQ(live.discoveries, 0u) << "a discovery was left running";
    EXPECT_EQ(live.device_infos, 0u) << "a device record was not given back";
    EXPECT_EQ(live.address_lists, 0u) << "a broadcast list was not given back";

    // Open again, the Interface listens its full time: the late camera is found.
    Reopen(consumer, c.closed);
    EXPECT_EQ(consumer.UpdateDevices(), Ids{USB_CAMERA_ID});
}

INSTANTIATE_TEST_SUITE_P(Closes, DiscoveryCloseTest,
                         ::testing::Values(ClosingCase{"IFClose", Closed::Interface},
                                           ClosingCase{"TLClose", Closed::System},
                                           ClosingCase{"GCCloseLib", Closed::Library}),
                         [](const ::testing::TestParamInfo<ClosingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
