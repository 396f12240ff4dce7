// How the service resolves the consumer's handles before any module is called: the class
// test of every query and close, ports reached through any module handle, and stacked
// port access with a handle the pool refuses.

#include "SystemTestSupport.h"

#include <functional>
#include <string>

namespace
{
using namespace SystemTest;

// Passes valid handles of the wrong class to the exported calls and checks that they are refused
// before a module acts on them. SetUp provides three kinds of handle for this: the System, an open
// interface and an event registered on the System. The tables pair a label with a callable, so one
// loop applies the same checks to calls with quite different signatures. Afterwards the tests use
// the same handles correctly or compare a discovery counter, which shows that the refusals had no
// side effects. The port tests add the positive side, with calls that reach the right module.
class ServiceHandleResolutionTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        Lists({"eth0"});
        itf = OpenInterface(InterfaceID("eth0"));
        // Gives the tests a handle that the pool knows but that belongs neither to a module nor to
        // a port.
        ASSERT_EQ(api.GCRegisterEvent(system, EVENT_ERROR, &event), GC_ERR_SUCCESS);
    }

    IF_HANDLE itf = GENTL_INVALID_HANDLE;
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
};

TEST_F(ServiceHandleResolutionTest, QueriesOnAHandleOfAnotherClassNeverReachAModule)
{
    // Sampled after SetUp, whose own work may have listed interfaces, so that only the calls below
    // are measured.
    const int listings = script.list_interfaces_calls;
    char text[128];
    size_t size = sizeof text;
    uint32_t number = 0;
    bool8_t changed = 0;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    void* out = nullptr;
    // The lambdas capture by reference and share the output variables. The other arguments are
    // plausible, which leaves the handle as the reason for a refusal.
    const std::pair<const char*, std::function<GC_ERROR()>> calls[] = {
        {"IFGetInfo(System)", [&] { return api.IFGetInfo(system, INTERFACE_INFO_ID, &type, text, &size); }},
        {"IFGetNumDevices(System)", [&] { return api.IFGetNumDevices(system, &number); }},
        {"IFOpenDevice(System)", [&] { return api.IFOpenDevice(system, "dev", DEVICE_ACCESS_CONTROL, &out); }},
        {"TLGetInfo(Interface)", [&] { return api.TLGetInfo(itf, TL_INFO_ID, &type, text, &size); }},
        {"TLUpdateInterfaceList(Interface)", [&] { return api.TLUpdateInterfaceList(itf, &changed, 0); }},
        {"TLOpenInterface(Interface)", [&] { return api.TLOpenInterface(itf, "LyrTL_ITF_eth1", &out); }},
        {"TLGetNumInterfaces(Event)", [&] { return api.TLGetNumInterfaces(event, &number); }},
        {"DevGetInfo(Interface)", [&] { return api.DevGetInfo(itf, DEVICE_INFO_ID, &type, text, &size); }},
        {"DevGetPort(System)", [&] { return api.DevGetPort(system, &out); }},
        {"DevGetNumDataStreams(Event)", [&] { return api.DevGetNumDataStreams(event, &number); }},
        {"EventGetInfo(Interface)", [&] { return api.EventGetInfo(itf, EVENT_EVENT_TYPE, &type, text, &size); }},
        {"GCReadPort(Event)", [&] { return api.GCReadPort(event, 0, text, &size); }},
        {"GCGetPortInfo(Event)", [&] { return api.GCGetPortInfo(event, PORT_INFO_ID, &type, text, &size); }},
        {"GCRegisterEvent(Event)", [&] { return api.GCRegisterEvent(event, EVENT_ERROR, &out); }},
        {"GCUnregisterEvent(Event)", [&] { return api.GCUnregisterEvent(event, EVENT_ERROR); }},
        {"DevOpenDataStream(Interface)", [&] { return api.DevOpenDataStream(itf, "stream", &out); }},
        {"DSGetInfo(System)", [&] { return api.DSGetInfo(system, STREAM_INFO_ID, &type, text, &size); }},
        {"DSAnnounceBuffer(System)", [&] { return api.DSAnnounceBuffer(system, text, sizeof text, nullptr, &out); }},
        {"DSAllocAndAnnounceBuffer(Interface)", [&] { return api.DSAllocAndAnnounceBuffer(itf, 64, nullptr, &out); }},
        {"DSQueueBuffer(Interface)", [&] { return api.DSQueueBuffer(itf, event); }},
        {"DSRevokeBuffer(System)", [&] { return api.DSRevokeBuffer(system, event, &out, &out); }},
        {"DSStartAcquisition(Event)", [&] { return api.DSStartAcquisition(event, ACQ_START_FLAGS_DEFAULT, 1); }},
    };
    for (const auto& [name, call] : calls)
    {
        // Cleared for each call so that a handle written by one entry is not blamed on the next.
        out = nullptr;
        EXPECT_EQ(call(), GC_ERR_INVALID_HANDLE) << name;
        // The text pins down the class check: the code alone could also come from a handle that is
        // not known at all.
        EXPECT_EQ(GetLastError(api).text, "Requested handle is of unexpected type") << name;
        EXPECT_EQ(out, nullptr) << name;
    }
    EXPECT_EQ(script.list_interfaces_calls, listings) << "no discovery ran";
}

TEST_F(ServiceHandleResolutionTest, ClosesOfAnotherClassCloseNothing)
{
    const std::pair<const char*, std::function<GC_ERROR()>> closes[] = {
        {"IFClose(System)", [&] { return api.IFClose(system); }},
        {"TLClose(Interface)", [&] { return api.TLClose(itf); }},
        {"DevClose(Interface)", [&] { return api.DevClose(itf); }},
        {"DevClose(Event)", [&] { return api.DevClose(event); }},
        {"DSClose(System)", [&] { return api.DSClose(system); }},
    };
    for (const auto& [name, close] : closes)
    {
        EXPECT_EQ(close(), GC_ERR_INVALID_HANDLE) << name;
        // Closing has its own wording, different from the text the queries get for the same
        // mistake.
        EXPECT_EQ(GetLastError(api).text, "Close/Unregister: requested handle is of unexpected type") << name;
    }
    // Each of the three handles is used once more. A refused close that had still closed its
    // target would make the matching call fail.
    EXPECT_EQ(InterfaceInfoString(itf, INTERFACE_INFO_ID), InterfaceID("eth0"));
    EXPECT_EQ(api.EventFlush(event), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadU32(system, 0x494), 6u);
}

TEST_F(ServiceHandleResolutionTest, PortCallsReachThePortOfEveryModule)
{
    // Built inside the test, because the handles exist only after SetUp has run.
    const struct
    {
        const char* name;
        PORT_HANDLE port;
        const char* module_name;
        const char* xml;
    } modules[] = {
        {"System", system, "TLSystem", "<RegisterDescription ModelName=\"TestSystem\"/>"},
        {"Interface", itf, "TLInterface", "<RegisterDescription ModelName=\"TestInterface\"/>"},
    };
    for (const auto& m : modules)
    {
        uint32_t urls = 0;
        EXPECT_EQ(api.GCGetNumPortURLs(m.port, &urls), GC_ERR_SUCCESS) << m.name;
        EXPECT_EQ(urls, 1u) << m.name;
        char text[128] = {};
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.GCGetPortInfo(m.port, PORT_INFO_MODULE, &type, text, &size), GC_ERR_SUCCESS) << m.name;
        EXPECT_STREQ(text, m.module_name);
        // The length comes from the expected text without its terminator, so the read covers
        // exactly the XML.
        EXPECT_EQ(ReadString(m.port, 0xF0000000, std::strlen(m.xml)), m.xml) << m.name;
    }
}

TEST_F(ServiceHandleResolutionTest, StackedPortAccessWithARefusedHandleReportsNoEntry)
{
    uint32_t values[2] = {};
    // Each entry names an address, a destination and a length of 4 bytes, the size of one element
    // of values.
    PORT_REGISTER_STACK_ENTRY entries[2] = {{0x490, &values[0], 4}, {0x494, &values[1], 4}};
    using Stacked = std::function<GC_ERROR(PORT_HANDLE, PORT_REGISTER_STACK_ENTRY*, size_t*)>;
    // Reading and writing take the same arguments, so both go through one function type and one
    // loop.
    const std::pair<const char*, Stacked> calls[] = {
        {"GCReadPortStacked",
         [&](PORT_HANDLE p, PORT_REGISTER_STACK_ENTRY* e, size_t* n) { return api.GCReadPortStacked(p, e, n); }},
        {"GCWritePortStacked",
         [&](PORT_HANDLE p, PORT_REGISTER_STACK_ENTRY* e, size_t* n) { return api.GCWritePortStacked(p, e, n); }},
    };
    for (const auto& [name, call] : calls)
    {
        // One handle is known but of the wrong class, the other is no handle at all. Both must be
        // answered alike.
        const PORT_HANDLE refused_ports[] = {event, nullptr};
        for (const PORT_HANDLE refused : refused_ports)
        {
            // Set to 2 for each call because the call overwrites it with the number of entries
            // done. After a refusal that is 0, so the consumer cannot take an entry as processed.
            size_t count = 2;
            EXPECT_EQ(call(refused, entries, &count), GC_ERR_INVALID_HANDLE) << name;
            EXPECT_EQ(count, 0u) << name;
            // The count pointer is missing as well, but the bad handle still decides the answer
            // and nothing is written through the null pointer.
            EXPECT_EQ(call(refused, entries, nullptr), GC_ERR_INVALID_HANDLE) << name;
        }
    }
    size_t count = 2;
    // The same entries succeed on a real port. This shows that the refusals above came from the
    // handle and not from the entries.
    ASSERT_EQ(api.GCReadPortStacked(system, entries, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[1], 6u);
}

} // namespace
