/*
 * Decides which build the sample loops run in. The processor is asked once and the answer is kept;
 * a pick made through UseSampleLoopBuild overrides it, capped to what the processor can run.
 * RunSampleLoop asks for the current build on each call, so a new pick takes effect from the next
 * loop run.
 */
#include "SampleLoopBuilds.h"

#include <atomic>

namespace GenTLCore
{
namespace Lyr
{
namespace
{
SampleLoopBuild WidestBuild()
{
#if LYR_HAS_WIDE_BUILDS
    static const SampleLoopBuild widest = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2"))
            return SampleLoopBuild::Avx2;
        // All three are asked for because the sse4.2 target also lets the loops use SSSE3 and
        // SSE4.1 instructions.
        if (__builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3"))
            return SampleLoopBuild::X86_64_V2;
        return SampleLoopBuild::Baseline;
    }();
    return widest;
#else
    return SampleLoopBuild::Baseline;
#endif
}

// -1 until a test or the benchmark picks a build: the widest one runs.
std::atomic<int> picked_build{-1};
} // namespace

const char* SampleLoopBuildName(SampleLoopBuild build)
{
    switch (build)
    {
    case SampleLoopBuild::Baseline: return "baseline";
    case SampleLoopBuild::X86_64_V2: return "x86-64-v2";
    case SampleLoopBuild::Avx2: return "avx2";
    }
    return "unknown";
}

std::vector<SampleLoopBuild> SampleLoopBuildsOfThisProcessor()
{
    std::vector<SampleLoopBuild> builds;
    for (int b = 0; b <= static_cast<int>(WidestBuild()); ++b)
        builds.push_back(static_cast<SampleLoopBuild>(b));
    return builds;
}

void UseSampleLoopBuild(SampleLoopBuild build)
{
    // With Avx2 (2) asked for where X86_64_V2 (1) is the widest, 2 <= 1 fails and 1 is stored.
    const SampleLoopBuild runnable = build <= WidestBuild() ? build : WidestBuild();
    picked_build.store(static_cast<int>(runnable), std::memory_order_relaxed);
}

SampleLoopBuild CurrentSampleLoopBuild()
{
    const int picked = picked_build.load(std::memory_order_relaxed);
    return picked < 0 ? WidestBuild() : static_cast<SampleLoopBuild>(picked);
}

} // namespace Lyr
} // namespace GenTLCore
