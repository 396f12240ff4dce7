// The camera's settings and control, one library call (or a short sequence) per register
// of the remote device. A library failure comes back as the mapped GenTL code, recorded
// with a text naming the operation and the library's status; a refusal made here without
// asking the library records its own reason. The register handlers pass both on unchanged.

#include "TzaBox.h"

#include "ErrorHandling.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace GenTLCore
{
namespace Lyr
{
using namespace GenTL;

namespace
{
// Temperature registers by selector: 0 sensor, 1 mainboard, 2 illumination.
constexpr uint32_t TEMPERATURE_REGISTERS[] = {TZA_REG_TEMP_SENSOR, TZA_REG_TEMP_MAINBOARD, TZA_REG_TEMP_ILLUMINATION};

// The largest frame a device type can send: ToF pixels, and colour pixels times bytes per
// colour pixel, of the camera maker's product codes.
struct PayloadGeometry_
{
    uint16_t device_type;
    uint32_t tof_pixels;
    uint32_t colour_bytes;
};

const PayloadGeometry_ PAYLOAD_GEOMETRY[] = {
    {TZA_DeviceTypeS8, 64, 0},                   // 8 x 8
    {TZA_DeviceTypeQ160, 19200, 0},              // 160 x 120
    {TZA_DeviceTypeQ320, 76800, 0},              // 320 x 240
    {TZA_DeviceTypeQ320C, 76800, 2073600u * 3},  // 320 x 240, colour 1920 x 1080 YUV444
    {TZA_DeviceTypeW352, 101024, 0},             // 352 x 287
    {TZA_DeviceTypeV640, 307200, 0},             // 640 x 480
    {TZA_DeviceTypeV640C, 307200, 2073600u * 3}, // 640 x 480, colour 1920 x 1080 YUV444
    {TZA_DeviceTypeC26, 0, 26158080u * 2},       // colour only, 6240 x 4192 YUV422
};

// Per ToF pixel at most 33 bytes of parts; 8 bytes of image trailer and 60 of Z chunk.
constexpr uint32_t BYTES_PER_TOF_PIXEL = 33;
constexpr uint32_t TRAILER_BYTES = 68;
} // namespace

// ---- Plain settings ---------------------------------------------------------------------

GC_ERROR TzaBox::GetFrameRate(float& fps)
{
    return RetLibraryStatus("GetFrameRate", TZAgetFrameRate(handle, &fps));
}

GC_ERROR TzaBox::SetFrameRate(float fps)
{
    return RetLibraryStatus("SetFrameRate", TZAsetFrameRate(handle, fps));
}

GC_ERROR TzaBox::GetIntegrationTime(float& microseconds)
{
    uint32_t value = 0;
    const TZA_Status status = TZAgetIntegrationTime(handle, &value);
    if (status == TZA_StatusOk)
        microseconds = static_cast<float>(value);
    return RetLibraryStatus("GetIntegrationTime", status);
}

GC_ERROR TzaBox::SetIntegrationTime(float microseconds)
{
    // The library takes whole microseconds in 32 bits. Converting a float outside that
    // range (or NaN) to an integer is undefined, so such values never reach the library;
    // 2^32 itself is the first float that does not fit.
    if (!std::isfinite(microseconds) || microseconds < 0.0f || microseconds >= 4294967296.0f)
        return RetErrMsg(GC_ERR_INVALID_VALUE,
                         "SetIntegrationTime: the exposure time must be a finite number of microseconds below 2^32");
    return RetLibraryStatus("SetIntegrationTime", TZAsetIntegrationTime(handle, static_cast<uint32_t>(microseconds)));
}

GC_ERROR TzaBox::GetModulationFrequency(uint32_t& hertz)
{
    return RetLibraryStatus("GetModulationFrequency", TZAgetModulationFrequency(handle, &hertz));
}

GC_ERROR TzaBox::SetModulationFrequency(uint32_t hertz)
{
    return RetLibraryStatus("SetModulationFrequency", TZAsetModulationFrequency(handle, hertz));
}

GC_ERROR TzaBox::GetGlobalOffset(float& millimetres)
{
    return RetLibraryStatus("GetGlobalOffset", TZAgetGlobalOffset(handle, &millimetres));
}

GC_ERROR TzaBox::SetGlobalOffset(float millimetres)
{
    return RetLibraryStatus("SetGlobalOffset", TZAsetGlobalOffset(handle, millimetres));
}

GC_ERROR TzaBox::GetFrameMode(uint32_t& mode)
{
    return RetLibraryStatus("GetFrameMode", TZAgetFrameMode(handle, &mode));
}

GC_ERROR TzaBox::SetFrameMode(uint32_t mode)
{
    return RetLibraryStatus("SetFrameMode", TZAsetFrameMode(handle, mode));
}

// ---- Channel selection ------------------------------------------------------------------

GC_ERROR TzaBox::ReadChannelList(const char* operation, ChannelList_& list)
{
    list.count = CHANNEL_LIST_SIZE;
    const TZA_Status status = TZAgetChannelSelection(handle, list.codes, &list.count);
    if (status != TZA_StatusOk)
        return RetLibraryStatus(operation, status);
    // A camera may claim more entries than the list holds; only these exist.
    list.count = std::min<uint32_t>(list.count, CHANNEL_LIST_SIZE);
    return GC_ERR_SUCCESS;
}

bool TzaBox::AddToChannelList(ChannelList_& list, int32_t code)
{
    int32_t* const end = list.codes + list.count;
    if (std::find(list.codes, end, code) != end)
        return true;
    // A deselected channel left a 0 behind; its slot is taken first so that the list
    // does not fill up with holes.
    int32_t* const hole = std::find(list.codes, end, 0);
    if (hole != end)
    {
        *hole = code;
        return true;
    }
    if (list.count == CHANNEL_LIST_SIZE)
        return false;
    list.codes[list.count++] = code;
    return true;
}

GC_ERROR TzaBox::GetChannelSelection(int code, uint32_t& selected)
{
    ChannelList_ list;
    const GC_ERROR err = ReadChannelList("GetChannelSelection", list);
    if (err != GC_ERR_SUCCESS)
        return err;
    selected = std::find(list.codes, list.codes + list.count, code) != list.codes + list.count ? 1 : 0;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::SetChannelSelection(int code, uint32_t selected)
{
    ChannelList_ list;
    const GC_ERROR err = ReadChannelList("SetChannelSelection", list);
    if (err != GC_ERR_SUCCESS)
        return err;
    const bool coordinate = code == TZA_ChannelSelectX || code == TZA_ChannelSelectY;
    if (selected != 0)
    {
        // X and Y come only as the X, Y, Z triple. A selection that does not fit changes
        // nothing on the camera, rather than leaving half of it selected.
        bool fits = AddToChannelList(list, code);
        if (coordinate)
        {
            for (const int32_t c : {TZA_ChannelSelectX, TZA_ChannelSelectY, TZA_ChannelSelectZ})
                fits = fits && AddToChannelList(list, c);
        }
        if (!fits)
            return RetErrMsg(GC_ERR_NOT_AVAILABLE, "SetChannelSelection: the camera's channel list is full");
    }
    else
    {
        // Deselecting X or Y drops both; Z stays, it is a channel of its own as well.
        for (uint32_t i = 0; i < list.count; ++i)
        {
            const int32_t entry = list.codes[i];
            if (entry == code || (coordinate && (entry == TZA_ChannelSelectX || entry == TZA_ChannelSelectY)))
                list.codes[i] = 0;
        }
    }
    return RetLibraryStatus("SetChannelSelection", TZAsetChannelSelection(handle, list.codes, list.count));
}

// ---- Raw camera registers and library parameters ----------------------------------------

GC_ERROR TzaBox::SelectRegister(uint32_t address)
{
    selected_register = address;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::GetSelectedRegister(uint32_t& address)
{
    address = selected_register;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::ReadRegister(uint32_t& value)
{
    return RetLibraryStatus("ReadRegister", TZAreadRegister(handle, selected_register, &value, nullptr));
}

GC_ERROR TzaBox::WriteRegister(uint32_t value)
{
    return RetLibraryStatus("WriteRegister", TZAwriteRegister(handle, selected_register, &value, nullptr));
}

GC_ERROR TzaBox::SelectLibParam(int32_t id)
{
    selected_lib_param = id;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::GetSelectedLibParam(int32_t& id)
{
    id = selected_lib_param;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::GetLibParam(float& value)
{
    return RetLibraryStatus("GetLibParam", TZAgetLibParam(handle, selected_lib_param, &value));
}

GC_ERROR TzaBox::SetLibParam(float value)
{
    return RetLibraryStatus("SetLibParam", TZAsetLibParam(handle, selected_lib_param, value));
}

// ---- Versions and status ----------------------------------------------------------------

GC_ERROR TzaBox::GetDeviceVersion(std::string& version)
{
    uint32_t major = 0;
    TZA_Status status = TZAreadRegister(handle, TZA_REG_VERSION_MAJOR, &major, nullptr);
    if (status != TZA_StatusOk)
        return RetLibraryStatus("GetDeviceVersion", status);
    uint32_t minor_patch = 0;
    status = TZAreadRegister(handle, TZA_REG_VERSION_MINOR_PATCH, &minor_patch, nullptr);
    if (status != TZA_StatusOk)
        return RetLibraryStatus("GetDeviceVersion", status);
    version =
        "v" + std::to_string(major) + "." + std::to_string(minor_patch & 0xFF) + "." + std::to_string(minor_patch >> 8);
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::GetDeviceFirmwareVersion(std::string& version)
{
    version = firmware_text;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::GetTzaVersion(const char* operation, uint32_t& value, int part)
{
    uint32_t parts[3] = {0, 0, 0};
    const TZA_Status status = TZAgetVersion(&parts[0], &parts[1], &parts[2], nullptr, 0, nullptr, 0);
    if (status == TZA_StatusOk)
        value = parts[part];
    return RetLibraryStatus(operation, status);
}

GC_ERROR TzaBox::GetTzaVersionMajor(uint32_t& value)
{
    return GetTzaVersion("GetTzaVersionMajor", value, 0);
}

GC_ERROR TzaBox::GetTzaVersionMinor(uint32_t& value)
{
    return GetTzaVersion("GetTzaVersionMinor", value, 1);
}

GC_ERROR TzaBox::GetTzaVersionNonfunc(uint32_t& value)
{
    return GetTzaVersion("GetTzaVersionNonfunc", value, 2);
}

GC_ERROR TzaBox::IsConnected(uint32_t& connected)
{
    // The library answers any non-zero byte for "connected"; the feature is a boolean.
    connected = TZAisConnected(handle) != 0 ? 1 : 0;
    return GC_ERR_SUCCESS;
}

// ---- Maintenance ------------------------------------------------------------------------

GC_ERROR TzaBox::ResetDevice()
{
    return RetLibraryStatus("ResetDevice", TZAsendReset(handle));
}

GC_ERROR TzaBox::WriteCurrentConfigToNvm()
{
    return RetLibraryStatus("WriteCurrentConfigToNvm", TZAwriteCurrentConfigToNvm(handle));
}

GC_ERROR TzaBox::RestoreDefaultConfig()
{
    return RetLibraryStatus("RestoreDefaultConfig", TZArestoreDefaultConfig(handle));
}

// ---- Temperature ------------------------------------------------------------------------

GC_ERROR TzaBox::SetComponentForTemperature(uint32_t component)
{
    temperature_selector = component;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::GetComponentForTemperature(uint32_t& component)
{
    component = temperature_selector;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::GetTemperature(float& degrees)
{
    if (temperature_selector >= sizeof(TEMPERATURE_REGISTERS) / sizeof(TEMPERATURE_REGISTERS[0]))
        return RetErrMsg(GC_ERR_INVALID_INDEX, "GetTemperature: the selected component " +
                                                   std::to_string(temperature_selector) + " has no temperature sensor");
    uint32_t hundredths = 0;
    const TZA_Status status =
        TZAreadRegister(handle, TEMPERATURE_REGISTERS[temperature_selector], &hundredths, nullptr);
    degrees = static_cast<float>(hundredths / 100.0);
    return RetLibraryStatus("GetTemperature", status);
}

// ---- Recording --------------------------------------------------------------------------

GC_ERROR TzaBox::SetGrabbingFilename(const std::string& name)
{
    // A GenICam string write fills the whole register, padding the text with NULs: the
    // name ends at the first of them.
    const std::string text = name.substr(0, name.find('\0'));
    if (text.empty())
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "SetGrabbingFilename: the file name is empty");
    std::string recording_name = HasStreamFileExtension(text) ? text : text + STREAM_FILE_EXTENSION;
    // What the consumer reads back must be the file that will be written: a name cut at
    // the register's end would name another file.
    if (recording_name.size() > GRABBING_FILENAME_MAX_LENGTH)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "SetGrabbingFilename: the file name with its extension \"" +
                                                       std::string(STREAM_FILE_EXTENSION) + "\" is longer than " +
                                                       std::to_string(GRABBING_FILENAME_MAX_LENGTH) + " characters");
    grabbing_filename = std::move(recording_name);
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::GetGrabbingFilename(std::string& name)
{
    name = grabbing_filename;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::StartGrabbing()
{
    if (grabbing_filename.empty())
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "StartGrabbing: no file name has been set");
    TZA_GrabbingConfig config;
    const TZA_Status init = TZAinitGrabbingConfig(&config);
    if (init != TZA_StatusOk)
        return RetLibraryStatus("StartGrabbing", init);
    config.fileName = grabbing_filename.c_str();
    return RetLibraryStatus("StartGrabbing", TZAstartGrabbing(handle, &config));
}

GC_ERROR TzaBox::StopGrabbing()
{
    return RetLibraryStatus("StopGrabbing", TZAstartGrabbing(handle, nullptr));
}

// ---- Acquisition mode and control -------------------------------------------------------
// Camera register 1 (TZA_REG_CONTROL): bit 0 continuous acquisition, bit 4 a single-frame
// trigger that the camera clears once it delivered the frame.

GC_ERROR TzaBox::GetAcquisitionMode(uint32_t& mode)
{
    mode = continuous_mode ? 1 : 0;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::SetAcquisitionMode(uint32_t mode)
{
    const bool continuous = mode != 0;
    if (is_stream_file)
    {
        const TZA_Status status = TZAsetLibParam(handle, TZA_LibParamPlaybackContinuous, continuous ? 1.0f : 0.0f);
        if (status != TZA_StatusOk)
            return RetLibraryStatus("SetAcquisitionMode", status);
    }
    else
    {
        uint32_t control = 0;
        TZA_Status status = TZAreadRegister(handle, TZA_REG_CONTROL, &control, nullptr);
        if (status != TZA_StatusOk)
            return RetLibraryStatus("SetAcquisitionMode", status);
        control = continuous ? (control | TZA_REG_CONTROL_CONTINUOUS) : (control & ~TZA_REG_CONTROL_CONTINUOUS);
        status = TZAwriteRegister(handle, TZA_REG_CONTROL, &control, nullptr);
        if (status != TZA_StatusOk)
            return RetLibraryStatus("SetAcquisitionMode", status);
    }
    continuous_mode = continuous;
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::StartAcquisition()
{
    if (is_stream_file)
    {
        const int32_t param = continuous_mode ? TZA_LibParamPlaybackContinuous : TZA_LibParamPlaybackSingleStep;
        const TZA_Status status = TZAsetLibParam(handle, param, 1.0f);
        if (status != TZA_StatusOk)
            return RetLibraryStatus("StartAcquisition", status);
    }
    else if (!continuous_mode)
    {
        // A trigger still pending is as good as a new one: the camera sends that frame.
        // Any other failure means the camera was not triggered.
        const GC_ERROR err = TriggerFrame();
        if (err != GC_ERR_SUCCESS && err != GC_ERR_BUSY)
            return err;
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::StopAcquisition()
{
    return GC_ERR_SUCCESS;
}

GC_ERROR TzaBox::TriggerFrame()
{
    uint32_t control = 0;
    const TZA_Status status = TZAreadRegister(handle, TZA_REG_CONTROL, &control, nullptr);
    if (status != TZA_StatusOk)
        return RetLibraryStatus("TriggerFrame", status);
    // Not recorded: the only caller takes a busy camera as triggered, and a start that
    // succeeds must not leave an error behind.
    if ((control & TZA_REG_CONTROL_CONTINUOUS) != 0 || (control & TZA_REG_CONTROL_TRIGGER) != 0)
        return RetErrDirect(GC_ERR_BUSY);
    control |= TZA_REG_CONTROL_TRIGGER;
    return RetLibraryStatus("TriggerFrame", TZAwriteRegister(handle, TZA_REG_CONTROL, &control, nullptr));
}

GC_ERROR TzaBox::GetPayloadSize(uint32_t& size)
{
    uint32_t tof_pixels = 0;
    uint32_t colour_bytes = 0;
    for (const PayloadGeometry_& row : PAYLOAD_GEOMETRY)
    {
        if (row.device_type == device_type)
        {
            tof_pixels = row.tof_pixels;
            colour_bytes = row.colour_bytes;
            break;
        }
    }
    size = BYTES_PER_TOF_PIXEL * tof_pixels + colour_bytes + TRAILER_BYTES;
    return GC_ERR_SUCCESS;
}

} // namespace Lyr
} // namespace GenTLCore
