#ifndef GENTL_PRODUCERS_LYR_GENTL_INTERFACE_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_INTERFACE_LYR_H

#include "GenTLInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{
namespace Lyr
{

// The camera interface: its device list is the camera wrapper's discovery (USB, every
// local network, the stream files of the working directory). It offers a module event
// but fires none, and has no registers of its own.
class GenTLInterfaceLYR : public GenTLInterface
{
public:
    explicit GenTLInterfaceLYR(const SharedPointer<InterfaceTag>& tag);
    ~GenTLInterfaceLYR() override = default;

protected:
    bool OnCustomFeaturesPersistStart() override;
    bool OnCustomFeaturesPersistEnd() override;
    bool OnCustomRegistersStreamStart() override;
    bool OnCustomRegistersStreamEnd() override;
    GC_ERROR ListCurrentDevices(std::vector<SharedPointer<DeviceTag>>& tags, uint64_t timeout) override;
    // Never asked: the branding offers no direct-probe key.
    GC_ERROR ProbeSpecificDevice(const std::string& key, const std::string& value,
                                 SharedPointer<DeviceTag>& tag) override;
    SharedPointer<GenTLLocalDevice> CreateDevice(const SharedPointer<DeviceTag>& tag) override;
    void AddCustomRegisters() override;
    bool GetCustomModuleEventConfig(size_t& data_size) override;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
