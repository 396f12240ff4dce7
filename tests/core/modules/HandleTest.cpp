/*
 * Checks the life cycle of GenTLHandle: construction in two steps, opening and closing, dying and
 * being revived. The hooks of ProbeHandle log their names in calls, and those for open and close
 * return results that a test can set, so a test sees both which hooks ran and how the base class
 * treats their answers. PostConstruct has to come first on an object, and the death tests pin what
 * happens when it is left out or repeated.
 */
#include "GenTLHandle.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace GenTLCore;

namespace
{
class ProbeHandle : public GenTLHandle
{
public:
    ~ProbeHandle() override = default;
    std::string GetID() const override { return "probe"; }

    GC_ERROR open_result = GenTL::GC_ERR_SUCCESS;
    GC_ERROR close_result = GenTL::GC_ERR_SUCCESS;
    std::vector<std::string> calls;

protected:
    GC_ERROR DoOpen() override
    {
        calls.push_back("open");
        return open_result;
    }
    GC_ERROR DoClose() override
    {
        calls.push_back("close");
        // Hooks run under the object's lock and may call its locked operations again.
        calls.push_back(IsOpen() ? "still open" : "closed");
        return close_result;
    }
    void DoMarkDead() override { calls.push_back("dead"); }
    void DoPostConstruct() override { calls.push_back("post"); }
};

// The two operators below let EXPECT_EQ compare both states at once and print them when they
// differ.
struct Flags
{
    bool open;
    bool dead;
};

Flags Of(const GenTLHandle& h)
{
    return {h.IsOpen(), h.IsDead()};
}

bool operator==(const Flags& a, const Flags& b)
{
    return a.open == b.open && a.dead == b.dead;
}

std::ostream& operator<<(std::ostream& out, const Flags& f)
{
    return out << "{open " << f.open << ", dead " << f.dead << "}";
}

enum Step
{
    OPEN,
    CLOSE,
    MARK_DEAD,
    REINCARNATE
};

TEST(HandleLifeTest, FlagTransitions)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        Flags expected;
    };
    // Each row starts from a fresh object that is closed and live. In the fourth row Open gives
    // {true, false}, MarkDead {true, true}, Reincarnate changes no flag yet, and Close then clears
    // both to {false, false}.
    const Case cases[] = {
        {"open then close", {OPEN, CLOSE}, {false, false}},
        {"dead while closed, revived at once", {MARK_DEAD, REINCARNATE}, {false, false}},
        {"dead while open stays dead until closed", {OPEN, MARK_DEAD, REINCARNATE}, {true, true}},
        {"pending revival completes at close", {OPEN, MARK_DEAD, REINCARNATE, CLOSE}, {false, false}},
        {"pending revival survives a second death", {OPEN, MARK_DEAD, REINCARNATE, MARK_DEAD, CLOSE}, {false, false}},
        {"dead and closed without revival stays dead", {OPEN, MARK_DEAD, CLOSE}, {false, true}},
        {"a dead object can still be opened", {MARK_DEAD, OPEN}, {true, true}},
        {"reincarnating a live object changes nothing", {OPEN, REINCARNATE}, {true, false}},
    };
    for (const Case& c : cases)
    {
        ProbeHandle h;
        h.PostConstruct();
        for (Step step : c.steps)
        {
            switch (step)
            {
            case OPEN: EXPECT_EQ(h.Open(), GenTL::GC_ERR_SUCCESS); break;
            case CLOSE: EXPECT_EQ(h.Close(), GenTL::GC_ERR_SUCCESS); break;
            case MARK_DEAD: h.MarkDead(); break;
            case REINCARNATE: h.Reincarnate(); break;
            }
        }
        EXPECT_EQ(Of(h), c.expected) << c.name;
    }
}

TEST(HandleLifeTest, AFailingOpenLeavesTheObjectClosedAndItsDeathAlone)
{
    ProbeHandle h;
    h.PostConstruct();
    // Dying first shows that a failed Open neither opens the object nor revives it.
    h.MarkDead();
    h.open_result = GenTL::GC_ERR_IO;
    EXPECT_EQ(h.Open(), GenTL::GC_ERR_IO);
    EXPECT_EQ(Of(h), (Flags{false, true}));
}

TEST(HandleLifeTest, AFailingCloseStillClosesAndStillRevives)
{
    ProbeHandle h;
    h.PostConstruct();
    ASSERT_EQ(h.Open(), GenTL::GC_ERR_SUCCESS);
    h.MarkDead();
    h.Reincarnate();
    // The hook's error reaches the caller, but the object still ends up closed and the revival
    // requested before is carried out.
    h.close_result = GenTL::GC_ERR_BUSY;
    EXPECT_EQ(h.Close(), GenTL::GC_ERR_BUSY);
    EXPECT_EQ(Of(h), (Flags{false, false}));
    EXPECT_EQ(h.calls, (std::vector<std::string>{"post", "open", "dead", "close", "closed"}))
        << "the object is marked closed before its close hook runs";
}

TEST(HandleLifeTest, MarkDeadRunsItsHookEveryTime)
{
    ProbeHandle h;
    h.PostConstruct();
    h.MarkDead();
    // The second call finds the object already dead and the hook still runs, so a DoMarkDead
    // override must cope with repeated calls.
    h.MarkDead();
    EXPECT_EQ(h.calls, (std::vector<std::string>{"post", "dead", "dead"}));
    EXPECT_EQ(h.GetSimpleID(), h.GetID());
}

TEST(HandleLifeTest, AnObjectWhosePostConstructionThrowsCanStillBeReleased)
{
    struct ThrowingPost : ProbeHandle
    {
        void DoPostConstruct() override { throw std::bad_alloc(); }
    };
    auto h = MakeSharedPointer<ThrowingPost>();
    // The throw leaves post-construction unfinished, yet the release below has to get past the
    // destructor's check, which does end the process for an object that never had PostConstruct
    // called.
    EXPECT_THROW(h->PostConstruct(), std::bad_alloc);
    h.reset(); // must not end the process
}

TEST(HandleDeathTest, LifeCycleMisuseIsAProgrammingError)
{
    EXPECT_DEATH(
        {
            ProbeHandle h;
            h.Open();
        },
        "fully_constructed");
    // The leading ! in the expected text tells this check from the ones that need construction to
    // be done.
    EXPECT_DEATH(
        {
            ProbeHandle h;
            h.PostConstruct();
            h.PostConstruct();
        },
        "!fully_constructed");
    EXPECT_DEATH({ ProbeHandle h; }, "fully_constructed");
}

TEST(HandleValueTest, TheHandleIsTheObjectsAddress)
{
    auto h = MakeSharedPointer<ProbeHandle>();
    h->PostConstruct();
    // PointerToHandle gets a base pointer here; the handle must still equal the address of the
    // derived object.
    SharedPointer<GenTLHandle> base = h;
    EXPECT_EQ(PointerToHandle(base), static_cast<void*>(h.get()));
    EXPECT_EQ(HandleToRawPointer(PointerToHandle(base)), static_cast<void*>(h.get()));
}
} // namespace
