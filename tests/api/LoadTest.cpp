// Loading and unloading the producer module, as a consumer process does.

#include "ChildProcess.h"
#include "GenTLApi.h"
#include "StderrCapture.h"
#include "TestProducerScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace GenTL;
using TestSupport::ProducerModule;

namespace
{
// Loads the producer module the way a consumer does and checks what happens around loading, at
// process exit and in the log. Construction counters in the shared script show that a second load
// of the same module configures nothing again. The other tests run in child processes, because
// they depend on exit handlers or on an environment variable that is set before the module is
// loaded.
TEST(LoadTest, TheCoreIsConfiguredExactlyOncePerLoad)
{
    TestProducer::Script& script = TestProducer::GetScript();
    ProducerModule first;
    EXPECT_EQ(script.brandings_created, 1);
    EXPECT_EQ(script.libraries_created, 1);
    EXPECT_EQ(script.branding_default_at_library_creation, 1)
        << "the library object is built before the producer's branding is injected";
    {
        ProducerModule second; // the loader hands out the loaded module again
        // Equal handles mean that both objects refer to one loaded module, so the counters below
        // must not have moved.
        EXPECT_EQ(second.Handle(), first.Handle());
    }
    EXPECT_EQ(script.brandings_created, 1);
    EXPECT_EQ(script.libraries_created, 1);
    EXPECT_EQ(first->GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(first->GCCloseLib(), GC_ERR_SUCCESS);
}

TEST(LoadTest, ExportsCalledAfterUnloadAnswerNotInitialized)
{
    // A handler registered before the module loads runs after the module's own
    // destructors at exit: by then the services are gone, but the code is still mapped.
    static GenTLTools::GenTLApi api;
    EXPECT_CHILD_PASSES([] {
        std::atexit([] {
            // After teardown GCInitLib gives the general error, while the other exports say that
            // the library is not initialised.
            const bool ok = api.GCInitLib() == GC_ERR_ERROR && api.TLOpen(nullptr) == GC_ERR_NOT_INITIALIZED &&
                            api.GCGetInfo(TL_INFO_ID, nullptr, nullptr, nullptr) == GC_ERR_NOT_INITIALIZED &&
                            api.GCCloseLib() == GC_ERR_NOT_INITIALIZED;
            // Ends the process at once with the verdict as exit status: calling exit again from an
            // exit handler is undefined.
            std::_Exit(ok ? 0 : 3);
        });
        auto* module = new ProducerModule(); // never unloaded before exit
        // The table is copied into a static because atexit takes a plain function pointer, so the
        // handler cannot capture anything.
        api = module->Api();
        ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    });
}

TEST(LoadTest, FailuresAreLoggedFromLevelTwoOn)
{
    struct Case
    {
        const char* level;
        bool logged;
    };
    // "0x2" must act like "2", so hexadecimal is accepted. A null level stands for an unset
    // variable, which logs no failure.
    for (const Case c : {Case{"2", true}, Case{"0x2", true}, Case{"1", false}, Case{nullptr, false}})
    {
        const TestSupport::ChildResult result = TestSupport::RunInChild([c] {
            // Both branches touch the variable, so a value inherited from the parent cannot decide
            // the outcome.
            if (c.level != nullptr)
                setenv("LYRTL_LOG_LEVEL", c.level, 1);
            else
                unsetenv("LYRTL_LOG_LEVEL");
            ProducerModule module;
            module->GCCloseLib(); // not initialised: a failure with a text
        });
        ASSERT_TRUE(result.exited && result.exit_code == 0) << result.stderr_text;
        const std::regex line("TLErr       Error   +[0-9]+ +[0-9]+    GenTL interface call failure: "
                              "GC_ERR_NOT_INITIALIZED, CloseLib: attempt to close library, that is not "
                              "initialized\\.\n");
        // regex_match needs the whole output to fit, so a logged failure is exactly one line with
        // nothing before or after it. The two number fields vary from run to run and are matched
        // by pattern only.
        EXPECT_EQ(std::regex_match(result.stderr_text, line), c.logged)
            << (c.level ? c.level : "unset") << ": " << result.stderr_text;
    }
}

TEST(LoadTest, TheInitialisationOverviewIsLoggedAtLevelFour)
{
    const TestSupport::ChildResult result = TestSupport::RunInChild([] {
        setenv("LYRTL_LOG_LEVEL", "4", 1);
        ProducerModule module;
        ASSERT_EQ(module->GCInitLib(), GC_ERR_SUCCESS);
        module->GCCloseLib();
    });
    ASSERT_TRUE(result.exited && result.exit_code == 0) << result.stderr_text;
    EXPECT_NE(result.stderr_text.find(
                  "    Initializing the GenTL Producer: Test Vendor testtl 0.0.1 (GenTL Core version 3.2)\n"),
              std::string::npos)
        << result.stderr_text;
}
} // namespace
