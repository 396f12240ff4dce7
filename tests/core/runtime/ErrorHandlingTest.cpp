/*
 * Checks the last-error record kept for each thread: which calls write it, who reads it, when it
 * disappears and what reaches the log on stderr. RetErrMsg records a failure for the calling
 * thread and Current reads it back on that same thread. Records outlast a test on the main thread,
 * so the first test needs a thread that has not failed yet. Barriers fix the order between
 * threads, and the shutdown test runs in a child process because it ends error recording for its
 * whole process.
 */
#include "ErrorHandling.h"
#include "Logger.h"

#include "StderrCapture.h"

#include <gtest/gtest.h>

#include "Barrier.h"
#include "ChildProcess.h"

#include <algorithm>
#include <thread>

using namespace GenTLCore;
using namespace GenTL;

namespace
{
// A thread without a record still gets true, with code 0 and "No Error". After shutdown the call
// gives false, so the last test uses GetTLErrorInfo directly.
ErrorInfo Current()
{
    ErrorInfo info;
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info;
}

TEST(LastErrorTest, AThreadThatNeverFailedReadsNoError)
{
    const ErrorInfo info = Current();
    EXPECT_EQ(info.code, 0);
    EXPECT_EQ(info.text, "No Error");
}

// Of the five calls only the first stores anything; the others just hand back their code, so the
// record still holds the first failure at the end.
TEST(LastErrorTest, SuccessDoesNotClearTheLastFailure)
{
    EXPECT_EQ(RetErrMsg(GC_ERR_INVALID_HANDLE, "Op: bad handle"), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(RetOK(), GC_ERR_SUCCESS);
    EXPECT_EQ(RetRethrow(GC_ERR_IO), GC_ERR_IO);
    EXPECT_EQ(RetErrDirect(GC_ERR_OUT_OF_MEMORY), GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(RetErrNoTLS(GC_ERR_TIMEOUT, "not stored"), GC_ERR_TIMEOUT);
    const ErrorInfo info = Current();
    EXPECT_EQ(info.code, GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(info.text, "Op: bad handle");
}

TEST(LastErrorTest, EachThreadReadsItsOwnErrorAndResetAllClearsEveryThread)
{
    // Three parties, the two workers and the main thread, each arrive three times. An arrival
    // added or removed on one side alone would leave the others waiting.
    TestSupport::Barrier sync(3);
    ErrorInfo seen_a, seen_b, after_reset_a, after_reset_b;
    auto worker = [&](int code, const char* text, ErrorInfo& seen, ErrorInfo& after_reset) {
        RetErrMsg(code, text);
        sync.ArriveAndWait(); // both failed
        seen = Current();
        sync.ArriveAndWait(); // main thread resets now
        sync.ArriveAndWait();
        after_reset = Current();
    };
    // std::thread copies its arguments, so std::ref is needed for the results to land in the
    // locals here. They are read only after the joins.
    std::thread a(worker, GC_ERR_IO, "A: failed", std::ref(seen_a), std::ref(after_reset_a));
    std::thread b(worker, GC_ERR_BUSY, "B: failed", std::ref(seen_b), std::ref(after_reset_b));
    sync.ArriveAndWait();
    sync.ArriveAndWait();
    // Runs between the second and third meeting: both workers have taken their first reading by
    // then and cannot take the next until the main thread arrives again.
    ResetAllTLErrorInfo();
    sync.ArriveAndWait();
    a.join();
    b.join();

    EXPECT_EQ(seen_a.code, GC_ERR_IO);
    EXPECT_EQ(seen_a.text, "A: failed");
    EXPECT_EQ(seen_b.code, GC_ERR_BUSY);
    EXPECT_EQ(seen_b.text, "B: failed");
    for (const ErrorInfo& info : {after_reset_a, after_reset_b})
    {
        EXPECT_EQ(info.code, 0);
        EXPECT_EQ(info.text, "No Error");
    }
}

TEST(LastErrorTest, AnExitingThreadLeavesNoRecordBehind)
{
    TLSControl* control = GetTLSControlInst();
    ASSERT_NE(control, nullptr);
    // Compared against a baseline rather than zero, because threads that failed earlier, such as
    // the main one, may already own a record.
    const size_t before = control->SlotCount();
    std::thread([] { RetErrMsg(GC_ERR_ERROR, "X: gone soon"); }).join();
    EXPECT_EQ(control->SlotCount(), before);
}

TEST(LastErrorTest, ReadingDoesNotCreateARecord)
{
    TLSControl* control = GetTLSControlInst();
    const size_t before = control->SlotCount();
    std::thread([] { Current(); }).join();
    EXPECT_EQ(control->SlotCount(), before);
    TestSupport::Barrier stored(2);
    // A record goes away with its thread, so this one is held between two meetings: the first says
    // the record exists, the second lets the thread end after the count was taken.
    std::thread failing([&] {
        RetErrMsg(GC_ERR_ERROR, "now stored");
        stored.ArriveAndWait();
        stored.ArriveAndWait();
    });
    stored.ArriveAndWait();
    EXPECT_EQ(control->SlotCount(), before + 1) << "recording creates the record";
    stored.ArriveAndWait();
    failing.join();
}

struct ErrorNameCase
{
    int code;
    const char* name;
    const char* text;
};

// The rows run without a gap from -1001 to -1022; -1023 lies just past the end and 5 is positive,
// so both get the fallback. The default text for code 0 is "No error", unlike the "No Error" read
// from a thread without a failure.
TEST(ErrorNamesTest, EveryStandardCodeHasItsNameAndText)
{
    const ErrorNameCase cases[] = {
        {0, "GC_ERR_SUCCESS", "No error"},
        {-1001, "GC_ERR_ERROR", "Unspecified runtime error."},
        {-1002, "GC_ERR_NOT_INITIALIZED", "Module not initialized."},
        {-1003, "GC_ERR_NOT_IMPLEMENTED", "Requested operation not implemented."},
        {-1004, "GC_ERR_RESOURCE_IN_USE", "Requested resource is already in use."},
        {-1005, "GC_ERR_ACCESS_DENIED", "Access denied, requested operation is not allowed."},
        {-1006, "GC_ERR_INVALID_HANDLE", "Invalid handle or the handle does not support the operation"},
        {-1007, "GC_ERR_INVALID_ID", "ID could not be associated with a resource."},
        {-1008, "GC_ERR_NO_DATA", "The function has no data to work on."},
        {-1009, "GC_ERR_INVALID_PARAMETER", "One of the parameter given was invalid or out of range."},
        {-1010, "GC_ERR_IO", "Communication error has occurred (such as read/write operation failure)."},
        {-1011, "GC_ERR_TIMEOUT", "An operation's timeout time expired."},
        {-1012, "GC_ERR_ABORT", "An operation has been aborted."},
        {-1013, "GC_ERR_INVALID_BUFFER", "No buffer announced or one or more buffers had invalid buffer size."},
        {-1014, "GC_ERR_NOT_AVAILABLE", "Resource or information is not available at a given time in a current state."},
        {-1015, "GC_ERR_INVALID_ADDRESS", "A given address is out of range or invalid for internal reasons."},
        {-1016, "GC_ERR_BUFFER_TOO_SMALL", "A provided buffer is too small to receive the expected amount of data."},
        {-1017, "GC_ERR_INVALID_INDEX", "A provided index referencing a producer internal object is out of bounds."},
        {-1018, "GC_ERR_PARSING_CHUNK_DATA", "An error occurred parsing a buffer containing chunk data."},
        {-1019, "GC_ERR_INVALID_VALUE", "A register write function was trying to write an invalid value."},
        {-1020, "GC_ERR_RESOURCE_EXHAUSTED",
         "A requested resource is exhausted (refers to resources such as system handles)."},
        {-1021, "GC_ERR_OUT_OF_MEMORY", "The system and/or other hardware in the system ran out of memory."},
        {-1022, "GC_ERR_BUSY",
         "The required operation cannot be executed because the responsible entity is busy executing other actions."},
        {-1023, "Unknown error code", "Unknown error code"},
        {5, "Unknown error code", "Unknown error code"},
    };
    for (const ErrorNameCase& c : cases)
    {
        EXPECT_STREQ(ErrCodeToStr(c.code), c.name) << c.code;
        EXPECT_STREQ(DefaultErrorString(c.code), c.text) << c.code;
    }
}

TEST(ErrorLogTest, AFailureIsLoggedUnderTLErrOnlyFromLevelTwo)
{
    SetLogLevel(1);
    {
        TestSupport::StderrCapture capture;
        RetErrMsg(GC_ERR_INVALID_HANDLE, "Op: quiet");
        EXPECT_EQ(capture.Stop(), "");
    }
    SetLogLevel(2);
    TestSupport::StderrCapture capture;
    // Four calls, four outcomes: the first is stored and logged, the second stored but not logged,
    // the third logged but not stored, the fourth neither. That gives the two log lines counted
    // below and leaves the text of the second call in the record.
    RetErrMsg(GC_ERR_INVALID_HANDLE, "Op: loud");
    RetErrMsg(0, "success is never logged");
    RetErrNoTLS(-42, "Op: odd code");
    RetErrDirect(GC_ERR_IO);
    const std::string text = capture.Stop();
    SetLogLevel(0);
    EXPECT_NE(text.find("TLErr       Error   "), std::string::npos) << text;
    EXPECT_NE(text.find("    GenTL interface call failure: GC_ERR_INVALID_HANDLE, Op: loud\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("GenTL interface call failure: Unknown error code, Op: odd code\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("success is never logged"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_EQ(Current().text, "success is never logged") << "code 0 is still stored";
}

TEST(ErrorLogTest, AfterShutdownNothingIsStoredOrLogged)
{
    EXPECT_CHILD_PASSES([] {
        RetErrMsg(GC_ERR_IO, "before");
        GetTLSControlInst()->PrepareForShutdown();
        // Raised well above the level 2 at which failures are logged, so the empty capture is due
        // to the shutdown and not to a low level.
        SetLogLevel(6);
        TestSupport::StderrCapture capture;
        EXPECT_FALSE(SetTLErrorInfo(GC_ERR_BUSY, "after"));
        EXPECT_EQ(capture.Stop(), "");
        ErrorInfo info;
        // Reading fails as well, although "before" was recorded ahead of the shutdown.
        EXPECT_FALSE(GetTLErrorInfo(info));
    });
}
} // namespace
