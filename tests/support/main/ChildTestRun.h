#ifndef TEST_SUPPORT_MAIN_CHILD_TEST_RUN_H
#define TEST_SUPPORT_MAIN_CHILD_TEST_RUN_H

// Runs each of a list of tests in a child process of its own, as ctest does: a re-run of
// this binary with a filter that selects that test alone, a few children at a time. Much
// of what the tests use is process-wide and cannot be undone (a producer loaded once per
// process, the simulated camera library's world chosen at first use, the buffer
// numbering), so only a fresh process gives every test the start it has under ctest.

#include <string>
#include <vector>

namespace TestSupport
{

struct ChildTestOptions
{
    std::string program;                // argv[0], which the children get as theirs
    std::vector<std::string> arguments; // handed to every child before its filter
    unsigned jobs = 1;                  // children at a time
    int timeout_seconds = 300;          // a child still running then is killed and fails
    bool fail_fast = false;             // start no further child after a failure
};

// Prints a line for each test as its child ends, the whole output of each child that
// failed, and a gtest-like summary. Returns whether every test passed or was skipped.
bool RunEachTestInAChild(const std::vector<std::string>& tests, const ChildTestOptions& options);

} // namespace TestSupport

#endif
