// A consumer that gets the calls wrong: null output pointers, handles that are closed or
// made up, sizes, indices and commands beyond anything the producer offers, and calls in
// an order the producer does not expect. Every such call is answered with an error code
// and a text, and leaves nothing behind that a later call would trip over. Handles of
// another module's class are ServiceHandleResolutionTest's.

#include "DataStreamTestSupport.h"
#include "RefusedHandleCalls.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace DataStreamTest;

using TestSupport::MisuseCase;

// Adds one announced buffer, a registered error event and the remote device's port to the shared
// fixture, so that a case can combine genuine handles with one wrong argument and the answer can
// be blamed on that argument. The scratch members text, size, type and number are shared by the
// cases of a test. A case whose answer depends on the value of size therefore has to set it right
// before its call.
class ConsumerMisuseTest : public DataStreamFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because system, device and stream, used below, are not set in this
        // class.
        DataStreamFixture::SetUp();
        // Two interfaces are listed: eth0 is the one behind itf, while eth1 stays closed so that a
        // test can open it, have its opening refused, or close it again without touching the
        // device under test.
        Lists({"eth0", "eth1"});
        ASSERT_EQ(Update(), 1);
        // Gives the event functions a live handle to work on. Without it a null size pointer could
        // not be told from a bad event handle.
        ASSERT_EQ(api.GCRegisterEvent(system, EVENT_ERROR, &system_event), GC_ERR_SUCCESS);
        // The buffer lies in memory of the consumer's own, 64 bytes, so a later revoke can be
        // checked for handing back this very address.
        buffer = Announce(buffer_memory, sizeof buffer_memory);
        ASSERT_NE(buffer, nullptr);
        remote = RemotePort(device);
        ASSERT_NE(remote, nullptr);
    }

    // Every case answers its code. While the library is initialised, an error also leaves
    // its own code and a text in the last error (a closed library has no last error to ask).
    void Expect(const std::vector<MisuseCase>& cases, const std::string& context = "", bool initialised = true)
    {
        // The cases run strictly in list order and share state through their captures, so a list
        // may also be a sequence in which one call prepares the next.
        for (const MisuseCase& c : cases)
        {
            // Both branches report under the context and the case's name. The plain comparison is
            // a non-fatal check, so one wrong answer does not hide the cases after it.
            if (initialised)
                TestSupport::ExpectAnsweredWithOwnLastError(api, c, context);
            else
                EXPECT_EQ(c.call(), c.expected) << context << c.name;
        }
    }

    // Asks the producer for its own count instead of keeping one here, so a refused call that
    // announced or dropped a buffer shows up as a number other than 1.
    size_t NumAnnounced() { return StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED); }

    // A member and not a local of SetUp, because the memory has to stay valid for as long as the
    // buffer is announced.
    uint8_t buffer_memory[64] = {};
    EVENT_HANDLE system_event = GENTL_INVALID_HANDLE;
    BUFFER_HANDLE buffer = GENTL_INVALID_HANDLE;
    PORT_HANDLE remote = GENTL_INVALID_HANDLE;
    char text[256] = {};
    // Goes in as the room in text and may come back as the length of an answer. After a case has
    // put 0, 4 or SIZE_MAX in it, the next case that needs the full 256 bytes must set it again.
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // Handed to RefusedHandleCalls as the place for numeric answers; the other tests leave it
    // alone.
    uint32_t number = 0;
};

// Pairs valid handles, IDs and commands with a missing output or data pointer, so the parameter
// check is what answers. The opens and registrations in the list are the calls that could leave
// something half done, for instance an opened device whose handle nobody received. The part after
// the list repeats them with good pointers to show that nothing of the kind happened.
TEST_F(ConsumerMisuseTest, NullOutputPointersAreRefusedAndOpenNothing)
{
    // Stays unused until the repeated registration near the end, which needs a valid place for the
    // handle it must not get.
    void* out = nullptr;
    uint32_t value = 0;
    // A well-formed entry of address, data pointer and length, so that in the two cases without a
    // count the null count is the mistake.
    PORT_REGISTER_STACK_ENTRY entries[1] = {{0x490, &value, 4}};
    // The stacked port calls take the count by pointer and may write to it, so the cases that pass
    // it set it to 1 again first.
    size_t count = 1;
    // An array and not a pointer, so that sizeof gives the whole text with its terminator, 9
    // bytes, as the length of the event data.
    const char error_text[] = "an error";
    // SetUp has opened a device already, so the check below compares with this count and not with
    // zero.
    const int connects = script.connect_calls;
    // clang-format off
    const std::vector<MisuseCase> cases = {
        {"GCGetInfo", [&] { return api.GCGetInfo(TL_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCReadPort buffer", [&] { size = 4; return api.GCReadPort(system, 0x490, nullptr, &size); }, GC_ERR_INVALID_PARAMETER},
        {"GCReadPort size", [&] { return api.GCReadPort(system, 0x490, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCWritePort buffer", [&] { size = 4; return api.GCWritePort(system, 0x490, nullptr, &size); }, GC_ERR_INVALID_PARAMETER},
        {"GCWritePort size", [&] { return api.GCWritePort(system, 0x490, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCGetPortURL", [&] { return api.GCGetPortURL(system, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCGetPortInfo", [&] { return api.GCGetPortInfo(remote, PORT_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCGetNumPortURLs", [&] { return api.GCGetNumPortURLs(remote, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCGetPortURLInfo", [&] { return api.GCGetPortURLInfo(remote, 0, URL_INFO_URL, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCReadPortStacked entries", [&] { count = 1; return api.GCReadPortStacked(system, nullptr, &count); }, GC_ERR_INVALID_PARAMETER},
        {"GCReadPortStacked count", [&] { return api.GCReadPortStacked(system, entries, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCWritePortStacked entries", [&] { count = 1; return api.GCWritePortStacked(remote, nullptr, &count); }, GC_ERR_INVALID_PARAMETER},
        {"GCWritePortStacked count", [&] { return api.GCWritePortStacked(remote, entries, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCRegisterEvent", [&] { return api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"GCRegisterEvent rmt", [&] { return api.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"EventGetData", [&] { return api.EventGetData(system_event, text, nullptr, 0); }, GC_ERR_INVALID_PARAMETER},
        {"EventGetDataInfo in", [&] { size = sizeof text; return api.EventGetDataInfo(system_event, nullptr, 8, EVENT_DATA_ID, &type, text, &size); }, GC_ERR_INVALID_PARAMETER},
        {"EventGetDataInfo out", [&] { return api.EventGetDataInfo(system_event, error_text, sizeof error_text, EVENT_DATA_VALUE, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"EventGetInfo", [&] { return api.EventGetInfo(system_event, EVENT_EVENT_TYPE, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"TLGetInfo", [&] { return api.TLGetInfo(system, TL_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"TLGetInterfaceID", [&] { return api.TLGetInterfaceID(system, 0, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"TLGetInterfaceInfo", [&] { return api.TLGetInterfaceInfo(system, InterfaceID("eth0").c_str(), INTERFACE_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"TLOpenInterface", [&] { return api.TLOpenInterface(system, InterfaceID("eth1").c_str(), nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFGetInfo", [&] { return api.IFGetInfo(itf, INTERFACE_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFGetDeviceID", [&] { return api.IFGetDeviceID(itf, 0, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFGetDeviceInfo", [&] { return api.IFGetDeviceInfo(itf, "cam1", DEVICE_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"IFOpenDevice", [&] { return api.IFOpenDevice(itf, "cam2", DEVICE_ACCESS_CONTROL, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevGetPort", [&] { return api.DevGetPort(device, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevGetDataStreamID", [&] { return api.DevGetDataStreamID(device, 0, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevGetInfo", [&] { return api.DevGetInfo(device, DEVICE_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetInfo", [&] { return api.DSGetInfo(stream, STREAM_INFO_ID, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferInfo", [&] { return api.DSGetBufferInfo(stream, buffer, BUFFER_INFO_BASE, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferChunkData", [&] { return api.DSGetBufferChunkData(stream, buffer, nullptr, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DevGetParentIF", [&] { return api.DevGetParentIF(device, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetParentDev", [&] { return api.DSGetParentDev(stream, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetNumBufferParts", [&] { return api.DSGetNumBufferParts(stream, buffer, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferInfoStacked", [&] { return api.DSGetBufferInfoStacked(stream, buffer, nullptr, 1); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferPartInfoStacked", [&] { return api.DSGetBufferPartInfoStacked(stream, buffer, nullptr, 1); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetNumBufferSegments", [&] { return api.DSGetNumBufferSegments(stream, buffer, nullptr); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferSegmentInfo", [&] { return api.DSGetBufferSegmentInfo(stream, buffer, 0, SEGMENT_INFO_BASE, &type, text, nullptr); }, GC_ERR_INVALID_PARAMETER},
    };
    // clang-format on
    Expect(cases);

    // The refused opens and registrations entered nothing: each works now, once.
    EXPECT_EQ(script.connect_calls, connects) << "no device was connected";
    // Comparing the two counters, not expecting zero, accepts an engine that was not started at
    // all as well as one that was started and stopped again. What it rules out is an engine left
    // running for the refused remote device registration.
    EXPECT_EQ(script.start_event_engine_calls, script.stop_event_engine_calls);
    // The same IDs and event types as in the refused calls, now with a place for the handle. An
    // entry left over from a refusal would be in the way here.
    EXPECT_NE(OpenInterface(InterfaceID("eth1")), nullptr);
    EXPECT_NE(OpenDevice("cam2"), nullptr);
    EXPECT_NE(RegisterNewBuffer(), nullptr);
    EVENT_HANDLE remote_event = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, &remote_event), GC_ERR_SUCCESS)
        << GetLastError(api).text;
    // The refusal shows that the registration just made is the one on record: a module takes an
    // event type once until it is unregistered.
    EXPECT_EQ(api.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, &out), GC_ERR_RESOURCE_IN_USE);
    // The parents are closed over their open children: cam2, the stream and the events are not
    // closed one by one, and eth1 is still open when the System goes.
    EXPECT_EQ(api.IFClose(itf), GC_ERR_SUCCESS);
    EXPECT_EQ(api.TLClose(system), GC_ERR_SUCCESS);
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
    // Checked again because the remote device event has really been registered since the first
    // comparison. Closing its owners, with no explicit unregister, has to stop the event engine as
    // well.
    EXPECT_EQ(script.start_event_engine_calls, script.stop_event_engine_calls);
}

// Runs the same list of calls once per bad handle. Address 1 and the value with all bits set
// cannot be read through, so the refusal has to come from looking the value up among the known
// handles and not from inspecting what it points to.
TEST_F(ConsumerMisuseTest, ClosedAndMadeUpHandlesAreRefusedByEveryFunction)
{
    // Handles that were valid once: an event unregistered, a buffer revoked, an
    // Interface closed; and values that never were handles.
    EVENT_HANDLE unregistered = GENTL_INVALID_HANDLE;
    // Registered on the device and not on the System, so that unregistering it leaves system_event
    // alone. The flush at the end relies on that.
    ASSERT_EQ(api.GCRegisterEvent(device, EVENT_ERROR, &unregistered), GC_ERR_SUCCESS);
    ASSERT_EQ(api.GCUnregisterEvent(device, EVENT_ERROR), GC_ERR_SUCCESS);
    // A second buffer is used up here because the fixture's own has to stay announced as the
    // genuine argument of the calls below.
    const BUFFER_HANDLE revoked = Alloc(32);
    ASSERT_EQ(api.DSRevokeBuffer(stream, revoked, nullptr, nullptr), GC_ERR_SUCCESS);
    const IF_HANDLE closed = OpenInterface(InterfaceID("eth1"));
    // Closes eth1, not itf, since the open device and stream hang on the latter.
    ASSERT_EQ(api.IFClose(closed), GC_ERR_SUCCESS);
    // Readable memory that is no handle: reading through its address would not crash, so a lookup
    // that trusts the contents would be exposed here.
    int local = 0;
    const std::pair<const char*, void*> refused[] = {
        {"unregistered event", unregistered},
        {"revoked buffer", revoked},
        {"closed interface", closed},
        {"address 1", reinterpret_cast<void*>(uintptr_t{1})},
        {"stack address", &local},
        {"all bits set", reinterpret_cast<void*>(UINTPTR_MAX)},
    };
    for (const auto& entry : refused)
    {
        const char* const label = entry.first;
        // Built anew for each handle, so its out starts afresh and the check after the list speaks
        // for this handle alone. The genuine stream and buffer go in beside the refused value.
        TestSupport::RefusedHandleCalls calls(api, entry.second, {text, size, type, number},
                                              {stream, buffer, 0x490, "x", "x", "x"});
        Expect(calls.cases, std::string(label) + ": ");
        // One look after the whole list is enough, because a handle given out by any of the calls
        // that write to out would still be standing here.
        EXPECT_EQ(calls.out, nullptr) << label;
    }
    // Nothing was closed or changed by the refused calls.
    EXPECT_EQ(NumAnnounced(), 1u);
    EXPECT_EQ(InterfaceInfoString(itf, INTERFACE_INFO_ID), InterfaceID("eth0"));
    EXPECT_EQ(ReadU32(system, 0x494), 6u);
    // The System's error event still answers, although the same event type was unregistered on the
    // device.
    EXPECT_EQ(api.EventFlush(system_event), GC_ERR_SUCCESS);
}

// Sends one list of calls through two states of the library. With the library closed, the missing
// initialisation is reported before the handle is looked at. In the new session the same values
// must match nothing, even though they were genuine in the session before.
TEST_F(ConsumerMisuseTest, AfterCloseLibEveryOldHandleIsUninitialisedAndAfterInitLibUnknown)
{
    const EVENT_HANDLE new_buffer = RegisterNewBuffer();
    // With a buffer in the engine and the acquisition running, the close has real work to do. No
    // frame is filled, so the waiting thread cannot be ended by a delivery.
    QueueAll({buffer});
    ASSERT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT), GC_ERR_SUCCESS);
    // A consumer thread waits without limit; the close must end its wait.
    auto waiter = std::async(std::launch::async, [&] {
        // Locals of the thread, not the fixture's text and size, so the two threads share no
        // memory for the answer.
        S_EVENT_NEW_BUFFER data{};
        size_t data_size = sizeof data;
        return api.EventGetData(new_buffer, &data, &data_size, GENTL_INFINITE);
    });
    ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
    // The result is fetched only once the thread has finished, so get does not block.
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Aborted while it waited, or refused when the close came first.
    const GC_ERROR waited = waiter.get();
    EXPECT_TRUE(waited == GC_ERR_ABORT || waited == GC_ERR_NOT_INITIALIZED) << waited;

    void* out = nullptr;
    // Builds the list anew for the code expected in that round. The closures refer to out,
    // new_buffer and the fixture, which outlive the list, and none of them refers to code. Closing
    // calls stand between the others without harm, as they must be refused too. EventGetData gets
    // a timeout of 0, so it would return at once even if the handle were accepted.
    const auto calls = [&](GC_ERROR code) {
        // clang-format off
        return std::vector<MisuseCase>{
            {"DSStopAcquisition", [&] { return api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT); }, code},
            {"DSQueueBuffer", [&] { return api.DSQueueBuffer(stream, buffer); }, code},
            {"DSRevokeBuffer", [&] { return api.DSRevokeBuffer(stream, buffer, &out, &out); }, code},
            {"DSClose", [&] { return api.DSClose(stream); }, code},
            {"EventGetData", [&] { return api.EventGetData(new_buffer, text, &size, 0); }, code},
            {"EventKill", [&] { return api.EventKill(new_buffer); }, code},
            {"GCUnregisterEvent", [&] { return api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER); }, code},
            {"GCReadPort(remote)", [&] { size = 4; return api.GCReadPort(remote, 0, text, &size); }, code},
            {"DevGetPort", [&] { return api.DevGetPort(device, &out); }, code},
            {"DevClose", [&] { return api.DevClose(device); }, code},
            {"IFOpenDevice", [&] { return api.IFOpenDevice(itf, "cam2", DEVICE_ACCESS_CONTROL, &out); }, code},
            {"IFClose", [&] { return api.IFClose(itf); }, code},
            {"TLOpenInterface", [&] { return api.TLOpenInterface(system, InterfaceID("eth1").c_str(), &out); },
             code},
            {"DSGetParentDev", [&] { return api.DSGetParentDev(stream, &out); }, code},
        };
        // clang-format on
    };
    Expect(calls(GC_ERR_NOT_INITIALIZED), "closed library: ", false);
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    // Nothing has been opened in this session, so the old values are now judged as handles and
    // found unknown.
    Expect(calls(GC_ERR_INVALID_HANDLE), "initialised again: ");
    // Neither round resets out, so null here covers both.
    EXPECT_EQ(out, nullptr);
    // The consumer closed neither the stream nor the device and did not stop the acquisition;
    // GCCloseLib alone has to have destroyed both objects.
    EXPECT_EQ(script.streams_alive, 0);
    EXPECT_EQ(script.devices_alive, 0);
}

// Unlike the other lists, this one is a single story. It contains successful steps, and the
// refusals between them depend on the state those steps leave, so its cases cannot be reordered or
// removed one at a time.
TEST_F(ConsumerMisuseTest, CallsInAnOddOrderAreRefusedAndTheStreamStaysUsable)
{
    const EVENT_HANDLE new_buffer = RegisterNewBuffer();
    EVENT_HANDLE remote_event = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, &remote_event), GC_ERR_SUCCESS);
    void* out = nullptr;
    // The stop has to come before the start to find nothing running. Queue and start then hand the
    // buffer to the engine, which is why queueing it again answers RESOURCE_IN_USE and revoking it
    // answers BUSY. At the end the first unregister takes the remote event away, so the second
    // finds none registered and the kill finds an unknown handle.
    Expect({
        {"stop before any start", [&] { return api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT); },
         GC_ERR_RESOURCE_IN_USE},
        {"unknown flush operation", [&] { return api.DSFlushQueue(stream, -1); }, GC_ERR_NOT_IMPLEMENTED},
        {"queue", [&] { return api.DSQueueBuffer(stream, buffer); }, GC_ERR_SUCCESS},
        {"start", [&] { return api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT); },
         GC_ERR_SUCCESS},
        {"second start", [&] { return api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, INFINITE_COUNT); },
         GC_ERR_RESOURCE_IN_USE},
        {"queue of a buffer the engine holds", [&] { return api.DSQueueBuffer(stream, buffer); },
         GC_ERR_RESOURCE_IN_USE},
        {"revoke of a buffer the engine holds", [&] { return api.DSRevokeBuffer(stream, buffer, &out, &out); },
         GC_ERR_BUSY},
        {"register of an event type no module has", [&] { return api.GCRegisterEvent(stream, -1, &out); },
         GC_ERR_NOT_IMPLEMENTED},
        {"register of a custom event type", [&] { return api.GCRegisterEvent(system, EVENT_CUSTOM_ID, &out); },
         GC_ERR_NOT_IMPLEMENTED},
        {"unregister of an event type no module has", [&] { return api.GCUnregisterEvent(device, 77); },
         GC_ERR_NOT_IMPLEMENTED},
        {"unregister", [&] { return api.GCUnregisterEvent(device, EVENT_REMOTE_DEVICE); }, GC_ERR_SUCCESS},
        // Answered "not initialised", as for any event type that is not registered.
        {"second unregister", [&] { return api.GCUnregisterEvent(device, EVENT_REMOTE_DEVICE); },
         GC_ERR_NOT_INITIALIZED},
        {"kill of the unregistered event", [&] { return api.EventKill(remote_event); }, GC_ERR_INVALID_HANDLE},
    });
    // One start for the one remote device registration and one stop for its unregister. The second
    // unregister must not stop the engine again, and starting the acquisition does not count here.
    EXPECT_EQ(script.start_event_engine_calls, 1);
    EXPECT_EQ(script.stop_event_engine_calls, 1);

    // The refusals changed nothing: the buffer is delivered, then revoked, and its memory
    // can be announced again.
    ASSERT_TRUE(Fill(7));
    // The frame lands in the buffer whose second queueing and early revoke were refused, so
    // neither refusal took it from the engine or queued it twice.
    EXPECT_EQ(Take(new_buffer, WAIT_MS), buffer);
    ASSERT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // The base address is asked for and the user pointer is not; a null for either output is
    // accepted here.
    ASSERT_EQ(api.DSRevokeBuffer(stream, buffer, &out, nullptr), GC_ERR_SUCCESS);
    EXPECT_EQ(out, buffer_memory);
    EXPECT_NE(Announce(buffer_memory, sizeof buffer_memory), nullptr);
    // The count went from 1 to 0 with the revoke and back to 1 with the new announcement of the
    // same memory.
    EXPECT_EQ(NumAnnounced(), 1u);
}

// Covers values at the very edge of their types, where unchecked arithmetic would wrap. A read of
// 4 bytes at UINT64_MAX - 1 would end at address 2 after wrapping, which looks like a small and
// valid end. The indices and commands are far outside what is offered, and the remaining arguments
// of those calls are good.
TEST_F(ConsumerMisuseTest, SizesIndicesAndCommandsBeyondWhatIsOfferedAreRefused)
{
    // Real arrays with room for one entry, so that the count of 0 is the only thing wrong with the
    // two stacked calls.
    DS_BUFFER_INFO_STACKED infos[1] = {};
    DS_BUFFER_PART_INFO_STACKED parts[1] = {};
    size_t zero = 0;
    // clang-format off
    const std::vector<MisuseCase> cases = {
        {"GCReadPort of no bytes", [&] { size = 0; return api.GCReadPort(system, 0, text, &size); },
         GC_ERR_INVALID_PARAMETER},
        {"GCReadPort of SIZE_MAX bytes", [&] { size = SIZE_MAX; return api.GCReadPort(system, 0, text, &size); },
         GC_ERR_INVALID_ADDRESS},
        {"GCReadPort at the last address", [&] { size = 4; return api.GCReadPort(system, UINT64_MAX, text, &size); },
         GC_ERR_INVALID_ADDRESS},
        {"GCReadPort wrapping the address space",
         [&] { size = 4; return api.GCReadPort(remote, UINT64_MAX - 1, text, &size); }, GC_ERR_INVALID_ADDRESS},
        {"GCWritePort of SIZE_MAX bytes", [&] { size = SIZE_MAX; return api.GCWritePort(remote, 0, text, &size); },
         GC_ERR_INVALID_ADDRESS},
        {"GCReadPortStacked of no entries without an array",
         [&] { zero = 0; return api.GCReadPortStacked(system, nullptr, &zero); }, GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferInfoStacked of no entries", [&] { return api.DSGetBufferInfoStacked(stream, buffer, infos, 0); },
         GC_ERR_INVALID_PARAMETER},
        {"DSGetBufferPartInfoStacked of no entries",
         [&] { return api.DSGetBufferPartInfoStacked(stream, buffer, parts, 0); }, GC_ERR_INVALID_PARAMETER},
        {"EventGetDataInfo of an empty event", [&] {
             // The port cases before this one left 4 or SIZE_MAX in size, so the room in text is
             // stated afresh.
             size = sizeof text;
             return api.EventGetDataInfo(system_event, text, 0, EVENT_DATA_VALUE, &type, text, &size);
         }, GC_ERR_INVALID_PARAMETER},
        {"EventGetDataInfo of SIZE_MAX bytes", [&] {
             // The index cases further down pass size without setting it, so they start from what
             // this case leaves.
             size = sizeof text;
             // The literal has two bytes, its letter and the terminator. The claimed length has to
             // be refused before anything is read on the strength of it.
             return api.EventGetDataInfo(system_event, "x", SIZE_MAX, EVENT_DATA_VALUE, &type, text, &size);
         }, GC_ERR_INVALID_PARAMETER},
        {"TLGetInterfaceID past the list", [&] { return api.TLGetInterfaceID(system, UINT32_MAX, text, &size); },
         GC_ERR_INVALID_INDEX},
        {"IFGetDeviceID past the list", [&] { return api.IFGetDeviceID(itf, UINT32_MAX, text, &size); },
         GC_ERR_INVALID_INDEX},
        {"DevGetDataStreamID past the list", [&] { return api.DevGetDataStreamID(device, UINT32_MAX, text, &size); },
         GC_ERR_INVALID_INDEX},
        {"DSGetBufferID past the list", [&] {
             BUFFER_HANDLE found = GENTL_INVALID_HANDLE;
             // One buffer is announced, so index 0 is the only one on offer.
             return api.DSGetBufferID(stream, UINT32_MAX, &found);
         }, GC_ERR_INVALID_INDEX},
        {"GCGetPortURLInfo past the URLs",
         [&] { return api.GCGetPortURLInfo(remote, UINT32_MAX, URL_INFO_URL, &type, text, &size); },
         GC_ERR_INVALID_INDEX},
        {"DSGetBufferSegmentInfo past the segments",
         [&] { return api.DSGetBufferSegmentInfo(stream, buffer, UINT32_MAX, SEGMENT_INFO_BASE, &type, text, &size); },
         GC_ERR_INVALID_INDEX},
    };
    // clang-format on
    Expect(cases);

    // Commands below and far above every known one.
    for (const int32_t cmd : {-1, INT32_MAX})
    {
        // clang-format off
        const std::vector<MisuseCase> commands = {
            {"GCGetInfo", [&] { size = sizeof text; return api.GCGetInfo(cmd, &type, text, &size); }, GC_ERR_NOT_IMPLEMENTED},
            {"TLGetInfo", [&] { size = sizeof text; return api.TLGetInfo(system, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
            {"IFGetInfo", [&] { size = sizeof text; return api.IFGetInfo(itf, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
            {"DevGetInfo", [&] { size = sizeof text; return api.DevGetInfo(device, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
            {"DSGetInfo", [&] { size = sizeof text; return api.DSGetInfo(stream, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
            {"DSGetBufferInfo",
             [&] { size = sizeof text; return api.DSGetBufferInfo(stream, buffer, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
            {"DSGetBufferSegmentInfo",
             [&] { size = sizeof text; return api.DSGetBufferSegmentInfo(stream, buffer, 0, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
            {"EventGetInfo", [&] { size = sizeof text; return api.EventGetInfo(system_event, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
            {"EventGetDataInfo", [&] {
                 size = sizeof text;
                 // Here the length of 2 matches the literal with its terminator, so the event data
                 // is in order and the command is what gets refused.
                 return api.EventGetDataInfo(system_event, "x", 2, cmd, &type, text, &size);
             }, GC_ERR_NOT_IMPLEMENTED},
            {"GCGetPortInfo(System)", [&] { size = sizeof text; return api.GCGetPortInfo(system, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
            {"GCGetPortInfo(remote)", [&] { size = sizeof text; return api.GCGetPortInfo(remote, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
            {"GCGetPortURLInfo",
             [&] { size = sizeof text; return api.GCGetPortURLInfo(system, 0, cmd, &type, text, &size); },
             GC_ERR_NOT_IMPLEMENTED},
        };
        // clang-format on
        Expect(commands, "command " + std::to_string(cmd) + ": ");
    }
}

// A stream that defines the payload size itself but does not know it yet has nothing to
// answer; the producer is asked for the size only once it knows it.
TEST_F(ConsumerMisuseTest, APayloadSizeTheStreamDefinesButDoesNotKnowIsNotAvailable)
{
    // The stream now claims the payload size for itself, while the script has not yet given it a
    // value.
    script.stream_modifies_payload = true;
    size = sizeof text;
    EXPECT_API_ERROR(api.DSGetInfo(stream, STREAM_INFO_PAYLOAD_SIZE, &type, text, &size), GC_ERR_NOT_AVAILABLE,
                     "GetStreamInfo: the payload size of this data stream is not known yet");
    size = 4;
    // The port offers the same payload size as a register of 4 bytes. Both ways must agree, first
    // that it is not available and later on the value 48.
    EXPECT_EQ(api.GCReadPort(stream, 0x10000014, text, &size), GC_ERR_NOT_AVAILABLE);
    // Once the stream knows its size, both queries answer without reopening anything, so the
    // earlier refusal was not remembered.
    script.stream_payload_size = 48;
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_PAYLOAD_SIZE), 48u);
    EXPECT_EQ(ReadU32(stream, 0x10000014), 48u);
}

} // namespace
