#include "FutexRecursiveLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace GenTLCore
{
namespace
{
uint32_t* FutexWord(FutexRecursiveLock& lock)
{
    return reinterpret_cast<uint32_t*>(&lock.state);
}
} // namespace

void FutexLockInit(FutexRecursiveLock& lock)
{
    lock.state.store(0, std::memory_order_relaxed);
    lock.holder.store(0, std::memory_order_relaxed);
    lock.count = 0;
#ifdef GENTL_CORE_TSAN_LOCKS
    __tsan_mutex_create(&lock, 0);
#endif
}

void FutexLockDestroy(FutexRecursiveLock& lock)
{
#ifdef GENTL_CORE_TSAN_LOCKS
    __tsan_mutex_destroy(&lock, 0);
#else
    static_cast<void>(lock);
#endif
}

void FutexLockWaitAndTake(FutexRecursiveLock& lock)
{
    // State 2 tells the holder's release that somebody may sleep, so it wakes one thread.
    // A thread woken (or interrupted, or finding the word changed) marks the lock again
    // and takes it if the exchange found it free.
    while (lock.state.exchange(2, std::memory_order_acquire) != 0)
        syscall(SYS_futex, FutexWord(lock), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
}

void FutexLockWakeOne(FutexRecursiveLock& lock)
{
    syscall(SYS_futex, FutexWord(lock), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace GenTLCore
