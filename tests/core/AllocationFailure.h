#ifndef CORE_TESTS_ALLOCATION_FAILURE_H
#define CORE_TESTS_ALLOCATION_FAILURE_H

// Makes every allocation of the calling thread fail, for tests of what runs out of memory
// and of what must not allocate at all. Every core test executable replaces every
// ordinary operator new and delete for this (AllocationFailure.cpp). ThreadSanitizer's
// runtime owns operator new, so there CORE_TEST_ALLOCATION_FAILURE_UNAVAILABLE is defined
// and the guard changes nothing: tests that need it skip.

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORE_TEST_ALLOCATION_FAILURE_UNAVAILABLE 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define CORE_TEST_ALLOCATION_FAILURE_UNAVAILABLE 1
#endif

namespace CoreTest
{
void SetAllocationsFail(bool fail);

// Every allocation of the calling thread fails while one of these lives.
class OutOfMemory
{
public:
    OutOfMemory() { SetAllocationsFail(true); }
    ~OutOfMemory() { SetAllocationsFail(false); }
    OutOfMemory(const OutOfMemory&) = delete;
    OutOfMemory& operator=(const OutOfMemory&) = delete;
};
} // namespace CoreTest

#endif
