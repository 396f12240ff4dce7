// GCInitLib without a System, and the programming errors the library object refuses to
// continue after.

#include "HandlePoolTestSupport.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

using namespace PoolTest;
using namespace GenTL;

namespace
{

TEST(LibraryInitTest, WithoutASystemInitLibFailsOutOfMemoryAndStaysUninitialised)
{
    FakeLibrary& library = FakeLibrary::Instance();
    // An empty result and a bad_alloc from CreateSystem must end in the same code and text.
    for (const FakeLibrary::SystemFactory factory :
         {FakeLibrary::SystemFactory::ReturnEmpty, FakeLibrary::SystemFactory::ThrowBadAlloc})
    {
        library.factory = factory;
        // Leaves an older error behind, so that the checks on LastError below cannot be met by
        // something stored before Initialize.
        RetErrMsg(GC_ERR_IO, "Earlier: failure");
        // The library object is shared by the whole process and its counter is never reset, so the
        // test compares against the value before the call.
        const int uninit_calls = library.uninit_calls;

        EXPECT_EQ(library.Initialize(), GC_ERR_OUT_OF_MEMORY);
        EXPECT_FALSE(library.IsInitialized());
        EXPECT_EQ(library.uninit_calls, uninit_calls + 1) << "the producer cleans up again";
        EXPECT_EQ(LastError().code, GC_ERR_OUT_OF_MEMORY) << "the failure is recorded after the init's reset";
        EXPECT_EQ(LastError().text, "InitLib: out of memory, the System module could not be created");
    }
    // The factory setting outlives the test along with the library, so it is put back; the
    // successful round that follows also shows that the failures left the library usable.
    library.factory = FakeLibrary::SystemFactory::Create;
    ASSERT_EQ(library.Initialize(), GC_ERR_SUCCESS);
    EXPECT_EQ(library.Uninitialize(), GC_ERR_SUCCESS);
    // FakeLibrary keeps a reference of its own to the System, which Uninitialize does not drop.
    library.last_system.reset();
}

TEST(LibraryInitTest, AnyOtherFailureOfTheSystemUndoesTheWholeInitialisation)
{
    FakeLibrary& library = FakeLibrary::Instance();
    // The first factory throws before there is a System; the second returns one whose
    // DoPostConstruct throws, so an object already made has to be given up as well.
    for (const FakeLibrary::SystemFactory factory :
         {FakeLibrary::SystemFactory::ThrowRuntimeError, FakeLibrary::SystemFactory::PostConstructThrowsRuntimeError})
    {
        library.factory = factory;
        const int uninit_calls = library.uninit_calls;
        // Unlike bad_alloc, which becomes a code inside Initialize, a runtime_error has to reach
        // the caller, and the clean-up must have happened by then.
        EXPECT_THROW(library.Initialize(), std::runtime_error) << "the export turns it into a code";
        EXPECT_FALSE(library.IsInitialized());
        EXPECT_EQ(library.uninit_calls, uninit_calls + 1) << "the producer cleans up again";
    }
    // Nothing of the failed attempts is left: the next one succeeds (no assertion on a
    // System left behind).
    library.factory = FakeLibrary::SystemFactory::Create;
    ASSERT_EQ(library.Initialize(), GC_ERR_SUCCESS);
    EXPECT_EQ(library.Uninitialize(), GC_ERR_SUCCESS);
    library.last_system.reset();
}

// TLOpen asks for the System, then enters it, and another thread may close and initialise
// the library in between: the System of the closed library must not be entered into the
// new one's pool, where no close would ever find it.
TEST(LibraryInitTest, ASystemOfAClosedLibraryIsNotEnteredAfterTheNextInitialisation)
{
    FakeLibrary& library = FakeLibrary::Instance();
    ASSERT_EQ(library.Initialize(), GC_ERR_SUCCESS);
    // This reference keeps the first System alive through Uninitialize, as a thread halfway
    // through TLOpen would.
    SharedPointer<GenTLSystem> stale;
    ASSERT_EQ(library.GetSystemToOpen(stale), GC_ERR_SUCCESS);
    ASSERT_EQ(library.Uninitialize(), GC_ERR_SUCCESS);
    // Creates a second System, so the library is initialised again and only the identity of the
    // stale one can give it away.
    ASSERT_EQ(library.Initialize(), GC_ERR_SUCCESS);

    // The variable's own address serves as a value that no object's handle can have, so an
    // unwanted write, even of null, is seen.
    void* handle = &handle;
    EXPECT_EQ(library.OpenConsumerHandle(stale, nullptr, &handle), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(handle, &handle) << "no handle written";
    EXPECT_EQ(LastError().text, "Open/Register: the library was closed while the System was being opened.");
    EXPECT_FALSE(stale->IsOpen());

    SharedPointer<GenTLSystem> current;
    // Shows that the refusal did no harm: the new library's own System still opens, and into the
    // same handle variable.
    ASSERT_EQ(library.GetSystemToOpen(current), GC_ERR_SUCCESS);
    EXPECT_EQ(library.OpenConsumerHandle(current, nullptr, &handle), GC_ERR_SUCCESS);
    EXPECT_EQ(library.Uninitialize(), GC_ERR_SUCCESS) << "closes exactly what it entered";
    library.last_system.reset();
}

// Each body runs in a child process, because the failed assertion aborts it and would otherwise
// take the test program along.
TEST(LibraryInitTest, ProgrammingErrorsEndTheProcess)
{
    struct Case
    {
        const char* what;
        std::function<void(FakeLibrary&)> body;
        // The asserted expression as it appears in the message. The search adds the prefix and a
        // closing " (", so the whole expression has to match, not just its beginning.
        const char* assertion;
    };
    // The last row makes no call on the library: std::exit destroys the static object inside
    // Instance(), which is initialised at that point.
    const Case cases[] = {
        {"opening no object",
         [](FakeLibrary& library) {
             void* handle = nullptr;
             library.OpenConsumerHandle(SharedPointer<GenTLHandle>(), nullptr, &handle);
         },
         "candidate"},
        {"a lookup into a reference that is already set",
         [](FakeLibrary& library) {
             // The first call fills candidate, and passing the same reference to the lookup is
             // what trips the assertion.
             SharedPointer<GenTLSystem> candidate;
             library.GetSystemToOpen(candidate);
             void* handle = nullptr;
             library.OpenConsumerHandle(candidate, nullptr, &handle);
             library.ReserveHandleForUse(handle, candidate);
         },
         "!instance"},
        {"asking for the System into a reference that is already set",
         [](FakeLibrary& library) {
             SharedPointer<GenTLSystem> candidate;
             library.GetSystemToOpen(candidate);
             library.GetSystemToOpen(candidate);
         },
         "!sys_candidate"},
        {"destroying an initialised library", [](FakeLibrary&) { std::exit(0); }, "!initialized"},
    };
    for (const Case& c : cases)
    {
        const TestSupport::ChildResult result = TestSupport::RunInChild(
            [&c] {
                FakeLibrary& library = FakeLibrary::Instance();
                // Should the initialisation fail, the body is skipped and no abort follows, so the
                // expectation on the signal reports it.
                if (library.Initialize() == GC_ERR_SUCCESS)
                    c.body(library);
            },
            20);
        EXPECT_FALSE(result.exited) << c.what << "\n" << result.stderr_text;
        EXPECT_EQ(result.signal, SIGABRT) << c.what;
        EXPECT_NE(result.stderr_text.find(std::string("assertion failed: ") + c.assertion + " ("), std::string::npos)
            << c.what << "\n"
            << result.stderr_text;
    }
}

} // namespace
