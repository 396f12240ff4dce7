// Resolving consumer handles through the pool: the class check, handles the pool does not
// know, the parents recorded at open, and the library information the System answers.

#include "AllocationFailure.h"
#include "GenTLModule.h"
#include "GenTLPort.h"
#include "HandlePoolTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PoolTest;
using namespace GenTL;

namespace
{

// The class asked for is a template argument, so each row stores its own instantiation of LookUpAs
// and a single loop can run them all. A wrong class and an unknown handle give the same code,
// GC_ERR_INVALID_HANDLE; only the stored text tells them apart.
TEST_F(HandlePoolTest, LookupGivesTheObjectAsTheRequestedClassOrRefuses)
{
    const GENTL_HANDLE hsys = OpenSystem();
    SharedPointer<FakeModule> device = OpenUnder(hsys, "device");
    SharedPointer<FakeRemote> remote = OpenUnder<FakeRemote>(H(device), "remote");
    SharedPointer<FakeModule> closed = OpenUnder(hsys, "closed");
    // The local reference keeps the object alive after the close, so the row for the closed handle
    // uses the address of a live object and no later object can be given that address.
    ASSERT_EQ(library.CloseConsumerHandle<GenTLHandle>(H(closed)), GC_ERR_SUCCESS);
    // Make constructs and post-constructs but does not open, so this is a live object the pool was
    // never told about.
    SharedPointer<FakeModule> stranger = Make<FakeModule>("stranger");

    const char* const wrong_class = "Requested handle is of unexpected type";
    const char* const unknown = "Requested handle not found in the pool";
    struct Case
    {
        const char* what;
        GENTL_HANDLE handle;
        Lookup (*look_up)(GenTLLibrary&, GENTL_HANDLE);
        GC_ERROR code;
        const char* text;
    };
    const Case cases[] = {
        {"System as the System", hsys, &LookUpAs<GenTLSystem>, GC_ERR_SUCCESS, nullptr},
        {"System as any handle", hsys, &LookUpAs<GenTLHandle>, GC_ERR_SUCCESS, nullptr},
        {"module as its own class", H(device), &LookUpAs<FakeModule>, GC_ERR_SUCCESS, nullptr},
        {"remote as its own class", H(remote), &LookUpAs<FakeRemote>, GC_ERR_SUCCESS, nullptr},
        {"remote as its base class", H(remote), &LookUpAs<FakeModule>, GC_ERR_SUCCESS, nullptr},
        {"module as a derived class", H(device), &LookUpAs<FakeRemote>, GC_ERR_INVALID_HANDLE, wrong_class},
        {"module as the System", H(device), &LookUpAs<GenTLSystem>, GC_ERR_INVALID_HANDLE, wrong_class},
        {"System as a module", hsys, &LookUpAs<FakeModule>, GC_ERR_INVALID_HANDLE, wrong_class},
        {"null handle", nullptr, &LookUpAs<GenTLHandle>, GC_ERR_INVALID_HANDLE, unknown},
        {"object never opened", H(stranger), &LookUpAs<FakeModule>, GC_ERR_INVALID_HANDLE, unknown},
        {"closed handle", H(closed), &LookUpAs<FakeModule>, GC_ERR_INVALID_HANDLE, unknown},
    };
    for (const Case& c : cases)
    {
        // A known text is stored before each lookup: a success must leave it in place, and a
        // failure cannot pass on the error left by the row before.
        SetTLErrorInfo(GC_ERR_SUCCESS, "before");
        const Lookup result = c.look_up(library, c.handle);
        EXPECT_EQ(result.code, c.code) << c.what;
        if (c.code == GC_ERR_SUCCESS)
        {
            // LookUpAs converts the result back to GenTLHandle before forming the handle, so it
            // compares equal to the one passed in whichever class was asked for.
            EXPECT_EQ(result.found, c.handle) << c.what;
            EXPECT_EQ(LastError().text, "before") << c.what << ": success stores nothing";
        }
        else
        {
            EXPECT_EQ(result.found, nullptr) << c.what;
            EXPECT_EQ(LastError().code, c.code) << c.what;
            // The success rows carry a null text, so it may be used in this branch only.
            EXPECT_EQ(LastError().text, c.text) << c.what;
        }
    }
}

// The pool is a hash table that closes its gaps on every removal: among thousands of
// handles opened and closed out of order, each open one must still be found as itself
// and each closed one not at all, also after new handles took the freed places.
TEST_F(HandlePoolTest, AmongThousandsOpenedAndClosedOutOfOrderEachOpenHandleIsFound)
{
    const GENTL_HANDLE hsys = OpenSystem();
    constexpr size_t count = 3000;
    // Holds a reference to every module, closed ones included. Were a closed module destroyed, a
    // late one could get its address, and the closed handle would then rightly be found.
    std::vector<SharedPointer<FakeModule>> modules;
    // Runs parallel to modules: open[i] tells whether the handle of modules[i] must still be
    // found.
    std::vector<bool> open;
    for (size_t i = 0; i < count; ++i)
    {
        modules.push_back(OpenUnder(hsys, "module" + std::to_string(i)));
        open.push_back(true);
    }
    // 1237 and 3000 have no common divisor: every index comes once, far from its neighbours.
    for (size_t step = 0, i = 0; step < count; ++step, i = (i + 1237) % count)
    {
        // The walk visits 0, 1237, 2474, 711 and so on; 1237 and 2474 are closed, 0 and 711 stay.
        // In all 2000 modules are closed and 1000 stay open among the gaps.
        if (i % 3 != 0)
        {
            ASSERT_EQ(library.CloseConsumerHandle<FakeModule>(H(modules[i])), GC_ERR_SUCCESS) << i;
            open[i] = false;
        }
    }
    // Adds 1500 modules, fewer than were closed, which leaves 2500 open handles among the 4500
    // looked up below.
    for (size_t i = 0; i < count / 2; ++i)
    {
        modules.push_back(OpenUnder(hsys, "late" + std::to_string(i)));
        open.push_back(true);
    }

    // Mismatches are counted and checked once, so a broken table gives one failure with a number
    // instead of thousands of messages.
    size_t wrong = 0;
    for (size_t i = 0; i < modules.size(); ++i)
    {
        const Lookup found = LookUpAs<FakeModule>(library, H(modules[i]));
        // An open handle must resolve to itself: a lookup that succeeds but gives a neighbour's
        // object counts as wrong too.
        const bool right = open[i] ? found.code == GC_ERR_SUCCESS && found.found == H(modules[i])
                                   : found.code == GC_ERR_INVALID_HANDLE && found.found == nullptr;
        if (!right)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    // The System was entered before all the modules, so its entry has to survive every removal as
    // well.
    EXPECT_EQ(LookUpAs<GenTLSystem>(library, hsys).found, hsys);
}

// Every consumer call looks its handle up, and a node map polls registers all the time:
// neither may cost an allocation once the handle is found.
TEST_F(HandlePoolTest, AFoundHandleAndANumberRegisterReadAllocateNothing)
{
#ifdef CORE_TEST_ALLOCATION_FAILURE_UNAVAILABLE
    GTEST_SKIP() << "operator new belongs to the ThreadSanitizer runtime";
#endif
    const GENTL_HANDLE hsys = OpenSystem();
    SharedPointer<FakeModule> module = OpenUnder(hsys, "module");
    constexpr uint64_t read_zero_register = 0x0F000000;
    // Starts at 1 so that the 0 expected at the end can only come from the read.
    uint32_t value = 1;
    size_t size = sizeof value;
    GC_ERROR codes[6] = {};
    // Starts as a failure: if the lookup as a port gives nothing, the read is skipped and the
    // check on this code fails.
    GC_ERROR read = GC_ERR_ERROR;
    {
        // Only the lookups and the read stand in this scope. Their codes are kept and checked
        // after it, because a gtest expectation that fails allocates for its message.
        CoreTest::OutOfMemory no_memory;
        const SharedPointer<GenTLSystem> as_system = library.ReserveHandleForUse<GenTLSystem>(hsys, codes[0]);
        const SharedPointer<GenTLModule> as_module = library.ReserveHandleForUse<GenTLModule>(hsys, codes[1]);
        const SharedPointer<GenTLHandle> as_handle = library.ReserveHandleForUse<GenTLHandle>(hsys, codes[2]);
        // FakeModule is the object's exact class, while the other lookups go through a base class,
        // so both ways of matching are covered.
        const SharedPointer<FakeModule> as_own_class = library.ReserveHandleForUse<FakeModule>(H(module), codes[3]);
        const SharedPointer<GenTLHandle> other = library.ReserveHandleForUse<GenTLHandle>(H(module), codes[4]);
        const SharedPointer<GenTLPort> as_port = library.ReserveHandleForUse<GenTLPort>(hsys, codes[5]);
        if (as_port)
            read = as_port->ReadPort(read_zero_register, &value, &size);
    }
    for (GC_ERROR code : codes)
        EXPECT_EQ(code, GC_ERR_SUCCESS);
    EXPECT_EQ(read, GC_ERR_SUCCESS);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(size, sizeof value);
}

TEST_F(HandlePoolTest, AReferenceFromALookupKeepsTheObjectAliveAfterItsHandleIsClosed)
{
    const GENTL_HANDLE hsys = OpenSystem();
    // Only the bare handle leaves the block below. The reference returned by OpenUnder ends with
    // it, so the pool's reference is the one that keeps the module alive.
    GENTL_HANDLE handle = nullptr;
    {
        SharedPointer<FakeModule> opened = OpenUnder(hsys, "module");
        handle = H(opened);
    }
    // The counter is static and shared by all tests of the process, so only its change from here
    // on means anything.
    const int destroyed_before = FakeModule::destroyed;
    SharedPointer<FakeModule> in_use;
    // The class comes from the type of in_use, which must be empty: a lookup into a reference
    // already set ends the process.
    ASSERT_EQ(library.ReserveHandleForUse(handle, in_use), GC_ERR_SUCCESS);

    ASSERT_EQ(library.CloseConsumerHandle<FakeModule>(handle), GC_ERR_SUCCESS);
    EXPECT_EQ(FakeModule::destroyed, destroyed_before) << "still referenced by the caller";
    EXPECT_TRUE(in_use->Intact());
    EXPECT_FALSE(in_use->IsOpen());
    EXPECT_EQ(in_use.UseCount(), 1) << "the pool let go of its reference";

    // Drops the last reference, so the destructor has run by the time the counter is read.
    in_use.reset();
    EXPECT_EQ(FakeModule::destroyed, destroyed_before + 1);
}

TEST_F(HandlePoolTest, GetParentAnswersTheRecordedParentWhateverTheClass)
{
    const GENTL_HANDLE hsys = OpenSystem();
    // Builds a chain System, iface, device with two children under the device, so a parent one
    // level too high or too low would show up as a different handle.
    SharedPointer<FakeModule> iface = OpenUnder(hsys, "iface");
    SharedPointer<FakeModule> device = OpenUnder(H(iface), "device");
    SharedPointer<FakeRemote> remote = OpenUnder<FakeRemote>(H(device), "remote");
    SharedPointer<FakeModule> stream = OpenUnder(H(device), "stream");
    SharedPointer<FakeModule> closed = OpenUnder(H(iface), "closed");
    ASSERT_EQ(library.CloseConsumerHandle<FakeModule>(H(closed)), GC_ERR_SUCCESS);

    struct Case
    {
        const char* what;
        GENTL_HANDLE handle;
        GC_ERROR code;
        GENTL_HANDLE parent;
    };
    const Case cases[] = {
        {"interface", H(iface), GC_ERR_SUCCESS, hsys},
        {"device", H(device), GC_ERR_SUCCESS, H(iface)},
        {"remote device", H(remote), GC_ERR_SUCCESS, H(device)},
        {"data stream", H(stream), GC_ERR_SUCCESS, H(device)},
        {"System, which has no parent", hsys, GC_ERR_INVALID_HANDLE, nullptr},
        {"null handle", nullptr, GC_ERR_INVALID_HANDLE, nullptr},
        {"closed handle", H(closed), GC_ERR_INVALID_HANDLE, nullptr},
    };
    int sentinel = 0;
    for (const Case& c : cases)
    {
        // Set anew for every row. The address of a local is neither null nor the handle of an
        // object, so it shows that a refusal wrote nothing, not even null.
        void* parent = &sentinel;
        EXPECT_EQ(library.GetParentHandle(c.handle, &parent), c.code) << c.what;
        if (c.code == GC_ERR_SUCCESS)
        {
            EXPECT_EQ(parent, c.parent) << c.what;
        }
        else
        {
            EXPECT_EQ(parent, &sentinel) << c.what << ": nothing written";
            // The System is open in the pool, yet with no parent recorded it gets the same code
            // and text as a null or closed handle.
            EXPECT_EQ(LastError().text, "GetParent: requested handle not found in the pool") << c.what;
        }
    }

    // The handle is a valid one here, so the refusal can only come from the missing output
    // pointer.
    EXPECT_EQ(library.GetParentHandle(H(device), nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(LastError().text, "GetParent: invalid parent handle pointer");
}

TEST_F(HandlePoolTest, LibInfoIsTheSystemsAnswerWithTheArgumentsUnchangedEvenBeforeTLOpen)
{
    // A failure code is chosen so that an answer replaced by a plain success on the way would be
    // noticed.
    system->info_result = GC_ERR_BUFFER_TOO_SMALL;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    char buffer[4];
    size_t size = sizeof buffer;

    EXPECT_EQ(library.GetLibInfo(TL_INFO_CUSTOM_ID, &type, buffer, &size), GC_ERR_BUFFER_TOO_SMALL);
    // Each Initialize creates a new FakeSystem, so the count starts at zero and 1 means exactly
    // one call.
    EXPECT_EQ(system->info_call.count, 1);
    EXPECT_EQ(system->info_call.cmd, TL_INFO_CUSTOM_ID);
    // The pointers themselves are compared, not what they point to: a copy made on the way would
    // fail here even with equal contents.
    EXPECT_EQ(system->info_call.type, &type);
    EXPECT_EQ(system->info_call.buffer, buffer);
    EXPECT_EQ(system->info_call.size, &size);
}

} // namespace
