/*
 * Turns the C-style, status-returning calls of the operating-system layer into objects that own
 * their handles and report failure by exception, bool or WaitResult. A ConditionVariable keeps its
 * aborts as plain state under its mutex, and each wait consults that state before blocking and
 * again after waking. A SimpleThread passes itself to the new thread, which enters the virtual
 * body through a static routine. Its owner calls CreateThread, makes the body return, calls
 * JoinThread and only then destroys the object.
 */
#include "SyncObjects.h"

#include "ThreadInterface.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <new>

namespace GenTLCore
{

// ---- SimpleLock ----

SimpleLock::SimpleLock() : mutex(nullptr)
{
    if (CORETLpThreadRecursiveMutexInit(&mutex) != CORETL_OK)
        throw std::bad_alloc();
}

SimpleLock::~SimpleLock()
{
    CORETLpThreadRecursiveMutexDestroy(&mutex);
}

// ---- ConditionVariable ----

ConditionVariable::ConditionVariable() : mutex(nullptr), condition(nullptr), pending_aborts(0), abort_all(false)
{
    if (CORETLpThreadSleepMutexInit(&mutex) != CORETL_OK)
        throw std::bad_alloc();
    if (CORETLpThreadCondInit(&condition) != CORETL_OK)
    {
        // A constructor that throws gets no destructor call, so the mutex created just above has
        // to be released by hand here.
        CORETLpThreadSleepMutexDestroy(&mutex);
        throw std::bad_alloc();
    }
}

ConditionVariable::~ConditionVariable()
{
    CORETLpThreadSleepMutexDestroy(&mutex);
    CORETLpThreadCondDestroy(&condition);
}

void ConditionVariable::Lock()
{
    CORETLpThreadSleepMutexLock(&mutex);
}

void ConditionVariable::Unlock()
{
    CORETLpThreadSleepMutexUnlock(&mutex);
}

void ConditionVariable::Signal()
{
    CORETLpThreadCondSignal(&condition);
}

// Runs with the mutex held, since it reads and changes the abort state. AbortAll's flag is not
// used up, while AbortOne's count drops by one per call: after two AbortOne calls, the next two
// waits end aborted and the third blocks.
bool ConditionVariable::TryConsumeAbort()
{
    if (abort_all)
        return true;
    if (pending_aborts > 0)
    {
        --pending_aborts;
        return true;
    }
    return false;
}

ConditionVariable::WaitResult ConditionVariable::ResultAfterWake(int32_t os_result)
{
    // An abort outranks the OS result: the waker may have aborted and signalled in one go.
    if (TryConsumeAbort())
        return WAIT_ABORTED;
    if (os_result == CORETL_OK)
        return WAIT_SIGNALLED;
    // Reached only when no abort was pending, so an abort that arrives just as the time runs out
    // is reported as WAIT_ABORTED, not WAIT_TIMEOUT.
    if (os_result == CORETL_ERR_TIMEOUT)
        return WAIT_TIMEOUT;
    return WAIT_FAILED;
}

ConditionVariable::WaitResult ConditionVariable::Wait()
{
    // A condition does not remember signals sent while nobody waits, so an abort given earlier has
    // to be found here or the wait could block for good.
    if (TryConsumeAbort())
        return WAIT_ABORTED;
    return ResultAfterWake(CORETLpThreadCondWait(&condition, &mutex));
}

ConditionVariable::WaitResult ConditionVariable::TimedWait(double seconds)
{
    if (TryConsumeAbort())
        return WAIT_ABORTED;
    return ResultAfterWake(CORETLpThreadCondTimedwait(&condition, &mutex, seconds));
}

void ConditionVariable::AbortOne()
{
    // The count carries the abort and the signal merely wakes a waiter to look at it. Whichever
    // wait checks first takes it, so a thread that wakes after another has consumed it sees
    // WAIT_SIGNALLED.
    ++pending_aborts;
    CORETLpThreadCondSignal(&condition);
}

void ConditionVariable::AbortAll()
{
    abort_all = true;
    CORETLpThreadCondBroadcast(&condition);
}

void ConditionVariable::Restore()
{
    // Also discards AbortOne requests that no wait has consumed yet.
    abort_all = false;
    pending_aborts = 0;
}

// ---- ScopeNoCancellation ----

ScopeNoCancellation::ScopeNoCancellation() : previous_state(PTHREAD_CANCEL_ENABLE)
{
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous_state);
}

ScopeNoCancellation::~ScopeNoCancellation()
{
    // Puts back the saved state instead of enabling outright, so an inner scope does not end the
    // protection of an outer one.
    pthread_setcancelstate(previous_state, nullptr);
}

// ---- SystemWideLock ----

SystemWideLock::SystemWideLock(const std::string& name_) : name(name_), fd(-1) {}

SystemWideLock::~SystemWideLock() = default;

bool SystemWideLock::TryLock()
{
    // The OS would not refuse a second request from the same process, and closing any descriptor
    // of the file drops the process's lock on it.
    GENTL_ASSERT_MSG(fd == -1, "Global lock applied twice within the same process");
    const std::string path = "/var/tmp/" + name;
    // The umask is left alone: it is process-wide, and changing it for the open would race
    // with file creation on the host's other threads. O_NOFOLLOW keeps a planted symlink in
    // the world-writable directory from redirecting the open.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    struct flock request = {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // to the end of the file, however long it grows
    // F_SETLK fails at once when another process holds a conflicting lock, instead of waiting for
    // it.
    if (fcntl(file, F_SETLK, &request) == -1)
    {
        close(file);
        return false;
    }
    // The descriptor stays open for as long as the lock is held.
    fd = file;
    return true;
}

void SystemWideLock::Unlock()
{
    // Closing the descriptor releases the record lock.
    if (fd != -1)
        close(fd);
    fd = -1;
}

// ---- SimpleThread ----

SimpleThread::SimpleThread()
    : thread_handle(nullptr), thread_started(false), policy(0), priority(0), priority_configured(false)
{
    // A failed allocation does not throw: the object stays usable for configuration, and
    // CreateThread returns false.
    if (CORETLpThreadHandleAlloc(&thread_handle) != CORETL_OK)
        thread_handle = nullptr;
}

SimpleThread::~SimpleThread()
{
    {
        ScopeLock<SimpleLock> guard(lock);
        GENTL_ASSERT(!thread_started);
    }
    if (thread_handle)
        CORETLpThreadHandleFree(thread_handle);
}

bool SimpleThread::IsThreadStarted() const
{
    ScopeLock<SimpleLock> guard(lock);
    return thread_started;
}

// Runs on the new thread. The argument is the object pointer itself, cast by CreateThread, not a
// pointer to a pointer.
unsigned SimpleThread::ThreadStartRoutine(void** arg)
{
    CORETLpThreadBlockSignals();
    reinterpret_cast<SimpleThread*>(arg)->DoThreadWork();
    return 0;
}

bool SimpleThread::CreateThread()
{
    ScopeLock<SimpleLock> guard(lock);
    GENTL_ASSERT(!thread_started);
    if (!thread_handle)
        return false;
    if (CORETLpThreadCreate(thread_handle, reinterpret_cast<void**>(this), &ThreadStartRoutine) != CORETL_OK)
        return false;
    // Set while the lock is still held, so other threads never see a running thread reported as
    // not started. ApplyConfiguredPriority asserts this flag and takes the lock again, which works
    // because SimpleLock is recursive.
    thread_started = true;
    // A refused policy (a real-time one without the privilege) is no reason not to run:
    // the thread keeps the policy it inherited.
    if (priority_configured)
        static_cast<void>(ApplyConfiguredPriority());
    return true;
}

void SimpleThread::JoinThread()
{
    ScopeLock<SimpleLock> guard(lock);
    GENTL_ASSERT(thread_started);
    if (thread_handle)
    {
        CORETLpThreadJoin(thread_handle);
        CORETLpThreadClear(thread_handle);
    }
    thread_started = false;
}

bool SimpleThread::SetPriority(int policy_, int priority_)
{
    ScopeLock<SimpleLock> guard(lock);
    policy = policy_;
    priority = priority_;
    // The values are stored before the OS is asked, so a refused setting stays configured and is
    // tried again at the next start.
    priority_configured = true;
    if (thread_started)
        return ApplyConfiguredPriority();
    return true;
}

bool SimpleThread::ApplyConfiguredPriority()
{
    ScopeLock<SimpleLock> guard(lock);
    GENTL_ASSERT(thread_started && priority_configured);
    return CORETLpThreadSetPriority(thread_handle, policy, priority) == CORETL_OK;
}

bool SimpleThread::TryIncreasePriority()
{
    int own_policy = 0;
    int own_priority = 0;
    if (CORETLpThreadSelfGetPriority(&own_policy, &own_priority) != CORETL_OK)
        return false;
    // Priorities only order threads under the real-time policies.
    if (own_policy != SCHED_FIFO && own_policy != SCHED_RR)
        own_policy = SCHED_RR;
    // A caller under a non-real-time policy with priority 0 yields SCHED_RR at 1; one under
    // SCHED_FIFO at 10 yields SCHED_FIFO at 11. For a thread not yet started this only stores the
    // values and returns true.
    return SetPriority(own_policy, own_priority + 1);
}

bool SimpleThread::GetPriority(int& policy_, int& priority_) const
{
    ScopeLock<SimpleLock> guard(lock);
    if (thread_started)
    {
        // Read into locals first, so the caller's variables stay untouched when the query fails.
        int os_policy = 0;
        int os_priority = 0;
        if (CORETLpThreadGetPriority(thread_handle, &os_policy, &os_priority) != CORETL_OK)
            return false;
        policy_ = os_policy;
        priority_ = os_priority;
        return true;
    }
    policy_ = policy;
    priority_ = priority;
    return true;
}

void SimpleThread::ResetThreadConfiguration()
{
    // A thread already running keeps its current policy and priority; only later starts are
    // affected.
    ScopeLock<SimpleLock> guard(lock);
    policy = 0;
    priority = 0;
    priority_configured = false;
}

// ---- MemFunThread ----

MemFunThread::~MemFunThread()
{
    // Checked here already, not only in ~SimpleThread: a body still running would call
    // the executor deleted below.
    GENTL_ASSERT_MSG(!IsThreadStarted(), "!thread_started");
    GENTL_ASSERT(thr_executor);
    delete thr_executor;
    thr_executor = nullptr;
}

void MemFunThread::DoThreadWork()
{
    GENTL_ASSERT(thr_executor);
    thr_executor->Execute();
}

} // namespace GenTLCore
