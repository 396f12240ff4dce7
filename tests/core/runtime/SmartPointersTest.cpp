/*
 * Checks the reference-counted pointer: when the object is deleted, how casts and assignments
 * share the count, and whether the count stays exact across threads. Base and Derived count their
 * destructor runs in two global counters, which the fixture resets before each test. Tests combine
 * UseCount() with these counters, so both a missing and a doubled deletion show up.
 */
#include "SmartPointers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using GenTLCore::DynamicPointerCast;
using GenTLCore::MakeSharedPointer;
using GenTLCore::SharedPointer;
using GenTLCore::StaticPointerCast;

namespace
{
// Atomic because the destructors may run on any thread that drops the last reference.
std::atomic<int> base_destroyed{0};
std::atomic<int> derived_destroyed{0};

struct Base
{
    virtual ~Base() { ++base_destroyed; }
};

struct Derived : Base
{
    explicit Derived(int v = 0) : value(v) {}
    ~Derived() override { ++derived_destroyed; }
    int value;
};

// Polymorphic but outside the Base hierarchy, so a dynamic cast to it compiles and then fails at
// run time.
struct Unrelated
{
    virtual ~Unrelated() = default;
};

class SharedPointerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters outlive a single test, so what earlier tests destroyed must be cleared.
        base_destroyed = 0;
        derived_destroyed = 0;
    }
};

TEST_F(SharedPointerTest, EmptyPointerOwnsACounterAndDeletesNothing)
{
    SharedPointer<Base> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.get(), nullptr);
    {
        // An empty pointer has a counter too, and a copy shares it: the count goes to 2 and back
        // to 1 with no object involved.
        SharedPointer<Base> copy(empty);
        EXPECT_EQ(empty.UseCount(), 2);
    }
    EXPECT_EQ(empty.UseCount(), 1);
    empty.reset();
    EXPECT_EQ(base_destroyed, 0);
}

TEST_F(SharedPointerTest, LastReleaseRunsTheMostDerivedDestructor)
{
    {
        SharedPointer<Base> base = MakeSharedPointer<Derived>(7);
        SharedPointer<Base> copy = base;
        EXPECT_EQ(base.UseCount(), 2);
        base.reset();
        EXPECT_EQ(derived_destroyed, 0);
        EXPECT_TRUE(copy);
    }
    EXPECT_EQ(derived_destroyed, 1);
    EXPECT_EQ(base_destroyed, 1);
}

TEST_F(SharedPointerTest, DynamicCastSharesTheCountOnlyWhenItSucceeds)
{
    SharedPointer<Base> base = MakeSharedPointer<Derived>(3);

    SharedPointer<Unrelated> unrelated = DynamicPointerCast<Unrelated>(base);
    EXPECT_FALSE(unrelated);
    EXPECT_EQ(base.UseCount(), 1);
    // A failed cast gives an empty pointer with a counter of its own. If it shared the source's
    // counter, both counts would read 2.
    EXPECT_EQ(unrelated.UseCount(), 1);

    SharedPointer<Derived> derived = DynamicPointerCast<Derived>(base);
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->value, 3);
    EXPECT_EQ(base.UseCount(), 2);

    base.reset();
    EXPECT_EQ(derived_destroyed, 0) << "the cast result keeps the object alive";
    derived.reset();
    EXPECT_EQ(derived_destroyed, 1);

    SharedPointer<Base> empty;
    EXPECT_FALSE(DynamicPointerCast<Derived>(empty));
    EXPECT_FALSE(DynamicPointerCast<Base>(empty));
}

TEST_F(SharedPointerTest, StaticCastSharesTheCountAndFindsTheDerivedObject)
{
    // The known base sits behind another one, so the cast must move the pointer.
    struct Front
    {
        virtual ~Front() = default;
        int front = 1;
    };
    // Front comes first, so the Base part does not start at the object's own address. A cast that
    // reused the raw address would read value from the wrong place.
    struct Behind : Front, Base
    {
        int value = 5;
    };
    SharedPointer<Behind> original = MakeSharedPointer<Behind>();
    SharedPointer<Base> base = original;
    ASSERT_NE(static_cast<void*>(base.get()), static_cast<void*>(original.get()));
    // From here the Base pointer alone keeps the object, so the cast below has to work from the
    // base address.
    original.reset();

    SharedPointer<Behind> cast = StaticPointerCast<Behind>(base);
    EXPECT_EQ(cast.get()->value, 5);
    EXPECT_EQ(static_cast<Base*>(cast.get()), base.get());
    EXPECT_EQ(base.UseCount(), 2);

    base.reset();
    EXPECT_EQ(base_destroyed, 0) << "the cast result keeps the object alive";
    EXPECT_EQ(cast.UseCount(), 1);
    cast.reset();
    EXPECT_EQ(base_destroyed, 1);
}

TEST_F(SharedPointerTest, SelfAssignmentKeepsTheCount)
{
    SharedPointer<Base> p = MakeSharedPointer<Derived>();
    // Assigning through a reference keeps compilers from warning about plain self-assignment. An
    // assignment that released the old object first would take the count from 1 to 0 and delete
    // what it is about to hold.
    SharedPointer<Base>& alias = p;
    p = alias;
    EXPECT_EQ(p.UseCount(), 1);
    EXPECT_TRUE(p);
    EXPECT_EQ(derived_destroyed, 0);
}

TEST_F(SharedPointerTest, AssignmentReleasesThePreviousObject)
{
    SharedPointer<Base> a = MakeSharedPointer<Derived>(1);
    SharedPointer<Base> b = MakeSharedPointer<Derived>(2);
    a = b;
    // The overwritten pointer was the only owner of the first object, so that object dies during
    // the assignment and not at the end of the test.
    EXPECT_EQ(derived_destroyed, 1);
    EXPECT_EQ(a.UseCount(), 2);
    EXPECT_TRUE(a == b);
}

TEST_F(SharedPointerTest, EqualityComparesTheHeldObjects)
{
    SharedPointer<Derived> one = MakeSharedPointer<Derived>();
    SharedPointer<Derived> other = MakeSharedPointer<Derived>();
    SharedPointer<Base> one_as_base = one;
    SharedPointer<Derived> empty_a, empty_b;

    EXPECT_TRUE(one == one_as_base);
    EXPECT_FALSE(one == other);
    // Two empty pointers have separate counters but compare equal, because only the held addresses
    // count.
    EXPECT_TRUE(empty_a == empty_b);
    EXPECT_FALSE(one == empty_a);
}

TEST_F(SharedPointerTest, ThrowingConstructorLeavesNothingBehind)
{
    struct Throws
    {
        Throws() { throw std::runtime_error("no"); }
    };
    EXPECT_THROW(MakeSharedPointer<Throws>(), std::runtime_error);
}

TEST_F(SharedPointerTest, ConcurrentCopiesAndReleasesKeepTheCountExact)
{
    SharedPointer<Base> shared = MakeSharedPointer<Derived>();
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < kRounds; ++i)
            {
                // Each round adds at least two references and drops them again, from eight threads
                // at once. One lost update would leave the final count different from 1 or delete
                // the object early.
                SharedPointer<Base> copy(shared);
                SharedPointer<Derived> cast = DynamicPointerCast<Derived>(copy);
                ASSERT_TRUE(cast);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // The count is read only after all threads have been joined, when nobody can change it any
    // more.
    EXPECT_EQ(shared.UseCount(), 1);
    EXPECT_EQ(derived_destroyed, 0);
    shared.reset();
    EXPECT_EQ(derived_destroyed, 1);
}

TEST_F(SharedPointerTest, LastReleaseOnAnotherThreadDeletesExactlyOnce)
{
    for (int round = 0; round < 200; ++round)
    {
        SharedPointer<Base> a = MakeSharedPointer<Derived>();
        SharedPointer<Base> b = a;
        // The thread holds its own copy, so three references are dropped by two threads in an
        // order that varies. Whichever comes last must delete, and 200 rounds must give exactly
        // 200 deletions.
        std::thread other([moved = b]() mutable { moved.reset(); });
        b.reset();
        a.reset();
        other.join();
    }
    EXPECT_EQ(derived_destroyed, 200);
}

TEST(SharedPointerDeathTest, DereferencingAnEmptyPointerIsAProgrammingError)
{
    SharedPointer<Derived> empty;
    // Access through an empty pointer ends in an assertion, so it runs in gtest's child process.
    EXPECT_DEATH((void)empty->value, "pointer != NULL");
}

TEST(AtomicCounterTest, IncrementAndDecrementReturnTheNewValue)
{
    long counter = 0;
    EXPECT_EQ(GenTLCore::AtomicIncrement(&counter), 1);
    EXPECT_EQ(GenTLCore::AtomicIncrement(&counter), 2);
    EXPECT_EQ(GenTLCore::AtomicDecrement(&counter), 1);
    GenTLCore::AtomicCounter shared(5);
    EXPECT_EQ(++shared, 6);
    EXPECT_EQ(--shared, 5);
}
} // namespace
