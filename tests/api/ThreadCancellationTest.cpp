// A consumer thread cancelled inside the library: where it waits, the cancellation
// unwinds through the exports like any other C++ frame; what must not be left half done,
// such as stopping an acquisition, is finished first. Either way the library stays usable
// afterwards.

#include "ChildProcess.h"
#include "EndlessAcquisition.h"
#include "GenTLApi.h"
#include "TestProducerScript.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace GenTL;
using TestSupport::GenTLApi;
using TestSupport::ProducerModule;
using TestSupport::RunningAcquisition;

namespace
{
struct Waiter
{
    const GenTLApi* api;
    EVENT_HANDLE event;
    uint64_t timeout_ms;
};

void* WaitForEvent(void* arg)
{
    const Waiter& waiter = *static_cast<const Waiter*>(arg);
    unsigned char data[64];
    size_t size = sizeof data;
    waiter.api->EventGetData(waiter.event, data, &size, waiter.timeout_ms);
    return nullptr; // not reached: nothing ever fires the event
}

// Ends the child with status 2 and the reason on its standard error (gtest's failure
// state is the parent's too after the fork).
void Abandon(const char* reason)
{
    std::fprintf(stderr, "failed: %s\n", reason);
    std::_Exit(2);
}

void ExpectChildPasses(const TestSupport::ChildResult& result, const std::string& what)
{
    EXPECT_TRUE(result.exited && result.exit_code == 0)
        << what << ": exit " << result.exit_code << ", signal " << result.signal << ", standard error:\n"
        << result.stderr_text;
}

// The test producer's device "cam1" on "eth0", whose streams fill a buffer by themselves
// every millisecond once started.
void ScriptOneFreeRunningCamera()
{
    TestProducer::Script& script = TestProducer::GetScript();
    script.SetInterfaces({{"eth0", ""}});
    TestProducer::Script::Device camera;
    camera.unique = "cam1";
    script.SetDevices({camera});
    script.free_run_interval_ms = 1;
}

// A call that stops the running acquisition on its way, and the thread that makes it.
struct StoppingCall
{
    const char* name;
    GC_ERROR (*call)(const GenTLApi& api, const RunningAcquisition& acquisition);
};

struct Stopper
{
    const GenTLApi* api;
    const StoppingCall* call;
    RunningAcquisition acquisition;
};

// Cancels itself first: the cancellation is pending throughout the call, so it acts at
// the call's first cancellation point, or at the latest right after the call.
void* MakeCancelledStoppingCall(void* arg)
{
    const Stopper& stopper = *static_cast<const Stopper*>(arg);
    pthread_cancel(pthread_self());
    stopper.call->call(*stopper.api, stopper.acquisition);
    pthread_testcancel();
    return nullptr; // not reached
}

struct Opener
{
    const GenTLApi* api;
    IF_HANDLE itf;
};

void* OpenCam1(void* arg)
{
    const Opener& opener = *static_cast<const Opener*>(arg);
    DEV_HANDLE device = nullptr;
    opener.api->IFOpenDevice(opener.itf, "cam1", DEVICE_ACCESS_CONTROL, &device);
    return nullptr; // not reached: the connection never comes
}

TEST(ThreadCancellationTest, AThreadCancelledInEventGetDataUnwindsAndTheLibraryGoesOn)
{
    // A bounded wait and an endless one block in different places of the event queue.
    for (const uint64_t timeout_ms : {uint64_t{60000}, uint64_t{GENTL_INFINITE}})
    {
        const TestSupport::ChildResult result = TestSupport::RunInChild([timeout_ms] {
            ProducerModule module;
            const GenTLApi& api = module.Api();
            TL_HANDLE system = nullptr;
            Waiter waiter{&api, nullptr, timeout_ms};
            if (api.GCInitLib() != GC_ERR_SUCCESS || api.TLOpen(&system) != GC_ERR_SUCCESS ||
                api.GCRegisterEvent(system, EVENT_ERROR, &waiter.event) != GC_ERR_SUCCESS)
                Abandon("registering the System's error event");

            pthread_t thread;
            if (pthread_create(&thread, nullptr, &WaitForEvent, &waiter) != 0)
                Abandon("pthread_create");
            // Whether it is blocked yet or not, the cancellation reaches it in the wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (pthread_cancel(thread) != 0)
                Abandon("pthread_cancel");
            void* thread_result = nullptr;
            if (pthread_join(thread, &thread_result) != 0 || thread_result != PTHREAD_CANCELED)
                Abandon("the waiter was not cancelled");

            // Nothing the waiter held stays locked: the event, the System and the library
            // all answer, and close.
            unsigned char data[64];
            size_t size = sizeof data;
            if (api.EventGetData(waiter.event, data, &size, 0) != GC_ERR_TIMEOUT)
                Abandon("EventGetData after the cancellation");
            if (api.GCUnregisterEvent(system, EVENT_ERROR) != GC_ERR_SUCCESS || api.TLClose(system) != GC_ERR_SUCCESS ||
                api.GCCloseLib() != GC_ERR_SUCCESS)
                Abandon("closing after the cancellation");
            std::exit(0);
        });
        EXPECT_TRUE(result.exited && result.exit_code == 0)
            << "time-out " << timeout_ms << ": exit " << result.exit_code << ", signal " << result.signal
            << ", standard error:\n"
            << result.stderr_text;
    }
}
// Stopping joins the acquisition's threads, and a join is a cancellation point: a
// cancellation acting there would leave the stream saying it is stopped while its threads
// run on, over buffers that the next close frees.
TEST(ThreadCancellationTest, AThreadCancelledWhileItStopsAnAcquisitionStopsItWhole)
{
    const StoppingCall calls[] = {
        {"DSStopAcquisition",
         [](const GenTLApi& api, const RunningAcquisition& acquisition) {
             return api.DSStopAcquisition(acquisition.stream, ACQ_STOP_FLAGS_DEFAULT);
         }},
        {"DSClose",
         [](const GenTLApi& api, const RunningAcquisition& acquisition) { return api.DSClose(acquisition.stream); }},
        {"DevClose",
         [](const GenTLApi& api, const RunningAcquisition& acquisition) { return api.DevClose(acquisition.device); }},
        {"GCCloseLib", [](const GenTLApi& api, const RunningAcquisition&) { return api.GCCloseLib(); }},
    };
    for (const StoppingCall& call : calls)
    {
        ExpectChildPasses(
            TestSupport::RunInChild([&call] {
                ProducerModule module;
                const GenTLApi& api = module.Api();
                ScriptOneFreeRunningCamera();
                std::vector<RunningAcquisition> running;
                if (!TestSupport::StartEndlessAcquisitions(api, "LyrTL_ITF_eth0", {"cam1"}, 1000, 256, &running)
                         .empty())
                    Abandon("starting the acquisition");

                Stopper stopper{&api, &call, running.front()};
                pthread_t thread;
                if (pthread_create(&thread, nullptr, &MakeCancelledStoppingCall, &stopper) != 0)
                    Abandon("pthread_create");
                void* thread_result = nullptr;
                if (pthread_join(thread, &thread_result) != 0 || thread_result != PTHREAD_CANCELED)
                    Abandon("the cancellation was lost");

                if (TestProducer::GetScript().engine_waits_in_progress.load() != 0)
                    Abandon("the engine thread still runs after the cancelled call");
                // Whatever the cancelled call left open closes; a stream whose
                // threads were left running would end the process here.
                const GC_ERROR closed = api.GCCloseLib();
                if (closed != GC_ERR_SUCCESS && closed != GC_ERR_NOT_INITIALIZED)
                    Abandon("closing the library after the cancelled call");
                std::exit(0);
            }),
            call.name);
    }
}

// A thread cancelled while it opens a device (a camera connect can take long, in calls that
// are cancellation points) unwinds through the library's guarded open like through any
// other frame: the locks it held are released and the device is left closed.
TEST(ThreadCancellationTest, AThreadCancelledInsideADeviceOpenUnwindsAndTheLibraryGoesOn)
{
    ExpectChildPasses(TestSupport::RunInChild([] {
                          ProducerModule module;
                          const GenTLApi& api = module.Api();
                          ScriptOneFreeRunningCamera();
                          TL_HANDLE system = nullptr;
                          Opener opener{&api, nullptr};
                          bool8_t changed = 0;
                          if (api.GCInitLib() != GC_ERR_SUCCESS || api.TLOpen(&system) != GC_ERR_SUCCESS ||
                              api.TLUpdateInterfaceList(system, &changed, 1000) != GC_ERR_SUCCESS ||
                              api.TLOpenInterface(system, "LyrTL_ITF_eth0", &opener.itf) != GC_ERR_SUCCESS ||
                              api.IFUpdateDeviceList(opener.itf, &changed, 1000) != GC_ERR_SUCCESS)
                              Abandon("opening the Interface");
                          static std::atomic<bool> connecting{false};
                          TestProducer::GetScript().SetConnectHook([] {
                              connecting = true;
                              std::this_thread::sleep_for(std::chrono::seconds(60));
                          });

                          pthread_t thread;
                          if (pthread_create(&thread, nullptr, &OpenCam1, &opener) != 0)
                              Abandon("pthread_create");
                          const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                          while (!connecting && std::chrono::steady_clock::now() < give_up)
                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          if (!connecting)
                              Abandon("the open never reached the connection");
                          if (pthread_cancel(thread) != 0)
                              Abandon("pthread_cancel");
                          void* thread_result = nullptr;
                          if (pthread_join(thread, &thread_result) != 0 || thread_result != PTHREAD_CANCELED)
                              Abandon("the opener was not cancelled");
                          TestProducer::GetScript().SetConnectHook({});

                          DEV_HANDLE device = nullptr;
                          if (api.IFOpenDevice(opener.itf, "cam1", DEVICE_ACCESS_CONTROL, &device) != GC_ERR_SUCCESS ||
                              api.DevClose(device) != GC_ERR_SUCCESS || api.GCCloseLib() != GC_ERR_SUCCESS)
                              Abandon("opening the device again and closing after the cancellation");
                          std::exit(0);
                      }),
                      "cancelled in the connect");
}
} // namespace
