#ifndef GENTL_PRODUCERS_LYR_GENTL_REMOTE_DEVICE_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_REMOTE_DEVICE_LYR_H

// The camera's remote port: besides the remote XML text, 42 registers whose reads and
// writes are camera settings and commands of the shared camera wrapper. The register
// map checks addresses, sizes and access; the handlers here only route a typed value to
// the wrapper and pass its code on.

#include "GenTLRemoteDevice.h"
#include "SmartPointers.h"
#include "TzaBox.h"

#include <cstdint>
#include <string>

namespace GenTLCore
{
namespace Lyr
{

class GenTLRemoteDeviceLYR : public GenTLVirtualRemoteDevice
{
public:
    // `box` is the Device's open camera wrapper; closing it is the Device's matter.
    GenTLRemoteDeviceLYR(const SharedPointer<DeviceTag>& tag, const SharedPointer<TzaBox>& box);
    ~GenTLRemoteDeviceLYR() override;

protected:
    GC_ERROR DoReadPort(uint64_t address, void* buffer, size_t& size) override;
    GC_ERROR DoWritePort(uint64_t address, const void* buffer, size_t& size) override;

    void AddCustomRegisters() override;

    using GenTLRegisterMap::DoReadCustomRegister;
    using GenTLRegisterMap::DoWriteCustomRegister;
    GC_ERROR DoReadCustomRegister(unsigned int id, uint32_t& value) override;
    GC_ERROR DoReadCustomRegister(unsigned int id, float32_t& value) override;
    GC_ERROR DoReadCustomRegister(unsigned int id, int32_t& value) override;
    GC_ERROR DoReadCustomRegister(unsigned int id, RegBytes& value) override;
    GC_ERROR DoReadCustomRegister(unsigned int id, std::string& value) override;
    GC_ERROR DoWriteCustomRegister(unsigned int id, uint32_t value) override;
    GC_ERROR DoWriteCustomRegister(unsigned int id, int32_t value) override;
    GC_ERROR DoWriteCustomRegister(unsigned int id, float32_t value) override;
    GC_ERROR DoWriteCustomRegister(unsigned int id, const std::string& value) override;
    GC_ERROR DoGetCustomRegisterSize(unsigned int id, size_t& size) override;

private:
    const SharedPointer<TzaBox> box;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
