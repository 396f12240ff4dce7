// The 42 camera registers of the remote port, register by register, on the simulated USB
// and network cameras: where each lies, how large it is, who may read and write it, and
// what a write leaves behind for the next read.

#include "CameraRegisterTable.h"

#include <cmath>
#include <functional>
#include <iterator>

using namespace CameraPortTest;

namespace
{
struct Camera_
{
    const char* name;
    const char* description;
    uint32_t payload_size; // 33 x ToF pixels + colour bytes + 68
};

const Camera_ CAMERAS[] = {
    {"Usb", USB_CAMERA, 33u * 19200 + 68},
    {"Network", NET_CAMERA, 33u * 76800 + 1920u * 1080 * 3 + 68},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Camera_. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Camera_& camera, std::ostream* out)
{
    *out << camera.name;
}

// Every test runs once per entry of CAMERAS, each time with a device of its own, so registers
// changed by one test do not reach the next.
class RegisterTable : public ::testing::TestWithParam<Camera_>
{
protected:
    RegisterTable() : device(GetParam().description) {}
    RemotePort& Port() { return device.Port(); }
    const TestSupport::GenTLApi& Api() { return device.Api(); }
    OneDevice device;
};

// The playback test runs the same walk over a recording, so a change to it affects both kinds of
// device.
TEST_P(RegisterTable, EveryRegisterLiesWhereItIsAndAnswersItsAccess)
{
    ExpectEveryRegisterAnswersItsAccess(Port());
}

TEST_P(RegisterTable, ReadOnlyRegistersAnswerTheCamera)
{
    EXPECT_EQ(Port().Value<uint32_t>(Addr::PayloadSize), GetParam().payload_size);
    EXPECT_EQ(Port().Value<uint32_t>(Addr::ChunkModeActive), 1u);
    EXPECT_EQ(Port().Text(Addr::DeviceVersion, VERSION_TEXT_SIZE), "v2.3.1");
    // Only required to hold some text; no particular version is expected.
    EXPECT_FALSE(Port().Text(Addr::FirmwareVersion, VERSION_TEXT_SIZE).empty());
    EXPECT_EQ(Port().Value<uint32_t>(Addr::TLVersionMajor), 3u);
    EXPECT_EQ(Port().Value<uint32_t>(Addr::TLVersionMinor), 2u);
    EXPECT_EQ(Port().Value<uint32_t>(Addr::TLVersionSubMinor), 0u);
    EXPECT_EQ(Port().Value<uint32_t>(Addr::ConnectionStatus), 1u);

    // Device version: major from camera register 0x572, minor and patch from the two
    // low bytes of 0x573.
    ASSERT_EQ(TzaSimSetRegister(0, 0x572, 7), 0);
    // The low byte 0x03 is the minor number and the byte above it, 0x02, the patch, hence "v7.3.2"
    // and not "v7.2.3". As the text was already read once as "v2.3.1", this also shows that it
    // follows the registers instead of being kept.
    ASSERT_EQ(TzaSimSetRegister(0, 0x573, 0x0203), 0);
    EXPECT_EQ(Port().Text(Addr::DeviceVersion, VERSION_TEXT_SIZE), "v7.3.2");
}

// What a write leaves for the next read, for every register that is read and written.
struct RoundTrip_
{
    const char* name;
    std::function<void(RemotePort&)> check;
};

// Written and expected values are separate because some registers change what they are given:
// 345.9 comes back as 345, and mode 2 as 1. The ASSERT needs a function returning void, and its
// failure leaves only this lambda, so the remaining round trips still run.
template <class T>
std::function<void(RemotePort&)> ReadsBack(uint64_t address, T written, T expected)
{
    return [=](RemotePort& port) {
        ASSERT_EQ(port.Set(address, written), GC_ERR_SUCCESS) << GetLastError(port.api).text;
        // An exact comparison even for floats, which works because 12.5, 345 and -12.25 have exact
        // binary values.
        EXPECT_EQ(port.Value<T>(address), expected);
    };
}

const RoundTrip_ ROUND_TRIPS[] = {
    {"AcquisitionFrameRate", ReadsBack<float>(Addr::FrameRate, 12.5f, 12.5f)},
    {"ExposureTime", ReadsBack<float>(Addr::IntegrationTime, 345.0f, 345.0f)},
    {"ExposureTime truncated", ReadsBack<float>(Addr::IntegrationTime, 345.9f, 345.0f)},
    {"ModulationFrequency", ReadsBack<uint32_t>(Addr::ModulationFrequency, 20000000, 20000000)},
    {"GlobalOffset", ReadsBack<float>(Addr::GlobalOffset, -12.25f, -12.25f)},
    {"AcquisitionMode single frame", ReadsBack<uint32_t>(Addr::AcquisitionMode, 0, 0)},
    {"AcquisitionMode any non-zero is continuous", ReadsBack<uint32_t>(Addr::AcquisitionMode, 2, 1)},
    {"FrameMode", ReadsBack<uint32_t>(Addr::FrameMode, 4, 4)},
    {"DistanceSelected", ReadsBack<uint32_t>(Addr::Channel(1), 1, 1)},
    {"ConfidenceSelected", ReadsBack<uint32_t>(Addr::Channel(6), 1, 1)},
    {"Amplitude8bitSelected", ReadsBack<uint32_t>(Addr::Channel(13), 1, 1)},
    {"DistanceSelected cleared", ReadsBack<uint32_t>(Addr::Channel(1), 0, 0)},
    {"RegisterSelector", ReadsBack<uint32_t>(Addr::RegisterSelector, 0x1234, 0x1234)},
    {"LibParamSelector", ReadsBack<int32_t>(Addr::LibParamSelector, -7, -7)},
    {"DeviceTemperatureSelector", ReadsBack<uint32_t>(Addr::TemperatureSelector, 2, 2)},
    {"DeviceTemperatureSelector any value", ReadsBack<uint32_t>(Addr::TemperatureSelector, 9, 9)},
    {"RegisterValue",
     [](RemotePort& port) {
         port.SetCameraRegister(0x200, 0xCAFE);
         EXPECT_EQ(port.CameraRegister(0x200), 0xCAFEu);
         EXPECT_EQ(port.CameraRegister(0x201), 0u) << "the value belongs to the selected address";
     }},
    {"LibParamValue",
     [](RemotePort& port) {
         ASSERT_EQ(port.Set<int32_t>(Addr::LibParamSelector, 10), GC_ERR_SUCCESS); // unpaced
         ASSERT_EQ(port.Set(Addr::LibParamValue, 1.0f), GC_ERR_SUCCESS);
         EXPECT_EQ(port.LibParam(10), 1.0f);
         ASSERT_EQ(port.Set(Addr::LibParamValue, 0.0f), GC_ERR_SUCCESS);
         EXPECT_EQ(port.LibParam(10), 0.0f);
     }},
    {"AcquisitionMode reaches camera register 1 bit 0",
     [](RemotePort& port) {
         port.SetCameraRegister(1, 0x100 | 0x01);
         port.Put32(Addr::AcquisitionMode, 0);
         EXPECT_EQ(port.CameraRegister(1), 0x100u) << "only bit 0 changes";
         port.Put32(Addr::AcquisitionMode, 2);
         EXPECT_EQ(port.CameraRegister(1), 0x101u);
     }},
    {"DeviceTemperature of each component",
     [](RemotePort& port) {
         ASSERT_EQ(TzaSimSetRegister(0, 28, 4250), 0);
         ASSERT_EQ(TzaSimSetRegister(0, 269, 3801), 0);
         ASSERT_EQ(TzaSimSetRegister(0, 27, 0), 0);
         const float expected[] = {42.5f, 38.01f, 0.0f};
         for (uint32_t component = 0; component < 3; ++component)
         {
             port.Put32(Addr::TemperatureSelector, component);
             EXPECT_FLOAT_EQ(port.Value<float>(Addr::Temperature), expected[component]) << component;
         }
     }},
    {"GrabbingFilename gets the stream-file extension",
     [](RemotePort& port) {
         const struct
         {
             const char* written;
             const char* stored;
         } names[] = {
             {"rec", "rec.vlkstream"},
             {"rec.vlkstream", "rec.vlkstream"},
             {"rec.VLKSTREAM", "rec.VLKSTREAM.vlkstream"},
             {"dir/rec.vlkstream.bak", "dir/rec.vlkstream.bak.vlkstream"},
         };
         for (const auto& name : names)
         {
             ASSERT_EQ(port.SetText(Addr::GrabbingFilename, FILENAME_TEXT_SIZE, name.written), GC_ERR_SUCCESS);
             EXPECT_EQ(port.Text(Addr::GrabbingFilename, FILENAME_TEXT_SIZE), name.stored) << name.written;
         }
     }},
};

// One device serves all the entries, so moving or inserting one can change what those after it
// find.
TEST_P(RegisterTable, WrittenValuesReadBack)
{
    for (const RoundTrip_& trip : ROUND_TRIPS)
    {
        SCOPED_TRACE(trip.name);
        trip.check(Port());
    }
}

// The camera's name becomes the end of the test's name. GoogleTest accepts only letters, digits
// and underscores there and needs the names to be unique.
INSTANTIATE_TEST_SUITE_P(SimulatedCameras, RegisterTable, ::testing::ValuesIn(CAMERAS),
                         [](const ::testing::TestParamInfo<Camera_>& info) { return info.param.name; });

} // namespace

namespace
{
// Which library calls each register access makes, in order, with the arguments of the
// last one where they matter.
struct Reach_
{
    const char* access;
    std::function<void(RemotePort&)> run;
    // Compared as a whole, so a missing, an extra or a reordered call fails the row.
    std::vector<std::string> calls;
    // Text to be found in the last logged call; left at its default, the arguments are not looked
    // at.
    const char* last_call_holds = "";
};

// The returned code is dropped on purpose: some rows are refused, and what counts is which library
// calls were made on the way.
std::function<void(RemotePort&)> Read(uint64_t address, size_t size = 4)
{
    return [=](RemotePort& port) {
        std::vector<uint8_t> bytes(size);
        port.Read(address, bytes.data(), size);
    };
}

// T follows from the value, so float rows can leave it out, while integer rows name uint32_t or
// int32_t to match the register's type.
template <class T>
std::function<void(RemotePort&)> Write(uint64_t address, T value)
{
    return [=](RemotePort& port) { port.Set(address, value); };
}

// Has to stay above REACHES: objects of one source file are constructed in order of definition,
// and the table copies this list while it is being built.
const std::vector<std::string> NONE;

// clang-format off
const Reach_ REACHES[] = {
    {"read AcquisitionFrameRate", Read(Addr::FrameRate), {"TZAgetFrameRate"}},
    {"write AcquisitionFrameRate", Write(Addr::FrameRate, 12.5f), {"TZAsetFrameRate"}, "value=12.5"},
    {"read ExposureTime", Read(Addr::IntegrationTime), {"TZAgetIntegrationTime"}},
    {"write ExposureTime", Write(Addr::IntegrationTime, 345.9f), {"TZAsetIntegrationTime"}, "value=345"},
    {"read ModulationFrequency", Read(Addr::ModulationFrequency), {"TZAgetModulationFrequency"}},
    {"write ModulationFrequency", Write<uint32_t>(Addr::ModulationFrequency, 20000000), {"TZAsetModulationFrequency"},
     "value=20000000"},
    {"read GlobalOffset", Read(Addr::GlobalOffset), {"TZAgetGlobalOffset"}},
    {"write GlobalOffset", Write(Addr::GlobalOffset, -2.0f), {"TZAsetGlobalOffset"}, "value=-2"},
    {"read PayloadSize", Read(Addr::PayloadSize), NONE},
    {"read AcquisitionMode", Read(Addr::AcquisitionMode), NONE},
    {"write AcquisitionMode", Write<uint32_t>(Addr::AcquisitionMode, 1), {"TZAreadRegister", "TZAwriteRegister"},
     "address=1 value=1"},
    {"read AcquisitionStart, refused by the map", Read(Addr::AcquisitionStart), NONE},
    {"write PayloadSize, refused by the map", Write<uint32_t>(Addr::PayloadSize, 1), NONE},
    {"write AcquisitionStart, continuous", Write<uint32_t>(Addr::AcquisitionStart, 1), NONE},
    {"write AcquisitionStop", Write<uint32_t>(Addr::AcquisitionStop, 1), NONE},
    {"read ChunkModeActive", Read(Addr::ChunkModeActive), NONE},
    {"read GenDCStreamingMode", Read(Addr::GenDCStreamingMode), NONE},
    {"write GenDCStreamingMode", Write<uint32_t>(Addr::GenDCStreamingMode, 1), NONE},
    {"read FrameMode", Read(Addr::FrameMode), {"TZAgetFrameMode"}},
    {"write FrameMode", Write<uint32_t>(Addr::FrameMode, 2), {"TZAsetFrameMode"}, "value=2"},
    {"read a selection flag", Read(Addr::Channel(9)), {"TZAgetChannelSelection"}, "capacity=8"},
    {"write a selection flag", Write<uint32_t>(Addr::Channel(9), 1), {"TZAgetChannelSelection", "TZAsetChannelSelection"},
     "count=3 codes=1,2,9"},
    {"write a selection flag already set", Write<uint32_t>(Addr::Channel(1), 1),
     {"TZAgetChannelSelection", "TZAsetChannelSelection"}, "count=3 codes=1,2,9"},
    {"clear a selection flag", Write<uint32_t>(Addr::Channel(1), 0), {"TZAgetChannelSelection", "TZAsetChannelSelection"},
     "count=3 codes=0,2,9"},
    {"read RegisterSelector", Read(Addr::RegisterSelector), NONE},
    {"write RegisterSelector", Write<uint32_t>(Addr::RegisterSelector, 0x300), NONE},
    {"read RegisterValue", Read(Addr::RegisterValue), {"TZAreadRegister"}, "address=768 count=null"},
    {"write RegisterValue", Write<uint32_t>(Addr::RegisterValue, 9), {"TZAwriteRegister"}, "address=768 value=9 count=null"},
    {"read LibParamSelector", Read(Addr::LibParamSelector), NONE},
    {"write LibParamSelector", Write<int32_t>(Addr::LibParamSelector, 10), NONE},
    {"read LibParamValue", Read(Addr::LibParamValue), {"TZAgetLibParam"}, "id=10"},
    {"write LibParamValue", Write(Addr::LibParamValue, 1.0f), {"TZAsetLibParam"}, "id=10 value=1"},
    {"read DeviceVersion", Read(Addr::DeviceVersion, VERSION_TEXT_SIZE), {"TZAreadRegister", "TZAreadRegister"},
     "address=1395"},
    {"read DeviceFirmwareVersion", Read(Addr::FirmwareVersion, VERSION_TEXT_SIZE), NONE},
    {"read DeviceTLVersionMajor", Read(Addr::TLVersionMajor), {"TZAgetVersion"}},
    {"read DeviceTLVersionMinor", Read(Addr::TLVersionMinor), {"TZAgetVersion"}},
    {"read DeviceTLVersionSubMinor", Read(Addr::TLVersionSubMinor), {"TZAgetVersion"}},
    {"read DeviceConnectionStatus", Read(Addr::ConnectionStatus), {"TZAisConnected"}},
    {"write DeviceReset", Write<uint32_t>(Addr::DeviceReset, 1), {"TZAsendReset"}},
    {"read DeviceTemperatureSelector", Read(Addr::TemperatureSelector), NONE},
    {"write DeviceTemperatureSelector", Write<uint32_t>(Addr::TemperatureSelector, 1), NONE},
    {"read DeviceTemperature", Read(Addr::Temperature), {"TZAreadRegister"}, "address=269"},
    {"write DeviceTemperature", Write(Addr::Temperature, 1.0f), NONE},
    {"write WriteCurrentConfigToNvm", Write<uint32_t>(Addr::WriteConfigToNvm, 1), {"TZAwriteCurrentConfigToNvm"}},
    {"write RestoreDefaultConfig", Write<uint32_t>(Addr::RestoreDefaultConfig, 1), {"TZArestoreDefaultConfig"}},
    {"read GrabbingFilename", Read(Addr::GrabbingFilename, FILENAME_TEXT_SIZE), NONE},
    {"write GrabbingFilename",
     [](RemotePort& port) { port.SetText(Addr::GrabbingFilename, FILENAME_TEXT_SIZE, "/nonexistent/take"); }, NONE},
    {"write StartGrabbing", Write<uint32_t>(Addr::StartGrabbing, 1), {"TZAinitGrabbingConfig", "TZAstartGrabbing"},
     "file=/nonexistent/take.vlkstream"},
    {"write StopGrabbing", Write<uint32_t>(Addr::StopGrabbing, 1), {"TZAstartGrabbing"}},
    {"write AcquisitionMode single frame", Write<uint32_t>(Addr::AcquisitionMode, 0),
     {"TZAreadRegister", "TZAwriteRegister"}, "address=1 value=0"},
    {"write AcquisitionStart, single frame", Write<uint32_t>(Addr::AcquisitionStart, 1),
     {"TZAreadRegister", "TZAwriteRegister"}, "address=1 value=16"},
    {"write AcquisitionStart, trigger pending", Write<uint32_t>(Addr::AcquisitionStart, 1), {"TZAreadRegister"}},
};
// clang-format on

TEST(RegisterReach, EachAccessMakesItsLibraryCallsAndNoOthers)
{
    // Opened once, outside the loop, because the rows build on each other; a fresh device per row
    // would lose the selectors, the file name and the mode.
    OneDevice device(USB_CAMERA);
    for (const Reach_& reach : REACHES)
    {
        SCOPED_TRACE(reach.access);
        // Drops the calls made by opening the device and by the row before, so the log belongs to
        // this one access.
        ASSERT_EQ(TzaSimClearCallLog(), 0);
        reach.run(device.Port());
        const std::vector<std::string> log = CallLog();
        EXPECT_EQ(CalledOperations(), reach.calls);
        if (*reach.last_call_holds != '\0' && !log.empty())
        {
            // The check before this one does not end the test, so the log may be empty although
            // calls were expected; back() is only reached when it is not.
            EXPECT_NE(log.back().find(reach.last_call_holds), std::string::npos) << log.back();
        }
    }
}
} // namespace

namespace
{
// The payload estimate of every device type of the catalogue: 33 bytes per ToF pixel, the
// colour bytes, 68 bytes of trailers; a type the producer does not know gets 68.
TEST(PayloadSize, EveryDeviceTypeGetsItsLargestFrame)
{
    // Worked out, TZA-S8 gives 33 x 64 + 68 = 2180. The C models of the Q and V series add 2073600
    // pixels of 3 colour bytes, while TZA-C26 has no ToF part and counts 2 bytes per pixel:
    // 26158080 x 2 + 68 = 52316228.
    const struct
    {
        const char* model;
        uint32_t expected;
    } types[] = {
        {"TZA-S8", 33u * 64 + 68},
        {"TZA-Q160", 33u * 19200 + 68},
        {"TZA-Q320", 33u * 76800 + 68},
        {"TZA-Q320C", 33u * 76800 + 2073600u * 3 + 68},
        {"TZA-W352", 33u * 101024 + 68},
        {"TZA-V640", 33u * 307200 + 68},
        {"TZA-V640C", 33u * 307200 + 2073600u * 3 + 68},
        {"TZA-C26", 26158080u * 2 + 68},
        {"TZA-PROTO", 68},
    };
    LyrSupport::ConfigureWorld("bus=usb,type=0x0101,delay=0;bus=usb,type=0x0201,delay=0;bus=usb,type=0x0301,delay=0;"
                               "bus=usb,type=0x0302,delay=0;bus=usb,type=0x0401,delay=0;bus=usb,type=0x0501,delay=0;"
                               "bus=usb,type=0x0502,delay=0;bus=usb,type=0x0601,delay=0;bus=usb,type=0x7F01,delay=0",
                               NETWORKS);
    LyrConsumer consumer;
    const std::vector<std::string> ids = consumer.UpdateDevices();
    // One camera was configured for each row; a type that is not listed at all stops the test
    // here.
    ASSERT_EQ(ids.size(), sizeof(types) / sizeof(types[0]));
    // Counts the IDs that met their row. An ID matching no model would otherwise pass without any
    // check.
    size_t checked = 0;
    for (const std::string& id : ids)
    {
        const DEV_HANDLE device = consumer.OpenDevice(id);
        RemotePort port(consumer.api, RemotePortOf(consumer, device));
        // The dash added to the model keeps TZA-Q320 from matching the ID of a TZA-Q320C, so an ID
        // fits at most one row. Searching with rfind from position 0 tests only the beginning of
        // the ID.
        for (const auto& type : types)
        {
            // A camera's ID begins with its model.
            if (id.rfind(std::string(type.model) + "-", 0) == 0)
            {
                EXPECT_EQ(port.Value<uint32_t>(Addr::PayloadSize), type.expected) << id;
                ++checked;
            }
        }
        // Each camera is closed before the next is opened, also after a failed comparison, since
        // EXPECT lets the loop go on.
        EXPECT_EQ(consumer.api.DevClose(device), GC_ERR_SUCCESS);
    }
    EXPECT_EQ(checked, ids.size());
}
} // namespace
