// GCGetLastError from the consumer's side: per-thread records and the call's own checks.

#include "Barrier.h"
#include "GenTLApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace GenTL;
using TestSupport::GetLastError;
using TestSupport::ProducerModule;

namespace
{
// Checks what GCGetLastError reports for the calling thread and which calls it refuses. A second
// GCInitLib is the usual way to store a known error: it fails with GC_ERR_RESOURCE_IN_USE and
// leaves exactly this text. The fixture initialises the library before a test and closes it
// afterwards, while the test of the uninitialised state loads a module of its own. In the thread
// test a barrier decides who fails, reads and reinitialises when.
const char kInitTwice[] = "InitLib: attempt to initialize library, that is already initialized.";

class LastErrorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS); }
    void TearDown() override { api.GCCloseLib(); }

    // Must be declared before api: members are initialised in declaration order, and api is bound
    // to what this module returns.
    ProducerModule module;
    const GenTLTools::GenTLApi& api = module.Api();
};

TEST(LastErrorBeforeInitTest, RefusedAndNothingWritten)
{
    ProducerModule module;
    // These values are unlike any real answer, so the comparisons below show that the refused call
    // wrote to none of its three outputs.
    GC_ERROR code = 12345;
    char text[64] = "untouched";
    size_t size = sizeof text;
    EXPECT_EQ(module->GCGetLastError(&code, text, &size), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(code, 12345);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(size, sizeof text);
}

TEST_F(LastErrorTest, SizeQueryThenReadGivesCodeAndText)
{
    ASSERT_EQ(api.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
    GC_ERROR code = 0;
    size_t size = 0;
    // A null text together with a size pointer is a size query. It already delivers the code, and
    // the size counts the terminating NUL.
    ASSERT_EQ(api.GCGetLastError(&code, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(code, GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(size, std::strlen(kInitTwice) + 1);

    // As long as the reported size, so the terminator lands in the string's last character, which
    // starts as 'x' and must end up as NUL.
    std::string text(size, 'x');
    ASSERT_EQ(api.GCGetLastError(&code, text.data(), &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text.c_str(), kInitTwice);
    EXPECT_EQ(text.back(), '\0');
}

TEST_F(LastErrorTest, ItsOwnFailuresLeaveTheStoredErrorAlone)
{
    ASSERT_EQ(api.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
    const size_t required = std::strlen(kInitTwice) + 1;

    struct Case
    {
        bool code_ptr;
        bool text_ptr;
        bool size_ptr;
        size_t size;
        GC_ERROR expected;
    };
    // The code and size pointers are both mandatory, with or without a text buffer. A buffer of
    // required - 1 lacks room for just the NUL and is refused like one of size 0.
    const Case cases[] = {
        {false, true, true, required, GC_ERR_INVALID_PARAMETER},   {false, false, true, 0, GC_ERR_INVALID_PARAMETER},
        {true, true, false, 0, GC_ERR_INVALID_PARAMETER},          {true, false, false, 0, GC_ERR_INVALID_PARAMETER},
        {true, true, true, required - 1, GC_ERR_BUFFER_TOO_SMALL}, {true, true, true, 0, GC_ERR_BUFFER_TOO_SMALL},
    };
    for (const Case& c : cases)
    {
        GC_ERROR code = 777;
        char text[256];
        std::memset(text, 'u', sizeof text);
        size_t size = c.size;
        EXPECT_EQ(
            api.GCGetLastError(c.code_ptr ? &code : nullptr, c.text_ptr ? text : nullptr, c.size_ptr ? &size : nullptr),
            c.expected);
        EXPECT_EQ(code, 777);
        EXPECT_EQ(text[0], 'u');
        // Even the too-small case leaves the size alone: required - 1 stays required - 1, so a
        // caller has to ask for the needed size with a null text.
        EXPECT_EQ(size, c.size);
    }
    const TestSupport::LastError stored = GetLastError(api);
    EXPECT_EQ(stored.code, GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(stored.text, kInitTwice);
}

TEST_F(LastErrorTest, EveryThreadHasItsOwnAndInitLibResetsThemAll)
{
    // Three parties: the main thread and both workers. Each arrives three times: after the errors
    // are stored, after they are read, and after the library has been reinitialised. One arrival
    // fewer in any of them would leave the others waiting.
    TestSupport::Barrier sync(3);
    TestSupport::LastError a_before, b_before, a_after, b_after;
    GC_ERROR b_code = 0;
    std::thread a([&] {
        EXPECT_EQ(api.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
        sync.ArriveAndWait();
        a_before = GetLastError(api);
        sync.ArriveAndWait(); // the main thread closes and re-initialises
        sync.ArriveAndWait();
        a_after = GetLastError(api);
    });
    std::thread b([&] {
        // A failure different from thread a's, so records mixed up between the threads would show
        // in code and text.
        b_code = api.EventFlush(nullptr);
        sync.ArriveAndWait();
        b_before = GetLastError(api);
        sync.ArriveAndWait();
        sync.ArriveAndWait();
        b_after = GetLastError(api);
    });
    sync.ArriveAndWait();
    sync.ArriveAndWait();
    // Between the second and the third arrival both workers are waiting, so the close and the
    // initialisation race with no other call.
    EXPECT_EQ(GetLastError(api).code, GC_ERR_SUCCESS) << "the main thread never failed";
    ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    sync.ArriveAndWait();
    a.join();
    b.join();

    EXPECT_EQ(a_before.code, GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(a_before.text, kInitTwice);
    EXPECT_NE(b_code, GC_ERR_SUCCESS);
    EXPECT_EQ(b_before.code, b_code);
    EXPECT_NE(b_before.text, kInitTwice);
    for (const TestSupport::LastError& after : {a_after, b_after})
    {
        // Neither worker made a library call other than reading its error since its failure, so
        // the cleared record comes from the main thread's restart.
        EXPECT_EQ(after.code, GC_ERR_SUCCESS);
        EXPECT_EQ(after.text, "No Error");
    }
}
} // namespace
