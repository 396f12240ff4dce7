// A 4-byte GCReadPort on an open module while 10, 1,000 or 10,000 handles are open. Every
// consumer call resolves its handle in the handle pool first, so the cost must stay flat
// however many handles the consumer holds. The handles are interfaces of the test
// producer's System, opened through the exports.

#include "GenTLModuleLoader.h"
#include "TestProducerScript.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace GenTL;

namespace
{
constexpr size_t kMostHandles = 10000;
// A 32-bit numeric register every module has, whose read builds nothing (a string
// register's would time an allocation besides the port path).
constexpr uint64_t READ_ZERO_ADDRESS = 0x0F000000;

std::string InterfaceName(size_t index)
{
    char name[16];
    std::snprintf(name, sizeof name, "if%05zu", index);
    return name;
}

// The test producer with its System open and as many interfaces listed as the largest
// case needs; the cases open and close interfaces to reach their handle count.
class OpenProducer
{
public:
    OpenProducer() : module(LYR_TEST_PRODUCER_PATH)
    {
        std::vector<TestProducer::Script::Interface> listed;
        for (size_t i = 0; i < kMostHandles; ++i)
            listed.push_back({InterfaceName(i), ""});
        TestProducer::GetScript().SetInterfaces(listed);
        ready = api().GCInitLib() == GC_ERR_SUCCESS && api().TLOpen(&system) == GC_ERR_SUCCESS &&
                api().TLUpdateInterfaceList(system, nullptr, 0) == GC_ERR_SUCCESS;
    }
    ~OpenProducer() { api().GCCloseLib(); }

    // Opens or closes interfaces until `count` handles are open, the System's included.
    bool Resize(size_t count)
    {
        if (!ready || count == 0 || count > kMostHandles)
            return false;
        while (interfaces.size() + 1 > count)
        {
            if (api().IFClose(interfaces.back()) != GC_ERR_SUCCESS)
                return false;
            interfaces.pop_back();
        }
        while (interfaces.size() + 1 < count)
        {
            const std::string id = "LyrTL_ITF_" + InterfaceName(interfaces.size());
            IF_HANDLE handle = GENTL_INVALID_HANDLE;
            if (api().TLOpenInterface(system, id.c_str(), &handle) != GC_ERR_SUCCESS)
                return false;
            interfaces.push_back(handle);
        }
        return true;
    }

    // The most recently opened module: an interface, or the System when none is open.
    PORT_HANDLE Port() const { return interfaces.empty() ? system : interfaces.back(); }
    const GenTLTools::GenTLApi& api() const { return module.Api(); }

private:
    GenTLTools::GenTLModuleLoader module;
    TL_HANDLE system = GENTL_INVALID_HANDLE;
    std::vector<IF_HANDLE> interfaces;
    bool ready = false;
};

std::unique_ptr<OpenProducer> producer;

void BM_ReadPort4Bytes(benchmark::State& state)
{
    if (!producer)
        producer = std::make_unique<OpenProducer>();
    if (!producer->Resize(static_cast<size_t>(state.range(0))))
    {
        state.SkipWithError("could not open the handles");
        return;
    }
    const GenTLTools::GenTLApi& api = producer->api();
    const PORT_HANDLE port = producer->Port();
    uint32_t value = 0;
    for (auto _ : state)
    {
        size_t size = sizeof value;
        if (api.GCReadPort(port, READ_ZERO_ADDRESS, &value, &size) != GC_ERR_SUCCESS)
        {
            state.SkipWithError("GCReadPort failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.counters["open_handles"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReadPort4Bytes)->Arg(10)->Arg(1000)->Arg(kMostHandles);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The library is closed before the module unloads: left initialised, it would keep its
    // module tree for good.
    producer.reset();
    return 0;
}
