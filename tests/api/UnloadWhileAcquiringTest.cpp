// A consumer that leaves while an acquisition runs, without GCCloseLib: by exiting, or by
// unloading the producer. The library object stays alive then, but no thread of the
// library may go on running: after a dlclose its code is gone, and at exit the statics
// it reads are destroyed one after the other, in an order the consumer decides.

#include "ChildProcess.h"
#include "GenTLApi.h"
#include "UnloadWhileAcquiring.h"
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
using TestSupport::Abandon;
using TestSupport::EndBeforeTheLeakCheck;
using TestSupport::ExpectEndsCleanly;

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

    return TestSupport::StartEndlessAcquisition(api, "LyrTL_ITF_eth0", "cam1", 1000, 256);
}

// Long enough for a thread left running in unloaded code, or on destroyed statics, to fall
// over: the engine fills a buffer every millisecond.
void LetLeftoverThreadsRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
