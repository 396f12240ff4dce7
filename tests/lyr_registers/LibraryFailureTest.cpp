// A camera library call that fails behind a register access: the consumer gets the GenTL
// code of the library's status, and GCGetLastError gives that code with a text naming the
// failed operation and the library's status, never an error recorded before the access.

#include "CameraPortSupport.h"
#include "MisuseCase.h"

#include <functional>
#include <string>

using namespace CameraPortTest;

namespace
{
struct Failure_
{
    const char* access;      // what the consumer does
    const char* operation;   // the library call that fails
    TZA_Status status;       // its answer
    GC_ERROR expected;       // the code the consumer sees
    const char* answered_by; // the producer's operation that the text names
    std::function<GC_ERROR(RemotePort&)> run;
    std::function<void(RemotePort&)> prepare = nullptr; // before the failure is armed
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

// clang-format off
const Failure_ FAILURES[] = {
    {"read AcquisitionFrameRate", "TZAgetFrameRate", TZA_StatusIoError, GC_ERR_IO,
     "GetFrameRate", Reading<float>(Addr::FrameRate)},
    {"write AcquisitionFrameRate", "TZAsetFrameRate", TZA_StatusOutOfRange, GC_ERR_INVALID_PARAMETER,
     "SetFrameRate", Writing<float>(Addr::FrameRate, 10.0f)},
    {"read ExposureTime", "TZAgetIntegrationTime", TZA_StatusTimeout, GC_ERR_TIMEOUT,
     "GetIntegrationTime", Reading<float>(Addr::IntegrationTime)},
    {"write ExposureTime", "TZAsetIntegrationTime", TZA_StatusAccessDenied, GC_ERR_ACCESS_DENIED,
     "SetIntegrationTime", Writing<float>(Addr::IntegrationTime, 100.0f)},
    {"read ModulationFrequency", "TZAgetModulationFrequency", TZA_StatusNotAvailable, GC_ERR_NOT_AVAILABLE,
     "GetModulationFrequency", Reading<uint32_t>(Addr::ModulationFrequency)},
    {"write ModulationFrequency", "TZAsetModulationFrequency", TZA_StatusInvalidId, GC_ERR_INVALID_ID,
     "SetModulationFrequency", Writing<uint32_t>(Addr::ModulationFrequency, 20000000)},
    {"read GlobalOffset", "TZAgetGlobalOffset", TZA_StatusResourceInUse, GC_ERR_RESOURCE_IN_USE,
     "GetGlobalOffset", Reading<float>(Addr::GlobalOffset)},
    {"write GlobalOffset", "TZAsetGlobalOffset", TZA_StatusOutOfMemory, GC_ERR_OUT_OF_MEMORY,
     "SetGlobalOffset", Writing<float>(Addr::GlobalOffset, 1.0f)},
    {"read FrameMode", "TZAgetFrameMode", TZA_StatusNotImplemented, GC_ERR_NOT_IMPLEMENTED,
     "GetFrameMode", Reading<uint32_t>(Addr::FrameMode)},
    {"write FrameMode", "TZAsetFrameMode", TZA_StatusCorruptData, GC_ERR_PARSING_CHUNK_DATA,
     "SetFrameMode", Writing<uint32_t>(Addr::FrameMode, 1)},
    {"read a selection flag", "TZAgetChannelSelection", TZA_StatusAmbiguous, GC_ERR_AMBIGUOUS,
     "GetChannelSelection", Reading<uint32_t>(Addr::Channel(6))},
    {"write a selection flag, list read", "TZAgetChannelSelection", TZA_StatusInvalidBuffer, GC_ERR_INVALID_BUFFER,
     "SetChannelSelection", Writing<uint32_t>(Addr::Channel(6), 1)},
    {"write a selection flag, list written", "TZAsetChannelSelection", TZA_StatusInternalError, GC_ERR_ERROR,
     "SetChannelSelection", Writing<uint32_t>(Addr::Channel(6), 1)},
    {"read RegisterValue", "TZAreadRegister", TZA_StatusIoError, GC_ERR_IO,
     "ReadRegister", Reading<uint32_t>(Addr::RegisterValue)},
    {"write RegisterValue", "TZAwriteRegister", TZA_StatusIoError, GC_ERR_IO,
     "WriteRegister", Writing<uint32_t>(Addr::RegisterValue, 1)},
    {"read LibParamValue", "TZAgetLibParam", TZA_StatusInvalidId, GC_ERR_INVALID_ID,
     "GetLibParam", Reading<float>(Addr::LibParamValue)},
    {"write LibParamValue", "TZAsetLibParam", TZA_StatusInvalidId, GC_ERR_INVALID_ID,
     "SetLibParam", Writing<float>(Addr::LibParamValue, 1.0f)},
    {"read DeviceVersion", "TZAreadRegister", TZA_StatusIoError, GC_ERR_IO,
     "GetDeviceVersion", ReadingText(Addr::DeviceVersion, VERSION_TEXT_SIZE)},
    {"read DeviceTLVersionMajor", "TZAgetVersion", TZA_StatusInternalError, GC_ERR_ERROR,
     "GetTzaVersionMajor", Reading<uint32_t>(Addr::TLVersionMajor)},
    {"read DeviceTLVersionMinor", "TZAgetVersion", TZA_StatusInternalError, GC_ERR_ERROR,
     "GetTzaVersionMinor", Reading<uint32_t>(Addr::TLVersionMinor)},
    {"read DeviceTLVersionSubMinor", "TZAgetVersion", TZA_StatusInternalError, GC_ERR_ERROR,
     "GetTzaVersionNonfunc", Reading<uint32_t>(Addr::TLVersionSubMinor)},
    {"write DeviceReset", "TZAsendReset", TZA_StatusIoError, GC_ERR_IO,
     "ResetDevice", Writing<uint32_t>(Addr::DeviceReset, 1)},
    {"write WriteCurrentConfigToNvm", "TZAwriteCurrentConfigToNvm", TZA_StatusIoError, GC_ERR_IO,
     "WriteCurrentConfigToNvm", Writing<uint32_t>(Addr::WriteConfigToNvm, 1)},
    {"write RestoreDefaultConfig", "TZArestoreDefaultConfig", TZA_StatusIoError, GC_ERR_IO,
     "RestoreDefaultConfig", Writing<uint32_t>(Addr::RestoreDefaultConfig, 1)},
    {"read DeviceTemperature", "TZAreadRegister", TZA_StatusTimeout, GC_ERR_TIMEOUT,
     "GetTemperature", Reading<float>(Addr::Temperature)},
    {"write AcquisitionMode, register read", "TZAreadRegister", TZA_StatusIoError, GC_ERR_IO,
     "SetAcquisitionMode", Writing<uint32_t>(Addr::AcquisitionMode, 0)},
    {"write AcquisitionMode, register written", "TZAwriteRegister", TZA_StatusIoError, GC_ERR_IO,
     "SetAcquisitionMode", Writing<uint32_t>(Addr::AcquisitionMode, 0)},
    {"write StartGrabbing, configuration", "TZAinitGrabbingConfig", TZA_StatusInternalError, GC_ERR_ERROR,
     "StartGrabbing", Writing<uint32_t>(Addr::StartGrabbing, 1), NameRecording},
    {"write StartGrabbing", "TZAstartGrabbing", TZA_StatusResourceInUse, GC_ERR_RESOURCE_IN_USE,
     "StartGrabbing", Writing<uint32_t>(Addr::StartGrabbing, 1), NameRecording},
    {"write StartGrabbing, the file cannot be made", "", TZA_StatusOk, GC_ERR_IO,
     "StartGrabbing", Writing<uint32_t>(Addr::StartGrabbing, 1), NameRecording},
    {"write StopGrabbing", "TZAstartGrabbing", TZA_StatusIoError, GC_ERR_IO,
     "StopGrabbing", Writing<uint32_t>(Addr::StopGrabbing, 1)},
    // A single-frame start whose trigger fails did not trigger: the failure is the answer.
    {"write AcquisitionStart, trigger read", "TZAreadRegister", TZA_StatusIoError, GC_ERR_IO,
     "TriggerFrame", Writing<uint32_t>(Addr::AcquisitionStart, 1), SingleFrame},
    {"write AcquisitionStart, trigger written", "TZAwriteRegister", TZA_StatusIoError, GC_ERR_IO,
     "TriggerFrame", Writing<uint32_t>(Addr::AcquisitionStart, 1), SingleFrame},
};
// clang-format on

class LibraryFailure : public ::testing::Test
{
protected:
    LibraryFailure() : device(USB_CAMERA) {}
    OneDevice device;
};

TEST_F(LibraryFailure, TheMappedCodeIsRecordedWithTheOperationAndTheLibrarysStatus)
{
    RemotePort& port = device.Port();
    for (const Failure_& failure : FAILURES)
    {
        SCOPED_TRACE(failure.access);
        port.Put32(Addr::AcquisitionMode, 1);
        if (failure.prepare)
            failure.prepare(port);
        const bool armed = *failure.operation != '\0';
        // The library's own status when no failure is armed: only the operation is known.
        std::string text = std::string(failure.answered_by) + ": the camera library refused the request (status ";
        if (armed)
            text += std::to_string(static_cast<int32_t>(failure.status)) + ")";
        const TestSupport::PlantedError planted = TestSupport::PlantLastError(device.Api(), failure.expected);
        // Armed failures go to the first call of their operation: the access under test
        // must be the first to reach it.
        if (armed)
        {
            ASSERT_EQ(TzaSimFailNextCalls(failure.operation, failure.status, 1), 0);
        }
        const GC_ERROR answer = failure.run(port);
        EXPECT_EQ(answer, failure.expected);
        TestSupport::ExpectOwnLastError(device.Api(), answer, planted, failure.access, text.c_str());
        if (armed)
        {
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
