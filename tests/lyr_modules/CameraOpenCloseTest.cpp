// A consumer finds the simulated default world's USB and network cameras, opens each with
// every access flag, reads what the Device and the Interface report, and closes it.
#include "LyrProducerSupport.h"
#include "TzaSimControl.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;
using Ids = std::vector<std::string>;

// Drives a consumer through opening, inspecting and closing simulated cameras and compares
// handles, error texts and the library's call log with what is expected. SetUp configures the
// world and publishes both cameras, so a test body starts with a filled device list and no open
// device. State is read from two sides: through the interface, which answers for listed cameras
// whether open or not, and through the device handle while it is open. Tests that look at the call
// log clear it first, because the discovery in SetUp has already made library calls.
class CameraOpenCloseTest : public ::testing::Test
{
protected:
    // The consumer member already exists here, so the world has to be configured before the update
    // that first searches it. A failed assertion in SetUp keeps the test body from running against
    // a wrong list.
    void SetUp() override
    {
        ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
        ASSERT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
    }

    std::string InterfaceRegisterText(uint64_t address, size_t length)
    {
        // The buffer is one zero byte longer than the register, so the text still ends if the
        // register fills its whole length. Shorter texts end at their first zero byte.
        std::vector<char> text(length + 1, '\0');
        size_t size = length;
        EXPECT_EQ(consumer.api.GCReadPort(consumer.itf, address, text.data(), &size), GC_ERR_SUCCESS) << address;
        return text.data();
    }

    // Declared before the consumer and so destroyed after it, which keeps the consumer's teardown
    // under the time limit too.
    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
    LyrConsumer consumer;
};

TEST_F(CameraOpenCloseTest, ControlAndExclusiveAccessOpenTheCameraAndTheCloseReleasesIt)
{
    for (const char* id : {USB_CAMERA_ID, NETWORK_CAMERA_ID})
    {
        // Both flags must lead to the same listed status, so exclusive access is reported as open
        // for reading and writing just like control access.
        for (const DEVICE_ACCESS_FLAGS flags : {DEVICE_ACCESS_CONTROL, DEVICE_ACCESS_EXCLUSIVE})
        {
            SCOPED_TRACE(std::string(id) + " flags " + std::to_string(flags));
            const DEV_HANDLE device = consumer.OpenDevice(id, flags);
            ASSERT_NE(device, nullptr);
            EXPECT_EQ(Live().handles, 1u) << "the open camera";
            EXPECT_EQ(consumer.DeviceInfoString(device, DEVICE_INFO_ID), id);
            // The status comes from the interface's list, not from the device handle, so this
            // shows that an open is visible to somebody who only looks at the list.
            EXPECT_EQ(consumer.ListedAccessStatus(id), DEVICE_ACCESS_STATUS_OPEN_READWRITE);
            EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS) << consumer.GetLastError().text;
            EXPECT_EQ(Live().handles, 0u) << "the close releases the camera";
            EXPECT_EQ(consumer.ListedAccessStatus(id), DEVICE_ACCESS_STATUS_READWRITE);
        }
    }
}

TEST_F(CameraOpenCloseTest, OtherAccessFlagsAreRefusedWithoutAskingTheCameraLibrary)
{
    struct Case
    {
        DEVICE_ACCESS_FLAGS flags;
        GC_ERROR code;
        const char* message;
    };
    // Read-only is a known mode with its own code, while unknown, none and the out-of-range value
    // 5 share one code and message.
    const Case cases[] = {
        {DEVICE_ACCESS_READONLY, GC_ERR_NOT_IMPLEMENTED, "Read-only device access not implemented"},
        {DEVICE_ACCESS_UNKNOWN, GC_ERR_INVALID_PARAMETER, "Invalid device-open access flag requested"},
        {DEVICE_ACCESS_NONE, GC_ERR_INVALID_PARAMETER, "Invalid device-open access flag requested"},
        {5, GC_ERR_INVALID_PARAMETER, "Invalid device-open access flag requested"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // Cleared for each case so that the empty log below speaks for this attempt alone, not for
        // the discovery or an earlier case.
        ClearCallLog();
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        EXPECT_EQ(consumer.TryOpenDevice(USB_CAMERA_ID, c.flags, &device), c.code);
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(consumer.GetLastError().text, c.message);
        EXPECT_EQ(CallLog(), Ids{}) << "no connection is attempted";
        EXPECT_EQ(consumer.ListedAccessStatus(USB_CAMERA_ID), DEVICE_ACCESS_STATUS_READWRITE);
    }
}

TEST_F(CameraOpenCloseTest, ACameraOpensAtItsAddressAndPortsWithReconnectAndReadsItsControlRegister)
{
    // Drops the discovery calls made in SetUp, so index 0 of the log is the first call of the
    // open.
    ClearCallLog();
    const DEV_HANDLE device = consumer.OpenDevice(NETWORK_CAMERA_ID);
    ASSERT_NE(device, nullptr);
    const Ids log = CallLog();
    // Stops the test here if the count differs, since the lines below index entries 0 to 3. The
    // whole log is printed to show which call was added or lost.
    ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "TZAinitConfig");
    EXPECT_EQ(log[1], "TZAopen kind=1 access=5 revision=1 address=192.168.1.42 controlPort=10001 dataPort=10002 "
                      "reconnect=1 file=null");
    // The name is matched as a prefix and single fields are picked out, so other arguments in this
    // log line are not pinned down.
    EXPECT_EQ(log[2].substr(0, std::strlen("TZAsetLibParam")), "TZAsetLibParam");
    EXPECT_EQ(Field(log[2], "id"), "200");
    EXPECT_EQ(Field(log[2], "value"), "0.000000");
    EXPECT_EQ(log[3].substr(0, std::strlen("TZAreadRegister")), "TZAreadRegister");
    EXPECT_EQ(Field(log[3], "address"), "1");
    EXPECT_EQ(Field(log[3], "count"), "null");
    EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
    // The log has not been cleared since before the open, so one entry means that the open and the
    // close together closed the camera connection once.
    EXPECT_EQ(CallsOf("TZAclose").size(), 1u);
}

TEST_F(CameraOpenCloseTest, AFailingOpenAnswersTheMappedCodeAndLeavesTheDeviceClosed)
{
    struct Case
    {
        const char* operation;
        TZA_Status status;
        GC_ERROR code;
        const char* message;
    };
    // The two steps fail separately: the message names the step, and the code follows the
    // library's status. An internal error becomes the general GC_ERR_ERROR.
    const Case cases[] = {
        {"TZAinitConfig", TZA_StatusOutOfMemory, GC_ERR_OUT_OF_MEMORY, "TZAinitConfig failed"},
        {"TZAopen", TZA_StatusResourceInUse, GC_ERR_RESOURCE_IN_USE, "TZAopen failed"},
        {"TZAopen", TZA_StatusInternalError, GC_ERR_ERROR, "TZAopen failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.status));
        // Just one call is made to fail, and this open uses it up. The next case, and the open
        // after the loop, therefore start without a pending failure.
        ASSERT_EQ(TzaSimFailNextCalls(c.operation, c.status, 1), TZA_StatusOk);
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        EXPECT_EQ(consumer.TryOpenDevice(USB_CAMERA_ID, DEVICE_ACCESS_CONTROL, &device), c.code);
        EXPECT_EQ(consumer.GetLastError().text, c.message);
        // After a failure there must be neither a live handle nor a listed status of open;
        // otherwise the device could not be opened again.
        EXPECT_EQ(Live().handles, 0u);
        EXPECT_EQ(consumer.ListedAccessStatus(USB_CAMERA_ID), DEVICE_ACCESS_STATUS_READWRITE);
    }
    const DEV_HANDLE device = consumer.OpenDevice(USB_CAMERA_ID);
    ASSERT_NE(device, nullptr) << "a failed open leaves the device openable";
    EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
}

TEST_F(CameraOpenCloseTest, EveryCameraReportsTheProducersNamesOpenOrClosed)
{
    struct Case
    {
        DEVICE_INFO_CMD cmd;
        std::string usb;
        std::string network;
    };
    // The ID and serial number rows expect the same text, because the producer gives a camera's
    // unique ID for both. The vendor, model and version are the same for both cameras.
    const Case cases[] = {
        {DEVICE_INFO_ID, USB_CAMERA_ID, NETWORK_CAMERA_ID},
        {DEVICE_INFO_VENDOR, "VARNO Systems GmbH", "VARNO Systems GmbH"},
        {DEVICE_INFO_MODEL, "lyr", "lyr"},
        {DEVICE_INFO_VERSION, "0.1", "0.1"},
        {DEVICE_INFO_SERIAL_NUMBER, USB_CAMERA_ID, NETWORK_CAMERA_ID},
        {DEVICE_INFO_TLTYPE, "Custom", "Custom"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cmd);
        EXPECT_EQ(consumer.ListedDeviceInfoString(USB_CAMERA_ID, c.cmd), c.usb);
        EXPECT_EQ(consumer.ListedDeviceInfoString(NETWORK_CAMERA_ID, c.cmd), c.network);
    }
    const DEV_HANDLE device = consumer.OpenDevice(NETWORK_CAMERA_ID);
    ASSERT_NE(device, nullptr);
    // The same table is read again through the open device, so the answers must match those given
    // for the closed camera in the list. Only the network column applies, as that is the camera
    // opened.
    for (const Case& c : cases)
        EXPECT_EQ(consumer.DeviceInfoString(device, c.cmd), c.network) << c.cmd;
    EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
}

TEST_F(CameraOpenCloseTest, TheInterfaceDeviceRegistersDescribeTheSelectedCamera)
{
    struct Case
    {
        uint32_t selector;
        std::string id;
    };
    for (const Case& c : {Case{0, USB_CAMERA_ID}, Case{1, NETWORK_CAMERA_ID}})
    {
        SCOPED_TRACE(c.selector);
        uint32_t selector = c.selector;
        size_t size = sizeof selector;
        // The selector must be written first: the registers read below then answer for that list
        // position, 0 for the USB camera and 1 for the network camera.
        ASSERT_EQ(consumer.api.GCWritePort(consumer.itf, 0x10000008, &selector, &size), GC_ERR_SUCCESS);
        // The text registers lie end to end: 0x10000010 plus 128 bytes is 0x10000090, and two
        // steps of 64 lead to 0x100000D0 and 0x10000110. A changed length would shift the
        // addresses after it.
        EXPECT_EQ(InterfaceRegisterText(0x10000010, 128), c.id);
        EXPECT_EQ(InterfaceRegisterText(0x10000090, 64), "VARNO Systems GmbH");
        EXPECT_EQ(InterfaceRegisterText(0x100000D0, 64), "lyr");
        EXPECT_EQ(InterfaceRegisterText(0x10000110, 64), c.id);
        uint32_t access = 0;
        // The size is passed by pointer and may have been changed by the write, so it is set again
        // before the read.
        size = sizeof access;
        ASSERT_EQ(consumer.api.GCReadPort(consumer.itf, 0x1000000C, &access, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(access, static_cast<uint32_t>(DEVICE_ACCESS_STATUS_READWRITE));
    }
}

TEST_F(CameraOpenCloseTest, AReopenedCameraWorksThroughAFreshConnection)
{
    const DEV_HANDLE first = consumer.OpenDevice(USB_CAMERA_ID);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(consumer.api.DevClose(first), GC_ERR_SUCCESS);
    // Cleared between the first close and the second open, so the one TZAopen counted below
    // belongs to the second open.
    ClearCallLog();
    const DEV_HANDLE second = consumer.OpenDevice(USB_CAMERA_ID);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CallsOf("TZAopen").size(), 1u) << "the camera is opened again";
    uint32_t streams = 0;
    EXPECT_EQ(consumer.api.DevGetNumDataStreams(second, &streams), GC_ERR_SUCCESS);
    EXPECT_EQ(streams, 1u);
    char stream_id[64] = {};
    size_t size = sizeof stream_id;
    ASSERT_EQ(consumer.api.DevGetDataStreamID(second, 0, stream_id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(stream_id, "data stream 0");
    DS_HANDLE stream = GENTL_INVALID_HANDLE;
    // Opens the stream by the ID just read back, so the listed ID and the accepted ID have to
    // agree on the reopened device.
    ASSERT_EQ(consumer.api.DevOpenDataStream(second, stream_id, &stream), GC_ERR_SUCCESS)
        << consumer.GetLastError().text;
    PORT_HANDLE remote = GENTL_INVALID_HANDLE;
    EXPECT_EQ(consumer.api.DevGetPort(second, &remote), GC_ERR_SUCCESS) << consumer.GetLastError().text;
    // The stream is closed before the device that owns it, and the handle count is checked after
    // both.
    EXPECT_EQ(consumer.api.DSClose(stream), GC_ERR_SUCCESS);
    EXPECT_EQ(consumer.api.DevClose(second), GC_ERR_SUCCESS);
    EXPECT_EQ(Live().handles, 0u);
}

} // namespace
