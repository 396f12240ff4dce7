// The document a port names in its URLs, read from the port, and the URLs and answers
// of a producer that the consumer does not follow.
#include "PortDocument.h"
#include "FakePort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace GenTLTools;

namespace
{
// The same address as the f0000000 in the URLs below; the two must change together.
constexpr uint64_t base = 0xF0000000;
const std::string text = "<RegisterDescription ModelName=\"Cam\"/>";

// A port whose memory holds the text at its base, followed by NUL padding.
void HoldText(ConsumerTest::FakePort& port)
{
    port.base = base;
    port.memory.assign(text.begin(), text.end());
    port.memory.resize(text.size() + 8, 0);
}

TEST(PortDocument, ReadsTheDocumentOfTheFirstLocalUrl)
{
    ConsumerTest::FakePort port;
    HoldText(port);
    char length[16];
    // In hexadecimal, as the URL has it: 38 characters of text and 8 NULs make 46, written 2e.
    std::snprintf(length, sizeof length, "%zx", port.memory.size());
    // The first URL is not a local one, so it must be passed over for the second.
    port.urls = {"file:///elsewhere/Other.xml",
                 std::string("local:Cam.xml;f0000000;") + length + "?SchemaVersion=1.1.0"};
    PortDocument document;
    std::string problem;
    ASSERT_TRUE(ReadPortDocument(port.Api(), port.Handle(), document, problem)) << problem;
    EXPECT_EQ(document.file, "Cam.xml");
    // The URL's length covers the NUL padding, so the 8 NULs must have been cut off the text.
    EXPECT_EQ(document.text, text);
}

struct Unread_
{
    std::vector<std::string> urls;
    const char* why;
    bool port_read;
};

// In the second row the local URL lacks its length, so there is nothing to read and the reason
// quotes the first URL. 1000001 is hexadecimal for 16777217, one byte more than 16 MiB, and is
// refused before a read. e0000000 lies below the base, so FakePort answers GC_ERR_INVALID_ADDRESS,
// which is -1015.
const Unread_ unread_cases[] = {
    {{}, "the port names no document", false},
    {{"file:///elsewhere/Cam.xml", "local:Cam.xml;f0000000"},
     "no document of its own (\"file:///elsewhere/Cam.xml\")",
     false},
    {{"local:Cam.zip;f0000000;20"}, "\"Cam.zip\" is compressed", false},
    {{"local:Cam.xml;f0000000;1000001"}, "\"Cam.xml\" is 16777217 bytes long", false},
    {{"local:Cam.xml;e0000000;20"}, "GCReadPort of \"Cam.xml\" answered -1015", true},
    {{"local:" + std::string(5000, 'a') + ".xml;f0000000;20"}, "no document of its own", false},
};

TEST(PortDocument, SaysWhyWhenThereIsNoDocumentToRead)
{
    for (const Unread_& c : unread_cases)
    {
        SCOPED_TRACE(c.why);
        ConsumerTest::FakePort port;
        HoldText(port);
        port.urls = c.urls;
        PortDocument document;
        std::string problem;
        EXPECT_FALSE(ReadPortDocument(port.Api(), port.Handle(), document, problem));
        EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
        // Tells a refusal decided from the URLs alone from one that the port gave.
        EXPECT_EQ(port.reads > 0, c.port_read);
    }
}
} // namespace
