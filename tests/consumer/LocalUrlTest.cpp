// The URL a port gives for its document, parsed as the producer wrote it or refused.
#include "LocalUrl.h"

#include <gtest/gtest.h>

using GenTLTools::LocalUrl;
using GenTLTools::ParseLocalUrl;

namespace
{
struct UrlCase_
{
    const char* url;
    bool parses;
    // From here on, the fields are compared only in rows that parse.
    const char* file;
    uint64_t address;
    uint64_t length;
};

// Address and length are hexadecimal with or without 0x, so 3BF is 959. Sixteen f's are the
// largest address that fits 64 bits; a 1 with sixteen zeros is one more and must be refused, not
// wrapped. The rows with -10, a bare 0x and a trailing blank matter because the C library's
// strtoull would take at least a part of each as a number.
const UrlCase_ url_cases[] = {
    {"local:Test_Remotedevice.xml;f0000000;2d", true, "Test_Remotedevice.xml", 0xF0000000, 0x2D},
    {"local:Cam.xml;F0F00000;3BF?SchemaVersion=1.1.0", true, "Cam.xml", 0xF0F00000, 0x3BF},
    {"local:///Cam.xml;10;20", true, "Cam.xml", 0x10, 0x20},
    {"Local:Cam.xml;0x10;0X20", true, "Cam.xml", 0x10, 0x20},
    // Only the last two fields are numbers.
    {"local:a;b.xml;10;20", true, "a;b.xml", 0x10, 0x20},
    {"local:Cam.xml;ffffffffffffffff;1", true, "Cam.xml", UINT64_MAX, 1},
    {"file:///tmp/Cam.xml", false, "", 0, 0},
    {"http://camera/Cam.xml", false, "", 0, 0},
    {"", false, "", 0, 0},
    {"local:", false, "", 0, 0},
    {"local:Cam.xml", false, "", 0, 0},
    {"local:Cam.xml;f0000000", false, "", 0, 0},
    {"local:Cam.xml;;20", false, "", 0, 0},
    {"local:Cam.xml;10;", false, "", 0, 0},
    {"local:;10;20", false, "", 0, 0},
    {"local:Cam.xml;10;0", false, "", 0, 0},
    {"local:Cam.xml;10000000000000000;20", false, "", 0, 0},
    {"local:Cam.xml;f000g000;20", false, "", 0, 0},
    {"local:Cam.xml;10;20 ", false, "", 0, 0},
    {"local:Cam.xml;-10;20", false, "", 0, 0},
    {"local:Cam.xml;0x;20", false, "", 0, 0},
};

TEST(LocalUrl, ParsesTheProducersUrlsAndRefusesTheRest)
{
    for (const UrlCase_& c : url_cases)
    {
        SCOPED_TRACE(c.url);
        const std::optional<LocalUrl> url = ParseLocalUrl(c.url);
        // Ends the test at the first row that differs, so the optional is dereferenced below only
        // when it holds a value.
        ASSERT_EQ(url.has_value(), c.parses);
        if (!url)
            continue;
        EXPECT_EQ(url->file, c.file);
        EXPECT_EQ(url->address, c.address);
        EXPECT_EQ(url->length, c.length);
    }
}
} // namespace
