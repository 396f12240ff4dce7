#ifndef TOOLS_CONSUMER_FRAME_STREAMER_H
#define TOOLS_CONSUMER_FRAME_STREAMER_H

#include "GenTLModuleLoader.h"

#include <cstdint>
#include <string>

namespace GenTLTools
{

struct StreamOptions
{
    uint32_t frames = 0;
    // Stream from the device that plays a stream file back instead of the first camera.
    bool playback = false;
    // Written to the remote device's AcquisitionFrameRate before streaming; 0: leave it.
    float frame_rate = 0.0f;
    // Where the last depth frame goes: <prefix>.pgm and <prefix>_preview.pgm; empty: nowhere.
    std::string depth_prefix;
};

// Walks an initialised producer as a viewer would: opens the System, the first interface
// that lists a suitable device, that device and its first data stream, reads the remote
// device's XML document and sets the frame rate at the register it gives, then acquires
// the frames into a few buffers (the data stream started before the camera's
// AcquisitionStart, the camera's AcquisitionStop before the stream's stop) and prints
// one line per frame and one per part, with progress on the way. Everything it opened is
// closed again. Throws std::runtime_error (with the producer's last-error
// text) when a step fails; answers false when there is no device to stream from.
bool StreamFrames(const GenTLApi& api, const StreamOptions& options);

} // namespace GenTLTools

#endif
