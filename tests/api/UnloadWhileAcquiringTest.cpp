// A consumer that leaves while an acquisition runs, without GCCloseLib: by exiting, or by
// unloading the producer. The library object stays alive then, but no thread of the
// library may go on running: after a dlclose its code is gone, and at exit the statics
// it reads are destroyed one after the other, in an order the consumer decides.

#include "UnloadWhileAcquiring.h"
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
using TestSupport::Abandon;
using TestSupport::EndBeforeTheLeakCheck;
using TestSupport::ExpectEndsCleanly;
using TestSupport::GenTLApi;
using TestSupport::ProducerModule;

namespace
{
// Walks to the test producer's devices "cam1" and "cam2" and starts an endless acquisition
// on the first stream of each, which the engine fills by itself every millisecond; returns
// once each engine thread has delivered a frame, so both certainly run: whatever stops
// them must stop every acquisition, not only the first. Answers the first call that
// failed, or nothing (gtest's failure state is the parent's too after the fork).
std::string StartFreeRunningAcquisitions(const GenTLApi& api)
{
    TestProducer::Script& script = TestProducer::GetScript();
    script.SetInterfaces({{"eth0", ""}});
    TestProducer::Script::Device first;
    first.unique = "cam1";
    TestProducer::Script::Device second;
    second.unique = "cam2";
    script.SetDevices({first, second});
    script.free_run_interval_ms = 1;

    return TestSupport::StartEndlessAcquisitions(api, "LyrTL_ITF_eth0", {"cam1", "cam2"}, 1000, 256);
}

// Long enough for a thread left running in unloaded code, or on destroyed statics, to fall
// over: the engine fills a buffer every millisecond.
void LetLeftoverThreadsRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// An engine thread that runs spends nearly all its time waiting for the next frame.
bool EngineThreadsRun()
{
    LetLeftoverThreadsRun();
    return TestProducer::GetScript().engine_waits_in_progress.load() != 0;
}

TEST(UnloadWhileAcquiringTest, DlcloseStopsTheLibraryThreadsBeforeTheCodeGoes)
{
    ExpectEndsCleanly(TestSupport::RunInChild([] {
                          EndBeforeTheLeakCheck();
                          auto module = std::make_unique<ProducerModule>();
                          const std::string failed = StartFreeRunningAcquisitions(module->Api());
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
    TestSupport::ExpectEveryExitOrderEndsCleanly(&ProducerModule::DefaultProducerPath, StartFreeRunningAcquisitions,
                                                 EngineThreadsRun);
}
} // namespace
