// Consumer threads on the Interface and the Device at once: two threads opening the same
// device, and calls (event registrations among them) racing the close and reopen of the
// Interface or the Device. A call whose lookup raced a close either works or is refused;
// the closed module keeps nothing a late call put into it, and no producer event engine
// is left running. An open that waits for a device listing of its Interface holds up no
// call elsewhere.

#include "Barrier.h"
#include "CloseRace.h"
#include "DeviceTestSupport.h"
#include "Watchdog.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace DeviceTest;

using TestSupport::UnexpectedCodes;

// Runs Interface and Device calls on several threads against opens, closes and a held device
// listing, and checks that they give no answer outside a stated list. Worker threads report each
// result to one shared collector, and the tests look at it after the threads have finished. The
// close races hand the current handle over through an atomic, so a worker may use one that was
// closed a moment ago. Afterwards the script's counters must balance and a fresh registration must
// work, which would expose anything a late call left behind. The last test uses barriers to hold a
// listing open at a known point.
constexpr TestSupport::RaceSize kRace{4, 100, 300};

class DeviceConcurrencyTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ListsDevices({"cam1", "cam2"});
        ASSERT_EQ(UpdateDevices(), 1);
    }

    // Collects the codes a call was not allowed to answer. Success is accepted without being
    // listed, so an empty list means that the call must succeed.
    UnexpectedCodes unexpected;
};

TEST_F(DeviceConcurrencyTest, TwoThreadsOpeningTheSameDeviceGetOneHandleBetweenThem)
{
    TestSupport::Watchdog watchdog(std::chrono::seconds(120));
    constexpr int kRounds = 200;
    // Met twice per round: once so that both opens start together, and once so that both have
    // answered before the winner closes. The first meeting of the next round also waits for that
    // close, without which both opens of a round could be refused.
    TestSupport::Barrier both(2);
    std::atomic<int> opened{0};
    std::atomic<int> refused{0};
    auto opener = [&](int index) {
        for (int round = 0; round < kRounds; ++round)
        {
            both.ArriveAndWait();
            DEV_HANDLE device = GENTL_INVALID_HANDLE;
            // The threads ask for different access, control and exclusive, and either may win. The
            // second open is refused in both orders.
            const GC_ERROR code =
                api.IFOpenDevice(itf, "cam1", index == 0 ? DEVICE_ACCESS_CONTROL : DEVICE_ACCESS_EXCLUSIVE, &device);
            unexpected.Check("IFOpenDevice", code, {GC_ERR_RESOURCE_IN_USE});
            // A refusal counts only if the handle was left null. A refused open that wrote a
            // handle would leave the refused total short of kRounds.
            if (code == GC_ERR_SUCCESS)
                ++opened;
            else if (device == nullptr)
                ++refused;
            // Both have tried before either closes.
            both.ArriveAndWait();
            if (device != nullptr)
                unexpected.Check("DevClose", api.DevClose(device), {});
        }
    };
    std::thread other(opener, 1);
    // The test's own thread is the second opener, so two threads meet at a barrier for two.
    opener(0);
    other.join();

    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
    // Of the 400 opens in 200 rounds, exactly 200 succeed and 200 are refused. Since unexpected
    // codes are collected separately, the totals also rule out rounds with two winners or none.
    EXPECT_EQ(opened, kRounds);
    EXPECT_EQ(refused, kRounds);
    EXPECT_EQ(script.connect_calls, kRounds) << "the refused open never reached the producer";
    EXPECT_EQ(script.disconnect_calls, kRounds);
    EXPECT_EQ(script.remote_devices_alive, 0);
}

TEST_F(DeviceConcurrencyTest, DeviceCallsRacingDevCloseAndReopenAnswerOrAreRefused)
{
    TestSupport::Watchdog watchdog(std::chrono::seconds(180));
    // Written by the closing step and read by the callers. It keeps the closed handle until the
    // reopen has succeeded, so callers go on using a dead handle during that gap.
    std::atomic<DEV_HANDLE> device{OpenDevice("cam1")};
    // Refusals of a call that lost its race against the close: the handle is gone, or the
    // Device was closed after the lookup (no streams, no remote port).
    const std::initializer_list<GC_ERROR> closed = {GC_ERR_INVALID_HANDLE, GC_ERR_NOT_IMPLEMENTED, GC_ERR_ERROR};
    TestSupport::Race(
        kRace,
        [&](int t, int i) {
            // Loaded once, so all calls of this pass use the same handle, which may be closed
            // between any two of them.
            const DEV_HANDLE dev = device.load();
            char text[128];
            size_t size = sizeof text;
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            // Adding t to i makes neighbouring threads run different calls at the same i: with i
            // at 4, t = 0 takes case 4 and t = 1 takes case 0. Over successive passes each thread
            // goes through all five.
            switch ((t + i) % 5)
            {
            case 0:
                unexpected.Check("DevGetInfo", api.DevGetInfo(dev, DEVICE_INFO_DISPLAYNAME, &type, text, &size),
                                 closed);
                break;
            case 1:
            {
                PORT_HANDLE port = GENTL_INVALID_HANDLE;
                const GC_ERROR code = api.DevGetPort(dev, &port);
                unexpected.Check("DevGetPort", code, closed);
                uint32_t value = 0;
                size = sizeof value;
                // The port is a second chance to lose the race: DevGetPort may succeed and the
                // Device be closed before the read, so the read is allowed the same refusals.
                if (code == GC_ERR_SUCCESS)
                    unexpected.Check("GCReadPort(remote)",
                                     api.GCReadPort(port, TestProducer::Script::camera_register, &value, &size),
                                     closed);
                break;
            }
            case 2:
            {
                DS_HANDLE stream = GENTL_INVALID_HANDLE;
                const GC_ERROR code = api.DevOpenDataStream(dev, "cam1 0", &stream);
                // Other threads open the same stream, so it may be in use even when no close is
                // under way.
                unexpected.Check("DevOpenDataStream", code,
                                 {GC_ERR_INVALID_HANDLE, GC_ERR_NOT_IMPLEMENTED, GC_ERR_RESOURCE_IN_USE});
                // Closing the Device may already have closed this stream, which makes its handle
                // invalid here.
                if (code == GC_ERR_SUCCESS)
                    unexpected.Check("DSClose", api.DSClose(stream), {GC_ERR_INVALID_HANDLE});
                break;
            }
            case 3:
            {
                // Even t uses one event type and odd t the other, so threads collide on the same
                // registration as well as with the close.
                const EVENT_TYPE event_type = t % 2 == 0 ? EVENT_REMOTE_DEVICE : EVENT_ERROR;
                EVENT_HANDLE event = GENTL_INVALID_HANDLE;
                unexpected.Check("GCRegisterEvent", api.GCRegisterEvent(dev, event_type, &event),
                                 {GC_ERR_INVALID_HANDLE, GC_ERR_RESOURCE_IN_USE});
                // Unregistering names the type and not the event, so it may remove another
                // thread's registration or find that its own is already gone. That is why it is
                // called even after a refused registration and may answer GC_ERR_NOT_INITIALIZED.
                unexpected.Check("GCUnregisterEvent", api.GCUnregisterEvent(dev, event_type),
                                 {GC_ERR_INVALID_HANDLE, GC_ERR_NOT_INITIALIZED});
                break;
            }
            case 4:
            {
                uint32_t value = 0;
                size = sizeof value;
                unexpected.Check("GCReadPort(device)", api.GCReadPort(dev, 0x10000000, &value, &size), closed);
                // The calls take the size by pointer, so it is set again before it is used for the
                // write.
                size = sizeof value;
                unexpected.Check("GCWritePort(device)", api.GCWritePort(dev, 0x10000004, &value, &size), closed);
                break;
            }
            }
        },
        [&] {
            // The callers never close the Device, so this close has to succeed. So does the open
            // after it: a late call must not keep the old access alive and make the device look in
            // use.
            unexpected.Check("DevClose", api.DevClose(device.load()), {});
            DEV_HANDLE reopened = GENTL_INVALID_HANDLE;
            unexpected.Check("IFOpenDevice", api.IFOpenDevice(itf, "cam1", DEVICE_ACCESS_CONTROL, &reopened), {});
            device = reopened;
        });

    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
    // The last Device is closed first, because the balances below hold only when no device is
    // open.
    ASSERT_EQ(api.DevClose(device.load()), GC_ERR_SUCCESS);
    EXPECT_EQ(script.remote_devices_alive, 0) << "no remote port outlives the close";
    EXPECT_EQ(script.start_event_engine_calls, script.stop_event_engine_calls) << "every started engine stopped";
    EXPECT_EQ(script.connect_calls, script.disconnect_calls);
    // A registration that a late call left behind would have this one refused as in use. The
    // device and its event then stay open on purpose, so that GCCloseLib has to release them.
    const DEV_HANDLE last = OpenDevice("cam1");
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.GCRegisterEvent(last, EVENT_REMOTE_DEVICE, &event), GC_ERR_SUCCESS)
        << "no registration was left behind";
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(script.devices_alive, 0);
}

TEST_F(DeviceConcurrencyTest, InterfaceCallsRacingIFCloseAndReopenAnswerOrAreRefused)
{
    TestSupport::Watchdog watchdog(std::chrono::seconds(180));
    std::atomic<IF_HANDLE> current{itf};
    // Shorter than the list for the Device: apart from what a call adds for its own reasons, an
    // invalid handle is the one refusal accepted from a closed Interface.
    const std::initializer_list<GC_ERROR> closed = {GC_ERR_INVALID_HANDLE};
    TestSupport::Race(
        kRace,
        [&](int t, int i) {
            const IF_HANDLE handle = current.load();
            char text[128];
            size_t size = sizeof text;
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            switch ((t + i) % 6)
            {
            case 0:
            {
                bool8_t changed = 0;
                unexpected.Check("IFUpdateDeviceList", api.IFUpdateDeviceList(handle, &changed, 0), closed);
                break;
            }
            case 1:
            {
                uint32_t count = 0;
                unexpected.Check("IFGetNumDevices", api.IFGetNumDevices(handle, &count), closed);
                // A reopened Interface starts with an empty device list, so index 1 may not exist
                // until some thread has updated it. The ID lookup of cam2 below may fail for the
                // same reason.
                unexpected.Check("IFGetDeviceID", api.IFGetDeviceID(handle, 1, text, &size),
                                 {GC_ERR_INVALID_HANDLE, GC_ERR_INVALID_INDEX});
                break;
            }
            case 2:
                unexpected.Check("IFGetDeviceInfo",
                                 api.IFGetDeviceInfo(handle, "cam2", DEVICE_INFO_MODEL, &type, text, &size),
                                 {GC_ERR_INVALID_HANDLE, GC_ERR_INVALID_ID});
                break;
            case 3:
            {
                DEV_HANDLE dev = GENTL_INVALID_HANDLE;
                // Alternates between two devices, so that opens meet both a busy device and a free
                // one.
                const char* id = i % 2 == 0 ? "cam1" : "#RGB#rgb-cam2";
                const GC_ERROR code = api.IFOpenDevice(handle, id, DEVICE_ACCESS_CONTROL, &dev);
                // GC_ERR_INVALID_ID is not allowed here, unlike in the information call above: an
                // open must find its device even if the list is still empty, by running a
                // discovery itself.
                unexpected.Check("IFOpenDevice", code, {GC_ERR_INVALID_HANDLE, GC_ERR_RESOURCE_IN_USE});
                // The Interface's close may have closed the device first, so an invalid handle is
                // accepted.
                if (code == GC_ERR_SUCCESS)
                    unexpected.Check("DevClose", api.DevClose(dev), closed);
                break;
            }
            case 4:
            {
                const uint32_t any = 1;
                size_t length = sizeof any;
                unexpected.Check("GCWritePort(update list)", api.GCWritePort(handle, 0x10000000, &any, &length),
                                 closed);
                break;
            }
            case 5:
            {
                EVENT_HANDLE event = GENTL_INVALID_HANDLE;
                // All threads share one event type here, so registrations collide often, and an
                // unregister may hit one made by another thread.
                unexpected.Check("GCRegisterEvent", api.GCRegisterEvent(handle, EVENT_ERROR, &event),
                                 {GC_ERR_INVALID_HANDLE, GC_ERR_RESOURCE_IN_USE});
                unexpected.Check("GCUnregisterEvent", api.GCUnregisterEvent(handle, EVENT_ERROR),
                                 {GC_ERR_INVALID_HANDLE, GC_ERR_NOT_INITIALIZED});
                break;
            }
            }
        },
        [&] {
            // Both calls must succeed whatever the other threads are doing, because they never
            // close the Interface themselves. Until the new handle is stored, callers keep using
            // the closed one.
            unexpected.Check("IFClose", api.IFClose(current.load()), {});
            IF_HANDLE reopened = GENTL_INVALID_HANDLE;
            unexpected.Check("TLOpenInterface", api.TLOpenInterface(system, InterfaceID("eth0").c_str(), &reopened),
                             {});
            current = reopened;
        });

    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
    ASSERT_EQ(api.IFClose(current.load()), GC_ERR_SUCCESS);
    EXPECT_EQ(script.devices_alive, 0) << "a closed Interface holds no devices";
    EXPECT_EQ(script.connect_calls, script.disconnect_calls);
    // The race closed the handle the fixture started with, so the member is renewed before the
    // helpers use it. The empty list shows that the devices found during the race did not carry
    // over.
    itf = OpenInterface(InterfaceID("eth0"));
    EXPECT_EQ(PublishedDevices(), Ids{});
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.GCRegisterEvent(itf, EVENT_ERROR, &event), GC_ERR_SUCCESS) << "no registration was left behind";
}

// A device listing holds the Interface for as long as the producer listens, and an open on
// the same Interface waits for it, whether the listing is an update's or the discovery the
// open runs itself for a device it does not know yet. Calls that do not need that
// Interface go on meanwhile: the listing here ends only once they have answered.
TEST_F(DeviceConcurrencyTest, CallsElsewhereGoOnWhileAListingHoldsAnOpenOnTheSameInterface)
{
    TestSupport::Watchdog watchdog(std::chrono::seconds(180));
    // One way for an open to be held up by a listing, with the devices the producer reports in
    // that case.
    struct Case
    {
        const char* name;
        bool update_lists; // else the open's own discovery lists
        const char* opened;
        std::vector<std::string> listed;
    };
    // SetUp made cam1 known, so the first open has no need to list and just waits for the update.
    // The producer reports cam3 for the first time in the second case and no update follows, so
    // the open has to discover it.
    const Case cases[] = {
        {"an update lists while the open waits for the Interface", true, "cam1", {"cam1", "cam2"}},
        {"the open of an unknown device lists", false, "cam3", {"cam1", "cam2", "cam3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ListsDevices(c.listed);
        TestSupport::Barrier in_listing(2);
        TestSupport::Barrier release(2);
        // Makes just the first listing stop. A later one finds false and passes, where it would
        // otherwise wait at barriers nobody meets again.
        std::atomic<bool> hold{true};
        std::atomic<bool> released_in_time{false};
        script.SetListDevicesHook([&] {
            if (!hold.exchange(false))
                return;
            in_listing.ArriveAndWait();
            // Stays false if the wait ended without the test's thread arriving, which is how calls
            // that were stuck behind the listing would show.
            released_in_time = release.ArriveAndWait();
        });

        std::thread updater;
        if (c.update_lists)
        {
            updater = std::thread([&] {
                bool8_t changed = 0;
                unexpected.Check("IFUpdateDeviceList", api.IFUpdateDeviceList(itf, &changed, 1000), {});
            });
            // The opener starts only after the listing is known to be under way, so the update
            // already has the Interface when the open asks for it.
            EXPECT_TRUE(in_listing.ArriveAndWait()) << "the update never listed";
        }
        TestSupport::Barrier opening(2);
        std::atomic<GC_ERROR> open_code{GC_ERR_ERROR};
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        std::thread opener([&] {
            opening.ArriveAndWait();
            open_code = api.IFOpenDevice(itf, c.opened, DEVICE_ACCESS_CONTROL, &device);
        });
        // Shows that the opener thread is about to make its call, not that it is already waiting.
        // The short sleep below covers the rest.
        EXPECT_TRUE(opening.ArriveAndWait());
        if (c.update_lists)
        {
            // Into its wait for the Interface, most of the time: an open that held other
            // locks while it waited would hold up the calls below from then on.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        else
        {
            // Here the open is itself the one that lists, so its arrival in the hook proves where
            // it stands and no sleep is needed.
            EXPECT_TRUE(in_listing.ArriveAndWait()) << "the open never listed";
        }

        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        char vendor[64] = {};
        size_t size = sizeof vendor;
        // One call goes to the system module and one to the library, and neither needs the held
        // Interface. They run before the release, so they can answer in time only if the open
        // keeps no lock they need.
        EXPECT_EQ(api.TLGetInfo(system, TL_INFO_VENDOR, &type, vendor, &size), GC_ERR_SUCCESS);
        char id[256] = {};
        size = sizeof id;
        EXPECT_EQ(api.GCGetInfo(TL_INFO_ID, &type, id, &size), GC_ERR_SUCCESS);
        EXPECT_TRUE(release.ArriveAndWait()) << "the calls waited for the listing";

        // The opener writes device and open_code, so both are read only after it has finished. The
        // updater runs in the first case alone, hence the check before its join.
        opener.join();
        if (updater.joinable())
            updater.join();
        EXPECT_TRUE(released_in_time);
        EXPECT_EQ(open_code, GC_ERR_SUCCESS) << GetLastError(api).text;
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(DeviceInfoString(device, DEVICE_INFO_ID), c.opened);
        EXPECT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
        // The hook refers to barriers and flags that end with this pass of the loop, so it is
        // removed before they are destroyed.
        script.SetListDevicesHook(nullptr);
    }
    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
}

} // namespace
