/*
 * These tests drive a module's port through GenTLRegMapPort, from port info and register access to
 * the persistence and streaming brackets and parallel requests. MakeModule installs the branding,
 * builds a MiniModule and runs its post-construction, which declares and finalizes the register
 * map before a request arrives. A write to a bracket register travels from WritePort through
 * DoWriteRegister into the base class, which then asks the On... hooks. Those hooks answer from
 * preset flags and append their names to a shared list, so a test can compare both the result code
 * and the order of the calls.
 */
#include "GenTLRegMapPort.h"

#include "BrandingTestSupport.h"
#include "ErrorHandling.h"
#include "Logger.h"

#include "Barrier.h"
#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;

namespace
{
// The four strings come back in PortInfoOfAModule as the expected vendor, model, TL type and
// version answers, so a change here has to be made there too.
class PortBranding : public ProducerLikeBranding
{
public:
    std::string TLVendorName() const override { return "Vendor"; }
    std::string TLModelName() const override { return "Model"; }
    std::string TLTypeName() const override { return "Custom"; }
    std::string TLVersionString() const override { return "1.2.3"; }
};

// The text's length, 22 bytes, is both the size of the XML register and the file size the port URL
// announces. PortServesTheRegisterMap relies on the two being equal.
const std::string XML_TEXT = "<RegisterDescription/>";
const char* const XML_NAME = "Test_System.xml";

// Bracket registers, written like a module's start and end registers.
enum : unsigned int
{
    VALUE_ID = 1,
    XML_ID = 2,
    PERSIST_START_ID = 3,
    PERSIST_END_ID = 4,
    STREAM_START_ID = 5,
    STREAM_END_ID = 6,
    // This id belongs to the custom range, so its register has to be declared from
    // AddCustomRegisters and its reads arrive in DoReadCustomRegister.
    CUSTOM_ID = 10000
};

// A module port in miniature: one value register, its XML text at 0xF0000000, the
// four bracket registers and one custom register, as a module's post-construction
// declares them.
class MiniModule : public GenTLRegMapPort
{
public:
    std::string GetID() const override { return "LyrTL_SYSTEM"; }
    std::string GetModuleName() const override { return "TLSystem"; }
    std::string GetPortName() const override { return "TLPort"; }
    bool PortImplemented() const override { return implemented; }

    // Read through PortImplemented. MakeModule sets it before PostConstruct, so it already holds
    // during post-construction.
    bool implemented = true;
    // All four bytes differ, and so do the two values, which lets a test tell a swapped byte or
    // the wrong hook from a correct read.
    uint32_t value = 0x01020304;
    uint32_t custom_value = 0xC0C0C0C0;
    // Answers of the bracket hooks, and the order in which they were asked.
    bool core_start = true, core_end = true, custom_start = true, custom_end = true;
    // Grows by one entry per hook call and is not cleared anywhere, so each bracket case builds
    // its own module.
    std::vector<std::string> calls;

protected:
    // The order matters: core registers first, then ExtendRegMap, which brings in
    // AddCustomRegisters, then FinalizeRegMap, after which the map can be served. The addresses
    // leave a gap from 0x4 up to 0x10, which the stacked read uses as its invalid entry.
    void DoPostConstruct() override
    {
        AddUint32Register(0x0, REG_RW, VALUE_ID);
        AddUint32Register(0x10, REG_WO, PERSIST_START_ID);
        AddUint32Register(0x14, REG_WO, PERSIST_END_ID);
        AddUint32Register(0x18, REG_WO, STREAM_START_ID);
        AddUint32Register(0x1C, REG_WO, STREAM_END_ID);
        // The register is as long as the text without a terminating NUL, so a consumer reading the
        // announced number of bytes gets the text and nothing more.
        AddStringRegister(xml_port_address, XML_TEXT.size(), REG_RO, XML_ID);
        ExtendRegMap();
        FinalizeRegMap();
        ConfigurePort({MakeModuleURLInfo(XML_NAME, XML_TEXT, Sha1Digest(SHA1_HASH_SIZE, 7))});
    }
    void AddCustomRegisters() override { AddUint32Register(0x50000000, REG_RW, CUSTOM_ID); }

    using GenTLRegMapPort::DoReadRegister;
    using GenTLRegMapPort::DoWriteRegister;
    // The id can be ignored because the XML text is the one string register in this map.
    GC_ERROR DoReadRegister(unsigned int id, std::string& text) override
    {
        text = XML_TEXT;
        return RetOK();
    }
    // The bracket registers are write-only and the custom register has its own hook, so VALUE_ID
    // is the one id whose read ends here.
    GC_ERROR DoReadRegister(unsigned int id, uint32_t& v) override
    {
        v = value;
        return RetOK();
    }
    // Turns a write to a bracket register into the matching call of the base class. The value
    // written there is ignored; the write itself is the signal. A refusal from one of the Prepare
    // calls becomes the result of WritePort.
    GC_ERROR DoWriteRegister(unsigned int id, uint32_t v) override
    {
        switch (id)
        {
        case PERSIST_START_ID: return PrepareFeaturePersistence();
        // The cleanup passes no result on here, so the consumer gets success even when a hook
        // reported a failure. The log is where such a failure shows up.
        case PERSIST_END_ID: CleanupFeaturePersistence(); return RetOK();
        case STREAM_START_ID: return PrepareRegisterStreaming();
        case STREAM_END_ID: CleanupRegisterStreaming(); return RetOK();
        default: value = v; return RetOK();
        }
    }
    GC_ERROR DoReadCustomRegister(unsigned int id, uint32_t& v) override
    {
        v = custom_value;
        return RetOK();
    }

    // Persistence and streaming share the same four answer flags; the recorded names are what
    // tells the two kinds of bracket apart.
    bool OnCoreFeaturesPersistStart() override { return Ask("core persist start", core_start); }
    bool OnCoreFeaturesPersistEnd() override { return Ask("core persist end", core_end); }
    bool OnCoreRegistersStreamStart() override { return Ask("core stream start", core_start); }
    bool OnCoreRegistersStreamEnd() override { return Ask("core stream end", core_end); }
    bool OnCustomFeaturesPersistStart() override { return Ask("custom persist start", custom_start); }
    bool OnCustomFeaturesPersistEnd() override { return Ask("custom persist end", custom_end); }
    bool OnCustomRegistersStreamStart() override { return Ask("custom stream start", custom_start); }
    bool OnCustomRegistersStreamEnd() override { return Ask("custom stream end", custom_end); }

private:
    // Records the call before giving the answer, so a hook that refuses appears in the list as
    // well.
    bool Ask(const char* hook, bool answer)
    {
        calls.push_back(hook);
        return answer;
    }
};

// Branding comes first because the port info answers are drawn from it, and the implemented flag
// is set between construction and PostConstruct so that no step sees the default by mistake.
std::unique_ptr<MiniModule> MakeModule(bool implemented = true)
{
    InitBranding()->StartupConfigure(MakeSharedPointer<PortBranding>());
    auto module = std::make_unique<MiniModule>();
    module->implemented = implemented;
    module->PostConstruct();
    return module;
}

// If no error is recorded, the calling test fails but goes on with a default-constructed
// ErrorInfo.
ErrorInfo LastError()
{
    ErrorInfo info;
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info;
}

// String answers count their terminating NUL, so "Vendor" is expected as 7 bytes. Reading one byte
// past size() is valid because c_str() ends with that NUL.
std::vector<uint8_t> StringBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1);
}

TEST(RegMapPortTest, PortInfoOfAModule)
{
    auto module = MakeModule();
    struct Case
    {
        PORT_INFO_CMD cmd;
        INFO_DATATYPE type;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> yes{1}, no{0};
    const Case cases[] = {
        {PORT_INFO_ID, INFO_DATATYPE_STRING, StringBytes("LyrTL_SYSTEM")},
        {PORT_INFO_VENDOR, INFO_DATATYPE_STRING, StringBytes("Vendor")},
        {PORT_INFO_MODEL, INFO_DATATYPE_STRING, StringBytes("Model")},
        {PORT_INFO_TLTYPE, INFO_DATATYPE_STRING, StringBytes("Custom")},
        {PORT_INFO_MODULE, INFO_DATATYPE_STRING, StringBytes("TLSystem")},
        {PORT_INFO_LITTLE_ENDIAN, INFO_DATATYPE_BOOL8, yes}, // x86-64 host
        {PORT_INFO_BIG_ENDIAN, INFO_DATATYPE_BOOL8, no},
        {PORT_INFO_ACCESS_READ, INFO_DATATYPE_BOOL8, yes},
        {PORT_INFO_ACCESS_WRITE, INFO_DATATYPE_BOOL8, yes},
        {PORT_INFO_ACCESS_NA, INFO_DATATYPE_BOOL8, no},
        {PORT_INFO_ACCESS_NI, INFO_DATATYPE_BOOL8, no},
        {PORT_INFO_VERSION, INFO_DATATYPE_STRING, StringBytes("1.2.3")},
        {PORT_INFO_PORTNAME, INFO_DATATYPE_STRING, StringBytes("TLPort")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("command " + std::to_string(c.cmd));
        // Four spare bytes make the buffer larger than the answer, so the size has to come back
        // smaller: for "Vendor" 11 goes in and 7 must come out. The buffer is then cut to that
        // size before the bytes are compared.
        std::vector<uint8_t> buffer(c.bytes.size() + 4, 0xEE);
        // Starts at a value that no row expects, so a call that leaves the type unset fails the
        // comparison.
        INFO_DATATYPE type = -1;
        size_t size = buffer.size();
        ASSERT_EQ(module->GetPortInfo(c.cmd, &type, buffer.data(), &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.bytes.size());
        buffer.resize(size);
        EXPECT_EQ(buffer, c.bytes);
    }
    // 13 is the first number behind PORT_INFO_PORTNAME, the last command of the table above; the
    // others probe a negative and a far larger number. Each must be refused even though a null
    // buffer otherwise just asks for the size.
    for (const PORT_INFO_CMD unknown : {13, -1, 1000})
    {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        EXPECT_EQ(module->GetPortInfo(unknown, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);
        EXPECT_EQ(LastError().text, "GetPortInfo: unknown port info command requested");
    }
}

TEST(RegMapPortTest, ModuleWithoutPortRefusesEveryPortFunction)
{
    auto module = MakeModule(false);
    const char* const text = "Port functionality not implemented for this module.";
    uint32_t data = 0;
    // The size is set again before the write because the refused read has brought it down to 0.
    size_t size = sizeof(data);
    EXPECT_EQ(module->ReadPort(0x0, &data, &size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(LastError().text, text);
    EXPECT_EQ(size, 0u);
    size = sizeof(data);
    EXPECT_EQ(module->WritePort(0x0, &data, &size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(LastError().text, text);
    INFO_DATATYPE type = 0;
    // The command itself is a known one, so the refusal must come from the missing port and carry
    // the port's text, not the one for unknown commands.
    EXPECT_EQ(module->GetPortInfo(PORT_INFO_MODULE, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(LastError().text, text);
    // The refused write carried 0, so an unchanged value shows that it did not reach the write
    // hook.
    EXPECT_EQ(module->value, 0x01020304u);
}

TEST(RegMapPortTest, PortServesTheRegisterMap)
{
    auto module = MakeModule();
    // The whole XML text at the address and size its URL announces.
    uint64_t address = 0, length = 0;
    INFO_DATATYPE type = 0;
    // One size variable serves both queries without a reset, since the address and the file size
    // are both eight bytes wide.
    size_t size = sizeof(address);
    ASSERT_EQ(module->GetPortURLInfo(0, URL_INFO_FILE_REGISTER_ADDRESS, &type, &address, &size), GC_ERR_SUCCESS);
    ASSERT_EQ(module->GetPortURLInfo(0, URL_INFO_FILE_SIZE, &type, &length, &size), GC_ERR_SUCCESS);
    // The announced length sizes both the string and the read below, so the test stops here if it
    // is wrong.
    ASSERT_EQ(length, XML_TEXT.size());
    std::string text(length, '?');
    size = length;
    ASSERT_EQ(module->ReadPort(address, &text[0], &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, XML_TEXT.size());
    EXPECT_EQ(text, XML_TEXT);

    // Core ids below the custom window's id base, custom ids inside the window.
    uint32_t data = 0;
    size = sizeof(data);
    ASSERT_EQ(module->ReadPort(0x0, &data, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(data, 0x01020304u);
    ASSERT_EQ(module->ReadPort(0x50000000, &data, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(data, 0xC0C0C0C0u);

    // A read beyond the map leaves the consumer's size at 0.
    size = sizeof(data);
    // This is the first byte behind the XML register, which is also the last register of the map.
    EXPECT_EQ(module->ReadPort(xml_port_address + XML_TEXT.size(), &data, &size), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(size, 0u);

    // Stacked: the second entry runs into a gap, the third is never done.
    uint32_t first = 0, second = 0, third = 0;
    PORT_REGISTER_STACK_ENTRY entries[3] = {{0x0, &first, 4}, {0x4, &second, 4}, {0x50000000, &third, 4}};
    size_t count = 3;
    EXPECT_EQ(module->ReadPortStacked(entries, &count), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(LastError().text, "The read request contains invalid addresses.");
    // On failure the count holds the number of entries completed, here the one before the gap. The
    // third entry stays untouched although its address was readable on its own above.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(first, 0x01020304u);
    EXPECT_EQ(third, 0u);
}

// Selects the register pair in the two bracket tests: 0x10 and 0x14 for persistence, 0x18 and 0x1C
// for streaming.
enum Bracket
{
    PERSISTENCE,
    STREAMING
};

// The custom hook is asked first and the core hook only if it agrees. When the core then refuses,
// the custom side was already open and has to be closed again, which is why those two rows list a
// third call.
TEST(RegMapPortTest, BracketStartsOpenTheProducerSideFirst)
{
    struct Case
    {
        const char* name;
        Bracket bracket;
        bool custom_start, core_start;
        GC_ERROR code;
        const char* text;
        std::vector<std::string> calls;
    };
    // clang-format off
    const Case cases[] = {
        {"persistence, both agree", PERSISTENCE, true, true, GC_ERR_SUCCESS, "",
         {"custom persist start", "core persist start"}},
        {"persistence, producer refuses", PERSISTENCE, false, true, GC_ERR_ACCESS_DENIED,
         "TL-specific features refused to prepare for feature persistence operation.", {"custom persist start"}},
        {"persistence, core refuses", PERSISTENCE, true, false, GC_ERR_ACCESS_DENIED,
         "Core features refused to prepare for feature persistence operation.",
         {"custom persist start", "core persist start", "custom persist end"}},
        {"streaming, both agree", STREAMING, true, true, GC_ERR_SUCCESS, "",
         {"custom stream start", "core stream start"}},
        {"streaming, producer refuses", STREAMING, false, true, GC_ERR_ACCESS_DENIED,
         "TL-specific registers refused to prepare for register streaming operation.", {"custom stream start"}},
        {"streaming, core refuses", STREAMING, true, false, GC_ERR_ACCESS_DENIED,
         "Core registers refused to prepare for register streaming operation.",
         {"custom stream start", "core stream start", "custom stream end"}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto module = MakeModule();
        module->custom_start = c.custom_start;
        module->core_start = c.core_start;
        module->custom_end = false; // closing the producer's side again fails: still the core's refusal
        uint32_t any = 0x12345678;
        size_t size = sizeof(any);
        EXPECT_EQ(module->WritePort(c.bracket == PERSISTENCE ? 0x10 : 0x18, &any, &size), c.code);
        EXPECT_EQ(module->calls, c.calls);
        // Successful rows skip the text, since a success leaves no error of its own to compare
        // with.
        if (c.code != GC_ERR_SUCCESS)
        {
            EXPECT_EQ(LastError().text, c.text);
        }
    }
}

// Closing runs in the opposite order to opening: core first, then custom, and a failing core hook
// ends the sequence. WritePort reports success in every row, so the failure has to be found in the
// log.
TEST(RegMapPortTest, BracketEndsCloseTheCoreSideFirstAndOnlyLogFailures)
{
    const char* const persist_text = "Failure reported during cleanup at the end of feature persistence operation.";
    const char* const stream_text = "Failure reported during cleanup at the end of register streaming operation.";
    struct Case
    {
        const char* name;
        Bracket bracket;
        bool core_end, custom_end;
        std::vector<std::string> calls;
        bool logged;
    };
    const Case cases[] = {
        {"persistence, both close", PERSISTENCE, true, true, {"core persist end", "custom persist end"}, false},
        {"persistence, core fails: producer not asked", PERSISTENCE, false, true, {"core persist end"}, true},
        {"persistence, producer fails", PERSISTENCE, true, false, {"core persist end", "custom persist end"}, true},
        {"streaming, both close", STREAMING, true, true, {"core stream end", "custom stream end"}, false},
        {"streaming, core fails: producer not asked", STREAMING, false, true, {"core stream end"}, true},
        {"streaming, producer fails", STREAMING, true, false, {"core stream end", "custom stream end"}, true},
    };
    // Persistence failures are logged as warnings and streaming failures as errors, so this level
    // lets both through.
    SetLogLevel(TLLOG_WARNING);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto module = MakeModule();
        module->core_end = c.core_end;
        module->custom_end = c.custom_end;
        uint32_t any = 0;
        size_t size = sizeof(any);
        // Capturing starts once the module is built, so that output from its construction cannot
        // mix with the lines under test.
        TestSupport::StderrCapture capture;
        EXPECT_EQ(module->WritePort(c.bracket == PERSISTENCE ? 0x14 : 0x1C, &any, &size), GC_ERR_SUCCESS);
        const std::string log = capture.Stop();
        EXPECT_EQ(module->calls, c.calls);
        const char* const text = c.bracket == PERSISTENCE ? persist_text : stream_text;
        EXPECT_EQ(log.find(text) != std::string::npos, c.logged) << log;
        if (c.logged)
        {
            // A search backwards from position 0 matches nowhere but at the very start, so this
            // demands that the captured output begins with "Control".
            EXPECT_EQ(log.rfind("Control", 0), 0u) << log;
            EXPECT_NE(log.find(c.bracket == PERSISTENCE ? "Warning" : "Error"), std::string::npos) << log;
        }
    }

    // At level Error only the register streaming failure is worth a line.
    SetLogLevel(TLLOG_ERROR);
    auto module = MakeModule();
    // One flag makes both core end hooks fail, so each of the two writes below produces a failure
    // and the level alone decides which is logged.
    module->core_end = false;
    uint32_t any = 0;
    size_t size = sizeof(any);
    TestSupport::StderrCapture capture;
    module->WritePort(0x14, &any, &size);
    module->WritePort(0x1C, &any, &size);
    const std::string log = capture.Stop();
    EXPECT_EQ(log.find(persist_text), std::string::npos) << log;
    EXPECT_NE(log.find(stream_text), std::string::npos) << log;
    // The level outlives this test, so it is put back for the tests that follow.
    SetLogLevel(0);
}

// Port requests of many threads go through the port's lock: the map and every hook see
// one request at a time (ThreadSanitizer reports it otherwise).
TEST(RegMapPortTest, ConcurrentRequestsAreSerialised)
{
    auto module = MakeModule();
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 500;
    // Holds the threads until all four have arrived; otherwise the first might finish its rounds
    // before the last one starts, and the requests would hardly overlap.
    TestSupport::Barrier start(THREADS);
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the main thread reads them after the joins, so the
    // counters need no lock.
    std::vector<int> failures(THREADS, 0);
    for (int t = 0; t < THREADS; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it. Everything
        // captured by reference outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            start.ArriveAndWait();
            for (int round = 0; round < ROUNDS; ++round)
            {
                uint32_t data = static_cast<uint32_t>(round);
                size_t size = sizeof(data);
                failures[t] += module->WritePort(0x0, &data, &size) != GC_ERR_SUCCESS;
                // The size is both input and output, so it is set before each request. The value
                // read is not compared, since another thread may have written in between.
                size = sizeof(data);
                failures[t] += module->ReadPort(0x0, &data, &size) != GC_ERR_SUCCESS;
                char id[32];
                INFO_DATATYPE type = 0;
                size = sizeof(id);
                failures[t] += module->GetPortInfo(PORT_INFO_ID, &type, id, &size) != GC_ERR_SUCCESS;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < THREADS; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
