// The Interface's register map from the consumer's side: its identity registers, the XML
// text its URL names, the update-list and selector registers, and the registers of the
// selected device, with nothing published and with devices of every kind.

#include "DeviceTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace DeviceTest;

// Scripts the devices the producer would list, then works on the Interface's port through register
// reads and writes and compares the answers with that script. A list update publishes the scripted
// devices, the selector register picks one of them, and the device registers describe whichever
// device is picked. The order therefore matters: script, update, select, read. The tests share the
// fixture's itf handle, and the timeout test replaces it when it closes and reopens the Interface.
constexpr uint64_t DEVICE_UPDATE_LIST = 0x10000000;
constexpr uint64_t NR_DEVICES = 0x10000004;
constexpr uint64_t DEVICE_SELECTOR = 0x10000008;
constexpr uint64_t DEVICE_ACCESS_STATUS = 0x1000000C;
constexpr uint64_t DEVICE_ID = 0x10000010;
constexpr uint64_t DEVICE_VENDOR_NAME = 0x10000090;
constexpr uint64_t DEVICE_MODEL_NAME = 0x100000D0;
constexpr uint64_t DEVICE_SERIAL_NUMBER = 0x10000110;
constexpr uint64_t DEVICE_USER_ID = 0x10000150;
constexpr uint64_t DEVICE_USER_ID_AVAILABLE = 0x10000190;
constexpr uint64_t DEVICE_TL_VERSION_MAJOR = 0x10000194;
constexpr uint64_t DEVICE_TL_VERSION_MINOR = 0x10000198;
constexpr uint64_t DEVICE_UPDATE_TIMEOUT = 0x1000019C;
// The text is 48 characters long, and that length is used twice: as hex in the expected URL and as
// the byte count of the read at 0xF0000000. It has to match what the Interface serves byte for
// byte.
const std::string kInterfaceXml = "<RegisterDescription ModelName=\"TestInterface\"/>";

class InterfaceRegisterMapTest : public DeviceFixture
{
protected:
    // ReadSelected fills this by position, so the member order is part of the contract. The
    // strings share one type and so do the numbers, which means a swapped pair would still compile
    // and compare the wrong registers.
    struct SelectedDevice
    {
        std::string id, vendor, model, serial, user_id;
        uint32_t user_id_available, major, minor, access_status;
    };

    // Takes nine separate reads and leaves the selector alone. The result describes a single
    // device as long as nobody writes the selector or updates the list in between.
    SelectedDevice ReadSelected()
    {
        // The lengths follow from the register spacing: the ID at 0x10000010 plus 128 ends at
        // 0x10000090, where the vendor starts, and three more fields of 64 bytes end at
        // 0x10000150, the user ID.
        return {ReadString(itf, DEVICE_ID, 128),        ReadString(itf, DEVICE_VENDOR_NAME, 64),
                ReadString(itf, DEVICE_MODEL_NAME, 64), ReadString(itf, DEVICE_SERIAL_NUMBER, 64),
                ReadString(itf, DEVICE_USER_ID, 64),    ReadU32(itf, DEVICE_USER_ID_AVAILABLE),
                ReadU32(itf, DEVICE_TL_VERSION_MAJOR),  ReadU32(itf, DEVICE_TL_VERSION_MINOR),
                ReadU32(itf, DEVICE_ACCESS_STATUS)};
    }
};

TEST_F(InterfaceRegisterMapTest, IdentityRegistersMatchTheInterfaceInformation)
{
    EXPECT_EQ(ReadString(itf, 0x0, 128), InterfaceID("eth0"));
    EXPECT_EQ(ReadString(itf, 0x80, 128), "Test interface eth0 (LyrTL_ITF_eth0)");
    EXPECT_EQ(InterfaceInfoString(itf, INTERFACE_INFO_DISPLAYNAME), "Test interface eth0 (LyrTL_ITF_eth0)");
    EXPECT_EQ(ReadU32(itf, 0x100), 0u) << "no TL versions for the TL type Custom";
    EXPECT_EQ(ReadU32(itf, 0x104), 0u);
    EXPECT_EQ(ReadU32(itf, 0x108), 0u);
    EXPECT_EQ(ReadU32(itf, 0x0F000000), 0u) << "MagicReadZero";
    for (const uint64_t address : {0x0E000000, 0x0E000004, 0x0E000008, 0x0E00000C})
        EXPECT_EQ(WriteU32(itf, address, 1), GC_ERR_SUCCESS) << "persistence and streaming brackets";

    char url[256] = {};
    size_t size = sizeof url;
    ASSERT_EQ(api.GCGetPortURL(itf, url, &size), GC_ERR_SUCCESS);
    // The URL carries the length as bare lower-case hex without a prefix, which is what %zx
    // prints: 48 becomes "30".
    char length_hex[16];
    std::snprintf(length_hex, sizeof length_hex, "%zx", kInterfaceXml.size());
    EXPECT_EQ(std::string(url),
              "local:Test_Interface.xml;f0000000;" + std::string(length_hex) + "?SchemaVersion=1.1.0");
    // Reads exactly the range the URL announces, so address, length and content are checked
    // against each other.
    EXPECT_EQ(ReadString(itf, 0xF0000000, kInterfaceXml.size()), kInterfaceXml);
}

TEST_F(InterfaceRegisterMapTest, WithNothingPublishedTheSelectedDeviceReadsEmpty)
{
    ListsDevices({"cam1"});
    // The open makes the Interface find cam1 on its own, yet that does not publish it, so the
    // count below stays 0.
    EXPECT_NE(OpenDevice("cam1"), nullptr) << "known but not published";
    EXPECT_EQ(ReadU32(itf, NR_DEVICES), 0u);
    EXPECT_EQ(ReadU32(itf, DEVICE_SELECTOR), 0u);
    const SelectedDevice none = ReadSelected();
    // The joined string is empty only if each of the five parts is, so one comparison covers them.
    EXPECT_EQ(none.id + none.vendor + none.model + none.serial + none.user_id, "");
    EXPECT_EQ(none.user_id_available + none.major + none.minor + none.access_status, 0u);
}

TEST_F(InterfaceRegisterMapTest, TheUpdateListRegisterPublishesAndTheSelectorPicksAClampedDevice)
{
    ScriptedDevice named = Device("cam2");
    named.model = "Model 2";
    named.supports_user_id = true;
    named.user_id = "right";
    named.tl_version_major = 1;
    named.tl_version_minor = 6;
    script.SetDevices({Device("cam1"), named});
    ASSERT_EQ(WriteU32(itf, DEVICE_UPDATE_LIST, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadU32(itf, NR_DEVICES), 2u);
    // The selector has not been written yet and still picks index 0.
    EXPECT_EQ(ReadString(itf, DEVICE_ID, 128), "cam1");

    // With two devices the highest index is 1, so a written 9 reads back as 1 and the device
    // registers describe cam2.
    ASSERT_EQ(WriteU32(itf, DEVICE_SELECTOR, 9), GC_ERR_SUCCESS) << "stored unchecked";
    EXPECT_EQ(ReadU32(itf, DEVICE_SELECTOR), 1u);
    // Opened before the registers are read, because the access status is expected to show this
    // read-only open.
    const DEV_HANDLE device = OpenDevice("cam2", DEVICE_ACCESS_READONLY);
    const SelectedDevice selected = ReadSelected();
    EXPECT_EQ(selected.id, "cam2");
    EXPECT_EQ(selected.vendor, "Test Vendor");
    EXPECT_EQ(selected.model, "Model 2");
    EXPECT_EQ(selected.serial, "SN-cam2");
    EXPECT_EQ(selected.user_id, "right");
    EXPECT_EQ(selected.user_id_available, 1u);
    EXPECT_EQ(selected.major, 1u);
    EXPECT_EQ(selected.minor, 6u);
    EXPECT_EQ(selected.access_status, uint32_t{DEVICE_ACCESS_STATUS_OPEN_READONLY});

    // cam2 is closed before it disappears from the listing, so the update meets a vanished device
    // that nobody holds open. The selector was not rewritten and is now limited to index 0.
    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    ListsDevices({"cam1"});
    ASSERT_EQ(WriteU32(itf, DEVICE_UPDATE_LIST, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadString(itf, DEVICE_ID, 128), "cam1") << "clamped to the one left";
    EXPECT_EQ(ReadU32(itf, DEVICE_ACCESS_STATUS), uint32_t{DEVICE_ACCESS_STATUS_READWRITE});

    // The register write reports success even though the listing fails. The failure is visible
    // only in the last error, which is why the text is checked as well.
    script.list_devices_error = GC_ERR_IO;
    EXPECT_EQ(WriteU32(itf, DEVICE_UPDATE_LIST, 1), GC_ERR_SUCCESS) << "whatever the discovery answered";
    EXPECT_EQ(GetLastError(api).text, "ListCurrentDevices: the test listing failed");
}

TEST_F(InterfaceRegisterMapTest, AUserIDRegisterOfADeviceWithoutUserIDReadsAllNULs)
{
    ScriptedDevice unnamed = Device("cam1");
    unnamed.user_id = "never asked for"; // the tag does not support user IDs
    script.SetDevices({unnamed});
    ASSERT_EQ(UpdateDevices(), 1);
    // The 'x' filling shows which bytes the read really wrote. Comparing the raw 64 bytes also
    // covers what lies behind the first NUL, where a string comparison would stop.
    std::vector<char> bytes(64, 'x');
    size_t size = bytes.size();
    ASSERT_EQ(api.GCReadPort(itf, DEVICE_USER_ID, bytes.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(bytes, std::vector<char>(64, '\0'));
    EXPECT_EQ(ReadU32(itf, DEVICE_USER_ID_AVAILABLE), 0u);
}

TEST_F(InterfaceRegisterMapTest, TheUpdateTimeoutRegisterReachesTheListing)
{
    ListsDevices({"cam1"});
    // A written 0 reaches the listing as the default, 0xFFFFFFFF is widened to the 64-bit maximum
    // instead of staying 4294967295, and 250 passes through as 250. The 250 row has to stay last,
    // since the check after the reopen expects it.
    const struct
    {
        uint32_t written;
        uint64_t listed;
    } cases[] = {
        {0, TestProducer::default_discovery_timeout_ms}, // 0 means the default
        {0xFFFFFFFF, std::numeric_limits<uint64_t>::max()},
        {250, 250},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(WriteU32(itf, DEVICE_UPDATE_TIMEOUT, c.written), GC_ERR_SUCCESS);
        EXPECT_EQ(ReadU32(itf, DEVICE_UPDATE_TIMEOUT), c.written);
        // Overwrites what the previous round left, so an update that does not reach the listing
        // cannot pass on an old value.
        script.last_list_devices_timeout = 12345;
        ASSERT_EQ(WriteU32(itf, DEVICE_UPDATE_LIST, 1), GC_ERR_SUCCESS);
        EXPECT_EQ(script.last_list_devices_timeout, c.listed) << c.written;
    }
    ASSERT_EQ(api.IFClose(itf), GC_ERR_SUCCESS);
    // Goes back into the fixture's member because the old handle is no longer valid after IFClose.
    itf = OpenInterface(InterfaceID("eth0"));
    EXPECT_EQ(ReadU32(itf, DEVICE_UPDATE_TIMEOUT), 250u) << "the last value written survives the close";
}

} // namespace
