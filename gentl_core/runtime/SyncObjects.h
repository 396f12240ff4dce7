#ifndef GENTL_CORE_SYNC_OBJECTS_H
#define GENTL_CORE_SYNC_OBJECTS_H

// Locks, the condition variable, scope helpers and thread objects of the framework,
// all built on the operating-system layer of ThreadInterface.h.

#include "CoreAssert.h"
#include "ThreadInterface.h"

#include <cstdint>
#include <string>

namespace GenTLCore
{

// The recursive lock of every framework object: a thread that holds it may take it
// again, and it is free once released as often as taken.
class SimpleLock
{
public:
    // Throws std::bad_alloc when the OS mutex cannot be created: a lock that silently
    // excludes nothing would be worse than failing the object that needs it.
    SimpleLock();
    ~SimpleLock();
    SimpleLock(const SimpleLock&) = delete;
    SimpleLock& operator=(const SimpleLock&) = delete;

    // Inline: taken and released on every consumer call, often more than once.
    void Lock() { CORETLRecursiveMutexLockInline(&mutex); }
    void Unlock() { CORETLRecursiveMutexUnlockInline(&mutex); }

private:
    void* mutex; // OS-layer recursive mutex
};

// A mutex with one condition and an abort mechanism. The waiter holds the mutex
// (Lock/Unlock) around its own state test and the wait; AbortOne, AbortAll and
// Restore are called with the mutex held too. The mutex is not recursive.
class ConditionVariable
{
public:
    enum WaitResult
    {
        WAIT_SIGNALLED = 0, // woken by Signal, or spuriously
        WAIT_TIMEOUT = 1,
        WAIT_ABORTED = 2, // ended by AbortOne or AbortAll
        WAIT_FAILED = 3,
    };

    // Throws std::bad_alloc when the OS mutex or condition cannot be created.
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    void Lock();
    void Unlock();
    void Signal();

    // A wait does not loop: callers test their own state again after every return.
    WaitResult Wait();
    // Seconds on the wall clock; a negative value means no limit.
    WaitResult TimedWait(double seconds);

    // Ends one present or future wait: an abort given while nobody waits stays pending
    // and ends the next wait at once.
    void AbortOne();
    // Ends every wait, present and future, until Restore.
    void AbortAll();
    void Restore();
    // True when a wait would end aborted now; consumes one pending abort if so.
    bool TryConsumeAbort();

private:
    WaitResult ResultAfterWake(int32_t os_result);

    void* mutex;     // OS-layer sleep mutex
    void* condition; // OS-layer condition
    int32_t pending_aborts;
    bool abort_all;
};

// Holds any object with Lock()/Unlock() for a scope.
template <class T>
class ScopeLock
{
public:
    explicit ScopeLock(T& obj) : object(obj), locked(false)
    {
        object.Lock();
        locked = true;
    }
    ~ScopeLock()
    {
        if (locked)
        {
            object.Unlock();
            locked = false;
        }
    }
    ScopeLock(const ScopeLock&) = delete;
    ScopeLock& operator=(const ScopeLock&) = delete;

    // Releases before the scope ends; there is no relock.
    void UnlockEarly()
    {
        GENTL_ASSERT(locked);
        object.Unlock();
        locked = false;
    }

private:
    T& object;
    bool locked;
};

// Writes a fallback value into an output variable when a scope is left before the code
// wrote the real value itself (and said so with Deactivate).
template <class T>
class ScopeExitValueSetter
{
public:
    ScopeExitValueSetter(T* target_, T value_) : target(target_), value(value_), active(true) {}
    ~ScopeExitValueSetter()
    {
        if (active && target)
            *target = value;
    }
    ScopeExitValueSetter(const ScopeExitValueSetter&) = delete;
    ScopeExitValueSetter& operator=(const ScopeExitValueSetter&) = delete;

    void Deactivate() { active = false; }

private:
    T* target;
    T value;
    bool active;
};

// Holds off the cancellation of the calling thread for a scope, around work that must not
// be left half done, such as a stop that joins threads (a join is a cancellation point).
// A cancellation requested before or during the scope acts at the thread's first
// cancellation point after it.
class ScopeNoCancellation
{
public:
    ScopeNoCancellation();
    ~ScopeNoCancellation();
    ScopeNoCancellation(const ScopeNoCancellation&) = delete;
    ScopeNoCancellation& operator=(const ScopeNoCancellation&) = delete;

private:
    int previous_state;
};

// Exclusive lock shared by all processes of the machine, held as a record lock on the
// file "/var/tmp/" + name. It excludes other processes only: record locks belong to the
// process, so within one process the owner serialises its use itself.
class SystemWideLock
{
public:
    explicit SystemWideLock(const std::string& name); // touches no file
    // Does not release a held lock: the owner calls Unlock first.
    ~SystemWideLock();
    SystemWideLock(const SystemWideLock&) = delete;
    SystemWideLock& operator=(const SystemWideLock&) = delete;

    // False when the file cannot be opened or another process holds the lock.
    bool TryLock();
    // Releases the lock; the file stays in place.
    void Unlock();

private:
    std::string name;
    int32_t fd;
};

// A thread object whose body is DoThreadWork. The thread runs with all signals blocked,
// so the host's asynchronous signals never land on the library's threads. There is no
// stop request: the owner makes the body return by its own means, then joins.
// Every operation takes the object's lock, and JoinThread holds it while the thread
// ends, so the body must never call operations of its own thread object.
class SimpleThread
{
public:
    SimpleThread();
    virtual ~SimpleThread(); // the thread must have been joined
    SimpleThread(const SimpleThread&) = delete;
    SimpleThread& operator=(const SimpleThread&) = delete;

    // False when no thread could be started; the object then stays not started.
    bool CreateThread();
    // Waits for the body to return; the object can then start a new thread.
    void JoinThread();

    // Applied at once to a running thread (the result is the OS's answer), else at
    // every start until ResetThreadConfiguration.
    bool SetPriority(int policy, int priority);
    bool ApplyConfiguredPriority();
    // Configures one priority step above the calling thread, under a real-time policy.
    bool TryIncreasePriority();
    // A running thread's values from the OS; otherwise the configured ones (0, 0 when
    // none are configured).
    bool GetPriority(int& policy, int& priority) const;
    void ResetThreadConfiguration();

    static bool SupportsSchedulingPolicy() { return true; }

protected:
    virtual void DoThreadWork() = 0;
    bool IsThreadStarted() const;

private:
    static unsigned ThreadStartRoutine(void** arg);

    void* thread_handle; // OS-layer thread handle; null if its allocation failed
    bool thread_started; // created and not yet joined
    mutable SimpleLock lock;
    int32_t policy;
    int32_t priority;
    bool priority_configured;
};

// A SimpleThread whose body calls one member function of one object.
class MemFunThread : public SimpleThread
{
public:
    class ThreadExecutor
    {
    public:
        virtual ~ThreadExecutor() = default;
        virtual void Execute() = 0;
    };

    template <class T>
    class MemFunThreadExecutor : public ThreadExecutor
    {
    public:
        MemFunThreadExecutor(void (T::*fn)(), T* instance) : mem_fn(fn), inst(instance) {}
        void Execute() override { (inst->*mem_fn)(); }

    private:
        void (T::*mem_fn)();
        T* inst;
    };

    template <class T>
    MemFunThread(void (T::*mem_fn)(), T* inst) : thr_executor(nullptr)
    {
        GENTL_ASSERT(mem_fn && inst);
        thr_executor = new MemFunThreadExecutor<T>(mem_fn, inst);
        GENTL_ASSERT(thr_executor);
    }
    ~MemFunThread() override;

protected:
    void DoThreadWork() override;

private:
    ThreadExecutor* thr_executor; // owned
};

} // namespace GenTLCore

#endif
