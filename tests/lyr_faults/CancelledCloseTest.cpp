// A consumer thread cancelled while it closes a streaming camera's data stream. The close
// stops the acquisition, which joins the producer's acquisition thread and the engine
// thread, and a join is a cancellation point: the stop is finished first, and the
// cancellation acts after the call, so that no thread goes on over the buffers that the
// close frees.

#include "ChildProcess.h"
#include "EndlessAcquisition.h"
#include "LyrProducerSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace GenTL;
using namespace LyrSupport;
using TestSupport::RunningAcquisition;

namespace
{
struct Closer
{
    const GenTLApi* api;
    DS_HANDLE stream;
};

// Cancels itself first: the cancellation is pending throughout DSClose, so it acts at the
// close's first cancellation point, or at the latest right after it.
void* CloseCancelled(void* arg)
{
    const Closer& closer = *static_cast<const Closer*>(arg);
    pthread_cancel(pthread_self());
    closer.api->DSClose(closer.stream);
    pthread_testcancel();
    return nullptr; // not reached
}

// Ends the child with status 2 and the reason on its standard error (gtest's failure
// state is the parent's too after the fork).
void Abandon(const std::string& reason)
{
    std::fprintf(stderr, "failed: %s\n", reason.c_str());
    std::_Exit(2);
}

TEST(CancelledCloseTest, AStreamClosedByACancelledThreadIsClosedWholeAndItsCameraLeftAlone)
{
    const TestSupport::ChildResult result = TestSupport::RunInChild([] {
        TestSupport::ProducerModule module(CameraProducerPath());
        const GenTLApi& api = module.Api();
        // Paced: the acquisition thread waits for each frame, so the close's join waits too.
        ConfigureWorld("bus=usb,type=0x0101,delay=0", "");
        std::vector<RunningAcquisition> running;
        const std::string failed =
            TestSupport::StartEndlessAcquisitions(api, INTERFACE_ID, {"TZA-S8-001001"}, 0, 1u << 16, &running);
        if (!failed.empty())
            Abandon(failed);

        Closer closer{&api, running.front().stream};
        pthread_t thread;
        if (pthread_create(&thread, nullptr, &CloseCancelled, &closer) != 0)
            Abandon("pthread_create");
        void* thread_result = nullptr;
        if (pthread_join(thread, &thread_result) != 0 || thread_result != PTHREAD_CANCELED)
            Abandon("the cancellation was lost");

        ClearCallLog();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!CallsOf("TZAgetFrame").empty())
            Abandon("the camera is still asked for frames after the stream was closed");
        if (api.DSClose(closer.stream) != GC_ERR_INVALID_HANDLE)
            Abandon("the stream is still open after the cancelled close");
        if (api.GCCloseLib() != GC_ERR_SUCCESS)
            Abandon("closing the library");
        std::exit(0);
    });
    EXPECT_TRUE(result.exited && result.exit_code == 0)
        << "exit " << result.exit_code << ", signal " << result.signal << ", standard error:\n"
        << result.stderr_text;
}
} // namespace
