// Every consumer call resolves its handle through the pool, so a lookup must cost the same
// with ten or ten thousand open handles (a consumer with many announced buffers).

#include "GenTLInterface.h"
#include "GenTLLibrary.h"
#include "GenTLSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace GenTLCore;

namespace
{
class BenchModule : public GenTLHandle
{
public:
    std::string GetID() const override { return "bench"; }
};

class BenchSystem : public GenTLSystem
{
public:
    std::string GetID() const override { return "bench system"; }

protected:
    GenTL::GC_ERROR ListCurrentInterfaces(std::vector<SharedPointer<InterfaceTag>>&, uint64_t) override
    {
        return GenTL::GC_ERR_SUCCESS;
    }
    SharedPointer<GenTLInterface> CreateInterface(const SharedPointer<InterfaceTag>&) override
    {
        return SharedPointer<GenTLInterface>();
    }
};

class BenchLibrary : public GenTLLibrary
{
protected:
    bool SingleProducerInstanceEnforced() const override { return false; }
    bool TLSpecificInit() override { return true; }
    bool TLSpecificUninit() override { return true; }
    void LogHostTLOverview() override {}
    SharedPointer<GenTLSystem> CreateSystem() override { return MakeSharedPointer<BenchSystem>(); }
};

// The process's one library object with the System open; benchmarks add modules below it.
struct OpenPool
{
    BenchLibrary library;
    GENTL_HANDLE hsys = nullptr;
    std::vector<GENTL_HANDLE> handles;

    bool Open()
    {
        SharedPointer<GenTLSystem> system;
        return library.Initialize() == GenTL::GC_ERR_SUCCESS &&
               library.GetSystemToOpen(system) == GenTL::GC_ERR_SUCCESS &&
               library.OpenConsumerHandle(system, nullptr, &hsys) == GenTL::GC_ERR_SUCCESS;
    }

    // Opens or closes modules until exactly `count` are open below the System.
    bool Resize(size_t count)
    {
        while (handles.size() > count)
        {
            if (library.CloseConsumerHandle<BenchModule>(handles.back()) != GenTL::GC_ERR_SUCCESS)
                return false;
            handles.pop_back();
        }
        while (handles.size() < count)
        {
            SharedPointer<BenchModule> module = MakeSharedPointer<BenchModule>();
            module->PostConstruct();
            void* handle = nullptr;
            if (library.OpenConsumerHandle(module, hsys, &handle) != GenTL::GC_ERR_SUCCESS)
                return false;
            handles.push_back(handle);
        }
        return true;
    }
};

OpenPool* pool = nullptr;

// Looks up the handles of `order` in turn.
void LookUpInTurn(benchmark::State& state, const std::vector<GENTL_HANDLE>& order)
{
    size_t next = 0;
    for (auto _ : state)
    {
        SharedPointer<BenchModule> module;
        const GC_ERROR err = pool->library.ReserveHandleForUse(order[next], module);
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(module.get());
        if (++next == order.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// A consumer busy with a few handles (a data stream and its buffers) among many open ones:
// the cost of the pool's search alone, which must not grow with the number of handles.
void BM_ReserveHandleForUse(benchmark::State& state)
{
    if (!pool->Resize(static_cast<size_t>(state.range(0))))
    {
        state.SkipWithError("could not open the handles");
        return;
    }
    constexpr size_t WORKING_SET = 8;
    std::vector<GENTL_HANDLE> order;
    for (size_t i = 0; i < WORKING_SET; ++i)
        order.push_back(pool->handles[i * pool->handles.size() / WORKING_SET]);
    LookUpInTurn(state, order);
}
BENCHMARK(BM_ReserveHandleForUse)->Arg(10)->Arg(1000)->Arg(10000);

// Every open handle in a random order: adds the cache misses of touching a different object
// each time, which grow with the memory the objects take, not with the pool's search.
void BM_ReserveHandleForUseAllHandlesRandomly(benchmark::State& state)
{
    if (!pool->Resize(static_cast<size_t>(state.range(0))))
    {
        state.SkipWithError("could not open the handles");
        return;
    }
    std::vector<GENTL_HANDLE> order = pool->handles;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    LookUpInTurn(state, order);
}
BENCHMARK(BM_ReserveHandleForUseAllHandlesRandomly)->Arg(10)->Arg(1000)->Arg(10000);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    OpenPool open_pool;
    if (!open_pool.Open())
    {
        std::fprintf(stderr, "the library could not be initialised\n");
        return 1;
    }
    pool = &open_pool;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pool = nullptr;
    // The library must be uninitialised before it is destroyed.
    return open_pool.library.Uninitialize() == GenTL::GC_ERR_SUCCESS ? 0 : 1;
}
