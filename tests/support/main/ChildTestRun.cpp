/*
 * Runs each test of a list in a process of its own, several at a time, and prints progress and
 * totals in gtest's style. RunEachTestInAChild fills free places through ChildRunner::Start and
 * collects one result at a time from WaitForOne, which polls for ended children, kills those over
 * their time and turns exit status and captured output into a verdict. It all happens on the
 * calling thread, so the map of running children needs no lock. WaitForOne may be called only
 * while at least one child is running.
 */
#include "ChildTestRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace TestSupport
{
namespace
{
using Clock = std::chrono::steady_clock;

enum class Verdict
{
    Passed,
    Skipped,
    Failed,
};

// A plain record that is copied freely and closes nothing itself: whoever takes a child out of the
// running map must close `output`.
struct Child
{
    std::string test;
    int output = -1; // the child's standard output and error, a deleted file
    Clock::time_point start;
    // Set when the kill is sent, so that it is sent once and the resulting signal is reported as a
    // timeout.
    bool timed_out = false;
};

struct Finished
{
    std::string test;
    Verdict verdict = Verdict::Failed;
};

// Whole milliseconds, rounded down (1.9 ms gives 1), on a clock that changes of the system time do
// not move.
long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The parent's environment, less what would make a child repeat its test or write a
// report file of its own, and marked so that a child never hands its tests on again.
std::vector<std::string> ChildEnvironment()
{
    // The "=" belongs to each prefix, so only the exact name matches and a longer name with the
    // same beginning is kept. LYR_TEST_CHILD is dropped so that the entry appended below is the
    // only one.
    static const char* const dropped[] = {"GTEST_REPEAT=", "GTEST_OUTPUT=", "XML_OUTPUT_FILE=", "LYR_TEST_CHILD="};
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        bool keep = true;
        for (const char* prefix : dropped)
            keep = keep && std::strncmp(*entry, prefix, std::strlen(prefix)) != 0;
        if (keep)
            variables.emplace_back(*entry);
    }
    variables.emplace_back("LYR_TEST_CHILD=1");
    return variables;
}

// Builds the null-terminated array that posix_spawn expects. The pointers lead into `texts`, so
// they hold only while that vector and its strings are left unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// Returns -1 on failure. A file, unlike a pipe, cannot fill up and block a child whose output is
// read only after it has ended.
int OpenOutputFile()
{
    const char* directory = std::getenv("TMPDIR");
    std::string path =
        std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/lyr-test-output-XXXXXX";
    // mkostemp writes the final name over the X's, hence the writable string. Close-on-exec keeps
    // this descriptor out of the other children; the copies made by dup2 for a child's own output
    // do not inherit the flag.
    const int fd = mkostemp(&path[0], O_CLOEXEC);
    // With the name removed at once, the file disappears when its last descriptor closes, even if
    // this process dies early.
    if (fd >= 0)
        unlink(path.c_str());
    return fd;
}

std::string ReadAll(int fd)
{
    std::string text;
    // The child wrote through duplicates that share this descriptor's offset, which therefore
    // stands behind the last byte written; without the rewind nothing would be read.
    lseek(fd, 0, SEEK_SET);
    char chunk[65536];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    return text;
}

// A child that exited with 0 passed only if it says it ran its one test: a filter that
// selected nothing must not pass unnoticed.
Verdict VerdictOf(int status, bool timed_out, const std::string& output, std::string& reason)
{
    // Must come before the signal check, since the kill also shows as a signal. A child that ended
    // by itself between the time check and the kill counts as timed out too.
    if (timed_out)
    {
        reason = "did not end in time and was killed";
        return Verdict::Failed;
    }
    if (WIFSIGNALED(status))
    {
        reason = std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                 strsignal(WTERMSIG(status)) + ")";
        return Verdict::Failed;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0)
    {
        // 1 is how gtest ends a failed test, whose output says why.
        if (code != 1)
            reason = "exited with code " + std::to_string(code);
        return Verdict::Failed;
    }
    // The full stop matters: a run that selected nothing prints "0 tests." and a skipped test is
    // also summed up as 0 passed, so neither matches here.
    if (output.find("[  PASSED  ] 1 test.") != std::string::npos)
        return Verdict::Passed;
    if (output.find("[  SKIPPED ] 1 test") != std::string::npos)
        return Verdict::Skipped;
    reason = "exited with 0 without running the test";
    return Verdict::Failed;
}

// Prints nothing at all when no test has the verdict, so a run without failures shows no empty
// list.
void PrintList(const char* tag, const std::vector<Finished>& finished, Verdict verdict)
{
    size_t count = 0;
    for (const Finished& f : finished)
        count += f.verdict == verdict;
    if (count == 0)
        return;
    std::printf("%s %zu test%s, listed below:\n", tag, count, count == 1 ? "" : "s");
    for (const Finished& f : finished)
        if (f.verdict == verdict)
            std::printf("%s %s\n", tag, f.test.c_str());
}

class ChildRunner
{
public:
    // `options` is kept by reference and must outlive the runner. The environment is built once
    // and is the same for all children.
    explicit ChildRunner(const ChildTestOptions& options) : options(options), environment(ChildEnvironment()) {}

    // False when the child could not be started; the test has failed then.
    bool Start(const std::string& test)
    {
        Child child;
        child.test = test;
        child.output = OpenOutputFile();
        if (child.output < 0)
            return false;
        std::vector<std::string> arguments = {options.program};
        arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
        // Placed last because gtest lets a later flag override an earlier one, so a filter among
        // the passed arguments cannot win.
        arguments.push_back("--gtest_filter=" + test);
        std::vector<char*> argv = Pointers(arguments);
        std::vector<char*> envp = Pointers(environment);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both streams go to the same open file and share its offset, so they append to each other
        // instead of overwriting.
        posix_spawn_file_actions_adddup2(&actions, child.output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, child.output, STDERR_FILENO);
        pid_t pid = 0;
        child.start = Clock::now();
        // Before the exec, the child's /proc/self/exe still names this process's own binary, so
        // the same program runs whatever the working directory; `options.program` serves only as
        // argv[0]. The error is the return value, not errno.
        const int error = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
        {
            std::printf("[  FAILED  ] %s: could not start a child: %s\n", test.c_str(), std::strerror(error));
            close(child.output);
            return false;
        }
        running.emplace(pid, child);
        return true;
    }

    size_t Running() const { return running.size(); }

    // Waits for the next child to end, killing those that overran their time.
    Finished WaitForOne()
    {
        while (true)
        {
            int status = 0;
            // Does not block, so that the loop can also enforce the time limits. It reaps any
            // child of this process, and one that is not in the map is dropped silently, so
            // nothing else here may rely on waiting for its own children meanwhile.
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid > 0 && running.count(pid) != 0)
                return Report(pid, status);
            if (pid < 0 && errno != EINTR)
            {
                // No child left to wait for: nothing running can end any more.
                const auto first = running.begin();
                // The name is copied out before the entry is erased. Handing back one lost child
                // per call lets the caller's loop still empty the map.
                Finished lost{first->second.test, Verdict::Failed};
                std::printf("[  FAILED  ] %s: its child was lost\n", lost.test.c_str());
                close(first->second.output);
                running.erase(first);
                return lost;
            }
            for (auto& [child_pid, child] : running)
                if (!child.timed_out && MillisecondsSince(child.start) > options.timeout_seconds * 1000LL)
                {
                    // The entry stays in the map: a later pass reaps the killed child and reports
                    // it like any other.
                    child.timed_out = true;
                    kill(child_pid, SIGKILL);
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

private:
    Finished Report(pid_t pid, int status)
    {
        // A copy, because the erase below would leave a reference dangling. The entry has to go
        // now: once reaped, the process id may be given to a new child.
        const Child child = running.at(pid);
        running.erase(pid);
        const long long elapsed = MillisecondsSince(child.start);
        const std::string output = ReadAll(child.output);
        close(child.output);
        std::string reason;
        const Verdict verdict = VerdictOf(status, child.timed_out, output, reason);
        if (verdict == Verdict::Passed)
            std::printf("[       OK ] %s (%lld ms)\n", child.test.c_str(), elapsed);
        else if (verdict == Verdict::Skipped)
            std::printf("[  SKIPPED ] %s (%lld ms)\n", child.test.c_str(), elapsed);
        else
        {
            std::printf("[ RUN      ] %s in a process of its own; its output:\n", child.test.c_str());
            // Written by length, since a test's output may contain null bytes. Output of passed
            // and skipped tests is not shown.
            std::fwrite(output.data(), 1, output.size(), stdout);
            if (!output.empty() && output.back() != '\n')
                std::printf("\n");
            if (!reason.empty())
                std::printf("[  FAILED  ] %s: the child %s\n", child.test.c_str(), reason.c_str());
            std::printf("[  FAILED  ] %s (%lld ms)\n", child.test.c_str(), elapsed);
        }
        std::fflush(stdout);
        return {child.test, verdict};
    }

    const ChildTestOptions& options;
    std::vector<std::string> environment;
    std::map<pid_t, Child> running;
};
} // namespace

bool RunEachTestInAChild(const std::vector<std::string>& tests, const ChildTestOptions& options)
{
    const Clock::time_point start = Clock::now();
    // With 0 jobs the loop below would start nothing and every test would end up as skipped.
    const unsigned jobs = options.jobs == 0 ? 1 : options.jobs;
    std::printf("[==========] Running %zu test%s, each in a process of its own, up to %u at a time.\n", tests.size(),
                tests.size() == 1 ? "" : "s", jobs);
    std::fflush(stdout);

    ChildRunner runner(options);
    // Keyed by name, so a name listed twice has one verdict, the one stored last.
    std::map<std::string, Verdict> verdicts;
    bool failed = false;
    size_t next = 0;
    while (next < tests.size() || runner.Running() > 0)
    {
        // After a failure with fail-fast no new child starts, but those already running are still
        // waited for. With 4 running when one fails, the other 3 finish and get their real
        // verdicts.
        while (next < tests.size() && runner.Running() < jobs && !(failed && options.fail_fast))
        {
            const std::string& test = tests[next++];
            if (!runner.Start(test))
            {
                verdicts[test] = Verdict::Failed;
                failed = true;
            }
        }
        // Reached when fail-fast holds back the rest or the last starts failed. Waiting now would
        // read the first entry of an empty map.
        if (runner.Running() == 0)
            break;
        const Finished finished = runner.WaitForOne();
        verdicts[finished.test] = finished.verdict;
        failed = failed || finished.verdict == Verdict::Failed;
    }

    // In the order of the run; tests that fail-fast never started count as skipped.
    std::vector<Finished> finished;
    size_t passed = 0;
    for (const std::string& test : tests)
    {
        const auto found = verdicts.find(test);
        const Verdict verdict = found != verdicts.end() ? found->second : Verdict::Skipped;
        finished.push_back({test, verdict});
        passed += verdict == Verdict::Passed;
    }
    std::printf("[==========] %zu test%s ran, each in a process of its own. (%lld ms total)\n", tests.size(),
                tests.size() == 1 ? "" : "s", MillisecondsSince(start));
    std::printf("[  PASSED  ] %zu test%s.\n", passed, passed == 1 ? "" : "s");
    PrintList("[  SKIPPED ]", finished, Verdict::Skipped);
    PrintList("[  FAILED  ]", finished, Verdict::Failed);
    size_t failures = 0;
    for (const Finished& f : finished)
        failures += f.verdict == Verdict::Failed;
    if (failures != 0)
        std::printf("\n%2zu FAILED TEST%s\n", failures, failures == 1 ? "" : "S");
    std::fflush(stdout);
    // An empty list succeeds, and skipped tests do not count as failures.
    return failures == 0;
}

} // namespace TestSupport
