// The Device's register map from the consumer's side: identity registers, the stream
// selector, the XML text, and the event-thread scheduling registers with the branding's
// event engine control switched off and on.

#include "DeviceTestSupport.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace DeviceTest;

// Reads and writes the Device's own registers through its handle, which doubles as a port. Fixed
// strings and status values mirror the device information, and the selector decides which stream
// the stream ID register names. The scheduling registers hold a stored policy and priority; with
// engine control on, writing to the apply register or ending a streaming bracket passes them to
// the producer's engine. With it off they only keep their values. Closing the device sets the
// scheduling registers back to unset.
constexpr uint64_t ACCESS_STATUS = 0x280;
constexpr uint64_t USER_ID = 0xC0;
constexpr uint64_t USER_ID_AVAILABLE = 0x284;
constexpr uint64_t NR_STREAMS = 0x10000000;
constexpr uint64_t STREAM_SELECTOR = 0x10000004;
constexpr uint64_t STREAM_ID = 0x10000010;
constexpr uint64_t EVENT_ENGINE_CONTROL_IMPL = 0x20000000;
constexpr uint64_t SCHED_POLICY_IMPL = 0x20000004;
constexpr uint64_t SCHED_POLICY = 0x20000008;
constexpr uint64_t PRIORITY = 0x2000000C;
constexpr uint64_t APPLY_PRIORITY = 0x20000010;
constexpr uint64_t REGISTERS_STREAMING_END = 0x0E00000C;
const std::string kDeviceXml = "<RegisterDescription ModelName=\"TestDevice\"/>";

class DeviceRegisterMapTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ScriptedDevice named = Device("cam1");
        named.model = "Model 7";
        named.supports_user_id = true;
        named.user_id = "left camera";
        ScriptedDevice unnamed = Device("cam2");
        unnamed.user_id = "never asked for"; // the tag does not support user IDs
        script.SetDevices({named, unnamed});
    }

    // The start value differs from those expected in these tests, so a read that writes nothing is
    // noticed.
    int32_t ReadI32(PORT_HANDLE port, uint64_t address)
    {
        int32_t value = -7;
        size_t size = sizeof value;
        EXPECT_EQ(api.GCReadPort(port, address, &value, &size), GC_ERR_SUCCESS) << std::hex << address;
        return value;
    }

    // Leaves the code to the caller, unlike the read helper, which checks it itself.
    GC_ERROR WriteI32(PORT_HANDLE port, uint64_t address, int32_t value)
    {
        size_t size = sizeof value;
        return api.GCWritePort(port, address, &value, &size);
    }
};

TEST_F(DeviceRegisterMapTest, IdentityRegistersMatchTheDeviceInformation)
{
    const DEV_HANDLE device = OpenDevice("cam1", DEVICE_ACCESS_READONLY);
    // The strings lie back to back: 0x000 plus 128 bytes gives 0x080 for the serial number, plus
    // 64 gives 0x0C0 for the user ID, and the last, at 0x200 with 128 bytes, ends at 0x280, where
    // the access status begins.
    const struct
    {
        uint64_t address;
        size_t length;
        const char* expected;
    } strings[] = {
        {0x000, 128, "cam1"},
        {0x080, 64, "SN-cam1"},
        {0x0C0, 64, "left camera"},
        {0x100, 64, "Test Vendor"},
        {0x140, 64, "Model 7"},
        {0x180, 64, "1.0"},
        {0x1C0, 64, "Built for the framework tests"},
        {0x200, 128, "Test Vendor Model 7 (cam1)"},
    };
    for (const auto& s : strings)
        EXPECT_EQ(ReadString(device, s.address, s.length), s.expected) << std::hex << s.address;
    // The register holds the live status, so it shows the read-only open from the top of this
    // test.
    EXPECT_EQ(ReadU32(device, ACCESS_STATUS), uint32_t{DEVICE_ACCESS_STATUS_OPEN_READONLY});
    EXPECT_EQ(ReadU32(device, USER_ID_AVAILABLE), 1u);
    EXPECT_EQ(ReadU32(device, 0x0F000000), 0u) << "MagicReadZero";
    EXPECT_EQ(ReadU32(device, SCHED_POLICY_IMPL), 1u);
    // These writes succeed although the device was opened read-only.
    for (const uint64_t address : {0x0E000000, 0x0E000004, 0x0E000008, 0x0E00000C})
        EXPECT_EQ(WriteU32(device, address, 1), GC_ERR_SUCCESS) << "persistence and streaming brackets";

    char url[256] = {};
    size_t size = sizeof url;
    ASSERT_EQ(api.GCGetPortURL(device, url, &size), GC_ERR_SUCCESS);
    // Only the start of the URL is compared: the file name and the hexadecimal address. That
    // address is the one the XML is read from below.
    EXPECT_EQ(std::string(url).rfind("local:Test_Localdevice.xml;f0000000;", 0), 0u) << url;
    EXPECT_EQ(ReadString(device, 0xF0000000, kDeviceXml.size()), kDeviceXml);
}

TEST_F(DeviceRegisterMapTest, AUserIDRegisterOfADeviceWithoutUserIDReadsAllNULs)
{
    const DEV_HANDLE device = OpenDevice("cam2");
    // Filled with 'x' so that all 64 bytes must be overwritten. Reading succeeds even without a
    // user ID, so consumers need the availability register to tell a missing ID from an empty one.
    std::vector<char> bytes(64, 'x');
    size_t size = bytes.size();
    ASSERT_EQ(api.GCReadPort(device, USER_ID, bytes.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(bytes, std::vector<char>(64, '\0'));
    EXPECT_EQ(ReadU32(device, USER_ID_AVAILABLE), 0u);
}

TEST_F(DeviceRegisterMapTest, TheStreamSelectorClampsOnReadAndNamesTheSelectedStream)
{
    script.streams_per_device = 3;
    const DEV_HANDLE device = OpenDevice("cam1");
    EXPECT_EQ(ReadU32(device, NR_STREAMS), 3u);
    EXPECT_EQ(ReadString(device, STREAM_ID, 128), "cam1 0");
    // With three streams the highest index is 2, so the stored 99 reads back as 2 and the stream
    // ID follows the clamped value.
    ASSERT_EQ(WriteU32(device, STREAM_SELECTOR, 99), GC_ERR_SUCCESS) << "stored unchecked";
    EXPECT_EQ(ReadU32(device, STREAM_SELECTOR), 2u);
    EXPECT_EQ(ReadString(device, STREAM_ID, 128), "cam1 2");

    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    script.streams_per_device = 1;
    const DEV_HANDLE reopened = OpenDevice("cam1");
    EXPECT_EQ(ReadU32(reopened, STREAM_SELECTOR), 0u) << "the close reset the selector";
    EXPECT_EQ(ReadString(reopened, STREAM_ID, 128), "cam1 0");
}

TEST_F(DeviceRegisterMapTest, WithoutEventEngineControlTheSchedulingRegistersOnlyStoreValues)
{
    const DEV_HANDLE device = OpenDevice("cam1");
    EXPECT_EQ(ReadU32(device, EVENT_ENGINE_CONTROL_IMPL), 0u);
    // INT_MAX marks a value that was never written.
    EXPECT_EQ(ReadI32(device, SCHED_POLICY), INT_MAX) << "unset";
    EXPECT_EQ(ReadI32(device, PRIORITY), INT_MAX);
    ASSERT_EQ(WriteI32(device, SCHED_POLICY, 1), GC_ERR_SUCCESS);
    ASSERT_EQ(WriteI32(device, PRIORITY, 20), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadI32(device, SCHED_POLICY), 1);
    EXPECT_EQ(ReadI32(device, PRIORITY), 20);
    // Both ways of applying the values are tried, the explicit register and the end of a streaming
    // bracket; neither may call the engine.
    ASSERT_EQ(WriteU32(device, APPLY_PRIORITY, 1), GC_ERR_SUCCESS);
    ASSERT_EQ(WriteU32(device, REGISTERS_STREAMING_END, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(script.engine_priority_set_calls, 0) << "nothing reaches the producer";

    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    const DEV_HANDLE reopened = OpenDevice("cam1");
    EXPECT_EQ(ReadI32(reopened, SCHED_POLICY), INT_MAX) << "unset again after the close";
}

TEST_F(DeviceRegisterMapTest, WithEventEngineControlTheSchedulingRegistersReachTheProducersEngine)
{
    script.events_engine_control = true;
    script.engine_thread_policy = 2;
    script.engine_thread_priority = 40;
    const DEV_HANDLE device = OpenDevice("cam1");
    EXPECT_EQ(ReadU32(device, EVENT_ENGINE_CONTROL_IMPL), 1u);
    // Nothing has been written yet, so the registers answer with the engine's own values instead
    // of INT_MAX.
    EXPECT_EQ(ReadI32(device, SCHED_POLICY), 2) << "the engine's current policy";
    EXPECT_EQ(ReadI32(device, PRIORITY), 40);

    // Only the priority is configured: the policy is filled in from the engine.
    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    const DEV_HANDLE reopened = OpenDevice("cam1");
    ASSERT_EQ(WriteI32(reopened, PRIORITY, 10), GC_ERR_SUCCESS);
    // The engine's policy changes from 2 to 1 after the open, so the result shows that the missing
    // policy is fetched when the values are applied: the engine is given policy 1 with priority
    // 10.
    script.engine_thread_policy = 1;
    ASSERT_EQ(WriteU32(reopened, APPLY_PRIORITY, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(script.engine_priority_set_calls, 1);
    EXPECT_EQ(script.engine_thread_policy, 1);
    EXPECT_EQ(script.engine_thread_priority, 10);

    // Writing the register does not reach the engine by itself; the end of the bracket below
    // applies it and raises the call count to 2.
    ASSERT_EQ(WriteI32(reopened, PRIORITY, 15), GC_ERR_SUCCESS);
    ASSERT_EQ(WriteU32(reopened, REGISTERS_STREAMING_END, 1), GC_ERR_SUCCESS) << "the end of a streaming bracket";
    EXPECT_EQ(script.engine_priority_set_calls, 2);
    EXPECT_EQ(script.engine_thread_priority, 15);

    // From here the engine fails both to report and to accept its scheduling values; neither
    // failure reaches the consumer as an error.
    script.engine_priority_query_result = false;
    script.engine_priority_set_result = false;
    EXPECT_EQ(ReadI32(reopened, PRIORITY), 15) << "a failing query answers the stored value";
    EXPECT_EQ(WriteU32(reopened, APPLY_PRIORITY, 1), GC_ERR_SUCCESS) << "a failing engine is only logged";

    // The device stays open, so the register must look at the message channel on each read and not
    // remember the answer from the open.
    script.has_event_interface = false;
    EXPECT_EQ(ReadU32(reopened, EVENT_ENGINE_CONTROL_IMPL), 0u) << "no message channel, no engine control";
}

} // namespace
