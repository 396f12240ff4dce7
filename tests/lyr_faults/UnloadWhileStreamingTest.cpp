// A consumer of the camera producer that leaves while a camera streams, without
// GCCloseLib: by unloading the producer, or by exiting in any order of exit handlers and
// static destructors. No thread of the producer may go on after its code is gone: the
// camera library (loaded by the test too, so it stays) sees no more frame requests.

#include "ChildProcess.h"
#include "LyrProducerSupport.h"
#include "TzaSimControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace GenTL;
using namespace LyrSupport;

namespace
{
// Opens the USB camera of an unpaced world and starts an endless acquisition into a few
// buffers; returns once a frame came, so the producer's threads certainly run. Answers
// the step that failed, or nothing.
std::string StartStreaming(const GenTLApi& api)
{
    ConfigureWorld("bus=usb,type=0x0101,delay=0,unpaced=1", "");
    TL_HANDLE system = nullptr;
    IF_HANDLE itf = nullptr;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE event = nullptr;
    bool8_t changed = 0;
    char stream_id[256] = {};
    size_t size = sizeof stream_id;
    if (api.GCInitLib() != GC_ERR_SUCCESS || api.TLOpen(&system) != GC_ERR_SUCCESS ||
        api.TLUpdateInterfaceList(system, &changed, 0) != GC_ERR_SUCCESS ||
        api.TLOpenInterface(system, INTERFACE_ID, &itf) != GC_ERR_SUCCESS ||
        api.IFUpdateDeviceList(itf, &changed, 0) != GC_ERR_SUCCESS ||
        api.IFOpenDevice(itf, "TZA-S8-001001", DEVICE_ACCESS_CONTROL, &device) != GC_ERR_SUCCESS ||
        api.DevGetDataStreamID(device, 0, stream_id, &size) != GC_ERR_SUCCESS ||
        api.DevOpenDataStream(device, stream_id, &stream) != GC_ERR_SUCCESS)
        return "opening the stream";
    for (int i = 0; i < 4; ++i)
    {
        BUFFER_HANDLE buffer = nullptr;
        if (api.DSAllocAndAnnounceBuffer(stream, 1u << 16, nullptr, &buffer) != GC_ERR_SUCCESS ||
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

void Abandon(const std::string& failed_step)
{
    std::fprintf(stderr, "failed: %s\n", failed_step.c_str());
    std::_Exit(2);
}

// Long enough for a thread left running in unloaded code, or on destroyed statics, to fall
// over or to ask the camera for another frame: the camera is unpaced.
void LetLeftoverThreadsRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// The library object a consumer leaves initialised is kept for good on purpose; the leak
// checker, which runs after every other exit handler, must not count it.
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

TEST(UnloadWhileStreamingTest, DlcloseStopsTheCameraProducersThreadsBeforeTheCodeGoes)
{
    ExpectEndsCleanly(TestSupport::RunInChild([] {
                          EndBeforeTheLeakCheck();
                          auto module = std::make_unique<TestSupport::ProducerModule>(CameraProducerPath());
                          const std::string failed = StartStreaming(module->Api());
                          if (!failed.empty())
                              Abandon(failed);
                          module->Unload();
                          ClearCallLog();
                          LetLeftoverThreadsRun();
                          if (!CallsOf("TZAgetFrame").empty())
                              Abandon("the camera is still asked for frames after the unload");
                          std::exit(0);
                      }),
                      "dlclose");
}

TEST(UnloadWhileStreamingTest, ExitEndsCleanlyWhateverRunsFirstAtExit)
{
    enum class Leave
    {
        ExitWithModuleLoaded,       // the producer's statics are destroyed by exit itself
        ExitHandlerUnloadsFirst,    // a handler registered after the start unloads the module
        ExitHandlerRunsAfterModule  // a handler registered before the load sleeps afterwards
    };
    for (const Leave leave : {Leave::ExitWithModuleLoaded, Leave::ExitHandlerUnloadsFirst,
                              Leave::ExitHandlerRunsAfterModule})
    {
        static TestSupport::ProducerModule* module = nullptr;
        ExpectEndsCleanly(TestSupport::RunInChild([leave] {
                              EndBeforeTheLeakCheck();
                              if (leave == Leave::ExitHandlerRunsAfterModule)
                                  std::atexit(LetLeftoverThreadsRun);
                              module = new TestSupport::ProducerModule(CameraProducerPath());  // left to exit
                              const std::string failed = StartStreaming(module->Api());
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
