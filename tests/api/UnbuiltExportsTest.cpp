// Until the modules exist, every export beyond the library calls, TLOpen, TLClose and the
// get-parent calls reaches the service and answers "not implemented" with a text that
// names the function.

#include "GenTLApi.h"

#include <gtest/gtest.h>

#include <functional>

using namespace GenTL;
using TestSupport::GenTLApi;

namespace
{
// Drives a table of exports through one initialised library and checks each answer twice: the
// returned code, and the error the library recorded for it. Each entry pairs a function name with
// a lambda that calls that function on the API it is handed. The loop makes the call, fetches the
// last error straight afterwards, and looks for the entry's name at the start of the text. No
// handle is ever opened, so the library is simply closed at the end. An export that gets a real
// implementation has to leave the table, since it would stop giving this answer.
TEST(UnbuiltExportsTest, AnswerNotImplementedWithTheirName)
{
    TestSupport::ProducerModule module;
    // Has to come before the table is run: by the GenTL standard an uninitialised library answers
    // GC_ERR_NOT_INITIALIZED, which would make every entry fail for the wrong reason. The
    // assertion therefore ends the test at once.
    ASSERT_EQ(module->GCInitLib(), GC_ERR_SUCCESS);
    // std::function gives the lambdas, each of its own type, one common type to be stored under.
    // They take the API as a parameter and capture nothing, so the table does not depend on the
    // module object. Handles and pointers are passed as nullptr, and {} gives a zero value for
    // numbers and enumerations without naming their types. The string has to be spelled exactly
    // like the function called beside it, because it is compared with the library's own text at
    // run time and the compiler cannot notice a mismatch.
    const std::pair<const char*, std::function<GC_ERROR(const GenTLApi&)>> calls[] = {
        {"GCReadPort", [](const GenTLApi& api) { return api.GCReadPort(nullptr, {}, nullptr, nullptr); }},
        {"GCWritePort", [](const GenTLApi& api) { return api.GCWritePort(nullptr, {}, nullptr, nullptr); }},
        {"GCGetPortURL", [](const GenTLApi& api) { return api.GCGetPortURL(nullptr, nullptr, nullptr); }},
        {"GCGetPortInfo", [](const GenTLApi& api) { return api.GCGetPortInfo(nullptr, {}, nullptr, nullptr, nullptr); }},
        {"GCRegisterEvent", [](const GenTLApi& api) { return api.GCRegisterEvent(nullptr, {}, nullptr); }},
        {"GCUnregisterEvent", [](const GenTLApi& api) { return api.GCUnregisterEvent(nullptr, {}); }},
        {"EventGetData", [](const GenTLApi& api) { return api.EventGetData(nullptr, nullptr, nullptr, {}); }},
        {"EventGetDataInfo", [](const GenTLApi& api) { return api.EventGetDataInfo(nullptr, nullptr, {}, {}, nullptr, nullptr, nullptr); }},
        {"EventGetInfo", [](const GenTLApi& api) { return api.EventGetInfo(nullptr, {}, nullptr, nullptr, nullptr); }},
        {"EventFlush", [](const GenTLApi& api) { return api.EventFlush(nullptr); }},
        {"EventKill", [](const GenTLApi& api) { return api.EventKill(nullptr); }},
        {"TLGetInfo", [](const GenTLApi& api) { return api.TLGetInfo(nullptr, {}, nullptr, nullptr, nullptr); }},
        {"TLGetNumInterfaces", [](const GenTLApi& api) { return api.TLGetNumInterfaces(nullptr, nullptr); }},
        {"TLGetInterfaceID", [](const GenTLApi& api) { return api.TLGetInterfaceID(nullptr, {}, nullptr, nullptr); }},
        {"TLGetInterfaceInfo", [](const GenTLApi& api) { return api.TLGetInterfaceInfo(nullptr, nullptr, {}, nullptr, nullptr, nullptr); }},
        {"TLOpenInterface", [](const GenTLApi& api) { return api.TLOpenInterface(nullptr, nullptr, nullptr); }},
        {"TLUpdateInterfaceList", [](const GenTLApi& api) { return api.TLUpdateInterfaceList(nullptr, nullptr, {}); }},
        {"IFClose", [](const GenTLApi& api) { return api.IFClose(nullptr); }},
        {"IFGetInfo", [](const GenTLApi& api) { return api.IFGetInfo(nullptr, {}, nullptr, nullptr, nullptr); }},
        {"IFGetNumDevices", [](const GenTLApi& api) { return api.IFGetNumDevices(nullptr, nullptr); }},
        {"IFGetDeviceID", [](const GenTLApi& api) { return api.IFGetDeviceID(nullptr, {}, nullptr, nullptr); }},
        {"IFUpdateDeviceList", [](const GenTLApi& api) { return api.IFUpdateDeviceList(nullptr, nullptr, {}); }},
        {"IFGetDeviceInfo", [](const GenTLApi& api) { return api.IFGetDeviceInfo(nullptr, nullptr, {}, nullptr, nullptr, nullptr); }},
        {"IFOpenDevice", [](const GenTLApi& api) { return api.IFOpenDevice(nullptr, nullptr, {}, nullptr); }},
        {"DevGetPort", [](const GenTLApi& api) { return api.DevGetPort(nullptr, nullptr); }},
        {"DevGetNumDataStreams", [](const GenTLApi& api) { return api.DevGetNumDataStreams(nullptr, nullptr); }},
        {"DevGetDataStreamID", [](const GenTLApi& api) { return api.DevGetDataStreamID(nullptr, {}, nullptr, nullptr); }},
        {"DevOpenDataStream", [](const GenTLApi& api) { return api.DevOpenDataStream(nullptr, nullptr, nullptr); }},
        {"DevGetInfo", [](const GenTLApi& api) { return api.DevGetInfo(nullptr, {}, nullptr, nullptr, nullptr); }},
        {"DevClose", [](const GenTLApi& api) { return api.DevClose(nullptr); }},
        {"DSAnnounceBuffer", [](const GenTLApi& api) { return api.DSAnnounceBuffer(nullptr, nullptr, {}, nullptr, nullptr); }},
        {"DSAllocAndAnnounceBuffer", [](const GenTLApi& api) { return api.DSAllocAndAnnounceBuffer(nullptr, {}, nullptr, nullptr); }},
        {"DSFlushQueue", [](const GenTLApi& api) { return api.DSFlushQueue(nullptr, {}); }},
        {"DSStartAcquisition", [](const GenTLApi& api) { return api.DSStartAcquisition(nullptr, {}, {}); }},
        {"DSStopAcquisition", [](const GenTLApi& api) { return api.DSStopAcquisition(nullptr, {}); }},
        {"DSGetInfo", [](const GenTLApi& api) { return api.DSGetInfo(nullptr, {}, nullptr, nullptr, nullptr); }},
        {"DSGetBufferID", [](const GenTLApi& api) { return api.DSGetBufferID(nullptr, {}, nullptr); }},
        {"DSClose", [](const GenTLApi& api) { return api.DSClose(nullptr); }},
        {"DSRevokeBuffer", [](const GenTLApi& api) { return api.DSRevokeBuffer(nullptr, nullptr, nullptr, nullptr); }},
        {"DSQueueBuffer", [](const GenTLApi& api) { return api.DSQueueBuffer(nullptr, nullptr); }},
        {"DSGetBufferInfo", [](const GenTLApi& api) { return api.DSGetBufferInfo(nullptr, nullptr, {}, nullptr, nullptr, nullptr); }},
        {"GCGetNumPortURLs", [](const GenTLApi& api) { return api.GCGetNumPortURLs(nullptr, nullptr); }},
        {"GCGetPortURLInfo", [](const GenTLApi& api) { return api.GCGetPortURLInfo(nullptr, {}, {}, nullptr, nullptr, nullptr); }},
        {"GCReadPortStacked", [](const GenTLApi& api) { return api.GCReadPortStacked(nullptr, nullptr, nullptr); }},
        {"GCWritePortStacked", [](const GenTLApi& api) { return api.GCWritePortStacked(nullptr, nullptr, nullptr); }},
        {"DSGetBufferChunkData", [](const GenTLApi& api) { return api.DSGetBufferChunkData(nullptr, nullptr, nullptr, nullptr); }},
        {"DSGetNumBufferParts", [](const GenTLApi& api) { return api.DSGetNumBufferParts(nullptr, nullptr, nullptr); }},
        {"DSGetBufferPartInfo", [](const GenTLApi& api) { return api.DSGetBufferPartInfo(nullptr, nullptr, {}, {}, nullptr, nullptr, nullptr); }},
        {"DSAnnounceCompositeBuffer", [](const GenTLApi& api) { return api.DSAnnounceCompositeBuffer(nullptr, {}, nullptr, nullptr, nullptr, nullptr); }},
        {"DSGetBufferInfoStacked", [](const GenTLApi& api) { return api.DSGetBufferInfoStacked(nullptr, nullptr, nullptr, {}); }},
        {"DSGetBufferPartInfoStacked", [](const GenTLApi& api) { return api.DSGetBufferPartInfoStacked(nullptr, nullptr, nullptr, {}); }},
        {"DSGetNumFlows", [](const GenTLApi& api) { return api.DSGetNumFlows(nullptr, nullptr); }},
        {"DSGetFlowInfo", [](const GenTLApi& api) { return api.DSGetFlowInfo(nullptr, {}, {}, nullptr, nullptr, nullptr); }},
        {"DSGetNumBufferSegments", [](const GenTLApi& api) { return api.DSGetNumBufferSegments(nullptr, nullptr, nullptr); }},
        {"DSGetBufferSegmentInfo", [](const GenTLApi& api) { return api.DSGetBufferSegmentInfo(nullptr, nullptr, {}, {}, nullptr, nullptr, nullptr); }},
    };
    // The checks in the loop are expectations, not assertions, so one export with a wrong answer
    // does not hide the ones after it; the name streamed into the first two tells which entry
    // failed.
    for (const auto& [name, call] : calls)
    {
        // The arguments are null throughout, yet the expected answer is "not implemented" and not
        // a complaint about a handle or a pointer. An export that checked its arguments first
        // would fail here.
        EXPECT_EQ(call(module.Api()), GC_ERR_NOT_IMPLEMENTED) << name;
        // Fetched before any other export is called, because the next failing call replaces the
        // recorded error.
        const TestSupport::LastError error = TestSupport::GetLastError(module.Api());
        // From the second entry on, this code could also be a leftover of the entry before, as
        // both record the same one. The name in the text, checked next, is what ties the error to
        // this call.
        EXPECT_EQ(error.code, GC_ERR_NOT_IMPLEMENTED) << name;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the text begins with the name; otherwise the result is npos. The colon and space
        // belong to the prefix so that a longer name cannot pass for a shorter one: a text
        // starting with "GCReadPortStacked: " does not satisfy the entry "GCReadPort".
        EXPECT_EQ(error.text.rfind(std::string(name) + ": ", 0), 0u) << error.text;
    }
    // The refused calls must leave the library in a state in which it still closes normally.
    EXPECT_EQ(module->GCCloseLib(), GC_ERR_SUCCESS);
}
} // namespace
