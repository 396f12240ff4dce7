// The pool used by many consumer threads at once. Every wait is bounded by the barrier;
// the sanitizer builds turn a data race or a use of a destroyed object into a failure.

#include "HandlePoolTestSupport.h"

#include "Barrier.h"

#include <gtest/gtest.h>

#include <thread>

using namespace PoolTest;
using namespace GenTL;

namespace
{
// Besides sizing the barriers, this has to give both roles in the racing test, where even thread
// numbers close and odd ones look up: 8 makes four of each.
constexpr int THREADS = 8;

// Runs the body once per thread with the thread's number, 0 to 7, and joins them all on
// destruction. The end of the enclosing scope is therefore the point from which a test may read
// the results. Each thread gets a copy of the body, but what a lambda captured by reference stays
// shared.
class Workers
{
public:
    template <class Body>
    explicit Workers(Body body)
    {
        for (int t = 0; t < THREADS; ++t)
            threads.emplace_back(body, t);
    }
    ~Workers()
    {
        // Destroying a std::thread that was not joined ends the program, so this must also run
        // when a failed assertion leaves the test early.
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    std::vector<std::thread> threads;
};

TEST_F(HandlePoolTest, AnObjectLookedUpOnOneThreadOutlivesItsCloseOnAnother)
{
    const GENTL_HANDLE hsys = OpenSystem();
    const GENTL_HANDLE handle = H(OpenUnder(hsys, "shared")); // only the pool holds it now
    const int destroyed_before = FakeModule::destroyed;
    // The two threads meet three times over this barrier's use: no, they meet twice, once after
    // the lookup and once after the close, and both must arrive in the same order.
    TestSupport::Barrier sync(2);
    bool intact_after_close = false;
    // The starting value differs from the expected 0, so the check fails if the looker never
    // reaches its measurement.
    int destroyed_while_in_use = -1;

    std::thread looker([&] {
        SharedPointer<FakeModule> in_use;
        EXPECT_EQ(library.ReserveHandleForUse(handle, in_use), GC_ERR_SUCCESS);
        EXPECT_TRUE(sync.ArriveAndWait()); // looked up
        EXPECT_TRUE(sync.ArriveAndWait()); // closed by the main thread
        if (in_use)
            intact_after_close = in_use->Intact() && in_use->GetSimpleID() == "shared";
        // Measured while in_use still holds its reference; the object may go only when the lambda
        // returns.
        destroyed_while_in_use = FakeModule::destroyed - destroyed_before;
    });
    EXPECT_TRUE(sync.ArriveAndWait());
    // The lookup is over, so the close gets the library lock while the reference is held.
    EXPECT_EQ(library.CloseConsumerHandle<FakeModule>(handle), GC_ERR_SUCCESS);
    // The object is still alive here, yet its handle is unknown: the close took it out of the
    // pool, and the looker's reference keeps only the object.
    EXPECT_EQ(LookUpAs<FakeModule>(library, handle).code, GC_ERR_INVALID_HANDLE);
    EXPECT_TRUE(sync.ArriveAndWait());
    // The join comes before the plain variables are read, since they are written by the looker
    // without any lock.
    looker.join();

    EXPECT_TRUE(intact_after_close);
    EXPECT_EQ(destroyed_while_in_use, 0);
    EXPECT_EQ(FakeModule::destroyed, destroyed_before + 1) << "the last reference went with the looker";
}

TEST_F(HandlePoolTest, ThreadsOpenLookUpAndCloseTheirOwnHandlesWhileBorrowingOthers)
{
    const GENTL_HANDLE hsys = OpenSystem();
    SharedPointer<FakeModule> parent = OpenUnder(hsys, "parent");
    constexpr int ROUNDS = 300;
    // Each worker publishes its latest handle in its own slot. A slot is null until its owner's
    // first round, and a borrower then has to get GC_ERR_INVALID_HANDLE.
    std::atomic<GENTL_HANDLE> published[THREADS] = {};
    std::atomic<int> failures{0};
    TestSupport::Barrier start(THREADS);
    // Taken after the parent was created, so the parent is part of the count before and after.
    const int alive_before = FakeModule::alive;

    {
        Workers workers([&](int t) {
            if (!start.ArriveAndWait())
            {
                ++failures;
                return;
            }
            for (int round = 0; round < ROUNDS; ++round)
            {
                SharedPointer<FakeModule> mine = Make<FakeModule>("worker " + std::to_string(t));
                void* handle = nullptr;
                if (library.OpenConsumerHandle(mine, H(parent), &handle) != GC_ERR_SUCCESS || handle != H(mine))
                    ++failures;
                published[t] = handle;

                // Another thread's handle: open, closed, or already the handle of a newer object.
                SharedPointer<FakeModule> borrowed;
                // The slot moves on by one each round, so a worker borrows from all the others in
                // turn. Worker 0 reads slot 1 in round 0 and its own slot in round 7, since (0 + 1
                // + 7) % 8 is 0.
                const GC_ERROR borrowed_err =
                    library.ReserveHandleForUse(published[(t + 1 + round) % THREADS].load(), borrowed);
                // Success with an intact object and GC_ERR_INVALID_HANDLE are both right,
                // depending on who came first. Any other code counts as a failure.
                if (borrowed_err == GC_ERR_SUCCESS ? !borrowed->Intact() : borrowed_err != GC_ERR_INVALID_HANDLE)
                    ++failures;

                SharedPointer<FakeModule> own;
                if (library.ReserveHandleForUse(handle, own) != GC_ERR_SUCCESS || own != mine)
                    ++failures;
                void* recorded_parent = nullptr;
                if (library.GetParentHandle(handle, &recorded_parent) != GC_ERR_SUCCESS || recorded_parent != H(parent))
                    ++failures;
                // Borrowers only look up, so the owner's close must succeed and must be the only
                // one its object has seen.
                if (library.CloseConsumerHandle<FakeModule>(handle) != GC_ERR_SUCCESS || mine->closes != 1)
                    ++failures;
            }
        });
    }

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(FakeModule::alive, alive_before) << "every worker object was released";
    ASSERT_EQ(library.CloseConsumerHandle<FakeModule>(H(parent)), GC_ERR_SUCCESS);
    EXPECT_EQ(log.Closed(), std::vector<GENTL_HANDLE>{H(parent)}) << "no worker handle was left below the parent";
}

TEST_F(HandlePoolTest, RacingClosesAndLookupsOfOneHandleCloseItOnceAndNeverUseADestroyedObject)
{
    const GENTL_HANDLE hsys = OpenSystem();
    constexpr int ROUNDS = 50;
    // The extra place is for the main thread, which has to open the target before a round begins
    // and read the counters after it ends.
    TestSupport::Barrier round_start(THREADS + 1);
    TestSupport::Barrier round_end(THREADS + 1);
    std::atomic<GENTL_HANDLE> target{nullptr};
    std::atomic<int> successful_closes{0};
    std::atomic<int> failures{0};

    {
        Workers workers([&](int t) {
            for (int round = 0; round < ROUNDS; ++round)
            {
                if (!round_start.ArriveAndWait())
                {
                    ++failures;
                    return;
                }
                // Loaded after the start barrier, so all workers of a round get the same handle.
                const GENTL_HANDLE handle = target.load();
                if (t % 2 == 0)
                {
                    const GC_ERROR err = library.CloseConsumerHandle<FakeModule>(handle);
                    // Only one closer can find the handle. The others come too late and must be
                    // told that it is invalid.
                    if (err == GC_ERR_SUCCESS)
                        ++successful_closes;
                    else if (err != GC_ERR_INVALID_HANDLE)
                        ++failures;
                }
                else
                {
                    SharedPointer<FakeModule> in_use;
                    const GC_ERROR err = library.ReserveHandleForUse(handle, in_use);
                    if (err == GC_ERR_SUCCESS ? !in_use->Intact() : err != GC_ERR_INVALID_HANDLE)
                        ++failures;
                    // The repeated checks keep the reference in use for a while, giving the
                    // closers time to finish while the object must stay intact.
                    for (int i = 0; in_use && i < 100; ++i)
                        if (!in_use->Intact())
                            ++failures;
                }
                if (!round_end.ArriveAndWait())
                {
                    ++failures;
                    return;
                }
            }
        });

        for (int round = 0; round < ROUNDS; ++round)
        {
            target = H(OpenUnder(hsys, "target")); // the pool holds the only reference
            // The workers are still waiting at the start barrier here, and all have finished
            // closing once the end barrier opens, so the difference belongs to this round alone.
            const int closes_before = successful_closes;
            ASSERT_TRUE(round_start.ArriveAndWait());
            ASSERT_TRUE(round_end.ArriveAndWait());
            EXPECT_EQ(successful_closes - closes_before, 1) << "round " << round;
        }
    }

    EXPECT_EQ(failures, 0);
    // The log records closes of the objects themselves. A second close of one target would make it
    // longer than 50 even if only one caller had been told of success.
    EXPECT_EQ(log.Closed().size(), static_cast<size_t>(ROUNDS));
}

} // namespace
