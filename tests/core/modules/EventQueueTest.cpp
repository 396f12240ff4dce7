// The queue, counters, waits and registration life of GenTLEventImpl, shown on the
// smallest event kind (TaggedEvent).

#include "EventTestSupport.h"

#include "BrandingTestSupport.h"
#include "GenTLEvent.h"
#include "InfoCommandHandling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;
using namespace EventTest;

namespace
{
// Takes entries with a zero time-out until GetData answers anything but success, so an empty queue
// ends the loop without waiting. An abort ends it the same way, and the caller gets what was taken
// up to then. Entries taken here count as delivered, which the counter tests rely on.
std::vector<Tagged> Drain(TaggedEvent& event)
{
    std::vector<Tagged> taken;
    Tagged entry{};
    size_t size = sizeof(entry);
    while (event.GetData(&entry, &size, 0) == GC_ERR_SUCCESS)
    {
        taken.push_back(entry);
        // GetData overwrites size with the number of bytes it wrote, so the capacity is set anew
        // before the next call.
        size = sizeof(entry);
    }
    return taken;
}

// The data is ten times the id, so Entries({1, 2}) gives {1, 10} and {2, 20}. The expected lists
// below are written out with this rule in mind.
std::vector<Tagged> Entries(std::initializer_list<int> ids)
{
    std::vector<Tagged> entries;
    for (int id : ids)
        entries.push_back(Tagged{id, id * 10});
    return entries;
}

TEST(EventQueueTest, ModificationsChangeTheQueueAsTheModeSays)
{
    // 990 differs from the data of the queued entries (10 to 30). An entry {1, 990} therefore
    // shows that the oldest entry kept its id and took over only the new data.
    const Tagged fresh{99, 990};
    struct Case
    {
        const char* name;
        EvtQModification mode;
        std::vector<Tagged> before;
        // The expected return value of AddEventData. It also decides whether the fired count goes
        // up.
        bool accepted;
        // Queue content from oldest to newest, the order in which Drain takes it.
        std::vector<Tagged> after;
        std::vector<Tagged> handed_back;
    };
    // With 1, 2 and 3 queued, the two overwriting modes both give the new data to entry 1. Plain
    // overwriting queues it behind 2 and 3, while keeping one leaves it alone and returns 2 and 3.
    // Replace all keeps none of them: the new entry goes in under its own id 99 and the three old
    // ones come back. On an empty queue there is no oldest entry to overwrite, so both overwriting
    // modes refuse, whereas append and replace all still add.
    const Case cases[] = {
        {"append", EVTQ_APPEND, Entries({1, 2}), true, {{1, 10}, {2, 20}, fresh}, {}},
        {"append to an empty queue", EVTQ_APPEND, {}, true, {fresh}, {}},
        {"overwrite oldest moves it to the back with the new data",
         EVTQ_OVERWRITE_OLDEST,
         Entries({1, 2, 3}),
         true,
         {{2, 20}, {3, 30}, {1, 990}},
         {}},
        {"overwrite oldest keeping one hands the others back",
         EVTQ_OVERWRITE_OLDEST_KEEP_ONE,
         Entries({1, 2, 3}),
         true,
         {{1, 990}},
         Entries({2, 3})},
        {"replace all hands everything back", EVTQ_REPLACE_ALL, Entries({1, 2, 3}), true, {fresh}, Entries({1, 2, 3})},
        {"replace all on an empty queue", EVTQ_REPLACE_ALL, {}, true, {fresh}, {}},
        {"overwrite oldest needs an entry", EVTQ_OVERWRITE_OLDEST, {}, false, {}, {}},
        {"overwrite oldest keeping one needs an entry", EVTQ_OVERWRITE_OLDEST_KEEP_ONE, {}, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new event for each case, so the fired count and flushed_ids start from nothing.
        EventUnderTest<TaggedEvent> event(true);
        for (const Tagged& entry : c.before)
            ASSERT_TRUE(event->AddEventData(entry));
        // The list must be empty when it is passed in; AddWithAFilledResultList below shows that a
        // filled one ends the process.
        std::vector<Tagged> handed_back;
        EXPECT_EQ(event->AddEventData(fresh, c.mode, handed_back), c.accepted);
        EXPECT_EQ(handed_back, c.handed_back);
        // An accepted call counts once whatever it does to the queue: replace all on three entries
        // gives 4 fired with one entry queued. A refused call does not count.
        EXPECT_EQ(event->GetNumFired(), c.before.size() + (c.accepted ? 1 : 0));
        EXPECT_TRUE(event->flushed_ids.empty()) << "handed-back entries belong to the caller, not discarded";
        EXPECT_EQ(Drain(*event), c.after);
    }
}

TEST(EventQueueTest, AnUnregisteredEventDropsEntriesUnlessItQueuesWhenClosed)
{
    // The second argument chooses whether entries are queued while the event is unregistered.
    EventUnderTest<TaggedEvent> dropping(false, false);
    EXPECT_FALSE(dropping->AddEventData(Tagged{1, 1}));
    std::vector<Tagged> handed_back;
    // Replace all succeeds on the empty queue of a registered event, so the refusal here comes
    // from the missing registration and not from the mode.
    EXPECT_FALSE(dropping->AddEventData(Tagged{2, 2}, EVTQ_REPLACE_ALL, handed_back));
    EXPECT_EQ(dropping->GetQueueSize(), 0u);
    EXPECT_EQ(dropping->GetNumFired(), 0u) << "a dropped entry is not counted";

    EventUnderTest<TaggedEvent> queueing(false, true);
    EXPECT_TRUE(queueing->AddEventData(Tagged{1, 1}));
    EXPECT_TRUE(queueing->AddEventData(Tagged{2, 2}));
    // After this the queue holds two entries while the fired count is 0, so the queue size can be
    // larger than the fired count.
    ASSERT_EQ(queueing->Open(), GC_ERR_SUCCESS);
    EXPECT_EQ(queueing->GetQueueSize(), 2u) << "registration keeps what was queued before";
    EXPECT_EQ(queueing->GetNumFired(), 0u) << "registration restarts the fired count";
}

TEST(EventQueueTest, RegisteringAgainRestartsTheFiredCountButNotTheDeliveredCount)
{
    EventUnderTest<TaggedEvent> event(true);
    ASSERT_TRUE(event->AddEventData(Tagged{1, 1}));
    ASSERT_TRUE(event->AddEventData(Tagged{2, 2}));
    // The entries are taken before the event is closed, because closing discards what is queued
    // and discarded entries are not delivered.
    ASSERT_EQ(Drain(*event).size(), 2u);
    EXPECT_EQ(event->GetNumFired(), 2u);
    EXPECT_EQ(event->GetNumDelivered(), 2u);

    ASSERT_EQ(event->Close(), GC_ERR_SUCCESS);
    ASSERT_EQ(event->Open(), GC_ERR_SUCCESS);
    // The two counters now read 0 fired and 2 delivered. Their difference therefore says nothing
    // about how many entries are waiting.
    EXPECT_EQ(event->GetNumFired(), 0u);
    EXPECT_EQ(event->GetNumDelivered(), 2u);
    ASSERT_TRUE(event->AddEventData(Tagged{3, 3}));
    EXPECT_EQ(event->GetNumFired(), 1u);
}

TEST(EventQueueTest, UnregisteringAbortsWaitsAndDiscardsTheQueue)
{
    EventUnderTest<TaggedEvent> event(true);
    ASSERT_TRUE(event->AddEventData(Tagged{1, 1}));
    ASSERT_TRUE(event->AddEventData(Tagged{2, 2}));
    ASSERT_EQ(event->Close(), GC_ERR_SUCCESS);
    EXPECT_EQ(event->GetQueueSize(), 0u);
    // The discarded entries pass through the event's flush handling, oldest first.
    EXPECT_EQ(event->flushed_ids, (std::vector<int>{1, 2}));

    Tagged entry{};
    size_t size = sizeof(entry);
    // Asked twice because the aborted state lasts as long as the event is unregistered. A kill, in
    // contrast, is used up by the call it ends.
    EXPECT_EVENT_ERROR(event->GetData(&entry, &size, 0), GC_ERR_ABORT, "GetEventData: event was in aborted state");
    EXPECT_EVENT_ERROR(event->GetData(&entry, &size, 0), GC_ERR_ABORT, "GetEventData: event was in aborted state");

    ASSERT_EQ(event->Open(), GC_ERR_SUCCESS);
    // Registering again clears the aborted state. The queue is still empty, so the answer is an
    // ordinary time-out.
    EXPECT_EVENT_ERROR(event->GetData(&entry, &size, 0), GC_ERR_TIMEOUT, "GetEventData: wait operation timed out");
}

TEST(EventGetDataTest, TakesTheOldestEntryOrDiscardsItWithoutABuffer)
{
    EventUnderTest<TaggedEvent> event(true);
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(event->AddEventData(Tagged{id, id}));

    // Without a buffer the oldest entry goes the way of a flush: its id shows up in flushed_ids
    // and the delivered count stays at 0.
    EXPECT_EQ(event->GetData(nullptr, nullptr, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(event->flushed_ids, (std::vector<int>{1}));
    EXPECT_EQ(event->GetNumDelivered(), 0u) << "a discarded entry was not delivered";

    Tagged entry{};
    // Ten bytes more than needed, so that the size written back can be told from the capacity
    // passed in.
    size_t size = sizeof(entry) + 10;
    ASSERT_EQ(event->GetData(&entry, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(entry, (Tagged{2, 2}));
    EXPECT_EQ(size, sizeof(entry)) << "the size reports the bytes written";
    EXPECT_EQ(event->GetNumDelivered(), 1u);
    // Of three entries one was discarded and one delivered, which leaves the third.
    EXPECT_EQ(event->GetQueueSize(), 1u);
}

TEST(EventGetDataTest, ARefusedRequestKeepsTheEntry)
{
    EventUnderTest<TaggedEvent> event(true);
    ASSERT_TRUE(event->AddEventData(Tagged{7, 7}));
    Tagged entry{};

    EXPECT_EVENT_ERROR(event->GetData(&entry, nullptr, 0), GC_ERR_INVALID_PARAMETER,
                       "GetEventData: invalid buffer size pointer.");

    // One byte short is already too small; nothing is copied in part.
    size_t small = sizeof(entry) - 1;
    EXPECT_EVENT_ERROR(event->GetData(&entry, &small, 0), GC_ERR_BUFFER_TOO_SMALL,
                       "EventGetData: the buffer is too small to hold the data.");
    EXPECT_EQ(small, sizeof(entry) - 1) << "the size is left alone";

    EXPECT_EQ(event->GetQueueSize(), 1u);
    EXPECT_EQ(event->GetNumDelivered(), 0u);
    // A request that is in order now gets the same entry, so neither refusal removed it from the
    // queue.
    size_t size = sizeof(entry);
    ASSERT_EQ(event->GetData(&entry, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(entry.id, 7);
}

TEST(EventGetDataTest, APendingKillEndsTheNextCallEvenWithEntriesQueued)
{
    EventUnderTest<TaggedEvent> event(true);
    ASSERT_TRUE(event->AddEventData(Tagged{1, 1}));
    // Two kills with nobody waiting are both remembered, and each ends one later call.
    EXPECT_EQ(event->Kill(), GC_ERR_SUCCESS);
    EXPECT_EQ(event->Kill(), GC_ERR_SUCCESS);

    Tagged entry{};
    size_t size = sizeof(entry);
    // The kill is looked at before the queue, so the call aborts although an entry is ready. The
    // infinite time-out does not block here, since each of the three calls finds either a pending
    // kill or the entry.
    EXPECT_EVENT_ERROR(event->GetData(&entry, &size, GENTL_INFINITE), GC_ERR_ABORT,
                       "GetEventData: event was in aborted state");
    // Each kill counts once.
    EXPECT_EVENT_ERROR(event->GetData(&entry, &size, GENTL_INFINITE), GC_ERR_ABORT,
                       "GetEventData: event was in aborted state");
    EXPECT_EQ(event->GetData(&entry, &size, GENTL_INFINITE), GC_ERR_SUCCESS);
    EXPECT_EQ(entry.id, 1);
}

// Durations are bounded from below only, by the time-out itself, which no correct wait can
// undercut; "at once" is bounded by a limit far beyond any call that does not wait.
TEST(EventGetDataTest, AZeroTimeOutOnAnEmptyQueueAnswersAtOnce)
{
    Watchdog watchdog; // a zero taken for "no limit" would wait for good
    EventUnderTest<TaggedEvent> event(true);
    Tagged entry{};
    size_t size = sizeof(entry);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EVENT_ERROR(event->GetData(&entry, &size, 0), GC_ERR_TIMEOUT, "GetEventData: wait operation timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "a zero time-out does not wait";
    // The clock is read before the call, so the measured span contains the whole wait and cannot
    // come out shorter than it.
    start = std::chrono::steady_clock::now();
    EXPECT_EVENT_ERROR(event->GetData(&entry, &size, 20), GC_ERR_TIMEOUT, "GetEventData: wait operation timed out");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

// Each case starts a waiter, lets it block, then does what ends its wait.
TEST(EventWaitTest, AWaitEndsWithWhatEndsIt)
{
    enum Ender
    {
        ADD,
        KILL,
        UNREGISTER
    };
    struct Case
    {
        const char* name;
        // In milliseconds. 30000 is far longer than the 50 ms before the ender acts, so a bounded
        // wait is ended by the ender and not by its own limit.
        uint64_t timeout;
        Ender ender;
        GC_ERROR code;
        // Null where the call succeeds and leaves no error text to compare.
        const char* text;
    };
    const Case cases[] = {
        {"bounded wait gets a new entry", 30000, ADD, GC_ERR_SUCCESS, nullptr},
        {"infinite wait gets a new entry", GENTL_INFINITE, ADD, GC_ERR_SUCCESS, nullptr},
        {"bounded wait killed", 30000, KILL, GC_ERR_ABORT, "GetEventData: wait operation aborted"},
        {"infinite wait killed", GENTL_INFINITE, KILL, GC_ERR_ABORT, "GetEventData: wait operation aborted"},
        {"infinite wait ended by unregistration", GENTL_INFINITE, UNREGISTER, GC_ERR_ABORT,
         "GetEventData: wait operation aborted"},
    };
    // A kill seen on entry and a kill during the wait both return GC_ERR_ABORT, so only the text
    // tells them apart.
    const std::string not_yet_waiting = "GetEventData: event was in aborted state";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Watchdog watchdog;
        // A kill or close that comes before the waiter blocks ends its call "in aborted
        // state" instead; such a run says nothing about waits and is repeated.
        bool concluded = false;
        for (int attempt = 0; attempt < 20 && !concluded; ++attempt)
        {
            // A new event for each attempt, so that no kill or closure is carried over into the
            // next one.
            EventUnderTest<TaggedEvent> event(true);
            std::atomic<bool> entered{false};
            // The async policy matters: a deferred task would not start before get(), and the loop
            // on entered below would spin for good. The future is declared after the event, so if
            // an assertion leaves the scope early, its destructor waits for the thread before the
            // event it uses is destroyed.
            auto waiter = std::async(std::launch::async, [&] {
                Tagged entry{};
                size_t size = sizeof(entry);
                entered = true;
                const GC_ERROR err = event->GetData(&entry, &size, c.timeout);
                // GenTL keeps the last error per thread, so it has to be read in the thread that
                // made the call.
                return std::make_pair(err, LastError());
            });
            while (!entered)
                std::this_thread::yield();
            // The flag is set just before GetData, so it shows that the thread runs, not that it
            // waits. The pause makes waiting likely, and the repeated attempts cover the rest.
            std::this_thread::sleep_for(50ms);
            switch (c.ender)
            {
            case ADD: ASSERT_TRUE(event->AddEventData(Tagged{5, 5})); break;
            case KILL: ASSERT_EQ(event->Kill(), GC_ERR_SUCCESS); break;
            case UNREGISTER: ASSERT_EQ(event->Close(), GC_ERR_SUCCESS); break;
            }
            const auto [err, last_error] = waiter.get();
            // An added entry needs no repeat: whether it comes before or during the wait, the call
            // returns it with success.
            if (c.ender != ADD && last_error.text == not_yet_waiting)
                continue;
            EXPECT_EQ(err, c.code);
            if (c.text != nullptr)
            {
                EXPECT_EQ(last_error.text, c.text);
            }
            concluded = true;
        }
        EXPECT_TRUE(concluded) << "the waiter never got to wait";
    }
}

TEST(EventWaitTest, ABoundedWaitWithNothingComingTimesOut)
{
    Watchdog watchdog;
    EventUnderTest<TaggedEvent> event(true);
    Tagged entry{};
    size_t size = sizeof(entry);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EVENT_ERROR(event->GetData(&entry, &size, 100), GC_ERR_TIMEOUT, "GetEventData: wait operation timed out");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms) << "the wait lasts at least its time-out";
}

// Waiters are woken by entries that other threads then take. With a re-wait computed from a
// deadline that has already passed (a negative limit means no limit), some waiter would sleep
// on after the last entry and never return.
TEST(EventWaitTest, BoundedWaitsEndEvenWhenOthersTakeTheEntriesThatWokeThem)
{
    Watchdog watchdog(std::chrono::seconds(60));
    EventUnderTest<TaggedEvent> event(true);
    constexpr int waiters = 4;
    // Four waiters with 300 calls each make 1200 calls, the same number as the entries added
    // below.
    constexpr int rounds = 300;
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < waiters; ++w)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i)
            {
                Tagged entry{};
                size_t size = sizeof(entry);
                // The limits go 1, 2, 3, 1 ms and so on, never 0, so a call that finds the queue
                // empty really waits.
                const GC_ERROR err = event->GetData(&entry, &size, 1 + i % 3);
                if (err == GC_ERR_SUCCESS)
                    ++taken;
                else
                    ASSERT_EQ(err, GC_ERR_TIMEOUT);
            }
        });
    }
    // Adds an entry and at once tries to take one back, so that a woken waiter often finds the
    // queue empty again and has to go on waiting for the rest of its time.
    std::thread thief([&] {
        for (int i = 0; i < rounds * 4; ++i)
        {
            event->AddEventData(Tagged{i, i});
            Tagged entry{};
            size_t size = sizeof(entry);
            if (event->GetData(&entry, &size, 0) == GC_ERR_SUCCESS)
                ++taken;
            // The short pauses after entries 0, 16, 32 and so on give the waiters time to run,
            // take entries or time out.
            if (i % 16 == 0)
                std::this_thread::sleep_for(1ms);
        }
    });
    thief.join();
    for (std::thread& t : threads)
        t.join();
    // Read after the threads have ended, so both numbers are final. An entry is either taken once
    // or still queued: 1190 taken must leave 10. A lost or doubled entry breaks the sum.
    EXPECT_EQ(taken + static_cast<int>(event->GetQueueSize()), rounds * 4);
}

TEST(EventInfoTest, AnswersTypeCountersAndSizes)
{
    EventUnderTest<TaggedEvent> event(true);
    ASSERT_TRUE(event->AddEventData(Tagged{1, 1}));
    ASSERT_TRUE(event->AddEventData(Tagged{2, 2}));
    // Discarding one of the two entries makes the queue length (1) differ from the fired count
    // (2), so a mix-up of the two commands would show.
    ASSERT_EQ(event->GetData(nullptr, nullptr, 0), GC_ERR_SUCCESS);

    struct Case
    {
        EVENT_INFO_CMD cmd;
        INFO_DATATYPE type;
        // Bytes written for the answer. The 8 for INFO_DATATYPE_SIZET holds for a 64-bit build.
        size_t size;
        uint64_t value;
    };
    const Case cases[] = {
        {EVENT_EVENT_TYPE, INFO_DATATYPE_INT32, 4, EVENT_MODULE},
        {EVENT_NUM_IN_QUEUE, INFO_DATATYPE_SIZET, 8, 1},
        {EVENT_NUM_FIRED, INFO_DATATYPE_UINT64, 8, 2},
        {EVENT_SIZE_MAX, INFO_DATATYPE_SIZET, 8, sizeof(Tagged)},
        {EVENT_INFO_DATA_SIZE_MAX, INFO_DATATYPE_SIZET, 8, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cmd);
        // Zeroed because the event type fills just 4 of the 8 bytes. The comparison needs the rest
        // to be 0 and relies on a little-endian machine.
        uint64_t value = 0;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof(value);
        ASSERT_EQ(event->GetEventInfo(c.cmd, &type, &value, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(value, c.value);
    }

    uint64_t value = 0;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = sizeof(value);
    // The GenTL event info commands run from 0 to 4, so 5 and -1 are the nearest values outside
    // them.
    EXPECT_EVENT_ERROR(event->GetEventInfo(5, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED,
                       "GetEventInfo: unknown event info command requested");
    EXPECT_EVENT_ERROR(event->GetEventInfo(-1, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED,
                       "GetEventInfo: unknown event info command requested");
}

TEST(EventInfoTest, FlushDiscardsEveryEntryOldestFirst)
{
    EventUnderTest<TaggedEvent> event(true);
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(event->AddEventData(Tagged{id, id}));
    EXPECT_EQ(event->Flush(), GC_ERR_SUCCESS);
    EXPECT_EQ(event->flushed_ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(event->GetQueueSize(), 0u);
    // Flushing empties the queue but does not take back the fired count.
    EXPECT_EQ(event->GetNumFired(), 3u);
    EXPECT_EQ(event->Flush(), GC_ERR_SUCCESS) << "an empty queue flushes too";
}

TEST(EventInfoTest, TheIDDependsOnlyOnTheEventType)
{
    const auto branding = InjectProducerLikeBranding();
    // One event is unregistered and the other registered, so equal IDs show that registration
    // plays no part in them.
    EventUnderTest<TaggedEvent> a(false);
    EventUnderTest<TaggedEvent> b(true);
    EXPECT_EQ(a->GetID(), "LyrTL_EVTmod");
    EXPECT_EQ(b->GetID(), a->GetID());
    EXPECT_EQ(a->GetSimpleID(), a->GetID());
}

// Set up by hand instead of through EventUnderTest. There is no Close, so the destructor at the
// end of the function meets an event that is still registered.
void DestroyWhileRegistered()
{
    TaggedEvent event;
    event.PostConstruct();
    event.Open();
}

// The list has to be empty on entry even for append, which hands nothing back.
void AddWithAFilledResultList()
{
    EventUnderTest<TaggedEvent> event(true);
    std::vector<Tagged> not_empty{Tagged{1, 1}};
    event->AddEventData(Tagged{2, 2}, EVTQ_APPEND, not_empty);
}

// The cast gets a value past the compiler that matches none of the queue modes.
void AddWithAnUnknownMode()
{
    EventUnderTest<TaggedEvent> event(true);
    std::vector<Tagged> handed_back;
    event->AddEventData(Tagged{2, 2}, static_cast<EvtQModification>(4), handed_back);
}

// EXPECT_DEATH runs each statement in a child process and looks for the text in its error output,
// so the test program itself goes on. GoogleTest runs suites whose name ends in DeathTest first,
// before other tests start threads.
TEST(EventQueueDeathTest, MisuseIsAProgrammingError)
{
    EXPECT_DEATH(DestroyWhileRegistered(), "destroyed while still registered");
    EXPECT_DEATH(AddWithAFilledResultList(), "returned_events.empty");
    EXPECT_DEATH(AddWithAnUnknownMode(), "Unknown event queue modification");
}

} // namespace
