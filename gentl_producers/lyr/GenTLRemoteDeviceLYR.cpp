#include "GenTLRemoteDeviceLYR.h"

namespace GenTLCore
{
namespace Lyr
{

GenTLRemoteDeviceLYR::GenTLRemoteDeviceLYR(const SharedPointer<DeviceTag>& tag, const SharedPointer<TzaBox>& box_)
    : GenTLVirtualRemoteDevice(tag), box(box_)
{
}

} // namespace Lyr
} // namespace GenTLCore
