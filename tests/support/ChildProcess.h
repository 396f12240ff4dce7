#ifndef TEST_SUPPORT_CHILD_PROCESS_H
#define TEST_SUPPORT_CHILD_PROCESS_H

// Runs a test body in a forked child: for what needs a fresh process (loading and
// unloading a producer more than once, an environment read at load) or may end the
// process (assertions).

#include <functional>
#include <string>

namespace TestSupport
{

struct ChildResult
{
    bool exited = false; // ended through exit, not a signal
    int exit_code = -1;  // valid when exited
    int signal = 0;      // valid when not exited
    std::string stderr_text;
};

// The body's gtest failures make the child exit with 1; otherwise it exits with 0
// (unless the body exits or dies itself). Waits at most `timeout_seconds`, then kills.
ChildResult RunInChild(const std::function<void()>& body, int timeout_seconds = 60);

} // namespace TestSupport

// Runs `body` in a child and expects it to pass.
#define EXPECT_CHILD_PASSES(body)                                                                      \
    do                                                                                                 \
    {                                                                                                  \
        const ::TestSupport::ChildResult child_result_ = ::TestSupport::RunInChild(body);              \
        EXPECT_TRUE(child_result_.exited&& child_result_.exit_code == 0)                               \
            << "child failed (exit " << child_result_.exit_code << ", signal " << child_result_.signal \
            << "), its standard error:\n"                                                              \
            << child_result_.stderr_text;                                                              \
    } while (0)

#endif
