/*
 * Maps the camera's settings and commands onto a table of typed registers. A port access first
 * passes the retired check, then goes to the base class, which finds the register and calls the
 * DoReadCustomRegister or DoWriteCustomRegister overload for its type. That overload picks the
 * wrapper call by register id and returns its result code. A new register therefore needs an id, a
 * table row and a case in the overload of its declared type.
 */
#include "GenTLRemoteDeviceLYR.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"

namespace GenTLCore
{
namespace Lyr
{
using namespace GenTL;

namespace
{
// Register ids, in address order; the remote-device XML uses the same addresses.
enum CameraRegister : unsigned int
{
    // The ids run without a gap from 15001 to 15042. The channel ids in particular must stay
    // consecutive, since range checks and address arithmetic below depend on it.
    REG_FRAME_RATE = 15001,
    REG_INTEGRATION_TIME = 15002,
    REG_MODULATION_FREQUENCY = 15003,
    REG_GLOBAL_OFFSET = 15004,
    REG_PAYLOAD_SIZE = 15005,
    REG_ACQUISITION_MODE = 15006,
    REG_ACQUISITION_START = 15007,
    REG_ACQUISITION_STOP = 15008,
    REG_CHUNK_MODE_ACTIVE = 15009,
    REG_GENDC_STREAMING_MODE = 15010,
    REG_FRAME_MODE = 15011,
    REG_CHANNEL_FIRST = 15012, // channel index 1 (distance) ...
    REG_CHANNEL_LAST = 15024,  // ... to 13 (8-bit amplitude)
    REG_REGISTER_SELECTOR = 15025,
    REG_REGISTER_VALUE = 15026,
    REG_LIB_PARAM_SELECTOR = 15027,
    REG_LIB_PARAM_VALUE = 15028,
    REG_DEVICE_VERSION = 15029,
    REG_FIRMWARE_VERSION = 15030,
    REG_TZA_VERSION_MAJOR = 15031,
    REG_TZA_VERSION_MINOR = 15032,
    REG_TZA_VERSION_SUBMINOR = 15033,
    REG_CONNECTION_STATUS = 15034,
    REG_DEVICE_RESET = 15035,
    REG_TEMPERATURE_SELECTOR = 15036,
    REG_TEMPERATURE = 15037,
    REG_WRITE_CONFIG_TO_NVM = 15038,
    REG_RESTORE_DEFAULT_CONFIG = 15039,
    REG_GRABBING_FILENAME = 15040,
    REG_START_GRABBING = 15041,
    REG_STOP_GRABBING = 15042
};

// The device version text starts at 0x51200000 and fills 30 bytes, up to 0x5120001D; the firmware
// text starts at 0x51200020. A size above 32 would make the two rows overlap.
constexpr size_t VERSION_TEXT_SIZE = 30;
// The longest recording name and the NUL that ends it when it is read back.
constexpr size_t FILENAME_TEXT_SIZE = TzaBox::GRABBING_FILENAME_MAX_LENGTH + 1;
// Holds only while the wrapper's name limit is 999 characters, 999 + 1 being 1000. Changing the
// limit means changing the XML with it.
static_assert(FILENAME_TEXT_SIZE == 1000, "the remote-device XML declares a 1000-byte GrabbingFilename");

// Channel selection flags: one register per channel index, four bytes apart.
constexpr RegisterInfo_ ChannelRow(unsigned int id)
{
    // Id 15012 gives 0x51000004, and id 15024 gives 0x51000004 + 4 * 12 = 0x51000034. An id below
    // REG_CHANNEL_FIRST would wrap around, as the subtraction is unsigned.
    return {id, REG_TYPE_UINT32, 0x51000004 + 4 * (id - REG_CHANNEL_FIRST), 4, REG_RW, false};
}

// Each row gives id, type, address, size in bytes and access mode, followed by a flag that is
// false throughout. The type decides which handler overload serves the register, so changing it
// here means moving the case as well. The addresses are not contiguous: 0x50000034, for one,
// belongs to no row.
const RegisterInfo_ CAMERA_REGISTERS[] = {
    {REG_FRAME_RATE, REG_TYPE_FLOAT32, 0x50000010, 4, REG_RW, false},
    {REG_INTEGRATION_TIME, REG_TYPE_FLOAT32, 0x50000014, 4, REG_RW, false},
    {REG_MODULATION_FREQUENCY, REG_TYPE_UINT32, 0x50000018, 4, REG_RW, false},
    {REG_GLOBAL_OFFSET, REG_TYPE_FLOAT32, 0x5000001C, 4, REG_RW, false},
    {REG_PAYLOAD_SIZE, REG_TYPE_UINT32, 0x50000020, 4, REG_RO, false},
    {REG_ACQUISITION_MODE, REG_TYPE_UINT32, 0x50000024, 4, REG_RW, false},
    {REG_ACQUISITION_START, REG_TYPE_UINT32, 0x50000028, 4, REG_WO, false},
    {REG_ACQUISITION_STOP, REG_TYPE_UINT32, 0x5000002C, 4, REG_WO, false},
    {REG_CHUNK_MODE_ACTIVE, REG_TYPE_UINT32, 0x50000030, 4, REG_RO, false},
    {REG_GENDC_STREAMING_MODE, REG_TYPE_UINT32, 0x50000038, 4, REG_RW, false},
    {REG_FRAME_MODE, REG_TYPE_UINT32, 0x51000000, 4, REG_RW, false},
    ChannelRow(15012),
    ChannelRow(15013),
    ChannelRow(15014),
    ChannelRow(15015),
    ChannelRow(15016),
    ChannelRow(15017),
    ChannelRow(15018),
    ChannelRow(15019),
    ChannelRow(15020),
    ChannelRow(15021),
    ChannelRow(15022),
    ChannelRow(15023),
    ChannelRow(15024),
    {REG_REGISTER_SELECTOR, REG_TYPE_UINT32, 0x51000054, 4, REG_RW, false},
    {REG_REGISTER_VALUE, REG_TYPE_UINT32, 0x51000058, 4, REG_RW, false},
    {REG_LIB_PARAM_SELECTOR, REG_TYPE_INT32, 0x5100005C, 4, REG_RW, false},
    {REG_LIB_PARAM_VALUE, REG_TYPE_FLOAT32, 0x51000060, 4, REG_RW, false},
    {REG_DEVICE_VERSION, REG_TYPE_STRING, 0x51200000, VERSION_TEXT_SIZE, REG_RO, false},
    {REG_FIRMWARE_VERSION, REG_TYPE_STRING, 0x51200020, VERSION_TEXT_SIZE, REG_RO, false},
    {REG_TZA_VERSION_MAJOR, REG_TYPE_UINT32, 0x51200050, 4, REG_RO, false},
    {REG_TZA_VERSION_MINOR, REG_TYPE_UINT32, 0x51200054, 4, REG_RO, false},
    {REG_TZA_VERSION_SUBMINOR, REG_TYPE_UINT32, 0x51200058, 4, REG_RO, false},
    {REG_CONNECTION_STATUS, REG_TYPE_UINT32, 0x5120005C, 4, REG_RO, false},
    {REG_DEVICE_RESET, REG_TYPE_UINT32, 0x51200060, 4, REG_WO, false},
    {REG_TEMPERATURE_SELECTOR, REG_TYPE_UINT32, 0x51200064, 4, REG_RW, false},
    {REG_TEMPERATURE, REG_TYPE_FLOAT32, 0x51200068, 4, REG_RW, false},
    {REG_WRITE_CONFIG_TO_NVM, REG_TYPE_UINT32, 0x5120006C, 4, REG_WO, false},
    {REG_RESTORE_DEFAULT_CONFIG, REG_TYPE_UINT32, 0x51200070, 4, REG_WO, false},
    {REG_GRABBING_FILENAME, REG_TYPE_STRING, 0x51200080, FILENAME_TEXT_SIZE, REG_RW, false},
    {REG_START_GRABBING, REG_TYPE_UINT32, 0x51300000, 4, REG_WO, false},
    {REG_STOP_GRABBING, REG_TYPE_UINT32, 0x51300004, 4, REG_WO, false},
};
// Catches a row added or dropped without a matching change of the count, but not a row that
// carries the wrong id.
static_assert(sizeof(CAMERA_REGISTERS) / sizeof(CAMERA_REGISTERS[0]) == 42, "one row per camera register");

// Both ends are included, so 15012 to 15024 match, which makes thirteen channels.
bool IsChannelRegister(unsigned int id)
{
    return id >= REG_CHANNEL_FIRST && id <= REG_CHANNEL_LAST;
}

// The wrapper's channel index: 1 (distance) for the first selection register.
int ChannelIndex(unsigned int id)
{
    // Channel indexes start at 1, hence the added one: 15012 gives 1 and 15024 gives 13. Call it
    // only for ids that IsChannelRegister accepts.
    return static_cast<int>(id - REG_CHANNEL_FIRST) + 1;
}

// GenDCStreamingMode has a register but no function: no camera of this producer sends
// GenDC, and no feature of the XML uses it.
GC_ERROR GenDCStreamingModeRefused()
{
    return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "GenDCStreamingMode is not implemented by this device.");
}
} // namespace

// The port shares ownership of the wrapper it was built with. When the Device makes a new wrapper
// on its next open, this port still refers to the old one and does not switch over.
GenTLRemoteDeviceLYR::GenTLRemoteDeviceLYR(const SharedPointer<DeviceTag>& tag, const SharedPointer<TzaBox>& box_)
    : GenTLVirtualRemoteDevice(tag), box(box_)
{
    GENTL_ASSERT_MSG(box, "box");
}

GenTLRemoteDeviceLYR::~GenTLRemoteDeviceLYR() = default;

// A call that looked the port up before its Device closed can still arrive here. The
// Device retires the port (under this port's lock) before it closes the camera, so a
// retired port must not reach the camera: its handle is gone.
GC_ERROR GenTLRemoteDeviceLYR::DoReadPort(uint64_t address, void* buffer, size_t& size)
{
    // Tested before the base class is entered, so that no register handler, and thus no wrapper
    // call, runs for a retired port.
    if (IsRetired())
        return RetErrMsg(GC_ERR_INVALID_HANDLE, "ReadPort: the device was closed, its remote port is no longer valid");
    return GenTLVirtualRemoteDevice::DoReadPort(address, buffer, size);
}

GC_ERROR GenTLRemoteDeviceLYR::DoWritePort(uint64_t address, const void* buffer, size_t& size)
{
    if (IsRetired())
        return RetErrMsg(GC_ERR_INVALID_HANDLE, "WritePort: the device was closed, its remote port is no longer valid");
    return GenTLVirtualRemoteDevice::DoWritePort(address, buffer, size);
}

void GenTLRemoteDeviceLYR::AddCustomRegisters()
{
    // Only describes the registers to the map; no camera access happens here.
    AddRegisterSet(CAMERA_REGISTERS);
}

// The map routes each register to the handler of its declared type, so an id reaching a
// handler of another type means that the table above and the handlers disagree.
GC_ERROR GenTLRemoteDeviceLYR::DoReadCustomRegister(unsigned int id, uint32_t& value)
{
    // The thirteen channel ids have no cases of their own in the switch, so they must be picked
    // out before it.
    if (IsChannelRegister(id))
        return box->GetChannelSelection(ChannelIndex(id), value);
    switch (id)
    {
    case REG_MODULATION_FREQUENCY: return box->GetModulationFrequency(value);
    case REG_PAYLOAD_SIZE: return box->GetPayloadSize(value);
    case REG_ACQUISITION_MODE: return box->GetAcquisitionMode(value);
    case REG_CHUNK_MODE_ACTIVE:
        // Every frame carries its chunk trailers.
        value = 1;
        return RetOK();
    case REG_GENDC_STREAMING_MODE: return GenDCStreamingModeRefused();
    case REG_FRAME_MODE: return box->GetFrameMode(value);
    case REG_REGISTER_SELECTOR: return box->GetSelectedRegister(value);
    // The call passes no register number: it reads whichever register was last chosen through
    // REG_REGISTER_SELECTOR. The wrapper holds that choice, so a client has to write the selector
    // first.
    case REG_REGISTER_VALUE: return box->ReadRegister(value);
    case REG_TZA_VERSION_MAJOR: return box->GetTzaVersionMajor(value);
    case REG_TZA_VERSION_MINOR: return box->GetTzaVersionMinor(value);
    case REG_TZA_VERSION_SUBMINOR: return box->GetTzaVersionNonfunc(value);
    case REG_CONNECTION_STATUS: return box->IsConnected(value);
    case REG_TEMPERATURE_SELECTOR: return box->GetComponentForTemperature(value);
    // The write-only commands, such as REG_ACQUISITION_START, have no case above either; the map's
    // access check keeps reads of them away.
    default: GENTL_FAIL("uint32 read of a camera register of another type");
    }
}

GC_ERROR GenTLRemoteDeviceLYR::DoReadCustomRegister(unsigned int id, float32_t& value)
{
    switch (id)
    {
    case REG_FRAME_RATE: return box->GetFrameRate(value);
    case REG_INTEGRATION_TIME: return box->GetIntegrationTime(value);
    case REG_GLOBAL_OFFSET: return box->GetGlobalOffset(value);
    // Like the register pair, this works on the parameter last written to REG_LIB_PARAM_SELECTOR,
    // which is an int32 register and so is served by another overload.
    case REG_LIB_PARAM_VALUE: return box->GetLibParam(value);
    // Gives the temperature of the component last set through REG_TEMPERATURE_SELECTOR.
    case REG_TEMPERATURE: return box->GetTemperature(value);
    default: GENTL_FAIL("float read of a camera register of another type");
    }
}

GC_ERROR GenTLRemoteDeviceLYR::DoReadCustomRegister(unsigned int id, int32_t& value)
{
    // The parameter selector is the only int32 row in the table.
    if (id != REG_LIB_PARAM_SELECTOR)
        GENTL_FAIL("int32 read of a camera register of another type");
    return box->GetSelectedLibParam(value);
}

GC_ERROR GenTLRemoteDeviceLYR::DoReadCustomRegister(unsigned int, RegBytes&)
{
    GENTL_FAIL("raw read of a camera register: the camera has no raw registers");
}

GC_ERROR GenTLRemoteDeviceLYR::DoReadCustomRegister(unsigned int id, std::string& value)
{
    switch (id)
    {
    case REG_DEVICE_VERSION: return box->GetDeviceVersion(value);
    case REG_FIRMWARE_VERSION: return box->GetDeviceFirmwareVersion(value);
    case REG_GRABBING_FILENAME: return box->GetGrabbingFilename(value);
    default: GENTL_FAIL("string read of a camera register of another type");
    }
}

// Command registers act on any value written; the XML writes 1.
GC_ERROR GenTLRemoteDeviceLYR::DoWriteCustomRegister(unsigned int id, uint32_t value)
{
    if (IsChannelRegister(id))
        return box->SetChannelSelection(ChannelIndex(id), value);
    switch (id)
    {
    case REG_MODULATION_FREQUENCY: return box->SetModulationFrequency(value);
    case REG_ACQUISITION_MODE: return box->SetAcquisitionMode(value);
    // The commands drop `value`, so writing 0 starts the acquisition just as writing 1 does.
    case REG_ACQUISITION_START: return box->StartAcquisition();
    case REG_ACQUISITION_STOP: return box->StopAcquisition();
    case REG_GENDC_STREAMING_MODE: return GenDCStreamingModeRefused();
    case REG_FRAME_MODE: return box->SetFrameMode(value);
    case REG_REGISTER_SELECTOR: return box->SelectRegister(value);
    case REG_REGISTER_VALUE: return box->WriteRegister(value);
    case REG_DEVICE_RESET: return box->ResetDevice();
    case REG_TEMPERATURE_SELECTOR: return box->SetComponentForTemperature(value);
    case REG_WRITE_CONFIG_TO_NVM: return box->WriteCurrentConfigToNvm();
    case REG_RESTORE_DEFAULT_CONFIG: return box->RestoreDefaultConfig();
    // No file name is passed, so a client that wants to choose one writes REG_GRABBING_FILENAME
    // beforehand.
    case REG_START_GRABBING: return box->StartGrabbing();
    case REG_STOP_GRABBING: return box->StopGrabbing();
    default: GENTL_FAIL("uint32 write of a camera register of another type");
    }
}

GC_ERROR GenTLRemoteDeviceLYR::DoWriteCustomRegister(unsigned int id, int32_t value)
{
    if (id != REG_LIB_PARAM_SELECTOR)
        GENTL_FAIL("int32 write of a camera register of another type");
    // Selecting reports no result code, so success is returned here; an error code can come only
    // from a later access to REG_LIB_PARAM_VALUE.
    box->SelectLibParam(value);
    return RetOK();
}

GC_ERROR GenTLRemoteDeviceLYR::DoWriteCustomRegister(unsigned int id, float32_t value)
{
    switch (id)
    {
    case REG_FRAME_RATE: return box->SetFrameRate(value);
    case REG_INTEGRATION_TIME: return box->SetIntegrationTime(value);
    case REG_GLOBAL_OFFSET: return box->SetGlobalOffset(value);
    case REG_LIB_PARAM_VALUE: return box->SetLibParam(value);
    // The table lists this register as REG_RW, so a write passes the map's access check and has to
    // be refused here. Without this case it would end in the failure for mismatched types instead
    // of an ordinary access error.
    case REG_TEMPERATURE:
        // Declared writable like its neighbours, but a temperature is a reading.
        return RetErrMsg(GC_ERR_ACCESS_DENIED, "DeviceTemperature is a reading and cannot be written.");
    default: GENTL_FAIL("float write of a camera register of another type");
    }
}

GC_ERROR GenTLRemoteDeviceLYR::DoWriteCustomRegister(unsigned int id, const std::string& value)
{
    // The two version texts are strings as well but read-only, which leaves the file name as the
    // only string that can be written.
    if (id != REG_GRABBING_FILENAME)
        GENTL_FAIL("string write of a camera register of another type");
    return box->SetGrabbingFilename(value);
}

GC_ERROR GenTLRemoteDeviceLYR::DoGetCustomRegisterSize(unsigned int, size_t&)
{
    // Strings are no exception: their rows declare 30 or 1000 bytes, whatever the length of the
    // current text.
    GENTL_FAIL("size of a camera register asked: every camera register has a fixed size");
}

} // namespace Lyr
} // namespace GenTLCore
