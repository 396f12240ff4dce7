/*
 * Support for tests that drive the camera producer against a simulated camera library. The free
 * functions set up the simulated cameras and networks, record a stream file, and read back the
 * simulator's call log and counts of live objects. LyrConsumer loads the producer and opens the
 * library, system and interface in that order, and its other methods work on that open interface.
 * Failed calls are mostly reported as gtest expectations, so a helper may still return a default
 * value after a failure.
 */
#include "LyrProducerSupport.h"

#include "TzaCamLib.h"
#include "TzaSimControl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace LyrSupport
{
using namespace GenTL;

std::string CameraProducerPath()
{
    const char* path = std::getenv("LYR_CAMERA_PRODUCER");
    if (path == nullptr)
        throw std::runtime_error("LYR_CAMERA_PRODUCER is not set");
    return path;
}

// Either argument may be null; it is passed on as it is and shown as "(env)" in the failure
// message.
void ConfigureWorld(const char* cameras, const char* networks)
{
    ASSERT_EQ(TzaSimConfigure(cameras, networks), TZA_StatusOk)
        << "cameras \"" << (cameras ? cameras : "(env)") << "\", networks \"" << (networks ? networks : "(env)")
        << "\"";
}

void RecordStreamFile(const std::string& path, uint32_t frames)
{
    TZA_Config config;
    ASSERT_EQ(TZAinitConfig(&config), TZA_StatusOk);
    config.deviceKind = TZA_DeviceKindCamera;
    TZA_Handle handle = nullptr;
    ASSERT_EQ(TZAopen(&config, &handle), TZA_StatusOk) << "the world needs exactly one USB camera";
    EXPECT_EQ(TZAsetLibParam(handle, TZA_LibParamUnpaced, 1.0f), TZA_StatusOk);
    TZA_GrabbingConfig grabbing;
    EXPECT_EQ(TZAinitGrabbingConfig(&grabbing), TZA_StatusOk);
    grabbing.fileName = path.c_str();
    EXPECT_EQ(TZAstartGrabbing(handle, &grabbing), TZA_StatusOk) << path;
    for (uint32_t i = 0; i < frames; ++i)
    {
        TZA_Frame* frame = nullptr;
        ASSERT_EQ(TZAgetFrame(handle, &frame, 2000), TZA_StatusOk);
        // Each frame is handed back before the next is fetched, so the loop holds at most one.
        TZAfreeFrame(&frame);
    }
    EXPECT_EQ(TZAstartGrabbing(handle, nullptr), TZA_StatusOk);
    TZAclose(&handle);
}

void ClearCallLog()
{
    ASSERT_EQ(TzaSimClearCallLog(), TZA_StatusOk);
}

std::vector<std::string> CallLog()
{
    size_t size = 0;
    EXPECT_EQ(TzaSimGetCallLog(nullptr, &size), TZA_StatusOk);
    std::string text(size, '\0');
    EXPECT_EQ(TzaSimGetCallLog(text.data(), &size), TZA_StatusOk);
    std::vector<std::string> lines;
    // Going through c_str() ends the text at its first null, so the terminator counted in the size
    // does not become part of a line.
    std::istringstream in(text.c_str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> CallsOf(const std::string& name)
{
    std::vector<std::string> calls;
    for (const std::string& line : CallLog())
    {
        // A line matches when it is the bare name or the name followed by a space, so a longer
        // name that merely begins with this one is not counted.
        if (line == name || line.rfind(name + " ", 0) == 0)
            calls.push_back(line);
    }
    return calls;
}

// Returns an empty string both for a missing key and for an empty value. In "f a=12 b=3" key a is
// found at 1, its value starts at 4 and ends at the space at 6, giving "12".
std::string Field(const std::string& line, const std::string& key)
{
    // The leading space keeps a key from matching the tail of a longer one: "b" does not match in
    // " ab=1".
    const std::string marker = " " + key + "=";
    const size_t at = line.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t start = at + marker.size();
    // A path may contain spaces, so this value runs to the end of the line; it is complete and
    // exact only as the last field.
    if (key == "file")
        return line.substr(start);
    // For the last field find returns npos; the count is then still huge and substr cuts it at the
    // end of the line.
    return line.substr(start, line.find(' ', start) - start);
}

LiveObjects Live()
{
    TzaSimLiveObjects live{};
    EXPECT_EQ(TzaSimGetLiveObjects(&live), TZA_StatusOk);
    // Filled by position, so the order here must follow the member order of LiveObjects.
    return {live.handles, live.discoveries, live.deviceInfos, live.addressLists};
}

// The working directory belongs to the whole process, so other threads see the change as well. The
// previous one is saved before anything is changed.
ScopedWorkingDirectory::ScopedWorkingDirectory() : previous(std::filesystem::current_path().string())
{
    char pattern[] = "/tmp/lyr-cwd-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the X characters in place, so pattern now holds the real name.
    path = pattern;
    std::filesystem::current_path(path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    std::error_code error;
    // Goes back first, so the directory is no longer the current one when it is removed. The
    // error_code overloads report failures without throwing out of the destructor.
    std::filesystem::current_path(previous, error);
    std::filesystem::remove_all(path, error);
}

LyrConsumer::LyrConsumer() : module(CameraProducerPath()), api(module.Api())
{
    EXPECT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    // The text after << is evaluated only when the expectation fails, so the last error is read
    // right after the call that set it.
    EXPECT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS) << GetLastError().text;
    bool8_t changed = 0;
    EXPECT_EQ(api.TLUpdateInterfaceList(system, &changed, 0), GC_ERR_SUCCESS) << GetLastError().text;
    EXPECT_EQ(api.TLOpenInterface(system, INTERFACE_ID, &itf), GC_ERR_SUCCESS) << GetLastError().text;
}

LyrConsumer::~LyrConsumer()
{
    // The interface and system handles are not closed one by one before this. The body runs before
    // the members are destroyed, so the module is still there for the call.
    api.GCCloseLib();
}

std::vector<std::string> LyrConsumer::UpdateDevices(uint64_t timeout_ms)
{
    bool8_t changed = 0;
    EXPECT_EQ(api.IFUpdateDeviceList(itf, &changed, timeout_ms), GC_ERR_SUCCESS) << GetLastError().text;
    return PublishedDevices();
}

// Reads the list as it stands, without a refresh; UpdateDevices refreshes it first.
std::vector<std::string> LyrConsumer::PublishedDevices() const
{
    uint32_t count = 0;
    EXPECT_EQ(api.IFGetNumDevices(itf, &count), GC_ERR_SUCCESS);
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < count; ++i)
    {
        char id[256] = {};
        // The size is both input and output, so it is set again for each device.
        size_t size = sizeof id;
        EXPECT_EQ(api.IFGetDeviceID(itf, i, id, &size), GC_ERR_SUCCESS) << i;
        ids.push_back(id);
    }
    return ids;
}

// For tests that expect a refusal: the code is returned unchecked, and the handle is preset to
// invalid so that no stale value remains.
GC_ERROR LyrConsumer::TryOpenDevice(const std::string& id, DEVICE_ACCESS_FLAGS flags, DEV_HANDLE* device)
{
    *device = GENTL_INVALID_HANDLE;
    return api.IFOpenDevice(itf, id.c_str(), flags, device);
}

DEV_HANDLE LyrConsumer::OpenDevice(const std::string& id, DEVICE_ACCESS_FLAGS flags)
{
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    EXPECT_EQ(TryOpenDevice(id, flags, &device), GC_ERR_SUCCESS) << id << ": " << GetLastError().text;
    return device;
}

// Only for commands whose answer is a string; the type check fails the test for others.
std::string LyrConsumer::DeviceInfoString(DEV_HANDLE device, DEVICE_INFO_CMD cmd) const
{
    char text[512] = {};
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    EXPECT_EQ(api.DevGetInfo(device, cmd, &type, text, &size), GC_ERR_SUCCESS) << cmd;
    EXPECT_EQ(type, INFO_DATATYPE_STRING) << cmd;
    return text;
}

std::string LyrConsumer::ListedDeviceInfoString(const std::string& id, DEVICE_INFO_CMD cmd) const
{
    char text[512] = {};
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    EXPECT_EQ(api.IFGetDeviceInfo(itf, id.c_str(), cmd, &type, text, &size), GC_ERR_SUCCESS) << id << " " << cmd;
    EXPECT_EQ(type, INFO_DATATYPE_STRING) << cmd;
    return text;
}

int32_t LyrConsumer::ListedAccessStatus(const std::string& id) const
{
    // Stays -1 if the call fails without writing a status.
    int32_t status = -1;
    size_t size = sizeof status;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    EXPECT_EQ(api.IFGetDeviceInfo(itf, id.c_str(), DEVICE_INFO_ACCESS_STATUS, &type, &status, &size), GC_ERR_SUCCESS)
        << id;
    return status;
}

} // namespace LyrSupport
