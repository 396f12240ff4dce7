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
    TestSupport::ExpectEveryExitOrderEndsCleanly(&ProducerModule::DefaultProducerPath, StartFreeRunningAcquisition,
                                                 LetLeftoverThreadsRun);
}
} // namespace
