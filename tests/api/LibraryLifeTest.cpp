// GCInitLib, GCCloseLib and the library-level answers, from the consumer's side.

#include "ChildProcess.h"
#include "GenTLApi.h"
#include "TestProducerScript.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace GenTL;
using TestSupport::GetLastError;
using TestSupport::ProducerModule;

namespace
{
// Takes the library through initialising and closing, and checks what each call answers and what
// it leaves behind. A script object shared with the test producer decides whether the producer's
// own steps succeed, fail or throw, and counts calls and living objects. The tests usually set a
// switch, expect a refusal, put the switch back and then initialise again, since a later success
// shows that the failure kept nothing. The exception cases each run in a child process, where the
// log level is set before the module is loaded.
class LibraryLifeTest : public ::testing::Test
{
protected:
    ProducerModule module;
    const GenTLTools::GenTLApi& api = module.Api();
    TestProducer::Script& script = TestProducer::GetScript();
};

TEST_F(LibraryLifeTest, InitAndCloseAlternateAndRefuseRepeats)
{
    // All the pointers are null, yet the answer is about the library's state and not about the
    // parameters.
    EXPECT_EQ(api.GCGetInfo(TL_INFO_ID, nullptr, nullptr, nullptr), GC_ERR_NOT_INITIALIZED);
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(api.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(GetLastError(api).text, "InitLib: attempt to initialize library, that is already initialized.");
    ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS) << "the library may be initialised again";
    // GCInitLib was called three times but the producer's hook ran twice, because the refused
    // repeat stopped before it. In the same way the refused second close adds nothing to the one
    // uninit call.
    EXPECT_EQ(script.tl_specific_init_calls, 2);
    EXPECT_EQ(script.tl_specific_uninit_calls, 1);
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(LibraryLifeTest, AFailingProducerInitLeavesTheLibraryUninitialised)
{
    script.tl_specific_init_result = false;
    EXPECT_EQ(api.GCInitLib(), GC_ERR_ERROR);
    // There is nothing to close after a failed init, so the caller must not pair it with
    // GCCloseLib.
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
    script.tl_specific_init_result = true;
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(LibraryLifeTest, AFailingProducerUninitStillUninitialises)
{
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    script.tl_specific_uninit_result = false;
    // The error is reported, but the close is carried out all the same. The next close shows this
    // by finding the library uninitialised.
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_ERROR);
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    // The last failure on this thread was the refused close, so success here can only come from
    // the reset.
    EXPECT_EQ(GetLastError(api).code, GC_ERR_SUCCESS) << "GCInitLib resets the last error";
    script.tl_specific_uninit_result = true;
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(LibraryLifeTest, SingleInstanceLockIsTakenAndReleased)
{
    script.single_instance_enforced = true;
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
    // The failure is provoked while the single-instance switch is still on, so this init has to
    // give back a lock it took before the producer refused.
    script.tl_specific_init_result = false;
    EXPECT_EQ(api.GCInitLib(), GC_ERR_ERROR);
    script.tl_specific_init_result = true;
    EXPECT_EQ(api.GCInitLib(), GC_ERR_SUCCESS) << "a failed init released the lock again";
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST_F(LibraryLifeTest, CloseLibClosesTheOpenSystemAndReleasesIt)
{
    // The two rounds compare a System that was opened with one that was only created.
    for (const bool open_system : {true, false})
    {
        ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
        EXPECT_EQ(script.systems_alive, 1) << "each init creates a System";
        // The counter runs on through both rounds, so the check uses the difference: one close in
        // the first round, none in the second.
        const int closes_before = script.system_closes;
        TL_HANDLE system = GENTL_INVALID_HANDLE;
        if (open_system)
        {
            ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
        }
        EXPECT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
        EXPECT_EQ(script.system_closes - closes_before, open_system ? 1 : 0);
        // The System is released in both rounds, even when nobody opened it and there was no close
        // to run on it.
        EXPECT_EQ(script.systems_alive, 0);
    }
}

TEST_F(LibraryLifeTest, WithoutASystemInitLibFailsOutOfMemoryAndReleasesWhatItTook)
{
    using Factory = TestProducer::Script::SystemFactory;
    script.single_instance_enforced = true;
    // An empty result and a thrown bad_alloc are two ways to get no System, and both must end in
    // the same code and the same cleanup.
    for (const Factory factory : {Factory::ReturnEmpty, Factory::ThrowBadAlloc})
    {
        script.create_system = factory;
        // The producer's init has already succeeded when the System is missing, so the failing
        // GCInitLib must undo it itself. One more uninit call per round proves that.
        const int uninit_calls = script.tl_specific_uninit_calls;
        EXPECT_EQ(api.GCInitLib(), GC_ERR_OUT_OF_MEMORY);
        EXPECT_EQ(script.tl_specific_uninit_calls, uninit_calls + 1);
        EXPECT_EQ(api.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
    }
    script.create_system = Factory::Create;
    EXPECT_EQ(api.GCInitLib(), GC_ERR_SUCCESS) << "the cross-process lock was released";
    EXPECT_EQ(GetLastError(api).code, GC_ERR_SUCCESS);
    EXPECT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
}

TEST(ExportBoundaryTest, AnExceptionInsideTheLibraryBecomesAnErrorCode)
{
    using Throw = TestProducer::Script::Throw;
    // The log line is compared as well as the code, since it shows which reason was recorded.
    struct Case
    {
        Throw what;
        GC_ERROR code;
        const char* logged;
    };
    const Case cases[] = {
        {Throw::BadAlloc, GC_ERR_OUT_OF_MEMORY, "GC_ERR_OUT_OF_MEMORY, GCInitLib: out of memory\n"},
        {Throw::LengthError, GC_ERR_OUT_OF_MEMORY, "GC_ERR_OUT_OF_MEMORY, GCInitLib: out of memory\n"},
        {Throw::RuntimeError, GC_ERR_ERROR, "GC_ERR_ERROR, GCInitLib: unexpected internal failure\n"},
    };
    for (const Case& c : cases)
    {
        const TestSupport::ChildResult result = TestSupport::RunInChild([c] {
            // Has to come before the module is loaded. Level 2 is enough for failures to be
            // written.
            setenv("LYRTL_LOG_LEVEL", "2", 1);
            ProducerModule module;
            TestProducer::GetScript().init_throws = c.what;
            EXPECT_EQ(module->GCInitLib(), c.code);
            // With the throw switched off, the same module must initialise and close normally, so
            // the exception may not leave it half initialised.
            TestProducer::GetScript().init_throws = Throw::Nothing;
            EXPECT_EQ(module->GCInitLib(), GC_ERR_SUCCESS) << "the library stays usable";
            EXPECT_EQ(module->GCCloseLib(), GC_ERR_SUCCESS);
        });
        EXPECT_TRUE(result.exited && result.exit_code == 0) << result.stderr_text;
        // Searches for the text instead of comparing the whole output, which leaves room for the
        // prefix of the log line.
        EXPECT_NE(result.stderr_text.find(c.logged), std::string::npos) << result.stderr_text;
    }
}
} // namespace
