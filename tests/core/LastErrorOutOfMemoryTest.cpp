// The last-error records when memory runs out: a record that cannot be read or written
// whole stays as it was, so the consumer never reads a code with another failure's text,
// nor the reader's own failure instead of what it asked for.
//
// Allocation failures come from this executable's own operator new, which throws on the
// calling thread while a test arms it. ThreadSanitizer's runtime owns operator new, so
// these tests run in the other builds only.

#include "ErrorHandling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LAST_ERROR_OOM_UNAVAILABLE 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define LAST_ERROR_OOM_UNAVAILABLE 1
#endif

namespace
{
thread_local bool allocations_fail = false;

// Every allocation of the calling thread fails while one of these lives.
class OutOfMemory
{
public:
    OutOfMemory() { allocations_fail = true; }
    ~OutOfMemory() { allocations_fail = false; }
    OutOfMemory(const OutOfMemory&) = delete;
    OutOfMemory& operator=(const OutOfMemory&) = delete;
};
} // namespace

#ifndef LAST_ERROR_OOM_UNAVAILABLE
// Every ordinary form is replaced, so that each block is freed by the same family that
// allocated it.
namespace
{
void* Allocate(std::size_t size)
{
    if (allocations_fail)
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
void* AllocateOrThrow(std::size_t size)
{
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
#endif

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
#ifdef LAST_ERROR_OOM_UNAVAILABLE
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
