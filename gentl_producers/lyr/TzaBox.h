#ifndef GENTL_PRODUCERS_LYR_TZA_BOX_H
#define GENTL_PRODUCERS_LYR_TZA_BOX_H

// The producer's only door to the camera access library (libtza.so.3). One wrapper per
// opened device, shared by the Device module, its remote device and its data stream.
//
// Its operations are spread over files by concern:
//   TzaBox.cpp           construction, open, close, status mapping
//   TzaBoxDiscovery.cpp  discovery over USB, every local network and stream files
//   TzaBoxSettings.cpp   settings, channel selection, registers, library parameters,
//                        versions, temperature, maintenance, recording, acquisition control
//   TzaBoxFrames.cpp     frame fetching, clean-up and conversion into consumer buffers
//
// Every operation a consumer's call reaches records its failure, code and text, as the
// calling thread's last error: GenApi implementations and consumers build their messages
// from GCGetLastError, and a failure that recorded nothing would show them an unrelated
// earlier error. Only the acquisition thread's frame fetching records nothing: no consumer
// reads that thread's record, and every frame wait that times out would log an error.

#include "GenTL_v1_6.h"
#include "SmartPointers.h"
#include "TzaCamLib.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{
class AbortableSleep;
class DeviceTag;

namespace Lyr
{
using GenTL::GC_ERROR;

class GenTLBufferLYR;

class TzaBox
{
public:
    TzaBox();
    // Releases the texts only: closing the camera is the Device module's matter.
    ~TzaBox();
    TzaBox(const TzaBox&) = delete;
    TzaBox& operator=(const TzaBox&) = delete;

    // ---- Open and close (TzaBox.cpp) ----
    GC_ERROR Open(const SharedPointer<DeviceTag>& tag);
    GC_ERROR Close();

    // ---- Discovery (TzaBoxDiscovery.cpp) ----
    // Appends one new device tag per device found: USB cameras, then the cameras of each
    // local network in list order, then the stream files of the working directory. Listens
    // on `listening`; when that is aborted the discoveries stop at once and the stream
    // files are not probed, the caller discarding the list.
    static GC_ERROR discover(std::vector<SharedPointer<DeviceTag>>& tags, uint64_t timeout_ms,
                             AbortableSleep& listening);

    static GC_ERROR ToGcErr(TZA_Status status);
    // The answer of `operation` to a library status: success, or the mapped code recorded
    // with a text that names the operation and the library's own status.
    static GC_ERROR RetLibraryStatus(const char* operation, TZA_Status status);
    static size_t GetMaxEventDataSize() { return 1024; }
    // Inserts `fill` at the front until `text` has at least `length` characters.
    static void padTo(std::string& text, size_t length, char fill);
    // Stream files end in this extension, in this case.
    static constexpr const char* STREAM_FILE_EXTENSION = ".vlkstream";
    static bool HasStreamFileExtension(const std::string& name);
    // The recording name is read back through a 1000-byte string register, and a consumer
    // reads a string register up to its terminating NUL: one byte stays for it.
    static constexpr size_t GRABBING_FILENAME_MAX_LENGTH = 999;

    // ---- Settings and control (TzaBoxSettings.cpp) ----
    GC_ERROR GetFrameRate(float& fps);
    GC_ERROR SetFrameRate(float fps);
    GC_ERROR GetIntegrationTime(float& microseconds);
    GC_ERROR SetIntegrationTime(float microseconds);
    GC_ERROR GetModulationFrequency(uint32_t& hertz);
    GC_ERROR SetModulationFrequency(uint32_t hertz);
    GC_ERROR GetGlobalOffset(float& millimetres);
    GC_ERROR SetGlobalOffset(float millimetres);
    GC_ERROR GetFrameMode(uint32_t& mode);
    GC_ERROR SetFrameMode(uint32_t mode);

    // `code` is a channel-selection code, 1 (distance) to 13 (8-bit amplitude).
    GC_ERROR GetChannelSelection(int code, uint32_t& selected);
    GC_ERROR SetChannelSelection(int code, uint32_t selected);

    GC_ERROR SelectRegister(uint32_t address);
    GC_ERROR GetSelectedRegister(uint32_t& address);
    GC_ERROR ReadRegister(uint32_t& value);
    GC_ERROR WriteRegister(uint32_t value);
    GC_ERROR SelectLibParam(int32_t id);
    GC_ERROR GetSelectedLibParam(int32_t& id);
    GC_ERROR GetLibParam(float& value);
    GC_ERROR SetLibParam(float value);

    GC_ERROR GetDeviceVersion(std::string& version);
    GC_ERROR GetDeviceFirmwareVersion(std::string& version);
    GC_ERROR GetTzaVersionMajor(uint32_t& value);
    GC_ERROR GetTzaVersionMinor(uint32_t& value);
    GC_ERROR GetTzaVersionNonfunc(uint32_t& value);
    GC_ERROR IsConnected(uint32_t& connected);

    GC_ERROR ResetDevice();
    GC_ERROR WriteCurrentConfigToNvm();
    GC_ERROR RestoreDefaultConfig();

    GC_ERROR SetComponentForTemperature(uint32_t component);
    GC_ERROR GetComponentForTemperature(uint32_t& component);
    GC_ERROR GetTemperature(float& degrees);

    GC_ERROR SetGrabbingFilename(const std::string& name);
    GC_ERROR GetGrabbingFilename(std::string& name);
    GC_ERROR StartGrabbing();
    GC_ERROR StopGrabbing();

    GC_ERROR GetAcquisitionMode(uint32_t& mode);
    GC_ERROR SetAcquisitionMode(uint32_t mode);
    GC_ERROR StartAcquisition();
    // Asks nothing of the camera: the wrapper keeps no acquisition state to end.
    GC_ERROR StopAcquisition();
    // GC_ERR_BUSY, without a record, while continuous or while a trigger is pending.
    GC_ERROR TriggerFrame();
    // The largest payload a frame of the opened device type can produce.
    GC_ERROR GetPayloadSize(uint32_t& size);

    bool IsGendcEnabled() const { return gendc_enabled; }
    void SetGendcEnabled(bool enabled) { gendc_enabled = enabled; }

    // ---- Frames (TzaBoxFrames.cpp) ----
    // Waits up to 2000 ms for the next frame; the caller owns it on success. A failure is
    // the mapped code alone.
    GC_ERROR GetFrame(void*& frame);
    // Drops unusable channels and orders colour channels; false when nothing is left, in
    // which case the frame has gone back to the library already.
    bool CleanUpFrame(void* frame);
    // Converts a cleaned frame into the buffer and gives the frame back to the library.
    void ToBufferLyr(void* frame, GenTLBufferLYR* buffer);
    void FreeFrame(void*& frame);

    static uint64_t ToPixelFormat(TZA_ChannelId id, TZA_DataFormat format, bool xyz);
    static GenTL::PARTDATATYPE_ID ToDataType(TZA_ChannelId id, TZA_DataFormat format, bool xyz);
    static uint64_t ToPurposeId(TZA_ChannelId id);

private:
    uint16_t device_type = 0;
    std::string firmware_text;
    bool is_stream_file = false;
    bool continuous_mode = false;
    TZA_Handle handle = nullptr;
    std::string grabbing_filename;
    uint32_t temperature_selector = 0;
    uint32_t selected_register = 0;
    int32_t selected_lib_param = 0;
    bool gendc_enabled = false;

    // ---- Settings and control helpers (TzaBoxSettings.cpp) ----
    static constexpr uint32_t CHANNEL_LIST_SIZE = TZA_CHANNEL_SELECTION_MAX;
    // The camera's channel-selection list; entries of 0 select nothing.
    struct ChannelList_
    {
        int32_t codes[CHANNEL_LIST_SIZE] = {};
        uint32_t count = 0;
    };
    GC_ERROR ReadChannelList(const char* operation, ChannelList_& list);
    // False when the code is missing and the list has no room for it.
    static bool AddToChannelList(ChannelList_& list, int32_t code);
    // `part`: 0 major, 1 minor, 2 non-functional version of the library.
    static GC_ERROR GetTzaVersion(const char* operation, uint32_t& value, int part);
};

} // namespace Lyr
} // namespace GenTLCore

#endif
