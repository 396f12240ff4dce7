/*
 * Checks the locks, the condition variable and the scope helpers, mostly by letting real threads
 * or processes compete for them. Waiting threads report through futures and are observed with
 * bounded waits, and a watchdog ends a test that hangs. Failures in creating the operating system
 * objects are forced through the allocation hook, and assertions are provoked in child processes.
 * The lock shared between processes is tested with files in /var/tmp that the fixture removes
 * before and after each test. Where a test must show that nothing happens, it sleeps for a short
 * while and then looks.
 */
#include "SyncObjects.h"
#include "ThreadInterface.h"

#include "ChildProcess.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace std::chrono_literals;

namespace
{
using TestSupport::WaitFor;
using TestSupport::Watchdog;

// A wait of zero only polls. It does not take the result, so the future can still be read later.
template <class T>
bool IsReady(const std::future<T>& result)
{
    return result.wait_for(0s) == std::future_status::ready;
}

// Runs `body` in a child process and expects it to end through the framework's
// assertion with `text`.
void ExpectAssertion(const std::function<void()>& body, const std::string& text)
{
    const TestSupport::ChildResult result = TestSupport::RunInChild(body, 20);
    EXPECT_FALSE(result.exited) << "the child did not die; its standard error:\n" << result.stderr_text;
    EXPECT_EQ(result.signal, SIGABRT);
    // The bracket after the text marks where the message ends, so a longer message that merely
    // begins with the same words does not match.
    EXPECT_NE(result.stderr_text.find("assertion failed: " + text + " ("), std::string::npos) << result.stderr_text;
}

// Within one scope, the n-th allocation of the layer (0: the first) fails and all
// others succeed.
std::atomic<int> allocations_before_failure{-1};

// fetch_sub returns the value before the subtraction. With 1 set, the first call sees 1 and
// succeeds, the second sees 0 and fails, and later calls see negative numbers and succeed.
void* FailNthAlloc(size_t size)
{
    if (allocations_before_failure.fetch_sub(1) == 0)
        return nullptr;
    return std::malloc(size);
}

class NthAllocFails
{
public:
    explicit NthAllocFails(int n)
    {
        // The counter is set before the hook goes in, so an allocation cannot meet the hook with
        // an old count.
        allocations_before_failure = n;
        CORETLAllocOverride.store(&FailNthAlloc);
    }
    ~NthAllocFails() { CORETLAllocOverride.store(nullptr); }
};

} // namespace

// ---- SimpleLock ----

TEST(SimpleLock, ThreeTakesNeedThreeReleasesBeforeAnotherThreadGetsIn)
{
    Watchdog watchdog;
    SimpleLock lock;
    lock.Lock();
    lock.Lock();
    lock.Lock();

    std::atomic<bool> acquired{false};
    std::thread contender([&] {
        lock.Lock();
        acquired = true;
        lock.Unlock();
    });

    lock.Unlock();
    lock.Unlock();
    // Gives the contender time to get in wrongly. It cannot prove that the thread has reached the
    // lock, but a lock that opens too early would usually be caught.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(acquired) << "another thread got in while one take was still held";

    lock.Unlock();
    EXPECT_TRUE(WaitFor([&] { return acquired.load(); }));
    contender.join();
}

TEST(SimpleLock, ExcludesOtherThreadsAtEveryDepth)
{
    Watchdog watchdog;
    SimpleLock lock;
    int counter = 0; // guarded by lock; a lock that fails to exclude shows as a lost update
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < ROUNDS; ++i)
            {
                lock.Lock();
                // The value is read at depth one and written at depth two. An inner Unlock that
                // released the whole lock, or an inner Lock that did not count, would let another
                // thread in between and lose an update; the exact total is 4 * 2000 = 8000.
                const int seen = counter;
                lock.Lock();
                counter = seen + 1;
                lock.Unlock();
                lock.Unlock();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, THREADS * ROUNDS);
}

// Taking a lock is no cancellation point: a thread cancelled while it waits for the lock
// takes it, and the cancellation acts at its next cancellation point, where unwinding
// releases the lock. A cancellation inside the wait would leave the lock's inner state
// locked for good.
TEST(SimpleLock, AThreadCancelledWhileWaitingForItLeavesItUsable)
{
    Watchdog watchdog;
    SimpleLock lock;
    std::atomic<bool> waiting{false};
    lock.Lock();
    struct Contender
    {
        SimpleLock* lock;
        std::atomic<bool>* waiting;
    } contender{&lock, &waiting};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, nullptr,
                  [](void* arg) -> void* {
                      auto& c = *static_cast<Contender*>(arg);
                      // Set before taking the lock, since the main thread holds it and waits for
                      // this flag.
                      c.waiting->store(true);
                      {
                          // The guard's scope ends before the cancellation point below, so the
                          // lock is already free when the thread is cancelled there.
                          ScopeLock<SimpleLock> guard(*c.lock);
                      }
                      // Gives the pending request a place to act. Without it the thread could
                      // return normally and the join would not yield PTHREAD_CANCELED.
                      pthread_testcancel();
                      return nullptr;
                  },
                  &contender),
              0);
    ASSERT_TRUE(WaitFor([&] { return waiting.load(); }));
    std::this_thread::sleep_for(20ms); // into the wait, most of the time
    // This only files the request. The main thread still holds the lock, so the contender cannot
    // have passed it yet.
    ASSERT_EQ(pthread_cancel(thread), 0);
    std::this_thread::sleep_for(20ms);
    lock.Unlock();
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    lock.Lock(); // hangs (the watchdog ends it) when the cancelled waiter left it locked
    lock.Unlock();
}

TEST(SyncObjectCreation, OsObjectThatCannotBeCreatedThrowsBadAlloc)
{
    struct Case
    {
        const char* what;
        // Counted from 0. ConditionVariable allocates its mutex first and its condition second, so
        // 0 and 1 hit different steps of its constructor.
        int failing_allocation;
        std::function<void()> create;
    };
    const Case cases[] = {
        {"SimpleLock's mutex", 0, [] { SimpleLock lock; }},
        {"ConditionVariable's mutex", 0, [] { ConditionVariable cv; }},
        // The mutex made before the failing condition must not leak (LeakSanitizer).
        {"ConditionVariable's condition", 1, [] { ConditionVariable cv; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Lives for one round of the loop, so the hook is gone again before the objects below are
        // created.
        NthAllocFails failure(c.failing_allocation);
        EXPECT_THROW(c.create(), std::bad_alloc);
    }
    // With memory back, both work.
    SimpleLock lock;
    lock.Lock();
    lock.Unlock();
    ConditionVariable cv;
    cv.Lock();
    EXPECT_EQ(cv.TimedWait(0.01), ConditionVariable::WAIT_TIMEOUT);
    cv.Unlock();
}

// ---- ConditionVariable ----

class ConditionVariableTest : public ::testing::Test
{
protected:
    using Wait = std::function<ConditionVariable::WaitResult(ConditionVariable&)>;

    void TearDown() override
    {
        // Whatever a failed test left waiting ends here.
        cv.Lock();
        // Ends plain and timed waits alike, so the joins cannot block on a waiter. The threads
        // must be joined because destroying a std::thread that is still joinable terminates the
        // program.
        cv.AbortAll();
        cv.Unlock();
        for (std::thread& t : threads)
            t.join();
    }

    // A thread that takes the mutex, counts itself in and waits.
    std::future<ConditionVariable::WaitResult> StartWaiter(Wait wait)
    {
        // Shared with the thread, because this function returns while the thread is still waiting.
        auto promise = std::make_shared<std::promise<ConditionVariable::WaitResult>>();
        std::future<ConditionVariable::WaitResult> result = promise->get_future();
        threads.emplace_back([this, promise, wait] {
            cv.Lock();
            ++entered;
            const ConditionVariable::WaitResult r = wait(cv);
            cv.Unlock();
            // The result is published after the mutex is released, so a test that has received it
            // finds the mutex free of this waiter.
            promise->set_value(r);
        });
        return result;
    }

    // Once this returns true, each of the first n waiters is inside its wait or done
    // with it: a waiter holds the mutex from counting itself in until the wait releases it.
    bool WaitUntilEntered(int n)
    {
        return WaitFor([&] {
            cv.Lock();
            const bool all_in = entered >= n;
            cv.Unlock();
            return all_in;
        });
    }

    ConditionVariable::WaitResult ResultOf(std::future<ConditionVariable::WaitResult>& result)
    {
        // A wait that never ends becomes a reported failure instead of a hang; TearDown then
        // aborts the waiter. The value returned in that case is one the tests do not expect.
        if (result.wait_for(10s) != std::future_status::ready)
        {
            ADD_FAILURE() << "the wait did not end";
            return ConditionVariable::WAIT_FAILED;
        }
        return result.get();
    }

    void SignalUnderLock()
    {
        cv.Lock();
        cv.Signal();
        cv.Unlock();
    }

    // Named so that its address can serve as a Wait, both in tables and in direct calls.
    static ConditionVariable::WaitResult PlainWait(ConditionVariable& c) { return c.Wait(); }

    Watchdog watchdog;
    ConditionVariable cv;
    int entered = 0; // guarded by cv's mutex
    std::vector<std::thread> threads;
};

TEST_F(ConditionVariableTest, SignalEndsAWaitThatHasNoLimit)
{
    struct Case
    {
        const char* what;
        Wait wait;
    };
    const Case cases[] = {
        {"Wait", &PlainWait},
        {"TimedWait(-1.0)", [](ConditionVariable& c) { return c.TimedWait(-1.0); }},
        {"TimedWait(30.0)", [](ConditionVariable& c) { return c.TimedWait(30.0); }},
    };
    // The entered count is not reset between cases, so the number to wait for has to grow with it:
    // 1, 2, then 3.
    int waiters = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto result = StartWaiter(c.wait);
        ASSERT_TRUE(WaitUntilEntered(++waiters));
        // Time for a wait that ends on its own to show itself. The 30 second limit is far longer
        // than this and must not matter.
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(IsReady(result)) << "ended without a signal";
        SignalUnderLock();
        EXPECT_EQ(ResultOf(result), ConditionVariable::WAIT_SIGNALLED);
    }
}

TEST_F(ConditionVariableTest, TimedWaitWithNobodySignallingTimesOut)
{
    cv.Lock();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cv.TimedWait(0.5), ConditionVariable::WAIT_TIMEOUT);
    // The limit leaves 50 ms of slack below the requested half second. Only a wait that ends
    // clearly too early fails; a late one is accepted.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms) << "ended long before its time-out";
    cv.Unlock();
}

TEST_F(ConditionVariableTest, AbortOneGivenBeforeAnyWaitEndsOnlyTheNextWait)
{
    cv.Lock();
    // Nobody is waiting yet, so the abort has to be stored. A mere wake-up would be lost and the
    // first wait would hang.
    cv.AbortOne();
    cv.Unlock();

    auto first = StartWaiter(&PlainWait);
    EXPECT_EQ(ResultOf(first), ConditionVariable::WAIT_ABORTED);

    auto second = StartWaiter(&PlainWait);
    // Both waiters have counted themselves in, the finished one as well, hence 2.
    ASSERT_TRUE(WaitUntilEntered(2));
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(IsReady(second)) << "the one abort ended a second wait";
    SignalUnderLock();
    EXPECT_EQ(ResultOf(second), ConditionVariable::WAIT_SIGNALLED);
}

TEST_F(ConditionVariableTest, TwoAbortOnesEndTwoOfThreeWaits)
{
    // Which two of the three waiters take the aborts is not fixed, so the test counts results
    // instead of checking particular futures.
    std::vector<std::future<ConditionVariable::WaitResult>> results;
    for (int i = 0; i < 3; ++i)
        results.push_back(StartWaiter(&PlainWait));
    ASSERT_TRUE(WaitUntilEntered(3));

    cv.Lock();
    cv.AbortOne();
    cv.AbortOne();
    cv.Unlock();

    auto ready_count = [&] {
        int n = 0;
        for (const auto& r : results)
            n += IsReady(r) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return ready_count() == 2; }));
    // Two waits have ended by now. The pause catches a third one that ends too, as it would if an
    // abort were used twice.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ready_count(), 2);

    cv.Lock();
    EXPECT_FALSE(cv.TryConsumeAbort()) << "both aborts should have been consumed by the two waits";
    // Releases the remaining waiter, so all three futures have a result before they are read.
    cv.Signal();
    cv.Unlock();

    int aborted = 0;
    int signalled = 0;
    for (auto& r : results)
    {
        const ConditionVariable::WaitResult result = ResultOf(r);
        aborted += result == ConditionVariable::WAIT_ABORTED ? 1 : 0;
        signalled += result == ConditionVariable::WAIT_SIGNALLED ? 1 : 0;
    }
    EXPECT_EQ(aborted, 2);
    EXPECT_EQ(signalled, 1);
}

TEST_F(ConditionVariableTest, AbortAllEndsEveryWaitUntilRestore)
{
    auto plain = StartWaiter(&PlainWait);
    auto unlimited = StartWaiter([](ConditionVariable& c) { return c.TimedWait(-1.0); });
    ASSERT_TRUE(WaitUntilEntered(2));

    cv.Lock();
    cv.AbortAll();
    cv.Unlock();
    EXPECT_EQ(ResultOf(plain), ConditionVariable::WAIT_ABORTED);
    EXPECT_EQ(ResultOf(unlimited), ConditionVariable::WAIT_ABORTED);

    cv.Lock();
    // Later waits end at once too, and checking does not use the abort up.
    EXPECT_EQ(cv.Wait(), ConditionVariable::WAIT_ABORTED);
    // With the abort in force the 30 second limit plays no part; a wait that honoured it would
    // hold up the test.
    EXPECT_EQ(cv.TimedWait(30.0), ConditionVariable::WAIT_ABORTED);
    EXPECT_TRUE(cv.TryConsumeAbort());
    EXPECT_TRUE(cv.TryConsumeAbort());
    EXPECT_EQ(cv.Wait(), ConditionVariable::WAIT_ABORTED);

    // Ends the lasting abort. The timed wait afterwards runs to its limit, which shows that
    // waiting works normally again.
    cv.Restore();
    EXPECT_FALSE(cv.TryConsumeAbort());
    EXPECT_EQ(cv.TimedWait(0.05), ConditionVariable::WAIT_TIMEOUT);
    cv.Unlock();
}

TEST_F(ConditionVariableTest, PendingAbortsAreConsumedOneByOneAndDroppedByRestore)
{
    cv.Lock();
    cv.AbortOne();
    cv.AbortOne();
    // The two stored aborts go one to this check and one to the timed wait, so the next check
    // finds none. A check and a wait draw on the same store.
    EXPECT_TRUE(cv.TryConsumeAbort());
    EXPECT_EQ(cv.TimedWait(30.0), ConditionVariable::WAIT_ABORTED);
    EXPECT_FALSE(cv.TryConsumeAbort());

    cv.AbortOne();
    cv.AbortOne();
    cv.Restore();
    EXPECT_FALSE(cv.TryConsumeAbort());
    EXPECT_EQ(cv.TimedWait(0.05), ConditionVariable::WAIT_TIMEOUT);
    cv.Unlock();
}

// ---- ScopeLock ----

namespace
{
// ScopeLock needs only Lock and Unlock from its type. Plain integers are enough because a single
// thread uses them.
struct CountingLockable
{
    int locks = 0;
    int unlocks = 0;
    void Lock() { ++locks; }
    void Unlock() { ++unlocks; }
};
} // namespace

TEST(ScopeLock, HoldsForTheScope)
{
    CountingLockable object;
    {
        ScopeLock<CountingLockable> guard(object);
        EXPECT_EQ(object.locks, 1);
        EXPECT_EQ(object.unlocks, 0);
    }
    EXPECT_EQ(object.locks, 1);
    EXPECT_EQ(object.unlocks, 1);
}

TEST(ScopeLock, UnlockEarlyReleasesOnceAndNotAgainAtScopeEnd)
{
    CountingLockable object;
    {
        ScopeLock<CountingLockable> guard(object);
        guard.UnlockEarly();
        // Checked inside the scope to show that the release happens at the call. The check after
        // the scope then shows that the destructor did not release a second time.
        EXPECT_EQ(object.unlocks, 1);
    }
    EXPECT_EQ(object.locks, 1);
    EXPECT_EQ(object.unlocks, 1);
}

TEST(ScopeLock, UnlockEarlyWhenNoLongerLockedIsAProgrammingError)
{
    ExpectAssertion(
        [] {
            CountingLockable object;
            ScopeLock<CountingLockable> guard(object);
            guard.UnlockEarly();
            guard.UnlockEarly();
        },
        "locked");
}

// ---- ScopeExitValueSetter ----

TEST(ScopeExitValueSetter, WritesTheFallbackOnlyWhenArmedAndGivenATarget)
{
    struct Case
    {
        const char* what;
        bool null_target;
        bool deactivate;
        uint64_t expected;
    };
    const Case cases[] = {
        {"armed: the fallback replaces what the scope wrote", false, false, 0},
        {"deactivated: what the scope wrote stays", false, true, 7},
        {"null target: nothing is written", true, false, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Differs from both 7 and 0, so each possible outcome can be told apart.
        uint64_t count = 42;
        {
            // The fallback is written when the setter is destroyed, after the 7, so an armed
            // setter turns the count back to 0.
            ScopeExitValueSetter<uint64_t> setter(c.null_target ? nullptr : &count, 0);
            count = 7;
            if (c.deactivate)
                setter.Deactivate();
        }
        EXPECT_EQ(count, c.expected);
    }
}

// ---- SystemWideLock ----

class SystemWideLockTest : public ::testing::Test
{
protected:
    // The process ID and the test name keep parallel runs from sharing a lock file. The path
    // repeats the directory in which SystemWideLock places the file and has to follow it if that
    // changes. It is built from the name, so name must stay declared before it.
    SystemWideLockTest()
        : name("gentl-core-test-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".lock"),
          path("/var/tmp/" + name)
    {
    }
    void SetUp() override { Remove(); }
    void TearDown() override { Remove(); }

    // A test may leave a file, a symlink or a directory at the path, so both kinds of removal are
    // tried and their failures are ignored. unlink removes a symlink itself, not what it points
    // to.
    void Remove() const
    {
        unlink(path.c_str());
        rmdir(path.c_str());
        unlink((path + ".target").c_str());
    }
    bool Exists(const std::string& p) const
    {
        struct stat info;
        // lstat looks at the entry itself, so even a symlink that points nowhere counts as
        // existing.
        return lstat(p.c_str(), &info) == 0;
    }

    const std::string name;
    const std::string path;
};

TEST_F(SystemWideLockTest, SecondProcessGetsItOnlyAfterUnlock)
{
    SystemWideLock lock(name);
    EXPECT_FALSE(Exists(path)) << "the constructor touched the file";
    ASSERT_TRUE(lock.TryLock());

    const std::string lock_name = name;
    // Run in another process, because the lock is meant to exclude processes from each other. The
    // name is captured as a copy of its own.
    const std::function<void()> refused = [lock_name] {
        SystemWideLock other(lock_name);
        EXPECT_FALSE(other.TryLock());
    };
    EXPECT_CHILD_PASSES(refused);

    lock.Unlock();
    EXPECT_TRUE(Exists(path)) << "the lock file should stay in place";
    const std::function<void()> granted = [lock_name] {
        SystemWideLock other(lock_name);
        EXPECT_TRUE(other.TryLock());
        other.Unlock();
    };
    EXPECT_CHILD_PASSES(granted);

    // The child's lock ended with the child; this object can lock again.
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST_F(SystemWideLockTest, LockFileIsCreated0644UnderTheProcessUmaskWhichStaysUnchanged)
{
    struct Case
    {
        mode_t umask_value;
        mode_t expected_mode;
    };
    // The file asks for mode 0644 and the umask takes bits away: 0022 removes nothing from it,
    // while 0077 leaves 0600.
    const Case cases[] = {{0000, 0644}, {0022, 0644}, {0077, 0600}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.umask_value);
        // The mode is applied only when the file is created, so the one from the previous case has
        // to go.
        Remove();
        const mode_t saved = umask(c.umask_value);
        SystemWideLock lock(name);
        const bool locked = lock.TryLock();
        // umask returns the value it replaces, so one call restores the old mask and reveals the
        // current one. It comes before the assertions, so a failing one cannot leave the test
        // process with a changed mask.
        const mode_t during = umask(saved);
        ASSERT_TRUE(locked);
        EXPECT_EQ(during, c.umask_value) << "TryLock changed the process umask";
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.expected_mode);
        lock.Unlock();
    }
}

TEST_F(SystemWideLockTest, DescriptorIsNotInheritedByExecutedPrograms)
{
    SystemWideLock lock(name);
    ASSERT_TRUE(lock.TryLock());
    int flags = -1;
    // The lock object is not asked for its descriptor. The test finds it by looking for an open
    // descriptor whose link names the lock file.
    DIR* fds = opendir("/proc/self/fd");
    ASSERT_NE(fds, nullptr);
    while (dirent* entry = readdir(fds))
    {
        char target[4096] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminator. The zeroed array with one byte held back provides it, so
        // target can be compared as a string.
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && path == target)
            flags = fcntl(std::atoi(entry->d_name), F_GETFD);
    }
    closedir(fds);
    ASSERT_NE(flags, -1) << "no open descriptor for the lock file";
    EXPECT_TRUE(flags & FD_CLOEXEC);
    lock.Unlock();
}

TEST_F(SystemWideLockTest, PathThatCannotBeOpenedAsAPlainFileGivesFalse)
{
    struct Case
    {
        const char* what;
        std::function<void()> plant;
    };
    const std::string target = path + ".target";
    const Case cases[] = {
        // A symlink planted in the shared directory must not redirect the open (and
        // with O_CREAT, create the file it points to).
        {"dangling symlink", [&] { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); }},
        {"directory", [&] { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears what the previous case planted, since the new entry could not be created over it.
        Remove();
        c.plant();
        SystemWideLock lock(name);
        EXPECT_FALSE(lock.TryLock());
        // For the symlink this shows that the link was not followed and its target not created.
        EXPECT_FALSE(Exists(target));
    }
}

TEST_F(SystemWideLockTest, SecondTryLockOfAHoldingObjectIsAProgrammingError)
{
    const std::string lock_name = name;
    ExpectAssertion(
        [lock_name] {
            SystemWideLock lock(lock_name);
            // If the first attempt fails, the child ends normally and ExpectAssertion reports that
            // it did not die, so the test cannot pass by accident.
            if (lock.TryLock())
                lock.TryLock();
        },
        "Global lock applied twice within the same process");
}
