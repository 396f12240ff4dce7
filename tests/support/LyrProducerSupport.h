#ifndef TEST_SUPPORT_LYR_PRODUCER_SUPPORT_H
#define TEST_SUPPORT_LYR_PRODUCER_SUPPORT_H

// The camera producer (LyrTL.cti) loaded as a consumer loads it, over the simulated camera
// library. The test executable links libtza.so.3 itself, so the producer and the test share
// one library instance: the test steers the simulated world (TzaSimControl.h) behind the
// producer's back.
//
// Executables using this link `tza` and get LYR_CAMERA_PRODUCER from lyr_add_test_dir.

#include "GenTLApi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LyrSupport
{
using GenTLTools::GenTLApi;
using TestSupport::LastError;

// The built LyrTL.cti (LYR_CAMERA_PRODUCER).
std::string CameraProducerPath();

// The one interface and the IDs the default world's cameras get.
constexpr const char* INTERFACE_ID = "LyrTL_ITF_TZA-GenTL-IF";
constexpr const char* USB_CAMERA_ID = "TZA-Q160-001001";
constexpr const char* NETWORK_CAMERA_ID = "TZA-Q320C-001002";
// The default world's cameras, answering a discovery at once.
constexpr const char* PROMPT_CAMERAS = "bus=usb,type=0x0201,delay=0;bus=net,type=0x0302,delay=0";
constexpr const char* ONE_NETWORK = "192.168.1.10/24";

// Replaces the simulated world (grammar of TZASIM_CAMERAS and TZASIM_NETWORKS; null takes
// the environment or the default); a description that does not parse fails the test.
void ConfigureWorld(const char* cameras, const char* networks);

// Records `frames` frames of the only USB camera of the world into `path`, unpaced. Do it
// before the producer opens that camera.
void RecordStreamFile(const std::string& path, uint32_t frames = 1);

// The simulated library's call log (TzaSimGetCallLog): one line per camera operation,
// "name key=value ...". Clear it, act, then look at what the producer asked for.
void ClearCallLog();
std::vector<std::string> CallLog();
// The lines of the operation `name` ("TZAopen"), in call order.
std::vector<std::string> CallsOf(const std::string& name);
// The value of `key` in a log line; empty when absent. "file" takes the rest of the line.
std::string Field(const std::string& line, const std::string& key);

// Objects the simulated library handed out and did not get back.
struct LiveObjects
{
    uint32_t handles = 0;
    uint32_t discoveries = 0;
    uint32_t device_infos = 0;
    uint32_t address_lists = 0;
};
LiveObjects Live();

// Makes a fresh directory the working directory for its lifetime, then removes it.
class ScopedWorkingDirectory
{
public:
    ScopedWorkingDirectory();
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;
    const std::string& Path() const { return path; }

private:
    std::string previous;
    std::string path;
};

// A consumer of the camera producer: library initialised, System open, interface list
// updated and the one Interface open. Failures of these steps fail the test. The
// destructor closes the library.
class LyrConsumer
{
public:
    LyrConsumer();
    ~LyrConsumer();
    LyrConsumer(const LyrConsumer&) = delete;
    LyrConsumer& operator=(const LyrConsumer&) = delete;

    // IFUpdateDeviceList (expected to succeed), then the published IDs.
    std::vector<std::string> UpdateDevices(uint64_t timeout_ms = 0);
    std::vector<std::string> PublishedDevices() const;
    GenTL::GC_ERROR TryOpenDevice(const std::string& id, GenTL::DEVICE_ACCESS_FLAGS flags, GenTL::DEV_HANDLE* device);
    // Expected to succeed.
    GenTL::DEV_HANDLE OpenDevice(const std::string& id,
                                 GenTL::DEVICE_ACCESS_FLAGS flags = GenTL::DEVICE_ACCESS_CONTROL);
    std::string DeviceInfoString(GenTL::DEV_HANDLE device, GenTL::DEVICE_INFO_CMD cmd) const;
    // Through the Interface, for a listed device, open or not.
    std::string ListedDeviceInfoString(const std::string& id, GenTL::DEVICE_INFO_CMD cmd) const;
    int32_t ListedAccessStatus(const std::string& id) const;
    LastError GetLastError() const { return TestSupport::GetLastError(api); }

private:
    TestSupport::ProducerModule module;

public:
    const GenTLApi& api;
    GenTL::TL_HANDLE system = GENTL_INVALID_HANDLE;
    GenTL::IF_HANDLE itf = GENTL_INVALID_HANDLE;
};

} // namespace LyrSupport

#endif
