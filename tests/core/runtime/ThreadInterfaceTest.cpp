/*
 * Checks a thread layer that hands out mutexes, conditions and threads as opaque void* handles and
 * reports results as int32_t codes. The mutex tests are table-driven: a MutexKind bundles the
 * functions of one lock with the global switch value it is created under, CreateMutex builds it,
 * and the same scenario then runs over several kinds. A second thread, mostly a Contender, shows
 * whether a lock is really held or free, and WaitForSignalOnAnotherThread does the same for
 * condition waits. The remaining tests cover deadline arithmetic, failed allocations, thread
 * creation, scheduling and signal masks. Two scope guards change global state of the layer, so
 * their lifetimes decide which calls are affected.
 */
#include "ThreadInterface.h"

#include "Watchdog.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/single_threaded.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace std::chrono_literals;

// Sanitizers change what every step costs, so CPU-time bounds are judged in plain builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define THREAD_INTERFACE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define THREAD_INTERFACE_TEST_SANITIZED 1
#endif
#endif

namespace
{
using TestSupport::WaitFor;
using TestSupport::Watchdog;

// Sets the layer's recursive-mutex switch for one scope.
class NativeRecursiveSwitch
{
public:
    // The old value is copied in the initializer list, before the body overwrites the switch; the
    // other way round the destructor would restore the new value.
    explicit NativeRecursiveSwitch(int32_t value) : saved(NativeRecursiveMutex) { NativeRecursiveMutex = value; }
    // Runs on an early return from a failed ASSERT as well, so one test's switch value does not
    // leak into later code.
    ~NativeRecursiveSwitch() { NativeRecursiveMutex = saved; }

private:
    int32_t saved;
};

// Refuses whatever size is asked for, so the first allocation made through the override already
// fails.
void* FailingAlloc(size_t)
{
    return nullptr;
}

// Makes every allocation of the layer fail for one scope.
class AllocFailure
{
public:
    // The override is global, not tied to this object or thread: while it is set, setup that has
    // to succeed must already be done.
    AllocFailure() { CORETLAllocOverride.store(&FailingAlloc); }
    // Stores null rather than the earlier value, so these scopes do not nest: the end of an inner
    // one would also switch off the outer one.
    ~AllocFailure() { CORETLAllocOverride.store(nullptr); }
};

// A mutex of the layer with its lock and unlock functions.
struct MutexKind
{
    const char* name;
    int32_t recursive_switch; // the switch value it is created under
    // The functions take the address of the handle, because init has to write the new handle
    // through it. Lock, unlock and destroy share that shape, so all kinds fit one table.
    int32_t (*init)(void**);
    int32_t (*lock)(void**);
    int32_t (*unlock)(void**);
    int32_t (*destroy)(void**);
};

const MutexKind SLEEP_MUTEX = {"sleep mutex",
                               CORETL_RECURSIVE_EMULATED,
                               &CORETLpThreadSleepMutexInit,
                               &CORETLpThreadSleepMutexLock,
                               &CORETLpThreadSleepMutexUnlock,
                               &CORETLpThreadSleepMutexDestroy};
const MutexKind EMULATED_RECURSIVE = {"emulated recursive mutex",         CORETL_RECURSIVE_EMULATED,
                                      &CORETLpThreadRecursiveMutexInit,   &CORETLpThreadRecursiveMutexLock,
                                      &CORETLpThreadRecursiveMutexUnlock, &CORETLpThreadRecursiveMutexDestroy};
const MutexKind NATIVE_RECURSIVE = {"native recursive mutex",           CORETL_RECURSIVE_POSIX,
                                    &CORETLpThreadRecursiveMutexInit,   &CORETLpThreadRecursiveMutexLock,
                                    &CORETLpThreadRecursiveMutexUnlock, &CORETLpThreadRecursiveMutexDestroy};
// Taken and released through the inline paths, as the framework's locks are.
const MutexKind FUTEX_RECURSIVE = {"futex recursive lock",
                                   CORETL_RECURSIVE_FUTEX,
                                   &CORETLpThreadRecursiveMutexInit,
                                   &CORETLRecursiveMutexLockInline,
                                   &CORETLRecursiveMutexUnlockInline,
                                   &CORETLpThreadRecursiveMutexDestroy};

// The switch is changed only while init runs and is back before the caller sees the handle.
// Locking, unlocking and destroying therefore happen under the restored value, so these tests also
// need a mutex to keep the behaviour it was created with. The check is an EXPECT because ASSERT
// cannot be used in a function that returns a value; if init fails without writing, the caller
// gets null.
void* CreateMutex(const MutexKind& kind)
{
    NativeRecursiveSwitch native(kind.recursive_switch);
    void* mutex = nullptr;
    EXPECT_EQ(kind.init(&mutex), CORETL_OK);
    return mutex;
}

// Another thread that takes `mutex` once and releases it again.
class Contender
{
public:
    // The thread starts here and keeps references to both arguments, so the kind and the caller's
    // handle variable must outlive it. `acquired` is set while the lock is still held and is never
    // reset, so it stays true after the release.
    Contender(const MutexKind& kind, void*& mutex)
        : thread([&kind, &mutex, this] {
              EXPECT_EQ(kind.lock(&mutex), CORETL_OK);
              acquired = true;
              EXPECT_EQ(kind.unlock(&mutex), CORETL_OK);
          })
    {
    }
    // Joining means waiting until the lock was taken and released, so the test must have given up
    // its own hold before this runs. The joinable check covers the case where GetsInAndLeaves has
    // joined already.
    ~Contender()
    {
        if (thread.joinable())
            thread.join();
    }
    // The running thread uses this object's address to set `acquired`, so a copy would not receive
    // its result.
    Contender(const Contender&) = delete;
    Contender& operator=(const Contender&) = delete;

    bool Acquired() const { return acquired; }
    // Whether it gets in within the usual wait; joins it.
    bool GetsInAndLeaves()
    {
        // The result is stored before the join, since the join itself waits for the thread to get
        // in: asking afterwards could no longer tell a late entry from a timely one.
        const bool got_in = WaitFor([this] { return acquired.load(); });
        thread.join();
        return got_in;
    }

private:
    std::atomic<bool> acquired{false};
    std::thread thread; // last: starts once `acquired` exists
};

// Another thread takes `mutex`, marks itself waiting and calls `wait`; once it is
// inside the wait (it holds the mutex until then), this thread signals the condition.
// Returns the wait's result; `woke_after_signal` tells whether the wait returned only
// after the signal was given.
int32_t WaitForSignalOnAnotherThread(const MutexKind& kind, void* mutex, void* cond,
                                     const std::function<int32_t(void**, void**)>& wait, bool& woke_after_signal)
{
    bool waiting = false;   // guarded by the mutex under test
    bool signalled = false; // guarded by the mutex under test
    int32_t result = -1;
    woke_after_signal = false;
    std::thread waiter([&] {
        kind.lock(&mutex);
        waiting = true;
        // The wait gives the mutex up while it sleeps and holds it again on return, which is what
        // makes reading `signalled` and the unlock below valid. A wait that returned at once would
        // record false here, even though the other thread sets `signalled` later.
        result = wait(&cond, &mutex);
        woke_after_signal = signalled;
        kind.unlock(&mutex);
    });
    // Polls until it finds `waiting` set while holding the mutex itself. The waiter sets the flag
    // under the same mutex, so seeing it means the mutex was given up inside the wait, and the
    // signal cannot come too early and be lost.
    const bool reached = WaitFor([&] {
        kind.lock(&mutex);
        const bool in_wait = waiting;
        if (in_wait)
        {
            // Set before the signal and under the mutex: the waiter cannot get the mutex back
            // until the unlock below, so a properly woken wait always sees true.
            signalled = true;
            CORETLpThreadCondSignal(&cond);
        }
        kind.unlock(&mutex);
        return in_wait;
    });
    EXPECT_TRUE(reached) << "the waiter never started waiting";
    // `result` and `woke_after_signal` are written by the waiter without a lock of their own use
    // here; the join makes them readable and keeps the captured locals alive long enough.
    waiter.join();
    return result;
}

} // namespace

TEST(TimedwaitDeadline, AddsTruncatedTimeoutAndCarriesIntoTheNextSecond)
{
    struct Case
    {
        const char* what;
        long now_sec;
        long now_usec;
        double seconds;
        long deadline_sec;
        long deadline_nsec;
    };
    // The first row traced: 900000 us plus 250000 us is 1150000 us, so one second carries, giving
    // 101 s and 150000 us, or 150000000 ns. The next two rows sit on either side of the limit:
    // 1000000 us must carry and leave 0, while 999999 us must not. In the truncation row 1.5 us
    // becomes 1 us, hence 1000 ns and not 1500 or 2000.
    const Case cases[] = {
        {"a quarter second from 0.9 s into a second", 100, 900000, 0.25, 101, 150000000},
        {"exactly one second of microseconds carries", 100, 750000, 0.25, 101, 0},
        {"just below the carry stays in the second", 100, 749999, 0.25, 100, 999999000},
        {"whole seconds", 100, 500000, 2.0, 102, 500000000},
        {"whole seconds and a carrying fraction", 100, 999999, 1.5, 102, 499999000},
        {"fraction truncated to whole microseconds", 100, 0, 0.0000015, 100, 1000},
        {"zero", 100, 123456, 0.0, 100, 123456000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        timeval now{};
        now.tv_sec = c.now_sec;
        now.tv_usec = c.now_usec;
        const timespec deadline = CORETLTimedwaitDeadline(now, c.seconds);
        EXPECT_EQ(deadline.tv_sec, c.deadline_sec);
        EXPECT_EQ(deadline.tv_nsec, c.deadline_nsec);
    }
}

// 1e300 seconds is far beyond any integer second count, and converting such a double directly to
// an integer is undefined. No exact deadline is demanded, only one that lies in the future, so a
// wrap to a negative time fails, with nanoseconds in 0 to 999999999.
TEST(TimedwaitDeadline, HugeTimeoutStaysRepresentable)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    const timespec deadline = CORETLTimedwaitDeadline(now, 1.0e300);
    EXPECT_GT(deadline.tv_sec, now.tv_sec);
    EXPECT_GE(deadline.tv_nsec, 0);
    EXPECT_LT(deadline.tv_nsec, 1000000000L);
}

class CondWaitTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(CORETLpThreadCondInit(&cond), CORETL_OK); }
    // GoogleTest calls this even when SetUp failed fatally, in which case `cond` is still null and
    // there is nothing to destroy. Fixture members are destroyed later, so the watchdog still
    // exists during this cleanup.
    void TearDown() override
    {
        if (cond)
        {
            EXPECT_EQ(CORETLpThreadCondDestroy(&cond), CORETL_OK);
        }
    }

    Watchdog watchdog;
    void* cond = nullptr;
};

TEST_F(CondWaitTest, TimedwaitStartedLateInASecondTimesOut)
{
    void* mutex = CreateMutex(SLEEP_MUTEX);
    ASSERT_EQ(CORETLpThreadSleepMutexLock(&mutex), CORETL_OK);

    // Start 0.90..0.95 s into a wall-clock second, so the deadline has to carry into the
    // next second; a deadline with 1e9 or more nanoseconds is refused by the OS.
    bool in_window = false;
    // Usually one sleep is enough; the further attempts cover a sleep that overran the 50 ms
    // window on a busy machine.
    for (int attempt = 0; attempt < 10 && !in_window; ++attempt)
    {
        timeval now{};
        gettimeofday(&now, nullptr);
        in_window = now.tv_usec >= 900000 && now.tv_usec < 950000;
        // Sleeps up to 0.91 s of this second or the next. At 300000 us that is 610000 us; at
        // 960000 us it is -50000 + 1000000 = 950000 us. Adding the million before the modulo keeps
        // the value from going negative, and the modulo keeps it below one second.
        if (!in_window)
            usleep(static_cast<useconds_t>((910000 - now.tv_usec + 1000000) % 1000000));
    }
    ASSERT_TRUE(in_window);

    // The steady clock measures the wait, so a change of the wall clock cannot distort the elapsed
    // time. The bound of 200 ms lies below the 250 ms asked for and still catches a wait that
    // returns immediately.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CORETLpThreadCondTimedwait(&cond, &mutex, 0.25), CORETL_ERR_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms) << "ended long before its time-out";

    // A timed-out wait must return with the mutex held again, otherwise this release would have
    // nothing to release.
    EXPECT_EQ(CORETLpThreadSleepMutexUnlock(&mutex), CORETL_OK);
    EXPECT_EQ(CORETLpThreadSleepMutexDestroy(&mutex), CORETL_OK);
}

TEST_F(CondWaitTest, TimedwaitWithoutLimitWaitsForTheSignal)
{
    // -0.001 would become zero if cut to whole seconds, and NaN compares false with everything, so
    // a plain `seconds < 0` test would not catch it. All three values must mean waiting without a
    // limit.
    for (const double seconds : {-1.0, -0.001, std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE(seconds);
        void* mutex = CreateMutex(SLEEP_MUTEX);
        bool woke_after_signal = false;
        const int32_t rc = WaitForSignalOnAnotherThread(
            SLEEP_MUTEX, mutex, cond,
            [seconds](void** c, void** m) { return CORETLpThreadCondTimedwait(c, m, seconds); }, woke_after_signal);
        EXPECT_EQ(rc, CORETL_OK);
        EXPECT_TRUE(woke_after_signal);
        EXPECT_EQ(CORETLpThreadSleepMutexDestroy(&mutex), CORETL_OK);
    }
}

TEST_F(CondWaitTest, WaitAcceptsSleepMutexAndNativeRecursiveMutex)
{
    // The helper locks and unlocks through the kind's own functions, so the condition has to
    // cooperate with each mutex exactly as ordinary callers use it.
    for (const MutexKind* kind : {&SLEEP_MUTEX, &NATIVE_RECURSIVE})
    {
        SCOPED_TRACE(kind->name);
        void* mutex = CreateMutex(*kind);
        bool woke_after_signal = false;
        const int32_t rc = WaitForSignalOnAnotherThread(*kind, mutex, cond, &CORETLpThreadCondWait, woke_after_signal);
        EXPECT_EQ(rc, CORETL_OK);
        EXPECT_TRUE(woke_after_signal);
        EXPECT_EQ(kind->destroy(&mutex), CORETL_OK);
    }
}

TEST_F(CondWaitTest, WaitRefusesRecursiveMutexesThatAreNoPthreadMutexWithoutWaiting)
{
    struct Case
    {
        const MutexKind* kind;
        const char* wait;
        // A std::function, so that the plain wait function and the lambdas that bind a time-out
        // fit the same table.
        std::function<int32_t(void**, void**)> call;
    };
    const Case cases[] = {
        {&EMULATED_RECURSIVE, "wait", &CORETLpThreadCondWait},
        {&FUTEX_RECURSIVE, "wait", &CORETLpThreadCondWait},
        {&FUTEX_RECURSIVE, "timed wait", [](void** c, void** m) { return CORETLpThreadCondTimedwait(c, m, 0.25); }},
        {&FUTEX_RECURSIVE, "timed wait without limit",
         [](void** c, void** m) { return CORETLpThreadCondTimedwait(c, m, -1.0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind->name) + ", " + c.wait);
        void* mutex = CreateMutex(*c.kind);
        ASSERT_EQ(c.kind->lock(&mutex), CORETL_OK);

        // Nobody signals in this test. A wait that was not refused would block for good in the
        // three cases without a limit, and in the 0.25 s case would end with a time-out code
        // instead of the expected one.
        EXPECT_EQ(c.call(&cond, &mutex), CORETL_ERR_MUTEX_UNLOCK);

        // The refused wait left the caller's hold alone: exactly one release frees it.
        EXPECT_EQ(c.kind->unlock(&mutex), CORETL_OK);
        // The failure is the point: it shows that the depth is zero after one release, so the
        // refused wait did not add a hold.
        EXPECT_EQ(c.kind->unlock(&mutex), CORETL_ERR_MUTEX_UNLOCK);
        EXPECT_EQ(c.kind->destroy(&mutex), CORETL_OK);
    }
}

TEST(RecursiveMutex, HolderReleasingAsOftenAsTakenLetsAWaiterIn)
{
    Watchdog watchdog;
    for (const MutexKind* kind : {&EMULATED_RECURSIVE, &NATIVE_RECURSIVE, &FUTEX_RECURSIVE})
    {
        SCOPED_TRACE(kind->name);
        void* mutex = CreateMutex(*kind);
        // Two takes by one thread bring the depth to two; the releases below go from two to one,
        // where the lock is still held, and then to zero, where the contender may enter.
        ASSERT_EQ(kind->lock(&mutex), CORETL_OK);
        ASSERT_EQ(kind->lock(&mutex), CORETL_OK);

        Contender contender(*kind, mutex);
        // The pause gives the contender time to start and try. A contender that is slow to start
        // only makes the check below weaker; it cannot make a correct lock fail.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(contender.Acquired()) << "got in while the holder held it twice";
        EXPECT_EQ(kind->unlock(&mutex), CORETL_OK);
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(contender.Acquired()) << "got in after only one of two releases";
        EXPECT_EQ(kind->unlock(&mutex), CORETL_OK);
        EXPECT_TRUE(contender.GetsInAndLeaves());
        EXPECT_EQ(kind->destroy(&mutex), CORETL_OK);
    }
}

// Threads that take the lock twice around a plain counter: a lock that lets two holders
// in loses increments (and shows as a race under ThreadSanitizer), one that loses a
// wake-up leaves a sleeper behind for the watchdog.
TEST(RecursiveMutex, ManyThreadsTakingItNestedExcludeEachOther)
{
    Watchdog watchdog;
    constexpr int kThreads = 8;
    constexpr int kRounds = 5000;
    for (const MutexKind* kind : {&EMULATED_RECURSIVE, &NATIVE_RECURSIVE, &FUTEX_RECURSIVE})
    {
        SCOPED_TRACE(kind->name);
        void* mutex = CreateMutex(*kind);
        long counter = 0;
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i)
                {
                    // Both calls are the same take, so their order does not matter. The results
                    // are or-ed together to check the whole round at once.
                    int rc = kind->lock(&mutex) | kind->lock(&mutex);
                    ++counter;
                    rc |= kind->unlock(&mutex);
                    // At this point one of the two holds is left, so the thread gives up the
                    // processor while still owning the lock and others run into it. With 5000
                    // rounds this happens 79 times per thread, at i = 0, 64, up to 4992.
                    if (i % 64 == 0)
                        std::this_thread::yield(); // let others queue up and sleep
                    rc |= kind->unlock(&mutex);
                    if (rc != CORETL_OK)
                        ++failures;
                }
            });
        }
        // `counter` is no atomic, so it may be read only after every thread was joined. The
        // expected total is 8 * 5000 = 40000 for each kind.
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
        EXPECT_EQ(kind->destroy(&mutex), CORETL_OK);
    }
}

// A futex lock taken while the process has only ever had one thread (plain stores) is
// held against the first thread started afterwards, and the releases, atomic by then,
// let that thread in. Each test runs in a process of its own, which has no second
// thread until the test starts one.
TEST(RecursiveMutex, FutexLockTakenBeforeTheFirstThreadExcludesIt)
{
    if (__libc_single_threaded == 0)
        GTEST_SKIP() << "this process has had a second thread already";
    void* mutex = CreateMutex(FUTEX_RECURSIVE);
    // The depth goes 1, 2, 1, 2, so a nested take, a partial release and another take all happen
    // before a second thread exists. The two releases further down then undo holds that were
    // counted in the single-threaded phase.
    ASSERT_EQ(CORETLRecursiveMutexLockInline(&mutex), CORETL_OK);
    ASSERT_EQ(CORETLRecursiveMutexLockInline(&mutex), CORETL_OK);
    ASSERT_EQ(CORETLRecursiveMutexUnlockInline(&mutex), CORETL_OK);
    ASSERT_EQ(CORETLRecursiveMutexLockInline(&mutex), CORETL_OK);

    // Created after the takes, unlike in the other tests: the takes above depend on the process
    // still being single-threaded, and nothing that might start a thread may come before them.
    Watchdog watchdog;
    Contender contender(FUTEX_RECURSIVE, mutex);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(contender.Acquired()) << "got in while the holder held it twice";
    EXPECT_EQ(CORETLRecursiveMutexUnlockInline(&mutex), CORETL_OK);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(contender.Acquired()) << "got in after only one of two releases";
    EXPECT_EQ(CORETLRecursiveMutexUnlockInline(&mutex), CORETL_OK);
    EXPECT_TRUE(contender.GetsInAndLeaves());
    EXPECT_EQ(CORETLpThreadRecursiveMutexDestroy(&mutex), CORETL_OK);
}

// A release by a thread that does not hold the futex lock is refused and changes
// nothing: the holder keeps it, releases it as often as it took it, and then it is free.
TEST(RecursiveMutex, FutexReleaseByANonHolderIsRefusedAndChangesNothing)
{
    Watchdog watchdog;
    void* mutex = CreateMutex(FUTEX_RECURSIVE);
    ASSERT_EQ(CORETLRecursiveMutexLockInline(&mutex), CORETL_OK);

    // Tries both the inline and the out-of-line release, since each has to check the owner itself
    // or pass the call to something that does.
    std::thread stranger([&] {
        EXPECT_EQ(CORETLRecursiveMutexUnlockInline(&mutex), CORETL_ERR_MUTEX_UNLOCK);
        EXPECT_EQ(CORETLpThreadRecursiveMutexUnlock(&mutex), CORETL_ERR_MUTEX_UNLOCK);
    });
    // The stranger is finished before the contender starts, so if the contender gets in early, a
    // refused release must have freed the lock.
    stranger.join();

    Contender contender(FUTEX_RECURSIVE, mutex);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(contender.Acquired()) << "a stranger's release freed the holder's lock";
    EXPECT_EQ(CORETLRecursiveMutexUnlockInline(&mutex), CORETL_OK);
    EXPECT_TRUE(contender.GetsInAndLeaves());
    // The contender was the last holder and has left, so the lock is free and this thread,
    // although it held it before, counts as a stranger too.
    EXPECT_EQ(CORETLRecursiveMutexUnlockInline(&mutex), CORETL_ERR_MUTEX_UNLOCK);
    EXPECT_EQ(CORETLpThreadRecursiveMutexDestroy(&mutex), CORETL_OK);
}

// A thread blocked behind a long hold (a camera connect, a close that joins threads) must
// sleep in the kernel until the release wakes it: one that spins instead burns a core for
// the whole hold. Its CPU time stays a small part of the hold, however loaded the machine.
TEST(RecursiveMutex, FutexWaiterSleepsThroughALongHold)
{
#ifdef THREAD_INTERFACE_TEST_SANITIZED
    GTEST_SKIP() << "CPU time is judged in the plain build";
#endif
    Watchdog watchdog;
    constexpr auto hold = 300ms;
    void* mutex = CreateMutex(FUTEX_RECURSIVE);
    ASSERT_EQ(CORETLRecursiveMutexLockInline(&mutex), CORETL_OK);

    std::atomic<bool> about_to_wait{false};
    std::atomic<bool> acquired{false};
    // A plain variable: the waiter writes it before it ends and this thread reads it after the
    // join.
    std::chrono::nanoseconds waiter_cpu{0};
    std::thread waiter([&] {
        timespec before{};
        timespec after{};
        // This clock counts only the processor time of the calling thread, so time spent asleep in
        // the kernel, or waiting for a free core, adds nothing.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        about_to_wait = true;
        EXPECT_EQ(CORETLRecursiveMutexLockInline(&mutex), CORETL_OK);
        acquired = true;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        EXPECT_EQ(CORETLRecursiveMutexUnlockInline(&mutex), CORETL_OK);
        // The nanosecond difference may be negative, and the sum puts it right: from 0 s 900000000
        // ns to 1 s 100000000 ns is 1 s minus 800000000 ns, that is 0.2 s.
        waiter_cpu = std::chrono::seconds(after.tv_sec - before.tv_sec) +
                     std::chrono::nanoseconds(after.tv_nsec - before.tv_nsec);
    });
    // The hold is timed only once the waiter is running, otherwise a slow thread start could use
    // up the 300 ms and leave little waiting to measure.
    ASSERT_TRUE(WaitFor([&] { return about_to_wait.load(); }));
    std::this_thread::sleep_for(hold);
    EXPECT_FALSE(acquired) << "got in while the holder held it";
    EXPECT_EQ(CORETLRecursiveMutexUnlockInline(&mutex), CORETL_OK);
    waiter.join();

    using Milliseconds = std::chrono::duration<double, std::milli>;
    // The limit is 300 / 5 = 60 ms. A waiter spinning on a core of its own would use close to the
    // full 300 ms.
    EXPECT_LT(Milliseconds(waiter_cpu).count(), Milliseconds(hold / 5).count())
        << "milliseconds of CPU time: the waiter spun instead of sleeping";
    EXPECT_EQ(CORETLpThreadRecursiveMutexDestroy(&mutex), CORETL_OK);
}

TEST(RecursiveMutex, EmulatedOverReleaseFailsAndLeavesItFree)
{
    Watchdog watchdog;
    void* mutex = CreateMutex(EMULATED_RECURSIVE);

    ASSERT_EQ(CORETLpThreadRecursiveMutexLock(&mutex), CORETL_OK);
    ASSERT_EQ(CORETLpThreadRecursiveMutexLock(&mutex), CORETL_OK);
    EXPECT_EQ(CORETLpThreadRecursiveMutexUnlock(&mutex), CORETL_OK);
    EXPECT_EQ(CORETLpThreadRecursiveMutexUnlock(&mutex), CORETL_OK);
    // Refused twice in a row on purpose: if a refused release still counted down, the depth would
    // now be -2 and the next single take would not lead back to one.
    EXPECT_EQ(CORETLpThreadRecursiveMutexUnlock(&mutex), CORETL_ERR_MUTEX_UNLOCK);
    EXPECT_EQ(CORETLpThreadRecursiveMutexUnlock(&mutex), CORETL_ERR_MUTEX_UNLOCK);

    // Free for anyone, and back to normal counting: one take, one release.
    std::thread other([&] {
        EXPECT_EQ(CORETLpThreadRecursiveMutexLock(&mutex), CORETL_OK);
        EXPECT_EQ(CORETLpThreadRecursiveMutexUnlock(&mutex), CORETL_OK);
        EXPECT_EQ(CORETLpThreadRecursiveMutexUnlock(&mutex), CORETL_ERR_MUTEX_UNLOCK);
    });
    other.join();
    // The last successful holder was the other thread, so this also shows that no trace of its
    // ownership keeps this thread out.
    EXPECT_EQ(CORETLpThreadRecursiveMutexLock(&mutex), CORETL_OK);
    EXPECT_EQ(CORETLpThreadRecursiveMutexUnlock(&mutex), CORETL_OK);
    EXPECT_EQ(CORETLpThreadRecursiveMutexDestroy(&mutex), CORETL_OK);
}

TEST(OsLayerAllocation, FailedAllocationReturns6001AndLeavesTheHandleAlone)
{
    struct Case
    {
        const char* what;
        int32_t recursive_switch;
        int32_t (*init)(void**);
    };
    const Case cases[] = {
        {"sleep mutex", CORETL_RECURSIVE_EMULATED, &CORETLpThreadSleepMutexInit},
        {"emulated recursive mutex", CORETL_RECURSIVE_EMULATED, &CORETLpThreadRecursiveMutexInit},
        {"native recursive mutex", CORETL_RECURSIVE_POSIX, &CORETLpThreadRecursiveMutexInit},
        {"futex recursive lock", CORETL_RECURSIVE_FUTEX, &CORETLpThreadRecursiveMutexInit},
        {"condition", CORETL_RECURSIVE_EMULATED, &CORETLpThreadCondInit},
        {"thread handle", CORETL_RECURSIVE_EMULATED, &CORETLpThreadHandleAlloc},
    };
    // Gives the handle a known non-null value that belongs to no object of the layer. An init that
    // cleared or replaced the handle on failure would be noticed, which a null start value could
    // not show for clearing.
    int sentinel = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NativeRecursiveSwitch native(c.recursive_switch);
        // Declared after the switch and so undone first; both end with each pass, so every case
        // starts from the normal state.
        AllocFailure failure;
        void* handle = &sentinel;
        EXPECT_EQ(c.init(&handle), CORETL_ERR_ALLOC);
        EXPECT_EQ(handle, &sentinel);
    }
}

namespace
{
struct StartState
{
    std::atomic<int> runs{0};
    // Written by the new thread before it counts `runs` up, and read by the test only after the
    // join.
    pthread_t ran_on{};
};

// The 77 is deliberately not a success-like zero: the test expects the join to return CORETL_OK,
// so the function's own result must not be passed on as the join's code.
unsigned RecordRun(void** arg)
{
    // The void** is only a carrier: the creator passes the address of its StartState cast to that
    // type, and both sides must agree on the real type.
    auto* state = reinterpret_cast<StartState*>(arg);
    state->ran_on = pthread_self();
    ++state->runs;
    return 77;
}
} // namespace

TEST(OsLayerThread, CreateRunsTheFunctionOnANewThreadAndJoinWaitsForIt)
{
    void* handle = nullptr;
    ASSERT_EQ(CORETLpThreadHandleAlloc(&handle), CORETL_OK);
    StartState state;

    ASSERT_EQ(CORETLpThreadCreate(handle, reinterpret_cast<void**>(&state), &RecordRun), CORETL_OK);
    // No polling is needed before the checks: if the join returned too early, `runs` could still
    // be 0.
    EXPECT_EQ(CORETLpThreadJoin(handle), CORETL_OK);

    EXPECT_EQ(state.runs, 1);
    EXPECT_FALSE(pthread_equal(state.ran_on, pthread_self()));
    EXPECT_EQ(CORETLpThreadClear(handle), CORETL_OK);
    EXPECT_EQ(CORETLpThreadHandleFree(handle), CORETL_OK);
}

TEST(OsLayerThread, CreateWithoutMemoryStartsNothing)
{
    void* handle = nullptr;
    ASSERT_EQ(CORETLpThreadHandleAlloc(&handle), CORETL_OK);
    StartState state;
    {
        // The inner scope limits the failure to the create call. The handle was allocated before
        // it and is freed after it, both under normal allocation.
        AllocFailure failure;
        EXPECT_EQ(CORETLpThreadCreate(handle, reinterpret_cast<void**>(&state), &RecordRun), CORETL_ERR_ALLOC);
    }
    // Leaves a wrongly started thread time to run and be counted. There is no join, because a
    // failed create has left no thread to join.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(state.runs, 0);
    EXPECT_EQ(CORETLpThreadHandleFree(handle), CORETL_OK);
}

namespace
{
struct SchedState
{
    std::promise<void> go;
    // Built from `go`, so it must be declared after it: members are initialized in declaration
    // order.
    std::shared_future<void> go_signal{go.get_future().share()};
    int self_policy = -1;
    int self_priority = -1;
    int32_t self_rc = -1;
};

unsigned ReadOwnScheduling(void** arg)
{
    auto* state = reinterpret_cast<SchedState*>(arg);
    // Holds the thread back until the creator has finished changing its scheduling; otherwise it
    // could read the old values or already be gone. After 10 s it goes on regardless, so a creator
    // that never gives the signal does not block the join forever.
    state->go_signal.wait_for(10s);
    state->self_rc = CORETLpThreadSelfGetPriority(&state->self_policy, &state->self_priority);
    return 0;
}
} // namespace

TEST(OsLayerThread, SchedulingSetOnARunningThreadIsReadBackByOwnerAndThread)
{
    void* handle = nullptr;
    ASSERT_EQ(CORETLpThreadHandleAlloc(&handle), CORETL_OK);
    SchedState state;
    ASSERT_EQ(CORETLpThreadCreate(handle, reinterpret_cast<void**>(&state), &ReadOwnScheduling), CORETL_OK);

    // SCHED_BATCH needs no privilege, unlike the real-time policies.
    EXPECT_EQ(CORETLpThreadSetPriority(handle, SCHED_BATCH, 0), CORETL_OK);
    int policy = -1;
    int priority = -1;
    EXPECT_EQ(CORETLpThreadGetPriority(handle, &policy, &priority), CORETL_OK);
    EXPECT_EQ(policy, SCHED_BATCH);
    EXPECT_EQ(priority, 0);

    // A policy the OS does not know is refused and changes nothing.
    EXPECT_EQ(CORETLpThreadSetPriority(handle, 12345, 0), CORETL_ERR_SCHED);
    EXPECT_EQ(CORETLpThreadGetPriority(handle, &policy, &priority), CORETL_OK);
    EXPECT_EQ(policy, SCHED_BATCH);

    // Given only after the last change, so the thread reads the settled state, including that the
    // refused policy left SCHED_BATCH in place.
    state.go.set_value();
    EXPECT_EQ(CORETLpThreadJoin(handle), CORETL_OK);
    EXPECT_EQ(state.self_rc, CORETL_OK);
    EXPECT_EQ(state.self_policy, SCHED_BATCH);
    EXPECT_EQ(state.self_priority, 0);
    EXPECT_EQ(CORETLpThreadHandleFree(handle), CORETL_OK);
}

TEST(OsLayerSignals, BlockSignalsBlocksEverySignalOfTheCallingThreadOnly)
{
    // SIGKILL and SIGSTOP are absent because the system does not let a thread block them.
    const std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,  SIGUSR2,  SIGPIPE,
                                      SIGALRM, SIGTERM, SIGCHLD, SIGWINCH, SIGRTMIN, SIGRTMAX};
    sigset_t worker_mask;
    sigemptyset(&worker_mask);
    std::thread worker([&] {
        EXPECT_EQ(CORETLpThreadBlockSignals(), CORETL_OK);
        // With a null set nothing is changed and the current mask is only read, whatever the first
        // argument says.
        pthread_sigmask(SIG_BLOCK, nullptr, &worker_mask);
    });
    worker.join();

    sigset_t own_mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &own_mask);
    for (const int sig : signals)
    {
        SCOPED_TRACE(sig);
        EXPECT_EQ(sigismember(&worker_mask, sig), 1);
        // Expects these signals to be unblocked in the main thread from the start, so a test
        // process launched with one of them blocked would fail here.
        EXPECT_EQ(sigismember(&own_mask, sig), 0);
    }
}

namespace
{
// Reads the mask as the very first step and blocks nothing itself, so whatever is found there was
// in force before the body ran.
unsigned RecordStartMask(void** arg)
{
    pthread_sigmask(SIG_BLOCK, nullptr, reinterpret_cast<sigset_t*>(arg));
    return 0;
}
} // namespace

// A signal must not reach a library thread at any moment, not even before its body could
// block signals: the thread starts with them blocked already, and its creator's mask is
// the same afterwards.
TEST(OsLayerSignals, ANewThreadRunsItsFirstInstructionWithEverySignalBlocked)
{
    const std::vector<int> signals = {SIGHUP, SIGINT, SIGUSR1, SIGPIPE, SIGALRM, SIGTERM, SIGCHLD, SIGRTMIN};
    sigset_t creator_before;
    pthread_sigmask(SIG_BLOCK, nullptr, &creator_before);
    sigset_t start_mask;
    // Starts empty, so if the thread never ran or could not read its mask, the checks below fail
    // instead of passing on leftover bits.
    sigemptyset(&start_mask);
    void* handle = nullptr;
    ASSERT_EQ(CORETLpThreadHandleAlloc(&handle), CORETL_OK);
    ASSERT_EQ(CORETLpThreadCreate(handle, reinterpret_cast<void**>(&start_mask), &RecordStartMask), CORETL_OK);
    EXPECT_EQ(CORETLpThreadJoin(handle), CORETL_OK);
    EXPECT_EQ(CORETLpThreadHandleFree(handle), CORETL_OK);

    sigset_t creator_after;
    pthread_sigmask(SIG_BLOCK, nullptr, &creator_after);
    for (const int sig : signals)
    {
        SCOPED_TRACE(sig);
        EXPECT_EQ(sigismember(&start_mask, sig), 1);
        // Compares with the mask from before the create rather than with zero, so the test also
        // holds where the process was started with some signals blocked.
        EXPECT_EQ(sigismember(&creator_after, sig), sigismember(&creator_before, sig));
    }
}
