// Each document as a consumer reaches it through the exports: its URL and URL
// information, the served bytes and their digest, and every register node against the
// live register map of its port.
#include "ModulePorts.h"
#include "Sha1.h"
#include "Watchdog.h"
#include "XmlTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace LyrXmlTest;
using namespace GenTL;

namespace
{
const char* const UNREADABLE = "The read request contains unreadable register(s).";
const char* const UNWRITABLE = "The write request contains unwritable register(s).";
const char* const PARTIAL_WRITE_UNREADABLE =
    "The partial write request not possible on unreadable  numeric register (read-modify-write needed).";
const char* const OUT_OF_BOUNDS = "The read request exceeds bounds of the register map.";
const char* const GAP = "The read request contains invalid addresses.";

std::string Hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

struct RegisterNode_
{
    std::string name;
    std::string kind;
    uint64_t address;
    uint64_t length;
    std::string access;
};

// The register nodes on the document's own port, in address order.
std::vector<RegisterNode_> RegisterNodes(const GenApiDocument& document, const char* port)
{
    std::vector<RegisterNode_> nodes;
    for (const auto& entry : document.Nodes())
    {
        const XmlElement& node = *entry.second;
        if (node.name != "IntReg" && node.name != "FloatReg" && node.name != "StringReg")
            continue;
        if (node.ChildText("pPort") != port)
            continue;
        nodes.push_back({entry.first, node.name, std::stoull(node.ChildText("Address"), nullptr, 0),
                         std::stoull(node.ChildText("Length"), nullptr, 0), node.ChildText("AccessMode")});
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const RegisterNode_& a, const RegisterNode_& b) { return a.address < b.address; });
    return nodes;
}

// Registers whose handler, behind the map, may refuse this test's plain access: no
// handler serves them, the feature is read-only while the map accepts writes, or the value
// depends on a state the test does not set up (a selected camera register or library
// parameter, a known payload, a file name). The map must still accept the access.
struct HandlerRefusal_
{
    Doc doc;
    const char* name;
    bool read;
    bool write;
};

const HandlerRefusal_ handler_refusals[] = {
    {Doc::Remote, "GenDCStreamingMode_Val", true, true}, {Doc::Remote, "DeviceTemperature_Val", false, true},
    {Doc::Remote, "RegisterValue_Val", false, true},     {Doc::Remote, "LibParamValue_Val", true, true},
    {Doc::Remote, "GrabbingFilename_Val", false, true},  {Doc::DataStream, "PayloadSize_Val", true, false},
};

bool HandlerMayRefuse(Doc doc, const std::string& name, bool write)
{
    for (const HandlerRefusal_& refusal : handler_refusals)
        if (refusal.doc == doc && name == refusal.name)
            return write ? refusal.write : refusal.read;
    return false;
}

// The bytes to write a register back with: a number as read; a text up to and with its
// terminating NUL, a complete write that needs no read access.
std::string WriteBack(const RegisterNode_& node, const std::string& read)
{
    if (node.kind != "StringReg")
        return read;
    const size_t end = read.find('\0');
    return end == std::string::npos ? read : read.substr(0, end + 1);
}

class XmlPort : public testing::TestWithParam<DocumentInfo_>
{
protected:
    Doc doc() const { return GetParam().doc; }

    void ExpectRefused(GC_ERROR result, GC_ERROR code, const std::string& text)
    {
        EXPECT_EQ(result, code);
        if (result != GC_ERR_SUCCESS)
        {
            EXPECT_EQ(ports.LastError().text, text);
        }
    }

    // Leaves a known text as the thread's last error, so that a handler failing without a
    // text of its own cannot be taken for a refusal recorded earlier.
    void MarkLastError()
    {
        size_t size = 0;
        EXPECT_EQ(ports.Api().GCReadPort(ports.Port(doc()), XML_ADDRESS, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    }

    // Not refused by the register map itself (bounds, gaps, access); a handler's own
    // failure is another matter. Call MarkLastError before the access.
    void ExpectMapAccepts(GC_ERROR result)
    {
        if (result == GC_ERR_SUCCESS)
            return;
        const std::string text = ports.LastError().text;
        EXPECT_NE(text, UNREADABLE);
        EXPECT_NE(text, UNWRITABLE);
        EXPECT_NE(text, GAP);
        EXPECT_NE(text, OUT_OF_BOUNDS);
    }

    // Where no other node lies next to the register, the map has nothing there either: a
    // one-byte read of the neighbouring byte finds a gap or the map's end.
    template <class Covered>
    void ExpectNothingBeside(const RegisterNode_& node, const Covered& covered)
    {
        for (uint64_t neighbour : {node.address - 1, node.address + node.length})
        {
            if (node.address == 0 && neighbour == node.address - 1)
                continue;
            if (covered(neighbour))
                continue;
            EXPECT_EQ(ports.Read(doc(), neighbour, 1), GC_ERR_INVALID_ADDRESS) << "byte 0x" << Hex(neighbour);
            const std::string text = ports.LastError().text;
            EXPECT_TRUE(text == GAP || text == OUT_OF_BOUNDS) << "byte 0x" << Hex(neighbour) << ": " << text;
        }
    }

    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
    ModulePorts ports;
};
} // namespace

TEST_P(XmlPort, UrlAndUrlInformation)
{
    const std::string file = ReadDocumentFile(doc());
    const std::string name = GetParam().file_name;
    const std::string url = "local:" + name + ";f0000000;" + Hex(file.size());

    uint32_t count = 0;
    ASSERT_EQ(ports.Api().GCGetNumPortURLs(ports.Port(doc()), &count), GC_ERR_SUCCESS) << ports.LastError().text;
    EXPECT_EQ(count, 1u);

    EXPECT_EQ(ports.UrlInfoString(doc(), URL_INFO_URL), url);
    EXPECT_EQ(ports.UrlInfoString(doc(), URL_INFO_FILENAME), name);
    const std::pair<URL_INFO_CMD, int32_t> numbers[] = {
        {URL_INFO_SCHEMA_VER_MAJOR, 1}, {URL_INFO_SCHEMA_VER_MINOR, 1},  {URL_INFO_FILE_VER_MAJOR, 0},
        {URL_INFO_FILE_VER_MINOR, 1},   {URL_INFO_FILE_VER_SUBMINOR, 0}, {URL_INFO_SCHEME, URL_SCHEME_LOCAL}};
    for (const auto& number : numbers)
        EXPECT_EQ(ports.UrlInfoValue<int32_t>(doc(), number.first, INFO_DATATYPE_INT32), number.second)
            << "URL info " << number.first;
    EXPECT_EQ(ports.UrlInfoValue<uint64_t>(doc(), URL_INFO_FILE_REGISTER_ADDRESS, INFO_DATATYPE_UINT64), XML_ADDRESS);
    EXPECT_EQ(ports.UrlInfoValue<uint64_t>(doc(), URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64), file.size());

    // The URL list: the URL, the schema version 1.1.0, a NUL, and a NUL ending the list.
    size_t size = 0;
    ASSERT_EQ(ports.Api().GCGetPortURL(ports.Port(doc()), nullptr, &size), GC_ERR_SUCCESS);
    std::string list(size, '\0');
    ASSERT_EQ(ports.Api().GCGetPortURL(ports.Port(doc()), &list[0], &size), GC_ERR_SUCCESS);
    EXPECT_EQ(list, url + "?SchemaVersion=1.1.0" + std::string(2, '\0'));
}

// The port serves the document's exact bytes, their SHA1 is the one the URL information
// gives, and the register ends with the last byte of the text.
TEST_P(XmlPort, ServedBytesMatchTheirDigestAndEndWithTheText)
{
    const std::string file = ReadDocumentFile(doc());
    ASSERT_FALSE(file.empty());
    const std::string served = ports.ServedDocument(doc());
    EXPECT_TRUE(served == file) << "the served document differs from " << GetParam().file_name;

    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    std::string digest;
    ASSERT_EQ(ports.UrlInfo(doc(), 0, URL_INFO_FILE_SHA1_HASH, &type, &digest), GC_ERR_SUCCESS)
        << ports.LastError().text;
    EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
    const std::vector<uint8_t> expected = Sha1(served);
    EXPECT_EQ(std::vector<uint8_t>(digest.begin(), digest.end()), expected);

    size_t read = 99;
    ExpectRefused(ports.Read(doc(), XML_ADDRESS + file.size(), 1, nullptr, &read), GC_ERR_INVALID_ADDRESS,
                  OUT_OF_BOUNDS);
    EXPECT_EQ(read, 0u);
    ExpectRefused(ports.Read(doc(), XML_ADDRESS, file.size() + 1), GC_ERR_INVALID_ADDRESS, OUT_OF_BOUNDS);
    std::string last;
    ASSERT_EQ(ports.Read(doc(), XML_ADDRESS + file.size() - 1, 1, &last), GC_ERR_SUCCESS);
    EXPECT_EQ(last, "\n");
    ExpectRefused(ports.Write(doc(), XML_ADDRESS, file.substr(0, 4)), GC_ERR_ACCESS_DENIED, UNWRITABLE);
}

// Every register node names a register of the port's map at its address, as long as the
// node and with its access: readable ones read whole, writable ones written back, the
// others refused with the map's texts; where no other node lies next to a register, the
// map has nothing there either.
TEST_P(XmlPort, RegisterNodesAgreeWithTheLiveMap)
{
    const GenApiDocument document(ports.ServedDocument(doc()));
    const std::vector<RegisterNode_> nodes = RegisterNodes(document, GetParam().port);
    ASSERT_FALSE(nodes.empty());

    auto covered = [&](uint64_t address) {
        if (doc() == Doc::System && address >= 0xE0000000 && address <= 0xE0000080)
            return true; // the System's debug registers, which no document declares
        for (const RegisterNode_& node : nodes)
            if (address >= node.address && address - node.address < node.length)
                return true;
        return false;
    };

    for (const RegisterNode_& node : nodes)
    {
        SCOPED_TRACE(node.name + " at 0x" + Hex(node.address));
        const bool readable = node.access == "RO" || node.access == "RW";
        const bool writable = node.access == "WO" || node.access == "RW";
        ASSERT_TRUE(readable || writable) << node.access;

        std::string bytes;
        size_t read = 0;
        MarkLastError();
        const GC_ERROR read_result = ports.Read(doc(), node.address, node.length, &bytes, &read);
        if (!readable)
        {
            ExpectRefused(read_result, GC_ERR_ACCESS_DENIED, UNREADABLE);
        }
        else if (HandlerMayRefuse(doc(), node.name, false))
        {
            ExpectMapAccepts(read_result);
        }
        else
        {
            EXPECT_EQ(read_result, GC_ERR_SUCCESS) << ports.LastError().text;
            EXPECT_EQ(read, node.length);
        }

        if (!writable)
        {
            ExpectRefused(ports.Write(doc(), node.address, std::string(node.length, '\0')), GC_ERR_ACCESS_DENIED,
                          UNWRITABLE);
        }
        else if (!readable)
        {
            // A part of a write-only number can only be written by reading it first: the
            // map shows the register's extent and access without running the command.
            ExpectRefused(ports.Write(doc(), node.address + 2, std::string(2, '\0')), GC_ERR_ACCESS_DENIED,
                          PARTIAL_WRITE_UNREADABLE);
        }
        else if (read_result == GC_ERR_SUCCESS)
        {
            MarkLastError();
            const GC_ERROR write_result = ports.Write(doc(), node.address, WriteBack(node, bytes));
            if (HandlerMayRefuse(doc(), node.name, true))
            {
                ExpectMapAccepts(write_result);
            }
            else
            {
                EXPECT_EQ(write_result, GC_ERR_SUCCESS) << ports.LastError().text;
            }
        }

        ExpectNothingBeside(node, covered);
    }
}

INSTANTIATE_TEST_SUITE_P(AllDocuments, XmlPort, testing::ValuesIn(documents),
                         [](const testing::TestParamInfo<DocumentInfo_>& info) { return info.param.label; });
