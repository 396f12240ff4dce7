// A consumer thread cancelled while it waits inside the library: the cancellation unwinds
// through the exports like any other C++ frame, and the library stays usable afterwards.

#include "ChildProcess.h"
#include "GenTLApi.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace GenTL;
using TestSupport::GenTLApi;
using TestSupport::ProducerModule;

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
            if (api.GCUnregisterEvent(system, EVENT_ERROR) != GC_ERR_SUCCESS ||
                api.TLClose(system) != GC_ERR_SUCCESS || api.GCCloseLib() != GC_ERR_SUCCESS)
                Abandon("closing after the cancellation");
            std::exit(0);
        });
        EXPECT_TRUE(result.exited && result.exit_code == 0)
            << "time-out " << timeout_ms << ": exit " << result.exit_code << ", signal " << result.signal
            << ", standard error:\n"
            << result.stderr_text;
    }
}
} // namespace
