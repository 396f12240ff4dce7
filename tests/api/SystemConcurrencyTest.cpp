// Consumer threads calling the System while another thread closes and reopens it (or the
// whole library). A call whose lookup raced the close either works or is refused; the
// closed System keeps nothing a late call put into it, and no event is entered below a
// module that has left the pool.

#include "Barrier.h"
#include "CloseRace.h"
#include "SystemTestSupport.h"
#include "Watchdog.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
using namespace SystemTest;

using TestSupport::UnexpectedCodes;

// Lets consumer threads call one System while another thread keeps closing and reopening it, or
// the whole library. Race takes these sizes, the consumers' step and the closer's step. The steps
// do not assert; they hand their codes to the shared record in unexpected, which is examined after
// the race. The two query tests finish in ExpectCleanState, and the event test checks for
// leftovers by registering again.
constexpr TestSupport::RaceSize kRace{8, 150, 500};

class SystemConcurrencyTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        // Query depends on both entries: it asks for index 1, opens eth0 by its MAC value and
        // opens eth1 by its ID.
        script.SetInterfaces({{"eth0", "00:0a"}, {"eth1", "00:0b"}});
    }

    // One System query, chosen by the iteration; the call may have raced a close.
    void Query(TL_HANDLE handle, int iteration, std::initializer_list<GC_ERROR> refused)
    {
        // Sorts a code in three steps: success passes, so does a refusal the running race
        // explains, and the rest must be in the call's own list or it is recorded. That keeps the
        // race's codes apart from those that are normal for a single call.
        auto check = [&](const char* call, GC_ERROR code, std::initializer_list<GC_ERROR> also) {
            if (code == GC_ERR_SUCCESS)
                return;
            for (const GC_ERROR r : refused)
            {
                if (code == r)
                    return;
            }
            unexpected.Check(call, code, also);
        };
        char text[256];
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        uint32_t number = 0;
        // Neighbouring iterations make different calls, so the close meets a mixture of them.
        // Iteration 12, for example, gives 12 % 7 = 5 and opens an interface.
        switch (iteration % 7)
        {
        case 0: check("TLGetInfo", api.TLGetInfo(handle, TL_INFO_ID, &type, text, &size), {}); break;
        case 1: check("TLGetNumInterfaces", api.TLGetNumInterfaces(handle, &number), {}); break;
        // A reopened System has nothing published until some thread updates it, so index 1 may be
        // missing without anything being wrong. The interface information in case 4 can miss eth0
        // for the same reason.
        case 2: check("TLGetInterfaceID", api.TLGetInterfaceID(handle, 1, text, &size), {GC_ERR_INVALID_INDEX}); break;
        case 3:
        {
            bool8_t changed = 0;
            check("TLUpdateInterfaceList", api.TLUpdateInterfaceList(handle, &changed, 0), {});
            break;
        }
        case 4:
            check("TLGetInterfaceInfo",
                  api.TLGetInterfaceInfo(handle, InterfaceID("eth0").c_str(), INTERFACE_INFO_ID, &type, text, &size),
                  {GC_ERR_INVALID_ID});
            break;
        case 5:
        {
            IF_HANDLE itf = GENTL_INVALID_HANDLE;
            // Seven is odd, so the iterations that arrive here alternate between odd and even: 5
            // opens eth0 by MAC, 12 opens eth1 by ID. Both lookups are raced.
            const char* id = iteration % 2 != 0 ? "#MAC#00:0a" : "LyrTL_ITF_eth1";
            const GC_ERROR code = api.TLOpenInterface(handle, id, &itf);
            // Another consumer may hold the same interface at this moment. What was opened is
            // closed at once, otherwise later iterations would find it in use for as long as the
            // System stays open.
            check("TLOpenInterface", code, {GC_ERR_RESOURCE_IN_USE});
            if (code == GC_ERR_SUCCESS)
                check("IFClose", api.IFClose(itf), {});
            break;
        }
        case 6:
        {
            const uint32_t any = 1;
            size_t length = sizeof any;
            check("GCWritePort", api.GCWritePort(handle, 0x10000000, &any, &length), {});
            // The length is passed by pointer and may have been changed by the write, so it is set
            // again for the read.
            length = sizeof number;
            check("GCReadPort", api.GCReadPort(handle, 0x10000004, &number, &length), {});
            break;
        }
        }
    }

    // After the race: the System closes cleanly, keeps nothing, and starts empty again.
    void ExpectCleanState()
    {
        // Comparing the whole set makes a failure print what was recorded.
        EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
        // The steps are ordered from the inside out: closing the System must release its
        // interfaces, the reopened one must publish nothing, and closing the library must release
        // the System object itself.
        ASSERT_EQ(api.TLClose(system), GC_ERR_SUCCESS);
        EXPECT_EQ(script.interfaces_alive, 0) << "a closed System holds no interfaces";
        ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
        EXPECT_EQ(Published(), std::vector<std::string>{});
        ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
        EXPECT_EQ(script.systems_alive, 0);
    }

    UnexpectedCodes unexpected;
};

TEST_F(SystemConcurrencyTest, QueriesRacingTLCloseAndTLOpenAnswerOrAreRefused)
{
    TestSupport::Watchdog watchdog(std::chrono::seconds(120));
    TestSupport::Race(
        kRace, [&](int, int i) { Query(system, i, {GC_ERR_INVALID_HANDLE}); },
        [&] {
            unexpected.Check("TLClose", api.TLClose(system), {GC_ERR_SUCCESS});
            // Kept in a local variable because the consumers read system without synchronisation
            // while this runs. That works only if the reopened System has the old handle, so a
            // different one is recorded as an error.
            TL_HANDLE reopened = GENTL_INVALID_HANDLE;
            unexpected.Check("TLOpen", api.TLOpen(&reopened), {GC_ERR_SUCCESS});
            if (reopened != system)
                unexpected.Check("TLOpen gave another handle", GC_ERR_ERROR, {});
        });
    ExpectCleanState();
}

TEST_F(SystemConcurrencyTest, QueriesRacingCloseLibAndInitLibAnswerOrAreRefused)
{
    TestSupport::Watchdog watchdog(std::chrono::seconds(120));
    // A racing call may still hold the old System while the next one is created.
    std::atomic<TL_HANDLE> current{system};
    TestSupport::Race(
        kRace,
        [&](int, int i) {
            // Here the library itself may be down when the call arrives, so GC_ERR_NOT_INITIALIZED
            // is a valid refusal too.
            Query(current.load(), i, {GC_ERR_INVALID_HANDLE, GC_ERR_NOT_INITIALIZED});
        },
        [&] {
            unexpected.Check("GCCloseLib", api.GCCloseLib(), {GC_ERR_SUCCESS});
            unexpected.Check("GCInitLib", api.GCInitLib(), {GC_ERR_SUCCESS});
            TL_HANDLE reopened = GENTL_INVALID_HANDLE;
            unexpected.Check("TLOpen", api.TLOpen(&reopened), {GC_ERR_SUCCESS});
            // Stored after the open has finished. Until then the consumers go on with the old
            // handle and are refused.
            current = reopened;
        });
    // ExpectCleanState closes the fixture's system, so it needs the handle of the last round.
    system = current.load();
    ExpectCleanState();
}

TEST_F(SystemConcurrencyTest, EventRegistrationRacingTLCloseEntersNothingBelowTheClosedSystem)
{
    TestSupport::Watchdog watchdog(std::chrono::seconds(120));
    TestSupport::Race(
        kRace,
        [&](int t, int) {
            // Threads of equal parity compete for the same event type, so a registration may find
            // the type already in use.
            const EVENT_TYPE type = t % 2 == 0 ? EVENT_ERROR : EVENT_MODULE;
            EVENT_HANDLE event = GENTL_INVALID_HANDLE;
            unexpected.Check("GCRegisterEvent", api.GCRegisterEvent(system, type, &event),
                             {GC_ERR_SUCCESS, GC_ERR_RESOURCE_IN_USE, GC_ERR_INVALID_HANDLE});
            // Called whether or not the registration worked. It can remove another thread's
            // registration, or find that one already gone, which gives GC_ERR_NOT_INITIALIZED.
            unexpected.Check("GCUnregisterEvent", api.GCUnregisterEvent(system, type),
                             {GC_ERR_SUCCESS, GC_ERR_NOT_INITIALIZED, GC_ERR_INVALID_HANDLE});
        },
        [&] {
            unexpected.Check("TLClose", api.TLClose(system), {GC_ERR_SUCCESS});
            TL_HANDLE reopened = GENTL_INVALID_HANDLE;
            unexpected.Check("TLOpen", api.TLOpen(&reopened), {GC_ERR_SUCCESS});
        });
    EXPECT_EQ(unexpected.Seen(), std::set<std::string>{});
    ASSERT_EQ(api.TLClose(system), GC_ERR_SUCCESS);
    ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
    // A registration that had survived the close would answer GC_ERR_RESOURCE_IN_USE here, so
    // success for both types shows that the reopened System starts without any.
    for (const EVENT_TYPE type : {EVENT_ERROR, EVENT_MODULE})
    {
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.GCRegisterEvent(system, type, &event), GC_ERR_SUCCESS) << "no registration was left behind";
    }
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
}

} // namespace
