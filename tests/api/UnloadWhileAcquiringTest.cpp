// A consumer that leaves while an acquisition runs, without GCCloseLib: by exiting, or by
// unloading the producer. The library object stays alive then, but no thread of the
// library may go on running: after a dlclose its code is gone, and at exit the statics
// it reads are destroyed one after the other, in an order the consumer decides.

#include "ChildProcess.h"
#include "GenTLApi.h"
#include "TestProducerScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace GenTL;
using TestSupport::GenTLApi;
using TestSupport::ProducerModule;

namespace
{
// Walks to the test producer's device "cam1" and starts an endless acquisition on its
// first stream, which the engine fills by itself every millisecond; returns once the
// engine thread has delivered a frame, so it is certainly running. Answers the first call
// that failed, or nothing (gtest's failure state is the parent's too after the fork).
std::string StartFreeRunningAcquisition(const GenTLApi& api)
{
    TestProducer::Script& script = TestProducer::GetScript();
    script.SetInterfaces({{"eth0", ""}});
    TestProducer::Script::Device camera;
    camera.unique = "cam1";
    script.SetDevices({camera});
    script.free_run_interval_ms = 1;

    TL_HANDLE system = nullptr;
    IF_HANDLE itf = nullptr;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE event = nullptr;
    bool8_t changed = 0;
    char stream_id[256] = {};
    size_t size = sizeof stream_id;
    if (api.GCInitLib() != GC_ERR_SUCCESS || api.TLOpen(&system) != GC_ERR_SUCCESS ||
        api.TLUpdateInterfaceList(system, &changed, 1000) != GC_ERR_SUCCESS ||
        api.TLOpenInterface(system, "LyrTL_ITF_eth0", &itf) != GC_ERR_SUCCESS ||
        api.IFUpdateDeviceList(itf, &changed, 1000) != GC_ERR_SUCCESS ||
        api.IFOpenDevice(itf, "cam1", DEVICE_ACCESS_CONTROL, &device) != GC_ERR_SUCCESS ||
        api.DevGetDataStreamID(device, 0, stream_id, &size) != GC_ERR_SUCCESS ||
        api.DevOpenDataStream(device, stream_id, &stream) != GC_ERR_SUCCESS)
        return "opening the stream";
    for (int i = 0; i < 4; ++i)
    {
        BUFFER_HANDLE buffer = nullptr;
        if (api.DSAllocAndAnnounceBuffer(stream, 256, nullptr, &buffer) != GC_ERR_SUCCESS ||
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
void Abandon(const std::string& failed_step)
{
    std::fprintf(stderr, "failed: %s\n", failed_step.c_str());
    std::_Exit(2);
}

// Long enough for a thread left running in unloaded code, or on destroyed statics, to fall
// over: the engine fills a buffer every millisecond.
void LetLeftoverThreadsRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The library object a consumer leaves initialised is kept alive for good, on purpose; the
// leak checker, which runs after every other exit handler, must not count it. Registered
// first, this runs last of the child's own handlers, once all the unloading is done.
void EndBeforeTheLeakCheck()
{
    std::atexit([] { std::_Exit(0); });
}

void ExpectEndsCleanly(const TestSupport::ChildResult& result, const char* how)
{
    EXPECT_TRUE(result.exited && result.exit_code == 0)
        << how << ": exit " << result.exit_code << ", signal " << result.signal << ", standard error:\n"
        << result.stderr_text;
}

TEST(UnloadWhileAcquiringTest, DlcloseStopsTheLibraryThreadsBeforeTheCodeGoes)
{
    ExpectEndsCleanly(TestSupport::RunInChild([] {
                          EndBeforeTheLeakCheck();
                          auto module = std::make_unique<ProducerModule>();
                          const std::string failed = StartFreeRunningAcquisition(module->Api());
                          if (!failed.empty())
                              Abandon(failed);
                          module->Unload();
                          if (TestProducer::GetScript().engine_waits_in_progress.load() != 0)
                              Abandon("an engine thread still waits for frames after the unload");
                          LetLeftoverThreadsRun();
                          std::exit(0);
                      }),
                      "dlclose");
}

TEST(UnloadWhileAcquiringTest, ExitEndsCleanlyWhateverRunsFirstAtExit)
{
    // How the consumer leaves: its own exit handlers run in reverse order of registration,
    // interleaved with the producer's static destructors.
    enum class Leave
    {
        ExitWithModuleLoaded,       // the producer's statics are destroyed by exit itself
        ExitHandlerUnloadsFirst,    // a handler registered after the start unloads the module
        ExitHandlerRunsAfterModule  // a handler registered before the load sleeps afterwards
    };
    for (const Leave leave : {Leave::ExitWithModuleLoaded, Leave::ExitHandlerUnloadsFirst,
                              Leave::ExitHandlerRunsAfterModule})
    {
        static ProducerModule* module = nullptr;
        ExpectEndsCleanly(TestSupport::RunInChild([leave] {
                              EndBeforeTheLeakCheck();
                              if (leave == Leave::ExitHandlerRunsAfterModule)
                                  std::atexit(LetLeftoverThreadsRun);
                              module = new ProducerModule(); // left to exit
                              const std::string failed = StartFreeRunningAcquisition(module->Api());
                              if (!failed.empty())
                                  Abandon(failed);
                              if (leave == Leave::ExitHandlerUnloadsFirst)
                                  std::atexit([] {
                                      module->Unload();
                                      LetLeftoverThreadsRun();
                                  });
                              std::exit(0);
                          }),
                          leave == Leave::ExitWithModuleLoaded      ? "exit"
                          : leave == Leave::ExitHandlerUnloadsFirst ? "exit handler unloads"
                                                                    : "exit handler after the module's");
    }
}
} // namespace
