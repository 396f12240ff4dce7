// Events from the consumer's side on the System (and an Interface): registration and
// unregistration, the debug registers that fire the error and module events without any
// camera, and the five Event* calls on what they deliver.

#include "SystemTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace SystemTest;

// Register on the System's port. A write here puts one error event in the queue; the tests write 0
// and 1 and get an event from both, so the value does not act as a switch.
constexpr uint64_t FIRE_ERROR_EVENT = 0xE0000000;
// The module counterpart. Here the written value matters: it travels in the event and comes back
// as the last word of the raw entry.
constexpr uint64_t FIRE_MODULE_EVENT = 0xE0000080;
// Event ID carried by the module event, seen both as the second word of the raw entry and as the
// answer to EVENT_DATA_NUMID.
constexpr uint32_t TEST_EVENT_ID = 0x11111101;
// First word of a raw module entry. It counts towards the 12 bytes EventGetData returns but not
// towards the sizes EventGetInfo and EVENT_DATA_VALUE report.
constexpr uint32_t MODULE_EVENT_MAGIC = 0x717A6D6F;

class SystemEventTest : public SystemFixture
{
protected:
    // Uses EXPECT because gtest's ASSERT macros need a void function. After a failed registration
    // the test therefore goes on with whatever handle the call left behind.
    EVENT_HANDLE Register(EVENTSRC_HANDLE source, EVENT_TYPE type)
    {
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.GCRegisterEvent(source, type, &event), GC_ERR_SUCCESS) << type;
        return event;
    }

    // The oldest entry of `event`, waiting at most `timeout_ms`.
    std::vector<unsigned char> Take(EVENT_HANDLE event, GC_ERROR expected = GC_ERR_SUCCESS, uint64_t timeout_ms = 5000)
    {
        // Larger than the entries these tests expect (21 bytes of text, 12 bytes of module data).
        // The size goes in as the capacity and comes back as the number of bytes delivered.
        std::vector<unsigned char> data(2048);
        size_t size = data.size();
        EXPECT_EQ(api.EventGetData(event, data.data(), &size, timeout_ms), expected);
        // An expected failure gives an empty vector, so the zeroed 2048-byte buffer cannot be
        // mistaken for an entry.
        data.resize(expected == GC_ERR_SUCCESS ? size : 0);
        return data;
    }

    // Asks the producer to decode an entry already taken out with Take. EventGetDataInfo works on
    // the caller's copy, so the raw bytes must be passed back whole and with their true size.
    uint64_t DataNumID(EVENT_HANDLE event, const std::vector<unsigned char>& data)
    {
        uint64_t id = 0;
        size_t size = sizeof id;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.EventGetDataInfo(event, data.data(), data.size(), EVENT_DATA_NUMID, &type, &id, &size),
                  GC_ERR_SUCCESS);
        return id;
    }
};

TEST_F(SystemEventTest, TheSystemOffersErrorAndModuleEventsOnly)
{
    const EVENT_HANDLE error = Register(system, EVENT_ERROR);
    const EVENT_HANDLE module_event = Register(system, EVENT_MODULE);
    EXPECT_NE(error, module_event);
    size_t max_size = 0;
    size_t size = sizeof max_size;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(api.EventGetInfo(module_event, EVENT_INFO_DATA_SIZE_MAX, &type, &max_size, &size), GC_ERR_SUCCESS);
    // The maximum covers the event ID and the value, 4 + 4 = 8 bytes, although the raw entry in
    // the delivery test below is 12 bytes long because it also carries the leading magic word.
    EXPECT_EQ(max_size, 8u) << "4 data bytes behind the 4-byte event ID";

    // Both directions are refused with the same code but with their own text, so the text shows
    // which call answered.
    for (const EVENT_TYPE unsupported : {EVENT_NEW_BUFFER, EVENT_REMOTE_DEVICE, EVENT_FEATURE_INVALIDATE})
    {
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.GCRegisterEvent(system, unsupported, &event), GC_ERR_NOT_IMPLEMENTED) << unsupported;
        EXPECT_EQ(GetLastError(api).text, "RegisterEvent: requested event type not implemented for given module.");
        EXPECT_EQ(event, nullptr);
        EXPECT_EQ(api.GCUnregisterEvent(system, unsupported), GC_ERR_NOT_IMPLEMENTED) << unsupported;
        EXPECT_EQ(GetLastError(api).text, "UnregisterEvent: requested event type not implemented for given module.");
    }
}

TEST_F(SystemEventTest, RegisteringTwiceIsRefusedAndUnregisteringFreesTheType)
{
    const EVENT_HANDLE event = Register(system, EVENT_ERROR);
    EVENT_HANDLE second = GENTL_INVALID_HANDLE;
    // The type, not the handle, is what is in use: a source has at most one registration per event
    // type.
    EXPECT_EQ(api.GCRegisterEvent(system, EVENT_ERROR, &second), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(GetLastError(api).text, "Open/Register: requested object is already in use");
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(WriteU32(system, FIRE_ERROR_EVENT, 1), GC_ERR_SUCCESS);
    EXPECT_FALSE(Take(event).empty()) << "the first registration still works";

    ASSERT_EQ(api.GCUnregisterEvent(system, EVENT_ERROR), GC_ERR_SUCCESS);
    size_t size = 0;
    // The zero timeout does not matter here. The handle is refused before there is any queue to
    // wait on, hence not GC_ERR_TIMEOUT.
    EXPECT_EQ(api.EventGetData(event, nullptr, &size, 0), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(api.GCUnregisterEvent(system, EVENT_ERROR), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(GetLastError(api).text, "Close/Unregister: requested handle not found in the pool");
    // The handle value comes back after a new registration, so a consumer that kept the old one
    // would find it working again.
    EXPECT_EQ(Register(system, EVENT_ERROR), event) << "the module's one error event, registered again";
}

TEST_F(SystemEventTest, TheErrorEventDebugRegisterDeliversTheTestText)
{
    const EVENT_HANDLE event = Register(system, EVENT_ERROR);
    ASSERT_EQ(WriteU32(system, FIRE_ERROR_EVENT, 0), GC_ERR_SUCCESS);
    const std::vector<unsigned char> data = Take(event);
    const std::string text = "This is a test event";
    // The entry includes the terminating NUL: 20 characters plus 1 make 21 bytes, which is also
    // what lets the data be read as a C string below.
    ASSERT_EQ(data.size(), text.size() + 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(data.data()), text.c_str());

    char value[64] = {};
    size_t size = sizeof value;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(api.EventGetDataInfo(event, data.data(), data.size(), EVENT_DATA_VALUE, &type, value, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    // One side is a std::string, so this compares the characters and not the two addresses.
    EXPECT_EQ(value, text);
}

TEST_F(SystemEventTest, TheModuleEventDebugRegisterDeliversTheWrittenValue)
{
    const EVENT_HANDLE event = Register(system, EVENT_MODULE);
    const uint32_t written = 0xCAFEF00D;
    ASSERT_EQ(WriteU32(system, FIRE_MODULE_EVENT, written), GC_ERR_SUCCESS);
    const std::vector<unsigned char> data = Take(event);
    ASSERT_EQ(data.size(), 12u);
    uint32_t words[3];
    // Copied instead of cast, because a byte vector gives no right to read it through a uint32_t
    // pointer.
    std::memcpy(words, data.data(), sizeof words);
    EXPECT_EQ(words[0], MODULE_EVENT_MAGIC);
    EXPECT_EQ(words[1], TEST_EVENT_ID);
    EXPECT_EQ(words[2], written);
    EXPECT_EQ(DataNumID(event, data), TEST_EVENT_ID);

    unsigned char value[16] = {};
    size_t size = sizeof value;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(api.EventGetDataInfo(event, data.data(), data.size(), EVENT_DATA_VALUE, &type, value, &size),
              GC_ERR_SUCCESS);
    // EVENT_DATA_VALUE leaves out the magic word: 12 raw bytes minus 4 give 8, the ID in bytes 0
    // to 3 and the written value from byte 4 on.
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::memcmp(value + 4, &written, 4), 0) << "the value follows the event ID word";
}

TEST_F(SystemEventTest, NothingIsQueuedBeforeRegistrationAndFlushAndKillReachTheEvent)
{
    ASSERT_EQ(WriteU32(system, FIRE_MODULE_EVENT, 1), GC_ERR_SUCCESS) << "firing an unregistered event succeeds";
    const EVENT_HANDLE event = Register(system, EVENT_MODULE);
    // With a zero timeout Take polls. An empty queue answers GC_ERR_TIMEOUT at once, which proves
    // that the value 1 written before the registration was dropped and not kept for later.
    Take(event, GC_ERR_TIMEOUT, 0);

    ASSERT_EQ(WriteU32(system, FIRE_MODULE_EVENT, 2), GC_ERR_SUCCESS);
    ASSERT_EQ(WriteU32(system, FIRE_MODULE_EVENT, 3), GC_ERR_SUCCESS);
    // Two entries are waiting, so the single poll that follows would still find the 3 if the flush
    // removed just the oldest one.
    ASSERT_EQ(api.EventFlush(event), GC_ERR_SUCCESS);
    Take(event, GC_ERR_TIMEOUT, 0);

    // The kill comes before anyone waits. The abort must be remembered for the next EventGetData,
    // otherwise the following Take would sit out its 5000 ms and end in a timeout.
    ASSERT_EQ(api.EventKill(event), GC_ERR_SUCCESS);
    Take(event, GC_ERR_ABORT);
}

TEST_F(SystemEventTest, ClosingTheSystemUnregistersItsEvents)
{
    const EVENT_HANDLE event = Register(system, EVENT_ERROR);
    ASSERT_EQ(api.TLClose(system), GC_ERR_SUCCESS);
    size_t size = 0;
    EXPECT_EQ(api.EventGetData(event, nullptr, &size, 0), GC_ERR_INVALID_HANDLE);
    ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
    // Would fail with GC_ERR_RESOURCE_IN_USE if TLClose had left the registration in place.
    EXPECT_EQ(Register(system, EVENT_ERROR), event);
}

TEST_F(SystemEventTest, AnInterfaceOffersItsErrorEvent)
{
    Lists({"eth0"});
    // No list update is needed first, since opening by ID runs its own discovery.
    const IF_HANDLE itf = OpenInterface(InterfaceID("eth0"));
    EXPECT_NE(Register(itf, EVENT_ERROR), nullptr);
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.GCRegisterEvent(itf, EVENT_MODULE, &event), GC_ERR_NOT_IMPLEMENTED);
    ASSERT_EQ(api.IFClose(itf), GC_ERR_SUCCESS);
    // The source is checked before the registration: a closed interface is no longer a known
    // handle, so the answer is not GC_ERR_NOT_INITIALIZED as for a type that is merely
    // unregistered.
    EXPECT_EQ(api.GCUnregisterEvent(itf, EVENT_ERROR), GC_ERR_INVALID_HANDLE);
}

TEST_F(SystemEventTest, EventCallsRefuseHandlesThatAreNotEvents)
{
    const EVENT_HANDLE event = Register(system, EVENT_ERROR);
    size_t size = 0;
    // The System handle is live but of the wrong kind. The code is the same as for an unknown
    // handle, so the two cases are told apart by the error text alone.
    EXPECT_EQ(api.EventGetData(system, nullptr, &size, 0), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(GetLastError(api).text, "Requested handle is of unexpected type");
    EXPECT_EQ(api.EventFlush(system), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(api.EventKill(GENTL_INVALID_HANDLE), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(GetLastError(api).text, "Requested handle not found in the pool");
    EVENT_HANDLE nested = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.GCRegisterEvent(event, EVENT_ERROR, &nested), GC_ERR_INVALID_HANDLE) << "an event is no source";
    EXPECT_EQ(GetLastError(api).text, "Requested handle is of unexpected type");
}

} // namespace
