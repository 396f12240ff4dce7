#ifndef TEST_SUPPORT_MAIN_TEST_SELECTION_H
#define TEST_SUPPORT_MAIN_TEST_SELECTION_H

// The tests a run of this binary selects, decided as gtest itself decides it (the filter
// with its positive and negative patterns, and disabled tests only when asked for), so
// that a run that hands each test to a child process runs exactly the tests gtest would.

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{

// Whether a full test name ("Suite.Test") passes a gtest filter such as "A.*:B.*-*Slow*".
bool FilterSelects(const std::string& filter, const std::string& full_name);

// The full names of the registered tests the current gtest flags select, in registration
// order.
std::vector<std::string> SelectedTests();

// The same names in an order drawn from `seed`, for --gtest_shuffle.
void Shuffle(std::vector<std::string>& names, uint32_t seed);

} // namespace TestSupport

#endif
