// DevGetInfo and IFGetDeviceInfo from the consumer's side: every command of the Device,
// the user-defined name a device may lack, the producer's clock failing, unknown
// commands, and the same answers through the Interface for a closed device.

#include "DeviceTestSupport.h"

#include <cstdint>
#include <string>

namespace
{
using namespace DeviceTest;

// Asks the same device information two ways, through an open Device and through the Interface by
// device ID. SetUp publishes two devices: cam1 with a model and a user-defined name, cam2 with the
// defaults and no such name. The update in SetUp makes both known to the Interface, so cam2 can be
// queried without ever being opened. Failing queries are checked by their code and by the last
// error text.
class DeviceInfoTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ScriptedDevice named = Device("cam1");
        named.model = "Model 7";
        named.supports_user_id = true;
        named.user_id = "left camera";
        script.SetDevices({named, Device("cam2")});
        ASSERT_EQ(UpdateDevices(), 1);
    }

    // Returns only the code and drops the answer, which suits the calls expected to fail; the last
    // error can be read right afterwards.
    GC_ERROR InterfaceInfo(const char* id, DEVICE_INFO_CMD cmd)
    {
        char text[64];
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        return api.IFGetDeviceInfo(itf, id, cmd, &type, text, &size);
    }
};

TEST_F(DeviceInfoTest, StringCommandsAnswerTheTagTheBrandingAndTheProducer)
{
    const struct
    {
        DEVICE_INFO_CMD cmd;
        const char* expected;
    } cases[] = {
        {DEVICE_INFO_ID, "cam1"},
        {DEVICE_INFO_VENDOR, "Test Vendor"},
        {DEVICE_INFO_MODEL, "Model 7"},
        {DEVICE_INFO_TLTYPE, "Custom"},
        // The test branding names no display name: vendor, model and ID stand in.
        {DEVICE_INFO_DISPLAYNAME, "Test Vendor Model 7 (cam1)"},
        {DEVICE_INFO_USER_DEFINED_NAME, "left camera"},
        {DEVICE_INFO_SERIAL_NUMBER, "SN-cam1"},
        {DEVICE_INFO_VERSION, "1.0"},
    };
    // cam1 is open during the loop, so each command is answered by the Device and by the Interface
    // for the same state.
    const DEV_HANDLE device = OpenDevice("cam1");
    for (const auto& c : cases)
    {
        EXPECT_EQ(DeviceInfoString(device, c.cmd), c.expected) << c.cmd;

        char text[128] = {};
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        ASSERT_EQ(api.IFGetDeviceInfo(itf, "cam1", c.cmd, &type, text, &size), GC_ERR_SUCCESS) << c.cmd;
        EXPECT_STREQ(text, c.expected) << "the Interface answers for its device: " << c.cmd;
        // The reported size includes the terminating NUL: 5 for "cam1".
        EXPECT_EQ(size, std::string(c.expected).size() + 1);
    }
}

TEST_F(DeviceInfoTest, NumericCommandsAnswerTheStatusAndTheProducersClock)
{
    int32_t status = -1;
    size_t size = sizeof status;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // cam2 is closed here, so the status is the plain read/write one and not one of the open
    // states.
    ASSERT_EQ(api.IFGetDeviceInfo(itf, "cam2", DEVICE_INFO_ACCESS_STATUS, &type, &status, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_INT32);
    EXPECT_EQ(status, DEVICE_ACCESS_STATUS_READWRITE);

    uint64_t frequency = 0;
    // The size has to be set again: it still holds the 4 bytes of the status, too few for the
    // 64-bit frequency.
    size = sizeof frequency;
    ASSERT_EQ(api.IFGetDeviceInfo(itf, "cam2", DEVICE_INFO_TIMESTAMP_FREQUENCY, &type, &frequency, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    EXPECT_EQ(frequency, 1000000u);

    // The producer's error code and its text both reach the consumer unchanged.
    script.timestamp_frequency_error = GC_ERR_NOT_AVAILABLE;
    EXPECT_EQ(api.IFGetDeviceInfo(itf, "cam2", DEVICE_INFO_TIMESTAMP_FREQUENCY, &type, &frequency, &size),
              GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(GetLastError(api).text, "GetTimestampFrequency: the test device has no clock");
}

TEST_F(DeviceInfoTest, ADeviceWithoutUserDefinedNameAnswersNotAvailable)
{
    EXPECT_EQ(InterfaceInfo("cam2", DEVICE_INFO_USER_DEFINED_NAME), GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(GetLastError(api).text, "GetDeviceInfo: user defined name not supported by the device");
}

TEST_F(DeviceInfoTest, UnknownCommandsAnswerNotImplementedBelowAndAboveTheCustomRange)
{
    // 10 is the first value after the standard's last device command, 999 the last before the
    // custom range that begins at 1000. Custom values get the same answer as the others, since
    // none is defined here.
    for (const DEVICE_INFO_CMD cmd : {-1, 10, 999, 1000, 1001})
    {
        EXPECT_EQ(InterfaceInfo("cam2", cmd), GC_ERR_NOT_IMPLEMENTED) << cmd;
        EXPECT_EQ(GetLastError(api).text, "GetDeviceInfo: unknown device info command requested") << cmd;
    }
}

TEST_F(DeviceInfoTest, TheGetInfoProtocolAppliesToDeviceAnswers)
{
    const DEV_HANDLE device = OpenDevice("cam1");
    size_t size = 0;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // A null buffer asks only for the size: four characters of "cam1" and the NUL make 5.
    ASSERT_EQ(api.DevGetInfo(device, DEVICE_INFO_ID, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 5u) << "the size with the NUL";
    // One byte short: the text would fit without its NUL, and that still counts as too small.
    char text[4];
    size = sizeof text;
    EXPECT_EQ(api.DevGetInfo(device, DEVICE_INFO_ID, &type, text, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(api.DevGetInfo(device, DEVICE_INFO_ID, &type, text, nullptr), GC_ERR_INVALID_PARAMETER);
}

} // namespace
