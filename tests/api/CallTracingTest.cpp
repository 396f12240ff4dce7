// Call tracing seen from a consumer: chosen by the tracing variable at load, written from
// log level 4 on, whole lines only when threads trace at once, and without any effect on
// what the calls answer. The variables are read only at load, so each case loads the test
// producer in a child process of its own.

#include "ChildProcess.h"
#include "GenTLApi.h"
#include "StderrCapture.h"
#include "TestProducerScript.h"
#include "TraceLines.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace GenTL;
using TestSupport::ProducerModule;
using Lines = std::vector<std::string>;

namespace
{
// Tracing depends on this variable being present when the module loads, not on its value: the
// cases below expect lines for an empty string, "1" and even "no". Leaving it unset gives none at
// any of the levels tried.
const char* const TRACING = "LYRTL_GENTL_LOGGING";
// Read at load together with TRACING, and both conditions must hold. Hexadecimal is accepted, so
// "0x4" counts as 4; with "3", or with no level at all, nothing is traced.
const char* const LEVEL = "LYRTL_LOG_LEVEL";

// Null and the empty string mean different things here: null removes the variable, while "" leaves
// it present with no text, which is enough to switch tracing on.
void SetOrUnset(const char* name, const char* value)
{
    // The last argument of setenv overwrites a value inherited from the environment, so a
    // developer's own setting cannot decide the outcome of a case.
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// Writes a pointer the way the trace does, so that expected lines can be built from the addresses
// of local variables and from handles known only at run time.
std::string P(const void* pointer)
{
    return TestSupport::TracedPointer(pointer);
}

// Sets both variables in the child before the body runs. The body must load its own
// ProducerModule, since a module loaded earlier would have read the old values. Null for either
// argument means unset.
TestSupport::ChildResult RunTraced(const char* tracing, const char* level, const std::function<void()>& body)
{
    return TestSupport::RunInChild([=] {
        SetOrUnset(TRACING, tracing);
        SetOrUnset(LEVEL, level);
        body();
    });
}

TEST(CallTracingTest, TheVariablePresentAtLoadAndLevelFourTraceEveryCall)
{
    struct Case
    {
        const char* tracing; // null: unset at load
        const char* level;
        bool traced;
    };
    const Case cases[] = {
        {"", "4", true},      {"1", "0x4", true},    {"no", "6", true},     {"", "3", false},
        {"", nullptr, false}, {nullptr, "6", false}, {nullptr, "4", false},
    };
    for (const Case& c : cases)
    {
        const TestSupport::ChildResult result = RunTraced(c.tracing, c.level, [c] {
            ProducerModule module;
            // After load the variable no longer matters.
            SetOrUnset(TRACING, c.tracing != nullptr ? nullptr : "");
            EXPECT_EQ(module->GCInitLib(), GC_ERR_SUCCESS);
            EXPECT_EQ(module->GCCloseLib(), GC_ERR_SUCCESS);
            EXPECT_EQ(module->GCCloseLib(), GC_ERR_NOT_INITIALIZED);
        });
        const std::string label = std::string(c.tracing ? c.tracing : "unset") + "/" + (c.level ? c.level : "unset");
        ASSERT_TRUE(result.exited && result.exit_code == 0) << label << "\n" << result.stderr_text;
        const Lines expected = c.traced ? Lines{"Called GCInitLib ()",  "...returned 0 [GC_ERR_SUCCESS]",
                                                "Called GCCloseLib ()", "...returned 0 [GC_ERR_SUCCESS]",
                                                "Called GCCloseLib ()", "...returned -1002 [GC_ERR_NOT_INITIALIZED]"}
                                        : Lines{};
        EXPECT_EQ(TestSupport::TraceBodies(result.stderr_text), expected) << label;
    }
}

// Lines of real calls on the test producer, outputs of success and failure included.
TEST(CallTracingTest, LinesOfCallsOnTheTestProducer)
{
    const TestSupport::ChildResult result = RunTraced("", "4", [] {
        ProducerModule module;
        const GenTLTools::GenTLApi& api = module.Api();
        TestProducer::GetScript().SetInterfaces({{"eth0", ""}});
        ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
        TestSupport::StderrCapture capture;
        TL_HANDLE system = GENTL_INVALID_HANDLE;
        ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        char vendor[64] = {};
        size_t size = sizeof vendor;
        EXPECT_EQ(api.TLGetInfo(system, TL_INFO_VENDOR, &type, vendor, &size), GC_ERR_SUCCESS);
        uint32_t major = 0;
        size_t major_size = sizeof major;
        EXPECT_EQ(api.TLGetInfo(system, TL_INFO_GENTL_VER_MAJOR, &type, &major, &major_size), GC_ERR_SUCCESS);
        bool8_t changed = 0;
        EXPECT_EQ(api.TLUpdateInterfaceList(system, &changed, 100), GC_ERR_SUCCESS);
        IF_HANDLE itf = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.TLOpenInterface(system, "LyrTL_ITF_eth0", &itf), GC_ERR_SUCCESS);
        EXPECT_EQ(api.TLOpenInterface(system, "nowhere", &itf), GC_ERR_INVALID_ID);
        // Too small for the text: the call fails and the outputs show what the caller holds.
        GC_ERROR code = 0;
        char text[256] = {};
        size_t text_size = 4;
        EXPECT_EQ(api.GCGetLastError(&code, text, &text_size), GC_ERR_BUFFER_TOO_SMALL);
        const size_t short_size = text_size;
        text_size = sizeof text;
        EXPECT_EQ(api.GCGetLastError(&code, text, &text_size), GC_ERR_SUCCESS);
        TL_HANDLE parent = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.IFGetParentTL(reinterpret_cast<IF_HANDLE>(0x10), &parent), GC_ERR_INVALID_HANDLE);
        const Lines lines = TestSupport::TraceBodies(capture.Stop());
        const std::string hs = P(system);
        const std::string hi = P(itf);
        const Lines expected = {
            "Called TLOpen (phTL=" + P(&system) + ")",
            "...returned 0 [GC_ERR_SUCCESS], *phTL=" + hs,
            "Called TLGetInfo (hTL=" + hs + ", iInfoCmd=1 [TL_INFO_VENDOR], piType=" + P(&type) +
                ", pBuffer=" + P(vendor) + ", piSize=" + P(&size) + " [64])",
            "...returned 0 [GC_ERR_SUCCESS], *piType=1 [INFO_DATATYPE_STRING], *pBuffer=Test Vendor, *piSize=12",
            "Called TLGetInfo (hTL=" + hs + ", iInfoCmd=9 [TL_INFO_GENTL_VER_MAJOR], piType=" + P(&type) +
                ", pBuffer=" + P(&major) + ", piSize=" + P(&major_size) + " [4])",
            "...returned 0 [GC_ERR_SUCCESS], *piType=6 [INFO_DATATYPE_UINT32], *pBuffer=1, *piSize=4",
            "Called TLUpdateInterfaceList (hTL=" + hs + ", pbChanged=" + P(&changed) + ", iTimeout=100)",
            "...returned 0 [GC_ERR_SUCCESS], pbChanged=true",
            "Called TLOpenInterface (hTL=" + hs + ", *sIfaceID=LyrTL_ITF_eth0, phIface=" + P(&itf) + ")",
            "...returned 0 [GC_ERR_SUCCESS], *phIface=" + hi,
            "Called TLOpenInterface (hTL=" + hs + ", *sIfaceID=nowhere, phIface=" + P(&itf) + ")",
            "...returned -1007 [GC_ERR_INVALID_ID], *phIface=" + hi,
            "Called GCGetLastError (piErrorCode=" + P(&code) + ", sErrText=" + P(text) + ", piSize=" + P(&text_size) +
                " [4])",
            "...returned -1016 [GC_ERR_BUFFER_TOO_SMALL], *piErrorCode=0 [GC_ERR_SUCCESS], *sErrText=",
            "Called GCGetLastError (piErrorCode=" + P(&code) + ", sErrText=" + P(text) + ", piSize=" + P(&text_size) +
                " [256])",
            "...returned 0 [GC_ERR_SUCCESS], *piErrorCode=-1007 [GC_ERR_INVALID_ID], *sErrText=" + std::string(text),
            "Called IFGetParentTL (hIface=0x10, phSystem=" + P(&parent) + ")",
            "...returned -1006 [GC_ERR_INVALID_HANDLE], *phSystem=0",
        };
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(short_size, 4u);
        EXPECT_NE(std::strlen(text), 0u);
        api.GCCloseLib();
    });
    EXPECT_TRUE(result.exited && result.exit_code == 0) << result.stderr_text;
}

// Each thread uses its own info command, so a line that was torn or credited to the wrong thread
// shows up as a result that does not fit its call.
TEST(CallTracingTest, TwoThreadsTracingAtOnceWriteWholeLinesInPairs)
{
    constexpr int calls_per_thread = 300;
    const TestSupport::ChildResult result = RunTraced("", "4", [] {
        ProducerModule module;
        const GenTLTools::GenTLApi& api = module.Api();
        ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
        TL_HANDLE system = GENTL_INVALID_HANDLE;
        ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
        // The buffers are local to each round, so the threads share just the function table and
        // the System handle.
        auto work = [&](TL_INFO_CMD cmd) {
            for (int i = 0; i < calls_per_thread; ++i)
            {
                INFO_DATATYPE type = 0;
                char text[128] = {};
                size_t size = sizeof text;
                EXPECT_EQ(api.TLGetInfo(system, cmd, &type, text, &size), GC_ERR_SUCCESS);
            }
        };
        std::thread first(work, TL_INFO_VENDOR);
        std::thread second(work, TL_INFO_DISPLAYNAME);
        // Both threads must be finished before the library closes, as they still use the System
        // handle.
        first.join();
        second.join();
        api.GCCloseLib();
    });
    ASSERT_TRUE(result.exited && result.exit_code == 0) << result.stderr_text.substr(0, 4000);
    // Per thread: its own calls only, each "Called" line directly followed by its result.
    std::map<std::string, Lines> by_thread;
    // Lines of different threads may alternate in the output. Grouping by thread removes that and
    // keeps each thread's own order.
    for (const TestSupport::TraceLine& line : TestSupport::ParseTraceLines(result.stderr_text))
        by_thread[line.thread].push_back(line.body);
    std::map<std::string, int> pairs;
    for (const auto& entry : by_thread)
    {
        const Lines& lines = entry.second;
        // Steps over pairs. The bound i + 1 keeps a last line without a partner from being read
        // past the end; the parity check after the loop reports it.
        for (size_t i = 0; i + 1 < lines.size(); i += 2)
        {
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (lines[i].rfind("Called TLGetInfo (", 0) != 0)
                continue; // the opening and closing calls of the main thread
            const bool vendor = lines[i].find("[TL_INFO_VENDOR]") != std::string::npos;
            // The sizes count the terminating zero: 11 + 1 = 12 for the vendor and 19 + 1 = 20 for
            // the display name.
            EXPECT_EQ(lines[i + 1], vendor ? "...returned 0 [GC_ERR_SUCCESS], *piType=1 [INFO_DATATYPE_STRING], "
                                             "*pBuffer=Test Vendor, *piSize=12"
                                           : "...returned 0 [GC_ERR_SUCCESS], *piType=1 [INFO_DATATYPE_STRING], "
                                             "*pBuffer=Test GenTL Producer, *piSize=20");
            ++pairs[vendor ? "vendor" : "display"];
        }
        EXPECT_EQ(lines.size() % 2, 0u);
    }
    // The pairs above could all be right while others were lost, so the totals must reach 300 for
    // each command.
    EXPECT_EQ(pairs["vendor"], calls_per_thread);
    EXPECT_EQ(pairs["display"], calls_per_thread);
}

// A consumer's session on the scripted device: open it, stream a few frames, misuse some
// calls, close everything. Returns the code of every call, in order.
std::vector<GC_ERROR> ScriptedSession(const GenTLTools::GenTLApi& api)
{
    // The script stands in for the hardware, so two runs meet the same interface, device and
    // frames.
    TestProducer::Script& script = TestProducer::GetScript();
    script.SetInterfaces({{"eth0", ""}});
    TestProducer::Script::Device camera;
    camera.unique = "cam1";
    camera.serial = "SN-cam1";
    script.SetDevices({camera});

    std::vector<GC_ERROR> codes;
    // Records the code and carries on whatever it is. A code's position in the list therefore
    // identifies its call, which the comparison of two runs depends on.
    auto call = [&](GC_ERROR rc) { codes.push_back(rc); };
    TL_HANDLE system = nullptr;
    IF_HANDLE itf = nullptr;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    PORT_HANDLE remote = nullptr;
    EVENT_HANDLE event = nullptr;
    char id[128] = {};
    size_t size = 0;
    uint32_t count = 0;
    bool8_t changed = 0;

    call(api.GCInitLib());
    call(api.TLOpen(&system));
    call(api.TLUpdateInterfaceList(system, &changed, 100));
    call(api.TLGetNumInterfaces(system, &count));
    // The size is both input and output, so it is set again before each ID query; otherwise the
    // previous answer's length would be taken as the room available.
    size = sizeof id;
    call(api.TLGetInterfaceID(system, 0, id, &size));
    call(api.TLOpenInterface(system, id, &itf));
    call(api.IFUpdateDeviceList(itf, &changed, 100));
    call(api.IFGetNumDevices(itf, &count));
    size = 2; // too small for the ID
    call(api.IFGetDeviceID(itf, 0, id, &size));
    size = sizeof id;
    call(api.IFGetDeviceID(itf, 0, id, &size));
    call(api.IFOpenDevice(itf, "no such device", DEVICE_ACCESS_CONTROL, &device));
    call(api.IFOpenDevice(itf, id, DEVICE_ACCESS_CONTROL, &device));
    call(api.DevGetPort(device, &remote));
    uint32_t reg = 0;
    size_t reg_size = sizeof reg;
    call(api.GCReadPort(remote, TestProducer::Script::camera_register, &reg, &reg_size));
    // The same register again, now with room for one byte. The code is recorded, not judged here.
    reg_size = 1;
    call(api.GCReadPort(remote, TestProducer::Script::camera_register, &reg, &reg_size));
    call(api.DevGetNumDataStreams(device, &count));
    size = sizeof id;
    call(api.DevGetDataStreamID(device, 0, id, &size));
    call(api.DevOpenDataStream(device, id, &stream));
    // The stream's ID is also the key by which the script finds the stream to fill.
    const std::string stream_id = id;

    constexpr size_t buffer_size = 256;
    // The stream works in this memory, so it has to stay in place until the buffers are revoked.
    // The vectors are not resized after this.
    std::vector<std::vector<uint8_t>> memory(3, std::vector<uint8_t>(buffer_size));
    std::vector<BUFFER_HANDLE> buffers(3);
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        call(api.DSAnnounceBuffer(stream, memory[i].data(), buffer_size, nullptr, &buffers[i]));
        call(api.DSQueueBuffer(stream, buffers[i]));
    }
    call(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event));
    call(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE));
    // Each round fills one frame, takes its event, queries the buffer named by the event and
    // queues that buffer again, so three buffers stay in circulation.
    for (uint64_t frame = 1; frame <= 3; ++frame)
    {
        script.WithStream(stream_id, [&](TestProducer::Script::StreamControl& control) {
            TestProducer::Script::Frame filled;
            filled.id = frame;
            control.Fill(filled);
            control.Settle(10000);
        });
        S_EVENT_NEW_BUFFER data{};
        size_t data_size = sizeof data;
        call(api.EventGetData(event, &data, &data_size, 5000));
        INFO_DATATYPE type = 0;
        uint64_t frame_id = 0;
        size_t info_size = sizeof frame_id;
        call(api.DSGetBufferInfo(stream, data.BufferHandle, BUFFER_INFO_FRAMEID, &type, &frame_id, &info_size));
        call(api.DSGetNumBufferParts(stream, data.BufferHandle, &count));
        call(api.DSQueueBuffer(stream, data.BufferHandle));
    }
    S_EVENT_NEW_BUFFER none{};
    size_t none_size = sizeof none;
    // The three events have been taken, so a wait of 0 ends at once with the timeout code, -1011.
    call(api.EventGetData(event, &none, &none_size, 0));
    call(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT));
    // The buffers were queued again in the loop, so they are taken out of the queues before being
    // revoked.
    call(api.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD));
    for (BUFFER_HANDLE buffer : buffers)
        call(api.DSRevokeBuffer(stream, buffer, nullptr, nullptr));
    // Deliberate misuse: this buffer was revoked just above.
    call(api.DSQueueBuffer(stream, buffers[0]));
    call(api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER));
    call(api.DSClose(stream));
    call(api.DevClose(device));
    // The second close of the same handle is deliberate.
    call(api.DevClose(device));
    call(api.IFClose(itf));
    call(api.TLClose(system));
    call(api.GCCloseLib());
    return codes;
}

// The codes of a session, as the child wrote them on its standard error.
std::string CodesLine(const std::vector<GC_ERROR>& codes)
{
    std::ostringstream line;
    line << "session codes:";
    // The space before each code lets a search for " -1016" match at the start of a number. A
    // session may read "session codes: 0 0 -1016".
    for (GC_ERROR rc : codes)
        line << ' ' << rc;
    return line.str();
}

// Picks the codes out of output that may also hold trace lines. The pattern ends at the line
// break; without a match the result is empty, which the caller has to tell apart from a real
// answer.
std::string SessionCodes(const std::string& stderr_text)
{
    std::smatch match;
    static const std::regex codes("session codes:[^\n]*");
    return std::regex_search(stderr_text, match, codes) ? match.str() : "";
}

TEST(CallTracingTest, ASessionAnswersTheSameTracedAndUntraced)
{
    // The codes go to standard error because the child shares no variables with the parent.
    auto session = [] {
        ProducerModule module;
        const std::vector<GC_ERROR> codes = ScriptedSession(module.Api());
        std::fprintf(stderr, "%s\n", CodesLine(codes).c_str());
    };
    const TestSupport::ChildResult plain = RunTraced(nullptr, nullptr, session);
    const TestSupport::ChildResult traced = RunTraced("", "4", session);
    ASSERT_TRUE(plain.exited && plain.exit_code == 0) << plain.stderr_text;
    ASSERT_TRUE(traced.exited && traced.exit_code == 0) << traced.stderr_text.substr(0, 4000);

    const std::string codes = SessionCodes(plain.stderr_text);
    // Two missing lines would compare equal, so the reference must exist first.
    ASSERT_FALSE(codes.empty()) << plain.stderr_text;
    EXPECT_EQ(SessionCodes(traced.stderr_text), codes);
    // The session is not trivially successful: failures are part of it.
    EXPECT_NE(codes.find(" -1016"), std::string::npos) << codes;
    // From the event query with no wait after the last frame.
    EXPECT_NE(codes.find(" -1011"), std::string::npos) << codes;

    // Every call is traced, in order, with the code the consumer got.
    std::vector<GC_ERROR> returned;
    for (const std::string& body : TestSupport::TraceBodies(traced.stderr_text))
    {
        int rc = 0;
        // sscanf yields 1 only for lines that begin with "...returned" and a number, so "Called"
        // lines are passed over.
        if (std::sscanf(body.c_str(), "...returned %d [", &rc) == 1)
            returned.push_back(rc);
    }
    // Comparing the formatted lines checks number, order and values of the traced codes in one
    // step.
    EXPECT_EQ(CodesLine(returned), codes);
    EXPECT_EQ(TestSupport::TraceBodies(plain.stderr_text), Lines{});
}
} // namespace
