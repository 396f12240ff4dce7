// Every kind of handle a consumer holds, given to a call of every class the service looks
// handles up as: the call reaches its module exactly when the handle's object is of that
// class, and answers -1006 "Requested handle is of unexpected type" otherwise. The class
// of a pooled object is worked out once, when its handle enters the pool; a class left
// out, or one granted that the object is not, shows up as a wrong cell here.

#include "DataStreamTestSupport.h"

#include <functional>
#include <string>

namespace
{
using namespace DataStreamTest;

constexpr const char* WRONG_CLASS = "Requested handle is of unexpected type";

enum Kind
{
    SYSTEM,
    INTERFACE,
    DEVICE,
    REMOTE_DEVICE,
    DATA_STREAM,
    BUFFER,
    EVENT,
    KIND_COUNT
};
const char* const KIND_NAMES[KIND_COUNT] = {"the System",    "an interface", "a device", "a remote device",
                                            "a data stream", "a buffer",     "an event"};

class HandleClassMatrixTest : public DataStreamFixture
{
protected:
    // Any last error other than the class test's, so that a call that passes the class
    // test (and may succeed without touching the last error) is told from one refused.
    void ForgetLastRefusal()
    {
        uint32_t count = 0;
        EXPECT_EQ(api.TLGetNumInterfaces(nullptr, &count), GC_ERR_INVALID_HANDLE);
        EXPECT_NE(GetLastError(api).text, WRONG_CLASS);
    }
};

TEST_F(HandleClassMatrixTest, EachCallTakesExactlyTheHandlesOfItsClass)
{
    void* handles[KIND_COUNT] = {};
    handles[SYSTEM] = system;
    handles[INTERFACE] = itf;
    handles[DEVICE] = device;
    handles[REMOTE_DEVICE] = RemotePort(device);
    handles[DATA_STREAM] = stream;
    handles[BUFFER] = Alloc();
    handles[EVENT] = RegisterNewBuffer();
    for (void* handle : handles)
        ASSERT_NE(handle, nullptr);

    uint32_t number = 0;
    char text[256];
    size_t size = 0;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    void* out = nullptr;
    const bool MODULES[KIND_COUNT] = {true, true, true, false, true, true, false};
    const bool PORTS[KIND_COUNT] = {true, true, true, true, true, true, false};
    const bool ONLY_SYSTEM[KIND_COUNT] = {true};
    const bool ONLY_INTERFACE[KIND_COUNT] = {false, true};
    const bool ONLY_DEVICE[KIND_COUNT] = {false, false, true};
    const bool ONLY_STREAM[KIND_COUNT] = {false, false, false, false, true};
    const bool ONLY_BUFFER[KIND_COUNT] = {false, false, false, false, false, true};
    const bool ONLY_EVENT[KIND_COUNT] = {false, false, false, false, false, false, true};
    struct Call
    {
        const char* name;
        const bool* accepts;
        std::function<GC_ERROR(void*)> call;
    };
    // The revoke comes last: it takes the buffer away.
    const Call calls[] = {
        {"TLGetNumInterfaces", ONLY_SYSTEM, [&](void* h) { return api.TLGetNumInterfaces(h, &number); }},
        {"IFGetNumDevices", ONLY_INTERFACE, [&](void* h) { return api.IFGetNumDevices(h, &number); }},
        {"DevGetNumDataStreams", ONLY_DEVICE, [&](void* h) { return api.DevGetNumDataStreams(h, &number); }},
        {"DSGetInfo", ONLY_STREAM,
         [&](void* h) {
             size = sizeof text;
             return api.DSGetInfo(h, STREAM_INFO_NUM_ANNOUNCED, &type, text, &size);
         }},
        {"EventGetInfo", ONLY_EVENT,
         [&](void* h) {
             size = sizeof text;
             return api.EventGetInfo(h, EVENT_EVENT_TYPE, &type, text, &size);
         }},
        {"GCGetNumPortURLs", PORTS, [&](void* h) { return api.GCGetNumPortURLs(h, &number); }},
        {"GCGetPortInfo", PORTS,
         [&](void* h) {
             size = sizeof text;
             return api.GCGetPortInfo(h, PORT_INFO_MODULE, &type, text, &size);
         }},
        // Nothing is registered for EVENT_FEATURE_INVALIDATE: a module refuses it itself.
        {"GCUnregisterEvent", MODULES, [&](void* h) { return api.GCUnregisterEvent(h, EVENT_FEATURE_INVALIDATE); }},
        {"DSRevokeBuffer", ONLY_BUFFER, [&](void* h) { return api.DSRevokeBuffer(stream, h, &out, &out); }},
    };
    for (const Call& c : calls)
    {
        for (int kind = 0; kind < KIND_COUNT; ++kind)
        {
            ForgetLastRefusal();
            const GC_ERROR code = c.call(handles[kind]);
            const bool refused = code == GC_ERR_INVALID_HANDLE && GetLastError(api).text == WRONG_CLASS;
            EXPECT_EQ(refused, !c.accepts[kind])
                << c.name << " with the handle of " << KIND_NAMES[kind] << " answered " << code;
        }
    }
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 0u) << "the buffer was revoked";
}

} // namespace
