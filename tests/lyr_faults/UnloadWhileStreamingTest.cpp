// A consumer of the camera producer that leaves while a camera streams, without
// GCCloseLib: by unloading the producer, or by exiting in any order of exit handlers and
// static destructors. No thread of the producer may go on after its code is gone: the
// camera library (loaded by the test too, so it stays) sees no more frame requests.

#include "ChildProcess.h"
#include "LyrProducerSupport.h"
#include "UnloadWhileAcquiring.h"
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
using TestSupport::Abandon;
using TestSupport::EndBeforeTheLeakCheck;
using TestSupport::ExpectEndsCleanly;

namespace
{
// Opens the USB camera of an unpaced world and starts an endless acquisition into a few
// buffers; returns once a frame came, so the producer's threads certainly run. Answers
// the step that failed, or nothing.
std::string StartStreaming(const GenTLApi& api)
{
    ConfigureWorld("bus=usb,type=0x0101,delay=0,unpaced=1", "");
    return TestSupport::StartEndlessAcquisition(api, INTERFACE_ID, "TZA-S8-001001", 0, 1u << 16);
}

// Long enough for a thread left running in unloaded code, or on destroyed statics, to fall
// over or to ask the camera for another frame: the camera is unpaced.
void LetLeftoverThreadsRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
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
    TestSupport::ExpectEveryExitOrderEndsCleanly(CameraProducerPath, StartStreaming, LetLeftoverThreadsRun);
}
} // namespace
