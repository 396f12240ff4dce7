#ifndef TEST_SUPPORT_UNLOAD_WHILE_ACQUIRING_H
#define TEST_SUPPORT_UNLOAD_WHILE_ACQUIRING_H

// Steps shared by the tests of a consumer that leaves while an acquisition runs, without
// GCCloseLib: each runs in a forked child, which reports a failed step on its standard
// error and its exit status (gtest's failure state is the parent's too after the fork).

#include "ChildProcess.h"
#include "EndlessAcquisition.h"
#include "GenTLApi.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestSupport
{

// Ends the child with status 2 and the step on its standard error.
inline void Abandon(const std::string& failed_step)
{
    std::fprintf(stderr, "failed: %s\n", failed_step.c_str());
    std::_Exit(2);
}

// The library object a consumer leaves initialised is kept alive for good, on purpose; the
// leak checker, which runs after every other exit handler, must not count it. Registered
// first, this runs last of the child's own handlers, once all the unloading is done.
inline void EndBeforeTheLeakCheck()
{
    std::atexit([] { std::_Exit(0); });
}

// From now on the C library overwrites every block it frees, so that reading a destroyed
// object shows in a plain build too, not only under AddressSanitizer (whose allocator
// ignores the setting and reports such a read itself).
inline void OverwriteFreedMemory()
{
    mallopt(M_PERTURB, 0xA5);
}

// Initialises the library, reads the System module's XML document as its port serves it
// and closes the library again. Empty when a step fails.
inline std::string ReadSystemXmlOfANewInitialisation(const GenTLApi& api)
{
    using namespace GenTL;
    TL_HANDLE system = nullptr;
    if (api.GCInitLib() != GC_ERR_SUCCESS)
        return {};
    std::string text;
    if (api.TLOpen(&system) == GC_ERR_SUCCESS)
    {
        uint64_t address = 0;
        uint64_t length = 0;
        INFO_DATATYPE type = 0;
        size_t address_size = sizeof address;
        size_t length_size = sizeof length;
        if (api.GCGetPortURLInfo(system, 0, URL_INFO_FILE_REGISTER_ADDRESS, &type, &address, &address_size) ==
                GC_ERR_SUCCESS &&
            api.GCGetPortURLInfo(system, 0, URL_INFO_FILE_SIZE, &type, &length, &length_size) == GC_ERR_SUCCESS &&
            length != 0 && length < (1u << 24))
        {
            text.resize(length);
            size_t size = length;
            if (api.GCReadPort(system, address, &text[0], &size) != GC_ERR_SUCCESS || size != length)
                text.clear();
        }
    }
    if (api.GCCloseLib() != GC_ERR_SUCCESS)
        text.clear();
    return text;
}

inline void ExpectEndsCleanly(const ChildResult& result, const char* how)
{
    EXPECT_TRUE(result.exited && result.exit_code == 0)
        << how << ": exit " << result.exit_code << ", signal " << result.signal << ", standard error:\n"
        << result.stderr_text;
}

// A consumer that leaves by exit while acquisitions run, in each order of its own exit
// handlers (run in reverse order of registration) and the producer's static destructors:
// each in a child, which must end cleanly. The child loads the producer at
// `producer_path()`, `start` walks it to running acquisitions (answering the step that
// failed, or nothing), and `library_threads_run` waits long enough for a thread left
// running to fall over, then answers whether one of the library's threads still runs.
// It is asked last of all, after the producer's statics are gone.
inline void ExpectEveryExitOrderEndsCleanly(std::string (*producer_path)(), std::string (*start)(const GenTLApi&),
                                            bool (*library_threads_run)())
{
    enum class Leave
    {
        ExitWithModuleLoaded,    // the producer's statics are destroyed by exit itself
        ExitHandlerUnloadsFirst, // a handler registered after the start unloads the module
        // A handler registered before the start, so run after the library's own handler:
        // it closes the library, initialises it again and starts anew.
        ExitHandlerStartsAgain
    };
    // What the exit handlers reach; they take no captures.
    static ProducerModule* module = nullptr;
    static std::string (*start_again)(const GenTLApi&) = nullptr;
    static bool (*threads_run)() = nullptr;
    static std::string* system_xml = nullptr;
    start_again = start;
    threads_run = library_threads_run;
    for (const Leave leave :
         {Leave::ExitWithModuleLoaded, Leave::ExitHandlerUnloadsFirst, Leave::ExitHandlerStartsAgain})
    {
        ExpectEndsCleanly(RunInChild([leave, producer_path, start] {
                              OverwriteFreedMemory();
                              // Registered before the load: runs after all of the module's
                              // own unloading, and ends the child before the leak check.
                              std::atexit([] {
                                  if (threads_run())
                                      Abandon("a thread of the library still runs at the end of the exit");
                                  std::_Exit(0);
                              });
                              module = new ProducerModule(producer_path()); // left to exit
                              if (leave == Leave::ExitHandlerStartsAgain)
                              {
                                  // Before the first GCInitLib, which registers the library's
                                  // own handler: this one runs after it.
                                  std::atexit([] {
                                      const GenTLApi& api = module->Api();
                                      if (api.GCCloseLib() != GenTL::GC_ERR_SUCCESS)
                                          Abandon("closing the library in an exit handler");
                                      if (ReadSystemXmlOfANewInitialisation(api) != *system_xml)
                                          Abandon("the System's XML document is not the same in an exit handler");
                                      const std::string failed = start_again(api);
                                      if (!failed.empty())
                                          Abandon("in an exit handler: " + failed);
                                  });
                                  system_xml = new std::string(ReadSystemXmlOfANewInitialisation(module->Api()));
                                  if (system_xml->empty())
                                      Abandon("reading the System's XML document");
                              }
                              const std::string failed = start(module->Api());
                              if (!failed.empty())
                                  Abandon(failed);
                              if (leave == Leave::ExitHandlerUnloadsFirst)
                                  std::atexit([] { module->Unload(); });
                              std::exit(0);
                          }),
                          leave == Leave::ExitWithModuleLoaded      ? "exit"
                          : leave == Leave::ExitHandlerUnloadsFirst ? "exit handler unloads"
                                                                    : "exit handler starts again");
    }
}

} // namespace TestSupport

#endif
