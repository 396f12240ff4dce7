#ifndef TOOLS_SOAK_HEARTBEATS_H
#define TOOLS_SOAK_HEARTBEATS_H

// Deadlock watch: every soak thread beats after each round of its work, and a watchdog
// thread ends the process when one of them has not beaten for the limit. A thread stuck in
// a call (a lock that never frees, a wait that never ends) then fails the run instead of
// hanging it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace GenTLTools
{
namespace Soak
{

class Heartbeats
{
public:
    struct Beat_
    {
        std::string name;
        std::atomic<int64_t> last_ms{0};
        std::atomic<bool> finished{false};
    };

    explicit Heartbeats(std::chrono::seconds limit_) : limit(limit_) {}
    ~Heartbeats() { Stop(); }
    Heartbeats(const Heartbeats&) = delete;
    Heartbeats& operator=(const Heartbeats&) = delete;

    // Registered before the watch starts; the entry lives as long as this object.
    Beat_& Add(const std::string& name)
    {
        beats.emplace_back();
        beats.back().name = name;
        beats.back().last_ms = NowMs();
        return beats.back();
    }
    static void Beat(Beat_& beat) { beat.last_ms.store(NowMs(), std::memory_order_relaxed); }

    void Start()
    {
        watcher = std::thread([this] { Watch(); });
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            stopping = true;
        }
        stop_cv.notify_all();
        if (watcher.joinable())
            watcher.join();
    }

private:
    static int64_t NowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void Watch()
    {
        std::unique_lock<std::mutex> guard(mutex);
        while (!stop_cv.wait_for(guard, std::chrono::milliseconds(500), [this] { return stopping; }))
        {
            const int64_t now = NowMs();
            for (const Beat_& beat : beats)
            {
                if (beat.finished.load() || now - beat.last_ms.load() < limit.count() * 1000)
                    continue;
                std::fprintf(stderr, "soak: DEADLOCK: thread \"%s\" made no progress for %lld s\n", beat.name.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds limit;
    std::deque<Beat_> beats; // a deque: entries never move once handed out
    std::mutex mutex;
    std::condition_variable stop_cv;
    bool stopping = false;
    std::thread watcher;
};

} // namespace Soak
} // namespace GenTLTools

#endif
