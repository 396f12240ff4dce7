// Soak test of a GenTL producer under consumer load:
//
//   gentl_soak <producer.cti> [seconds] [--progress S] [--watchdog S]
//
// Needs a stream file in the working directory for its playback thread (record one with
// tza_record). Exits 0 when the run passed, 1 on a fault, 2 when it could not start.

#include "SoakRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace
{
bool ParseSeconds(const char* text, unsigned& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || parsed == 0 || parsed > 24UL * 3600)
        return false;
    value = static_cast<unsigned>(parsed);
    return true;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s <producer.cti> [seconds, default 60] [--progress S] [--watchdog S]\n", program);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    GenTLTools::Soak::Options options;
    int positional = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--progress") == 0 && i + 1 < argc)
        {
            if (!ParseSeconds(argv[++i], options.progress_seconds))
                return Usage(argv[0]);
        }
        else if (std::strcmp(argv[i], "--watchdog") == 0 && i + 1 < argc)
        {
            if (!ParseSeconds(argv[++i], options.watchdog_seconds))
                return Usage(argv[0]);
        }
        else if (positional == 0)
        {
            options.producer = argv[i];
            ++positional;
        }
        else if (positional == 1 && ParseSeconds(argv[i], options.seconds))
        {
            ++positional;
        }
        else
        {
            return Usage(argv[0]);
        }
    }
    if (positional == 0)
        return Usage(argv[0]);
    try
    {
        return GenTLTools::Soak::Run(options);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "soak: %s\n", e.what());
        return 2;
    }
}
