// A camera library call that fails behind a register access: the consumer gets the GenTL
// code of the library's status and no text of the producer's own (the last error stays
// what it was before the access).

#include "CameraPortSupport.h"

#include <functional>

using namespace CameraPortTest;

namespace
{
// One row of the table: the access, the single library call made to fail behind it, and the code
// that has to come out. Two rows may share an access and fail different calls of it, as the read
// and the write of the channel list do.
struct Failure_
{
    const char* access;        // what the consumer does
    const char* operation;     // the library call that fails
    TZA_Status status;         // its answer
    GC_ERROR expected;         // the code the consumer sees
    std::function<GC_ERROR(RemotePort&)> run;
    // Left out by rows that need no preparation; an empty std::function tests as false and is
    // skipped.
    std::function<void(RemotePort&)> prepare = nullptr;  // before the failure is armed
};

// Builds a read of sizeof(T) bytes whose value is dropped, as only the returned code matters here.
// The address is captured by value because the function outlives this call in the table.
template <class T>
std::function<GC_ERROR(RemotePort&)> Reading(uint64_t address)
{
    return [address](RemotePort& port) {
        T value{};
        return port.Get(address, value);
    };
}

// The rows name T themselves: a plain 1 would otherwise be deduced as int rather than the
// register's uint32_t.
template <class T>
std::function<GC_ERROR(RemotePort&)> Writing(uint64_t address, T value)
{
    return [address, value](RemotePort& port) { return port.Set(address, value); };
}

// Reads a text register over its whole size; the buffer lives only for the one call.
std::function<GC_ERROR(RemotePort&)> ReadingText(uint64_t address, size_t size)
{
    return [address, size](RemotePort& port) {
        std::vector<char> text(size);
        return port.Read(address, text.data(), size);
    };
}

// Without a name, StartGrabbing is refused before the library is called, and an armed failure
// would stay unused. The directory must not exist: the row that arms nothing gets its GC_ERR_IO
// from the file that cannot be made there.
void NameRecording(RemotePort& port)
{
    EXPECT_EQ(port.SetText(Addr::GrabbingFilename, FILENAME_TEXT_SIZE, "/nonexistent/never"), GC_ERR_SUCCESS);
}

// In continuous mode AcquisitionStart makes no library call, so the trigger's register read and
// write can only fail in single-frame mode.
void SingleFrame(RemotePort& port)
{
    port.Put32(Addr::AcquisitionMode, 0);
}

// The statuses vary from row to row so that the mapping is covered along with the accesses, for
// instance TZA_StatusOutOfRange to GC_ERR_INVALID_PARAMETER and TZA_StatusCorruptData to
// GC_ERR_PARSING_CHUNK_DATA. StopGrabbing fails through TZAstartGrabbing because it reaches the
// library by that same call.
const Failure_ FAILURES[] = {
    {"read AcquisitionFrameRate", "TZAgetFrameRate", TZA_StatusIoError, GC_ERR_IO, Reading<float>(Addr::FrameRate)},
    {"write AcquisitionFrameRate", "TZAsetFrameRate", TZA_StatusOutOfRange, GC_ERR_INVALID_PARAMETER,
     Writing<float>(Addr::FrameRate, 10.0f)},
    {"read ExposureTime", "TZAgetIntegrationTime", TZA_StatusTimeout, GC_ERR_TIMEOUT,
     Reading<float>(Addr::IntegrationTime)},
    {"write ExposureTime", "TZAsetIntegrationTime", TZA_StatusAccessDenied, GC_ERR_ACCESS_DENIED,
     Writing<float>(Addr::IntegrationTime, 100.0f)},
    {"read ModulationFrequency", "TZAgetModulationFrequency", TZA_StatusNotAvailable, GC_ERR_NOT_AVAILABLE,
     Reading<uint32_t>(Addr::ModulationFrequency)},
    {"write ModulationFrequency", "TZAsetModulationFrequency", TZA_StatusInvalidId, GC_ERR_INVALID_ID,
     Writing<uint32_t>(Addr::ModulationFrequency, 20000000)},
    {"read GlobalOffset", "TZAgetGlobalOffset", TZA_StatusResourceInUse, GC_ERR_RESOURCE_IN_USE,
     Reading<float>(Addr::GlobalOffset)},
    {"write GlobalOffset", "TZAsetGlobalOffset", TZA_StatusOutOfMemory, GC_ERR_OUT_OF_MEMORY,
     Writing<float>(Addr::GlobalOffset, 1.0f)},
    {"read FrameMode", "TZAgetFrameMode", TZA_StatusNotImplemented, GC_ERR_NOT_IMPLEMENTED,
     Reading<uint32_t>(Addr::FrameMode)},
    {"write FrameMode", "TZAsetFrameMode", TZA_StatusCorruptData, GC_ERR_PARSING_CHUNK_DATA,
     Writing<uint32_t>(Addr::FrameMode, 1)},
    {"read a selection flag", "TZAgetChannelSelection", TZA_StatusAmbiguous, GC_ERR_AMBIGUOUS,
     Reading<uint32_t>(Addr::Channel(6))},
    {"write a selection flag, list read", "TZAgetChannelSelection", TZA_StatusInvalidBuffer, GC_ERR_INVALID_BUFFER,
     Writing<uint32_t>(Addr::Channel(6), 1)},
    {"write a selection flag, list written", "TZAsetChannelSelection", TZA_StatusInternalError, GC_ERR_ERROR,
     Writing<uint32_t>(Addr::Channel(6), 1)},
    {"read RegisterValue", "TZAreadRegister", TZA_StatusIoError, GC_ERR_IO, Reading<uint32_t>(Addr::RegisterValue)},
    {"write RegisterValue", "TZAwriteRegister", TZA_StatusIoError, GC_ERR_IO,
     Writing<uint32_t>(Addr::RegisterValue, 1)},
    {"read LibParamValue", "TZAgetLibParam", TZA_StatusInvalidId, GC_ERR_INVALID_ID,
     Reading<float>(Addr::LibParamValue)},
    {"write LibParamValue", "TZAsetLibParam", TZA_StatusInvalidId, GC_ERR_INVALID_ID,
     Writing<float>(Addr::LibParamValue, 1.0f)},
    {"read DeviceVersion", "TZAreadRegister", TZA_StatusIoError, GC_ERR_IO,
     ReadingText(Addr::DeviceVersion, VERSION_TEXT_SIZE)},
    {"read DeviceTLVersionMajor", "TZAgetVersion", TZA_StatusInternalError, GC_ERR_ERROR,
     Reading<uint32_t>(Addr::TLVersionMajor)},
    {"read DeviceTLVersionMinor", "TZAgetVersion", TZA_StatusInternalError, GC_ERR_ERROR,
     Reading<uint32_t>(Addr::TLVersionMinor)},
    {"read DeviceTLVersionSubMinor", "TZAgetVersion", TZA_StatusInternalError, GC_ERR_ERROR,
     Reading<uint32_t>(Addr::TLVersionSubMinor)},
    {"write DeviceReset", "TZAsendReset", TZA_StatusIoError, GC_ERR_IO, Writing<uint32_t>(Addr::DeviceReset, 1)},
    {"write WriteCurrentConfigToNvm", "TZAwriteCurrentConfigToNvm", TZA_StatusIoError, GC_ERR_IO,
     Writing<uint32_t>(Addr::WriteConfigToNvm, 1)},
    {"write RestoreDefaultConfig", "TZArestoreDefaultConfig", TZA_StatusIoError, GC_ERR_IO,
     Writing<uint32_t>(Addr::RestoreDefaultConfig, 1)},
    {"read DeviceTemperature", "TZAreadRegister", TZA_StatusTimeout, GC_ERR_TIMEOUT,
     Reading<float>(Addr::Temperature)},
    {"write AcquisitionMode, register read", "TZAreadRegister", TZA_StatusIoError, GC_ERR_IO,
     Writing<uint32_t>(Addr::AcquisitionMode, 0)},
    {"write AcquisitionMode, register written", "TZAwriteRegister", TZA_StatusIoError, GC_ERR_IO,
     Writing<uint32_t>(Addr::AcquisitionMode, 0)},
    {"write StartGrabbing, configuration", "TZAinitGrabbingConfig", TZA_StatusInternalError, GC_ERR_ERROR,
     Writing<uint32_t>(Addr::StartGrabbing, 1), NameRecording},
    {"write StartGrabbing", "TZAstartGrabbing", TZA_StatusResourceInUse, GC_ERR_RESOURCE_IN_USE,
     Writing<uint32_t>(Addr::StartGrabbing, 1), NameRecording},
    {"write StartGrabbing, the file cannot be made", "", TZA_StatusOk, GC_ERR_IO,
     Writing<uint32_t>(Addr::StartGrabbing, 1), NameRecording},
    {"write StopGrabbing", "TZAstartGrabbing", TZA_StatusIoError, GC_ERR_IO,
     Writing<uint32_t>(Addr::StopGrabbing, 1)},
    // A single-frame start whose trigger fails did not trigger: the failure is the answer.
    {"write AcquisitionStart, trigger read", "TZAreadRegister", TZA_StatusIoError, GC_ERR_IO,
     Writing<uint32_t>(Addr::AcquisitionStart, 1), SingleFrame},
    {"write AcquisitionStart, trigger written", "TZAwriteRegister", TZA_StatusIoError, GC_ERR_IO,
     Writing<uint32_t>(Addr::AcquisitionStart, 1), SingleFrame},
};

class LibraryFailure : public ::testing::Test
{
protected:
    LibraryFailure() : device(USB_CAMERA) {}
    OneDevice device;
};

// Each row runs in a fixed order: known mode, preparation, marker error, armed failure, access,
// checks, disarming. The marker must still be the last error afterwards, which shows that the
// access recorded none of its own.
TEST_F(LibraryFailure, TheMappedCodeIsAnsweredWithoutATextOfItsOwn)
{
    RemotePort& port = device.Port();
    for (const Failure_& failure : FAILURES)
    {
        SCOPED_TRACE(failure.access);
        // The SingleFrame rows leave mode 0 behind; every row starts again from continuous. This
        // write reads and writes a camera register itself, so it has to come before the failure is
        // armed.
        port.Put32(Addr::AcquisitionMode, 1);
        if (failure.prepare)
            failure.prepare(port);
        // Recorded after the preparation, so that the marker is the latest error when the access
        // runs.
        RecordMarkerError(device.Api(), port.port);
        // Armed failures go to the first call of their operation: the access under test
        // must be the first to reach it.
        if (*failure.operation != '\0')
        {
            // One failure only: in the row where the list is written, the list read before it
            // succeeds and just TZAsetChannelSelection fails.
            ASSERT_EQ(TzaSimFailNextCalls(failure.operation, failure.status, 1), 0);
        }
        EXPECT_EQ(failure.run(port), failure.expected);
        const LastError last = GetLastError(device.Api());
        EXPECT_EQ(last.code, GC_ERR_INVALID_PARAMETER);
        // The text decides where the code cannot: the row for writing AcquisitionFrameRate expects
        // GC_ERR_INVALID_PARAMETER, the very code the marker carries.
        EXPECT_EQ(last.text, MARKER_TEXT);
        if (*failure.operation != '\0')
        {
            // A count of 0 disarms the operation. If the access never reached it, the leftover
            // failure would otherwise hit a later row, or the mode write that opens the next one.
            ASSERT_EQ(TzaSimFailNextCalls(failure.operation, TZA_StatusOk, 0), 0);
        }
    }
}

// The camera keeps working after a failed call.
TEST_F(LibraryFailure, TheNextAccessReachesTheCameraAgain)
{
    RemotePort& port = device.Port();
    ASSERT_EQ(TzaSimFailNextCalls("TZAsetFrameRate", TZA_StatusIoError, 1), 0);
    // Uses up the one armed failure, so the same write on the next line reaches the camera.
    EXPECT_EQ(port.Set(Addr::FrameRate, 10.0f), GC_ERR_IO);
    EXPECT_EQ(port.Set(Addr::FrameRate, 10.0f), GC_ERR_SUCCESS);
    EXPECT_EQ(port.Value<float>(Addr::FrameRate), 10.0f);
}

// An armed TZAisConnected failure makes the library answer 0: not connected, no error.
TEST_F(LibraryFailure, ALibraryThatSaysDisconnectedReadsAsDisconnected)
{
    RemotePort& port = device.Port();
    ASSERT_EQ(TzaSimFailNextCalls("TZAisConnected", TZA_StatusIoError, 1), 0);
    EXPECT_EQ(port.Value<uint32_t>(Addr::ConnectionStatus), 0u);
    // The failure was spent by the read before, and the status is asked anew each time, so the
    // camera counts as connected again.
    EXPECT_EQ(port.Value<uint32_t>(Addr::ConnectionStatus), 1u);
}

} // namespace
