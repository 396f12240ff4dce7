/*
 * Checks how GenTLPort guards and forwards register access and how it answers questions about its
 * URLs. MemoryPort supplies the hooks: the public calls check their arguments, then reach Enter,
 * which logs the request and decides its result before bytes are copied. The URL tests fill a port
 * through ConfigurePort, which may run once per port, and read the records back as a text list or
 * field by field. Refusals are checked by code and mostly also by the text that LastError fetches,
 * so that text has to be read before another failing call replaces it.
 */
#include "GenTLPort.h"

#include "BrandingTestSupport.h"
#include "ErrorHandling.h"
#include "MiscUtils.h"

#include "Barrier.h"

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
// A port over 256 bytes of memory that records every hook call.
class MemoryPort : public GenTLPort
{
public:
    std::string GetID() const override { return "memory port"; }

    uint8_t memory[256] = {};
    // The default lies far outside the memory, so no access fails on purpose until a test sets an
    // address.
    uint64_t failing_address = ~0ull; // answers GC_ERR_IO there
    bool halve_sizes = false;         // reports half the bytes as transferred
    std::vector<std::string> calls;   // "R 0x10 4", "W 0x20 2"

protected:
    GC_ERROR DoReadPort(uint64_t address, void* buffer, size_t& size) override
    {
        const GC_ERROR err = Enter("R", address, size);
        // Enter may have halved size by now, so the copy moves just the bytes that are reported as
        // transferred.
        if (err == GC_ERR_SUCCESS)
            std::memcpy(buffer, memory + address, size);
        return err;
    }
    GC_ERROR DoWritePort(uint64_t address, const void* buffer, size_t& size) override
    {
        const GC_ERROR err = Enter("W", address, size);
        if (err == GC_ERR_SUCCESS)
            std::memcpy(memory + address, buffer, size);
        return err;
    }
    GC_ERROR DoGetPortInfo(PORT_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const override
    {
        // The command number goes into the text so that a test can see that it arrived unchanged.
        return RetErrMsg(GC_ERR_NOT_AVAILABLE, "memory port info " + std::to_string(cmd));
    }

private:
    // Decides the outcome for both directions. The request is logged first, with the size as asked
    // for, so calls also counts the accesses that fail.
    GC_ERROR Enter(const char* kind, uint64_t address, size_t& size)
    {
        calls.push_back(std::string(kind) + " " + std::to_string(address) + " " + std::to_string(size));
        if (address == failing_address)
            return RetErrMsg(GC_ERR_IO, "memory port: failing address");
        // Subtracting avoids the overflow that address + size could have. Address 254 with size 4
        // is refused because 4 > 256 - 254; address 300 is caught by the first test, without which
        // the subtraction would wrap to a huge value.
        if (address > sizeof(memory) || size > sizeof(memory) - address)
            return RetErrMsg(GC_ERR_INVALID_ADDRESS, "memory port: out of range");
        if (halve_sizes)
            size /= 2;
        return GC_ERR_SUCCESS;
    }
};

// PostConstruct must run before the port is used or destroyed, so tests get their ports from here.
std::unique_ptr<MemoryPort> MakePort()
{
    auto port = std::make_unique<MemoryPort>();
    port->PostConstruct();
    return port;
}

ErrorInfo LastError()
{
    ErrorInfo info;
    // ASSERT_TRUE can't be used here, because it returns without a value and this function has to
    // return one.
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info;
}

// ---- Single and stacked access ----------------------------------------------------------

TEST(PortAccessTest, SingleAccessRefusesMissingBufferOrSize)
{
    struct Case
    {
        const char* name;
        bool buffer;
        bool size_pointer;
        size_t size;
    };
    // Each row spoils one argument and keeps the others valid, so the refusal can have just one
    // cause.
    const Case cases[] = {
        {"null buffer", false, true, 4},
        {"null size pointer", true, false, 4},
        {"size 0", true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto port = MakePort();
        uint8_t data[4] = {};
        size_t size = c.size;
        EXPECT_EQ(port->ReadPort(0, c.buffer ? data : nullptr, c.size_pointer ? &size : nullptr),
                  GC_ERR_INVALID_PARAMETER);
        EXPECT_EQ(LastError().text, "ReadPort: invalid buffer/size pointer");
        EXPECT_EQ(port->WritePort(0, c.buffer ? data : nullptr, c.size_pointer ? &size : nullptr),
                  GC_ERR_INVALID_PARAMETER);
        EXPECT_EQ(LastError().text, "WritePort: invalid buffer/size pointer");
        // Refused arguments leave the size as it was, unlike a failing hook, which makes the port
        // set it to 0. The hook must not have been asked at all.
        EXPECT_EQ(size, c.size);
        EXPECT_TRUE(port->calls.empty());
    }
}

TEST(PortAccessTest, SingleAccessPassesTheHookResultAndZeroesTheSizeOnFailure)
{
    auto port = MakePort();
    port->memory[10] = 0x5A;
    uint8_t data[4] = {};
    size_t size = 4;
    ASSERT_EQ(port->ReadPort(10, data, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(data[0], 0x5A);

    // size is still 4 from the read above, so the hook halves it to 2 and the port must pass that
    // on.
    port->halve_sizes = true;
    ASSERT_EQ(port->WritePort(20, data, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 2u); // what the hook left

    size = 4;
    // 300 is beyond the 256 bytes, so the hook itself refuses; its error text must survive the
    // zeroing of the size.
    EXPECT_EQ(port->ReadPort(300, data, &size), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(LastError().text, "memory port: out of range");
    size = 4;
    EXPECT_EQ(port->WritePort(300, data, &size), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(size, 0u);
}

// Runs each row as a read and as a write. In the second row the entry at 0 succeeds, the one at
// 100 fails in the hook and the one at 16 is never tried, so the count comes back as 1 after 2
// hook calls. An entry without buffer or size is refused before its hook, which gives 1 call
// there.
TEST(PortAccessTest, StackedAccessStopsAtTheFirstFailingEntry)
{
    // Index 0 is the read text and index 1 the write text, so the bool write can select one below.
    const char* const bad_stack[] = {"ReadPortStacked: invalid pointer to register entries or their size",
                                     "WritePortStacked: invalid pointer to register entries or their size"};
    struct Entry
    {
        uint64_t address;
        bool buffer;
        size_t size;
    };
    struct Case
    {
        const char* name;
        std::vector<Entry> entries;
        GC_ERROR code;
        size_t count_after; // the consumer's count on success
        size_t hook_calls;
        bool invalid_entry; // failure text is the invalid-entry text
    };
    // clang-format off
    const Case cases[] = {
        {"all succeed", {{0, true, 4}, {8, true, 2}, {16, true, 6}}, GC_ERR_SUCCESS, 3, 3, false},
        {"middle entry fails in the hook", {{0, true, 4}, {100, true, 4}, {16, true, 4}}, GC_ERR_IO, 1, 2, false},
        {"first entry fails", {{100, true, 4}, {0, true, 4}}, GC_ERR_IO, 0, 1, false},
        {"last entry fails", {{0, true, 4}, {8, true, 4}, {100, true, 4}}, GC_ERR_IO, 2, 3, false},
        {"middle entry without buffer", {{0, true, 4}, {8, false, 4}, {16, true, 4}}, GC_ERR_INVALID_PARAMETER, 1,
         1, true},
        {"middle entry of size 0", {{0, true, 4}, {8, true, 0}, {16, true, 4}}, GC_ERR_INVALID_PARAMETER, 1, 1,
         true},
        {"no entries", {}, GC_ERR_SUCCESS, 0, 0, false},
    };
    // clang-format on
    for (const bool write : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(write ? "write: " : "read: ") + c.name);
            auto port = MakePort();
            port->failing_address = 100;
            port->halve_sizes = true; // shows which Size fields are written back
            std::vector<uint8_t> data(64, 0x11);
            std::vector<PORT_REGISTER_STACK_ENTRY> entries;
            // The entries share one buffer. That is enough, as the largest entry has 6 bytes and
            // this test checks counts and sizes, not contents.
            for (const Entry& e : c.entries)
                entries.push_back({e.address, e.buffer ? data.data() : nullptr, e.size});
            // data() of an empty vector may be null, and a null entry pointer is an error of its
            // own. The sentinel gives a valid pointer to go with a count of 0, which must succeed.
            PORT_REGISTER_STACK_ENTRY sentinel{0, nullptr, 0};
            size_t count = entries.size();
            const GC_ERROR err = write ? port->WritePortStacked(entries.empty() ? &sentinel : entries.data(), &count)
                                       : port->ReadPortStacked(entries.empty() ? &sentinel : entries.data(), &count);
            EXPECT_EQ(err, c.code);
            EXPECT_EQ(count, c.count_after);
            EXPECT_EQ(port->calls.size(), c.hook_calls);
            for (size_t i = 0; i < entries.size(); ++i)
            {
                // Entries done get the hook's size; the failing one and those after keep theirs.
                const bool done = i < c.count_after;
                // In the first row sizes 4, 2 and 6 become 2, 1 and 3. When the second entry
                // fails, its size and those behind it stay as the caller set them.
                EXPECT_EQ(entries[i].Size, done ? c.entries[i].size / 2 : c.entries[i].size) << "entry " << i;
            }
            if (c.code != GC_ERR_SUCCESS)
            {
                EXPECT_EQ(LastError().text, c.invalid_entry ? bad_stack[write] : "memory port: failing address");
            }
        }
    }
}

TEST(PortAccessTest, StackedAccessWithoutEntriesOrCount)
{
    auto port = MakePort();
    // This entry is valid, so the two calls that use it can be refused only for their missing
    // count.
    PORT_REGISTER_STACK_ENTRY entry{0, port->memory, 4};
    size_t count = 5;
    // No entry was done, so the count must drop from 5 to 0; a caller must not take the old value
    // for progress.
    EXPECT_EQ(port->ReadPortStacked(nullptr, &count), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(LastError().text, "ReadPortStacked: invalid pointer to register entries or their size");
    count = 5;
    EXPECT_EQ(port->WritePortStacked(nullptr, &count), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(LastError().text, "WritePortStacked: invalid pointer to register entries or their size");
    EXPECT_EQ(port->ReadPortStacked(&entry, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(port->WritePortStacked(&entry, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_TRUE(port->calls.empty());
}

// A stacked request holds the port for all its entries: a reader never sees one of two
// values that a stacked write changes together without the other.
TEST(PortAccessTest, StackedRequestIsAtomicOnItsPort)
{
    auto port = MakePort();
    constexpr int ROUNDS = 2000;
    // Both threads wait here for each other, so that reads and writes overlap instead of running
    // one after the other.
    TestSupport::Barrier start(2);
    std::thread writer([&] {
        start.ArriveAndWait();
        for (int round = 1; round <= ROUNDS; ++round)
        {
            uint32_t value = static_cast<uint32_t>(round);
            // Both registers get the number of the round, so two different values in one read mean
            // that it fell between the two halves of a write. Before the first write both are 0,
            // which also counts as equal.
            PORT_REGISTER_STACK_ENTRY entries[2] = {{0, &value, 4}, {128, &value, 4}};
            size_t count = 2;
            ASSERT_EQ(port->WritePortStacked(entries, &count), GC_ERR_SUCCESS);
        }
    });
    start.ArriveAndWait();
    int torn = 0;
    for (int round = 0; round < ROUNDS; ++round)
    {
        uint32_t a = 0, b = 0;
        PORT_REGISTER_STACK_ENTRY entries[2] = {{0, &a, 4}, {128, &b, 4}};
        size_t count = 2;
        ASSERT_EQ(port->ReadPortStacked(entries, &count), GC_ERR_SUCCESS);
        torn += a != b;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST(PortAccessTest, PortInfoComesFromTheHookUnchanged)
{
    auto port = MakePort();
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(port->GetPortInfo(PORT_INFO_VENDOR, &type, nullptr, &size), GC_ERR_NOT_AVAILABLE);
    // The 1 is the number of the command asked for, as the hook wrote it.
    EXPECT_EQ(LastError().text, "memory port info 1");
}

// ---- URL records ------------------------------------------------------------------------

const char* const XML_NAME = "Vendor_lyr_System_0_1_0.xml";

// Three different numbers, so that a mix-up of major, minor and subminor shows in the records.
class UrlBranding : public ProducerLikeBranding
{
public:
    uint32_t XMLVersionMajor() const override { return 3; }
    uint32_t XMLVersionMinor() const override { return 4; }
    uint32_t XMLVersionSubminor() const override { return 5; }
};

// Makes a digest whose bytes all differ, 0xA0, 0xA1 and so on, so that a shifted or shortened copy
// is noticed.
Sha1Digest TestSha1()
{
    Sha1Digest sha1(SHA1_HASH_SIZE);
    for (size_t i = 0; i < sha1.size(); ++i)
        sha1[i] = static_cast<uint8_t>(0xA0 + i);
    return sha1;
}

// The XML text's length, 0x1234 bytes, shows up in hexadecimal in the URL.
const std::string XML_TEXT(0x1234, 'x');

std::unique_ptr<MemoryPort> MakeModulePort()
{
    // The branding has to be in place before MakeModuleURLInfo runs, because the file version in
    // the record comes from it.
    InitBranding()->StartupConfigure(MakeSharedPointer<UrlBranding>());
    auto port = MakePort();
    port->ConfigurePort({MakeModuleURLInfo(XML_NAME, XML_TEXT, TestSha1())});
    return port;
}

TEST(PortUrlTest, UnconfiguredPortHasNoUrls)
{
    auto port = MakePort();
    uint32_t num = 7;
    // Without ConfigurePort the count is refused rather than answered with 0, and num keeps its 7.
    EXPECT_EQ(port->GetNumPortURLs(&num), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(LastError().text, "GetNumPortURLs: this module does not implement a port");
    EXPECT_EQ(num, 7u);
    size_t size = 64;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(port->GetPortURLInfo(0, URL_INFO_URL, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(LastError().text, "GetPortURLInfo: this module does not implement a port");
    // The size pointer is checked before the lack of URLs, so a null pointer gives the parameter
    // error even on a port without URLs.
    EXPECT_EQ(port->GetPortURL(nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(LastError().text, "GetPortURL: invalid buffer size pointer");
    EXPECT_EQ(port->GetPortURL(nullptr, &size), GC_ERR_NO_DATA);
    EXPECT_EQ(LastError().text, "GetPortURL: no URL's available for this port");
    EXPECT_EQ(size, 64u);
}

TEST(PortUrlTest, ModuleUrlRecord)
{
    InitBranding()->StartupConfigure(MakeSharedPointer<UrlBranding>());
    const URLInfo info = MakeModuleURLInfo(XML_NAME, XML_TEXT, TestSha1());
    // Address and length follow the file name in hexadecimal without a prefix: 0xF0000000 becomes
    // f0000000 and the 4660 bytes of text become 1234.
    EXPECT_EQ(info.url, std::string("local:") + XML_NAME + ";f0000000;1234");
    EXPECT_EQ(info.url, BuildLocalURL(XML_NAME, XML_TEXT, xml_port_address));
    EXPECT_EQ(info.file_ver_major, 3);
    EXPECT_EQ(info.file_ver_minor, 4);
    EXPECT_EQ(info.file_ver_subminor, 5);
    EXPECT_EQ(info.schema_ver_major, 1);
    EXPECT_EQ(info.schema_ver_minor, 1);
    EXPECT_EQ(info.sha1_hash, TestSha1());
    EXPECT_EQ(info.scheme, URL_SCHEME_LOCAL);
    EXPECT_EQ(info.reg_address, 0xF0000000u);
    EXPECT_EQ(info.reg_size, XML_TEXT.size());
    EXPECT_EQ(info.filename, XML_NAME);
    EXPECT_TRUE(info.file_ver_available && info.schema_ver_available && info.sha1_available);

    // A record that nobody filled must have defined values too, with its availability flags off.
    const URLInfo_ fresh;
    EXPECT_TRUE(fresh.url.empty() && fresh.filename.empty() && fresh.sha1_hash.empty());
    EXPECT_EQ(fresh.scheme, URL_SCHEME_LOCAL);
    EXPECT_EQ(fresh.reg_size, 0u);
    EXPECT_FALSE(fresh.file_ver_available || fresh.schema_ver_available || fresh.sha1_available);
}

TEST(PortUrlTest, UrlListText)
{
    auto port = MakeModulePort();
    uint32_t num = 0;
    ASSERT_EQ(port->GetNumPortURLs(&num), GC_ERR_SUCCESS);
    EXPECT_EQ(num, 1u);
    EXPECT_EQ(port->GetNumPortURLs(nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(LastError().text, "GetNumPortURLs: invalid num_urls pointer");

    // One null character ends the URL and another ends the list. They are added as a counted
    // string, because a literal would be cut at the first of them.
    const std::string expected =
        std::string("local:") + XML_NAME + ";f0000000;1234?SchemaVersion=1.1.0" + std::string(2, '\0');
    // With no buffer the call reports the space needed, both closing null characters included.
    size_t size = 0;
    ASSERT_EQ(port->GetPortURL(nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, expected.size());

    // The 8 extra bytes and the filler 'z' show whether the port writes past the end of its text.
    std::vector<char> buffer(expected.size() + 8, 'z');
    // One byte too few must fail without a partial copy; the size stays as passed in and is not
    // replaced by the size needed.
    size = expected.size() - 1;
    EXPECT_EQ(port->GetPortURL(buffer.data(), &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(LastError().text, "GetPortURL: the buffer is not sufficient for the URL string.");
    EXPECT_EQ(size, expected.size() - 1);
    EXPECT_EQ(buffer[0], 'z');

    size = buffer.size();
    ASSERT_EQ(port->GetPortURL(buffer.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(std::string(buffer.data(), expected.size()), expected);
    EXPECT_EQ(buffer[expected.size()], 'z');
}

TEST(PortUrlTest, UrlListTextOfSeveralUrls)
{
    auto port = MakePort();
    const Sha1Digest sha1(SHA1_HASH_SIZE, 1);
    // The fifth and sixth arguments are the schema version, so 2 and 12 appear below as 2.12.0,
    // with 0 as the third part. The entries keep the order given here.
    port->ConfigurePort(
        {MakeURLInfo("local:a.xml;10;20", 1, 0, 0, 1, 0, sha1, URL_SCHEME_LOCAL, 0x10, 0x20, "a.xml", true, true, true),
         MakeURLInfo("file:///x/b.xml", 1, 0, 0, 2, 12, sha1, URL_SCHEME_FILE, 0, 0, "b.xml", true, true, true)});
    const std::string expected = std::string("local:a.xml;10;20?SchemaVersion=1.0.0") + '\0' +
                                 "file:///x/b.xml?SchemaVersion=2.12.0" + '\0' + '\0';
    std::vector<char> buffer(128, 'z');
    size_t size = buffer.size();
    ASSERT_EQ(port->GetPortURL(buffer.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(buffer.data(), size), expected);
}

// Copies the value in the machine's own byte order, the form in which the port is expected to put
// numbers into the caller's buffer.
template <class T>
std::vector<uint8_t> BytesOf(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::vector<uint8_t> StringBytes(const std::string& text)
{
    // The + 1 takes in the closing null character, which counts towards the size of a string
    // answer.
    return std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1);
}

TEST(PortUrlTest, UrlInfoOfAModuleUrl)
{
    auto port = MakeModulePort();
    const std::string url = std::string("local:") + XML_NAME + ";f0000000;1234";
    const Sha1Digest sha1 = TestSha1();
    struct Case
    {
        URL_INFO_CMD cmd;
        INFO_DATATYPE type;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {URL_INFO_URL, INFO_DATATYPE_STRING, StringBytes(url)},
        {URL_INFO_SCHEMA_VER_MAJOR, INFO_DATATYPE_INT32, BytesOf<int32_t>(1)},
        {URL_INFO_SCHEMA_VER_MINOR, INFO_DATATYPE_INT32, BytesOf<int32_t>(1)},
        {URL_INFO_FILE_VER_MAJOR, INFO_DATATYPE_INT32, BytesOf<int32_t>(3)},
        {URL_INFO_FILE_VER_MINOR, INFO_DATATYPE_INT32, BytesOf<int32_t>(4)},
        {URL_INFO_FILE_VER_SUBMINOR, INFO_DATATYPE_INT32, BytesOf<int32_t>(5)},
        {URL_INFO_FILE_SHA1_HASH, INFO_DATATYPE_BUFFER, sha1},
        {URL_INFO_FILE_REGISTER_ADDRESS, INFO_DATATYPE_UINT64, BytesOf<uint64_t>(0xF0000000)},
        {URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64, BytesOf<uint64_t>(0x1234)},
        {URL_INFO_SCHEME, INFO_DATATYPE_INT32, BytesOf<int32_t>(URL_SCHEME_LOCAL)},
        {URL_INFO_FILENAME, INFO_DATATYPE_STRING, StringBytes(XML_NAME)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("command " + std::to_string(c.cmd));
        INFO_DATATYPE type = -1;
        size_t size = 0;
        // The usual two steps: a call without buffer yields the size, a second one with a buffer
        // of that size yields the data. A size that is too large or too small fails the comparison
        // before the buffer is filled.
        ASSERT_EQ(port->GetPortURLInfo(0, c.cmd, &type, nullptr, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(size, c.bytes.size());
        std::vector<uint8_t> buffer(c.bytes.size());
        ASSERT_EQ(port->GetPortURLInfo(0, c.cmd, &type, buffer.data(), &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(buffer, c.bytes);
    }

    INFO_DATATYPE type = 0;
    size_t size = 64;
    // The port has one URL, so index 1 is the first invalid one.
    EXPECT_EQ(port->GetPortURLInfo(1, URL_INFO_URL, &type, nullptr, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(LastError().text, "GetPortURLInfo: invalid URL index, not that many URLs available");
    // 11 comes right after the last known command, URL_INFO_FILENAME, which is 10; -1 checks the
    // other end.
    for (const URL_INFO_CMD unknown : {11, 1000, -1})
    {
        EXPECT_EQ(port->GetPortURLInfo(0, unknown, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);
        EXPECT_EQ(LastError().text, "GetPortURLInfo: unknown URL info command requested");
    }
}

TEST(PortUrlTest, UrlInfoAnswersOnlyWhatIsKnown)
{
    const Sha1Digest sha1(SHA1_HASH_SIZE, 9);
    const char* const schema = "GetPortURLInfo: schema version not available";
    const char* const version = "GetPortURLInfo: XML version not available";
    const char* const hash = "GetPortURLInfo: SHA1 hash not available";
    const char* const local_only =
        "GetPortURLInfo: XML file register address/size  available only for local URL scheme";
    const char* const ok = nullptr;
    struct Case
    {
        const char* name;
        URL_SCHEME_ID scheme;
        bool known; // the three availability flags
        // answers to commands 0..10: nullptr means success, else the failure text
        const char* answers[11];
    };
    // clang-format off
    const Case cases[] = {
        {"local, nothing known", URL_SCHEME_LOCAL, false,
         {ok, schema, schema, version, version, version, hash, ok, ok, ok, ok}},
        {"file scheme", URL_SCHEME_FILE, true, {ok, ok, ok, ok, ok, ok, ok, local_only, local_only, ok, ok}},
        {"web scheme", URL_SCHEME_HTTP, true,
         {ok, ok, ok, ok, ok, ok, ok, local_only, local_only, ok,
          "GetPortURLInfo: XML file name available only for local or file URL scheme"}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        auto port = MakePort();
        port->ConfigurePort(
            {MakeURLInfo("u", 1, 2, 3, 4, 5, sha1, c.scheme, 0x10, 0x20, "f.xml", c.known, c.known, c.known)});
        for (URL_INFO_CMD cmd = 0; cmd <= URL_INFO_FILENAME; ++cmd)
        {
            SCOPED_TRACE(std::string(c.name) + ", command " + std::to_string(cmd));
            uint8_t buffer[64];
            INFO_DATATYPE type = 0;
            // Reset for each command, because a successful answer replaces it with the size of the
            // data, and a refusal is expected to leave it alone.
            size_t size = sizeof(buffer);
            const GC_ERROR err = port->GetPortURLInfo(0, cmd, &type, buffer, &size);
            if (c.answers[cmd] == ok)
            {
                EXPECT_EQ(err, GC_ERR_SUCCESS);
            }
            else
            {
                EXPECT_EQ(err, GC_ERR_NOT_AVAILABLE);
                EXPECT_EQ(LastError().text, c.answers[cmd]);
                EXPECT_EQ(size, sizeof(buffer));
            }
        }
    }
}

TEST(PortUrlDeathTest, BrokenUrlTablesEndTheProcess)
{
    const Sha1Digest sha1(SHA1_HASH_SIZE, 1);
    // A digest of 19 bytes is one short of a SHA-1 hash and is caught as soon as the record is
    // made.
    EXPECT_DEATH(MakeURLInfo("u", 0, 0, 0, 1, 1, Sha1Digest(19, 1), URL_SCHEME_LOCAL, 0, 1, "f", true, true, true),
                 "sha1_hash.size");
    // The list is empty both times, so it is the second call itself that is refused, not a second
    // set of URLs.
    EXPECT_DEATH(
        {
            auto port = MakePort();
            port->ConfigurePort({});
            port->ConfigurePort({});
        },
        "configured");
    struct Case
    {
        URLInfo info;
        const char* message;
    };
    // Each row breaks one field. The records are built outside the death statement, so MakeURLInfo
    // has to accept them; the check comes later, when the port answers.
    const Case cases[] = {
        {MakeURLInfo("", 0, 0, 0, 1, 1, sha1, URL_SCHEME_LOCAL, 0, 1, "f", true, true, true), "url.empty"},
        {MakeURLInfo("u", 0, 0, 0, 1, 1, sha1, URL_SCHEME_LOCAL, 0, 1, "", true, true, true), "filename.empty"},
        {MakeURLInfo("u", 0, 0, 0, 1, 1, sha1, URL_SCHEME_LOCAL, 0, 0, "f", true, true, true), "reg_size"},
    };
    for (const Case& c : cases)
    {
        // Asking for the scheme ends the process although the broken field is another one: the
        // record is checked as a whole, not just the value requested.
        EXPECT_DEATH(
            {
                auto port = MakePort();
                port->ConfigurePort({c.info});
                uint32_t num = 0;
                port->GetNumPortURLs(&num); // listing is fine, answering is not
                size_t size = 0;
                INFO_DATATYPE type = 0;
                port->GetPortURLInfo(0, URL_INFO_SCHEME, &type, nullptr, &size);
            },
            c.message);
    }
}

} // namespace
