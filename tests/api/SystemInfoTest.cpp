// TLGetInfo and GCGetInfo: every TL information command the System answers, from the
// consumer's side.

#include "SystemTestSupport.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

namespace
{
using namespace SystemTest;

// The library file as the producer finds its own path: the real path of what was loaded.
std::string LoadedProducerPath()
{
    char resolved[PATH_MAX];
    const char* loaded = std::getenv("LYR_TEST_PRODUCER");
    // The null test has to come first, because getenv answers null for an unset variable. An unset
    // variable and an unresolvable path both give an empty string, which the string test rejects
    // before it uses the path.
    return loaded != nullptr && realpath(loaded, resolved) != nullptr ? resolved : "";
}

// The type decides which member counts: text for strings, number for both 32-bit kinds. The size
// is what the call reported, for strings including the NUL.
struct InfoAnswer
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    std::string text;   // strings
    int64_t number = 0; // numbers
    size_t size = 0;
};

using InfoCall = std::function<GC_ERROR(TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)>;

// Passes the buffer's capacity in and gets the answer's size back through the same variable.
// Signed and unsigned numbers are widened to int64_t so that one expectation column serves both.
// For a type other than these three, text and number keep their defaults, and the caller's type
// check reports it.
InfoAnswer Ask(const InfoCall& call, TL_INFO_CMD cmd)
{
    InfoAnswer answer;
    char buffer[4096] = {};
    answer.size = sizeof buffer;
    EXPECT_EQ(call(cmd, &answer.type, buffer, &answer.size), GC_ERR_SUCCESS) << cmd;
    if (answer.type == INFO_DATATYPE_STRING)
        answer.text = buffer;
    else if (answer.type == INFO_DATATYPE_INT32)
        answer.number = *reinterpret_cast<const int32_t*>(buffer);
    else if (answer.type == INFO_DATATYPE_UINT32)
        answer.number = *reinterpret_cast<const uint32_t*>(buffer);
    return answer;
}

class SystemInfoTest : public SystemFixture
{
protected:
    // TLGetInfo on the open System and GCGetInfo give the same answers.
    std::vector<std::pair<const char*, InfoCall>> Calls()
    {
        // The order matters: the test with the closed System takes the GCGetInfo call by index 1.
        // The lambdas capture this, so the system handle is read when a call is made and not when
        // the list is built.
        return {
            {"TLGetInfo",
             [this](TL_INFO_CMD c, INFO_DATATYPE* t, void* b, size_t* s) { return api.TLGetInfo(system, c, t, b, s); }},
            {"GCGetInfo",
             [this](TL_INFO_CMD c, INFO_DATATYPE* t, void* b, size_t* s) { return api.GCGetInfo(c, t, b, s); }},
        };
    }
};

TEST_F(SystemInfoTest, StringCommandsAnswerTheBrandingAndTheLibraryFile)
{
    const std::string path = LoadedProducerPath();
    // The expected ID, name and path name are derived from this path, so the test stops here if it
    // could not be found.
    ASSERT_FALSE(path.empty());
    // The name is what follows the last slash of the path: "/a/b/c.x" would give "c.x". The two
    // path commands expect the full text. 3300 is answered as well, although it is written as a
    // bare number.
    const struct
    {
        TL_INFO_CMD cmd;
        std::string expected;
    } cases[] = {
        {TL_INFO_ID, path},         {TL_INFO_VENDOR, "Test Vendor"},
        {TL_INFO_MODEL, "testtl"},  {TL_INFO_VERSION, "0.0.1"},
        {TL_INFO_TLTYPE, "Custom"}, {TL_INFO_NAME, path.substr(path.rfind('/') + 1)},
        {TL_INFO_PATHNAME, path},   {TL_INFO_DISPLAYNAME, "Test GenTL Producer"},
        {3300, "gentl_core"},
    };
    for (const auto& [name, call] : Calls())
    {
        for (const auto& c : cases)
        {
            const InfoAnswer answer = Ask(call, c.cmd);
            EXPECT_EQ(answer.type, INFO_DATATYPE_STRING) << name << " " << c.cmd;
            EXPECT_EQ(answer.text, c.expected) << name << " " << c.cmd;
            // The reported size counts the terminating NUL: "testtl" has six characters and
            // answers 7.
            EXPECT_EQ(answer.size, c.expected.size() + 1) << name << " " << c.cmd;
        }
    }
}

TEST_F(SystemInfoTest, NumericCommandsAnswerEncodingAndGenTLVersion)
{
    // The encoding is answered as a signed number and the versions as unsigned ones, so the type
    // is part of each expectation. Both kinds take four bytes.
    const struct
    {
        TL_INFO_CMD cmd;
        INFO_DATATYPE type;
        int64_t expected;
    } cases[] = {
        {TL_INFO_CHAR_ENCODING, INFO_DATATYPE_INT32, TL_CHAR_ENCODING_UTF8},
        {TL_INFO_GENTL_VER_MAJOR, INFO_DATATYPE_UINT32, 1},
        {TL_INFO_GENTL_VER_MINOR, INFO_DATATYPE_UINT32, 6},
        {3301, INFO_DATATYPE_UINT32, 0},
    };
    for (const auto& [name, call] : Calls())
    {
        for (const auto& c : cases)
        {
            const InfoAnswer answer = Ask(call, c.cmd);
            EXPECT_EQ(answer.type, c.type) << name << " " << c.cmd;
            EXPECT_EQ(answer.number, c.expected) << name << " " << c.cmd;
            EXPECT_EQ(answer.size, 4u) << name << " " << c.cmd;
        }
    }
}

TEST_F(SystemInfoTest, UnknownCommandsAnswerNotImplementedBelowAndAboveTheCustomRange)
{
    for (const auto& [name, call] : Calls())
    {
        // 3300 and 3301 are answered in the tests above, so 3302 is the first number past them.
        // The element type is spelled out because the list mixes plain integers with an
        // enumerator, from which the compiler could not deduce one type.
        for (const TL_INFO_CMD cmd : std::initializer_list<TL_INFO_CMD>{11, 999, -1, INT_MIN, TL_INFO_CUSTOM_ID, 3302})
        {
            char buffer[64] = "untouched";
            size_t size = sizeof buffer;
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            EXPECT_EQ(call(cmd, &type, buffer, &size), GC_ERR_NOT_IMPLEMENTED) << name << " " << cmd;
            EXPECT_EQ(GetLastError(api).text, "GetTLInfo: unknown system info command requested") << cmd;
            // The error comes back without a byte written to the caller's buffer.
            EXPECT_STREQ(buffer, "untouched");
        }
    }
}

TEST_F(SystemInfoTest, TheSystemAnswersGCGetInfoWhileItsHandleIsClosed)
{
    ASSERT_EQ(api.TLClose(system), GC_ERR_SUCCESS);
    // Index 1 is GCGetInfo, which takes no handle and therefore still answers after the close.
    EXPECT_EQ(Ask(Calls()[1].second, TL_INFO_VENDOR).text, "Test Vendor");
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    // The variable still holds the old handle value, but the close took it out of the pool, so the
    // lookup fails before the command is considered.
    EXPECT_EQ(api.TLGetInfo(system, TL_INFO_VENDOR, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(GetLastError(api).text, "Requested handle not found in the pool");
}

} // namespace
