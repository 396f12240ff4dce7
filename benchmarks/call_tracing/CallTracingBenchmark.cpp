// With the tracing variable present at load but the log level below 4, every call goes
// through the call tracer, which only forwards it. That must cost what the call costs
// without the tracer. The variable is read at load, so each side loads the test producer
// in a child process of its own; the two sides alternate within the same run, and the
// fastest of each is reported with the ratio traced-off / direct.

#include "GenTLModuleLoader.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace GenTL;

namespace
{
// A 32-bit numeric register every module has, whose read builds nothing.
constexpr uint64_t READ_ZERO_ADDRESS = 0x0F000000;
constexpr int ROUNDS = 7;

enum CallKind : int64_t
{
    READ_PORT = 0,      // a 4-byte register read on the System
    NUM_INTERFACES = 1, // the cheapest lookup-and-answer call
};

double TimedCalls(const GenTLTools::GenTLApi& api, TL_HANDLE system, CallKind kind, int64_t calls)
{
    uint32_t value = 0;
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < calls; ++i)
    {
        if (kind == READ_PORT)
        {
            size_t size = sizeof value;
            ok &= api.GCReadPort(system, READ_ZERO_ADDRESS, &value, &size) == GC_ERR_SUCCESS;
        }
        else
            ok &= api.TLGetNumInterfaces(system, &value) == GC_ERR_SUCCESS;
        benchmark::DoNotOptimize(value);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return ok ? std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(calls) : -1.0;
}

// Nanoseconds per call in a fresh process that loads the producer with or without the
// tracing variable; negative when the child failed.
double NsPerCallInChild(bool tracer_selected, CallKind kind, int64_t calls)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1.0;
    const pid_t pid = fork();
    if (pid < 0)
        return -1.0;
    if (pid == 0)
    {
        close(fds[0]);
        unsetenv("LYRTL_LOG_LEVEL");
        if (tracer_selected)
            setenv("LYRTL_GENTL_LOGGING", "", 1);
        else
            unsetenv("LYRTL_GENTL_LOGGING");
        double ns = -1.0;
        {
            GenTLTools::GenTLModuleLoader module(LYR_TEST_PRODUCER_PATH);
            const GenTLTools::GenTLApi& api = module.Api();
            TL_HANDLE system = GENTL_INVALID_HANDLE;
            if (api.GCInitLib() == GC_ERR_SUCCESS && api.TLOpen(&system) == GC_ERR_SUCCESS)
            {
                TimedCalls(api, system, kind, calls / 10 + 1); // warm-up
                ns = TimedCalls(api, system, kind, calls);
            }
            api.GCCloseLib();
        }
        const ssize_t written = write(fds[1], &ns, sizeof ns);
        _exit(written == static_cast<ssize_t>(sizeof ns) ? 0 : 1);
    }
    close(fds[1]);
    double ns = -1.0;
    if (read(fds[0], &ns, sizeof ns) != static_cast<ssize_t>(sizeof ns))
        ns = -1.0;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ns : -1.0;
}

void BM_TracedOffCall(benchmark::State& state)
{
    const auto kind = static_cast<CallKind>(state.range(0));
    constexpr int64_t calls = 100000;
    double direct = std::numeric_limits<double>::max();
    double traced_off = std::numeric_limits<double>::max();
    for (auto _ : state)
    {
        for (int round = 0; round < ROUNDS; ++round)
        {
            const double d = NsPerCallInChild(false, kind, calls);
            const double t = NsPerCallInChild(true, kind, calls);
            if (d < 0 || t < 0)
            {
                state.SkipWithError("a measuring child failed");
                return;
            }
            direct = std::min(direct, d);
            traced_off = std::min(traced_off, t);
        }
        state.SetIterationTime(traced_off * static_cast<double>(calls) * 1e-9);
    }
    state.counters["direct_ns"] = direct;
    state.counters["traced_off_ns"] = traced_off;
    state.counters["ratio_to_direct"] = traced_off / direct;
    state.SetLabel(kind == READ_PORT ? "GCReadPort 4 bytes" : "TLGetNumInterfaces");
}
BENCHMARK(BM_TracedOffCall)->Arg(READ_PORT)->Arg(NUM_INTERFACES)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
