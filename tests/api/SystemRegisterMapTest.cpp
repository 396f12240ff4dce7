// The System's register map through its port: identity registers, the interface list and
// selector, the update time-out, the XML text, and the debug registers, which the System
// XML does not declare.

#include "SystemTestSupport.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
using namespace SystemTest;

// Writing INTERFACE_UPDATE_LIST runs a discovery and publishes its result. NR_INTERFACES then
// gives the count, and INTERFACE_ID gives the entry that INTERFACE_SELECTOR picks.
constexpr uint64_t NR_INTERFACES = 0x10000004;
constexpr uint64_t INTERFACE_UPDATE_LIST = 0x10000000;
constexpr uint64_t INTERFACE_SELECTOR = 0x10000008;
constexpr uint64_t INTERFACE_UPDATE_TIMEOUT = 0x1000000C;
constexpr uint64_t INTERFACE_ID = 0x10000010;
constexpr uint64_t DBG_BASE = 0xE0000000;
// Kept as an array, not a pointer, so that sizeof yields the text's size; the tests subtract 1 for
// the terminating NUL.
const char kSystemXml[] = "<RegisterDescription ModelName=\"TestSystem\"/>";

using SystemRegisterMapTest = SystemFixture;

TEST_F(SystemRegisterMapTest, IdentityRegistersMatchTheTLInformation)
{
    char path[PATH_MAX];
    // An unset variable makes realpath fail too, and the assertion then ends the test before the
    // uninitialised path is read.
    ASSERT_NE(realpath(std::getenv("LYR_TEST_PRODUCER"), path), nullptr);
    // Keeps what follows the last slash: for "/a/b.cti" rfind gives 2, so the name starts at 3 and
    // is "b.cti".
    const std::string file = std::string(path).substr(std::string(path).rfind('/') + 1);
    const struct
    {
        uint64_t address;
        // The whole register width in bytes; ReadString cuts the result at the first NUL, so the
        // padding takes no part in the comparison.
        size_t length;
        std::string expected;
    } strings[] = {
        {0x000, 512, path}, // TLID
        {0x200, 512, path}, // TLPath
        {0x400, 32, "Test Vendor"},
        {0x420, 32, "testtl"},
        {0x440, 32, file}, // TLFileName
        {0x460, 32, "Test GenTL Producer"},
        {0x480, 16, "0.0.1"},
    };
    for (const auto& s : strings)
        EXPECT_EQ(ReadString(system, s.address, s.length), s.expected) << std::hex << s.address;
    // The numeric registers start right behind the last string: 0x480 plus 16 bytes is 0x490.
    EXPECT_EQ(ReadU32(system, 0x490), 1u) << "GenTLVersionMajor";
    EXPECT_EQ(ReadU32(system, 0x494), 6u) << "GenTLVersionMinor";
    EXPECT_EQ(ReadU32(system, 0x0F000000), 0u) << "MagicReadZero";
}

TEST_F(SystemRegisterMapTest, TheXMLTextLiesWhereTheURLSays)
{
    char url[256] = {};
    size_t size = sizeof url;
    ASSERT_EQ(api.GCGetPortURL(system, url, &size), GC_ERR_SUCCESS);
    // The URL carries the length as bare lower-case hex: the 45 characters of kSystemXml become
    // "2d".
    const std::string length_hex = [] {
        char text[16];
        std::snprintf(text, sizeof text, "%zx", sizeof kSystemXml - 1);
        return std::string(text);
    }();
    EXPECT_EQ(std::string(url), "local:Test_System.xml;f0000000;" + length_hex + "?SchemaVersion=1.1.0");
    // Reads from the address and for the length that the URL has just announced, without the
    // terminating NUL.
    EXPECT_EQ(ReadString(system, 0xF0000000, sizeof kSystemXml - 1), kSystemXml);

    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    char name[64] = {};
    const std::pair<PORT_INFO_CMD, const char*> names[] = {{PORT_INFO_MODULE, "TLSystem"},
                                                           {PORT_INFO_PORTNAME, "TLPort"}};
    for (const auto& [cmd, expected] : names)
    {
        // The call takes the size as input and output, so the full capacity has to be restored
        // before each query.
        size = sizeof name;
        EXPECT_EQ(api.GCGetPortInfo(system, cmd, &type, name, &size), GC_ERR_SUCCESS);
        EXPECT_STREQ(name, expected);
    }
}

TEST_F(SystemRegisterMapTest, TheUpdateListRegisterPublishesAndTheSelectorClampsOnRead)
{
    EXPECT_EQ(ReadU32(system, NR_INTERFACES), 0u);
    EXPECT_EQ(ReadU32(system, INTERFACE_SELECTOR), 0u) << "nothing published";
    EXPECT_EQ(ReadString(system, INTERFACE_ID, 128), "");

    // This only scripts what the producer will find; the registers change with the write that
    // follows.
    Lists({"eth0", "eth1"});
    ASSERT_EQ(WriteU32(system, INTERFACE_UPDATE_LIST, 12345), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadU32(system, NR_INTERFACES), 2u);
    EXPECT_EQ(ReadString(system, INTERFACE_ID, 128), InterfaceID("eth0"));
    // With two interfaces the highest index is 1, so the stored 7 reads back as 1 and selects
    // "eth1".
    ASSERT_EQ(WriteU32(system, INTERFACE_SELECTOR, 7), GC_ERR_SUCCESS) << "stored unchecked";
    EXPECT_EQ(ReadU32(system, INTERFACE_SELECTOR), 1u);
    EXPECT_EQ(ReadString(system, INTERFACE_ID, 128), InterfaceID("eth1"));

    // With a single entry left the same selector, not written again, falls to index 0.
    Lists({"eth1"});
    ASSERT_EQ(WriteU32(system, INTERFACE_UPDATE_LIST, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadString(system, INTERFACE_ID, 128), InterfaceID("eth1")) << "clamped to the one left";

    script.list_interfaces_error = GC_ERR_IO;
    EXPECT_EQ(WriteU32(system, INTERFACE_UPDATE_LIST, 1), GC_ERR_SUCCESS) << "whatever the discovery answered";
}

TEST_F(SystemRegisterMapTest, TheUpdateTimeoutRegisterReachesTheListing)
{
    // The register has 32 bits and the listing's time-out 64: all ones must arrive as all ones,
    // not as 4294967295 milliseconds.
    const struct
    {
        uint32_t written;
        uint64_t listed;
    } cases[] = {
        {250, 250},
        {0xFFFFFFFF, std::numeric_limits<uint64_t>::max()},
        {0, TestProducer::default_discovery_timeout_ms}, // 0 means the default
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(WriteU32(system, INTERFACE_UPDATE_TIMEOUT, c.written), GC_ERR_SUCCESS);
        // The register returns the raw value, so a written 0 stays 0 here although the listing
        // gets the default.
        EXPECT_EQ(ReadU32(system, INTERFACE_UPDATE_TIMEOUT), c.written);
        // Overwrites what the previous case left, so that a stale time-out cannot pass for this
        // one's.
        script.last_list_interfaces_timeout = 12345;
        ASSERT_EQ(WriteU32(system, INTERFACE_UPDATE_LIST, 1), GC_ERR_SUCCESS);
        EXPECT_EQ(script.last_list_interfaces_timeout, c.listed) << c.written;
    }
}

TEST_F(SystemRegisterMapTest, DebugRegistersKeepWhatIsWrittenWithTheirAccessModes)
{
    ASSERT_EQ(WriteU32(system, DBG_BASE + 0x04, 0x1234), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadU32(system, DBG_BASE + 0x0C), 0x1234u) << "the write-only value reads back here";
    ASSERT_EQ(WriteU32(system, DBG_BASE + 0x08, 0x5678), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadU32(system, DBG_BASE + 0x08), 0x5678u);

    // The strings follow the same pattern as the integers: 0x20 is written and 0x60 shows the
    // result, while 0x40 allows both.
    ASSERT_EQ(WriteString(system, DBG_BASE + 0x20, "write only", 32), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadString(system, DBG_BASE + 0x60, 32), "write only");
    ASSERT_EQ(WriteString(system, DBG_BASE + 0x40, "read write", 32), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadString(system, DBG_BASE + 0x40, 32), "read write");

    uint32_t value = 0;
    // Four bytes are enough for the string register at 0x20 too, as the access mode alone is
    // expected to decide the answer.
    for (const uint64_t write_only : {DBG_BASE, DBG_BASE + 0x04, DBG_BASE + 0x20, DBG_BASE + 0x80})
    {
        size_t size = sizeof value;
        EXPECT_EQ(api.GCReadPort(system, write_only, &value, &size), GC_ERR_ACCESS_DENIED) << std::hex << write_only;
    }
    for (const uint64_t read_only : {DBG_BASE + 0x0C, DBG_BASE + 0x60})
    {
        size_t size = sizeof value;
        EXPECT_EQ(api.GCWritePort(system, read_only, &value, &size), GC_ERR_ACCESS_DENIED) << std::hex << read_only;
    }
}

TEST_F(SystemRegisterMapTest, FeaturePersistenceAndRegisterStreamingBracketsSucceed)
{
    // The literals must share one type for the braced list to be deduced; they are int here and
    // widen to uint64_t in the loop variable.
    for (const uint64_t address : {0x0E000000, 0x0E000004, 0x0E000008, 0x0E00000C})
        EXPECT_EQ(WriteU32(system, address, 1), GC_ERR_SUCCESS) << std::hex << address;
}

} // namespace
