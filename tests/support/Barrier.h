#ifndef TEST_SUPPORT_BARRIER_H
#define TEST_SUPPORT_BARRIER_H

// A reusable barrier for test threads (the standard one needs C++20). A wait gives up
// after a bound, so a broken test fails instead of hanging.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace TestSupport
{

class Barrier
{
public:
    explicit Barrier(int count) : expected(count) {}

    // Returns false if the other threads did not arrive in time.
    bool ArriveAndWait(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(mutex);
        const unsigned long my_generation = generation;
        if (++arrived == expected)
        {
            arrived = 0;
            ++generation;
            cv.notify_all();
            return true;
        }
        return cv.wait_for(lock, limit, [&] { return generation != my_generation; });
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    const int expected;
    int arrived = 0;
    unsigned long generation = 0;
};

} // namespace TestSupport

#endif
