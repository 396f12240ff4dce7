/*
 * Holds the process's one script and, on first use, fills it from the demo variable if that is
 * valid.
 */
#include "TestProducerScript.h"

#include <cerrno>
#include <cstdlib>

namespace TestProducer
{
namespace
{
constexpr const char* demo_variable = "TEST_PRODUCER_DEMO_FRAME_MS";

bool ApplyDemoEnvironment(Script& script)
{
    const char* text = std::getenv(demo_variable);
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long interval = std::strtoul(text, &end, 10);
    // Rejects trailing text and out-of-range values: "40" passes, "40ms" stops at the m, and "0"
    // and "60001" fail.
    if (errno != 0 || *end != '\0' || interval == 0 || interval > 60000)
        return false;
    script.SetInterfaces({{"DemoInterface", ""}});
    Script::Device camera;
    camera.unique = "DemoCamera";
    camera.serial = "0001";
    script.SetDevices({camera});
    script.free_run_interval_ms = static_cast<uint32_t>(interval);
    return true;
}
} // namespace

Script& GetScript()
{
    static Script script;
    // Initialised once, after the script and before any caller receives it.
    static const bool demo = ApplyDemoEnvironment(script);
    (void)demo;
    return script;
}
} // namespace TestProducer
