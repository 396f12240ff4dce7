#ifndef GENTL_PRODUCERS_LYR_GENTL_REMOTE_DEVICE_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_REMOTE_DEVICE_LYR_H

#include "GenTLRemoteDevice.h"
#include "TzaBox.h"

namespace GenTLCore
{
namespace Lyr
{

// The camera's own port. It shares the Device's camera wrapper; the camera registers
// come with the register map.
class GenTLRemoteDeviceLYR : public GenTLVirtualRemoteDevice
{
public:
    GenTLRemoteDeviceLYR(const SharedPointer<DeviceTag>& tag, const SharedPointer<TzaBox>& box);
    ~GenTLRemoteDeviceLYR() override = default;

private:
    const SharedPointer<TzaBox> box;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
