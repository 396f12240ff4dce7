/*
 * Replaces the ordinary operators new and delete by malloc and free, with one switch that, while
 * set, turns each request into a null from the nothrow forms and std::bad_alloc from the others.
 */
#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace
{
// Per thread, so that other threads go on allocating.
thread_local bool allocations_fail = false;
} // namespace

void CoreTest::SetAllocationsFail(bool fail)
{
    allocations_fail = fail;
}

#ifndef CORE_TEST_ALLOCATION_FAILURE_UNAVAILABLE
// Every ordinary form is replaced, so that each block is freed by the same family that
// allocated it.
namespace
{
void* Allocate(std::size_t size)
{
    if (allocations_fail)
        return nullptr;
    // malloc(0) may return null, which AllocateOrThrow would take for exhaustion, so a request for
    // 0 bytes asks for 1 and gets a real block.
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
