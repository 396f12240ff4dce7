#ifndef GENTL_CORE_THREAD_INTERFACE_H
#define GENTL_CORE_THREAD_INTERFACE_H

// Thin C-style layer over POSIX threads. The locks, condition variables and threads of
// the framework reach the operating system only through these functions, so that the
// rest of the code never deals with pthread types or errno values.
//
// Every function returns 0 or one of the CORETL_ERR_* codes below; nothing is logged
// and nothing is thrown. Mutexes and conditions are handed out as untyped handles:
// a handle points to the OS object inside a heap block whose 8-byte header starts with
// the object's kind code, which lets the functions that accept several kinds of mutex
// tell them apart.

#include "FutexRecursiveLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <sys/time.h>
#include <time.h>

namespace GenTLCore
{

constexpr int32_t CORETL_OK = 0;
constexpr int32_t CORETL_ERR_THREAD_CREATE = 2970;
constexpr int32_t CORETL_ERR_THREAD_JOIN = 2972;
constexpr int32_t CORETL_ERR_MUTEX_INIT = 2973; // sleep mutex, native recursive mutex
constexpr int32_t CORETL_ERR_MUTEX_DESTROY = 2974;
constexpr int32_t CORETL_ERR_MUTEX_LOCK = 2975;
// Also: a wait on a mutex of the wrong kind, and an emulated recursive mutex released
// more often than it was taken.
constexpr int32_t CORETL_ERR_MUTEX_UNLOCK = 2976;
constexpr int32_t CORETL_ERR_COND_SIGNAL = 2977; // signal or broadcast
constexpr int32_t CORETL_ERR_COND_WAIT = 2978;
constexpr int32_t CORETL_ERR_COND_INIT = 2979; // also an emulated recursive mutex
constexpr int32_t CORETL_ERR_COND_DESTROY = 2980;
constexpr int32_t CORETL_ERR_MUTEX_ATTR = 6000; // the recursive type cannot be set
constexpr int32_t CORETL_ERR_ALLOC = 6001;
constexpr int32_t CORETL_ERR_TIMEOUT = 9400; // a timed wait ended by its time-out
constexpr int32_t CORETL_ERR_SCHED = 10001;  // scheduling parameters not read or set

// Kind codes in the header of the heap blocks.
constexpr int32_t CORETL_KIND_SLEEP_MUTEX = 2;
constexpr int32_t CORETL_KIND_RECURSIVE_MUTEX_EMULATED = 3;
constexpr int32_t CORETL_KIND_RECURSIVE_MUTEX_NATIVE = 4;
constexpr int32_t CORETL_KIND_RECURSIVE_MUTEX_FUTEX = 5;
constexpr int32_t CORETL_KIND_CONDITION = 20;

// Which recursive mutex CORETLpThreadRecursiveMutexInit creates: 0 the emulated one
// (kind 3), 1 a POSIX recursive mutex (kind 4), any other value the futex-based lock of
// FutexRecursiveLock.h (kind 5), which the library uses. Read only when a recursive mutex
// is created, so mutexes of every kind may exist at once.
constexpr int32_t CORETL_RECURSIVE_EMULATED = 0;
constexpr int32_t CORETL_RECURSIVE_POSIX = 1;
constexpr int32_t CORETL_RECURSIVE_FUTEX = 2;
extern int32_t NativeRecursiveMutex;

// While set, CORETLAlloc calls this instead of malloc. Out of memory cannot be provoked
// otherwise, and the objects built on this layer must cope with it.
using CORETLAllocFunction = void* (*)(size_t size);
extern std::atomic<CORETLAllocFunction> CORETLAllocOverride;

// Memory. The context is not used.
int32_t CORETLAlloc(void* context, size_t size, void** out);
int32_t CORETLFree(void* context, void* block);
// Hook after failed waits; prints nothing.
void IOPrintSystemError();

// Plain, non-recursive mutex (kind 2).
int32_t CORETLpThreadSleepMutexInit(void** handle);
int32_t CORETLpThreadSleepMutexLock(void** handle);
int32_t CORETLpThreadSleepMutexUnlock(void** handle);
int32_t CORETLpThreadSleepMutexDestroy(void** handle);

// Recursive mutex of the kind NativeRecursiveMutex selects. Unlocking a futex-based one
// (kind 5) from a thread that does not hold it fails with CORETL_ERR_MUTEX_UNLOCK.
int32_t CORETLpThreadRecursiveMutexInit(void** handle);
int32_t CORETLpThreadRecursiveMutexLock(void** handle);
int32_t CORETLpThreadRecursiveMutexUnlock(void** handle);
int32_t CORETLpThreadRecursiveMutexDestroy(void** handle);

// The kind code in the header of the block a handle points into.
inline int32_t CORETLKindOf(const void* handle)
{
    int32_t kind = 0;
    std::memcpy(&kind, static_cast<const char*>(handle) - 8, sizeof kind);
    return kind;
}

// Lock and unlock of a recursive mutex with the futex and native kinds' paths inline:
// every framework object lock runs through here on every consumer call, where two more
// calls around the mutex operation cost as much as the operation itself. Same results as
// CORETLpThreadRecursiveMutexLock and CORETLpThreadRecursiveMutexUnlock.
inline int32_t CORETLRecursiveMutexLockInline(void** handle)
{
    const int32_t kind = CORETLKindOf(*handle);
    if (kind == CORETL_KIND_RECURSIVE_MUTEX_FUTEX)
    {
        FutexLockAcquire(*static_cast<FutexRecursiveLock*>(*handle));
        return CORETL_OK;
    }
    if (kind == CORETL_KIND_RECURSIVE_MUTEX_NATIVE)
        return pthread_mutex_lock(static_cast<pthread_mutex_t*>(*handle)) == 0 ? CORETL_OK : CORETL_ERR_MUTEX_LOCK;
    return CORETLpThreadRecursiveMutexLock(handle);
}

inline int32_t CORETLRecursiveMutexUnlockInline(void** handle)
{
    const int32_t kind = CORETLKindOf(*handle);
    if (kind == CORETL_KIND_RECURSIVE_MUTEX_FUTEX)
        return FutexLockRelease(*static_cast<FutexRecursiveLock*>(*handle)) ? CORETL_OK : CORETL_ERR_MUTEX_UNLOCK;
    if (kind == CORETL_KIND_RECURSIVE_MUTEX_NATIVE)
        return pthread_mutex_unlock(static_cast<pthread_mutex_t*>(*handle)) == 0 ? CORETL_OK : CORETL_ERR_MUTEX_UNLOCK;
    return CORETLpThreadRecursiveMutexUnlock(handle);
}

// Condition (kind 20); waits are measured on the real-time clock.
int32_t CORETLpThreadCondInit(void** handle);
// The mutex must be a sleep mutex or a native recursive mutex; the timed wait refuses a
// futex-based one (2976) and takes the others untested.
int32_t CORETLpThreadCondWait(void** cond, void** mutex);
// Seconds below 0 (or not a number) wait without limit.
int32_t CORETLpThreadCondTimedwait(void** cond, void** mutex, double seconds);
int32_t CORETLpThreadCondSignal(void** cond);
int32_t CORETLpThreadCondBroadcast(void** cond);
int32_t CORETLpThreadCondDestroy(void** cond);

// The absolute deadline of a timed wait of `seconds` (at least 0) begun at `now`:
// whole seconds and whole microseconds, both truncated.
timespec CORETLTimedwaitDeadline(const timeval& now, double seconds);

// Threads. A thread handle is a block holding the POSIX thread identifier.
int32_t CORETLpThreadHandleAlloc(void** handle);
int32_t CORETLpThreadHandleFree(void* handle);
// Starts a joinable thread that runs fn(arg); the identifier goes into the handle.
int32_t CORETLpThreadCreate(void* handle, void** arg, unsigned (*fn)(void**));
int32_t CORETLpThreadJoin(void* handle);
int32_t CORETLpThreadClear(void* handle);
int32_t CORETLpThreadSetPriority(void* handle, int policy, int priority);
int32_t CORETLpThreadGetPriority(void* handle, int* policy, int* priority);
int32_t CORETLpThreadSelfGetPriority(int* policy, int* priority);
// Blocks every signal for the calling thread.
int32_t CORETLpThreadBlockSignals();

} // namespace GenTLCore

#endif
