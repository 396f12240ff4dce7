// Devices that a discovery no longer reports, from the consumer's side: a dead device
// refuses its remote port and its streams, an open dead device keeps working until it is
// closed, and a device reported again while open is alive again at its close.

#include "DeviceTestSupport.h"

#include <string>

namespace
{
using namespace DeviceTest;

// Each test starts from a device that was opened while listed and then vanished. SetUp opens cam1,
// takes its remote port and one of its two streams, and only then runs the update that drops it,
// because those handles could not be had afterwards. The tests then use the old handles, try to
// get new ones, and close the device. Until that close the device stays dead, even if a later
// update lists it again.
constexpr uint64_t XML_ADDRESS = 0xF0000000;
const std::string kCameraXml = "<RegisterDescription ModelName=\"TestCamera\"/>";

class DeviceDeadTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the script and the API used below belong to it.
        DeviceFixture::SetUp();
        script.streams_per_device = 2;
        ListsDevices({"cam1"});
        ASSERT_EQ(UpdateDevices(), 1);
        device = OpenDevice("cam1");
        port = RemotePort(device);
        stream = OpenStream(device);
        // cam1 vanishes: open, so it stays in the list, dead and unpublished.
        ListsDevices({});
        EXPECT_EQ(UpdateDevices(), 1);
        EXPECT_EQ(PublishedDevices(), Ids{});
    }

    void ExpectRefusesPortAndStreams()
    {
        // Both out handles start as the invalid handle, so the null checks show that a refusal
        // hands nothing out.
        PORT_HANDLE other_port = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.DevGetPort(device, &other_port), GC_ERR_ACCESS_DENIED);
        EXPECT_EQ(GetLastError(api).text,
                  "DevGetPort: the device is marked as inaccessible, refusing to open the remote port");
        EXPECT_EQ(other_port, nullptr);
        DS_HANDLE other_stream = GENTL_INVALID_HANDLE;
        // With two streams per device "cam1 1" is a valid ID, so the refusal comes from the dead
        // mark and not from an unknown stream.
        EXPECT_EQ(api.DevOpenDataStream(device, "cam1 1", &other_stream), GC_ERR_ACCESS_DENIED);
        EXPECT_EQ(GetLastError(api).text,
                  "StmOpen: the device is marked as inaccessible, refusing to open the datastream");
        EXPECT_EQ(other_stream, nullptr);
    }

    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    PORT_HANDLE port = GENTL_INVALID_HANDLE;
    DS_HANDLE stream = GENTL_INVALID_HANDLE;
};

TEST_F(DeviceDeadTest, AnOpenDeadDeviceRefusesNewPortsAndStreamsButWhatItHandedOutKeepsWorking)
{
    ExpectRefusesPortAndStreams();
    // This port was fetched before the device vanished; only fetching it anew is refused.
    EXPECT_EQ(ReadString(port, XML_ADDRESS, kCameraXml.size()), kCameraXml);
    EXPECT_EQ(DeviceInfoString(device, DEVICE_INFO_ID), "cam1");
    int32_t status = -1;
    size_t size = sizeof status;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(api.DevGetInfo(device, DEVICE_INFO_ACCESS_STATUS, &type, &status, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(status, DEVICE_ACCESS_STATUS_OPEN_READWRITE);
    uint32_t count = 0;
    ASSERT_EQ(api.DevGetNumDataStreams(device, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);

    // The close alone does not remove the device: an open by ID still finds it and is denied. The
    // following update erases it and returns 0, as the published list was already empty.
    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    DEV_HANDLE reopened = GENTL_INVALID_HANDLE;
    EXPECT_EQ(TryOpenDevice("cam1", DEVICE_ACCESS_CONTROL, &reopened), GC_ERR_ACCESS_DENIED)
        << "still dead: no discovery reports it";
    EXPECT_EQ(UpdateDevices(), 0);
    EXPECT_EQ(script.devices_alive, 0) << "the closed dead device is erased by the next update";
}

TEST_F(DeviceDeadTest, ADeviceReportedAgainWhileOpenStaysDeadUntilItsClose)
{
    ListsDevices({"cam1"});
    EXPECT_EQ(UpdateDevices(), 1);
    EXPECT_EQ(PublishedDevices(), Ids{"cam1"}) << "published again, as the same module";
    ExpectRefusesPortAndStreams();

    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    // Counting listings around the open shows that the close itself revived the device, with no
    // further discovery needed.
    const int listings = script.list_devices_calls;
    device = OpenDevice("cam1");
    EXPECT_EQ(script.list_devices_calls, listings) << "alive again: opened without a discovery";
    EXPECT_NE(RemotePort(device), nullptr);
    EXPECT_NE(OpenStream(device), nullptr);
}

} // namespace
