#include "ThreadInterface.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace GenTLCore
{

// Every framework object lock is a recursive mutex, taken on each consumer call: the
// futex-based one costs one atomic operation each way and no call, the POSIX one the same
// atomics inside two calls into the C library, and the emulation takes and releases an
// inner mutex and switches cancellation off and on around it.
int32_t NativeRecursiveMutex = CORETL_RECURSIVE_FUTEX;
std::atomic<CORETLAllocFunction> CORETLAllocOverride{nullptr};

namespace
{

struct BlockHeader
{
    int32_t kind;
    int32_t reserved;
};
static_assert(sizeof(BlockHeader) == 8, "the OS object must start 8 bytes into its block");

template <class Object>
struct Block
{
    BlockHeader header;
    Object object;
};

struct EmulatedRecursiveMutex
{
    pthread_mutex_t inner;   // guards count and holder
    pthread_cond_t released; // waiters for the count to reach 0
    int32_t count;
    pthread_t holder; // 0 while free
};

static_assert(offsetof(Block<pthread_mutex_t>, object) == sizeof(BlockHeader), "unexpected padding");
static_assert(offsetof(Block<pthread_cond_t>, object) == sizeof(BlockHeader), "unexpected padding");
static_assert(offsetof(Block<EmulatedRecursiveMutex>, object) == sizeof(BlockHeader), "unexpected padding");
static_assert(offsetof(Block<FutexRecursiveLock>, object) == sizeof(BlockHeader), "unexpected padding");

// Allocates a block of the given kind; the object behind the header is left for the
// caller to initialise.
template <class Object>
int32_t AllocBlock(int32_t kind, Block<Object>** out)
{
    void* memory = nullptr;
    const int32_t rc = CORETLAlloc(nullptr, sizeof(Block<Object>), &memory);
    if (rc != CORETL_OK)
        return rc;
    auto* block = new (memory) Block<Object>;
    block->header.kind = kind;
    block->header.reserved = 0;
    *out = block;
    return CORETL_OK;
}

template <class Object>
Block<Object>* BlockOf(void* handle)
{
    return reinterpret_cast<Block<Object>*>(static_cast<char*>(handle) - offsetof(Block<Object>, object));
}

template <class Object>
void FreeBlock(Block<Object>* block)
{
    block->~Block<Object>();
    CORETLFree(nullptr, block);
}

int32_t KindOf(void* handle)
{
    // Every block starts with the same header, whatever object follows it.
    return reinterpret_cast<const BlockHeader*>(static_cast<char*>(handle) - sizeof(BlockHeader))->kind;
}

pthread_mutex_t* AsMutex(void* handle)
{
    return static_cast<pthread_mutex_t*>(handle);
}

pthread_cond_t* AsCond(void* handle)
{
    return static_cast<pthread_cond_t*>(handle);
}

pthread_t* AsThread(void* handle)
{
    return static_cast<pthread_t*>(handle);
}

struct StartRecord
{
    unsigned (*fn)(void**);
    void** arg;
};

void* ThreadFunc(void* record)
{
    // The record is freed before the body runs, so a body that never returns (the
    // process ends under it) leaks nothing.
    auto* start = static_cast<StartRecord*>(record);
    unsigned (*const fn)(void**) = start->fn;
    void** const arg = start->arg;
    start->~StartRecord();
    CORETLFree(nullptr, start);
    const unsigned result = fn(arg);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(result));
}

// The largest time-out turned into a deadline; longer ones would overflow time_t and
// are, for any caller, the same as no limit at all.
constexpr double MAX_TIMEOUT_SECONDS = 1.0e9;

} // namespace

// ---- memory ----

int32_t CORETLAlloc(void* /*context*/, size_t size, void** out)
{
    const CORETLAllocFunction alloc = CORETLAllocOverride.load(std::memory_order_relaxed);
    void* block = alloc ? alloc(size) : std::malloc(size);
    if (!block)
        return CORETL_ERR_ALLOC;
    *out = block;
    return CORETL_OK;
}

int32_t CORETLFree(void* /*context*/, void* block)
{
    std::free(block);
    return CORETL_OK;
}

void IOPrintSystemError() {}

// ---- sleep mutex ----

int32_t CORETLpThreadSleepMutexInit(void** handle)
{
    Block<pthread_mutex_t>* block = nullptr;
    const int32_t rc = AllocBlock(CORETL_KIND_SLEEP_MUTEX, &block);
    if (rc != CORETL_OK)
        return rc;
    if (pthread_mutex_init(&block->object, nullptr) != 0)
    {
        FreeBlock(block);
        return CORETL_ERR_MUTEX_INIT;
    }
    *handle = &block->object;
    return CORETL_OK;
}

int32_t CORETLpThreadSleepMutexLock(void** handle)
{
    return pthread_mutex_lock(AsMutex(*handle)) == 0 ? CORETL_OK : CORETL_ERR_MUTEX_LOCK;
}

int32_t CORETLpThreadSleepMutexUnlock(void** handle)
{
    return pthread_mutex_unlock(AsMutex(*handle)) == 0 ? CORETL_OK : CORETL_ERR_MUTEX_UNLOCK;
}

int32_t CORETLpThreadSleepMutexDestroy(void** handle)
{
    // A mutex that cannot be destroyed may still be in use: its block is kept, since
    // freeing it would turn a bookkeeping error into memory corruption.
    if (pthread_mutex_destroy(AsMutex(*handle)) != 0)
        return CORETL_ERR_MUTEX_DESTROY;
    FreeBlock(BlockOf<pthread_mutex_t>(*handle));
    *handle = nullptr;
    return CORETL_OK;
}

// ---- recursive mutex ----

namespace
{

int32_t InitNativeRecursive(void** handle)
{
    Block<pthread_mutex_t>* block = nullptr;
    int32_t rc = AllocBlock(CORETL_KIND_RECURSIVE_MUTEX_NATIVE, &block);
    if (rc != CORETL_OK)
        return rc;
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
    {
        FreeBlock(block);
        return CORETL_ERR_MUTEX_ATTR;
    }
    if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) != 0)
        rc = CORETL_ERR_MUTEX_ATTR;
    else if (pthread_mutex_init(&block->object, &attr) != 0)
        rc = CORETL_ERR_MUTEX_INIT;
    pthread_mutexattr_destroy(&attr);
    if (rc != CORETL_OK)
    {
        FreeBlock(block);
        return rc;
    }
    *handle = &block->object;
    return CORETL_OK;
}

int32_t InitEmulatedRecursive(void** handle)
{
    Block<EmulatedRecursiveMutex>* block = nullptr;
    const int32_t rc = AllocBlock(CORETL_KIND_RECURSIVE_MUTEX_EMULATED, &block);
    if (rc != CORETL_OK)
        return rc;
    EmulatedRecursiveMutex& m = block->object;
    if (pthread_mutex_init(&m.inner, nullptr) != 0)
    {
        FreeBlock(block);
        return CORETL_ERR_COND_INIT;
    }
    if (pthread_cond_init(&m.released, nullptr) != 0)
    {
        pthread_mutex_destroy(&m.inner);
        FreeBlock(block);
        return CORETL_ERR_COND_INIT;
    }
    m.count = 0;
    m.holder = 0;
    *handle = &m;
    return CORETL_OK;
}

// Taking a mutex is no cancellation point, so neither is the wait inside the emulation: a
// thread cancelled there would unwind with the inner mutex locked, and nobody could take
// or release the mutex again. A pending cancellation acts at the thread's next
// cancellation point instead, where unwinding releases what the thread holds.
class CancellationDisabled
{
public:
    CancellationDisabled() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous); }
    ~CancellationDisabled() { pthread_setcancelstate(previous, nullptr); }
    CancellationDisabled(const CancellationDisabled&) = delete;
    CancellationDisabled& operator=(const CancellationDisabled&) = delete;

private:
    int previous = PTHREAD_CANCEL_ENABLE;
};

int32_t LockEmulated(EmulatedRecursiveMutex& m)
{
    const CancellationDisabled no_cancellation;
    if (pthread_mutex_lock(&m.inner) != 0)
        return CORETL_ERR_MUTEX_LOCK;
    const pthread_t self = pthread_self();
    if (pthread_equal(m.holder, self))
    {
        ++m.count;
    }
    else
    {
        while (m.count > 0)
        {
            if (pthread_cond_wait(&m.released, &m.inner) != 0)
            {
                pthread_mutex_unlock(&m.inner);
                return CORETL_ERR_COND_WAIT;
            }
        }
        m.holder = self;
        m.count = 1;
    }
    return pthread_mutex_unlock(&m.inner) == 0 ? CORETL_OK : CORETL_ERR_MUTEX_UNLOCK;
}

int32_t UnlockEmulated(EmulatedRecursiveMutex& m)
{
    if (pthread_mutex_lock(&m.inner) != 0)
        return CORETL_ERR_MUTEX_LOCK;
    --m.count;
    if (m.count == 0)
    {
        m.holder = 0;
        // One waiter is enough: only one of them can take the mutex.
        if (pthread_cond_signal(&m.released) != 0)
        {
            pthread_mutex_unlock(&m.inner);
            return CORETL_ERR_COND_SIGNAL;
        }
    }
    else if (m.count < 0)
    {
        // Released more often than taken: the mutex stays usable, and free.
        m.count = 0;
        pthread_mutex_unlock(&m.inner);
        return CORETL_ERR_MUTEX_UNLOCK;
    }
    return pthread_mutex_unlock(&m.inner) == 0 ? CORETL_OK : CORETL_ERR_MUTEX_UNLOCK;
}

} // namespace

int32_t CORETLpThreadRecursiveMutexInit(void** handle)
{
    if (NativeRecursiveMutex == CORETL_RECURSIVE_EMULATED)
        return InitEmulatedRecursive(handle);
    if (NativeRecursiveMutex == CORETL_RECURSIVE_POSIX)
        return InitNativeRecursive(handle);
    Block<FutexRecursiveLock>* block = nullptr;
    const int32_t rc = AllocBlock(CORETL_KIND_RECURSIVE_MUTEX_FUTEX, &block);
    if (rc != CORETL_OK)
        return rc;
    FutexLockInit(block->object);
    *handle = &block->object;
    return CORETL_OK;
}

int32_t CORETLpThreadRecursiveMutexLock(void** handle)
{
    if (KindOf(*handle) == CORETL_KIND_RECURSIVE_MUTEX_FUTEX)
    {
        FutexLockAcquire(*static_cast<FutexRecursiveLock*>(*handle));
        return CORETL_OK;
    }
    if (KindOf(*handle) == CORETL_KIND_RECURSIVE_MUTEX_NATIVE)
        return pthread_mutex_lock(AsMutex(*handle)) == 0 ? CORETL_OK : CORETL_ERR_MUTEX_LOCK;
    return LockEmulated(*static_cast<EmulatedRecursiveMutex*>(*handle));
}

int32_t CORETLpThreadRecursiveMutexUnlock(void** handle)
{
    if (KindOf(*handle) == CORETL_KIND_RECURSIVE_MUTEX_FUTEX)
        return FutexLockRelease(*static_cast<FutexRecursiveLock*>(*handle)) ? CORETL_OK : CORETL_ERR_MUTEX_UNLOCK;
    if (KindOf(*handle) == CORETL_KIND_RECURSIVE_MUTEX_NATIVE)
        return pthread_mutex_unlock(AsMutex(*handle)) == 0 ? CORETL_OK : CORETL_ERR_MUTEX_UNLOCK;
    return UnlockEmulated(*static_cast<EmulatedRecursiveMutex*>(*handle));
}

int32_t CORETLpThreadRecursiveMutexDestroy(void** handle)
{
    if (KindOf(*handle) == CORETL_KIND_RECURSIVE_MUTEX_FUTEX)
    {
        auto* block = BlockOf<FutexRecursiveLock>(*handle);
        FutexLockDestroy(block->object);
        FreeBlock(block);
        *handle = nullptr;
        return CORETL_OK;
    }
    if (KindOf(*handle) == CORETL_KIND_RECURSIVE_MUTEX_NATIVE)
        return CORETLpThreadSleepMutexDestroy(handle); // same block layout
    auto& m = *static_cast<EmulatedRecursiveMutex*>(*handle);
    if (pthread_mutex_destroy(&m.inner) != 0)
        return CORETL_ERR_MUTEX_DESTROY;
    if (pthread_cond_destroy(&m.released) != 0)
        return CORETL_ERR_COND_DESTROY;
    FreeBlock(BlockOf<EmulatedRecursiveMutex>(*handle));
    *handle = nullptr;
    return CORETL_OK;
}

// ---- condition ----

int32_t CORETLpThreadCondInit(void** handle)
{
    Block<pthread_cond_t>* block = nullptr;
    const int32_t rc = AllocBlock(CORETL_KIND_CONDITION, &block);
    if (rc != CORETL_OK)
        return rc;
    if (pthread_cond_init(&block->object, nullptr) != 0)
    {
        FreeBlock(block);
        return CORETL_ERR_COND_INIT;
    }
    *handle = &block->object;
    return CORETL_OK;
}

int32_t CORETLpThreadCondWait(void** cond, void** mutex)
{
    // The emulated recursive mutex is no pthread mutex the caller holds: its inner
    // mutex is free between calls, so waiting with it would not release the lock.
    const int32_t kind = KindOf(*mutex);
    if (kind != CORETL_KIND_SLEEP_MUTEX && kind != CORETL_KIND_RECURSIVE_MUTEX_NATIVE)
        return CORETL_ERR_MUTEX_UNLOCK;
    if (pthread_cond_wait(AsCond(*cond), AsMutex(*mutex)) != 0)
    {
        IOPrintSystemError();
        return CORETL_ERR_COND_WAIT;
    }
    return CORETL_OK;
}

timespec CORETLTimedwaitDeadline(const timeval& now, double seconds)
{
    if (seconds > MAX_TIMEOUT_SECONDS)
        seconds = MAX_TIMEOUT_SECONDS;
    const auto whole = static_cast<time_t>(seconds);
    const auto micros = static_cast<long>((seconds - static_cast<double>(whole)) * 1000000.0);
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + whole;
    deadline.tv_nsec = (static_cast<long>(now.tv_usec) + micros) * 1000L;
    if (deadline.tv_nsec > 999999999L)
    {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    return deadline;
}

int32_t CORETLpThreadCondTimedwait(void** cond, void** mutex, double seconds)
{
    // A futex-based lock is no pthread mutex at all: handed to pthread_cond_timedwait it
    // would be misread. The other kinds are passed on untested.
    if (KindOf(*mutex) == CORETL_KIND_RECURSIVE_MUTEX_FUTEX)
        return CORETL_ERR_MUTEX_UNLOCK;
    if (!(seconds >= 0.0)) // negative or not a number: no limit
    {
        if (pthread_cond_wait(AsCond(*cond), AsMutex(*mutex)) != 0)
        {
            IOPrintSystemError();
            return CORETL_ERR_COND_WAIT;
        }
        return CORETL_OK;
    }
    // The deadline is on the wall clock, like the condition's own clock: a change of the
    // system time lengthens or shortens a pending wait.
    timeval now{};
    gettimeofday(&now, nullptr);
    const timespec deadline = CORETLTimedwaitDeadline(now, seconds);
    const int rc = pthread_cond_timedwait(AsCond(*cond), AsMutex(*mutex), &deadline);
    if (rc == 0)
        return CORETL_OK;
    if (rc == ETIMEDOUT)
        return CORETL_ERR_TIMEOUT;
    IOPrintSystemError();
    return CORETL_ERR_COND_WAIT;
}

int32_t CORETLpThreadCondSignal(void** cond)
{
    return pthread_cond_signal(AsCond(*cond)) == 0 ? CORETL_OK : CORETL_ERR_COND_SIGNAL;
}

int32_t CORETLpThreadCondBroadcast(void** cond)
{
    return pthread_cond_broadcast(AsCond(*cond)) == 0 ? CORETL_OK : CORETL_ERR_COND_SIGNAL;
}

int32_t CORETLpThreadCondDestroy(void** cond)
{
    if (pthread_cond_destroy(AsCond(*cond)) != 0)
        return CORETL_ERR_COND_DESTROY;
    FreeBlock(BlockOf<pthread_cond_t>(*cond));
    *cond = nullptr;
    return CORETL_OK;
}

// ---- threads ----

int32_t CORETLpThreadHandleAlloc(void** handle)
{
    void* memory = nullptr;
    const int32_t rc = CORETLAlloc(nullptr, sizeof(pthread_t), &memory);
    if (rc != CORETL_OK)
        return rc;
    *handle = new (memory) pthread_t(0);
    return CORETL_OK;
}

int32_t CORETLpThreadHandleFree(void* handle)
{
    return CORETLFree(nullptr, handle);
}

int32_t CORETLpThreadCreate(void* handle, void** arg, unsigned (*fn)(void**))
{
    void* memory = nullptr;
    const int32_t rc = CORETLAlloc(nullptr, sizeof(StartRecord), &memory);
    if (rc != CORETL_OK)
        return rc;
    auto* record = new (memory) StartRecord{fn, arg};
    // A new thread inherits its creator's signal mask: with every signal blocked around the
    // creation, no asynchronous signal of the host reaches it, not even before it runs.
    sigset_t all_signals;
    sigset_t creator_mask;
    sigfillset(&all_signals);
    pthread_sigmask(SIG_BLOCK, &all_signals, &creator_mask);
    const int created = pthread_create(AsThread(handle), nullptr, &ThreadFunc, record);
    pthread_sigmask(SIG_SETMASK, &creator_mask, nullptr);
    if (created != 0)
    {
        record->~StartRecord();
        CORETLFree(nullptr, record);
        return CORETL_ERR_THREAD_CREATE;
    }
    return CORETL_OK;
}

int32_t CORETLpThreadJoin(void* handle)
{
    return pthread_join(*AsThread(handle), nullptr) == 0 ? CORETL_OK : CORETL_ERR_THREAD_JOIN;
}

int32_t CORETLpThreadClear(void* /*handle*/)
{
    return CORETL_OK;
}

int32_t CORETLpThreadSetPriority(void* handle, int policy, int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(*AsThread(handle), policy, &param) == 0 ? CORETL_OK : CORETL_ERR_SCHED;
}

namespace
{
int32_t GetSchedParams(pthread_t thread, int* policy, int* priority)
{
    int os_policy = 0;
    sched_param param{};
    if (pthread_getschedparam(thread, &os_policy, &param) != 0)
        return CORETL_ERR_SCHED;
    *policy = os_policy;
    *priority = param.sched_priority;
    return CORETL_OK;
}
} // namespace

int32_t CORETLpThreadGetPriority(void* handle, int* policy, int* priority)
{
    return GetSchedParams(*AsThread(handle), policy, priority);
}

int32_t CORETLpThreadSelfGetPriority(int* policy, int* priority)
{
    return GetSchedParams(pthread_self(), policy, priority);
}

int32_t CORETLpThreadBlockSignals()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    return CORETL_OK;
}

} // namespace GenTLCore
