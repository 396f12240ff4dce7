// The control calls a consumer makes all the time (a node map polling registers, a viewer
// refreshing information every frame), on the System handle, with 10 and with 10,000
// handles open. The producer is loaded with dlopen and driven through its exports alone,
// as a consumer drives it.
//
// Each call is timed next to the least work any handle-based call has to do: taking and
// releasing an uncontended recursive mutex around one hash-map lookup among as many
// entries as the pool holds, with a reference count taken and released. Rounds of the
// call and of that baseline alternate within one run, so both see the same machine state;
// printed are the medians per call ("call_ns", "baseline_ns") and the median of the
// rounds' ratios ("ratio"), which other work on the machine disturbs least.
//
// Every case runs twice. First in a process that has never had a second thread, where
// glibc's mutexes, and the producer's locks likewise, skip bus-locked instructions
// ("process:one_thread"); then, after a thread was started and joined, in the state of
// every consumer that runs threads, or once the producer starts its own to acquire
// ("process:threads"). Each pass is timed against its own baseline.

#include "GenTLModuleLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/single_threaded.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace GenTL;

namespace
{
constexpr int kCallsPerRound = 500;
const size_t kHandleCounts[] = {10, 10000};
// The modules every case holds open: System, Interface, Device and data stream. The rest
// of a case's handles are buffers announced on the stream.
constexpr size_t kModuleHandles = 4;
constexpr size_t kBufferBytes = 64;

using Clock = std::chrono::steady_clock;

// The producer with a module chain open down to a data stream, and buffers announced on it
// until the consumer holds the number of handles a case asks for.
class OpenProducer
{
public:
    OpenProducer() : module(LYR_CONTROL_PATH_PRODUCER) { ready = OpenChain(); }
    ~OpenProducer()
    {
        Resize(kModuleHandles);
        api().GCCloseLib();
    }

    bool Resize(size_t handles)
    {
        if (!ready || handles < kModuleHandles)
            return false;
        const size_t wanted = handles - kModuleHandles;
        while (buffers.size() > wanted)
        {
            if (api().DSRevokeBuffer(stream, buffers.back(), nullptr, nullptr) != GC_ERR_SUCCESS)
                return false;
            buffers.pop_back();
        }
        memory.resize(wanted * kBufferBytes);
        while (buffers.size() < wanted)
        {
            BUFFER_HANDLE buffer = GENTL_INVALID_HANDLE;
            if (api().DSAnnounceBuffer(stream, &memory[buffers.size() * kBufferBytes], kBufferBytes, nullptr,
                                       &buffer) != GC_ERR_SUCCESS)
                return false;
            buffers.push_back(buffer);
        }
        return true;
    }

    TL_HANDLE System() const { return system; }
    uint64_t XmlAddress() const { return xml_address; }
    const GenTLTools::GenTLApi& api() const { return module.Api(); }

private:
    bool OpenChain()
    {
        if (api().GCInitLib() != GC_ERR_SUCCESS || api().TLOpen(&system) != GC_ERR_SUCCESS)
            return false;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof xml_address;
        if (api().GCGetPortURLInfo(system, 0, URL_INFO_FILE_REGISTER_ADDRESS, &type, &xml_address, &size) !=
            GC_ERR_SUCCESS)
            return false;
        // The first interface with a device, its first device and that device's first stream.
        uint32_t interfaces = 0;
        if (api().TLUpdateInterfaceList(system, nullptr, 1000) != GC_ERR_SUCCESS ||
            api().TLGetNumInterfaces(system, &interfaces) != GC_ERR_SUCCESS)
            return false;
        for (uint32_t i = 0; i < interfaces && device == GENTL_INVALID_HANDLE; ++i)
        {
            char id[512];
            size = sizeof id;
            if (api().TLGetInterfaceID(system, i, id, &size) != GC_ERR_SUCCESS ||
                api().TLOpenInterface(system, id, &iface) != GC_ERR_SUCCESS)
                continue;
            uint32_t devices = 0;
            size = sizeof id;
            if (api().IFUpdateDeviceList(iface, nullptr, 2000) == GC_ERR_SUCCESS &&
                api().IFGetNumDevices(iface, &devices) == GC_ERR_SUCCESS && devices > 0 &&
                api().IFGetDeviceID(iface, 0, id, &size) == GC_ERR_SUCCESS &&
                api().IFOpenDevice(iface, id, DEVICE_ACCESS_CONTROL, &device) == GC_ERR_SUCCESS)
                break;
            api().IFClose(iface);
            iface = GENTL_INVALID_HANDLE;
        }
        if (device == GENTL_INVALID_HANDLE)
            return false;
        char stream_id[512];
        size = sizeof stream_id;
        return api().DevGetDataStreamID(device, 0, stream_id, &size) == GC_ERR_SUCCESS &&
               api().DevOpenDataStream(device, stream_id, &stream) == GC_ERR_SUCCESS;
    }

    GenTLTools::GenTLModuleLoader module;
    TL_HANDLE system = GENTL_INVALID_HANDLE;
    IF_HANDLE iface = GENTL_INVALID_HANDLE;
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    DS_HANDLE stream = GENTL_INVALID_HANDLE;
    std::vector<BUFFER_HANDLE> buffers;
    std::vector<uint8_t> memory;
    uint64_t xml_address = 0;
    bool ready = false;
};

std::unique_ptr<OpenProducer> producer;

// The least a handle lookup can cost: lock, hash lookup among `entries` keys, reference
// count in and out, unlock.
class Baseline
{
public:
    explicit Baseline(size_t entries) : counts(entries)
    {
        for (size_t i = 0; i < entries; ++i)
            pool.emplace(&counts[i], Entry{i == 0 ? nullptr : &counts[0], &counts[i]});
        key = &counts[0];
    }

    bool Call()
    {
        std::atomic<long>* count = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(mutex);
            const auto found = pool.find(key);
            if (found == pool.end())
                return false;
            count = found->second.count;
            count->fetch_add(1, std::memory_order_seq_cst);
        }
        count->fetch_sub(1, std::memory_order_seq_cst);
        return true;
    }

private:
    struct Entry
    {
        const void* parent;
        std::atomic<long>* count;
    };
    std::vector<std::atomic<long>> counts;
    std::unordered_map<const void*, Entry> pool;
    const void* key = nullptr;
    std::recursive_mutex mutex;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Alternates a round of the call with a round of the baseline and reports the medians
// per call and their ratio.
void MeasureAgainstBaseline(benchmark::State& state, size_t handles, const std::function<bool()>& call)
{
    if (!producer->Resize(handles))
    {
        state.SkipWithError("could not open the handles");
        return;
    }
    Baseline baseline(handles);
    std::vector<double> call_ns;
    std::vector<double> baseline_ns;
    std::vector<double> ratios;
    for (auto _ : state)
    {
        const Clock::time_point call_start = Clock::now();
        bool ok = true;
        for (int i = 0; i < kCallsPerRound; ++i)
            ok &= call();
        const Clock::time_point baseline_start = Clock::now();
        for (int i = 0; i < kCallsPerRound; ++i)
            ok &= baseline.Call();
        const Clock::time_point end = Clock::now();
        if (!ok)
        {
            state.SkipWithError("a call failed");
            return;
        }
        const std::chrono::duration<double> call_time = baseline_start - call_start;
        state.SetIterationTime(call_time.count());
        call_ns.push_back(std::chrono::duration<double, std::nano>(call_time).count() / kCallsPerRound);
        baseline_ns.push_back(std::chrono::duration<double, std::nano>(end - baseline_start).count() / kCallsPerRound);
        if (baseline_ns.back() > 0)
            ratios.push_back(call_ns.back() / baseline_ns.back());
    }
    state.counters["call_ns"] = Median(call_ns);
    state.counters["baseline_ns"] = Median(baseline_ns);
    state.counters["ratio"] = Median(ratios);
    state.counters["open_handles"] = static_cast<double>(handles);
    state.SetItemsProcessed(state.iterations() * kCallsPerRound);
}

bool GetLibVendor()
{
    char text[256];
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    return producer->api().GCGetInfo(TL_INFO_VENDOR, &type, text, &size) == GC_ERR_SUCCESS;
}

bool GetSystemId()
{
    char text[512];
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    return producer->api().TLGetInfo(producer->System(), TL_INFO_ID, &type, text, &size) == GC_ERR_SUCCESS;
}

bool GetNumInterfaces()
{
    uint32_t count = 0;
    return producer->api().TLGetNumInterfaces(producer->System(), &count) == GC_ERR_SUCCESS;
}

bool GetNumPortURLs()
{
    uint32_t count = 0;
    return producer->api().GCGetNumPortURLs(producer->System(), &count) == GC_ERR_SUCCESS;
}

bool GetPortVendor()
{
    char text[256];
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    return producer->api().GCGetPortInfo(producer->System(), PORT_INFO_VENDOR, &type, text, &size) == GC_ERR_SUCCESS;
}

bool ReadXml4Bytes()
{
    uint32_t value = 0;
    size_t size = sizeof value;
    const bool ok =
        producer->api().GCReadPort(producer->System(), producer->XmlAddress(), &value, &size) == GC_ERR_SUCCESS;
    benchmark::DoNotOptimize(value);
    return ok;
}

// A 32-bit number register every module has: its read builds nothing, so it shows the
// port path alone, where the XML's read also copies the text the branding answers.
constexpr uint64_t kNumberRegister = 0x0F000000;

bool ReadNumber4Bytes()
{
    uint32_t value = 0;
    size_t size = sizeof value;
    const bool ok = producer->api().GCReadPort(producer->System(), kNumberRegister, &value, &size) == GC_ERR_SUCCESS;
    benchmark::DoNotOptimize(value);
    return ok;
}

struct TimedCall
{
    const char* name;
    bool (*call)();
};

const TimedCall kCalls[] = {
    {"GCGetInfo(TL_INFO_VENDOR)", &GetLibVendor},        {"TLGetInfo(TL_INFO_ID)", &GetSystemId},
    {"TLGetNumInterfaces", &GetNumInterfaces},           {"GCGetNumPortURLs", &GetNumPortURLs},
    {"GCGetPortInfo(PORT_INFO_VENDOR)", &GetPortVendor}, {"GCReadPort(XML_4_bytes)", &ReadXml4Bytes},
    {"GCReadPort(UINT32)", &ReadNumber4Bytes},
};

// Puts the process in the state of one that has had threads, for good.
void StartAndJoinAThread()
{
    static const bool started = [] {
        std::thread([] {}).join();
        return true;
    }();
    static_cast<void>(started);
}

void RegisterCases()
{
    // The single-threaded pass first, since a process never goes back to it; within a
    // pass grouped by handle count, so the handles are opened once per count.
    for (const bool threads : {false, true})
    {
        for (size_t handles : kHandleCounts)
        {
            for (const TimedCall& timed : kCalls)
            {
                const std::string name = std::string(timed.name) + "/handles:" + std::to_string(handles) +
                                         (threads ? "/process:threads" : "/process:one_thread");
                bool (*call)() = timed.call;
                benchmark::RegisterBenchmark(name.c_str(), [threads, handles, call](benchmark::State& state) {
                    if (threads)
                        StartAndJoinAThread();
                    else if (__libc_single_threaded == 0)
                    {
                        state.SkipWithError("the process has had a second thread already");
                        return;
                    }
                    MeasureAgainstBaseline(state, handles, call);
                })->UseManualTime();
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
#ifdef LYR_CONTROL_PATH_TEST_PRODUCER
    // The test producer lists a device only in its demonstration mode.
    setenv("TEST_PRODUCER_DEMO_FRAME_MS", "1000", 0);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Opened before the first case asks whether the process is still single-threaded:
    // opening the module chain could start threads.
    producer = std::make_unique<OpenProducer>();
    RegisterCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The library is closed before the module unloads: left initialised, it would keep its
    // module tree for good.
    producer.reset();
    return 0;
}
