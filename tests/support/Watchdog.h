#ifndef TEST_SUPPORT_WATCHDOG_H
#define TEST_SUPPORT_WATCHDOG_H

// Bounds for tests that wait: a watchdog that ends the process when a test hangs (a lock
// that never frees, a wait nobody ends), so a fault shows as a failure instead of a stuck
// run, and a polling wait with a limit.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace TestSupport
{

class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(30))
        : thread([this, limit] {
              std::unique_lock<std::mutex> guard(mutex);
              if (!done_cv.wait_for(guard, limit, [this] { return done; }))
              {
                  std::fprintf(stderr, "watchdog: the test hung\n");
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            done = true;
        }
        done_cv.notify_one();
        thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    std::thread thread; // last: starts once the members it uses exist
};

// Polls `condition` until it holds or `limit` passes; returns whether it held.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace TestSupport

#endif
