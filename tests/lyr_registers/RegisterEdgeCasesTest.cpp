// Camera registers at the edges: values the library must never see, registers without a
// function, the file name as GenICam writes strings, and the register map's own rules on
// the camera's address space.

#include "CameraPortSupport.h"
#include "MisuseCase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace CameraPortTest;

namespace
{
class RegisterEdgeCases : public ::testing::Test
{
protected:
    RegisterEdgeCases() : device(USB_CAMERA) {}
    RemotePort& Port() { return device.Port(); }
    const TestSupport::GenTLApi& Api() { return device.Api(); }
    OneDevice device;
};

// The library takes whole microseconds in 32 bits; a float it cannot be converted to is
// refused before the library is asked. An armed library failure shows whether it was.
TEST_F(RegisterEdgeCases, IntegrationTimesWithoutA32BitValueNeverReachTheLibrary)
{
    const float before = Port().Value<float>(Addr::IntegrationTime);
    ASSERT_EQ(TzaSimFailNextCalls("TZAsetIntegrationTime", TZA_StatusIoError, 1), 0);
    const float refused[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             -1.0f,
                             -0.5f,
                             4294967296.0f,
                             1e20f,
                             std::numeric_limits<float>::max()};
    for (float value : refused)
        EXPECT_EQ(Port().Set(Addr::IntegrationTime, value), GC_ERR_INVALID_VALUE) << value;
    EXPECT_EQ(Port().Set(Addr::IntegrationTime, 500.0f), GC_ERR_IO) << "the library was not called before";
    EXPECT_EQ(Port().Value<float>(Addr::IntegrationTime), before);

    // The edges that fit go to the library, which refuses them as out of its range.
    EXPECT_EQ(Port().Set(Addr::IntegrationTime, 4294967040.0f), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Port().Set(Addr::IntegrationTime, 0.0f), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Port().Set(Addr::IntegrationTime, 0.99f), GC_ERR_INVALID_PARAMETER) << "truncated to 0";
    EXPECT_EQ(Port().Set(Addr::IntegrationTime, 1.0f), GC_ERR_SUCCESS);
}

TEST_F(RegisterEdgeCases, RegistersWithoutAFunctionAnswerAnErrorWithAText)
{
    uint32_t value = 0;
    EXPECT_EQ(Port().Get(Addr::GenDCStreamingMode, value), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(GetLastError(Api()).text, "GenDCStreamingMode is not implemented by this device.");
    EXPECT_EQ(Port().Set<uint32_t>(Addr::GenDCStreamingMode, 1), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(GetLastError(Api()).text, "GenDCStreamingMode is not implemented by this device.");

    EXPECT_EQ(Port().Set(Addr::Temperature, 20.0f), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(GetLastError(Api()).text, "DeviceTemperature is a reading and cannot be written.");
    // A partial write reads first, then is refused the same way.
    const uint16_t half = 0;
    EXPECT_EQ(Port().Write(Addr::Temperature + 2, &half, sizeof half), GC_ERR_ACCESS_DENIED);
}

TEST_F(RegisterEdgeCases, TemperatureOfAnUnknownComponentIsAnInvalidIndex)
{
    Port().Put32(Addr::TemperatureSelector, 3);
    float degrees = 0;
    EXPECT_EQ(Port().Get(Addr::Temperature, degrees), GC_ERR_INVALID_INDEX);
    Port().Put32(Addr::TemperatureSelector, 0xFFFFFFFF);
    EXPECT_EQ(Port().Get(Addr::Temperature, degrees), GC_ERR_INVALID_INDEX);
}

// GenICam writes a string feature as the whole register, the text padded with NULs.
TEST_F(RegisterEdgeCases, TheRecordingNameEndsAtItsFirstNul)
{
    ASSERT_EQ(Port().SetText(Addr::GrabbingFilename, FILENAME_TEXT_SIZE, "take1"), GC_ERR_SUCCESS);
    EXPECT_EQ(Port().Text(Addr::GrabbingFilename, FILENAME_TEXT_SIZE), "take1.vlkstream");

    // Only NULs: as empty as no name at all; the stored name stays.
    EXPECT_EQ(Port().SetText(Addr::GrabbingFilename, FILENAME_TEXT_SIZE, ""), GC_ERR_INVALID_PARAMETER);
    const char empty[1] = {'\0'};
    EXPECT_EQ(Port().Write(Addr::GrabbingFilename, empty, 1), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Port().Text(Addr::GrabbingFilename, FILENAME_TEXT_SIZE), "take1.vlkstream");

    // A text with its NUL from the start of the register, shorter than the register.
    const char shorter[] = "take2";
    ASSERT_EQ(Port().Write(Addr::GrabbingFilename, shorter, sizeof shorter), GC_ERR_SUCCESS);
    EXPECT_EQ(Port().Text(Addr::GrabbingFilename, FILENAME_TEXT_SIZE), "take2.vlkstream");

    // Bytes written in the middle change the stored name there (read, modify, write).
    ASSERT_EQ(Port().Write(Addr::GrabbingFilename + 4, "9", 1), GC_ERR_SUCCESS);
    EXPECT_EQ(Port().Text(Addr::GrabbingFilename, FILENAME_TEXT_SIZE), "take9.vlkstream");
}

// The register holds 1000 bytes and a consumer reads the name up to its terminating NUL:
// a recording name, extension included, of more than 999 characters would read back cut
// while the recording used the whole name, so it is refused and the stored name stays.
TEST_F(RegisterEdgeCases, ARecordingNameIsAcceptedOnlyWhenItReadsBackWhole)
{
    const std::string kept = "take1.vlkstream";
    const std::string extension = ".vlkstream";
    const struct
    {
        const char* what;
        std::string name;
        std::string reads_back; // empty: refused, the stored name stays
    } cases[] = {
        {"the longest name without the extension", std::string(989, 'a'), std::string(989, 'a') + extension},
        {"one character more", std::string(990, 'b'), ""},
        {"a name the extension would cut", std::string(995, 'c'), ""},
        {"the longest name with the extension", std::string(989, 'd') + extension, std::string(989, 'd') + extension},
        {"one character more, filling the register", std::string(990, 'e') + extension, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Port().SetText(Addr::GrabbingFilename, FILENAME_TEXT_SIZE, "take1"), GC_ERR_SUCCESS);
        const bool accepted = !c.reads_back.empty();
        TestSupport::ExpectAnsweredWithOwnLastError(
            Api(), {c.what, [&] { return Port().SetText(Addr::GrabbingFilename, FILENAME_TEXT_SIZE, c.name); },
                    accepted ? GC_ERR_SUCCESS : GC_ERR_INVALID_PARAMETER, "SetGrabbingFilename: "});
        std::vector<char> bytes(FILENAME_TEXT_SIZE, 'x');
        ASSERT_EQ(Port().Read(Addr::GrabbingFilename, bytes.data(), bytes.size()), GC_ERR_SUCCESS);
        EXPECT_EQ(bytes.back(), '\0') << "the register ends in a NUL";
        const std::string read_back(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
        EXPECT_EQ(read_back, accepted ? c.reads_back : kept);
    }
}

// Refusals made before the library is asked record their reason like the library's own
// failures do.
TEST_F(RegisterEdgeCases, RefusalsWithoutTheLibraryRecordTheirReason)
{
    const std::vector<TestSupport::MisuseCase> cases = {
        {"an exposure time without a 32-bit value",
         [&] { return Port().Set(Addr::IntegrationTime, std::numeric_limits<float>::quiet_NaN()); },
         GC_ERR_INVALID_VALUE, "SetIntegrationTime: "},
        {"the temperature of an unknown component",
         [&] {
             Port().Put32(Addr::TemperatureSelector, 3);
             float degrees = 0;
             return Port().Get(Addr::Temperature, degrees);
         },
         GC_ERR_INVALID_INDEX, "GetTemperature: "},
        {"a recording name of NULs only",
         [&] { return Port().SetText(Addr::GrabbingFilename, FILENAME_TEXT_SIZE, ""); }, GC_ERR_INVALID_PARAMETER,
         "SetGrabbingFilename: "},
        {"a recording without a name", [&] { return Port().Set<uint32_t>(Addr::StartGrabbing, 1); },
         GC_ERR_INVALID_PARAMETER, "StartGrabbing: "},
        {"a channel the full list has no room for",
         [&] {
             // Distance and amplitude are selected: six more fill the camera's 8 entries.
             for (int k = 6; k <= 11; ++k)
                 Port().Put32(Addr::Channel(k), 1);
             return Port().Set<uint32_t>(Addr::Channel(12), 1);
         },
         GC_ERR_NOT_AVAILABLE, "SetChannelSelection: "},
    };
    for (const TestSupport::MisuseCase& c : cases)
        TestSupport::ExpectAnsweredWithOwnLastError(Api(), c);
}

TEST_F(RegisterEdgeCases, RecordingWithoutANameIsRefusedWithoutTheLibrary)
{
    ASSERT_EQ(TzaSimFailNextCalls("TZAstartGrabbing", TZA_StatusIoError, 1), 0);
    EXPECT_EQ(Port().Set<uint32_t>(Addr::StartGrabbing, 1), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Port().Set<uint32_t>(Addr::StopGrabbing, 1), GC_ERR_IO) << "the armed failure was still there";
}

TEST_F(RegisterEdgeCases, ConnectionStatusFollowsTheCable)
{
    EXPECT_EQ(Port().Value<uint32_t>(Addr::ConnectionStatus), 1u);
    ASSERT_EQ(TzaSimSetConnected(0, 0), 0);
    EXPECT_EQ(Port().Value<uint32_t>(Addr::ConnectionStatus), 0u);
    float rate = 0;
    EXPECT_EQ(Port().Get(Addr::FrameRate, rate), GC_ERR_IO);
    ASSERT_EQ(TzaSimSetConnected(0, 1), 0);
    EXPECT_EQ(Port().Value<uint32_t>(Addr::ConnectionStatus), 1u);
}

// The map's rules on the camera registers: gaps, bounds, partial and spanning accesses.
TEST_F(RegisterEdgeCases, TheRegisterMapRulesHoldOnTheCameraRegisters)
{
    uint32_t value = 0;
    // Before the first camera register and in the gap after ChunkModeActive.
    EXPECT_EQ(Port().Get(Addr::FrameRate - 4, value), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(GetLastError(Api()).text, "The read request exceeds bounds of the register map.");
    EXPECT_EQ(Port().Set<uint32_t>(Addr::FrameRate - 4, 1), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(Port().Get(Addr::ChunkModeActive + 4, value), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(GetLastError(Api()).text, "The read request contains invalid addresses.");
    EXPECT_EQ(Port().Set<uint32_t>(Addr::ChunkModeActive + 4, 1), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(GetLastError(Api()).text, "The write request contains invalid addresses.");

    // Four bytes at 0x51000018: the confidence flag.
    Port().Put32(Addr::Channel(6), 1);
    EXPECT_EQ(Port().Value<uint32_t>(0x51000018), 1u);

    // FrameMode and the distance flag in one read, each through its own handler.
    uint32_t both[2] = {};
    ASSERT_EQ(Port().Read(Addr::FrameMode, both, sizeof both), GC_ERR_SUCCESS);
    EXPECT_EQ(both[0], Port().Value<uint32_t>(Addr::FrameMode));
    EXPECT_EQ(both[1], 1u);

    // Half a register: the readable one is read, changed and written back; a command
    // register cannot be read back, so half of it is refused.
    Port().Put32(Addr::RegisterSelector, 0x11112222);
    const uint16_t upper = 0x3333;
    ASSERT_EQ(Port().Write(Addr::RegisterSelector + 2, &upper, sizeof upper), GC_ERR_SUCCESS);
    EXPECT_EQ(Port().Value<uint32_t>(Addr::RegisterSelector), 0x33332222u);
    EXPECT_EQ(Port().Write(Addr::AcquisitionStart, &upper, sizeof upper), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(GetLastError(Api()).text,
              "The partial write request not possible on unreadable  numeric register (read-modify-write needed).");

    // A write over a writable and a read-only register writes nothing.
    ASSERT_EQ(Port().Set(Addr::GlobalOffset, 5.0f), GC_ERR_SUCCESS);
    const float offset_and_payload[2] = {7.0f, 0.0f};
    EXPECT_EQ(Port().Write(Addr::GlobalOffset, offset_and_payload, sizeof offset_and_payload), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(Port().Value<float>(Addr::GlobalOffset), 5.0f);

    // Commands act on any value written, 0 included.
    Port().Put32(Addr::AcquisitionMode, 0);
    Port().SetCameraRegister(1, 0);
    Port().Put32(Addr::AcquisitionStart, 0);
    EXPECT_EQ(Port().CameraRegister(1), 0x10u) << "triggered";
}

} // namespace
