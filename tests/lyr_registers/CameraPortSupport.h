#ifndef LYR_REGISTERS_CAMERA_PORT_SUPPORT_H
#define LYR_REGISTERS_CAMERA_PORT_SUPPORT_H

// A consumer of LyrTL.cti that has one device of the simulated world open and holds its
// remote port, with typed reads and writes of the camera registers. The simulated
// library is the one the producer runs on (same soname, loaded once), so a test steers
// the cameras behind the producer through its test-control API.

#include "GenTLApi.h"
#include "LyrProducerSupport.h"
#include "TzaSimControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CameraPortTest
{
using namespace GenTL;
using TestSupport::GetLastError;
using TestSupport::LastError;

// Camera register addresses of the remote port.
namespace Addr
{
constexpr uint64_t FrameRate = 0x50000010;
constexpr uint64_t IntegrationTime = 0x50000014;
constexpr uint64_t ModulationFrequency = 0x50000018;
constexpr uint64_t GlobalOffset = 0x5000001C;
constexpr uint64_t PayloadSize = 0x50000020;
constexpr uint64_t AcquisitionMode = 0x50000024;
constexpr uint64_t AcquisitionStart = 0x50000028;
constexpr uint64_t AcquisitionStop = 0x5000002C;
constexpr uint64_t ChunkModeActive = 0x50000030;
constexpr uint64_t GenDCStreamingMode = 0x50000038;
constexpr uint64_t FrameMode = 0x51000000;
// Selection flag of channel index k (1 distance ... 13 8-bit amplitude).
constexpr uint64_t Channel(int k)
{
    return 0x51000004 + 4 * static_cast<uint64_t>(k - 1);
}
constexpr uint64_t RegisterSelector = 0x51000054;
constexpr uint64_t RegisterValue = 0x51000058;
constexpr uint64_t LibParamSelector = 0x5100005C;
constexpr uint64_t LibParamValue = 0x51000060;
constexpr uint64_t DeviceVersion = 0x51200000;
constexpr uint64_t FirmwareVersion = 0x51200020;
constexpr uint64_t TLVersionMajor = 0x51200050;
constexpr uint64_t TLVersionMinor = 0x51200054;
constexpr uint64_t TLVersionSubMinor = 0x51200058;
constexpr uint64_t ConnectionStatus = 0x5120005C;
constexpr uint64_t DeviceReset = 0x51200060;
constexpr uint64_t TemperatureSelector = 0x51200064;
constexpr uint64_t Temperature = 0x51200068;
constexpr uint64_t WriteConfigToNvm = 0x5120006C;
constexpr uint64_t RestoreDefaultConfig = 0x51200070;
constexpr uint64_t GrabbingFilename = 0x51200080;
constexpr uint64_t StartGrabbing = 0x51300000;
constexpr uint64_t StopGrabbing = 0x51300004;
constexpr uint64_t RemoteXml = 0xF0000000;
} // namespace Addr

constexpr size_t VERSION_TEXT_SIZE = 30;
constexpr size_t FILENAME_TEXT_SIZE = 1000;

// Small cameras that answer discoveries at once.
inline const char* const USB_CAMERA = "bus=usb,type=0x0201,delay=0,serial=4711";
inline const char* const NET_CAMERA = "bus=net,type=0x0302,delay=0,serial=4712";
inline const char* const NETWORKS = "192.168.1.10/24";

using LyrSupport::LyrConsumer;

inline PORT_HANDLE RemotePortOf(LyrConsumer& consumer, DEV_HANDLE device)
{
    PORT_HANDLE port = GENTL_INVALID_HANDLE;
    EXPECT_EQ(consumer.api.DevGetPort(device, &port), GC_ERR_SUCCESS) << consumer.GetLastError().text;
    return port;
}

// The library calls since the last clear, one line each ("TZAsetFrameRate h=3 value=...").
using LyrSupport::CallLog;

// The operation names of the calls since the last clear, in call order.
inline std::vector<std::string> CalledOperations()
{
    std::vector<std::string> names;
    for (const std::string& line : CallLog())
        names.push_back(line.substr(0, line.find(' ')));
    return names;
}

// Typed access to one remote port.
class RemotePort
{
public:
    RemotePort(const TestSupport::GenTLApi& api_, PORT_HANDLE port_) : api(api_), port(port_) {}

    GC_ERROR Read(uint64_t address, void* buffer, size_t size)
    {
        size_t done = size;
        const GC_ERROR err = api.GCReadPort(port, address, buffer, &done);
        if (err == GC_ERR_SUCCESS)
        {
            EXPECT_EQ(done, size) << std::hex << address;
        }
        return err;
    }
    GC_ERROR Write(uint64_t address, const void* buffer, size_t size)
    {
        size_t done = size;
        const GC_ERROR err = api.GCWritePort(port, address, buffer, &done);
        if (err == GC_ERR_SUCCESS)
        {
            EXPECT_EQ(done, size) << std::hex << address;
        }
        return err;
    }

    template <class T>
    GC_ERROR Get(uint64_t address, T& value)
    {
        return Read(address, &value, sizeof value);
    }
    template <class T>
    GC_ERROR Set(uint64_t address, T value)
    {
        return Write(address, &value, sizeof value);
    }
    // The value, or a failed expectation.
    template <class T>
    T Value(uint64_t address)
    {
        T value{};
        EXPECT_EQ(Get(address, value), GC_ERR_SUCCESS) << std::hex << address << ": " << GetLastError(api).text;
        return value;
    }
    void Put32(uint64_t address, uint32_t value)
    {
        EXPECT_EQ(Set(address, value), GC_ERR_SUCCESS) << std::hex << address << ": " << GetLastError(api).text;
    }

    // A string register read whole, up to its first NUL.
    std::string Text(uint64_t address, size_t size)
    {
        std::vector<char> bytes(size + 1, '\0');
        EXPECT_EQ(Read(address, bytes.data(), size), GC_ERR_SUCCESS) << std::hex << address;
        return bytes.data();
    }
    // A string register written the way GenICam writes strings: the whole register, the
    // text padded with NULs.
    GC_ERROR SetText(uint64_t address, size_t size, const std::string& text)
    {
        std::vector<char> bytes(size, '\0');
        std::memcpy(bytes.data(), text.data(), std::min(size, text.size()));
        return Write(address, bytes.data(), size);
    }

    // A camera register read and written through the selector and value registers.
    uint32_t CameraRegister(uint32_t address)
    {
        Put32(Addr::RegisterSelector, address);
        return Value<uint32_t>(Addr::RegisterValue);
    }
    void SetCameraRegister(uint32_t address, uint32_t value)
    {
        Put32(Addr::RegisterSelector, address);
        Put32(Addr::RegisterValue, value);
    }
    float LibParam(int32_t id)
    {
        EXPECT_EQ(Set(Addr::LibParamSelector, id), GC_ERR_SUCCESS);
        return Value<float>(Addr::LibParamValue);
    }

    const TestSupport::GenTLApi& api;
    PORT_HANDLE port;
};

// The simulated world set, the producer loaded, the world's only device open and its
// remote port at hand.
class OneDevice
{
public:
    explicit OneDevice(const char* cameras, const char* networks = NETWORKS)
    {
        LyrSupport::ConfigureWorld(cameras, networks);
        consumer = std::make_unique<LyrConsumer>();
        const std::vector<std::string> ids = consumer->UpdateDevices();
        EXPECT_EQ(ids.size(), 1u);
        if (ids.empty())
            return;
        device = consumer->OpenDevice(ids[0]);
        port = std::make_unique<RemotePort>(consumer->api, RemotePortOf(*consumer, device));
    }

    const TestSupport::GenTLApi& Api() const { return consumer->api; }
    RemotePort& Port() { return *port; }

    std::unique_ptr<LyrConsumer> consumer;
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    std::unique_ptr<RemotePort> port;
};

} // namespace CameraPortTest

#endif
