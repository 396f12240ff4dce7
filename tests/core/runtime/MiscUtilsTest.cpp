/*
 * Checks the small helpers that build module IDs and URLs, split alternative IDs and paths, and
 * format or cut up strings. Tests on the ModuleIDTest fixture run with a producer-like branding,
 * which supplies the prefix, the separator and some IDs of its own. The plain tests run without
 * that branding and show the framework's fallbacks. Most cases are pairs of an input and the exact
 * text expected.
 */
#include "MiscUtils.h"

#include "BrandingTestSupport.h"

#include <gtest/gtest.h>

using namespace GenTLCore;

namespace
{
class ModuleIDTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so this branding lasts for one test only.
    ScopedProducerLikeBranding branding;
};

TEST_F(ModuleIDTest, IDsCombineThePrefixWithFixedTexts)
{
    EXPECT_EQ(BuildSystemID(false), "LyrTL_SYSTEM");
    EXPECT_EQ(BuildInterfaceID("X"), "LyrTL_ITF_X");
    EXPECT_EQ(BuildDeviceID("cam1", "vendor", "model"), "LyrTL_DEV_cam1") << "DevID answers empty";
    EXPECT_EQ(BuildRemoteID("cam1"), "LyrTL_RMT_cam1");
    EXPECT_EQ(BuildStreamID("dev", "stm"), "dev stm") << "the branding's own stream ID wins";
    // The buffer ID extends the stream ID, so the branding's "dev stm" comes back here with "_BUF"
    // and the index added.
    EXPECT_EQ(BuildBufferID("dev", "stm", 12), "dev stm_BUF12");
}

TEST_F(ModuleIDTest, EventIDsNameTheirKind)
{
    // clang-format off
    const std::pair<GenTL::EVENT_TYPE, const char*> cases[] = {
        {GenTL::EVENT_ERROR, "LyrTL_EVTerr"},          {GenTL::EVENT_NEW_BUFFER, "LyrTL_EVTnewbuf"},
        {GenTL::EVENT_FEATURE_INVALIDATE, "LyrTL_EVTftrinv"}, {GenTL::EVENT_FEATURE_CHANGE, "LyrTL_EVTftrchn"},
        {GenTL::EVENT_REMOTE_DEVICE, "LyrTL_EVTrmtdev"}, {GenTL::EVENT_MODULE, "LyrTL_EVTmod"},
    };
    // clang-format on
    for (const auto& [type, id] : cases)
        EXPECT_EQ(BuildEventID(type), id);
}

TEST(ModuleIDDeathTest, UnknownEventTypesAndEmptyUniqueStringsAreProgrammingErrors)
{
    // 6 and -1 lie just outside the two ends of the event types named in the table above.
    EXPECT_DEATH(BuildEventID(6), "Unknown event type");
    EXPECT_DEATH(BuildEventID(-1), "Unknown event type");
    EXPECT_DEATH(BuildInterfaceID(""), "unique_str.empty");
}

TEST(DefaultBrandingIDTest, WithoutABrandingIDTheFrameworkBuildsItsOwn)
{
    // Default branding: empty prefix and empty StmID answer.
    EXPECT_EQ(BuildStreamID("dev", "stm"), "_STMstm_dev");
    EXPECT_EQ(BuildDeviceID("cam", "v", "m"), "_DEV_cam");
}

TEST(LocalURLTest, AddressAndDocumentLengthAreLowerCaseHex)
{
    // The address comes first and the document length second, both in hexadecimal without a
    // prefix: 4660 characters are written as 1234.
    EXPECT_EQ(BuildLocalURL("file.xml", std::string(4660, 'x'), 0xF0000000ull), "local:file.xml;f0000000;1234");
    EXPECT_EQ(BuildLocalURL("empty.xml", "", 0xABCull), "local:empty.xml;abc;0");
}

TEST_F(ModuleIDTest, AlternativeIDsSplitAtTheFirstInnerSeparator)
{
    struct Case
    {
        const char* id;
        bool alternative;
        const char* key;
        const char* value;
    };
    // An ID is alternative when it begins with the separator. The key runs to the next separator
    // and the value keeps any later ones. "#ab" has no second separator, so it counts as
    // alternative but yields no parts.
    const Case cases[] = {
        {"#a#b#c", true, "a", "b#c"}, {"#ab", true, "", ""},  {"a#b", false, "", ""},
        {"##v", true, "", "v"},       {"#k#", true, "k", ""}, {"", false, "", ""},
    };
    for (const Case& c : cases)
    {
        // The old contents show that both outputs are cleared even when there is nothing to split.
        std::string key = "stale", value = "stale";
        EXPECT_EQ(IsAlternativeModID(c.id), c.alternative) << c.id;
        SplitAlternativeModID(c.id, key, value);
        EXPECT_EQ(key, c.key) << c.id;
        EXPECT_EQ(value, c.value) << c.id;
    }
}

TEST(AlternativeIDTest, ANulSeparatorTurnsTheFeatureOff)
{
    std::string key, value;
    EXPECT_FALSE(IsAlternativeModID(std::string(1, '\0') + "a"));
    // The explicit length of 4 is needed because the literal begins with a NUL and would otherwise
    // give an empty string.
    SplitAlternativeModID(std::string("\0a\0b", 4), key, value);
    EXPECT_EQ(key, "");
    EXPECT_EQ(value, "");
}

TEST(PathTest, FileAndDirectoryParts)
{
    // Both kinds of slash separate, and the last one belongs to neither part.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"dir/", "", "dir"},        {"file", "file", ""}, {"/a/b/c.cti", "c.cti", "/a/b"},
        {"a\\b.cti", "b.cti", "a"}, {"", "", ""},
    };
    for (const auto& [path, file, dir] : cases)
    {
        EXPECT_EQ(FilenameFromPath(path), file) << path;
        EXPECT_EQ(DirectoryFromPath(path), dir) << path;
    }
}

TEST(PathTest, TheLibraryPathIsAbsoluteAndCanonical)
{
    const std::string path = GetCtiPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(path.find("/./"), std::string::npos);
    EXPECT_EQ(BuildSystemID(true), path);
}

TEST(StringUtilsTest, SmallHelpers)
{
    EXPECT_EQ(DumpBufferContents(nullptr, 4), "{ null }");
    const unsigned char bytes[] = {0x00, 0x0a, 0xff, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(DumpBufferContents(bytes, 3), "{ 00 0a ff }");
    // At most eight bytes are printed; the ninth is replaced by the dots.
    EXPECT_EQ(DumpBufferContents(bytes, 9), "{ 00 0a ff 01 02 03 04 05 ... }");

    // The output vector is cleared first, and the empty pieces between neighbouring commas are
    // dropped.
    std::vector<std::string> pieces{"stale"};
    TokenizeString(",a,,bc,", ',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "bc"}));

    // The text ends at the first NUL or at the given length, whichever comes first, so an array
    // without a terminator can be read.
    EXPECT_EQ(StringFromArray("ab\0cd", 5), "ab");
    EXPECT_EQ(StringFromArray("abcd", 3), "abc");
    EXPECT_EQ(StringFromArray(nullptr, 3), "");
    EXPECT_EQ(LowercaseString("AbC-1"), "abc-1");
    EXPECT_TRUE(IsLittleEndian());
}

TEST_F(ModuleIDTest, RemoteURLBaseNameWritesBytesWithoutPadding)
{
    // A byte below 0x10 gives one digit. The 20 bytes thus become "a", eighteen "0" and "ff", 21
    // characters instead of 40.
    std::vector<uint8_t> sha1(20, 0);
    sha1[0] = 0x0a;
    sha1[19] = 0xff;
    EXPECT_EQ(BuildRemoteURLBaseName(sha1), "Prefix_a000000000000000000ff");
}

} // namespace
