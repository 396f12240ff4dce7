#ifndef CORE_TESTS_DEVICE_MODULE_TEST_SUPPORT_H
#define CORE_TESTS_DEVICE_MODULE_TEST_SUPPORT_H

// A small producer of Interfaces and Devices for driving the modules directly, where the
// consumer's side cannot hit a window on purpose (a call that looked a module up just
// before another thread closed it) or cannot make the producer fail (out of memory in a
// post-construction).

#include "AcquisitionTestSupport.h"
#include "GenTLInterface.h"
#include "GenTLLocalDevice.h"
#include "GenTLRemoteDevice.h"

#include <new>
#include <string>
#include <vector>

namespace DeviceModuleTest
{
using namespace GenTLCore;

class NamedDeviceTag : public DeviceTag
{
public:
    explicit NamedDeviceTag(std::string name_) : name(std::move(name_)) {}
    std::string GetUniqueString() const override { return name; }
    bool IsSameDevice(const DeviceTag* other) const override { return other->GetUniqueString() == name; }
    std::string GetVendor() const override { return "vendor"; }
    std::string GetModel() const override { return "model"; }
    std::string GetVersion() const override { return "1"; }
    std::string GetSerialNumber() const override { return name; }
    bool SupportsUserID() const override { return false; }
    std::string GetUserID() const override { return {}; }
    std::string GetManufacturerInfo() const override { return {}; }
    int32_t GetTLSpecVersionMajor() const override { return 0; }
    int32_t GetTLSpecVersionMinor() const override { return 0; }
    bool IsMisconfigured() const override { return false; }
    bool IsControlReady() const override { return true; }
    bool IsMonitorReady() const override { return true; }
    void UpdateTag(const DeviceTag*) override {}
    bool VerifyAlternativeID(const std::string&, const std::string&) const override { return false; }

private:
    const std::string name;
};

// A remote port whose post-construction can run out of memory.
class FailingRemote : public GenTLVirtualRemoteDevice
{
public:
    FailingRemote(const SharedPointer<DeviceTag>& tag, bool fail_) : GenTLVirtualRemoteDevice(tag), fail(fail_) {}

protected:
    void AddCustomRegisters() override
    {
        if (fail)
            throw std::bad_alloc();
    }

private:
    const bool fail;
};

// A Device whose remote port and event engine the test watches, with one data stream
// (a StreamTest::ScriptedStream) when `streaming` is set.
class PlainDevice : public GenTLLocalDevice
{
public:
    explicit PlainDevice(const SharedPointer<DeviceTag>& tag_) : GenTLLocalDevice(tag_), tag(tag_) {}

    bool remote_runs_out_of_memory = false;
    bool streaming = false;
    int disconnects_without_tag = 0;
    int engine_starts = 0;

protected:
    SharedPointer<GenTLRemoteDeviceEvent> CreateRemoteDeviceEvent() override
    {
        return MakeSharedPointer<GenTLVirtualRemoteDeviceEvent>(16);
    }
    SharedPointer<GenTLRemoteDevice> CreateRemoteDevice() override
    {
        return MakeSharedPointer<FailingRemote>(tag, remote_runs_out_of_memory);
    }
    std::vector<SharedPointer<GenTLDataStream>> CreateDataStreams() override
    {
        return {MakeSharedPointer<StreamTest::ScriptedStream>(StreamTest::MakeTestTag())};
    }
    GC_ERROR Connect(GenTL::DEVICE_ACCESS_FLAGS) override { return GenTL::GC_ERR_SUCCESS; }
    void Disconnect(DeviceTag* tag) override
    {
        if (tag == nullptr)
            ++disconnects_without_tag;
    }
    bool HasStreamingInterface() const override { return streaming; }
    bool HasEventInterface() const override { return true; }
    GC_ERROR GetTimestampFrequency(uint64_t& ticks) const override
    {
        ticks = 1;
        return GenTL::GC_ERR_SUCCESS;
    }
    std::string GetCurrentUserID() const override { return {}; }
    GC_ERROR StartEventEngine(GenTLRemoteDeviceEvent*) override
    {
        ++engine_starts;
        return GenTL::GC_ERR_SUCCESS;
    }
    bool StopEventEngine() override { return true; }

private:
    const SharedPointer<DeviceTag> tag;
};

// Lists the devices named in `names`.
class ListingInterface : public GenTLInterface
{
public:
    explicit ListingInterface(const SharedPointer<InterfaceTag>& tag) : GenTLInterface(tag) {}

    std::vector<std::string> names{"cam1", "cam2"};
    int listings = 0;

protected:
    GC_ERROR ListCurrentDevices(std::vector<SharedPointer<DeviceTag>>& tags, uint64_t) override
    {
        ++listings;
        for (const std::string& name : names)
            tags.push_back(MakeSharedPointer<NamedDeviceTag>(name));
        return GenTL::GC_ERR_SUCCESS;
    }
    SharedPointer<GenTLLocalDevice> CreateDevice(const SharedPointer<DeviceTag>& tag) override
    {
        return MakeSharedPointer<PlainDevice>(tag);
    }
};

class NamedInterfaceTag : public InterfaceTag
{
public:
    std::string GetUniqueString() const override { return "eth0"; }
    std::string GetInfoString() const override { return "eth0"; }
    bool IsSameInterface(const InterfaceTag* other) const override { return other->GetUniqueString() == "eth0"; }
    bool VerifyAlternativeID(const std::string&, const std::string&) const override { return false; }
};

template <class T>
SharedPointer<T> PostConstructed(SharedPointer<T> object)
{
    object->PostConstruct();
    return object;
}

} // namespace DeviceModuleTest

#endif
