// IFOpenDevice from the consumer's side: finding any known device by exact or alternative
// ID, discovering (or, for a direct-probe key, probing) when it is missing, the failures of
// those runs, and a second open of an open device.

#include "DeviceTestSupport.h"

#include <string>

namespace
{
using namespace DeviceTest;

// Opens devices by ID and tells from the script's call counters which way the Interface took. An
// ID is first matched against the devices already known; if that gives no live match, the
// Interface lists the devices, or probes for one when the key allows it, and then answers from the
// result. Neither way publishes anything, so a test that needs published devices calls
// UpdateDevices first.
class InterfaceOpenDeviceTest : public DeviceFixture
{
protected:
    std::string OpenedID(DEV_HANDLE device) { return DeviceInfoString(device, DEVICE_INFO_ID); }
};

TEST_F(InterfaceOpenDeviceTest, OpenByIDFindsUnlistedDevicesWithoutPublishingThem)
{
    ListsDevices({"cam1"});
    // A marker value: the default seen below can then only have been written by the listing this
    // open runs.
    script.last_list_devices_timeout = 12345;
    const DEV_HANDLE device = OpenDevice("cam1");
    EXPECT_EQ(OpenedID(device), "cam1");
    EXPECT_EQ(script.list_devices_calls, 1);
    EXPECT_EQ(script.last_list_devices_timeout, TestProducer::default_discovery_timeout_ms)
        << "the test branding's default discovery time-out";
    EXPECT_EQ(PublishedDevices(), Ids{}) << "opening does not publish";

    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    EXPECT_NE(OpenDevice("cam1"), nullptr);
    EXPECT_EQ(script.list_devices_calls, 1) << "a known live device opens without a discovery";
}

TEST_F(InterfaceOpenDeviceTest, OpenByAlternativeIDAsksTheDevicesForAllowedKeysOnly)
{
    ListsDevices({"cam1", "cam2"});
    ASSERT_EQ(UpdateDevices(), 1);
    // The ID splits into the key RGB and the value rgb-cam2, which is what Device("cam2") put into
    // the script.
    EXPECT_EQ(OpenedID(OpenDevice("#RGB#rgb-cam2")), "cam2");

    const char* const unmatched[] = {
        "#RGB#rgb-nobody",
        "#MAC#rgb-cam1", // a key the branding does not allow for devices
        "#RGB",          // no second separator: empty key and value
        "RGB#rgb-cam1",  // no leading separator: an exact ID nobody has
    };
    for (const char* id : unmatched)
    {
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        EXPECT_EQ(TryOpenDevice(id, DEVICE_ACCESS_CONTROL, &device), GC_ERR_INVALID_ID) << id;
        EXPECT_EQ(device, nullptr) << id;
    }
    EXPECT_EQ(script.probe_device_calls, 0) << "RGB is no direct-probe key";
}

TEST_F(InterfaceOpenDeviceTest, ADirectProbeKeyProbesInsteadOfListing)
{
    ListsDevices({"cam1"});
    // Taken before the open, so that the later comparison shows this open added no listing.
    const int listings = script.list_devices_calls;
    const DEV_HANDLE device = OpenDevice("#SN#SN-cam1");
    EXPECT_EQ(OpenedID(device), "cam1");
    EXPECT_EQ(script.probe_device_calls, 1);
    EXPECT_EQ(script.list_devices_calls, listings);
    EXPECT_EQ(PublishedDevices(), Ids{}) << "a probe does not publish";

    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    // The known cam1 has the serial SN-cam1, so the key and value match it and the probe count
    // stays at 1.
    EXPECT_NE(OpenDevice("#SN#SN-cam1"), nullptr) << "the probed device is known now";
    EXPECT_EQ(script.probe_device_calls, 1);
}

TEST_F(InterfaceOpenDeviceTest, AProbeThatFindsNothingOrFailsIsTheOpensAnswer)
{
    ListsDevices({"cam1"});
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    // The probe itself succeeds here but finds no such serial, which ends as an invalid ID; a
    // probe that fails, as below, passes on its own code.
    EXPECT_EQ(TryOpenDevice("#SN#SN-nobody", DEVICE_ACCESS_CONTROL, &device), GC_ERR_INVALID_ID);
    EXPECT_EQ(GetLastError(api).text, "DevOpen: invalid device ID, no such device exists");

    script.probe_device_error = GC_ERR_TIMEOUT;
    EXPECT_EQ(TryOpenDevice("#SN#SN-cam1", DEVICE_ACCESS_CONTROL, &device), GC_ERR_TIMEOUT);
    EXPECT_EQ(GetLastError(api).text, "ProbeSpecificDevice: the test probe failed");
    EXPECT_EQ(device, nullptr);
    // Neither an empty nor a failed probe falls back to a listing. No update ran in this test, so
    // the count is still zero.
    EXPECT_EQ(script.list_devices_calls, 0);
}

TEST_F(InterfaceOpenDeviceTest, ASecondOpenOfAnOpenDeviceIsRefusedAndTheFirstKeepsItsAccess)
{
    ListsDevices({"cam1"});
    ASSERT_EQ(UpdateDevices(), 1);
    const DEV_HANDLE first = OpenDevice("cam1", DEVICE_ACCESS_READONLY);
    DEV_HANDLE second = GENTL_INVALID_HANDLE;
    // The two opens ask for different access, so the status read below shows whose flags are in
    // force.
    EXPECT_EQ(TryOpenDevice("cam1", DEVICE_ACCESS_EXCLUSIVE, &second), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(GetLastError(api).text, "Open/Register: requested object is already in use");
    EXPECT_EQ(second, nullptr);
    // The refusal comes before the producer is asked to connect a second time.
    EXPECT_EQ(script.connect_calls, 1);
    EXPECT_EQ(AccessStatus("cam1"), DEVICE_ACCESS_STATUS_OPEN_READONLY);
    EXPECT_EQ(OpenedID(first), "cam1");

    IF_HANDLE parent = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.DevGetParentIF(first, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, itf);
}

} // namespace
