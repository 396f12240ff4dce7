/*
 * Checks the register map of an open device by walking a table over its remote port. Each row is
 * read at its full size and the answer is compared with the row's access; readable rows followed
 * by a gap are read once more with one byte too many. Writes are tried on read-only rows alone, so
 * the walk starts no command and changes no setting except the library parameter selector it sets
 * first. The rows must stay in ascending address order, because the gap test takes the next row as
 * the next register.
 */
#ifndef LYR_REGISTERS_CAMERA_REGISTER_TABLE_H
#define LYR_REGISTERS_CAMERA_REGISTER_TABLE_H

// The 42 camera registers of the remote port as a consumer sees them: address, size and
// access, and the check that every one of them answers its access on a device.

#include "CameraPortSupport.h"

#include <iterator>

namespace CameraPortTest
{
// Access as the consumer sees it: read-only, write-only, or both. The enum is unscoped so that the
// rows can use the short names directly.
enum Access
{
    RO,
    WO,
    RW
};

struct RegisterRow_
{
    const char* name;
    uint64_t address;
    // In bytes, so address + size is the first address behind the register.
    size_t size;
    Access access;
};

// Add a register at its place by address, not at the end: a row out of order would hide a gap or
// report one that is not there.
inline const RegisterRow_ REGISTERS[] = {
    {"AcquisitionFrameRate", Addr::FrameRate, 4, RW},
    {"ExposureTime", Addr::IntegrationTime, 4, RW},
    {"ModulationFrequency", Addr::ModulationFrequency, 4, RW},
    {"GlobalOffset", Addr::GlobalOffset, 4, RW},
    {"PayloadSize", Addr::PayloadSize, 4, RO},
    {"AcquisitionMode", Addr::AcquisitionMode, 4, RW},
    {"AcquisitionStart", Addr::AcquisitionStart, 4, WO},
    {"AcquisitionStop", Addr::AcquisitionStop, 4, WO},
    {"ChunkModeActive", Addr::ChunkModeActive, 4, RO},
    {"GenDCStreamingMode", Addr::GenDCStreamingMode, 4, RW},
    {"FrameMode", Addr::FrameMode, 4, RW},
    {"DistanceSelected", Addr::Channel(1), 4, RW},
    {"AmplitudeSelected", Addr::Channel(2), 4, RW},
    {"XSelected", Addr::Channel(3), 4, RW},
    {"YSelected", Addr::Channel(4), 4, RW},
    {"ZSelected", Addr::Channel(5), 4, RW},
    {"ConfidenceSelected", Addr::Channel(6), 4, RW},
    {"HeightMapSelected", Addr::Channel(7), 4, RW},
    {"StdevSelected", Addr::Channel(8), 4, RW},
    {"Color0Selected", Addr::Channel(9), 4, RW},
    {"Overlay0Selected", Addr::Channel(10), 4, RW},
    {"Color1Selected", Addr::Channel(11), 4, RW},
    {"Overlay1Selected", Addr::Channel(12), 4, RW},
    {"Amplitude8bitSelected", Addr::Channel(13), 4, RW},
    {"RegisterSelector", Addr::RegisterSelector, 4, RW},
    {"RegisterValue", Addr::RegisterValue, 4, RW},
    {"LibParamSelector", Addr::LibParamSelector, 4, RW},
    {"LibParamValue", Addr::LibParamValue, 4, RW},
    {"DeviceVersion", Addr::DeviceVersion, VERSION_TEXT_SIZE, RO},
    {"DeviceFirmwareVersion", Addr::FirmwareVersion, VERSION_TEXT_SIZE, RO},
    {"DeviceTLVersionMajor", Addr::TLVersionMajor, 4, RO},
    {"DeviceTLVersionMinor", Addr::TLVersionMinor, 4, RO},
    {"DeviceTLVersionSubMinor", Addr::TLVersionSubMinor, 4, RO},
    {"DeviceConnectionStatus", Addr::ConnectionStatus, 4, RO},
    {"DeviceReset", Addr::DeviceReset, 4, WO},
    {"DeviceTemperatureSelector", Addr::TemperatureSelector, 4, RW},
    {"DeviceTemperature", Addr::Temperature, 4, RW},
    {"WriteCurrentConfigToNvm", Addr::WriteConfigToNvm, 4, WO},
    {"RestoreDefaultConfig", Addr::RestoreDefaultConfig, 4, WO},
    {"GrabbingFilename", Addr::GrabbingFilename, FILENAME_TEXT_SIZE, RW},
    {"StartGrabbing", Addr::StartGrabbing, 4, WO},
    {"StopGrabbing", Addr::StopGrabbing, 4, WO},
};
// A row added or dropped stops the build until the count here is changed too.
static_assert(sizeof(REGISTERS) / sizeof(REGISTERS[0]) == 42, "every camera register");

// Registers declared writable and readable whose handlers refuse one direction.
inline bool RefusesRead(const RegisterRow_& row)
{
    // The table lists this register as RW, yet its read is expected to answer "not implemented";
    // the walk needs this exception to expect that code instead of success.
    return row.address == Addr::GenDCStreamingMode;
}

// A register that is refused answers the map's code and text, and a refused read copies
// nothing into the consumer's buffer.
inline void ExpectEveryRegisterAnswersItsAccess(RemotePort& port)
{
    const TestSupport::GenTLApi& api = port.api;
    // A library parameter the camera knows (unpaced), so that LibParamValue reads.
    ASSERT_EQ(port.Set<int32_t>(Addr::LibParamSelector, 10), GC_ERR_SUCCESS);
    for (const RegisterRow_& row : REGISTERS)
    {
        SCOPED_TRACE(row.name);
        // Filled with a pattern instead of zeros, so that a refused read which still wrote zeros
        // into the buffer would be noticed.
        std::vector<uint8_t> bytes(row.size, 0xA5);
        const GC_ERROR read = port.Read(row.address, bytes.data(), row.size);
        if (row.access == WO)
        {
            EXPECT_EQ(read, GC_ERR_ACCESS_DENIED);
            EXPECT_EQ(GetLastError(api).text, "The read request contains unreadable register(s).");
            EXPECT_EQ(bytes, std::vector<uint8_t>(row.size, 0xA5));
        }
        else if (RefusesRead(row))
        {
            EXPECT_EQ(read, GC_ERR_NOT_IMPLEMENTED);
        }
        else
        {
            EXPECT_EQ(read, GC_ERR_SUCCESS) << GetLastError(api).text;
        }

        // Where a gap follows, one byte more reaches into it: the register is no larger.
        const RegisterRow_* next = &row + 1;
        // ChunkModeActive ends at 0x50000034 and the next row starts at 0x50000038, so a gap
        // follows; AcquisitionFrameRate ends at 0x50000014, exactly where ExposureTime starts, so
        // none does. The comparison with the end comes first because the last row has no successor
        // to look at.
        const bool gap_follows = next != std::end(REGISTERS) && next->address > row.address + row.size;
        // Rows whose plain read is already refused are left out, since a longer read of them would
        // say nothing clear about their size.
        if (gap_follows && row.access != WO && !RefusesRead(row))
        {
            std::vector<uint8_t> longer(row.size + 1);
            EXPECT_EQ(port.Read(row.address, longer.data(), longer.size()), GC_ERR_INVALID_ADDRESS);
            EXPECT_EQ(GetLastError(api).text, "The read request contains invalid addresses.");
        }

        // Only read-only rows are written to. Writing the others would act on the device, as
        // DeviceReset or StartGrabbing would, and disturb the rows that follow.
        if (row.access == RO)
        {
            const std::vector<uint8_t> zeros(row.size, 0);
            EXPECT_EQ(port.Write(row.address, zeros.data(), row.size), GC_ERR_ACCESS_DENIED);
            EXPECT_EQ(GetLastError(api).text, "The write request contains unwritable register(s).");
        }
    }
}

} // namespace CameraPortTest

#endif
