#ifndef API_TESTS_DEVICE_TEST_SUPPORT_H
#define API_TESTS_DEVICE_TEST_SUPPORT_H

// A consumer with one Interface open ("eth0" of the test producer), and short forms of
// the calls the Interface and Device tests repeat: scripting the devices the producer
// lists, reading the published device list, opening devices, and reading device info.

#include "SystemTestSupport.h"

#include <string>
#include <vector>

namespace DeviceTest
{
using namespace SystemTest;
using ScriptedDevice = TestProducer::Script::Device;
using Ids = std::vector<std::string>;

// A device of the script with a serial number and an "RGB" value derived from its name.
inline ScriptedDevice Device(const std::string& unique)
{
    ScriptedDevice device;
    device.unique = unique;
    device.serial = "SN-" + unique;
    device.rgb = "rgb-" + unique;
    return device;
}

class DeviceFixture : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        Lists({"eth0"});
        itf = OpenInterface(InterfaceID("eth0"));
        ASSERT_NE(itf, nullptr);
    }

    // The producer lists these devices from now on (the test branding makes each ID the
    // device's unique string).
    void ListsDevices(const std::vector<std::string>& uniques)
    {
        std::vector<ScriptedDevice> devices;
        for (const std::string& unique : uniques)
            devices.push_back(Device(unique));
        script.SetDevices(devices);
    }

    // IFUpdateDeviceList, expected to succeed; returns its changed flag as 0 or 1.
    int UpdateDevices()
    {
        bool8_t changed = 0;
        EXPECT_EQ(api.IFUpdateDeviceList(itf, &changed, 1000), GC_ERR_SUCCESS);
        return changed ? 1 : 0;
    }

    Ids PublishedDevices()
    {
        uint32_t count = 0;
        EXPECT_EQ(api.IFGetNumDevices(itf, &count), GC_ERR_SUCCESS);
        Ids ids;
        for (uint32_t i = 0; i < count; ++i)
        {
            char id[256] = {};
            size_t size = sizeof id;
            EXPECT_EQ(api.IFGetDeviceID(itf, i, id, &size), GC_ERR_SUCCESS) << i;
            ids.push_back(id);
        }
        return ids;
    }

    GC_ERROR TryOpenDevice(const std::string& id, DEVICE_ACCESS_FLAGS flags, DEV_HANDLE* device)
    {
        *device = GENTL_INVALID_HANDLE;
        return api.IFOpenDevice(itf, id.c_str(), flags, device);
    }

    DEV_HANDLE OpenDevice(const std::string& id, DEVICE_ACCESS_FLAGS flags = DEVICE_ACCESS_CONTROL)
    {
        DEV_HANDLE device = GENTL_INVALID_HANDLE;
        EXPECT_EQ(TryOpenDevice(id, flags, &device), GC_ERR_SUCCESS) << id << " " << GetLastError(api).text;
        return device;
    }

    PORT_HANDLE RemotePort(DEV_HANDLE device)
    {
        PORT_HANDLE port = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.DevGetPort(device, &port), GC_ERR_SUCCESS) << GetLastError(api).text;
        return port;
    }

    // The device's first data stream, opened.
    DS_HANDLE OpenStream(DEV_HANDLE device)
    {
        char id[256] = {};
        size_t size = sizeof id;
        EXPECT_EQ(api.DevGetDataStreamID(device, 0, id, &size), GC_ERR_SUCCESS);
        DS_HANDLE stream = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.DevOpenDataStream(device, id, &stream), GC_ERR_SUCCESS) << GetLastError(api).text;
        return stream;
    }

    std::string DeviceInfoString(DEV_HANDLE device, DEVICE_INFO_CMD cmd)
    {
        char text[512] = {};
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.DevGetInfo(device, cmd, &type, text, &size), GC_ERR_SUCCESS) << cmd;
        EXPECT_EQ(type, INFO_DATATYPE_STRING) << cmd;
        return text;
    }

    // DEVICE_INFO_ACCESS_STATUS through the Interface: answered open or closed.
    int32_t AccessStatus(const std::string& id)
    {
        int32_t status = -1;
        size_t size = sizeof status;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.IFGetDeviceInfo(itf, id.c_str(), DEVICE_INFO_ACCESS_STATUS, &type, &status, &size),
                  GC_ERR_SUCCESS)
            << id;
        EXPECT_EQ(type, INFO_DATATYPE_INT32);
        return status;
    }

    IF_HANDLE itf = GENTL_INVALID_HANDLE;
};

} // namespace DeviceTest

#endif
