#ifndef TEST_SUPPORT_CLOSE_RACE_H
#define TEST_SUPPORT_CLOSE_RACE_H

// Harness for consumer calls racing a close on another thread: query threads run while
// the main thread closes and reopens, and every code a racing call must not answer is
// collected for one report once the threads are done.

#include "Barrier.h"

#include "GenTL_v1_6.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport
{

class UnexpectedCodes
{
public:
    // Success is always expected; any other code must be one of `allowed`.
    void Check(const char* call, GenTL::GC_ERROR code, std::initializer_list<GenTL::GC_ERROR> allowed)
    {
        if (code == GenTL::GC_ERR_SUCCESS)
            return;
        for (const GenTL::GC_ERROR ok : allowed)
        {
            if (code == ok)
                return;
        }
        std::lock_guard<std::mutex> guard(mutex);
        seen.insert(std::string(call) + " answered " + std::to_string(code));
    }
    std::set<std::string> Seen()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return seen;
    }

private:
    std::mutex mutex;
    std::set<std::string> seen;
};

struct RaceSize
{
    int query_threads;
    int close_rounds;
    int queries_per_thread;
};

// Runs `query` (thread index, iteration) on `size.query_threads` threads while this
// thread runs `close_round`, at least `size.close_rounds` times and until every thread has
// queried `size.queries_per_thread` times, so that closes keep landing among the queries.
inline void Race(const RaceSize& size, const std::function<void(int, int)>& query,
                 const std::function<void()>& close_round)
{
    std::atomic<bool> stop{false};
    std::atomic<long> queries_done{0};
    Barrier start(size.query_threads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < size.query_threads; ++t)
    {
        threads.emplace_back([&, t] {
            start.ArriveAndWait();
            for (int i = 0; !stop; ++i)
            {
                query(t, i);
                ++queries_done;
            }
        });
    }
    start.ArriveAndWait();
    const long queries_wanted = long{size.query_threads} * size.queries_per_thread;
    for (int round = 0; round < size.close_rounds || queries_done < queries_wanted; ++round)
        close_round();
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace TestSupport

#endif
