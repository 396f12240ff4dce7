#ifndef GENTL_CORE_FUTEX_RECURSIVE_LOCK_H
#define GENTL_CORE_FUTEX_RECURSIVE_LOCK_H

// The recursive lock behind every framework object lock: a futex word, the holding
// thread and its hold count. Every consumer call takes two or three object locks, and a
// POSIX recursive mutex spends two calls into the C library and their bookkeeping on each
// of them; here an uncontended take or release is one bus-locked instruction, inline.
// A thread that finds the lock taken sleeps on the futex. Neither taking nor waiting is
// a cancellation point, the same as for a POSIX mutex.
//
// While the process has only ever had one thread, nobody can contend, and the lock is
// taken and released with plain loads and stores, as the C library does for its own
// mutexes: the first pthread_create makes every earlier store visible to the new thread,
// and from then on every take and release is atomic.
//
// ThreadSanitizer is told about every outermost take and release, so it checks the data
// these locks guard as it checks data guarded by POSIX mutexes.

#include <sys/single_threaded.h>

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#define GENTL_CORE_TSAN_LOCKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GENTL_CORE_TSAN_LOCKS 1
#endif
#endif
#ifdef GENTL_CORE_TSAN_LOCKS
#include <sanitizer/tsan_interface.h>
#endif

namespace GenTLCore
{

struct FutexRecursiveLock
{
    // 0 free, 1 held, 2 held while another thread may sleep on it.
    std::atomic<uint32_t> state;
    // The holder's thread tag, 0 while free. Only a holder stores its own tag, so a thread
    // that reads its own tag here holds the lock, whatever else it might read.
    std::atomic<uintptr_t> holder;
    // Read and written by the holder only.
    uint32_t count;
};
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the futex word must be a plain 32-bit word");

// A value unique to each running thread: its thread control block, whose address the
// x86-64 ABI keeps at %fs:0 (what pthread_self answers, without the call).
inline uintptr_t FutexLockThreadTag()
{
    uintptr_t tag;
    __asm__("movq %%fs:0, %0" : "=r"(tag));
    return tag;
}

void FutexLockInit(FutexRecursiveLock& lock);
void FutexLockDestroy(FutexRecursiveLock& lock);
// The contended paths: sleep until the lock is free and take it; wake one sleeper.
void FutexLockWaitAndTake(FutexRecursiveLock& lock);
void FutexLockWakeOne(FutexRecursiveLock& lock);

inline void FutexLockAcquire(FutexRecursiveLock& lock)
{
    const uintptr_t self = FutexLockThreadTag();
    if (lock.holder.load(std::memory_order_relaxed) == self)
    {
        ++lock.count;
        return;
    }
#ifdef GENTL_CORE_TSAN_LOCKS
    __tsan_mutex_pre_lock(&lock, 0);
#endif
    uint32_t expected = 0;
    if (__libc_single_threaded != 0 && lock.state.load(std::memory_order_relaxed) == 0)
        lock.state.store(1, std::memory_order_relaxed);
    else if (!lock.state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        FutexLockWaitAndTake(lock);
#ifdef GENTL_CORE_TSAN_LOCKS
    __tsan_mutex_post_lock(&lock, 0, 0);
#endif
    lock.holder.store(self, std::memory_order_relaxed);
    lock.count = 1;
}

// False, and nothing changed, when the calling thread does not hold the lock.
inline bool FutexLockRelease(FutexRecursiveLock& lock)
{
    if (lock.holder.load(std::memory_order_relaxed) != FutexLockThreadTag())
        return false;
    if (--lock.count != 0)
        return true;
    lock.holder.store(0, std::memory_order_relaxed);
#ifdef GENTL_CORE_TSAN_LOCKS
    __tsan_mutex_pre_unlock(&lock, 0);
#endif
    // Alone, a state of 2 is a sleeper left from when there were threads: wake it anyway.
    if (__libc_single_threaded != 0 && lock.state.load(std::memory_order_relaxed) == 1)
        lock.state.store(0, std::memory_order_relaxed);
    else if (lock.state.exchange(0, std::memory_order_release) == 2)
        FutexLockWakeOne(lock);
#ifdef GENTL_CORE_TSAN_LOCKS
    __tsan_mutex_post_unlock(&lock, 0);
#endif
    return true;
}

} // namespace GenTLCore

#endif
