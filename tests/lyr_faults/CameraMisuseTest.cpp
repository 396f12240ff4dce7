// A consumer that gets the calls wrong, through the camera producer: null pointers,
// handles made up, of a closed camera, of the wrong class or of another camera's stream,
// sizes too small, indices, info commands and register addresses beyond what is offered.
// Every such call answers its code, leaves its code and a text as the last error, and
// changes nothing the next call would trip over.
#include "LyrProducerSupport.h"
#include "RefusedHandleCalls.h"
#include "TzaSimControl.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;
using Ids = std::vector<std::string>;
using TestSupport::MisuseCase;

// A camera opened with its remote port, its stream, one announced buffer and the
// new-buffer event.
struct OpenCamera_
{
    // Closing the device ends the other four handles too: the closed-camera test calls only
    // DevClose and then expects the port, the stream, the buffer and the event to be refused along
    // with the device.
    DEV_HANDLE device = nullptr;
    PORT_HANDLE remote = nullptr;
    DS_HANDLE stream = nullptr;
    // Announced to the stream but not queued. It holds no frame until ExpectStreams has run, and
    // the GC_ERR_NOT_AVAILABLE case for a buffer without data depends on that.
    BUFFER_HANDLE buffer = nullptr;
    // Registered on the stream, not on the device, so it reports the filled buffers of this one
    // camera.
    EVENT_HANDLE event = nullptr;
};

// Each test starts with both cameras open, makes its refused calls through Expect and ends with
// ExpectStreams on a camera that is still open. That last step shows damage a return code would
// not reveal, such as a stream closed or a buffer revoked by a call that claimed to have refused.
class CameraMisuseTest : public ::testing::Test
{
protected:
    // An ASSERT that fails here leaves SetUp before any camera is opened, and GoogleTest then
    // skips the test body, so no case runs with the null handles of an unfilled OpenCamera_.
    void SetUp() override
    {
        // The consumer is a member and so already exists at this point. The simulated cameras must
        // be set up before the list update below, because that update is what has to find them.
        ConfigureWorld(PROMPT_CAMERAS, ONE_NETWORK);
        ASSERT_EQ(consumer.UpdateDevices(), (Ids{USB_CAMERA_ID, NETWORK_CAMERA_ID}));
        usb = Open(USB_CAMERA_ID);
        // The second camera provides real handles that are wrong for the first one: its buffer
        // belongs to another stream, and once it is closed its handles are stale.
        network = Open(NETWORK_CAMERA_ID);
    }

    // Opens in the order of dependence: device, then port and stream, then the buffer and the
    // event that need the stream. The checks are EXPECT because an ASSERT can only be used in a
    // function returning void, so after a failure the handle concerned simply stays null.
    OpenCamera_ Open(const char* id)
    {
        OpenCamera_ camera;
        camera.device = consumer.OpenDevice(id);
        char stream_id[256] = {};
        // Goes in as the room in stream_id, as the length parameter of GenTL queries is both input
        // and output.
        size_t length = sizeof stream_id;
        EXPECT_EQ(api.DevGetPort(camera.device, &camera.remote), GC_ERR_SUCCESS);
        EXPECT_EQ(api.DevGetDataStreamID(camera.device, 0, stream_id, &length), GC_ERR_SUCCESS);
        EXPECT_EQ(api.DevOpenDataStream(camera.device, stream_id, &camera.stream), GC_ERR_SUCCESS);
        // The producer allocates the memory, 1 << 20 = 1048576 bytes. With a single announced
        // buffer, index 0 is the only valid one for DSGetBufferID, which is why the index test can
        // use 1 as the first index past the list.
        EXPECT_EQ(api.DSAllocAndAnnounceBuffer(camera.stream, 1u << 20, nullptr, &camera.buffer), GC_ERR_SUCCESS);
        EXPECT_EQ(api.GCRegisterEvent(camera.stream, EVENT_NEW_BUFFER, &camera.event), GC_ERR_SUCCESS);
        return camera;
    }

    // Every case answers its code and leaves it with a text as the last error.
    void Expect(const std::vector<MisuseCase>& cases, const std::string& context = "")
    {
        // The cases are lambdas that capture the fixture and the test's locals by reference. They
        // run only here, one after another, so everything they capture must still be alive when
        // Expect is called, and they all share the same scratch members.
        for (const MisuseCase& c : cases)
        {
            // Calls may write to size, and some cases set it themselves, so it is restored before
            // each one. After a case that set size = 1, for example, the next starts at 256 again;
            // otherwise it could answer GC_ERR_BUFFER_TOO_SMALL instead of the code it is meant to
            // show. A value set inside a lambda still wins, because the lambda runs after this
            // line.
            size = sizeof text;
            // The context tells repeated runs of the same function apart, since the case name
            // alone would not say which handle or command was being tried.
            TestSupport::ExpectAnsweredWithOwnLastError(api, c, context);
        }
    }

    // The cameras still stream after the refused calls.
    void ExpectStreams(const OpenCamera_& camera)
    {
        // Queuing comes first because it is also a check: it fails if a refused call revoked the
        // buffer or closed its stream. No test runs this twice for the same camera, so the buffer
        // is not yet queued here.
        ASSERT_EQ(api.DSQueueBuffer(camera.stream, camera.buffer), GC_ERR_SUCCESS);
        // Asks for exactly one frame, matching the one buffer queued above, so the acquisition
        // does not need a buffer that nobody gives back.
        ASSERT_EQ(api.DSStartAcquisition(camera.stream, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
        EVENT_NEW_BUFFER_DATA data{};
        size_t data_size = sizeof data;
        // Waits up to 10000 ms. Even the test that streams both cameras waits at most 20 seconds
        // here, well within the 100 seconds of the watchdog.
        EXPECT_EQ(api.EventGetData(camera.event, &data, &data_size, 10000), GC_ERR_SUCCESS);
        // This stream has only one buffer, so any other handle would mean that an event or a
        // buffer of the other camera got mixed in.
        EXPECT_EQ(data.BufferHandle, camera.buffer);
        EXPECT_EQ(api.DSStopAcquisition(camera.stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    }

    // Declared first, so it is constructed before the consumer and destroyed after it. Its time
    // therefore also covers a consumer that hangs while being torn down.
    TestSupport::Watchdog watchdog{std::chrono::seconds(100)};
    LyrConsumer consumer;
    // Refers into consumer and must stay declared after it, as members are initialized in the
    // order of their declaration.
    const GenTLApi& api = consumer.api;
    OpenCamera_ usb;
    OpenCamera_ network;
    // Scratch arguments for the cases, which use text as an output, as data to write and as memory
    // to announce. Its content is therefore arbitrary after any case, and a value that must last
    // needs a variable of its own.
    char text[256] = {};
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint32_t number = 0;
};

// Each case in the first list passes valid handles and leaves out one required pointer, or two for
// the chunk data call, so the expected code can only come from the null argument. For GCReadPort
// the buffer and the size are left out in separate cases, which shows that each is checked by
// itself.
TEST_F(CameraMisuseTest, NullPointersAreRefusedAndOpenNothing)
{
    const OpenCamera_& c = usb;
    const TL_HANDLE system = consumer.system;
    const IF_HANDLE itf = consumer.itf;
    // The entry count for the stacked port calls. It has to be above zero: with no entries to
    // process, a null entry array would not clearly be an error.
    size_t one = 1;
    char id[256] = {};
    size_t id_size = sizeof id;
    // The real stream ID is fetched so that the DevOpenDataStream case differs from a valid call
    // only in its null output pointer. With an invented ID the answer could just as well be
    // GC_ERR_INVALID_ID.
    ASSERT_EQ(api.DevGetDataStreamID(c.device, 0, id, &id_size), GC_ERR_SUCCESS);
    // Kept apart from the shared text member, which other cases may overwrite before the lambda
    // using this ID runs.
    const std::string stream_id = id;
    // clang-format off
    const std::vector<MisuseCase> cases = {
        {"GCGetInfo", [&] { return api.GCGetInfo(TL_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCReadPort buffer", [&] { size = 4; return api.GCReadPort(c.remote, 0x50000010, nullptr, &size); }, GC_ERR_INVALID_PARAMETER},
        {"GCReadPort size", [&] { return api.GCReadPort(c.remote, 0x50000010, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCWritePort buffer", [&] { size = 4; return api.GCWritePort(c.remote, 0x50000010, nullptr, &size); }, GC_ERR_INVALID_PARAMETER},
        {"GCGetPortURL", [&] { return api.GCGetPortURL(c.remote, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCGetPortInfo", [&] { return api.GCGetPortInfo(c.remote, PORT_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCGetNumPortURLs", [&] { return api.GCGetNumPortURLs(c.remote, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCGetPortURLInfo", [&] { return api.GCGetPortURLInfo(c.remote, 0, URL_INFO_URL, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCReadPortStacked", [&] { return api.GCReadPortStacked(c.remote, nullptr, &one); }, GC_ERR_INVALID_PARAMETER},
        {"GCWritePortStacked", [&] { return api.GCWritePortStacked(c.remote, nullptr, &one); }, GC_ERR_INVALID_PARAMETER},
        {"GCRegisterEvent", [&] { return api.GCRegisterEvent(c.device, EVENT_ERROR, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"EventGetData", [&] { return api.EventGetData(c.event, text, nullptr, 0); }, GC_ERR_INVALID_PARAMETER},
        {"EventGetInfo", [&] { return api.EventGetInfo(c.event, EVENT_EVENT_TYPE, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"TLGetInfo", [&] { return api.TLGetInfo(system, TL_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"TLGetNumInterfaces", [&] { return api.TLGetNumInterfaces(system, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"TLGetInterfaceID", [&] { return api.TLGetInterfaceID(system, 0, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"TLGetInterfaceInfo", [&] { return api.TLGetInterfaceInfo(system, INTERFACE_ID, INTERFACE_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"TLOpenInterface", [&] { return api.TLOpenInterface(system, INTERFACE_ID, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFGetInfo", [&] { return api.IFGetInfo(itf, INTERFACE_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFGetNumDevices", [&] { return api.IFGetNumDevices(itf, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFGetDeviceID", [&] { return api.IFGetDeviceID(itf, 0, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFGetDeviceInfo", [&] { return api.IFGetDeviceInfo(itf, USB_CAMERA_ID, DEVICE_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFOpenDevice null ID", [&] { DEV_HANDLE d = nullptr; return api.IFOpenDevice(itf, nullptr, DEVICE_ACCESS_CONTROL, &d); }, GC_ERR_INVALID_PARAMETER},
        {"IFOpenDevice", [&] { return api.IFOpenDevice(itf, USB_CAMERA_ID, DEVICE_ACCESS_CONTROL, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFGetParentTL", [&] { return api.IFGetParentTL(itf, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevGetPort", [&] { return api.DevGetPort(c.device, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevGetNumDataStreams", [&] { return api.DevGetNumDataStreams(c.device, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevGetDataStreamID", [&] { return api.DevGetDataStreamID(c.device, 0, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevOpenDataStream", [&] { return api.DevOpenDataStream(c.device, stream_id.c_str(), nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevGetInfo", [&] { return api.DevGetInfo(c.device, DEVICE_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevGetParentIF", [&] { return api.DevGetParentIF(c.device, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSAnnounceBuffer memory", [&] { BUFFER_HANDLE b = nullptr; return api.DSAnnounceBuffer(c.stream, nullptr, 64, nullptr, &b); }, GC_ERR_INVALID_PARAMETER},
        {"DSAnnounceBuffer handle", [&] { return api.DSAnnounceBuffer(c.stream, text, sizeof text, nullptr, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSAllocAndAnnounceBuffer", [&] { return api.DSAllocAndAnnounceBuffer(c.stream, 64, nullptr, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetInfo", [&] { return api.DSGetInfo(c.stream, STREAM_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferID", [&] { return api.DSGetBufferID(c.stream, 0, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferInfo", [&] { return api.DSGetBufferInfo(c.stream, c.buffer, BUFFER_INFO_BASE, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferChunkData", [&] { return api.DSGetBufferChunkData(c.stream, c.buffer, nullptr, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetParentDev", [&] { return api.DSGetParentDev(c.stream, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetNumBufferParts", [&] { return api.DSGetNumBufferParts(c.stream, c.buffer, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferInfoStacked", [&] { return api.DSGetBufferInfoStacked(c.stream, c.buffer, nullptr, 1); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferPartInfoStacked", [&] { return api.DSGetBufferPartInfoStacked(c.stream, c.buffer, nullptr, 1); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetNumBufferSegments", [&] { return api.DSGetNumBufferSegments(c.stream, c.buffer, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferSegmentInfo", [&] { return api.DSGetBufferSegmentInfo(c.stream, c.buffer, 0, SEGMENT_INFO_BASE, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
    };
    // clang-format on
    Expect(cases);
    // What the camera's streams do not offer at all answers so before any argument check.
    // clang-format off
    const std::vector<MisuseCase> unsupported = {
        {"DSGetNumFlows", [&] { return api.DSGetNumFlows(c.stream, nullptr); }, GC_ERR_NOT_IMPLEMENTED},
        {"DSGetFlowInfo", [&] { return api.DSGetFlowInfo(c.stream, 0, FLOW_INFO_SIZE, &type, text, nullptr); }, GC_ERR_NOT_IMPLEMENTED},
        {"DSAnnounceCompositeBuffer", [&] { BUFFER_HANDLE b = nullptr; return api.DSAnnounceCompositeBuffer(c.stream, 1, nullptr, nullptr, nullptr, &b); }, GC_ERR_NOT_IMPLEMENTED},
        {"DSGetBufferPartInfo of a buffer without data", [&] { return api.DSGetBufferPartInfo(c.stream, c.buffer, 0, BUFFER_PART_INFO_BASE, &type, text, nullptr); }, GC_ERR_NOT_AVAILABLE},
    };
    // clang-format on
    Expect(unsupported);
    // SetUp opened two cameras, so two handles are expected. The IFOpenDevice cases name a real
    // camera, and a producer that opened it before looking at the output pointer would leave a
    // third handle that nobody could close.
    EXPECT_EQ(Live().handles, 2u) << "no camera opened twice";
    // Has to come after the lists above, because it fills the buffer that one of the cases needs
    // without data.
    ExpectStreams(usb);
}

// Handles of a camera closed since, made-up values, and handles of the wrong class in
// every handle argument of every function.
TEST_F(CameraMisuseTest, ClosedCameraMadeUpAndWrongClassHandlesAreRefusedByEveryFunction)
{
    // A copy of the handle values, taken before the close. Closing does not change them, so they
    // remain non-null and look like the genuine handles they were a moment ago.
    const OpenCamera_ closed = network;
    ASSERT_EQ(api.DevClose(closed.device), GC_ERR_SUCCESS);
    // Supplies an address that is readable memory but was never returned by the producer, so being
    // able to read from a handle must not be enough for it to be accepted.
    int local = 0;
    // Five stale handles and three invented values. Address 1 and the value with all bits set
    // would normally crash a producer that looked inside a handle before checking that it knows
    // it. Null is not among them.
    const std::pair<const char*, void*> refused[] = {
        {"closed camera's device", closed.device},
        {"closed camera's remote port", closed.remote},
        {"closed camera's stream", closed.stream},
        {"closed camera's buffer", closed.buffer},
        {"closed camera's event", closed.event},
        {"address 1", reinterpret_cast<void*>(uintptr_t{1})},
        {"stack address", &local},
        {"all bits set", reinterpret_cast<void*>(UINTPTR_MAX)},
    };
    // The camera that stays open supplies the valid stream and buffer for calls taking more than
    // one handle.
    const OpenCamera_& c = usb;
    // The cases are built anew for each value, because their lambdas are bound to that value and
    // to the output slot of that one calls object.
    for (const auto& entry : refused)
    {
        TestSupport::RefusedHandleCalls calls(
            api, entry.second, {text, size, type, number},
            {c.stream, c.buffer, 0x50000010, INTERFACE_ID, USB_CAMERA_ID, NETWORK_CAMERA_ID});
        void* const h = entry.second;
        // A reference, not a copy: the case added below must write to the same slot that is
        // checked for null after the run.
        void*& out = calls.out;
        // And the stream functions the camera's streams do not offer: the handle is refused all the same.
        // clang-format off
        calls.cases.insert(calls.cases.end(), {
            {"DSAnnounceCompositeBuffer", [&] { void* segment = text; size_t length = 8; return api.DSAnnounceCompositeBuffer(h, 1, &segment, &length, nullptr, &out); }, GC_ERR_INVALID_HANDLE},
            {"DSGetNumFlows", [&] { return api.DSGetNumFlows(h, &number); }, GC_ERR_INVALID_HANDLE},
            {"DSGetFlowInfo", [&] { return api.DSGetFlowInfo(h, 0, FLOW_INFO_SIZE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        });
        // clang-format on
        Expect(calls.cases, std::string(entry.first) + ": ");
        // Checked once after all the cases of this value. A handle in the slot would mean that
        // some call returned an error and still gave something out.
        EXPECT_EQ(calls.out, nullptr) << entry.first;
    }
    // Two cameras opened and one closed leaves one. A count of 0 would mean that a refused call
    // closed the open camera, and 2 that the closed one was opened again.
    EXPECT_EQ(Live().handles, 1u) << "the closed camera stays closed, the other open";
    ExpectStreams(usb);
}

// Another camera's buffer on this camera's stream, and modules of one class where another
// is asked for.
TEST_F(CameraMisuseTest, AnotherCamerasBufferAndOtherModulesClassesAreRefused)
{
    // Handles of every class are plain void pointers, so mixing them up compiles without a
    // complaint and only the producer's check at run time can tell a stream from a device. Unlike
    // the stale handles of the previous test, these all belong to open modules, so knowing the
    // handle is not enough: its class and its owner must match too.
    const OpenCamera_& a = usb;
    const OpenCamera_& b = network;
    // Receives whatever the cases with handle outputs might write, including both outputs of
    // DSRevokeBuffer. Its value is not checked; the codes and the streaming afterwards decide.
    void* out = nullptr;
    // clang-format off
    const std::vector<MisuseCase> cases = {
        {"DSQueueBuffer of the other stream's buffer", [&] { return api.DSQueueBuffer(a.stream, b.buffer); }, GC_ERR_INVALID_HANDLE},
        {"DSRevokeBuffer of the other stream's buffer", [&] { return api.DSRevokeBuffer(a.stream, b.buffer, &out, &out); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferInfo of the other stream's buffer", [&] { return api.DSGetBufferInfo(a.stream, b.buffer, BUFFER_INFO_BASE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DSGetBufferPartInfo of the other stream's buffer", [&] { return api.DSGetBufferPartInfo(a.stream, b.buffer, 0, BUFFER_PART_INFO_BASE, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DevGetInfo of a stream", [&] { return api.DevGetInfo(a.stream, DEVICE_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DevClose of a remote port", [&] { return api.DevClose(a.remote); }, GC_ERR_INVALID_HANDLE},
        {"DevOpenDataStream of a stream", [&] { return api.DevOpenDataStream(a.stream, "x", &out); }, GC_ERR_INVALID_HANDLE},
        {"DSGetInfo of a device", [&] { return api.DSGetInfo(a.device, STREAM_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_HANDLE},
        {"DSClose of a device", [&] { return api.DSClose(a.device); }, GC_ERR_INVALID_HANDLE},
        {"DSQueueBuffer on a device", [&] { return api.DSQueueBuffer(a.device, a.buffer); }, GC_ERR_INVALID_HANDLE},
        {"DSQueueBuffer of a stream as buffer", [&] { return api.DSQueueBuffer(a.stream, b.stream); }, GC_ERR_INVALID_HANDLE},
        {"IFClose of a device", [&] { return api.IFClose(a.device); }, GC_ERR_INVALID_HANDLE},
        {"TLClose of an interface", [&] { return api.TLClose(consumer.itf); }, GC_ERR_INVALID_HANDLE},
        {"EventGetData of a buffer", [&] { return api.EventGetData(a.buffer, text, &size, 0); }, GC_ERR_INVALID_HANDLE},
        {"EventKill of a stream", [&] { return api.EventKill(a.stream); }, GC_ERR_INVALID_HANDLE},
        {"GCReadPort of an event", [&] { size = 4; return api.GCReadPort(a.event, 0, text, &size); }, GC_ERR_INVALID_HANDLE},
    };
    // clang-format on
    Expect(cases);
    // Several cases aimed a close or a kill at this camera's handles through a function of the
    // wrong class, such as DSClose with the device. A frame arriving shows that the device,
    // stream, buffer and event all survived.
    ExpectStreams(a);
    // This camera's buffer was offered to the other stream for queuing and revoking. Queuing it on
    // its own stream now works only if neither attempt took effect.
    ExpectStreams(b);
}

// Sizes too small, indices past every list, info commands no module knows and addresses
// outside the camera's registers.
TEST_F(CameraMisuseTest, SizesIndicesCommandsAndAddressesBeyondWhatIsOfferedAreRefused)
{
    // The address cases aim at overflow in a range check. Reading 8 bytes at UINT64_MAX - 3 ends
    // at 4 when the sum wraps at 64 bits, which looks like a small valid end. With a 64-bit size,
    // 0x50000010 + SIZE_MAX wraps to 0x5000000F, just below the start. Both must be refused before
    // any byte is copied, as text holds only 256.
    const OpenCamera_& c = usb;
    // The indices are the first ones past each list where its length is known: 1 for the single
    // interface, and 2 for the two cameras at indices 0 and 1. For URLs and segments UINT32_MAX is
    // used, which holds whatever their number is.
    const TL_HANDLE system = consumer.system;
    // In the size cases one byte cannot hold even a one-letter string, which needs two with its
    // terminator, so the answer does not depend on how long the ID or the model name is.
    const IF_HANDLE itf = consumer.itf;
    // clang-format off
    const std::vector<MisuseCase> cases = {
        {"DevGetInfo ID into 2 bytes", [&] { size = 2; return api.DevGetInfo(c.device, DEVICE_INFO_ID, &type, text, &size); }, GC_ERR_BUFFER_TOO_SMALL},
        {"DevGetInfo model into 1 byte", [&] { size = 1; return api.DevGetInfo(c.device, DEVICE_INFO_MODEL, &type, text, &size); }, GC_ERR_BUFFER_TOO_SMALL},
        {"IFGetDeviceInfo vendor into 1 byte", [&] { size = 1; return api.IFGetDeviceInfo(itf, USB_CAMERA_ID, DEVICE_INFO_VENDOR, &type, text, &size); }, GC_ERR_BUFFER_TOO_SMALL},
        {"TLGetInfo ID into 1 byte", [&] { size = 1; return api.TLGetInfo(system, TL_INFO_ID, &type, text, &size); }, GC_ERR_BUFFER_TOO_SMALL},
        {"IFGetDeviceID into 1 byte", [&] { size = 1; return api.IFGetDeviceID(itf, 0, text, &size); }, GC_ERR_BUFFER_TOO_SMALL},
        {"DevGetDataStreamID into 1 byte", [&] { size = 1; return api.DevGetDataStreamID(c.device, 0, text, &size); }, GC_ERR_BUFFER_TOO_SMALL},
        {"DSGetInfo delivered into 1 byte", [&] { size = 1; return api.DSGetInfo(c.stream, STREAM_INFO_NUM_DELIVERED, &type, text, &size); }, GC_ERR_BUFFER_TOO_SMALL},
        {"GCGetPortURL into 1 byte", [&] { size = 1; return api.GCGetPortURL(c.remote, text, &size); }, GC_ERR_BUFFER_TOO_SMALL},
        {"GCGetPortInfo model into 1 byte", [&] { size = 1; return api.GCGetPortInfo(c.remote, PORT_INFO_MODEL, &type, text, &size); }, GC_ERR_BUFFER_TOO_SMALL},
        {"TLGetInterfaceID past the list", [&] { return api.TLGetInterfaceID(system, 1, text, &size); }, GC_ERR_INVALID_INDEX},
        {"IFGetDeviceID past the list", [&] { return api.IFGetDeviceID(itf, 2, text, &size); }, GC_ERR_INVALID_INDEX},
        {"DevGetDataStreamID past the list", [&] { return api.DevGetDataStreamID(c.device, 1, text, &size); }, GC_ERR_INVALID_INDEX},
        {"DSGetBufferID past the list", [&] { BUFFER_HANDLE b = nullptr; return api.DSGetBufferID(c.stream, 1, &b); }, GC_ERR_INVALID_INDEX},
        {"GCGetPortURLInfo past the URLs", [&] { return api.GCGetPortURLInfo(c.remote, UINT32_MAX, URL_INFO_URL, &type, text, &size); }, GC_ERR_INVALID_INDEX},
        {"DSGetBufferSegmentInfo past the segments", [&] { return api.DSGetBufferSegmentInfo(c.stream, c.buffer, UINT32_MAX, SEGMENT_INFO_BASE, &type, text, &size); }, GC_ERR_INVALID_INDEX},
        {"IFGetDeviceInfo of an unknown device", [&] { return api.IFGetDeviceInfo(itf, "TZA-Q160-999999", DEVICE_INFO_ID, &type, text, &size); }, GC_ERR_INVALID_ID},
        {"IFOpenDevice of an unknown device", [&] { DEV_HANDLE d = nullptr; return api.IFOpenDevice(itf, "TZA-Q160-999999", DEVICE_ACCESS_CONTROL, &d); }, GC_ERR_INVALID_ID},
        {"DevOpenDataStream of an unknown stream", [&] { DS_HANDLE s = nullptr; return api.DevOpenDataStream(c.device, "no such stream", &s); }, GC_ERR_INVALID_ID},
        {"TLOpenInterface of an unknown interface", [&] { IF_HANDLE i = nullptr; return api.TLOpenInterface(system, "no such interface", &i); }, GC_ERR_INVALID_ID},
        {"GCReadPort below the camera registers", [&] { size = 4; return api.GCReadPort(c.remote, 0x50000010 - 4, text, &size); }, GC_ERR_INVALID_ADDRESS},
        {"GCReadPort at the last address", [&] { size = 4; return api.GCReadPort(c.remote, UINT64_MAX, text, &size); }, GC_ERR_INVALID_ADDRESS},
        {"GCReadPort wrapping the address space", [&] { size = 8; return api.GCReadPort(c.remote, UINT64_MAX - 3, text, &size); }, GC_ERR_INVALID_ADDRESS},
        {"GCWritePort of SIZE_MAX bytes", [&] { size = SIZE_MAX; return api.GCWritePort(c.remote, 0x50000010, text, &size); }, GC_ERR_INVALID_ADDRESS},
        {"GCReadPort of SIZE_MAX bytes", [&] { size = SIZE_MAX; return api.GCReadPort(c.remote, 0x50000010, text, &size); }, GC_ERR_INVALID_ADDRESS},
    };
    // clang-format on
    Expect(cases);
    // One value below zero and the largest possible one, so a check of only one bound would let
    // one of them through. The other arguments are valid and Expect restores size to 256, which
    // leaves the command as the only reason to refuse. The list is built inside the loop because
    // its lambdas refer to cmd, which lives for one round only.
    for (const int32_t cmd : {-1, INT32_MAX})
    {
        // clang-format off
        const std::vector<MisuseCase> commands = {
            {"GCGetInfo", [&] { return api.GCGetInfo(cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"TLGetInfo", [&] { return api.TLGetInfo(system, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"TLGetInterfaceInfo", [&] { return api.TLGetInterfaceInfo(system, INTERFACE_ID, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"IFGetInfo", [&] { return api.IFGetInfo(itf, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"IFGetDeviceInfo", [&] { return api.IFGetDeviceInfo(itf, USB_CAMERA_ID, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"DevGetInfo", [&] { return api.DevGetInfo(c.device, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"DSGetInfo", [&] { return api.DSGetInfo(c.stream, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"DSGetBufferInfo", [&] { return api.DSGetBufferInfo(c.stream, c.buffer, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"GCGetPortInfo", [&] { return api.GCGetPortInfo(c.remote, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"GCGetPortURLInfo", [&] { return api.GCGetPortURLInfo(c.remote, 0, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"EventGetInfo", [&] { return api.EventGetInfo(c.event, cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
        };
        // clang-format on
        Expect(commands, "command " + std::to_string(cmd) + ": ");
    }
    // Shows that the refused writes and the unknown commands left the camera and its stream able
    // to deliver a frame.
    ExpectStreams(c);
}

} // namespace
