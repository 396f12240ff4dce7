// Recorded stream files in the working directory are offered as playback devices: only
// "*.vlkstream" files that open and describe themselves, each probed briefly and closed
// again, and each with an ID that fits the device-ID registers.
#include "LyrProducerSupport.h"
#include "TzaSimControl.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;
using Ids = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr const char* ONE_USB_CAMERA = "bus=usb,type=0x0201,delay=0";
// The ID expected for a playback of the USB camera's recording: the camera's own ID, a space and
// the file name in parentheses. It fits only a file named a.vlkstream.
const std::string PLAYBACK_ID = std::string(USB_CAMERA_ID) + " (a.vlkstream)";

class StreamFileDiscoveryTest : public ::testing::Test
{
protected:
    // The empty second argument leaves the simulated world without networks, so the one USB camera
    // comes first in each expected list and whatever follows it must come from a file.
    void SetUp() override { ConfigureWorld(ONE_USB_CAMERA, ""); }

    // Members are destroyed in reverse order, so the watchdog declared first still runs while the
    // working directory object is torn down.
    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
    ScopedWorkingDirectory directory;
};

TEST_F(StreamFileDiscoveryTest, OnlyFilesEndingInTheExactExtensionAreProbed)
{
    RecordStreamFile("a.vlkstream");
    fs::copy_file("a.vlkstream", "b.VLKSTREAM");
    fs::copy_file("a.vlkstream", "c.vlkstream.bak");
    fs::create_directory("d.vlkstream");
    std::ofstream("e.vlkstream") << "not a recording";
    // Nothing before the extension: still a stream file, if a hidden one.
    fs::copy_file("a.vlkstream", ".vlkstream");
    LyrConsumer consumer;
    ClearCallLog();
    Ids listed = consumer.UpdateDevices();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), USB_CAMERA_ID);
    // The stream files come in directory order.
    std::sort(listed.begin() + 1, listed.end());
    EXPECT_EQ(listed, (Ids{USB_CAMERA_ID, std::string(USB_CAMERA_ID) + " (.vlkstream)", PLAYBACK_ID}));
    std::vector<std::string> probed;
    for (const std::string& open : CallsOf("TZAopen"))
    {
        EXPECT_EQ(Field(open, "kind"), "15") << open;
        EXPECT_EQ(Field(open, "access"), "1") << "a probe only reads the device information: " << open;
        EXPECT_EQ(Field(open, "revision"), "1") << open;
        probed.push_back(Field(open, "file"));
    }
    std::sort(probed.begin(), probed.end());
    EXPECT_EQ(probed, (Ids{".vlkstream", "a.vlkstream", "e.vlkstream"}));
    EXPECT_EQ(CallsOf("TZAclose").size(), 2u) << "the probe of each recording closes it again";
    EXPECT_EQ(Live().handles, 0u);
    EXPECT_EQ(Live().device_infos, 0u);
}

TEST_F(StreamFileDiscoveryTest, FilesAppearAndGoAwayWithTheDirectory)
{
    LyrConsumer consumer;
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID}));
    RecordStreamFile("a.vlkstream");
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, PLAYBACK_ID}));
    fs::remove("a.vlkstream");
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID}));
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    // The ID was valid one update earlier. With the file gone the open must fail with an invalid
    // ID and not fall back on the earlier listing.
    EXPECT_EQ(consumer.TryOpenDevice(PLAYBACK_ID, DEVICE_ACCESS_CONTROL, &device), GC_ERR_INVALID_ID);
}

TEST_F(StreamFileDiscoveryTest, AProbeWhoseDeviceInformationFailsClosesTheFileAndSkipsIt)
{
    RecordStreamFile("a.vlkstream");
    LyrConsumer consumer;
    // Armed after the consumer is built and for one call only. The camera stays in the list below
    // while the playback device is missing, which shows that the failure met the probe of the
    // file.
    ASSERT_EQ(TzaSimFailNextCalls("TZAgetDeviceInfo", TZA_StatusIoError, 1), TZA_StatusOk);
    ClearCallLog();
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID}));
    EXPECT_EQ(CallsOf("TZAclose").size(), 1u);
    EXPECT_EQ(Live().handles, 0u) << "the probed file was left open";
    EXPECT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, PLAYBACK_ID})) << "the next probe reads it";
}

TEST_F(StreamFileDiscoveryTest, APlaybackDeviceOpensAsAStreamFileWithoutReadingCameraRegisters)
{
    RecordStreamFile("a.vlkstream");
    LyrConsumer consumer;
    // The update runs before the log is cleared, because its probe opens the file too and would
    // spoil the count of exactly one open below.
    ASSERT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, PLAYBACK_ID}));
    ClearCallLog();
    const DEV_HANDLE device = consumer.OpenDevice(PLAYBACK_ID);
    ASSERT_NE(device, nullptr);
    const Ids opens = CallsOf("TZAopen");
    ASSERT_EQ(opens.size(), 1u);
    // The whole line is compared: unlike the probe, which opens with access 1, the real open asks
    // for access 5, and the address, ports and reconnect stay unset for a file.
    EXPECT_EQ(opens[0], "TZAopen kind=15 access=5 revision=1 address=null controlPort=0 dataPort=0 reconnect=0 "
                        "file=a.vlkstream");
    const Ids params = CallsOf("TZAsetLibParam");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(Field(params[0], "id"), "200");
    EXPECT_EQ(Field(params[0], "value"), "0.000000");
    EXPECT_TRUE(CallsOf("TZAreadRegister").empty()) << "a stream file plays continuously";
    EXPECT_EQ(consumer.DeviceInfoString(device, DEVICE_INFO_ID), PLAYBACK_ID);
    EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
    EXPECT_EQ(Live().handles, 0u);
}

TEST_F(StreamFileDiscoveryTest, ALongFileNameGivesAnIdThatFitsStaysTheSameAndOpens)
{
    // 150 characters alone exceed the 127 an ID may have, and the two names differ only after
    // them. Cutting the names at the limit would therefore give both files the same ID.
    const std::string common(150, 'n');
    const std::string first = common + "-first.vlkstream";
    const std::string second = common + "-second.vlkstream";
    RecordStreamFile(first);
    fs::copy_file(first, second);
    LyrConsumer consumer;
    const Ids listed = consumer.UpdateDevices();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], USB_CAMERA_ID);
    // The first entry is the camera, checked above; the two that remain are the playback devices.
    const Ids playback(listed.begin() + 1, listed.end());
    EXPECT_NE(playback[0], playback[1]) << "names sharing their beginning keep distinct IDs";
    for (const std::string& id : playback)
    {
        // 127 characters and the closing NUL fill the 128 bytes used for the register read further
        // down.
        EXPECT_LE(id.size(), 127u) << id;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(id.rfind(std::string(USB_CAMERA_ID) + " (", 0), 0u) << "the device part is kept: " << id;
        EXPECT_EQ(id.back(), ')') << id;
    }
    // Starts as 1, so the 0 expected below must have been written by the call.
    bool8_t changed = 1;
    ASSERT_EQ(consumer.api.IFUpdateDeviceList(consumer.itf, &changed, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(changed, 0) << "the same files give the same IDs";
    EXPECT_EQ(consumer.PublishedDevices(), listed);

    // The Interface's DeviceID register holds the whole ID.
    uint32_t selector = 1;
    size_t size = sizeof selector;
    // Selector 1 picks the second device, counted from 0, which is why the register is compared
    // with listed[1], the first playback device.
    ASSERT_EQ(consumer.api.GCWritePort(consumer.itf, 0x10000008, &selector, &size), GC_ERR_SUCCESS);
    char id_register[128] = {};
    // The size is passed by pointer and held 4 for the selector write; it must be set to the
    // buffer's size again before the read.
    size = sizeof id_register;
    ASSERT_EQ(consumer.api.GCReadPort(consumer.itf, 0x10000010, id_register, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(id_register), listed[1]);

    ClearCallLog();
    const DEV_HANDLE device = consumer.OpenDevice(id_register);
    ASSERT_NE(device, nullptr);
    const Ids opens = CallsOf("TZAopen");
    ASSERT_EQ(opens.size(), 1u);
    const std::string file = Field(opens[0], "file");
    // Either name is accepted, because the test does not fix which of the two files is listed
    // first.
    EXPECT_TRUE(file == first || file == second) << "the device opens its own, full file name: " << file;
    EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
}

} // namespace
