// A GenTL consumer in miniature: loads a producer module (.cti) with dlopen, initialises
// it and prints what the producer reports about itself; given a number of frames, it then
// streams that many from the first device it finds.
//
//   gentl_consumer <producer.cti> [frames] [--playback] [--frame-rate FPS] [--depth PREFIX]
//
//   --playback        stream from a stream file the producer found instead of a camera
//   --frame-rate FPS  set the camera's AcquisitionFrameRate first
//   --depth PREFIX    where the last depth frame goes (PREFIX.pgm, 16-bit, and
//                     PREFIX_preview.pgm, 8-bit); default "last_depth"

#include "FrameStreamer.h"
#include "GenTLModuleLoader.h"
#include "InfoPrinter.h"
#include "LastError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

using namespace GenTL;

namespace
{
// GCCloseLib on every way out, so the producer closes whatever is still open.
class InitializedLibrary
{
public:
    explicit InitializedLibrary(const GenTLTools::GenTLApi& api_) : api(api_) {}
    ~InitializedLibrary() { api.GCCloseLib(); }
    InitializedLibrary(const InitializedLibrary&) = delete;
    InitializedLibrary& operator=(const InitializedLibrary&) = delete;

private:
    const GenTLTools::GenTLApi& api;
};

int Run(const char* path, const GenTLTools::StreamOptions& options)
{
    GenTLTools::GenTLModuleLoader module(path);
    const GenTLTools::GenTLApi& api = module.Api();

    if (GC_ERROR err = api.GCInitLib(); err != GC_ERR_SUCCESS)
    {
        std::fprintf(stderr, "GCInitLib failed: %d\n", err);
        return 1;
    }
    const InitializedLibrary library(api);
    std::printf("Producer %s\n", path);
    const std::pair<TL_INFO_CMD, const char*> commands[] = {
        {TL_INFO_ID, "ID"},
        {TL_INFO_VENDOR, "Vendor"},
        {TL_INFO_MODEL, "Model"},
        {TL_INFO_VERSION, "Version"},
        {TL_INFO_TLTYPE, "TL type"},
        {TL_INFO_NAME, "File name"},
        {TL_INFO_PATHNAME, "Path"},
        {TL_INFO_DISPLAYNAME, "Display name"},
        {TL_INFO_CHAR_ENCODING, "Character encoding"},
        {TL_INFO_GENTL_VER_MAJOR, "GenTL version major"},
        {TL_INFO_GENTL_VER_MINOR, "GenTL version minor"},
    };
    for (const auto& [command, name] : commands)
    {
        const std::string text =
            GenTLTools::QueryInfoText([&, command = command](INFO_DATATYPE* type, void* buffer, size_t* size) {
                return api.GCGetInfo(command, type, buffer, size);
            });
        std::printf("  %-20s %s\n", name, text.c_str());
        if (text.rfind("<error", 0) == 0)
            std::printf("  %-20s %s\n", "", GenTLTools::LastErrorText(api).c_str());
    }
    if (options.frames > 0 && !GenTLTools::StreamFrames(api, options))
        return 1;
    return 0;
}

// A frame count of 0 to 1000000; false for anything else.
bool ParseFrames(const char* text, uint32_t& frames)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value > 1000000)
        return false;
    frames = static_cast<uint32_t>(value);
    return true;
}

bool ParseRate(const char* text, float& rate)
{
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !(value > 0.0f && value <= 1000.0f))
        return false;
    rate = value;
    return true;
}

bool ParseArguments(int argc, char** argv, GenTLTools::StreamOptions& options)
{
    options.depth_prefix = "last_depth";
    if (argc < 2)
        return false;
    int i = 2;
    if (i < argc && argv[i][0] != '-')
    {
        if (!ParseFrames(argv[i], options.frames))
            return false;
        ++i;
    }
    for (; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--playback")
            options.playback = true;
        else if (option == "--frame-rate" && i + 1 < argc)
        {
            if (!ParseRate(argv[++i], options.frame_rate))
                return false;
        }
        else if (option == "--depth" && i + 1 < argc)
            options.depth_prefix = argv[++i];
        else
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    GenTLTools::StreamOptions options;
    if (!ParseArguments(argc, argv, options))
    {
        std::fprintf(stderr, "usage: %s <producer.cti> [frames] [--playback] [--frame-rate FPS] [--depth PREFIX]\n",
                     argv[0]);
        return 2;
    }
    try
    {
        return Run(argv[1], options);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
