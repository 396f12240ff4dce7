#ifndef GENTL_PRODUCERS_LYR_SAMPLE_LOOP_BUILDS_H
#define GENTL_PRODUCERS_LYR_SAMPLE_LOOP_BUILDS_H

// The per-sample loops of the frame conversion run over every pixel of every frame. Each
// is built three times from one source: for the x86-64 baseline, for x86-64-v2 (SSE4.2
// and SSSE3: the unsigned 16-bit minimum, the byte shuffle and the blend the baseline
// lacks) and for AVX2. The build is chosen once, at run time, from what the processor
// has, so that the library still runs on a processor with neither.
//
// A loop is a struct with an inlined `Run`; RunSampleLoop<Loop>(args...) runs it in the
// chosen build.

#include <cstdint>
#include <cstring>
#include <vector>

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LYR_SAMPLE_LOOP inline __attribute__((always_inline))
#define LYR_V2_BUILD __attribute__((target("sse4.2")))
#define LYR_AVX2_BUILD __attribute__((target("avx2")))
#define LYR_HAS_WIDE_BUILDS 1
#else
#define LYR_SAMPLE_LOOP inline
#define LYR_HAS_WIDE_BUILDS 0
#endif

namespace GenTLCore
{
namespace Lyr
{

// Narrowest first: a processor that runs a build runs every build before it.
enum class SampleLoopBuild
{
    Baseline,
    X86_64_V2,
    Avx2
};

const char* SampleLoopBuildName(SampleLoopBuild build);

// The builds this processor can run, narrowest first; the library runs the last one.
std::vector<SampleLoopBuild> SampleLoopBuildsOfThisProcessor();

// Tests and the benchmark run each build in turn; the library itself never calls this.
// A build the processor cannot run is never taken: the widest it can run is, instead.
void UseSampleLoopBuild(SampleLoopBuild build);

// The build the loops run in now.
SampleLoopBuild CurrentSampleLoopBuild();

// One sample of the camera's data, which need not be aligned for its type.
template <class T>
LYR_SAMPLE_LOOP T LoadSample(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

namespace SampleLoopBuildsDetail
{
template <class Loop, class... Args>
void RunBaseline(Args... args)
{
    Loop::Run(args...);
}

#if LYR_HAS_WIDE_BUILDS
template <class Loop, class... Args>
LYR_V2_BUILD void RunV2(Args... args)
{
    Loop::Run(args...);
}

template <class Loop, class... Args>
LYR_AVX2_BUILD void RunAvx2(Args... args)
{
    Loop::Run(args...);
}
#endif
} // namespace SampleLoopBuildsDetail

template <class Loop, class... Args>
void RunSampleLoop(Args... args)
{
#if LYR_HAS_WIDE_BUILDS
    switch (CurrentSampleLoopBuild())
    {
    case SampleLoopBuild::Avx2: return SampleLoopBuildsDetail::RunAvx2<Loop>(args...);
    case SampleLoopBuild::X86_64_V2: return SampleLoopBuildsDetail::RunV2<Loop>(args...);
    case SampleLoopBuild::Baseline: break;
    }
#endif
    SampleLoopBuildsDetail::RunBaseline<Loop>(args...);
}

} // namespace Lyr
} // namespace GenTLCore

#endif
