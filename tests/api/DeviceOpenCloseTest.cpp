// A Device's life from the consumer's side: open with each access flag and the access
// status it reports, opens that fail (a device without access, a refused connection, a
// producer out of memory), and DevClose closing the device's streams and remote port.

#include "DeviceTestSupport.h"

#include <atomic>
#include <functional>
#include <string>

namespace
{
using namespace DeviceTest;

// Drives the consumer calls against the scripted test producer and checks the returned code, the
// last error text and what the script counted. Setup publishes cam1 on the open Interface, so a
// test begins with a known, closed device. An open runs through the producer's connect to the
// creation of streams and remote device, and DevClose undoes it; the counters in script show how
// far a call got. Script settings stay in force until a test changes them.
class DeviceOpenCloseTest : public DeviceFixture
{
protected:
    // The base class has to run first because it opens the Interface that UpdateDevices works on.
    // A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ListsDevices({"cam1"});
        ASSERT_EQ(UpdateDevices(), 1);
    }

    // GCGetPortInfo accepts devices, data streams and remote ports alike, so a refusal means the
    // handle is gone, not that it is of the wrong class.
    void ExpectClosedHandle(PORT_HANDLE handle, const char* what)
    {
        char text[64];
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.GCGetPortInfo(handle, PORT_INFO_ID, &type, text, &size), GC_ERR_INVALID_HANDLE) << what;
    }
};

TEST_F(DeviceOpenCloseTest, EveryAccessFlagTheProducerAcceptsOpensWithItsAccessStatus)
{
    // Control and exclusive access report the same status, so the status alone cannot tell them
    // apart; last_connect_flags does that below.
    const struct
    {
        DEVICE_ACCESS_FLAGS flags;
        int32_t status_while_open;
    } cases[] = {
        {DEVICE_ACCESS_READONLY, DEVICE_ACCESS_STATUS_OPEN_READONLY},
        {DEVICE_ACCESS_CONTROL, DEVICE_ACCESS_STATUS_OPEN_READWRITE},
        {DEVICE_ACCESS_EXCLUSIVE, DEVICE_ACCESS_STATUS_OPEN_READWRITE},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(AccessStatus("cam1"), DEVICE_ACCESS_STATUS_READWRITE) << c.flags;
        const DEV_HANDLE device = OpenDevice("cam1", c.flags);
        EXPECT_EQ(script.last_connect_flags, c.flags);
        EXPECT_EQ(AccessStatus("cam1"), c.status_while_open) << c.flags;
        // The device handle must give the same answer as the Interface. The variable starts at -1,
        // a value no row expects.
        int32_t status = -1;
        size_t size = sizeof status;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        ASSERT_EQ(api.DevGetInfo(device, DEVICE_INFO_ACCESS_STATUS, &type, &status, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(status, c.status_while_open) << c.flags;
        ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
        EXPECT_EQ(AccessStatus("cam1"), DEVICE_ACCESS_STATUS_READWRITE) << c.flags;
    }
    EXPECT_EQ(script.connect_calls, 3);
    EXPECT_EQ(script.disconnect_calls, 3);
    EXPECT_EQ(script.disconnects_without_tag, 0);
}

TEST_F(DeviceOpenCloseTest, OtherFlagsReachTheProducerWhichRefusesThem)
{
    for (const DEVICE_ACCESS_FLAGS flags : {0, 1, 5, -1, 1000}) // unknown, none, and others
    {
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        EXPECT_EQ(TryOpenDevice("cam1", flags, &device), GC_ERR_INVALID_PARAMETER) << flags;
        EXPECT_EQ(GetLastError(api).text, "Connect: unsupported device access flags");
        // The recorded flags show that the value got as far as the producer: the Interface does
        // not filter it itself.
        EXPECT_EQ(script.last_connect_flags, flags);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(AccessStatus("cam1"), DEVICE_ACCESS_STATUS_READWRITE);
    }
    EXPECT_EQ(script.disconnect_calls, 0) << "a refused connection is not disconnected";
    EXPECT_EQ(script.remote_devices_alive, 0);
}

TEST_F(DeviceOpenCloseTest, TheClosedStatusFollowsTheTag)
{
    ScriptedDevice no_access = Device("cam1");
    no_access.misconfigured = true;
    ScriptedDevice busy = Device("cam2");
    busy.control_ready = false;
    // SetDevices replaces the whole list. cam1 is already published and only takes over a fresh
    // description, so it is the new cam2 that makes the update answer 1.
    script.SetDevices({no_access, busy});
    ASSERT_EQ(UpdateDevices(), 1);
    EXPECT_EQ(AccessStatus("cam1"), DEVICE_ACCESS_STATUS_NOACCESS);
    EXPECT_EQ(AccessStatus("cam2"), DEVICE_ACCESS_STATUS_BUSY);

    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    EXPECT_EQ(TryOpenDevice("cam1", DEVICE_ACCESS_CONTROL, &device), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(GetLastError(api).text, "DeviceOpen: the device is currently not accessible");
    EXPECT_EQ(script.connect_calls, 0) << "refused before connecting";
    // Busy, unlike no access, does not stop an open: the attempt goes on to the producer, which
    // accepts it here.
    const DEV_HANDLE opened = OpenDevice("cam2");
    EXPECT_EQ(AccessStatus("cam2"), DEVICE_ACCESS_STATUS_OPEN_READWRITE) << "busy only as seen from outside";
    ASSERT_EQ(api.DevClose(opened), GC_ERR_SUCCESS);
}

TEST_F(DeviceOpenCloseTest, ARefusedConnectionFailsTheOpenAndCreatesNothing)
{
    script.connect_error = GC_ERR_BUSY;
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    EXPECT_EQ(TryOpenDevice("cam1", DEVICE_ACCESS_CONTROL, &device), GC_ERR_BUSY);
    EXPECT_EQ(GetLastError(api).text, "Connect: the test device refused the connection");
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(script.remote_devices_alive, 0);
    EXPECT_EQ(script.disconnect_calls, 0);
    EXPECT_EQ(AccessStatus("cam1"), DEVICE_ACCESS_STATUS_READWRITE);

    // The scripted error lasts until it is cleared. The same device must then open, which shows
    // that the failed attempt left it closed and usable.
    script.connect_error = GC_ERR_SUCCESS;
    EXPECT_NE(OpenDevice("cam1"), nullptr) << "the next open connects";
}

TEST_F(DeviceOpenCloseTest, AProducerOutOfMemoryAtOpenDisconnectsWithoutATagAndRecordsIt)
{
    const struct
    {
        const char* name;
        // A reference to the script's own setting, so writing through it changes the script even
        // though the table is const.
        std::atomic<bool>& knob;
    } cases[] = {
        {"no remote device", script.create_remote_returns_empty},
        {"no data stream", script.create_streams_returns_empty},
    };
    for (const auto& c : cases)
    {
        c.knob = true;
        // Both rows expect the same error text, so without this the second could pass on the text
        // left by the first.
        ASSERT_EQ(api.IFGetNumDevices(itf, nullptr), GC_ERR_INVALID_PARAMETER); // a known last error
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        EXPECT_EQ(TryOpenDevice("cam1", DEVICE_ACCESS_CONTROL, &device), GC_ERR_OUT_OF_MEMORY) << c.name;
        EXPECT_EQ(GetLastError(api).text,
                  "DeviceOpen: out of memory, its data streams or remote device could not be created")
            << c.name;
        EXPECT_EQ(device, nullptr);
        // The connection already stood when the creation failed, so it must be undone once. The
        // count returns to 0 at the end of the round, which lets both rows expect exactly 1.
        EXPECT_EQ(script.disconnects_without_tag, 1) << c.name;
        EXPECT_EQ(script.remote_devices_alive, 0) << c.name;
        EXPECT_EQ(AccessStatus("cam1"), DEVICE_ACCESS_STATUS_READWRITE) << c.name;
        c.knob = false;
        script.disconnects_without_tag = 0;
    }
}

TEST_F(DeviceOpenCloseTest, ADeviceWithoutStreamingOpensWithARemotePortOnly)
{
    script.has_streaming_interface = false;
    // In the test above this setting fails the open with GC_ERR_OUT_OF_MEMORY. Here the open
    // succeeds, which shows that no streams were requested.
    script.create_streams_returns_empty = true; // never asked
    const DEV_HANDLE device = OpenDevice("cam1");
    uint32_t count = 7;
    ASSERT_EQ(api.DevGetNumDataStreams(device, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 0u);
    DS_HANDLE stream = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.DevOpenDataStream(device, "cam1 0", &stream), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(GetLastError(api).text, "StmOpen: no data stream available for this device");
    EXPECT_NE(RemotePort(device), nullptr);
}

TEST_F(DeviceOpenCloseTest, DevCloseClosesTheStreamsAndTheRemotePortAndTheNextOpenMakesNewOnes)
{
    script.streams_per_device = 2;
    const DEV_HANDLE device = OpenDevice("cam1");
    const PORT_HANDLE port = RemotePort(device);
    EXPECT_EQ(RemotePort(device), port) << "the remote port has one handle";
    const DS_HANDLE stream = OpenStream(device);
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.GCRegisterEvent(device, EVENT_ERROR, &event), GC_ERR_SUCCESS);
    EXPECT_EQ(script.remote_devices_alive, 1);

    // Neither the stream nor the event is closed by hand first: this one call has to invalidate
    // the port, stream, event and device handles.
    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    ExpectClosedHandle(port, "remote port");
    ExpectClosedHandle(stream, "data stream");
    ExpectClosedHandle(device, "device");
    size_t size = 0;
    EXPECT_EQ(api.EventGetData(event, nullptr, &size, 0), GC_ERR_INVALID_HANDLE) << "its events are unregistered";
    EXPECT_EQ(script.remote_devices_alive, 0) << "the remote device is released at close";
    EXPECT_EQ(api.DevClose(device), GC_ERR_INVALID_HANDLE);

    const DEV_HANDLE reopened = OpenDevice("cam1");
    // The Device module outlives its close, so reopening gives the same handle value and the old
    // handle works again. Its streams and remote device do not outlive the close and are made
    // anew.
    EXPECT_EQ(reopened, device);
    uint32_t count = 0;
    ASSERT_EQ(api.DevGetNumDataStreams(reopened, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_NE(RemotePort(reopened), nullptr);
    // This would answer GC_ERR_RESOURCE_IN_USE if the first stream were still open from before the
    // close.
    EXPECT_NE(OpenStream(reopened), nullptr);
    EXPECT_EQ(script.remote_devices_alive, 1);
    EXPECT_EQ(script.connect_calls, 2);
}

TEST_F(DeviceOpenCloseTest, DataStreamQueriesAndOpensRefuseBadArguments)
{
    // Two streams make 0 and 1 the valid indices, so index 2 in the table is the first one past
    // the end.
    script.streams_per_device = 2;
    const DEV_HANDLE device = OpenDevice("cam1");
    char text[64];
    size_t size = sizeof text;
    DS_HANDLE stream = GENTL_INVALID_HANDLE;
    const struct
    {
        const char* name;
        GC_ERROR code;
        const char* text;
        std::function<GC_ERROR()> call;
    } cases[] = {
        {"no count pointer", GC_ERR_INVALID_PARAMETER, "GetNumDataStreams: invalid num_datastreams pointer",
         [&] { return api.DevGetNumDataStreams(device, nullptr); }},
        {"index past the streams", GC_ERR_INVALID_INDEX,
         "GetDataStreamID: invalid stream index, exceeding number of streams",
         [&] { return api.DevGetDataStreamID(device, 2, text, &size); }},
        {"no stream ID", GC_ERR_INVALID_PARAMETER, "StmOpen: invalid datastream ID pointer",
         [&] { return api.DevOpenDataStream(device, nullptr, &stream); }},
        {"unknown stream ID", GC_ERR_INVALID_ID, "StmOpen: invalid datastream ID, no such datastream exists",
         [&] { return api.DevOpenDataStream(device, "cam1 7", &stream); }},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.call(), c.code) << c.name;
        EXPECT_EQ(GetLastError(api).text, c.text) << c.name;
    }
    EXPECT_EQ(stream, nullptr);

    const std::string ids[] = {"cam1 0", "cam1 1"};
    for (uint32_t i = 0; i < 2; ++i)
    {
        // The size is input and output: it states the room in the buffer and comes back as the
        // length used, so it is reset before the next call.
        size = sizeof text;
        ASSERT_EQ(api.DevGetDataStreamID(device, i, text, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(text, ids[i]);
    }
    ASSERT_EQ(api.DevOpenDataStream(device, "cam1 1", &stream), GC_ERR_SUCCESS);
    DS_HANDLE again = GENTL_INVALID_HANDLE;
    // A stream that is open cannot be opened again. The refusal must leave the first handle
    // working, which the parent query then uses.
    EXPECT_EQ(api.DevOpenDataStream(device, "cam1 1", &again), GC_ERR_RESOURCE_IN_USE);
    DEV_HANDLE parent = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.DSGetParentDev(stream, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, device);
}

} // namespace
