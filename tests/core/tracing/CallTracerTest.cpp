// The call tracer around a scripted service: what it writes for each kind of argument and
// output, that it passes every call on unchanged and returns its result unchanged, that it
// reads the caller's buffers only within the sizes declared before the call, and that it
// reads nothing at all when tracing is off.

#include "GenTLSrvLogged.h"
#include "GenTLSrvLoggedNames.h"
#include "Logger.h"
#include "MockGenTLSrv.h"
#include "StderrCapture.h"
#include "TraceLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;
using CoreTest::MockGenTLSrv;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;
using Lines = std::vector<std::string>;

namespace
{
// Made-up handle values. The mock never follows them, and since they differ, two swapped handles
// show up in the trace as 0x561 and 0x5a8 in the wrong places.
void* const H1 = reinterpret_cast<void*>(0x561);
void* const H2 = reinterpret_cast<void*>(0x5a8);

// Formats an address the way the trace is expected to show it, so that expected lines can contain
// the addresses of local variables, which change from run to run.
std::string P(const void* pointer)
{
    return TestSupport::TracedPointer(pointer);
}

// Consumer memory of exactly `size` bytes: a read past it is an ASan report.
std::unique_ptr<uint8_t[]> Heap(size_t size, uint8_t fill = 0)
{
    // A request for 0 bytes still gets one byte, so the caller has a real, non-null pointer.
    std::unique_ptr<uint8_t[]> memory(new uint8_t[size == 0 ? 1 : size]);
    std::memset(memory.get(), fill, size == 0 ? 1 : size);
    return memory;
}

// Puts the tracer in front of a mock service and captures what it writes to standard error. A test
// arms the mock, calls through the tracer and then compares the lines from Trace. The level is
// raised before each test and set to 0 after it, so a test that changes the level itself does not
// affect the next one.
class CallTracerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogLevel(TLLOG_INFO);
        capture = std::make_unique<TestSupport::StderrCapture>();
    }
    void TearDown() override { SetLogLevel(0); }

    // The trace written since the last look, line bodies without their headers.
    Lines Trace()
    {
        // Stopping ends the current capture and a new one starts at once, so each look returns
        // just the lines written since the previous one. A test can therefore check call by call,
        // or let several calls pile up and index into the result.
        const std::string text = capture->Stop();
        capture = std::make_unique<TestSupport::StderrCapture>();
        return TestSupport::TraceBodies(text);
    }

    // A call without an expectation returns the default value 0, which is GC_ERR_SUCCESS, and
    // raises no warning. Tests that care only about the trace rely on that.
    NiceMock<MockGenTLSrv> service;
    // Declared after the service because it takes the service's address: members are built in this
    // order and destroyed in reverse, so the tracer never outlives its target.
    GenTLSrvLogged tracer{&service};
    std::unique_ptr<TestSupport::StderrCapture> capture;
};

// Stands for whatever pointer type a parameter has.
struct AnyPointer
{
    // The templated conversion lets one value be passed for a handle, a char*, a size_t* or any
    // other object pointer. The compiler picks T from the parameter, so the same `p` fits all the
    // signatures in the table below.
    void* p;
    template <class T>
    operator T*() const
    {
        return static_cast<T*>(p);
    }
};

// One row per operation. `expect` arms the mock for a single call with any arguments and a chosen
// result, and `call` makes that call through the GenTLSrv interface, so the same row can drive the
// tracer or any other implementation.
struct Operation
{
    const char* name;
    std::function<void(MockGenTLSrv&, GC_ERROR)> expect;
    std::function<GC_ERROR(GenTLSrv&, AnyPointer)> call;
};

// Every operation, called with every pointer argument `p` and every number 0.
// clang-format off
#define OPERATION(name_, ...)                                                                     \
    Operation                                                                                     \
    {                                                                                             \
        #name_, [](MockGenTLSrv& m, GC_ERROR rc) { EXPECT_CALL(m, name_).WillOnce(Return(rc)); }, \
            [](GenTLSrv& s, AnyPointer p) { return s.name_(__VA_ARGS__); }                        \
    }
// clang-format on

const std::vector<Operation>& AllOperations()
{
    // Built on first use and then shared by the tests. The order is significant: the full-line
    // table is compared with this one slot by slot, so a new operation has to go to the same
    // position in both.
    static const std::vector<Operation> operations = {
        OPERATION(GCGetInfo, 0, p, p, p),
        OPERATION(GCGetLastError, p, p, p),
        OPERATION(GCInitLib),
        OPERATION(GCCloseLib),
        OPERATION(GCReadPort, p, 0, p, p),
        OPERATION(GCWritePort, p, 0, p, p),
        OPERATION(GCGetPortURL, p, p, p),
        OPERATION(GCGetPortInfo, p, 0, p, p, p),
        OPERATION(GCRegisterEvent, p, 0, p),
        OPERATION(GCUnregisterEvent, p, 0),
        OPERATION(EventGetData, p, p, p, 0),
        OPERATION(EventGetDataInfo, p, p, 0, 0, p, p, p),
        OPERATION(EventGetInfo, p, 0, p, p, p),
        OPERATION(EventFlush, p),
        OPERATION(EventKill, p),
        OPERATION(TLOpen, p),
        OPERATION(TLClose, p),
        OPERATION(TLGetInfo, p, 0, p, p, p),
        OPERATION(TLGetNumInterfaces, p, p),
        OPERATION(TLGetInterfaceID, p, 0, p, p),
        OPERATION(TLGetInterfaceInfo, p, p, 0, p, p, p),
        OPERATION(TLOpenInterface, p, p, p),
        OPERATION(TLUpdateInterfaceList, p, p, 0),
        OPERATION(IFClose, p),
        OPERATION(IFGetInfo, p, 0, p, p, p),
        OPERATION(IFGetNumDevices, p, p),
        OPERATION(IFGetDeviceID, p, 0, p, p),
        OPERATION(IFUpdateDeviceList, p, p, 0),
        OPERATION(IFGetDeviceInfo, p, p, 0, p, p, p),
        OPERATION(IFOpenDevice, p, p, 0, p),
        OPERATION(DevGetPort, p, p),
        OPERATION(DevGetNumDataStreams, p, p),
        OPERATION(DevGetDataStreamID, p, 0, p, p),
        OPERATION(DevOpenDataStream, p, p, p),
        OPERATION(DevGetInfo, p, 0, p, p, p),
        OPERATION(DevClose, p),
        OPERATION(DSAnnounceBuffer, p, p, 0, p, p),
        OPERATION(DSAllocAndAnnounceBuffer, p, 0, p, p),
        OPERATION(DSFlushQueue, p, 0),
        OPERATION(DSStartAcquisition, p, 0, 0),
        OPERATION(DSStopAcquisition, p, 0),
        OPERATION(DSGetInfo, p, 0, p, p, p),
        OPERATION(DSGetBufferID, p, 0, p),
        OPERATION(DSClose, p),
        OPERATION(DSRevokeBuffer, p, p, p, p),
        OPERATION(DSQueueBuffer, p, p),
        OPERATION(DSGetBufferInfo, p, p, 0, p, p, p),
        OPERATION(GCGetNumPortURLs, p, p),
        OPERATION(GCGetPortURLInfo, p, 0, 0, p, p, p),
        OPERATION(GCReadPortStacked, p, p, p),
        OPERATION(GCWritePortStacked, p, p, p),
        OPERATION(DSGetBufferChunkData, p, p, p, p),
        OPERATION(IFGetParentTL, p, p),
        OPERATION(DevGetParentIF, p, p),
        OPERATION(DSGetParentDev, p, p),
        OPERATION(DSGetNumBufferParts, p, p, p),
        OPERATION(DSGetBufferPartInfo, p, p, 0, 0, p, p, p),
        OPERATION(DSAnnounceCompositeBuffer, p, 0, p, p, p, p),
        OPERATION(DSGetBufferInfoStacked, p, p, p, 0),
        OPERATION(DSGetBufferPartInfoStacked, p, p, p, 0),
        OPERATION(DSGetNumFlows, p, p),
        OPERATION(DSGetFlowInfo, p, 0, 0, p, p, p),
        OPERATION(DSGetNumBufferSegments, p, p, p),
        OPERATION(DSGetBufferSegmentInfo, p, p, 0, 0, p, p, p),
    };
    return operations;
}

// Checks the frame that all traces share: a "Called" line with the operation's name and a closing
// bracket, then a "...returned" line with the code and its name. The items between the brackets
// are left to the full-line test.
TEST_F(CallTracerTest, EveryOperationWritesItsTwoLinesAndReturnsTheServiceResult)
{
    // Guards against an operation that is dropped from the table, which the loop below could not
    // notice.
    ASSERT_EQ(AllOperations().size(), 64u);
    // The result changes from one operation to the next, so a tracer that returned a fixed or an
    // earlier code would be caught.
    GC_ERROR rc = -1001;
    for (const Operation& op : AllOperations())
    {
        SCOPED_TRACE(op.name);
        op.expect(service, rc);
        // Every pointer null: each kind shows "0" or "{ null }" and reads nothing.
        EXPECT_EQ(op.call(tracer, AnyPointer{nullptr}), rc);
        const Lines lines = Trace();
        ASSERT_EQ(lines.size(), 2u);
        // rfind with position 0 can only match at the start of the string, which makes it a prefix
        // test.
        EXPECT_EQ(lines[0].rfind(std::string("Called ") + op.name + " (", 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].back(), ')') << lines[0];
        const std::string returned = "...returned " + std::to_string(rc) + " [" + RetValToStr(rc) + "]";
        EXPECT_EQ(lines[1].substr(0, returned.size()), returned) << lines[1];
        // After the code the line must either end or go on with ", " and the outputs. The length
        // is compared first, so the second test is reached only when more text may follow.
        EXPECT_TRUE(lines[1].size() == returned.size() || lines[1].compare(returned.size(), 2, ", ") == 0) << lines[1];
        // Steps through -1001 down to -1023 and then starts again: the 23rd operation gets -1023
        // and the 24th gets -1001.
        rc = rc == -1023 ? -1001 : rc - 1;
    }
}

// A consumer's variables for the full-line table: each holds a value of its own, so that
// every kind of item shows what only it would show, and a swapped or relabelled item fails.
struct ConsumerVariables
{
    // The type tag says how `value` is to be shown: as UINT32, the four bytes 07 00 00 00 appear
    // as the number 7 instead of a byte dump.
    INFO_DATATYPE type = INFO_DATATYPE_UINT32;
    uint32_t value = 7; // a get-info answer, the bytes of a port or an event
    // One variable serves as the size of both buffers. For `text` it leaves out the terminator, so
    // "cam1" has to be shown from its four declared characters alone.
    size_t size = 4;    // declares `value`, and the first four characters of `text`
    char text[5] = "cam1";
    GC_ERROR code = GC_ERR_IO;
    void* handle = reinterpret_cast<void*>(0x7e0); // what an open or a revoke handed back
    void* user = reinterpret_cast<void*>(0x9c0);
    bool8_t changed = 1;
    uint32_t number = 3;
    // The stacked and chunk calls count records, not bytes, so they need a variable apart from
    // `size`. With 1 the whole record may be read.
    size_t count = 1; // records of the stacked and chunk arrays
    // The address is the first member, so a dump of the record begins with 0x1000 in little-endian
    // order: 00 10 00 00 00 00 00 00. The chunk below starts with 2a for the same reason.
    PORT_REGISTER_STACK_ENTRY entry{0x1000, nullptr, 0};
    SINGLE_CHUNK_DATA chunk{0x2a, 0, 0};
    // The first member is the info command, 16 for BUFFER_INFO_FRAMEID, which is why the expected
    // dump starts with 10. The part record starts with its part index 2 and so with 02.
    DS_BUFFER_INFO_STACKED info_stacked{BUFFER_INFO_FRAMEID, 0, nullptr, 0, 0};
    DS_BUFFER_PART_INFO_STACKED part_stacked{2, 0, 0, 0, nullptr, 0};
    // Segment address and size are shown as raw bytes, not as a pointer and a number: 0x7a0
    // becomes a0 07 00 00 00 00 00 00, and 16 becomes 10 00 00 00 00 00 00 00.
    void* segment = reinterpret_cast<void*>(0x7a0);
    size_t segment_size = 16;
};

// Pairs a call with the exact text expected inside the brackets of its first line and after the
// code on its second. An empty `outputs` means that the second line ends after the code.
struct TracedCall
{
    const char* name;
    std::function<GC_ERROR(GenTLSrv&, ConsumerVariables&)> call;
    // Items of the first and outputs of the second line, a variable's address written as
    // &name of the variable.
    const char* items;
    const char* outputs;
};

// Shared by the get-info calls, which all hand back a type, a buffer and a size. It follows from
// the defaults of ConsumerVariables: type 6, value 7 and size 4, so changing one of those defaults
// means changing this text.
const char* const INFO_OUTPUTS = "*piType=6 [INFO_DATATYPE_UINT32], *pBuffer=7, *piSize=4";

// The 64 operations in slot order with every argument a value of its own: the labels,
// the order of the items, the kind of each value and the name function of each
// enumeration are those of the GenTL parameter names and the tracer's documented table.
const std::vector<TracedCall>& TracedCalls()
{
    using S = GenTLSrv;
    using C = ConsumerVariables;
    // clang-format off
    static const std::vector<TracedCall> calls = {
        {"GCGetInfo", [](S& s, C& c) { return s.GCGetInfo(TL_INFO_VERSION, &c.type, &c.value, &c.size); },
         "iInfoCmd=3 [TL_INFO_VERSION], piType=&type, pBuffer=&value, piSize=&size [4]", INFO_OUTPUTS},
        {"GCGetLastError", [](S& s, C& c) { return s.GCGetLastError(&c.code, c.text, &c.size); },
         "piErrorCode=&code, sErrText=&text, piSize=&size [4]", "*piErrorCode=-1010 [GC_ERR_IO], *sErrText=cam1"},
        {"GCInitLib", [](S& s, C&) { return s.GCInitLib(); }, "", ""},
        {"GCCloseLib", [](S& s, C&) { return s.GCCloseLib(); }, "", ""},
        {"GCReadPort", [](S& s, C& c) { return s.GCReadPort(H1, 0x1000, &c.value, &c.size); },
         "hPort=0x561, iAddress=0x1000, pBuffer=&value, piSize=&size [4]",
         "*pBuffer={ 07 00 00 00 } [7U, 7S], *piSize=4"},
        {"GCWritePort", [](S& s, C& c) { return s.GCWritePort(H1, 0xabc0, &c.value, &c.size); },
         "hPort=0x561, iAddress=0xabc0, *pBuffer={ 07 00 00 00 } [7U, 7S], piSize=&size [4]", "*piSize=4"},
        {"GCGetPortURL", [](S& s, C& c) { return s.GCGetPortURL(H1, c.text, &c.size); },
         "hPort=0x561, sURL=&text, piSize=&size [4]", "*sURL=cam1"},
        {"GCGetPortInfo", [](S& s, C& c) { return s.GCGetPortInfo(H1, PORT_INFO_MODULE, &c.type, &c.value, &c.size); },
         "hPort=0x561, iInfoCmd=4 [PORT_INFO_MODULE], piType=&type, pBuffer=&value, piSize=&size [4]",
         INFO_OUTPUTS},
        {"GCRegisterEvent", [](S& s, C& c) { return s.GCRegisterEvent(H1, EVENT_NEW_BUFFER, &c.handle); },
         "hEventSrc=0x561, iEventID=1 [EVENT_NEW_BUFFER], phEvent=&handle", "*phEvent=0x7e0"},
        {"GCUnregisterEvent", [](S& s, C&) { return s.GCUnregisterEvent(H1, EVENT_MODULE); },
         "hEventSrc=0x561, iEventID=5 [EVENT_MODULE]", ""},
        {"EventGetData", [](S& s, C& c) { return s.EventGetData(H1, &c.value, &c.size, 250); },
         "hEvent=0x561, pBuffer=&value, piSize=&size [4], iTimeout=250", "*pBuffer={ 07 00 00 00 }, *piSize=4"},
        {"EventGetDataInfo",
         [](S& s, C& c) {
             // The input buffer and the answer are two different variables, 3 and 7, so the trace
             // cannot show one in place of the other. The input goes by its own size, the 4 shown
             // as iInSize.
             return s.EventGetDataInfo(H1, &c.number, sizeof c.number, EVENT_DATA_VALUE, &c.type, &c.value, &c.size);
         },
         "hEvent=0x561, *pInBuffer={ 03 00 00 00 }, iInSize=4, iInfoCmd=1 [EVENT_DATA_VALUE], piType=&type, "
         "pBuffer=&value, piSize=&size [4]",
         INFO_OUTPUTS},
        {"EventGetInfo", [](S& s, C& c) { return s.EventGetInfo(H1, EVENT_NUM_FIRED, &c.type, &c.value, &c.size); },
         "hEvent=0x561, iInfoCmd=2 [EVENT_NUM_FIRED], piType=&type, pBuffer=&value, piSize=&size [4]",
         INFO_OUTPUTS},
        {"EventFlush", [](S& s, C&) { return s.EventFlush(H1); }, "hEvent=0x561", ""},
        {"EventKill", [](S& s, C&) { return s.EventKill(H1); }, "hEvent=0x561", ""},
        {"TLOpen", [](S& s, C& c) { return s.TLOpen(&c.handle); }, "phTL=&handle", "*phTL=0x7e0"},
        {"TLClose", [](S& s, C&) { return s.TLClose(H1); }, "hTL=0x561", ""},
        {"TLGetInfo", [](S& s, C& c) { return s.TLGetInfo(H1, TL_INFO_MODEL, &c.type, &c.value, &c.size); },
         "hTL=0x561, iInfoCmd=2 [TL_INFO_MODEL], piType=&type, pBuffer=&value, piSize=&size [4]", INFO_OUTPUTS},
        {"TLGetNumInterfaces", [](S& s, C& c) { return s.TLGetNumInterfaces(H1, &c.number); },
         "hTL=0x561, piNumIfaces=&number", "*piNumIfaces=3"},
        {"TLGetInterfaceID", [](S& s, C& c) { return s.TLGetInterfaceID(H1, 2, c.text, &c.size); },
         "hTL=0x561, iIndex=2, sInterfaceID=&text, piSize=&size [4]", "*sInterfaceID=cam1, *piSize=4"},
        {"TLGetInterfaceInfo",
         [](S& s, C& c) {
             // The interface ID is passed here, but the expected items go from hTL straight to
             // iInfoCmd. That is intended: the tracer shows this ID in TLOpenInterface but not in
             // this call.
             return s.TLGetInterfaceInfo(H1, c.text, INTERFACE_INFO_DISPLAYNAME, &c.type, &c.value, &c.size);
         },
         "hTL=0x561, iInfoCmd=1 [INTERFACE_INFO_DISPLAYNAME], piType=&type, pBuffer=&value, piSize=&size [4]",
         INFO_OUTPUTS},
        {"TLOpenInterface", [](S& s, C& c) { return s.TLOpenInterface(H1, c.text, &c.handle); },
         "hTL=0x561, *sIfaceID=cam1, phIface=&handle", "*phIface=0x7e0"},
        {"TLUpdateInterfaceList", [](S& s, C& c) { return s.TLUpdateInterfaceList(H1, &c.changed, 250); },
         "hTL=0x561, pbChanged=&changed, iTimeout=250", "pbChanged=true"},
        {"IFClose", [](S& s, C&) { return s.IFClose(H1); }, "hIface=0x561", ""},
        {"IFGetInfo", [](S& s, C& c) { return s.IFGetInfo(H1, INTERFACE_INFO_TLTYPE, &c.type, &c.value, &c.size); },
         "hIface=0x561, iInfoCmd=2 [INTERFACE_INFO_TLTYPE], piType=&type, pBuffer=&value, piSize=&size [4]",
         INFO_OUTPUTS},
        {"IFGetNumDevices", [](S& s, C& c) { return s.IFGetNumDevices(H1, &c.number); },
         "hIface=0x561, piNumDevices=&number", "*piNumDevices=3"},
        {"IFGetDeviceID", [](S& s, C& c) { return s.IFGetDeviceID(H1, 2, c.text, &c.size); },
         "hIface=0x561, iIndex=2, sIDeviceID=&text, piSize=&size [4]", "*sIDeviceID=cam1, *piSize=4"},
        {"IFUpdateDeviceList", [](S& s, C& c) { return s.IFUpdateDeviceList(H1, &c.changed, 250); },
         "hIface=0x561, pbChanged=&changed, iTimeout=250", "pbChanged=true"},
        {"IFGetDeviceInfo",
         [](S& s, C& c) {
             // As with the interface info call, the device ID is passed on and does not appear
             // among the expected items, while IFOpenDevice shows it.
             return s.IFGetDeviceInfo(H1, c.text, DEVICE_INFO_SERIAL_NUMBER, &c.type, &c.value, &c.size);
         },
         "hIface=0x561, iInfoCmd=7 [DEVICE_INFO_SERIAL_NUMBER], piType=&type, pBuffer=&value, piSize=&size [4]",
         INFO_OUTPUTS},
        {"IFOpenDevice", [](S& s, C& c) { return s.IFOpenDevice(H1, c.text, DEVICE_ACCESS_CONTROL, &c.handle); },
         "hIface=0x561, *sDeviceID=cam1, iOpenFlag=3 [DEVICE_ACCESS_CONTROL], phDevice=&handle", "*phDevice=0x7e0"},
        {"DevGetPort", [](S& s, C& c) { return s.DevGetPort(H1, &c.handle); }, "hDevice=0x561, phRemoteDevice=&handle",
         "*phRemoteDevice=0x7e0"},
        {"DevGetNumDataStreams", [](S& s, C& c) { return s.DevGetNumDataStreams(H1, &c.number); },
         "hDevice=0x561, piNumDataStreams=&number", "*piNumDataStreams=3"},
        {"DevGetDataStreamID", [](S& s, C& c) { return s.DevGetDataStreamID(H1, 2, c.text, &c.size); },
         "hDevice=0x561, iIndex=2, sDataStreamID=&text, piSize=&size [4]", "*sDataStreamID=cam1, *piSize=4"},
        {"DevOpenDataStream", [](S& s, C& c) { return s.DevOpenDataStream(H1, c.text, &c.handle); },
         "hDevice=0x561, *sDataStreamID=cam1, phDataStream=&handle", "*phDataStream=0x7e0"},
        {"DevGetInfo", [](S& s, C& c) { return s.DevGetInfo(H1, DEVICE_INFO_VERSION, &c.type, &c.value, &c.size); },
         "hDevice=0x561, iInfoCmd=8 [DEVICE_INFO_VERSION], piType=&type, pBuffer=&value, piSize=&size [4]",
         INFO_OUTPUTS},
        {"DevClose", [](S& s, C&) { return s.DevClose(H1); }, "hDevice=0x561", ""},
        {"DSAnnounceBuffer", [](S& s, C& c) { return s.DSAnnounceBuffer(H1, &c.value, 64, c.user, &c.handle); },
         "hDataStream=0x561, pBuffer=&value, iSize=64, pPrivate=0x9c0, phBuffer=&handle", "*phBuffer=0x7e0"},
        {"DSAllocAndAnnounceBuffer", [](S& s, C& c) { return s.DSAllocAndAnnounceBuffer(H1, 64, c.user, &c.handle); },
         "hDataStream=0x561, iSize=64, pPrivate=0x9c0, phBuffer=&handle", "*phBuffer=0x7e0"},
        {"DSFlushQueue", [](S& s, C&) { return s.DSFlushQueue(H1, ACQ_QUEUE_ALL_DISCARD); },
         "hDataStream=0x561, iOperation=4 [ACQ_QUEUE_ALL_DISCARD]", ""},
        {"DSStartAcquisition", [](S& s, C&) { return s.DSStartAcquisition(H1, ACQ_START_FLAGS_DEFAULT, 5); },
         "hDataStream=0x561, iStartFlags=0 [ACQ_START_FLAGS_DEFAULT], iNumToAcquire=5", ""},
        {"DSStopAcquisition", [](S& s, C&) { return s.DSStopAcquisition(H1, ACQ_STOP_FLAGS_KILL); },
         "hDataStream=0x561, iStopFlags=1 [ACQ_STOP_FLAGS_KILL]", ""},
        {"DSGetInfo",
         [](S& s, C& c) { return s.DSGetInfo(H1, STREAM_INFO_NUM_AWAIT_DELIVERY, &c.type, &c.value, &c.size); },
         "hDataStream=0x561, iInfoCmd=5 [STREAM_INFO_NUM_AWAIT_DELIVERY], piType=&type, pBuffer=&value, "
         "piSize=&size [4]",
         INFO_OUTPUTS},
        {"DSGetBufferID", [](S& s, C& c) { return s.DSGetBufferID(H1, 2, &c.handle); },
         "hDataStream=0x561, iIndex=2, phBuffer=&handle", "*phBuffer=0x7e0"},
        {"DSClose", [](S& s, C&) { return s.DSClose(H1); }, "hDataStream=0x561", ""},
        {"DSRevokeBuffer", [](S& s, C& c) { return s.DSRevokeBuffer(H1, H2, &c.handle, &c.user); },
         "hDataStream=0x561, hBuffer=0x5a8, pBuffer=&handle, pPrivate=&user", "*pBuffer=0x7e0, *pPrivate=0x9c0"},
        {"DSQueueBuffer", [](S& s, C&) { return s.DSQueueBuffer(H1, H2); }, "hDataStream=0x561, hBuffer=0x5a8", ""},
        {"DSGetBufferInfo",
         [](S& s, C& c) { return s.DSGetBufferInfo(H1, H2, BUFFER_INFO_FRAMEID, &c.type, &c.value, &c.size); },
         "hDataStream=0x561, hBuffer=0x5a8, iInfoCmd=16 [BUFFER_INFO_FRAMEID], piType=&type, pBuffer=&value, "
         "piSize=&size [4]",
         INFO_OUTPUTS},
        {"GCGetNumPortURLs", [](S& s, C& c) { return s.GCGetNumPortURLs(H1, &c.number); },
         "hPort=0x561, piNumURLs=&number", "*piNumURLs=3"},
        {"GCGetPortURLInfo",
         [](S& s, C& c) { return s.GCGetPortURLInfo(H1, 1, URL_INFO_FILE_SIZE, &c.type, &c.value, &c.size); },
         "hPort=0x561, iURLIndex=1, iInfoCmd=8 [URL_INFO_FILE_SIZE], piType=&type, pBuffer=&value, "
         "piSize=&size [4]",
         INFO_OUTPUTS},
        {"GCReadPortStacked", [](S& s, C& c) { return s.GCReadPortStacked(H1, &c.entry, &c.count); },
         "hPort=0x561, pEntries=&entry, *piNumEntries=1",
         "*pEntries={ 00 10 00 00 00 00 00 00 ... }, *piNumEntries=1"},
        {"GCWritePortStacked", [](S& s, C& c) { return s.GCWritePortStacked(H1, &c.entry, &c.count); },
         "hPort=0x561, *pEntries={ 00 10 00 00 00 00 00 00 ... }, *piNumEntries=1", "*piNumEntries=1"},
        {"DSGetBufferChunkData", [](S& s, C& c) { return s.DSGetBufferChunkData(H1, H2, &c.chunk, &c.count); },
         "hDataStream=0x561, hBuffer=0x5a8, pChunkData=&chunk, piNumChunks=&count",
         "*pChunkData={ 2a 00 00 00 00 00 00 00 ... }, *piNumChunks=1"},
        {"IFGetParentTL", [](S& s, C& c) { return s.IFGetParentTL(H1, &c.handle); }, "hIface=0x561, phSystem=&handle",
         "*phSystem=0x7e0"},
        {"DevGetParentIF", [](S& s, C& c) { return s.DevGetParentIF(H1, &c.handle); },
         "hDevice=0x561, phIface=&handle", "*phIface=0x7e0"},
        {"DSGetParentDev", [](S& s, C& c) { return s.DSGetParentDev(H1, &c.handle); },
         "hDataStream=0x561, phDevice=&handle", "*phDevice=0x7e0"},
        {"DSGetNumBufferParts", [](S& s, C& c) { return s.DSGetNumBufferParts(H1, H2, &c.number); },
         "hDataStream=0x561, hBuffer=0x5a8, piNumParts=&number", "*piNumParts=3"},
        {"DSGetBufferPartInfo",
         [](S& s, C& c) {
             // The index is 1 and the info command 13, so the two numbers cannot be exchanged
             // unnoticed. The same choice is made for the URL, flow and segment indices.
             return s.DSGetBufferPartInfo(H1, H2, 1, BUFFER_PART_INFO_DATA_PURPOSE_ID, &c.type, &c.value, &c.size);
         },
         "hDataStream=0x561, hBuffer=0x5a8, iPartIndex=1, iInfoCmd=13 [BUFFER_PART_INFO_DATA_PURPOSE_ID], "
         "piType=&type, pBuffer=&value, piSize=&size [4]",
         INFO_OUTPUTS},
        {"DSAnnounceCompositeBuffer",
         [](S& s, C& c) { return s.DSAnnounceCompositeBuffer(H1, 1, &c.segment, &c.segment_size, c.user, &c.handle); },
         "hDataStream=0x561, iNumSegments=1, *ppSegments={ a0 07 00 00 00 00 00 00 }, "
         "*piSizes={ 10 00 00 00 00 00 00 00 }, pPrivate=0x9c0, phBuffer=&handle",
         "*phBuffer=0x7e0"},
        {"DSGetBufferInfoStacked", [](S& s, C& c) { return s.DSGetBufferInfoStacked(H1, H2, &c.info_stacked, 1); },
         "hDataStream=0x561, hBuffer=0x5a8, *pInfoStacked={ 10 00 00 00 00 00 00 00 ... }, iNumInfos=1",
         "*pInfoStacked={ 10 00 00 00 00 00 00 00 ... }"},
        {"DSGetBufferPartInfoStacked",
         [](S& s, C& c) { return s.DSGetBufferPartInfoStacked(H1, H2, &c.part_stacked, 1); },
         "hDataStream=0x561, hBuffer=0x5a8, *pInfoStacked={ 02 00 00 00 00 00 00 00 ... }, iNumInfos=1",
         "*pInfoStacked={ 02 00 00 00 00 00 00 00 ... }"},
        {"DSGetNumFlows", [](S& s, C& c) { return s.DSGetNumFlows(H1, &c.number); },
         "hDataStream=0x561, piNumFlows=&number", "*piNumFlows=3"},
        {"DSGetFlowInfo", [](S& s, C& c) { return s.DSGetFlowInfo(H1, 1, FLOW_INFO_SIZE, &c.type, &c.value, &c.size); },
         "hDataStream=0x561, iFlowIndex=1, iInfoCmd=0 [FLOW_INFO_SIZE], piType=&type, pBuffer=&value, "
         "piSize=&size [4]",
         INFO_OUTPUTS},
        {"DSGetNumBufferSegments", [](S& s, C& c) { return s.DSGetNumBufferSegments(H1, H2, &c.number); },
         "hDataStream=0x561, hBuffer=0x5a8, piNumSegments=&number", "*piNumSegments=3"},
        {"DSGetBufferSegmentInfo",
         [](S& s, C& c) {
             return s.DSGetBufferSegmentInfo(H1, H2, 1, SEGMENT_INFO_SIZE_FILLED, &c.type, &c.value, &c.size);
         },
         "hDataStream=0x561, hBuffer=0x5a8, iSegmentIndex=1, iInfoCmd=3 [SEGMENT_INFO_SIZE_FILLED], "
         "piType=&type, pBuffer=&value, piSize=&size [4]",
         INFO_OUTPUTS},
    };
    // clang-format on
    return calls;
}

// The table's "&name" written as the trace shows that variable's address.
std::string WithAddresses(std::string text, const ConsumerVariables& c)
{
    // Lists the variables whose address appears in a trace. The stacked info records and the
    // segment arrays are missing because the trace shows their contents instead. No name may be
    // the beginning of another: with "&type" here, a new "&type2" would be replaced halfway and
    // leave a stray 2.
    const std::pair<const char*, const void*> addresses[] = {
        {"&type", &c.type},     {"&value", &c.value},   {"&size", &c.size},   {"&text", c.text},
        {"&code", &c.code},     {"&handle", &c.handle}, {"&user", &c.user},   {"&changed", &c.changed},
        {"&number", &c.number}, {"&count", &c.count},   {"&entry", &c.entry}, {"&chunk", &c.chunk},
    };
    // The search resumes where the last replacement began. This ends because the inserted address
    // contains no "&", and it also handles a name that occurs twice in one text.
    for (const auto& [name, address] : addresses)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
            text.replace(at, std::strlen(name), P(address));
    return text;
}

// Compares both lines of every operation as whole strings, so a wrong label, a changed order, a
// missing item or a value formatted as another kind fails. The prefix test above would accept all
// of these.
TEST_F(CallTracerTest, EveryOperationShowsExactlyItsDocumentedItemsAndOutputs)
{
    // The loop reads both tables with one index, so unequal lengths must stop the test here
    // instead of running past the end of the shorter one.
    ASSERT_EQ(TracedCalls().size(), AllOperations().size());
    for (size_t i = 0; i < TracedCalls().size(); ++i)
    {
        const TracedCall& traced = TracedCalls()[i];
        SCOPED_TRACE(traced.name);
        EXPECT_STREQ(traced.name, AllOperations()[i].name) << "slot " << i;
        // Fresh variables for each call, so one operation cannot leave values behind for the next.
        // Their addresses go into the expected text and must be those of the object used in the
        // call.
        ConsumerVariables variables;
        traced.call(tracer, variables); // the service answers success and writes nothing
        // The separator belongs to the outputs: without any, the line ends right after
        // "[GC_ERR_SUCCESS]", with no trailing comma.
        const std::string outputs = traced.outputs;
        EXPECT_EQ(Trace(),
                  (Lines{
                      std::string("Called ") + traced.name + " (" + WithAddresses(traced.items, variables) + ")",
                      "...returned 0 [GC_ERR_SUCCESS]" + (outputs.empty() ? "" : ", " + outputs),
                  }));
    }
}

// Goes through the whole table at two levels that do not include call tracing. The result must
// still come through, nothing may be written, and a single read through the pointer would crash
// the test.
TEST_F(CallTracerTest, BelowInfoLevelACallIsOnlyForwardedAndNoArgumentIsRead)
{
    // Pointers that fault when read: the tracer must not touch them.
    void* const unreadable = reinterpret_cast<void*>(0x10);
    // Both ends of the quiet range are of interest: 0, where logging is off, and 3, where a level
    // is set but is still too low for the tracer.
    for (const uint64_t level : {0u, 3u})
    {
        SetLogLevel(level);
        for (const Operation& op : AllOperations())
        {
            SCOPED_TRACE(op.name);
            // The expectation also proves the forwarding: if the tracer returned early without
            // calling the service, the mock would report the missing call.
            op.expect(service, -1010);
            EXPECT_EQ(op.call(tracer, AnyPointer{unreadable}), -1010);
        }
        // Looked at once per level, after all operations, since a single stray line from any of
        // them is enough to fail.
        EXPECT_EQ(Trace(), Lines{});
    }
}

// Arms six calls with exact arguments, makes them, and then checks a selection of the lines. The
// calls are chosen for mixed argument kinds and for extreme values.
TEST_F(CallTracerTest, ArgumentsReachTheServiceUnchanged)
{
    char id[] = "cam1";
    uint8_t in[3] = {1, 2, 3};
    INFO_DATATYPE type = 0;
    uint8_t out[16];
    size_t size = sizeof out;
    void* segments[2] = {H1, H2};
    size_t sizes[2] = {16, 32};
    DEV_HANDLE device = nullptr;
    // Pointers are matched by address, not by what they point to, so the tracer must pass on the
    // caller's own pointers; handing over a copy of the ID or of the buffer would fail.
    EXPECT_CALL(service, IFOpenDevice(H1, id, DEVICE_ACCESS_EXCLUSIVE, &device)).WillOnce(Return(0));
    EXPECT_CALL(service, EventGetDataInfo(H2, in, sizeof in, EVENT_DATA_VALUE, &type, out, &size)).WillOnce(Return(0));
    EXPECT_CALL(service, DSAnnounceCompositeBuffer(H1, 2, segments, sizes, H2, nullptr)).WillOnce(Return(0));
    EXPECT_CALL(service, TLGetInterfaceInfo(H1, id, INTERFACE_INFO_TLTYPE, &type, out, &size)).WillOnce(Return(0));
    // 1000 is not a known start flag and UINT64_MAX is the largest count. Both must pass through
    // unaltered, and the trace shows them as "[Unknown]" and as the full decimal number
    // 18446744073709551615.
    EXPECT_CALL(service, DSStartAcquisition(H1, 1000, UINT64_MAX)).WillOnce(Return(-1009));
    // An address that needs all 64 bits, so a cut to 32 bits or a detour through a signed type
    // would show either in the matcher or in the line.
    EXPECT_CALL(service, GCReadPort(H2, 0xFFFFFFFFFFFFFFF0ull, out, &size)).WillOnce(Return(-1015));

    EXPECT_EQ(tracer.IFOpenDevice(H1, id, DEVICE_ACCESS_EXCLUSIVE, &device), 0);
    EXPECT_EQ(tracer.EventGetDataInfo(H2, in, sizeof in, EVENT_DATA_VALUE, &type, out, &size), 0);
    EXPECT_EQ(tracer.DSAnnounceCompositeBuffer(H1, 2, segments, sizes, H2, nullptr), 0);
    EXPECT_EQ(tracer.TLGetInterfaceInfo(H1, id, INTERFACE_INFO_TLTYPE, &type, out, &size), 0);
    EXPECT_EQ(tracer.DSStartAcquisition(H1, 1000, UINT64_MAX), -1009);
    EXPECT_EQ(tracer.GCReadPort(H2, 0xFFFFFFFFFFFFFFF0ull, out, &size), -1015);

    const Lines lines = Trace();
    // Six calls give twelve lines, so call n, counted from 0, has its first line at 2n and its
    // second at 2n + 1.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Called IFOpenDevice (hIface=0x561, *sDeviceID=cam1, iOpenFlag=4 [DEVICE_ACCESS_EXCLUSIVE], "
                        "phDevice=" +
                            P(&device) + ")");
    EXPECT_EQ(lines[1], "...returned 0 [GC_ERR_SUCCESS], *phDevice=0");
    EXPECT_EQ(lines[2], "Called EventGetDataInfo (hEvent=0x5a8, *pInBuffer={ 01 02 03 }, iInSize=3, iInfoCmd=1 "
                        "[EVENT_DATA_VALUE], piType=" +
                            P(&type) + ", pBuffer=" + P(out) + ", piSize=" + P(&size) + " [16])");
    // Each array holds 16 bytes, and the dump stops after 8 with "...". For the segments these are
    // the bytes of 0x561, so the second element, 0x5a8, is not visible.
    EXPECT_EQ(lines[4], "Called DSAnnounceCompositeBuffer (hDataStream=0x561, iNumSegments=2, *ppSegments={ 61 05 00 "
                        "00 00 00 00 00 ... }, *piSizes={ 10 00 00 00 00 00 00 00 ... }, pPrivate=0x5a8, phBuffer=0)");
    // A null handle pointer has two forms: "phBuffer=0" in the first line, where the address is
    // shown, and "*phBuffer={ null }" here, where the value behind it is wanted.
    EXPECT_EQ(lines[5], "...returned 0 [GC_ERR_SUCCESS], *phBuffer={ null }");
    // The interface ID is passed on but not shown.
    EXPECT_EQ(lines[6], "Called TLGetInterfaceInfo (hTL=0x561, iInfoCmd=2 [INTERFACE_INFO_TLTYPE], piType=" + P(&type) +
                            ", pBuffer=" + P(out) + ", piSize=" + P(&size) + " [16])");
    EXPECT_EQ(lines[8], "Called DSStartAcquisition (hDataStream=0x561, iStartFlags=1000 [Unknown], "
                        "iNumToAcquire=18446744073709551615)");
    EXPECT_EQ(lines[9], "...returned -1009 [GC_ERR_INVALID_PARAMETER]");
    // The first 50 characters end inside the address, after seven of its f digits. That is enough
    // to see that the high half of the number survived.
    EXPECT_EQ(lines[10].substr(0, 50), "Called GCReadPort (hPort=0x5a8, iAddress=0xfffffff");
}

// Unlike the tests with a silent service, this one lets the service fill the caller's buffers, so
// the second lines have to show what was there after the call and not before it.
TEST_F(CallTracerTest, LinesOfTheDocumentedExamples)
{
    EXPECT_CALL(service, GCInitLib()).WillOnce(Return(0));
    EXPECT_CALL(service, DSQueueBuffer(H1, H2)).WillOnce(Return(0));
    uint32_t value = 0;
    size_t size = sizeof value;
    // Writes 42 through the untyped buffer. On a little-endian machine the bytes are 2a 00 00 00,
    // and the port read shows them raw as well as in unsigned and signed form: "[42U, 42S]".
    const auto answer_42 = [](PORT_HANDLE, uint64_t, void* buffer, size_t*) {
        const uint32_t answer = 42;
        std::memcpy(buffer, &answer, sizeof answer);
        return GC_ERR_SUCCESS;
    };
    EXPECT_CALL(service, GCReadPort(H1, 0x1000, &value, &size)).WillOnce(Invoke(answer_42));
    // Starts at -1 and is set to 0 by the service, so the expected "*piErrorCode=0" proves that it
    // was read after the call.
    GC_ERROR code = -1;
    char text[256];
    size_t text_size = sizeof text;
    EXPECT_CALL(service, GCGetLastError(&code, text, &text_size)).WillOnce(Invoke([](GC_ERROR* c, char* t, size_t* s) {
        *c = 0;
        // Eight characters and a terminator, hence the size of 9 reported next to it. The buffer
        // declares 256 bytes, but the text in the trace ends at the terminator.
        std::strcpy(t, "No Error");
        *s = 9;
        return 0;
    }));
    // Type 0 is INFO_DATATYPE_UNKNOWN, so the tracer has no format for the answer and falls back
    // to a byte dump: the first 8 of the 64 bytes, followed by "...".
    INFO_DATATYPE type = 0;
    uint8_t buffer[64] = {};
    size_t buffer_size = sizeof buffer;
    EXPECT_CALL(service, TLGetInfo(nullptr, TL_INFO_VERSION, &type, buffer, &buffer_size)).WillOnce(Return(-1006));

    // The calls are made in the order of the expected lines, since the whole trace is compared as
    // one list.
    EXPECT_EQ(tracer.GCInitLib(), 0);
    EXPECT_EQ(tracer.DSQueueBuffer(H1, H2), 0);
    EXPECT_EQ(tracer.GCReadPort(H1, 0x1000, &value, &size), 0);
    EXPECT_EQ(tracer.GCGetLastError(&code, text, &text_size), 0);
    EXPECT_EQ(tracer.TLGetInfo(nullptr, TL_INFO_VERSION, &type, buffer, &buffer_size), -1006);

    // The number in brackets after piSize is the size before the call, and *piSize in the second
    // line is the size after it. For the last call both are 64, since the failing service changed
    // nothing.
    EXPECT_EQ(Trace(), (Lines{
                           "Called GCInitLib ()",
                           "...returned 0 [GC_ERR_SUCCESS]",
                           "Called DSQueueBuffer (hDataStream=0x561, hBuffer=0x5a8)",
                           "...returned 0 [GC_ERR_SUCCESS]",
                           "Called GCReadPort (hPort=0x561, iAddress=0x1000, pBuffer=" + P(&value) +
                               ", piSize=" + P(&size) + " [4])",
                           "...returned 0 [GC_ERR_SUCCESS], *pBuffer={ 2a 00 00 00 } [42U, 42S], *piSize=4",
                           "Called GCGetLastError (piErrorCode=" + P(&code) + ", sErrText=" + P(text) +
                               ", piSize=" + P(&text_size) + " [256])",
                           "...returned 0 [GC_ERR_SUCCESS], *piErrorCode=0 [GC_ERR_SUCCESS], *sErrText=No Error",
                           "Called TLGetInfo (hTL=0, iInfoCmd=3 [TL_INFO_VERSION], piType=" + P(&type) +
                               ", pBuffer=" + P(buffer) + ", piSize=" + P(&buffer_size) + " [64])",
                           "...returned -1006 [GC_ERR_INVALID_HANDLE], *piType=0 [INFO_DATATYPE_UNKNOWN], "
                           "*pBuffer={ 00 00 00 00 00 00 00 00 ... }, *piSize=64",
                       }));
}

// Passes null wherever the tracer would otherwise look behind a pointer. An item that shows an
// address prints 0, one that shows a value prints "{ null }", and piSize does both at once: "0 [{
// null }]". The unknown command 1000 and the unknown code -10000 both get the name "Unknown".
TEST_F(CallTracerTest, NullSizesTypesAndOutputsShowAsNull)
{
    EXPECT_CALL(service, TLGetInfo(H1, 1000, nullptr, nullptr, nullptr)).WillOnce(Return(-10000));
    EXPECT_EQ(tracer.TLGetInfo(H1, 1000, nullptr, nullptr, nullptr), -10000);
    EXPECT_CALL(service, TLOpenInterface(H1, nullptr, nullptr)).WillOnce(Return(-1009));
    EXPECT_EQ(tracer.TLOpenInterface(H1, nullptr, nullptr), -1009);
    EXPECT_CALL(service, GCGetLastError(nullptr, nullptr, nullptr)).WillOnce(Return(-1009));
    EXPECT_EQ(tracer.GCGetLastError(nullptr, nullptr, nullptr), -1009);
    EXPECT_EQ(Trace(), (Lines{
                           "Called TLGetInfo (hTL=0x561, iInfoCmd=1000 [Unknown], piType=0, pBuffer=0, "
                           "piSize=0 [{ null }])",
                           "...returned -10000 [Unknown], *piType={ null }, *pBuffer={ null }, *piSize={ null }",
                           "Called TLOpenInterface (hTL=0x561, *sIfaceID={ null }, phIface=0)",
                           "...returned -1009 [GC_ERR_INVALID_PARAMETER], *phIface={ null }",
                           "Called GCGetLastError (piErrorCode=0, sErrText=0, piSize=0 [{ null }])",
                           "...returned -1009 [GC_ERR_INVALID_PARAMETER], *piErrorCode={ null }, *sErrText={ null }",
                       }));
}

// Outputs are shown even though the call failed and wrote nothing, so what appears is what the
// caller's variables held before. A maintainer reading a real trace should not take such values
// for an answer of the service.
TEST_F(CallTracerTest, OutputsAreShownAfterAFailureAsTheCallerHoldsThem)
{
    INFO_DATATYPE type = INFO_DATATYPE_STRING;
    // Five characters in an array of eight: the declared size would allow 8, but the text ends at
    // the terminator, so "stale" is shown while *piSize stays 8.
    char text[8] = "stale";
    size_t size = sizeof text;
    EXPECT_CALL(service, DevGetInfo(H1, DEVICE_INFO_MODEL, &type, text, &size)).WillOnce(Return(-1016));
    EXPECT_EQ(tracer.DevGetInfo(H1, DEVICE_INFO_MODEL, &type, text, &size), -1016);
    const Lines lines = Trace();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "...returned -1016 [GC_ERR_BUFFER_TOO_SMALL], *piType=1 [INFO_DATATYPE_STRING], "
                        "*pBuffer=stale, *piSize=8");
}

// The service reports back a larger size than the caller's buffer has (a size it needs,
// a stale variable); the trace dumps no more than the caller declared.
TEST_F(CallTracerTest, BuffersAreReadNoFurtherThanTheSizeDeclaredBeforeTheCall)
{
    {
        // Four characters without a terminator, so the tracer cannot rely on finding one. It must
        // stop at the 4 bytes declared, although the service sets the size to 200, and the line
        // shows "aaaa" next to "*piSize=200".
        auto text = Heap(4, 'a');
        INFO_DATATYPE type = INFO_DATATYPE_STRING;
        size_t size = 4;
        // The index counts the arguments from 0, so 4 is the piSize of IFGetInfo. The service
        // changes it during the call, which means that the tracer has to remember the declared
        // size from before.
        EXPECT_CALL(service, IFGetInfo(H1, 0, &type, text.get(), &size))
            .WillOnce(DoAll(SetArgPointee<4>(size_t{200}), Return(-1016)));
        tracer.IFGetInfo(H1, 0, &type, text.get(), &size);
    }
    {
        // A stale type wider than the buffer: not read at its width.
        auto bytes = Heap(2, 0x01);
        // A UINT64 would need 8 bytes and the buffer has 2. The type name is still shown, but the
        // value falls back to the two bytes "{ 01 01 }".
        INFO_DATATYPE type = INFO_DATATYPE_UINT64;
        size_t size = 2;
        EXPECT_CALL(service, DSGetInfo(H1, 7, &type, bytes.get(), &size)).WillOnce(Return(-1006));
        tracer.DSGetInfo(H1, 7, &type, bytes.get(), &size);
    }
    {
        // Two bytes, 2a 00, are a width the port read can show as a number, so "[42U, 42S]" is
        // expected from the declared 2 even though the service reports 8.
        auto value = Heap(2, 0);
        value[0] = 0x2a;
        size_t size = 2;
        EXPECT_CALL(service, GCReadPort(H1, 0x10, value.get(), &size))
            .WillOnce(DoAll(SetArgPointee<3>(size_t{8}), Return(-1016)));
        tracer.GCReadPort(H1, 0x10, value.get(), &size);
    }
    {
        // Three bytes for which the service reports 24. Event data is shown as bytes with no
        // number after them.
        auto data = Heap(3, 0x07);
        size_t size = 3;
        EXPECT_CALL(service, EventGetData(H1, data.get(), &size, 0))
            .WillOnce(DoAll(SetArgPointee<2>(size_t{24}), Return(-1016)));
        tracer.EventGetData(H1, data.get(), &size, 0);
    }
    {
        // Filled to the end with no terminator, like the first buffer, but for the error text
        // call, which has no type argument to consult and does not show the returned size.
        auto text = Heap(5, 'E');
        GC_ERROR code = -1005;
        size_t size = 5;
        EXPECT_CALL(service, GCGetLastError(&code, reinterpret_cast<char*>(text.get()), &size))
            .WillOnce(DoAll(SetArgPointee<2>(size_t{300}), Return(-1016)));
        tracer.GCGetLastError(&code, reinterpret_cast<char*>(text.get()), &size);
    }
    // No entry declared: the array is not read at all, whatever count comes back.
    auto entries = Heap(1);
    // A single byte stands in for an array of much larger records. Reading even one entry would
    // run past the allocation, so the test holds only if the count of 0 from before the call is
    // respected.
    auto* entry = reinterpret_cast<PORT_REGISTER_STACK_ENTRY*>(entries.get());
    size_t count = 0;
    EXPECT_CALL(service, GCReadPortStacked(H1, entry, &count)).WillOnce(DoAll(SetArgPointee<2>(size_t{3}), Return(0)));
    tracer.GCReadPortStacked(H1, entry, &count);
    auto chunks = Heap(1);
    auto* chunk = reinterpret_cast<SINGLE_CHUNK_DATA*>(chunks.get());
    size_t num_chunks = 0;
    EXPECT_CALL(service, DSGetBufferChunkData(H1, H2, chunk, &num_chunks))
        .WillOnce(DoAll(SetArgPointee<3>(size_t{2}), Return(-1016)));
    tracer.DSGetBufferChunkData(H1, H2, chunk, &num_chunks);
    const Lines lines = Trace();
    // Five calls in blocks and two after them, with two lines each. The odd indices below are the
    // second lines, where the outputs are read.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[1], "...returned -1016 [GC_ERR_BUFFER_TOO_SMALL], *piType=1 [INFO_DATATYPE_STRING], "
                        "*pBuffer=aaaa, *piSize=200");
    EXPECT_EQ(lines[3], "...returned -1006 [GC_ERR_INVALID_HANDLE], *piType=8 [INFO_DATATYPE_UINT64], "
                        "*pBuffer={ 01 01 }, *piSize=2");
    EXPECT_EQ(lines[5], "...returned -1016 [GC_ERR_BUFFER_TOO_SMALL], *pBuffer={ 2a 00 } [42U, 42S], *piSize=8");
    EXPECT_EQ(lines[7], "...returned -1016 [GC_ERR_BUFFER_TOO_SMALL], *pBuffer={ 07 07 07 }, *piSize=24");
    EXPECT_EQ(lines[9], "...returned -1016 [GC_ERR_BUFFER_TOO_SMALL], *piErrorCode=-1005 [GC_ERR_ACCESS_DENIED], "
                        "*sErrText=EEEEE");
    EXPECT_EQ(lines[10], "Called GCReadPortStacked (hPort=0x561, pEntries=" + P(entries.get()) + ", *piNumEntries=0)");
    // The count of 3 that came back is shown, but the entries stay "{ }" because 0 were declared.
    // In the first line the count was dereferenced as well: "*piNumEntries=0".
    EXPECT_EQ(lines[11], "...returned 0 [GC_ERR_SUCCESS], *pEntries={ }, *piNumEntries=3");
    // Here the first line shows the address of the count and not its value, unlike the stacked
    // port calls, where the count is an input worth showing.
    EXPECT_EQ(lines[12], "Called DSGetBufferChunkData (hDataStream=0x561, hBuffer=0x5a8, pChunkData=" +
                             P(chunks.get()) + ", piNumChunks=" + P(&num_chunks) + ")");
    EXPECT_EQ(lines[13], "...returned -1016 [GC_ERR_BUFFER_TOO_SMALL], *pChunkData={ }, *piNumChunks=2");
}

// Every call that hands back a buffer with its size: a 1-byte buffer for which the service
// reports 100 bytes is read for its one byte only.
TEST_F(CallTracerTest, EveryBufferOutputIsReadWithinItsDeclaredSize)
{
    // A row arms the mock, makes the call with the shared one-byte buffer and gives the text that
    // the second line must end with.
    struct Case
    {
        const char* name;
        std::function<void(MockGenTLSrv&)> expect; // the service reports 100 bytes
        std::function<void(GenTLSrv&, AnyPointer buffer, size_t* size, INFO_DATATYPE* type)> call;
        const char* shown;
    };
// The index is the position of the size argument counted from 0. The trailing arguments are those
// of the call, in which b, z and t stand for the buffer, its size and the type. Operations without
// a type argument leave t unused, hence the cast to void.
#define SIZE_OUTPUT(name_, size_index_, shown_, ...)                                                 \
    Case                                                                                             \
    {                                                                                                \
#name_,                                                                                            \
            [](MockGenTLSrv& m) {                                                                          \
                EXPECT_CALL(m, name_).WillOnce(DoAll(SetArgPointee<size_index_>(size_t{100}), Return(0))); \
            },                                                                                             \
            [](GenTLSrv& s, AnyPointer b, size_t* z, INFO_DATATYPE* t) {                                   \
                (void)t;                                                                                   \
                s.name_(__VA_ARGS__);                                                                      \
            },                                                                                             \
            shown_ \
    }
    // The loop passes the type as a string, so the single byte appears as the character q. The
    // calls that dump bytes ignore the type and show the same byte as 71.
    const char* const info = "*pBuffer=q, *piSize=100";
    const std::vector<Case> cases = {
        SIZE_OUTPUT(GCGetInfo, 3, info, 0, t, b, z),
        SIZE_OUTPUT(GCGetLastError, 2, "*sErrText=q", nullptr, b, z),
        SIZE_OUTPUT(GCReadPort, 3, "*pBuffer={ 71 }, *piSize=100", H1, 0, b, z),
        SIZE_OUTPUT(GCGetPortURL, 2, "*sURL=q", H1, b, z),
        SIZE_OUTPUT(GCGetPortInfo, 4, info, H1, 0, t, b, z),
        SIZE_OUTPUT(EventGetData, 2, "*pBuffer={ 71 }, *piSize=100", H1, b, z, 0),
        SIZE_OUTPUT(EventGetDataInfo, 6, info, H1, nullptr, 0, 0, t, b, z),
        SIZE_OUTPUT(EventGetInfo, 4, info, H1, 0, t, b, z),
        SIZE_OUTPUT(TLGetInfo, 4, info, H1, 0, t, b, z),
        SIZE_OUTPUT(TLGetInterfaceID, 3, "*sInterfaceID=q, *piSize=100", H1, 0, b, z),
        SIZE_OUTPUT(TLGetInterfaceInfo, 5, info, H1, "id", 0, t, b, z),
        SIZE_OUTPUT(IFGetInfo, 4, info, H1, 0, t, b, z),
        SIZE_OUTPUT(IFGetDeviceID, 3, "*sIDeviceID=q, *piSize=100", H1, 0, b, z),
        SIZE_OUTPUT(IFGetDeviceInfo, 5, info, H1, "id", 0, t, b, z),
        SIZE_OUTPUT(DevGetDataStreamID, 3, "*sDataStreamID=q, *piSize=100", H1, 0, b, z),
        SIZE_OUTPUT(DevGetInfo, 4, info, H1, 0, t, b, z),
        SIZE_OUTPUT(DSGetInfo, 4, info, H1, 0, t, b, z),
        SIZE_OUTPUT(DSGetBufferInfo, 5, info, H1, H2, 0, t, b, z),
        SIZE_OUTPUT(GCGetPortURLInfo, 5, info, H1, 0, 0, t, b, z),
        SIZE_OUTPUT(DSGetBufferPartInfo, 6, info, H1, H2, 0, 0, t, b, z),
        SIZE_OUTPUT(DSGetFlowInfo, 5, info, H1, 0, 0, t, b, z),
        SIZE_OUTPUT(DSGetBufferSegmentInfo, 6, info, H1, H2, 0, 0, t, b, z),
    };
#undef SIZE_OUTPUT
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One byte, not terminated, and a fresh one for every case, so an overrun is tied to the
        // operation named in the scoped trace.
        auto buffer = Heap(1, 'q');
        // Reset for each case, since the previous call left 100 in it; starting from that would
        // declare more than the buffer holds.
        size_t size = 1;
        INFO_DATATYPE type = INFO_DATATYPE_STRING;
        c.expect(service);
        c.call(tracer, AnyPointer{buffer.get()}, &size, &type);
        const Lines lines = Trace();
        ASSERT_EQ(lines.size(), 2u);
        const std::string& result = lines[1];
        const size_t at = result.find(c.shown);
        ASSERT_NE(at, std::string::npos) << result;
        // The expected text has to reach exactly to the end of the line. Finding it alone would
        // not be enough, because something shown after it would go unnoticed.
        EXPECT_EQ(at + std::strlen(c.shown), result.size()) << result;
    }
}

// Inputs shown in the first line are read within the sizes and counts the caller passes.
TEST_F(CallTracerTest, InputsAreReadWithinTheSizesTheCallerPasses)
{
    // No expectations are set here: the mock answers 0 by default, and the subject is what the
    // tracer reads before it forwards the call.
    auto two = Heap(2, 0);
    two[0] = 0x2a;
    size_t two_bytes = 2;
    // One byte serves five calls. For the event data it is read as the single byte declared, and
    // for the stacked and composite calls it poses as an array of larger records with a count of
    // 0, so reading one record would leave the allocation.
    auto one = Heap(1, 0x55);
    size_t none = 0;
    tracer.GCWritePort(H1, 0x20, two.get(), &two_bytes);
    tracer.EventGetDataInfo(H1, one.get(), 1, EVENT_DATA_ID, nullptr, nullptr, nullptr);
    tracer.GCWritePortStacked(H1, reinterpret_cast<PORT_REGISTER_STACK_ENTRY*>(one.get()), &none);
    tracer.DSAnnounceCompositeBuffer(H1, 0, reinterpret_cast<void**>(one.get()), reinterpret_cast<size_t*>(one.get()),
                                     nullptr, nullptr);
    tracer.DSGetBufferInfoStacked(H1, H2, reinterpret_cast<DS_BUFFER_INFO_STACKED*>(one.get()), 0);
    tracer.DSGetBufferPartInfoStacked(H1, H2, reinterpret_cast<DS_BUFFER_PART_INFO_STACKED*>(one.get()), 0);
    const Lines lines = Trace();
    ASSERT_EQ(lines.size(), 12u);
    // The two declared bytes, 2a 00, are shown raw and as the number 42; a fixed four-byte read
    // would leave the buffer.
    EXPECT_EQ(lines[0], "Called GCWritePort (hPort=0x561, iAddress=0x20, *pBuffer={ 2a 00 } [42U, 42S], piSize=" +
                            P(&two_bytes) + " [2])");
    EXPECT_EQ(lines[2], "Called EventGetDataInfo (hEvent=0x561, *pInBuffer={ 55 }, iInSize=1, iInfoCmd=0 "
                        "[EVENT_DATA_ID], piType=0, pBuffer=0, piSize=0 [{ null }])");
    EXPECT_EQ(lines[4], "Called GCWritePortStacked (hPort=0x561, *pEntries={ }, *piNumEntries=0)");
    EXPECT_EQ(lines[6], "Called DSAnnounceCompositeBuffer (hDataStream=0x561, iNumSegments=0, *ppSegments={ }, "
                        "*piSizes={ }, pPrivate=0, phBuffer=0)");
    EXPECT_EQ(lines[8], "Called DSGetBufferInfoStacked (hDataStream=0x561, hBuffer=0x5a8, *pInfoStacked={ }, "
                        "iNumInfos=0)");
    // The stacked info array is both input and output, so it appears in both lines, and with a
    // count of 0 it is empty in both.
    EXPECT_EQ(lines[9], "...returned 0 [GC_ERR_SUCCESS], *pInfoStacked={ }");
    EXPECT_EQ(lines[10], "Called DSGetBufferPartInfoStacked (hDataStream=0x561, hBuffer=0x5a8, *pInfoStacked={ }, "
                         "iNumInfos=0)");
}

// Covers the values that depend on a change made by the service: flags, counts and pointers are
// overwritten during the call, and the second line has to show the new ones.
TEST_F(CallTracerTest, ChangedFlagsStackedPortsAndRevokedPointers)
{
    bool8_t changed = 0;
    // Any non-zero byte is a change, as a C consumer's flag may hold it.
    const auto changed_to_2 = [](TL_HANDLE, bool8_t* flag, uint64_t) {
        // Copying the byte puts exactly 2 into the flag, whereas assigning through a boolean type
        // would turn it into 1. The trace has to show "true" for it all the same.
        const uint8_t byte = 2;
        std::memcpy(flag, &byte, 1);
        return GC_ERR_SUCCESS;
    };
    EXPECT_CALL(service, TLUpdateInterfaceList(H1, &changed, 1000)).WillOnce(Invoke(changed_to_2));
    // A caller that does not want the flag passes null: the first line shows 0 and the second "{
    // null }", not "false".
    EXPECT_CALL(service, IFUpdateDeviceList(H2, nullptr, 0)).WillOnce(Return(0));
    PORT_REGISTER_STACK_ENTRY entries[2] = {};
    // The first 8 bytes of the record are this address, so the dump starts with 00 10. Everything
    // after it, including the second entry, is covered by the "...".
    entries[0].Address = 0x1000;
    size_t count = 2;
    // The service fails after one of two entries and reports that in the count, so the first line
    // shows 2 and the second shows 1.
    EXPECT_CALL(service, GCWritePortStacked(H1, entries, &count))
        .WillOnce(DoAll(SetArgPointee<2>(size_t{1}), Return(-1010)));
    // Both variables start with other values than the service returns, so the expected 0xb0 and 0
    // can only come from after the call. The null put into `user` is shown as "*pPrivate=0",
    // because "{ null }" is kept for a null address of the variable itself.
    void* base = H1;
    void* user = H2;
    EXPECT_CALL(service, DSRevokeBuffer(H1, H2, &base, &user))
        .WillOnce(DoAll(SetArgPointee<2>(reinterpret_cast<void*>(0xb0)), SetArgPointee<3>(nullptr), Return(0)));

    tracer.TLUpdateInterfaceList(H1, &changed, 1000);
    tracer.IFUpdateDeviceList(H2, nullptr, 0);
    tracer.GCWritePortStacked(H1, entries, &count);
    tracer.DSRevokeBuffer(H1, H2, &base, &user);
    EXPECT_EQ(Trace(), (Lines{
                           "Called TLUpdateInterfaceList (hTL=0x561, pbChanged=" + P(&changed) + ", iTimeout=1000)",
                           "...returned 0 [GC_ERR_SUCCESS], pbChanged=true",
                           "Called IFUpdateDeviceList (hIface=0x5a8, pbChanged=0, iTimeout=0)",
                           "...returned 0 [GC_ERR_SUCCESS], pbChanged={ null }",
                           "Called GCWritePortStacked (hPort=0x561, *pEntries={ 00 10 00 00 00 00 00 00 ... }, "
                           "*piNumEntries=2)",
                           "...returned -1010 [GC_ERR_IO], *piNumEntries=1",
                           "Called DSRevokeBuffer (hDataStream=0x561, hBuffer=0x5a8, pBuffer=" + P(&base) +
                               ", pPrivate=" + P(&user) + ")",
                           "...returned 0 [GC_ERR_SUCCESS], *pBuffer=0xb0, *pPrivate=0",
                       }));
}

// Both lines of a call or neither: the first line decides, whatever the level does meanwhile.
TEST_F(CallTracerTest, ALevelChangedDuringTheCallNeverLeavesHalfATrace)
{
    size_t size = 4;
    uint32_t value = 0;
    // Builds a service answer that switches the log level in the middle of a call. The level is
    // captured by value because the inner function runs after this one has returned.
    const auto level_becomes = [](uint64_t level) {
        return [level](PORT_HANDLE, uint64_t, void*, size_t*) {
            SetLogLevel(level);
            return GC_ERR_SUCCESS;
        };
    };
    // Tracing is on when the call starts and off when the service returns. The second line must
    // still be written, as the first is already out.
    EXPECT_CALL(service, GCReadPort(H1, 0, &value, &size)).WillOnce(Invoke(level_becomes(0)));
    tracer.GCReadPort(H1, 0, &value, &size);
    EXPECT_EQ(Trace(), (Lines{"Called GCReadPort (hPort=0x561, iAddress=0x0, pBuffer=" + P(&value) +
                                  ", piSize=" + P(&size) + " [4])",
                              "...returned 0 [GC_ERR_SUCCESS], *pBuffer={ 00 00 00 00 } [0U, 0S], *piSize=4"}));

    // The reverse case: the call starts at a level too low for tracing and ends at one that allows
    // it. A "...returned" line without its "Called" line would belong to nothing a reader could
    // find, so none is expected.
    SetLogLevel(3);
    EXPECT_CALL(service, GCReadPort(H1, 0, &value, &size)).WillOnce(Invoke(level_becomes(TLLOG_INFO)));
    tracer.GCReadPort(H1, 0, &value, &size);
    EXPECT_EQ(Trace(), Lines{});
}
} // namespace
