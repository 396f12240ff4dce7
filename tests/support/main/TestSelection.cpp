/*
 * Turns gtest's filter and disabled-test flags into a list of full test names by walking gtest's
 * registry. SelectedTests puts each name through FilterSelects, which splits the filter into its
 * two sides and tries their patterns in turn. The flags must be parsed before SelectedTests runs,
 * since it reads their current values.
 */
#include "TestSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace TestSupport
{
namespace
{
// gtest's wildcards: '*' any run of characters, '?' any one character.
bool GlobMatches(const char* pattern, const char* name)
{
    // Only the latest '*' is remembered: on a mismatch it takes in one more character and matching
    // resumes just after it. For "*ab" and "aab", 'b' fails on the second 'a', so the star
    // swallows the first 'a' and "ab" then matches.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0')
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern == '?' || *pattern == *name)
        {
            ++pattern;
            ++name;
        }
        else if (star != nullptr)
        {
            pattern = star + 1;
            name = ++resume;
        }
        else
        {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern must be able to match nothing: "A.*"
    // accepts "A.".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// One side of a filter: ':'-separated patterns, any of which may match.
bool AnyPatternMatches(const std::string& patterns, const std::string& name)
{
    size_t start = 0;
    while (true)
    {
        const size_t end = patterns.find(':', start);
        const std::string pattern = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (GlobMatches(pattern.c_str(), name.c_str()))
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

bool IsDisabled(const std::string& suite, const std::string& test)
{
    // Suite and test are checked apart, because "Suite.DISABLED_X" as a whole fits neither
    // pattern. The second one catches prefixed names such as "Inst/DISABLED_Suite".
    const std::string disabled = "DISABLED_*:*/DISABLED_*";
    return AnyPatternMatches(disabled, suite) || AnyPatternMatches(disabled, test);
}
} // namespace

bool FilterSelects(const std::string& filter, const std::string& full_name)
{
    // Everything after the first '-' is the negative side; a filter that has one and an
    // empty positive side selects every test it does not exclude.
    const size_t dash = filter.find('-');
    if (dash == std::string::npos)
        return AnyPatternMatches(filter, full_name);
    // With "A.*:B.*-*Slow*", "A.SlowOne" passes "A.*" but is dropped by "*Slow*".
    const std::string positive = dash == 0 ? "*" : filter.substr(0, dash);
    return AnyPatternMatches(positive, full_name) && !AnyPatternMatches(filter.substr(dash + 1), full_name);
}

std::vector<std::string> SelectedTests()
{
    const std::string filter = GTEST_FLAG_GET(filter);
    const bool with_disabled = GTEST_FLAG_GET(also_run_disabled_tests);
    const ::testing::UnitTest& unit_test = *::testing::UnitTest::GetInstance();
    std::vector<std::string> names;
    for (int i = 0; i < unit_test.total_test_suite_count(); ++i)
    {
        const ::testing::TestSuite& suite = *unit_test.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j)
        {
            const ::testing::TestInfo& test = *suite.GetTestInfo(j);
            const std::string full_name = std::string(suite.name()) + "." + test.name();
            if (!FilterSelects(filter, full_name))
                continue;
            if (!with_disabled && IsDisabled(suite.name(), test.name()))
                continue;
            names.push_back(full_name);
        }
    }
    return names;
}

void Shuffle(std::vector<std::string>& names, uint32_t seed)
{
    // A seed repeats an order only if the names come in the same order each time.
    std::mt19937 random(seed);
    std::shuffle(names.begin(), names.end(), random);
}

} // namespace TestSupport
