#ifndef TOOLS_SOAK_SOAK_RUN_H
#define TOOLS_SOAK_SOAK_RUN_H

// The soak run: eight consumer threads against one loaded producer for a chosen time.
//   - two per camera (the first two cameras listed) stream from its data stream, each with
//     buffers of its own, revoking and announcing one now and then;
//   - two read and write camera features and module information through the ports;
//   - one opens and closes a playback device (a stream file in the working directory) and
//     its stream, with a short acquisition each time;
//   - one updates the device list and asks the get-info calls.
// A progress line every few seconds, every count at the end. The run fails on a call's
// unexpected error, a buffer lost, unknown or delivered twice, and (through the watchdog,
// which ends the process) on a thread that stops making progress.

#include <string>

namespace GenTLTools
{
namespace Soak
{

struct Options
{
    std::string producer;
    unsigned seconds = 60;
    unsigned progress_seconds = 5;
    unsigned watchdog_seconds = 60;
};

// 0 when the run passed, 1 when it found a fault, 2 when it could not set up.
int Run(const Options& options);

} // namespace Soak
} // namespace GenTLTools

#endif
