// A consumer of the camera producer that leaves while its cameras stream, without
// GCCloseLib: by unloading the producer, or by exiting in any order of exit handlers and
// static destructors. No thread of the producer may go on after its code is gone: the
// camera library (loaded by the test too, so it stays) sees no more frame requests.

#include "ChildProcess.h"
#include "LyrProducerSupport.h"
#include "TzaSimControl.h"
#include "UnloadWhileAcquiring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace GenTL;
using namespace LyrSupport;
using TestSupport::Abandon;
using TestSupport::EndBeforeTheLeakCheck;
using TestSupport::ExpectEndsCleanly;

namespace
{
// Opens the two USB cameras of an unpaced world and starts an endless acquisition into a
// few buffers on each; returns once each gave a frame, so the producer's threads certainly
// run. The world is configured while the library is initialised: what the camera library
// builds on first use then comes after the producer's unload handler, as with a consumer
// whose first use of the camera library is the producer's. Answers the step that failed,
// or nothing.
std::string StartStreaming(const GenTLApi& api)
{
    if (api.GCInitLib() != GC_ERR_SUCCESS)
        return "initialising the library";
    ConfigureWorld("bus=usb,type=0x0101,delay=0,unpaced=1;bus=usb,type=0x0101,delay=0,unpaced=1", "");
    if (api.GCCloseLib() != GC_ERR_SUCCESS)
        return "closing the library";
    return TestSupport::StartEndlessAcquisitions(api, INTERFACE_ID, {"TZA-S8-001001", "TZA-S8-001002"}, 0, 1u << 16);
}

// Long enough for a thread left running in unloaded code, or on destroyed statics, to fall
// over or to ask the camera for another frame: the camera is unpaced.
void LetLeftoverThreadsRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

bool CamerasAreStillAskedForFrames()
{
    ClearCallLog();
    LetLeftoverThreadsRun();
    return !CallsOf("TZAgetFrame").empty();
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
                          if (CamerasAreStillAskedForFrames())
                              Abandon("a camera is still asked for frames after the unload");
                          std::exit(0);
                      }),
                      "dlclose");
}

TEST(UnloadWhileStreamingTest, ExitEndsCleanlyWhateverRunsFirstAtExit)
{
    TestSupport::ExpectEveryExitOrderEndsCleanly(CameraProducerPath, StartStreaming, CamerasAreStillAskedForFrames);
}
} // namespace
