#ifndef TOOLS_CONSUMER_FRAME_STREAMER_H
#define TOOLS_CONSUMER_FRAME_STREAMER_H

#include "GenTLModuleLoader.h"

#include <cstdint>

namespace GenTLTools
{

// Walks an initialised producer as a viewer would: opens the System, the first interface
// that lists a device, that device and its first data stream, then acquires `frames`
// frames into a few buffers of the stream's payload size and prints one line per frame.
// Everything it opened is closed again. Throws std::runtime_error (with the producer's
// last-error text) when a step fails; answers false when there is no device to stream
// from.
bool StreamFrames(const GenTLApi& api, uint32_t frames);

} // namespace GenTLTools

#endif
