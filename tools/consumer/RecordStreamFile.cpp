// Records frames of the only USB camera into a stream file, so that the consumer has a
// file to play back:
//
//   tza_record <file.vlkstream> [frames]
//
// Unlike the consumer this talks to the camera library directly; it is a helper for
// trying the playback and for its test.

#include "TzaCamLib.h"

#include <cstdio>
#include <cstdlib>

namespace
{
int Fail(const char* step, TZA_Status status)
{
    std::fprintf(stderr, "%s failed: status %d\n", step, static_cast<int>(status));
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s <file.vlkstream> [frames]\n", argv[0]);
        return 2;
    }
    const unsigned long frames = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 10;
    if (frames == 0 || frames > 100000)
    {
        std::fprintf(stderr, "frames: 1 to 100000\n");
        return 2;
    }
    TZA_Config config;
    TZAinitConfig(&config);
    config.deviceKind = TZA_DeviceKindCamera;
    TZA_Handle handle = nullptr;
    if (TZA_Status s = TZAopen(&config, &handle); s != TZA_StatusOk)
        return Fail("TZAopen", s);
    TZA_GrabbingConfig grabbing;
    TZAinitGrabbingConfig(&grabbing);
    grabbing.fileName = argv[1];
    int result = 0;
    if (TZA_Status s = TZAstartGrabbing(handle, &grabbing); s != TZA_StatusOk)
        result = Fail("TZAstartGrabbing", s);
    for (unsigned long i = 0; result == 0 && i < frames; ++i)
    {
        TZA_Frame* frame = nullptr;
        if (TZA_Status s = TZAgetFrame(handle, &frame, 2000); s != TZA_StatusOk)
            result = Fail("TZAgetFrame", s);
        else
            TZAfreeFrame(&frame);
    }
    if (TZA_Status s = TZAstartGrabbing(handle, nullptr); result == 0 && s != TZA_StatusOk)
        result = Fail("TZAstartGrabbing (stop)", s);
    TZAclose(&handle);
    if (result == 0)
        std::printf("Recorded %lu frames into %s\n", frames, argv[1]);
    return result;
}
