#ifndef GENTL_PRODUCERS_LYR_GENTL_LOCAL_DEVICE_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_LOCAL_DEVICE_LYR_H

#include "DeviceTagLYR.h"
#include "GenTLLocalDevice.h"
#include "TzaBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{
namespace Lyr
{

// One camera or stream file. Each open makes a fresh camera wrapper and opens the device
// through it; the remote device and the one data stream created after that share the
// wrapper. The close closes the camera but keeps the wrapper until the next open.
class GenTLLocalDeviceLYR : public GenTLLocalDevice
{
public:
    explicit GenTLLocalDeviceLYR(const SharedPointer<DeviceTagLYR>& tag);
    ~GenTLLocalDeviceLYR() override;

protected:
    SharedPointer<GenTLRemoteDeviceEvent> CreateRemoteDeviceEvent() override;
    SharedPointer<GenTLRemoteDevice> CreateRemoteDevice() override;
    std::vector<SharedPointer<GenTLDataStream>> CreateDataStreams() override;
    GC_ERROR Connect(GenTL::DEVICE_ACCESS_FLAGS flags) override;
    void Disconnect(DeviceTag* tag) override;
    bool HasStreamingInterface() const override { return true; }
    bool HasEventInterface() const override { return true; }
    GC_ERROR GetTimestampFrequency(uint64_t& ticks_per_second) const override;
    // Never asked: the tags do not support user IDs.
    std::string GetCurrentUserID() const override { return {}; }
    // Starts nothing: this producer delivers no remote-device events.
    GC_ERROR StartEventEngine(GenTLRemoteDeviceEvent* event) override;
    bool StopEventEngine() override { return true; }

private:
    const SharedPointer<DeviceTagLYR> dev_tag;
    // Under the Device lock (open and close).
    SharedPointer<TzaBox> box;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
