// One event driven from many threads at once: producers adding, consumers taking, and
// other threads flushing, killing waits, asking for counters and unregistering and
// registering again. Every accepted entry must end exactly once: delivered, discarded,
// or still queued.

#include "EventTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;
using namespace EventTest;

namespace
{
// Two producers append entries with unique IDs and note which were accepted, while three consumers
// note what they receive and two helper threads disturb the event until the producers are done.
// Each worker collects into a vector of its own and merges it under results_lock at its end. After
// all threads are joined the main thread drains the queue, then counts for each ID how often it
// was delivered, flushed or left over. That count must be one for accepted entries, and no other
// ID may turn up.
TEST(EventConcurrencyTest, EveryAcceptedEntryEndsExactlyOnce)
{
    Watchdog watchdog(std::chrono::seconds(90));
    EventUnderTest<TaggedEvent> event(true);
    constexpr int producers = 2;
    constexpr int per_producer = 3000;

    std::mutex results_lock;
    std::vector<int> accepted;
    std::vector<int> delivered;
    std::atomic<int> producers_left{producers};
    std::atomic<bool> helpers_stop{false};

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
    {
        threads.emplace_back([&, p] {
            std::vector<int> mine;
            for (int i = 0; i < per_producer; ++i)
            {
                // The ranges do not overlap: producer 0 uses 0 to 2999 and producer 1 uses 3000 to
                // 5999, so an ID names one entry in the whole run.
                const int id = p * per_producer + i;
                std::vector<Tagged> handed_back;
                // Appends only: the other modes hand entries back, which this count keeps apart.
                if (event->AddEventData(Tagged{id, id}, EVTQ_APPEND, handed_back))
                    mine.push_back(id);
                // Spread the entries over a few hundred milliseconds, so that the
                // flushes, kills and re-registrations fall between them.
                if (i % 4 == 0)
                    std::this_thread::sleep_for(100us);
            }
            std::lock_guard<std::mutex> guard(results_lock);
            accepted.insert(accepted.end(), mine.begin(), mine.end());
            // Counted down last, after the accepted IDs are merged. Reaching 0 is what ends the
            // consumers and lets the main thread stop the helpers.
            --producers_left;
        });
    }
    for (int c = 0; c < 3; ++c)
    {
        threads.emplace_back([&, c] {
            std::vector<int> mine;
            while (producers_left != 0)
            {
                Tagged entry{};
                size_t size = sizeof(entry);
                // The consumers wait at most 1, 2 and 3 ms, so they keep coming back to look at
                // producers_left even when no entry arrives.
                const GC_ERROR err = event->GetData(&entry, &size, 1 + c);
                if (err == GC_ERR_SUCCESS)
                {
                    mine.push_back(entry.id);
                }
                else
                {
                    EXPECT_TRUE(err == GC_ERR_TIMEOUT || err == GC_ERR_ABORT) << err;
                }
            }
            std::lock_guard<std::mutex> guard(results_lock);
            delivered.insert(delivered.end(), mine.begin(), mine.end());
        });
    }
    threads.emplace_back([&] {
        while (!helpers_stop)
        {
            event->Flush();
            event->Kill();
            uint64_t fired = 0;
            size_t size = sizeof(fired);
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            EXPECT_EQ(event->GetEventInfo(EVENT_NUM_FIRED, &type, &fired, &size), GC_ERR_SUCCESS);
            event->GetQueueSize();
            std::this_thread::sleep_for(1ms);
        }
    });
    threads.emplace_back([&] {
        while (!helpers_stop)
        {
            // Entries offered between Close and Open may be refused; the producers then leave them
            // out of their lists.
            event->Close();
            std::this_thread::sleep_for(200us);
            event->Open();
            std::this_thread::sleep_for(2ms);
        }
    });

    while (producers_left != 0)
        std::this_thread::sleep_for(5ms);
    helpers_stop = true;
    for (std::thread& t : threads)
        t.join();

    // The helper's loop ends with an Open whose result it ignores, so this acts only if that call
    // left the event closed.
    if (!event->IsOpen())
    {
        ASSERT_EQ(event->Open(), GC_ERR_SUCCESS);
    }
    std::vector<int> remaining;
    for (;;)
    {
        Tagged entry{};
        size_t size = sizeof(entry);
        const GC_ERROR err = event->GetData(&entry, &size, 0);
        if (err == GC_ERR_ABORT)
            continue; // a kill nobody waited for
        // With a timeout of 0 an empty queue answers with an error at once, which ends the drain.
        if (err != GC_ERR_SUCCESS)
            break;
        remaining.push_back(entry.id);
    }

    std::map<int, int> endings;
    for (int id : delivered)
        ++endings[id];
    // Read without a lock, which is fine only because all threads have been joined.
    for (int id : event->flushed_ids)
        ++endings[id];
    for (int id : remaining)
        ++endings[id];
    // Must come before the loop below, since endings[id] inserts a zero for an ID it lacks and
    // would change the size. A refused entry that was delivered anyway makes the map larger than
    // the accepted list.
    EXPECT_EQ(endings.size(), accepted.size());
    for (int id : accepted)
        EXPECT_EQ(endings[id], 1) << "entry " << id;
    EXPECT_GT(accepted.size(), 0u);
}

} // namespace
