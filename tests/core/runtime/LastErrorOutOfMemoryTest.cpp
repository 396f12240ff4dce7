// The last-error records when memory runs out: a record that cannot be read or written
// whole stays as it was, so the consumer never reads a code with another failure's text,
// nor the reader's own failure instead of what it asked for.
//
// Allocation failures come from this executable's own operator new (AllocationFailure.h),
// which throws on the calling thread while a test arms it; these tests run in the builds
// where it can.

#include "AllocationFailure.h"
#include "ErrorHandling.h"

#include <gtest/gtest.h>

#include <string>

using CoreTest::OutOfMemory;

using namespace GenTLCore;
using namespace GenTL;

namespace
{
// Longer than any string keeps in place, so copying it allocates; the second is longer
// than the first, so storing it over the first allocates too.
const std::string first_text = "First: a failure whose text needs memory of its own";
const std::string second_text = first_text + ", and then another failure with a longer text";

class LastErrorOutOfMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef CORE_TEST_ALLOCATION_FAILURE_UNAVAILABLE
        GTEST_SKIP() << "operator new belongs to the ThreadSanitizer runtime";
#endif
        ASSERT_TRUE(SetTLErrorInfo(GC_ERR_IO, first_text));
    }

    static void ExpectRecord(GC_ERROR code, const std::string& text)
    {
        ErrorInfo info;
        ASSERT_TRUE(GetTLErrorInfo(info));
        EXPECT_EQ(info.code, code);
        EXPECT_EQ(info.text, text);
    }
};

TEST_F(LastErrorOutOfMemoryTest, AReadThatCannotCopyTheRecordFailsAndLeavesItAlone)
{
    ErrorInfo info;
    bool read = true;
    {
        OutOfMemory no_memory;
        EXPECT_NO_THROW(read = GetTLErrorInfo(info));
    }
    EXPECT_FALSE(read);
    ExpectRecord(GC_ERR_IO, first_text);
}

TEST_F(LastErrorOutOfMemoryTest, AFailureWhoseTextCannotBeStoredLeavesThePreviousOneWhole)
{
    bool stored = true;
    {
        OutOfMemory no_memory;
        EXPECT_NO_THROW(stored = SetTLErrorInfo(GC_ERR_BUSY, second_text));
    }
    EXPECT_FALSE(stored);
    ExpectRecord(GC_ERR_IO, first_text);
}
} // namespace
