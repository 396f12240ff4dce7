#ifndef TEST_SUPPORT_UNLOAD_WHILE_ACQUIRING_H
#define TEST_SUPPORT_UNLOAD_WHILE_ACQUIRING_H

// Steps shared by the tests of a consumer that leaves while an acquisition runs, without
// GCCloseLib: each runs in a forked child, which reports a failed step on its standard
// error and its exit status (gtest's failure state is the parent's too after the fork).

#include "ChildProcess.h"
#include "GenTLApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestSupport
{

// Walks to `device_id` of `interface_id` and starts an endless acquisition into four
// buffers of `buffer_size` bytes on its first stream; returns once a frame came, so the
// producer's threads certainly run. Answers the first step that failed, or nothing.
inline std::string StartEndlessAcquisition(const GenTLApi& api, const char* interface_id, const char* device_id,
                                           uint64_t list_timeout_ms, size_t buffer_size)
{
    using namespace GenTL;
    TL_HANDLE system = nullptr;
    IF_HANDLE itf = nullptr;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE event = nullptr;
    bool8_t changed = 0;
    char stream_id[256] = {};
    size_t size = sizeof stream_id;
    if (api.GCInitLib() != GC_ERR_SUCCESS || api.TLOpen(&system) != GC_ERR_SUCCESS ||
        api.TLUpdateInterfaceList(system, &changed, list_timeout_ms) != GC_ERR_SUCCESS ||
        api.TLOpenInterface(system, interface_id, &itf) != GC_ERR_SUCCESS ||
        api.IFUpdateDeviceList(itf, &changed, list_timeout_ms) != GC_ERR_SUCCESS ||
        api.IFOpenDevice(itf, device_id, DEVICE_ACCESS_CONTROL, &device) != GC_ERR_SUCCESS ||
        api.DevGetDataStreamID(device, 0, stream_id, &size) != GC_ERR_SUCCESS ||
        api.DevOpenDataStream(device, stream_id, &stream) != GC_ERR_SUCCESS)
        return "opening the stream";
    for (int i = 0; i < 4; ++i)
    {
        BUFFER_HANDLE buffer = nullptr;
        if (api.DSAllocAndAnnounceBuffer(stream, buffer_size, nullptr, &buffer) != GC_ERR_SUCCESS ||
            api.DSQueueBuffer(stream, buffer) != GC_ERR_SUCCESS)
            return "announcing buffers";
    }
    if (api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event) != GC_ERR_SUCCESS ||
        api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE) != GC_ERR_SUCCESS)
        return "starting the acquisition";
    EVENT_NEW_BUFFER_DATA data{};
    size = sizeof data;
    if (api.EventGetData(event, &data, &size, 10000) != GC_ERR_SUCCESS ||
        api.DSQueueBuffer(stream, data.BufferHandle) != GC_ERR_SUCCESS)
        return "taking the first frame";
    return {};
}

// Ends the child with status 2 and the step on its standard error.
inline void Abandon(const std::string& failed_step)
{
    std::fprintf(stderr, "failed: %s\n", failed_step.c_str());
    std::_Exit(2);
}

// The library object a consumer leaves initialised is kept alive for good, on purpose; the
// leak checker, which runs after every other exit handler, must not count it. Registered
// first, this runs last of the child's own handlers, once all the unloading is done.
inline void EndBeforeTheLeakCheck()
{
    std::atexit([] { std::_Exit(0); });
}

inline void ExpectEndsCleanly(const ChildResult& result, const char* how)
{
    EXPECT_TRUE(result.exited && result.exit_code == 0)
        << how << ": exit " << result.exit_code << ", signal " << result.signal << ", standard error:\n"
        << result.stderr_text;
}

// A consumer that leaves by exit while an acquisition runs, in each order of its own exit
// handlers (run in reverse order of registration) and the producer's static destructors:
// each in a child, which must end cleanly. The child loads the producer at
// `producer_path()`, `start` walks it to a running acquisition (answering the step that
// failed, or nothing), and `let_leftover_threads_run` waits long enough for a thread left
// running to fall over.
inline void ExpectEveryExitOrderEndsCleanly(std::string (*producer_path)(), std::string (*start)(const GenTLApi&),
                                            void (*let_leftover_threads_run)())
{
    enum class Leave
    {
        ExitWithModuleLoaded,       // the producer's statics are destroyed by exit itself
        ExitHandlerUnloadsFirst,    // a handler registered after the start unloads the module
        ExitHandlerRunsAfterModule  // a handler registered before the load sleeps afterwards
    };
    // What the exit handlers reach; they take no captures.
    static ProducerModule* module = nullptr;
    static void (*let_threads_run)() = nullptr;
    let_threads_run = let_leftover_threads_run;
    for (const Leave leave : {Leave::ExitWithModuleLoaded, Leave::ExitHandlerUnloadsFirst,
                              Leave::ExitHandlerRunsAfterModule})
    {
        ExpectEndsCleanly(RunInChild([leave, producer_path, start] {
                              EndBeforeTheLeakCheck();
                              if (leave == Leave::ExitHandlerRunsAfterModule)
                                  std::atexit(let_threads_run);
                              module = new ProducerModule(producer_path());  // left to exit
                              const std::string failed = start(module->Api());
                              if (!failed.empty())
                                  Abandon(failed);
                              if (leave == Leave::ExitHandlerUnloadsFirst)
                                  std::atexit([] {
                                      module->Unload();
                                      let_threads_run();
                                  });
                              std::exit(0);
                          }),
                          leave == Leave::ExitWithModuleLoaded      ? "exit"
                          : leave == Leave::ExitHandlerUnloadsFirst ? "exit handler unloads"
                                                                    : "exit handler after the module's");
    }
}

} // namespace TestSupport

#endif
