/*
 * Exercises SimpleThread and MemFunThread on real POSIX threads: starting and joining, signal
 * masks, failing allocations, scheduling and the assertions raised on misuse. A typical test wraps
 * its body in a FunctionThread, starts it with CreateThread and reads what the body stored after
 * JoinThread, which is what makes plain, non-atomic results readable. Where timing matters, a Gate
 * holds the body until the owner has finished its part. Deliberate misuse runs in a child process,
 * because the assertion kills the process that trips it. The signal and allocation tests change
 * process-wide state and undo it before they end.
 */
#include "SyncObjects.h"
#include "ThreadInterface.h"

#include "ChildProcess.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace std::chrono_literals;

namespace
{
using TestSupport::WaitFor;

// A bounded, re-armable barrier for thread bodies: the test opens it once the state it
// wants the body to observe is in place.
class Gate
{
public:
    // The flag stays set after the notification, so a body that reaches Wait after Open passes
    // straight through.
    void Open()
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            open = true;
        }
        // Notifying after the lock is released lets a woken waiter take the mutex at once instead
        // of blocking on it again.
        opened.notify_all();
    }
    // Re-arms the gate for another start. It has to run before the next CreateThread, or the new
    // body would find the gate still open from the previous run.
    void Close()
    {
        std::lock_guard<std::mutex> guard(mutex);
        open = false;
    }
    // Returns false if the gate is still closed after 10 seconds, so a body ends and its join
    // completes even when the test never gets as far as Open.
    bool Wait()
    {
        std::unique_lock<std::mutex> guard(mutex);
        // The predicate is checked before sleeping and after each wake-up, which covers both an
        // Open that came first and a spurious wake-up.
        return opened.wait_for(guard, 10s, [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// A thread whose body is a function. Joins a thread its test left running, so that a
// failed expectation does not end the process through the destructor's assertion.
class FunctionThread : public SimpleThread
{
public:
    explicit FunctionThread(std::function<void()> body_) : body(std::move(body_)) {}
    // Joining here, and not in the base class, matters: the body member is destroyed right after
    // this destructor's own code, and the running thread is still calling it.
    ~FunctionThread() override
    {
        if (IsThreadStarted())
            JoinThread();
    }
    // Tells whether a join is still owed, not whether the body is still running: a thread whose
    // body has returned counts as started until JoinThread.
    bool Started() const { return IsThreadStarted(); }

protected:
    void DoThreadWork() override { body(); }

private:
    std::function<void()> body;
};

struct Scheduling
{
    // The -1 matches no real policy, so a body that never stored its reading cannot pass for
    // SCHED_OTHER, which is 0 on Linux.
    int policy = -1;
    int priority = -1;
};

// Reads the calling thread's values, so a test calls it inside a thread body to learn what that
// thread runs under, and outside to learn what new threads will inherit.
Scheduling OwnScheduling()
{
    Scheduling s;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &s.policy, &param);
    s.priority = param.sched_priority;
    return s;
}

// Whether this process may use the real-time policies (privilege or RLIMIT_RTPRIO).
bool RealTimeAllowed()
{
    bool allowed = false;
    // The attempt is made on a throwaway thread, because success would leave the calling thread
    // under SCHED_RR and every thread it creates later would inherit that.
    std::thread probe([&] {
        sched_param param{};
        param.sched_priority = 1;
        allowed = pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
    });
    probe.join();
    return allowed;
}

// A policy that needs no privilege and that the test's threads do not already run under.
int UnprivilegedOtherPolicy()
{
    // New threads inherit the policy of their creator, so the result must differ from it to show
    // that a configuration took effect: a test under SCHED_BATCH gets SCHED_IDLE, one under
    // SCHED_OTHER gets SCHED_BATCH.
    return OwnScheduling().policy == SCHED_BATCH ? SCHED_IDLE : SCHED_BATCH;
}

// Runs the misuse in a child and requires death by SIGABRT with the given expression in the
// message. A child that survives is reported together with its standard error.
void ExpectAssertion(const std::function<void()>& body, const std::string& text)
{
    const TestSupport::ChildResult result = TestSupport::RunInChild(body, 20);
    EXPECT_FALSE(result.exited) << "the child did not die; its standard error:\n" << result.stderr_text;
    EXPECT_EQ(result.signal, SIGABRT);
    // The text is pinned on both sides. The colon before it keeps "thread_started" from matching
    // "!thread_started", and the " (" after it keeps it from matching "thread_started &&
    // priority_configured".
    EXPECT_NE(result.stderr_text.find("assertion failed: " + text + " ("), std::string::npos) << result.stderr_text;
}

} // namespace

// ---- running and joining ----

TEST(SimpleThread, CreatedJoinedAndCreatedAgainRunsTheBodyTwice)
{
    std::atomic<int> runs{0};
    std::vector<pthread_t> ran_on; // written by the body, read after the join
    FunctionThread thread([&] {
        ran_on.push_back(pthread_self());
        ++runs;
    });

    // This has to be an ASSERT: going on to JoinThread after a failed start would trip the
    // library's own assertion and end the whole test process.
    ASSERT_TRUE(thread.CreateThread());
    thread.JoinThread();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(thread.Started());

    ASSERT_TRUE(thread.CreateThread());
    thread.JoinThread();
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(ran_on.size(), 2u);
    // The two ids are compared with the owner's but not with each other, since a pthread_t may be
    // reused once its thread has been joined.
    for (const pthread_t t : ran_on)
        EXPECT_FALSE(pthread_equal(t, pthread_self())) << "the body ran on its owner's thread";
}

// With a null new set, pthread_sigmask changes nothing and just reports the current mask, so body
// and owner can each read their own.
TEST(SimpleThread, BodyRunsWithEverySignalBlockedWhileTheOwnerKeepsItsMask)
{
    sigset_t body_mask;
    sigemptyset(&body_mask);
    FunctionThread thread([&] { pthread_sigmask(SIG_BLOCK, nullptr, &body_mask); });
    ASSERT_TRUE(thread.CreateThread());
    thread.JoinThread();

    sigset_t own_mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &own_mask);
    // SIGKILL and SIGSTOP are left out because they cannot be blocked. The owner's half of the
    // check needs a test process that was started with these signals unblocked.
    const std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,  SIGUSR2,  SIGPIPE,
                                      SIGALRM, SIGTERM, SIGCHLD, SIGWINCH, SIGRTMIN, SIGRTMAX};
    for (const int sig : signals)
    {
        SCOPED_TRACE(sig);
        EXPECT_EQ(sigismember(&body_mask, sig), 1);
        EXPECT_EQ(sigismember(&own_mask, sig), 0);
    }
}

namespace
{
// A signal handler cannot capture anything, so it reports through these two globals.
std::atomic<bool> usr1_handled{false};
std::atomic<pthread_t> usr1_handled_on{};

// The id is stored before the flag: whoever sees the flag set may then read a valid id.
void RecordUsr1(int)
{
    usr1_handled_on = pthread_self();
    usr1_handled = true;
}
} // namespace

// Sends SIGUSR1 to the process while the test thread blocks it, checks that nobody handles it,
// then unblocks it and checks that the handler ran on the test thread.
TEST(SimpleThread, ProcessSignalIsNotHandledOnTheThread)
{
    usr1_handled = false;
    struct sigaction action = {};
    action.sa_handler = &RecordUsr1;
    sigemptyset(&action.sa_mask);
    struct sigaction saved = {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);

    Gate gate;
    std::atomic<bool> sent{false};
    pthread_t body_thread{};
    FunctionThread thread([&] {
        gate.Wait();
        body_thread = pthread_self();
        // kill addresses the process as a whole, so the kernel may pick any thread that does not
        // block the signal; pthread_kill would name the thread and prove nothing.
        kill(getpid(), SIGUSR1);
        sent = true;
    });
    ASSERT_TRUE(thread.CreateThread());

    // Blocked here only after the start, so the body cannot have inherited the block: the
    // kernel now has no thread to hand the signal to but the body, unless the body blocks
    // it too, and then it stays pending for the process.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigset_t own_mask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &own_mask), 0);
    gate.Open();
    EXPECT_TRUE(WaitFor([&] { return sent.load(); }));
    // Gives a wrongly deliverable signal time to be handled before its absence is checked.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(usr1_handled) << "the signal was handled on the library's thread";

    pthread_sigmask(SIG_SETMASK, &own_mask, nullptr); // the pending signal lands here now
    EXPECT_TRUE(WaitFor([] { return usr1_handled.load(); }));
    thread.JoinThread();
    EXPECT_TRUE(pthread_equal(usr1_handled_on.load(), pthread_self()));
    EXPECT_FALSE(pthread_equal(usr1_handled_on.load(), body_thread));
    // The old action comes back last, after the signal was consumed: under the default action a
    // late SIGUSR1 would terminate the process.
    sigaction(SIGUSR1, &saved, nullptr);
}

namespace
{
// While alive, the layer's allocations of `size` bytes fail, or all of them with size 0.
std::atomic<size_t> failing_size{0};
std::atomic<bool> failing_all{false};

// The hook is a plain function pointer without room for state, which is why the failure settings
// are globals.
void* FailingAlloc(size_t size)
{
    if (failing_all || size == failing_size)
        return nullptr;
    return std::malloc(size);
}

class AllocFailure
{
public:
    explicit AllocFailure(size_t size)
    {
        // The settings are in place before the hook is installed, so the first allocation that
        // goes through it already sees them.
        failing_size = size;
        failing_all = size == 0;
        CORETLAllocOverride.store(&FailingAlloc);
    }
    // Clears the hook rather than putting an earlier one back, so two of these objects must not
    // overlap.
    ~AllocFailure() { CORETLAllocOverride.store(nullptr); }
};
} // namespace

TEST(SimpleThread, CreateThreadWithoutMemoryReturnsFalseAndStaysNotStarted)
{
    std::atomic<int> runs{0};
    auto body = [&] { ++runs; };
    {
        SCOPED_TRACE("no thread handle");
        // Declared outside the inner block so that the failure covers construction alone.
        // CreateThread then runs with memory available, and its refusal, on the second try too,
        // comes from the missing handle.
        std::unique_ptr<FunctionThread> thread;
        {
            // The thread handle is the only allocation of exactly its size.
            AllocFailure failure(sizeof(pthread_t));
            thread = std::make_unique<FunctionThread>(body);
        }
        EXPECT_FALSE(thread->CreateThread());
        EXPECT_FALSE(thread->Started());
        EXPECT_FALSE(thread->CreateThread());
    }
    {
        SCOPED_TRACE("no start record");
        FunctionThread thread(body);
        {
            // The object was built while memory was available, so it has its handle, and what
            // fails here is an allocation made by CreateThread itself.
            AllocFailure failure(0);
            EXPECT_FALSE(thread.CreateThread());
        }
        EXPECT_FALSE(thread.Started());
        ASSERT_TRUE(thread.CreateThread()) << "the object should be usable once memory is back";
        thread.JoinThread();
    }
    // Of the four attempts to start a thread only the last succeeded, so a count above 1 would
    // mean that a reported failure had run the body anyway.
    EXPECT_EQ(runs, 1);
}

// ---- scheduling ----

TEST(SimpleThread, GetPriorityBeforeStartGivesTheConfiguredValues)
{
    FunctionThread thread([] {});
    int policy = -1;
    int priority = -1;
    ASSERT_TRUE(thread.GetPriority(policy, priority));
    EXPECT_EQ(policy, 0);
    EXPECT_EQ(priority, 0);

    // Stored as given: whether the OS accepts them only shows at the start.
    const Scheduling configured[] = {{SCHED_BATCH, 0}, {SCHED_RR, 1}, {SCHED_FIFO, 5}, {12345, 3}, {SCHED_OTHER, 0}};
    for (const Scheduling& c : configured)
    {
        SCOPED_TRACE(c.policy);
        EXPECT_TRUE(thread.SetPriority(c.policy, c.priority));
        ASSERT_TRUE(thread.GetPriority(policy, priority));
        EXPECT_EQ(policy, c.policy);
        EXPECT_EQ(priority, c.priority);
    }

    thread.ResetThreadConfiguration();
    ASSERT_TRUE(thread.GetPriority(policy, priority));
    EXPECT_EQ(policy, 0);
    EXPECT_EQ(priority, 0);
}

// Starts the same object three times. Runs 1 and 2 must show SCHED_IDLE, the configured policy;
// run 3 follows the reset and must show SCHED_BATCH, inherited from the creator.
TEST(SimpleThread, ConfiguredPriorityIsAppliedAtEveryStartUntilReset)
{
    // The starts happen on a creator under SCHED_BATCH, so that a new thread's inherited
    // policy differs both from the configured one and from the default SCHED_OTHER.
    constexpr int CREATOR_POLICY = SCHED_BATCH;
    constexpr int CONFIGURED_POLICY = SCHED_IDLE;
    Gate gate;
    Scheduling seen;
    FunctionThread thread([&] {
        // CreateThread applies the configuration after the thread exists.
        gate.Wait();
        seen = OwnScheduling();
    });
    ASSERT_TRUE(thread.SetPriority(CONFIGURED_POLICY, 0));

    std::thread creator([&] {
        sched_param param{};
        ASSERT_EQ(pthread_setschedparam(pthread_self(), CREATOR_POLICY, &param), 0);
        for (int run = 1; run <= 3; ++run)
        {
            SCOPED_TRACE(run);
            if (run == 3)
                thread.ResetThreadConfiguration();
            // Closed before the start, because the gate is still open from the previous run and
            // the body could otherwise read its policy before the configuration is applied.
            gate.Close();
            ASSERT_TRUE(thread.CreateThread());
            gate.Open();
            thread.JoinThread();
            EXPECT_EQ(seen.policy, run < 3 ? CONFIGURED_POLICY : CREATOR_POLICY);
        }
    });
    creator.join();
}

TEST(SimpleThread, PolicyRefusedAtStartLeavesTheThreadRunningUnderTheInheritedOne)
{
    const Scheduling owner = OwnScheduling();
    const bool real_time = RealTimeAllowed();
    struct Case
    {
        const char* what;
        Scheduling configured;
        bool accepted;
    };
    // The real-time case is expected to succeed only where the probe did. The policies that are
    // not real-time take priority 0 and no other.
    const Case cases[] = {
        {"real-time policy", {SCHED_RR, 1}, real_time},
        {"policy unknown to the OS", {12345, 0}, false},
        {"unprivileged policy", {UnprivilegedOtherPolicy(), 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Gate gate;
        Scheduling seen;
        std::atomic<bool> ran{false};
        FunctionThread thread([&] {
            gate.Wait();
            seen = OwnScheduling();
            ran = true;
        });
        ASSERT_TRUE(thread.SetPriority(c.configured.policy, c.configured.priority));
        ASSERT_TRUE(thread.CreateThread());
        gate.Open();
        thread.JoinThread();
        EXPECT_TRUE(ran);
        const Scheduling expected = c.accepted ? c.configured : owner;
        EXPECT_EQ(seen.policy, expected.policy);
        EXPECT_EQ(seen.priority, expected.priority);
    }
}

// The gate keeps the body alive during the SetPriority calls, so they act on a running thread; the
// body then reads its own policy as a second witness.
TEST(SimpleThread, SetPriorityOnARunningThreadAppliesAtOnce)
{
    const int configured = UnprivilegedOtherPolicy();
    Gate gate;
    Scheduling seen;
    FunctionThread thread([&] {
        gate.Wait();
        seen = OwnScheduling();
    });
    ASSERT_TRUE(thread.CreateThread());

    EXPECT_TRUE(thread.SetPriority(configured, 0));
    int policy = -1;
    int priority = -1;
    ASSERT_TRUE(thread.GetPriority(policy, priority));
    EXPECT_EQ(policy, configured);

    // Refused by the OS: false, and the running thread's values are the OS's, not the
    // configuration.
    EXPECT_FALSE(thread.SetPriority(12345, 0));
    ASSERT_TRUE(thread.GetPriority(policy, priority));
    EXPECT_EQ(policy, configured);

    gate.Open();
    thread.JoinThread();
    EXPECT_EQ(seen.policy, configured);

    // Not running any more: the configuration answers again.
    ASSERT_TRUE(thread.GetPriority(policy, priority));
    // A refused SetPriority still stores its values, so 12345 is what the configuration holds once
    // the thread is joined.
    EXPECT_EQ(policy, 12345);
}

// The step is taken from the thread that calls TryIncreasePriority, so each case calls it from a
// helper thread put under the policy in question. SCHED_FIFO at 3 gives SCHED_FIFO at 4, while
// SCHED_OTHER at 0 gives SCHED_RR at 1.
TEST(SimpleThread, TryIncreasePriorityConfiguresOneStepAboveTheCallerUnderARealTimePolicy)
{
    const bool real_time = RealTimeAllowed();
    struct Case
    {
        const char* what;
        Scheduling caller;
        Scheduling expected;
        bool needs_real_time;
    };
    const Case cases[] = {
        {"SCHED_OTHER caller", {SCHED_OTHER, 0}, {SCHED_RR, 1}, false},
        {"SCHED_BATCH caller", {SCHED_BATCH, 0}, {SCHED_RR, 1}, false},
        {"SCHED_IDLE caller", {SCHED_IDLE, 0}, {SCHED_RR, 1}, false},
        {"SCHED_RR caller keeps its policy", {SCHED_RR, 1}, {SCHED_RR, 2}, true},
        {"SCHED_FIFO caller keeps its policy", {SCHED_FIFO, 3}, {SCHED_FIFO, 4}, true},
    };
    for (const Case& c : cases)
    {
        if (c.needs_real_time && !real_time)
        {
            std::printf("note: '%s' not checked, real-time policies are not permitted here\n", c.what);
            continue;
        }
        SCOPED_TRACE(c.what);
        FunctionThread thread([] {});
        bool increased = false;
        std::thread caller([&] {
            sched_param param{};
            param.sched_priority = c.caller.priority;
            ASSERT_EQ(pthread_setschedparam(pthread_self(), c.caller.policy, &param), 0);
            increased = thread.TryIncreasePriority();
        });
        caller.join();
        EXPECT_TRUE(increased) << "a thread that is not running only stores the values";
        int policy = -1;
        int priority = -1;
        ASSERT_TRUE(thread.GetPriority(policy, priority));
        EXPECT_EQ(policy, c.expected.policy);
        EXPECT_EQ(priority, c.expected.priority);
    }
}

TEST(SimpleThread, TryIncreasePriorityOnARunningThreadReportsWhetherTheOsAccepted)
{
    const Scheduling owner = OwnScheduling();
    // The expectations below assume a caller that has to be moved to SCHED_RR; a real-time caller
    // would keep its own policy.
    if (owner.policy == SCHED_RR || owner.policy == SCHED_FIFO)
        GTEST_SKIP() << "the test runs under a real-time policy already";
    const bool real_time = RealTimeAllowed();
    Gate gate;
    FunctionThread thread([&] { gate.Wait(); });
    ASSERT_TRUE(thread.CreateThread());

    EXPECT_EQ(thread.TryIncreasePriority(), real_time);
    int policy = -1;
    int priority = -1;
    ASSERT_TRUE(thread.GetPriority(policy, priority));
    EXPECT_EQ(policy, real_time ? SCHED_RR : owner.policy);
    // Outside the real-time policies the owner's priority is 0, so an accepted increase gives 1
    // and a refused one leaves 0.
    EXPECT_EQ(priority, real_time ? owner.priority + 1 : owner.priority);

    gate.Open();
    thread.JoinThread();
}

// ---- MemFunThread ----

namespace
{
struct Worker
{
    int calls = 0; // written by the thread, read after the join
    std::vector<pthread_t> ran_on;
    void Work()
    {
        ++calls;
        ran_on.push_back(pthread_self());
    }
};
} // namespace

// The second Worker is never handed to the thread, so its zero count shows that the call is bound
// to the instance given and not just to the type.
TEST(MemFunThread, RunsTheMemberFunctionOnTheGivenInstanceAtEachStart)
{
    Worker worker;
    Worker bystander;
    MemFunThread thread(&Worker::Work, &worker);
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_TRUE(thread.CreateThread());
        thread.JoinThread();
    }
    EXPECT_EQ(worker.calls, 2);
    EXPECT_EQ(bystander.calls, 0);
    for (const pthread_t t : worker.ran_on)
        EXPECT_FALSE(pthread_equal(t, pthread_self()));
}

// ---- programming errors ----

namespace
{
// Without the joining destructor of FunctionThread.
class BareThread : public SimpleThread
{
public:
    std::atomic<bool> done{false};

protected:
    void DoThreadWork() override { done = true; }
};

// Sets its flag first and then sleeps, which leaves the parent code two seconds to delete the
// thread object while the body is certainly still running.
struct SlowWorker
{
    std::atomic<bool> started{false};
    void Work()
    {
        started = true;
        std::this_thread::sleep_for(2s);
    }
};
} // namespace

// Each case breaks one rule of use and names the expression that must fail. Where a case needs a
// successful start first, a failed start skips the misuse, so the child ends normally and the case
// is reported as failed.
TEST(ThreadProgrammingErrors, EndTheProcessWithTheirAssertion)
{
    struct Case
    {
        const char* what;
        std::function<void()> misuse;
        const char* assertion;
    };
    const Case cases[] = {
        {"destroyed after its body returned but without a join",
         [] {
             auto* thread = new BareThread;
             if (thread->CreateThread() && WaitFor([&] { return thread->done.load(); }))
                 delete thread;
         },
         "!thread_started"},
        {"member-function thread destroyed while its body runs",
         [] {
             SlowWorker worker;
             auto* thread = new MemFunThread(&SlowWorker::Work, &worker);
             if (thread->CreateThread() && WaitFor([&] { return worker.started.load(); }))
                 delete thread;
         },
         "!thread_started"},
        {"joined without a start",
         [] {
             BareThread thread;
             thread.JoinThread();
         },
         "thread_started"},
        {"created twice",
         [] {
             BareThread thread;
             if (thread.CreateThread())
                 thread.CreateThread();
         },
         "!thread_started"},
        {"configured priority applied to a thread that is not running",
         [] {
             // Setting a priority first makes the second half of the asserted condition true, so
             // it is the missing start that trips it.
             BareThread thread;
             thread.SetPriority(SCHED_OTHER, 0);
             thread.ApplyConfiguredPriority();
         },
         "thread_started && priority_configured"},
        {"member-function thread without an instance",
         [] { MemFunThread thread(&Worker::Work, static_cast<Worker*>(nullptr)); }, "mem_fn && inst"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectAssertion(c.misuse, c.assertion);
    }
}
