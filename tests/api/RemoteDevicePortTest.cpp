// The remote device's port from the consumer's side: its port information, the URL and
// XML text it serves at 0xF0000000, the producer's camera register behind it, and the one
// handle DevGetPort hands out however often it is asked.

#include "DeviceTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace DeviceTest;

// Opens the scripted camera cam1, takes the remote port from the Device and checks what a consumer
// finds behind it. SetUp leaves both handles in the fixture, and the tests go through them for
// port information, URLs, registers and repeated DevGetPort calls. Address and length of the XML
// have to agree in three places: the URL text, the numeric URL information and the read at this
// address.
constexpr uint64_t XML_ADDRESS = 0xF0000000;
constexpr uint64_t CAMERA_REGISTER = TestProducer::Script::camera_register;
// 45 characters long, so the expected URL carries the length "2d". Changing the text moves the
// URL, the reported file size and the read length together.
const std::string kCameraXml = "<RegisterDescription ModelName=\"TestCamera\"/>";

class RemoteDevicePortTest : public DeviceFixture
{
protected:
    // The steps build on each other: the base fixture first, then a listing that contains cam1,
    // then the open Device, and finally its port.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ListsDevices({"cam1"});
        device = OpenDevice("cam1");
        port = RemotePort(device);
    }

    // The buffer starts zeroed, so a failed call gives an empty string next to the reported
    // failure rather than stray bytes. The type is checked along with the code.
    std::string PortInfoString(PORT_INFO_CMD cmd)
    {
        char text[128] = {};
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.GCGetPortInfo(port, cmd, &type, text, &size), GC_ERR_SUCCESS) << cmd;
        EXPECT_EQ(type, INFO_DATATYPE_STRING) << cmd;
        return text;
    }

    bool PortInfoFlag(PORT_INFO_CMD cmd)
    {
        // 7 is neither 0 nor 1, so a call that succeeds without writing the flag fails the range
        // check below instead of passing as true.
        bool8_t flag = 7;
        size_t size = sizeof flag;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.GCGetPortInfo(port, cmd, &type, &flag, &size), GC_ERR_SUCCESS) << cmd;
        EXPECT_EQ(type, INFO_DATATYPE_BOOL8) << cmd;
        EXPECT_TRUE(flag == 0 || flag == 1) << cmd;
        return flag != 0;
    }

    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    PORT_HANDLE port = GENTL_INVALID_HANDLE;
};

TEST_F(RemoteDevicePortTest, PortInformationNamesTheCameraOfTheDevice)
{
    const std::pair<PORT_INFO_CMD, const char*> strings[] = {
        {PORT_INFO_ID, "cam1"},         {PORT_INFO_VENDOR, "Test Vendor"}, {PORT_INFO_MODEL, "TestCam"},
        {PORT_INFO_TLTYPE, "Custom"},   {PORT_INFO_MODULE, "Device"},      {PORT_INFO_VERSION, "1.0"},
        {PORT_INFO_PORTNAME, "Device"},
    };
    for (const auto& [cmd, expected] : strings)
        EXPECT_EQ(PortInfoString(cmd), expected) << cmd;

    // The two byte orders exclude each other, and a port that can be read and written is neither
    // "not available" nor "not implemented".
    const std::pair<PORT_INFO_CMD, bool> flags[] = {
        {PORT_INFO_LITTLE_ENDIAN, true}, {PORT_INFO_BIG_ENDIAN, false}, {PORT_INFO_ACCESS_READ, true},
        {PORT_INFO_ACCESS_WRITE, true},  {PORT_INFO_ACCESS_NA, false},  {PORT_INFO_ACCESS_NI, false},
    };
    for (const auto& [cmd, expected] : flags)
        EXPECT_EQ(PortInfoFlag(cmd), expected) << cmd;

    // A negative command has to be refused like a large one, with the same code and text.
    for (const PORT_INFO_CMD unknown : {13, -1, 1000})
    {
        char text[16];
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.GCGetPortInfo(port, unknown, &type, text, &size), GC_ERR_NOT_IMPLEMENTED) << unknown;
        EXPECT_EQ(GetLastError(api).text, "GetPortInfo: unknown port info command requested for remote device");
    }
}

TEST_F(RemoteDevicePortTest, TheXMLTextLiesWhereTheURLSays)
{
    char length_hex[16];
    std::snprintf(length_hex, sizeof length_hex, "%zx", kCameraXml.size());
    char url[256] = {};
    size_t size = sizeof url;
    ASSERT_EQ(api.GCGetPortURL(port, url, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(url),
              "local:Test_Remotedevice.xml;f0000000;" + std::string(length_hex) + "?SchemaVersion=1.1.0");

    // There is a single URL, which is why the URL information calls below use index 0.
    uint32_t count = 0;
    ASSERT_EQ(api.GCGetNumPortURLs(port, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 1u);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // The schema numbers repeat the "1.1" at the end of the URL text. The file version is a
    // separate triple, 0.1.0.
    const std::pair<URL_INFO_CMD, int32_t> numbers[] = {
        {URL_INFO_SCHEMA_VER_MAJOR, 1}, {URL_INFO_SCHEMA_VER_MINOR, 1},  {URL_INFO_FILE_VER_MAJOR, 0},
        {URL_INFO_FILE_VER_MINOR, 1},   {URL_INFO_FILE_VER_SUBMINOR, 0}, {URL_INFO_SCHEME, URL_SCHEME_LOCAL},
    };
    for (const auto& [cmd, expected] : numbers)
    {
        // -1 equals none of the expected numbers, so a value left unwritten is noticed. The size
        // is set again each round because the call takes it as capacity and may change it.
        int32_t value = -1;
        size = sizeof value;
        ASSERT_EQ(api.GCGetPortURLInfo(port, 0, cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
        EXPECT_EQ(value, expected) << cmd;
    }
    // Address and file size are 64-bit values and do not fit the int32_t loop above, so they get
    // their own calls with an eight-byte buffer.
    uint64_t where[2] = {};
    size = sizeof where[0];
    ASSERT_EQ(api.GCGetPortURLInfo(port, 0, URL_INFO_FILE_REGISTER_ADDRESS, &type, &where[0], &size), GC_ERR_SUCCESS);
    size = sizeof where[1];
    ASSERT_EQ(api.GCGetPortURLInfo(port, 0, URL_INFO_FILE_SIZE, &type, &where[1], &size), GC_ERR_SUCCESS);
    EXPECT_EQ(where[0], XML_ADDRESS);
    EXPECT_EQ(where[1], kCameraXml.size());
    // The leading 1 makes sure that the call has to write: an untouched buffer would not compare
    // equal to twenty zeros.
    unsigned char sha1[20] = {1};
    size = sizeof sha1;
    ASSERT_EQ(api.GCGetPortURLInfo(port, 0, URL_INFO_FILE_SHA1_HASH, &type, sha1, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::vector<unsigned char>(sha1, sha1 + 20), std::vector<unsigned char>(20, 0))
        << "the test branding's SHA1";

    // Holds exactly the XML without room for a terminator, so the comparison builds its string
    // from the range and not from a C string.
    std::vector<char> text(kCameraXml.size());
    size = text.size();
    ASSERT_EQ(api.GCReadPort(port, XML_ADDRESS, text.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(text.begin(), text.end()), kCameraXml) << "the whole range, byte for byte";
    // The write covers precisely the XML range, so the refusal concerns writing itself and not a
    // range that is too long.
    EXPECT_EQ(WriteString(port, XML_ADDRESS, "x", kCameraXml.size()), GC_ERR_ACCESS_DENIED) << "read only";
}

TEST_F(RemoteDevicePortTest, TheCameraRegisterKeepsWhatIsWrittenAndTheRestOfThePortIsRefused)
{
    ASSERT_EQ(WriteU32(port, CAMERA_REGISTER, 0xC0FFEE), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadU32(port, CAMERA_REGISTER), 0xC0FFEEu);

    uint32_t value = 0;
    size_t size = sizeof value;
    // Four bytes further lies just past the 32-bit camera register, so this proves that the
    // register does not extend beyond its own width.
    EXPECT_NE(api.GCReadPort(port, CAMERA_REGISTER + 4, &value, &size), GC_ERR_SUCCESS) << "no register there";
    // A refused read reports 0 bytes through the size, so it has to be restored before the next
    // read.
    EXPECT_EQ(size, 0u);
    size = sizeof value;
    EXPECT_NE(api.GCReadPort(port, 0, &value, &size), GC_ERR_SUCCESS);
}

TEST_F(RemoteDevicePortTest, EveryDevGetPortHandsOutTheSameHandleUnderTheDevice)
{
    // SetUp already asked once, so this second request has to return the stored handle and not a
    // new one.
    EXPECT_EQ(RemotePort(device), port);
    EXPECT_NE(port, device) << "the remote port is not the Device's own port";
    EXPECT_EQ(PortInfoString(PORT_INFO_ID), DeviceInfoString(device, DEVICE_INFO_ID)) << "one ID for both";
    PORT_HANDLE out = port;
    EXPECT_EQ(api.DevGetPort(device, nullptr), GC_ERR_INVALID_PARAMETER);
    // The port handle itself is valid, but it is of the wrong kind for this call, which answers
    // GC_ERR_INVALID_HANDLE.
    EXPECT_EQ(api.DevGetPort(port, &out), GC_ERR_INVALID_HANDLE) << "a remote port is no Device";
}

} // namespace
