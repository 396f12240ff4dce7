#include "CoreAssert.h"

#include <cstdio>
#include <cstdlib>

namespace GenTLCore
{
void AssertionFailed(const char* text, const char* file, int line) noexcept
{
    // stdio rather than iostreams: this must work during static initialisation and
    // tear-down, and with a heap that may be in a bad state.
    std::fprintf(stderr, "GenTL producer: assertion failed: %s (%s:%d)\n", text, file, line);
    std::fflush(stderr);
    std::abort();
}
} // namespace GenTLCore
