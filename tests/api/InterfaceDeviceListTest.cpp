// An Interface's device list from the consumer's side: discovery from the producer's
// device tags, publishing, devices that vanish and return, failures of the listing and of
// the Device factory, the published queries, and closing the Interface.

#include "DeviceTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace DeviceTest;

// Checks the two lists an Interface keeps: the devices it knows, which a discovery changes, and
// the published ones, which only an update changes. The script states what the producer lists;
// IFUpdateDeviceList discovers and publishes, while opening an unknown or dead device only
// discovers. A closed device that is no longer listed is marked dead first and erased by an
// update. Several tests drive the two lists apart on purpose, then compare PublishedDevices with
// script.devices_alive, the count of Device objects.
class InterfaceDeviceListTest : public DeviceFixture
{
protected:
    // An open by an ID nobody lists: a discovery without publishing, which marks every
    // device the producer no longer lists dead but keeps it in the list.
    void DiscoverWithoutPublishing()
    {
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        // The ID must be missing from the script and the listing must succeed, or the open ends
        // with a different code. An unknown ID is what makes the open list the devices again.
        EXPECT_EQ(TryOpenDevice("nobody", DEVICE_ACCESS_CONTROL, &device), GC_ERR_INVALID_ID);
        EXPECT_EQ(GetLastError(api).text, "DevOpen: invalid device ID, no such device exists");
    }

    // Reads through the Interface, so the device need not be open. The datatype is not checked and
    // the buffer is returned as a string, so this suits text commands only.
    std::string DeviceInfo(const std::string& id, DEVICE_INFO_CMD cmd)
    {
        char text[256] = {};
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.IFGetDeviceInfo(itf, id.c_str(), cmd, &type, text, &size), GC_ERR_SUCCESS) << id;
        return text;
    }
};

TEST_F(InterfaceDeviceListTest, UpdatesPublishInTheExistingOrderAndReportWhetherTheListChanged)
{
    EXPECT_EQ(PublishedDevices(), Ids{}) << "nothing is published before the first update";
    ListsDevices({"cam1", "cam2"});
    EXPECT_EQ(UpdateDevices(), 1);
    EXPECT_EQ(PublishedDevices(), (Ids{"cam1", "cam2"}));
    EXPECT_EQ(UpdateDevices(), 0) << "the same devices again";

    ListsDevices({"cam2", "cam1"});
    EXPECT_EQ(UpdateDevices(), 0) << "a new listing order does not reorder the published list";
    EXPECT_EQ(PublishedDevices(), (Ids{"cam1", "cam2"}));

    // One device leaves and one arrives, so the count stays 2 and says nothing about the change.
    // cam2 moves up to first place and cam3 follows it.
    ListsDevices({"cam2", "cam3"});
    EXPECT_EQ(UpdateDevices(), 1);
    EXPECT_EQ(PublishedDevices(), (Ids{"cam2", "cam3"})) << "cam1 is gone";
    EXPECT_EQ(script.devices_alive, 2) << "the vanished closed device was released";

    // 4321 differs from the 1000 that UpdateDevices passes, so the recorded timeout can only come
    // from this call.
    EXPECT_EQ(api.IFUpdateDeviceList(itf, nullptr, 4321), GC_ERR_SUCCESS) << "the changed flag is optional";
    EXPECT_EQ(script.last_list_devices_timeout, 4321u) << "the timeout reaches the producer unchanged";
}

TEST_F(InterfaceDeviceListTest, ADeviceReplacedByANewOneCountsAsAChangeEvenAtTheSameAddress)
{
    ListsDevices({"cam1"});
    ASSERT_EQ(UpdateDevices(), 1);
    ListsDevices({});
    DiscoverWithoutPublishing(); // cam1 is dead and closed now, still published
    ASSERT_EQ(PublishedDevices(), Ids{"cam1"});

    // The update releases cam1 before it creates cam2, whose object may well take over
    // cam1's memory: only the objects themselves tell the two apart.
    ListsDevices({"cam2"});
    // The published list has one entry before and after, so comparing counts would miss the
    // change, and comparing addresses could miss it too.
    EXPECT_EQ(UpdateDevices(), 1);
    EXPECT_EQ(PublishedDevices(), Ids{"cam2"});
}

TEST_F(InterfaceDeviceListTest, ARediscoveredDeviceKeepsItsModuleAndTakesOverTheFreshDescription)
{
    ScriptedDevice cam = Device("cam1");
    cam.model = "first model";
    script.SetDevices({cam});
    ASSERT_EQ(UpdateDevices(), 1);
    // The handle stands for the Device module, so comparing it at the end shows whether
    // rediscovery kept the object or made a new one.
    const DEV_HANDLE first = OpenDevice("cam1");
    ASSERT_EQ(api.DevClose(first), GC_ERR_SUCCESS);

    cam.model = "second model";
    script.SetDevices({cam});
    // A new description is no change of the list: the ID is the same, so the flag stays 0 although
    // the model is replaced.
    EXPECT_EQ(UpdateDevices(), 0);
    EXPECT_EQ(DeviceInfo("cam1", DEVICE_INFO_MODEL), "second model");
    EXPECT_EQ(DeviceInfo("cam1", DEVICE_INFO_ID), "cam1");
    EXPECT_EQ(script.devices_alive, 1);
    EXPECT_EQ(OpenDevice("cam1"), first) << "the same Device module object";
}

TEST_F(InterfaceDeviceListTest, DevicesWithoutIdentityAreSkipped)
{
    ListsDevices({"", "cam1"});
    EXPECT_EQ(UpdateDevices(), 1);
    EXPECT_EQ(PublishedDevices(), Ids{"cam1"});
    // One object for cam1 alone: the skipped entry leaves no Device behind.
    EXPECT_EQ(script.devices_alive, 1);
}

TEST_F(InterfaceDeviceListTest, AClosedDeviceThatVanishesIsDeadUntilTheNextUpdateErasesIt)
{
    ListsDevices({"cam1", "cam2"});
    ASSERT_EQ(UpdateDevices(), 1);
    ListsDevices({"cam2"});
    DiscoverWithoutPublishing();
    EXPECT_EQ(PublishedDevices(), (Ids{"cam1", "cam2"})) << "only updates change the published list";
    EXPECT_EQ(DeviceInfo("cam1", DEVICE_INFO_ID), "cam1") << "a dead device still answers";
    // Being dead does not show in the status, which still reads as accessible although the open
    // below is refused.
    EXPECT_EQ(AccessStatus("cam1"), DEVICE_ACCESS_STATUS_READWRITE);

    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    // The ID is known, so the answer is access denied and not GC_ERR_INVALID_ID. The script still
    // leaves cam1 out, so listing the devices again cannot revive it.
    EXPECT_EQ(TryOpenDevice("cam1", DEVICE_ACCESS_CONTROL, &device), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(GetLastError(api).text,
              "DevOpen: the requested device exists in the list, but is marked as inaccessible");
    EXPECT_EQ(device, nullptr);

    EXPECT_EQ(UpdateDevices(), 1);
    EXPECT_EQ(PublishedDevices(), Ids{"cam2"});
    EXPECT_EQ(script.devices_alive, 1);
}

TEST_F(InterfaceDeviceListTest, ADeadClosedDeviceIsAliveAgainAsSoonAsItIsListed)
{
    ListsDevices({"cam1"});
    ASSERT_EQ(UpdateDevices(), 1);
    ListsDevices({});
    DiscoverWithoutPublishing();
    ListsDevices({"cam1"});
    // The open finds cam1 dead, discovers again and takes the revived module.
    const DEV_HANDLE device = OpenDevice("cam1");
    EXPECT_NE(device, nullptr);
    // No update ran since cam1 died, so the open's own discovery revived it. A count of 1 shows
    // that no second object was made.
    EXPECT_EQ(script.devices_alive, 1);
}

TEST_F(InterfaceDeviceListTest, AFailingListingChangesNothing)
{
    ListsDevices({"cam1"});
    ASSERT_EQ(UpdateDevices(), 1);
    ListsDevices({"cam2"});
    script.list_devices_error = GC_ERR_IO;

    bool8_t changed = 1; // what a merge of nothing new would not answer
    EXPECT_EQ(api.IFUpdateDeviceList(itf, &changed, 0), GC_ERR_IO);
    EXPECT_EQ(GetLastError(api).text, "ListCurrentDevices: the test listing failed");
    EXPECT_EQ(changed, 1) << "the changed flag is not touched";
    EXPECT_EQ(PublishedDevices(), Ids{"cam1"});

    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    // The script lists cam2, but no discovery has seen it yet. The open therefore has to list the
    // devices and passes on that failure instead of GC_ERR_INVALID_ID.
    EXPECT_EQ(TryOpenDevice("cam2", DEVICE_ACCESS_CONTROL, &device), GC_ERR_IO)
        << "an open of an unknown device answers the listing's failure";
    EXPECT_EQ(device, nullptr);
    EXPECT_NE(OpenDevice("cam1"), nullptr) << "a known live device opens without a listing";
}

TEST_F(InterfaceDeviceListTest, AnUpdateThatRunsOutOfMemoryLeavesNoPublishedEntryBeyondTheList)
{
    ListsDevices({"cam1", "cam2"});
    ASSERT_EQ(UpdateDevices(), 1);
    ListsDevices({});
    DiscoverWithoutPublishing(); // both dead and closed, still published

    ListsDevices({"cam3"});
    // The update erases the dead cam1 and cam2, which empties the Interface's own list, and then
    // fails to create cam3. The published count has to drop from 2 to 0 along with it, or queries
    // would reach for entries that no longer exist.
    script.create_device_returns_empty = true;
    uint32_t count = 0;
    ASSERT_EQ(api.IFGetNumDevices(itf, nullptr), GC_ERR_INVALID_PARAMETER); // a known last error
    bool8_t changed = 0;                                                    // the published list did shrink
    EXPECT_EQ(api.IFUpdateDeviceList(itf, &changed, 0), GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(GetLastError(api).text, "Discovery: out of memory, the new device could not be created");
    EXPECT_EQ(changed, 0) << "the changed flag is not touched";
    ASSERT_EQ(api.IFGetNumDevices(itf, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 0u) << "the dead devices were erased before the factory failed";
    EXPECT_EQ(script.devices_alive, 0);

    script.create_device_returns_empty = false;
    // The failed update must not block a retry. The published list goes from empty to cam3, which
    // counts as a change.
    EXPECT_EQ(UpdateDevices(), 1);
    EXPECT_EQ(PublishedDevices(), Ids{"cam3"});
}

TEST_F(InterfaceDeviceListTest, PublishedQueriesRefuseBadArguments)
{
    ListsDevices({"cam1"});
    ASSERT_EQ(UpdateDevices(), 1);
    // Opening the second device makes the Interface know two while one stays published. Index 1
    // and the ID "hidden" therefore exist in its own list, and the published queries must refuse
    // them all the same.
    ListsDevices({"cam1", "hidden"});
    EXPECT_NE(OpenDevice("hidden"), nullptr) << "known, but not published";

    char text[64];
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    const struct
    {
        const char* name;
        GC_ERROR code;
        const char* text;
        std::function<GC_ERROR()> call;
    } cases[] = {
        {"no count pointer", GC_ERR_INVALID_PARAMETER, "GetNumDevices: invalid num_devices pointer",
         [&] { return api.IFGetNumDevices(itf, nullptr); }},
        {"index past the published devices", GC_ERR_INVALID_INDEX,
         "GetDeviceID: invalid device index, exceeding number of devices",
         [&] { return api.IFGetDeviceID(itf, 1, text, &size); }},
        {"no device ID", GC_ERR_INVALID_PARAMETER, "GetDeviceInfo: invalid device ID pointer",
         [&] { return api.IFGetDeviceInfo(itf, nullptr, DEVICE_INFO_ID, &type, text, &size); }},
        {"unpublished device", GC_ERR_INVALID_ID, "GetDeviceInfo: invalid device ID, no such device exists",
         [&] { return api.IFGetDeviceInfo(itf, "hidden", DEVICE_INFO_ID, &type, text, &size); }},
        {"ID differing in case", GC_ERR_INVALID_ID, "GetDeviceInfo: invalid device ID, no such device exists",
         [&] { return api.IFGetDeviceInfo(itf, "CAM1", DEVICE_INFO_ID, &type, text, &size); }},
        {"no ID to open", GC_ERR_INVALID_PARAMETER, "DevOpen: invalid device ID pointer",
         [&] {
             DEV_HANDLE device = GENTL_INVALID_HANDLE;
             return api.IFOpenDevice(itf, nullptr, DEVICE_ACCESS_CONTROL, &device);
         }},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.call(), c.code) << c.name;
        EXPECT_EQ(GetLastError(api).text, c.text) << c.name;
    }
    // The ID "cam1" takes 5 bytes with its terminator, so 3 are too few.
    size = 3;
    EXPECT_EQ(api.IFGetDeviceID(itf, 0, text, &size), GC_ERR_BUFFER_TOO_SMALL);
}

TEST_F(InterfaceDeviceListTest, ClosingTheInterfaceClosesItsDevicesAndForgetsThem)
{
    ListsDevices({"cam1", "cam2"});
    ASSERT_EQ(UpdateDevices(), 1);
    // cam1 stays open and cam2 closed, so closing the Interface has to disconnect once but release
    // both Device objects.
    const DEV_HANDLE device = OpenDevice("cam1");
    const PORT_HANDLE port = RemotePort(device);

    ASSERT_EQ(api.IFClose(itf), GC_ERR_SUCCESS);
    char text[64];
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    EXPECT_EQ(api.DevGetInfo(device, DEVICE_INFO_ID, &type, text, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(api.GCGetPortInfo(port, PORT_INFO_ID, &type, text, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(script.disconnect_calls, 1);
    EXPECT_EQ(script.devices_alive, 0);
    EXPECT_EQ(script.remote_devices_alive, 0);

    // The helpers read itf, so it must take the new handle. The script still lists both devices;
    // an empty result shows that the old list is gone and that opening an Interface publishes
    // nothing by itself.
    itf = OpenInterface(InterfaceID("eth0"));
    EXPECT_EQ(PublishedDevices(), Ids{}) << "the reopened Interface starts empty";
}

} // namespace
