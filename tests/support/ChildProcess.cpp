/*
 * Runs a function in a forked child and reports how the child ended, together with what it wrote
 * to standard error. The child's standard error goes to a temporary file that the parent reads
 * only after the child is gone, so a large output cannot block the child as a full pipe would. The
 * parent polls for the end and kills the child at the deadline.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace TestSupport
{
namespace
{
std::string ReadAll(int fd)
{
    std::string text;
    // The child's writes moved the file offset it shares with this descriptor, so reading has to
    // start by rewinding.
    lseek(fd, 0, SEEK_SET);
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    return text;
}
} // namespace

ChildResult RunInChild(const std::function<void()>& body, int timeout_seconds)
{
    ChildResult result;
    char path[] = "/tmp/lyr-child-stderr-XXXXXX";
    const int capture = mkstemp(path);
    if (capture < 0)
    {
        ADD_FAILURE() << "mkstemp failed";
        return result;
    }
    // The name goes at once; the file itself lives until the last descriptor on it is closed, so
    // no exit path has to delete it.
    unlink(path);
    // Output still buffered at the fork would be copied into the child and written twice.
    std::fflush(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
    {
        ADD_FAILURE() << "fork failed";
        close(capture);
        return result;
    }
    if (pid == 0)
    {
        dup2(capture, STDERR_FILENO);
        body();
        std::fflush(nullptr);
        // The child must end here: returning would let it run the rest of the test program
        // alongside the parent.
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
    }

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(pid, SIGKILL);
            // After the kill, a blocking wait reaps the child and fills in the status decoded
            // below.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "child timed out";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.exited = WIFEXITED(status);
    result.exit_code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.stderr_text = ReadAll(capture);
    close(capture);
    return result;
}

} // namespace TestSupport
