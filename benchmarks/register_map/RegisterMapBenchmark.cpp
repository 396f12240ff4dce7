// Cost of a 4-byte register read, the most frequent consumer request: through a module
// port (argument checks, the port lock, the register map) and through the map alone.

#include "GenTLRegMapPort.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using namespace GenTLCore;

// A module-sized map: a block of string and number registers like a module's table,
// its XML text at 0xF0000000 and a few custom registers.
class BenchModule : public GenTLRegMapPort
{
public:
    std::string GetID() const override { return "bench"; }
    std::string GetModuleName() const override { return "TLSystem"; }
    std::string GetPortName() const override { return "TLPort"; }

    static constexpr uint64_t TARGET_ADDRESS = 0x10000020;

protected:
    void DoPostConstruct() override
    {
        for (unsigned int i = 0; i < 8; ++i)
            AddStringRegister(0x200 * i, 0x200, REG_RO, 1 + i);
        for (unsigned int i = 0; i < 16; ++i)
            AddUint32Register(0x10000000 + 4 * i, REG_RW, 100 + i);
        AddStringRegister(xml_port_address, xml.size(), REG_RO, 200);
        ExtendRegMap();
        FinalizeRegMap();
    }
    void AddCustomRegisters() override
    {
        for (unsigned int i = 0; i < 16; ++i)
            AddUint32Register(0x50000000 + 4 * i, REG_RW, 10000 + i);
    }

    using GenTLRegMapPort::DoReadRegister;
    GC_ERROR DoReadRegister(unsigned int id, uint32_t& value) override
    {
        value = id;
        return GenTL::GC_ERR_SUCCESS;
    }
    GC_ERROR DoReadRegister(unsigned int, std::string& value) override
    {
        value = xml;
        return GenTL::GC_ERR_SUCCESS;
    }

private:
    const std::string xml = std::string(4096, 'x');
};

void BM_ReadUint32ThroughPort(benchmark::State& state)
{
    BenchModule module;
    module.PostConstruct();
    uint32_t value = 0;
    for (auto _ : state)
    {
        size_t size = sizeof(value);
        benchmark::DoNotOptimize(module.ReadPort(BenchModule::TARGET_ADDRESS, &value, &size));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadUint32ThroughPort);

void BM_ReadUint32FromRegisterMap(benchmark::State& state)
{
    BenchModule module;
    module.PostConstruct();
    uint32_t value = 0;
    for (auto _ : state)
    {
        size_t size = sizeof(value);
        benchmark::DoNotOptimize(module.ReadFromRegMap(BenchModule::TARGET_ADDRESS, &value, size));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadUint32FromRegisterMap);

} // namespace

BENCHMARK_MAIN();
