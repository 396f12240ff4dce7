// TLOpen, TLClose and the get-parent calls from the consumer's side, and what GCCloseLib
// does to the handles a consumer still holds.

#include "GenTLApi.h"
#include "TestProducerScript.h"

#include <gtest/gtest.h>

#include <functional>

using namespace GenTL;
using TestSupport::GetLastError;
using TestSupport::ProducerModule;

namespace
{
// Initialises the library around each test but leaves the System closed, because opening it is
// what these tests are about. Each test that needs it calls Open itself.
class SystemHandleTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS); }
    // The result is ignored. The test that closes the library itself initialises it again before
    // it ends, so this close has something to match.
    void TearDown() override { api.GCCloseLib(); }

    TL_HANDLE Open()
    {
        TL_HANDLE handle = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.TLOpen(&handle), GC_ERR_SUCCESS);
        EXPECT_NE(handle, nullptr);
        return handle;
    }

    // Must stay declared before api, which is bound to a part of it when the fixture is
    // constructed.
    ProducerModule module;
    const GenTLTools::GenTLApi& api = module.Api();
};

TEST_F(SystemHandleTest, TheSystemOpensOnceAndReopensWithTheSameHandleAfterTLClose)
{
    const TL_HANDLE first = Open();
    int sentinel = 0;
    // A real address that is not null, so a failed call that writes null to its output would be
    // noticed as well.
    TL_HANDLE second = &sentinel;
    EXPECT_EQ(api.TLOpen(&second), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(GetLastError(api).text, "Open/Register: requested object is already in use");
    EXPECT_EQ(second, &sentinel) << "nothing written";

    ASSERT_EQ(api.TLClose(first), GC_ERR_SUCCESS);
    EXPECT_EQ(api.TLClose(first), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(GetLastError(api).text, "Close/Unregister: requested handle not found in the pool");
    EXPECT_EQ(Open(), first) << "the same System object is opened again";
}

TEST_F(SystemHandleTest, TLOpenAndTLCloseRefuseBadArguments)
{
    EXPECT_EQ(api.TLOpen(nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(GetLastError(api).text, "Open/Register: invalid output handle pointer.");
    int not_a_handle = 0;
    // One null handle and one valid address that was never handed out. Both must fail the lookup
    // in the pool with the same text.
    for (TL_HANDLE bad : {static_cast<TL_HANDLE>(GENTL_INVALID_HANDLE), static_cast<TL_HANDLE>(&not_a_handle)})
    {
        EXPECT_EQ(api.TLClose(bad), GC_ERR_INVALID_HANDLE);
        EXPECT_EQ(GetLastError(api).text, "Close/Unregister: requested handle not found in the pool");
    }
}

TEST_F(SystemHandleTest, GetParentCallsRefuseTheSystemAndBadArguments)
{
    const TL_HANDLE system = Open();
    using GetParent = std::function<GC_ERROR(void*, void**)>;
    // The three calls have the same shape once handles are plain void pointers, so one loop can
    // check them. The name goes into the failure messages.
    const std::pair<const char*, GetParent> calls[] = {
        {"IFGetParentTL", [this](void* h, void** out) { return api.IFGetParentTL(h, out); }},
        {"DevGetParentIF", [this](void* h, void** out) { return api.DevGetParentIF(h, out); }},
        {"DSGetParentDev", [this](void* h, void** out) { return api.DSGetParentDev(h, out); }},
    };
    for (const auto& [name, call] : calls)
    {
        int sentinel = 0;
        void* parent = &sentinel;
        // The System is open and its handle valid, yet it is not a module these calls can ask for
        // a parent, so it is answered like the null handle.
        for (void* handle : {system, static_cast<void*>(GENTL_INVALID_HANDLE)})
        {
            EXPECT_EQ(call(handle, &parent), GC_ERR_INVALID_HANDLE) << name;
            EXPECT_EQ(GetLastError(api).text, "GetParent: requested handle not found in the pool") << name;
        }
        EXPECT_EQ(parent, &sentinel) << name;
        // Two arguments are bad here, as the System is refused as a handle too.
        // GC_ERR_INVALID_PARAMETER shows that the output pointer is checked first.
        EXPECT_EQ(call(system, nullptr), GC_ERR_INVALID_PARAMETER) << name;
        EXPECT_EQ(GetLastError(api).text, "GetParent: invalid parent handle pointer") << name;
    }
}

TEST_F(SystemHandleTest, AfterCloseLibAnOldHandleIsUninitialisedUntilInitLibThenUnknown)
{
    const TL_HANDLE old = Open();
    ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);

    // GCGetLastError itself answers "not initialised" now, so only the codes can be seen.
    void* parent = nullptr;
    // The library state is checked before the handle, which explains why this is not
    // GC_ERR_INVALID_HANDLE yet.
    EXPECT_EQ(api.TLClose(old), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(api.IFGetParentTL(old, &parent), GC_ERR_NOT_INITIALIZED);
    TL_HANDLE handle = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.TLOpen(&handle), GC_ERR_NOT_INITIALIZED);

    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    // Nothing has been opened since GCInitLib, so the old value has to be unknown even if the new
    // System should live at the same address.
    EXPECT_EQ(api.TLClose(old), GC_ERR_INVALID_HANDLE) << "the new System's handle is not open";
    EXPECT_EQ(api.IFGetParentTL(old, &parent), GC_ERR_INVALID_HANDLE);
}

} // namespace
