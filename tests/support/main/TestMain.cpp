// The test binaries' main. A run that selects one test (as ctest and a debugger do) runs
// it here, in this process, as gtest's own main would. A run that selects more hands each
// test to a child process of its own, so that a binary run whole, with any filter and in
// any order gives each test the fresh process it has under ctest.

#include "ChildTestRun.h"
#include "TestSelection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The flag's name without its leading dashes (or gtest's other prefixes), or "".
std::string FlagName(const std::string& argument)
{
    const size_t start = argument.find_first_not_of("-/");
    if (start == std::string::npos || start == 0)
        return "";
    return argument.substr(start, argument.find('=') - start);
}

bool AsksForHelp(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments)
    {
        const std::string name = FlagName(argument);
        if (name == "h" || name == "?" || name == "help" || name == "gtest_help")
            return true;
    }
    return false;
}

unsigned NumberFrom(const char* text, unsigned fallback)
{
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return *end == '\0' && value > 0 ? static_cast<unsigned>(value) : fallback;
}

// Children at a time: "-j N" on the command line, else LYR_TEST_JOBS, else LYR_JOBS (the
// cap of the whole test command), else one per processor.
unsigned Jobs(std::vector<std::string>& arguments)
{
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    unsigned jobs = NumberFrom(std::getenv("LYR_JOBS"), processors > 0 ? static_cast<unsigned>(processors) : 1);
    jobs = NumberFrom(std::getenv("LYR_TEST_JOBS"), jobs);
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "-j" && i + 1 < arguments.size())
        {
            jobs = NumberFrom(arguments[i + 1].c_str(), jobs);
            arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
            --i;
        }
        else if (arguments[i].rfind("-j", 0) == 0 && arguments[i].size() > 2 && arguments[i][2] != '-')
        {
            jobs = NumberFrom(arguments[i].c_str() + 2, jobs);
            arguments.erase(arguments.begin() + static_cast<long>(i));
            --i;
        }
    }
    return jobs;
}

// What every child is given: the caller's arguments, less the flags that choose and order
// the tests or repeat them, which this process has already applied.
std::vector<std::string> ChildArguments(const std::vector<std::string>& arguments)
{
    static const char* const applied_here[] = {
        "gtest_filter",
        "gtest_shuffle",
        "gtest_random_seed",
        "gtest_repeat",
        "gtest_output",
        "gtest_fail_fast",
        "gtest_recreate_environments_when_repeating",
    };
    std::vector<std::string> kept;
    for (const std::string& argument : arguments)
    {
        const std::string name = FlagName(argument);
        bool applied = false;
        for (const char* flag : applied_here)
            applied = applied || name == flag;
        if (!applied)
            kept.push_back(argument);
    }
    return kept;
}

// gtest's own choice when no seed is given: one from the clock, in 1 .. 99999.
uint32_t FirstSeed()
{
    const int32_t flag = GTEST_FLAG_GET(random_seed);
    if (flag > 0)
        return static_cast<uint32_t>(flag);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 99999) + 1;
}

int RunInChildren(const std::vector<std::string>& selected, TestSupport::ChildTestOptions options)
{
    const int32_t repeat = GTEST_FLAG_GET(repeat);
    uint32_t seed = FirstSeed();
    bool all_passed = true;
    for (int32_t iteration = 0; repeat < 0 || iteration < repeat; ++iteration)
    {
        if (repeat != 1)
            std::printf("\nRepeating all tests (iteration %d) . . .\n\n", iteration + 1);
        std::vector<std::string> tests = selected;
        if (GTEST_FLAG_GET(shuffle))
        {
            std::printf("Note: Randomizing tests' orders with a seed of %u .\n", seed);
            TestSupport::Shuffle(tests, seed);
            seed = seed % 99999 + 1;
        }
        all_passed = TestSupport::RunEachTestInAChild(tests, options) && all_passed;
        if (!all_passed && options.fail_fast)
            break;
    }
    return all_passed ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ::testing::InitGoogleMock(&argc, argv);

    const bool is_child = std::getenv("LYR_TEST_CHILD") != nullptr;
    // Sharding splits the tests among processes already; it stays gtest's own.
    const bool sharded = std::getenv("GTEST_TOTAL_SHARDS") != nullptr;
    const bool lists_only = GTEST_FLAG_GET(list_tests) || AsksForHelp(arguments);
    if (is_child || sharded || lists_only)
        return RUN_ALL_TESTS();
    const std::vector<std::string> selected = TestSupport::SelectedTests();
    if (selected.size() <= 1)
        return RUN_ALL_TESTS();

    TestSupport::ChildTestOptions options;
    options.program = argv[0];
    options.jobs = Jobs(arguments);
    options.arguments = ChildArguments(arguments);
    options.timeout_seconds = static_cast<int>(NumberFrom(std::getenv("LYR_TEST_TIMEOUT"), 300));
    options.fail_fast = GTEST_FLAG_GET(fail_fast);
    return RunInChildren(selected, options);
}
