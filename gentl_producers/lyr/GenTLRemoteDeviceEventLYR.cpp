/*
 * Passes the data size limit to the framework's virtual event and adds nothing.
 */
#include "GenTLRemoteDeviceEventLYR.h"

namespace GenTLCore
{
namespace Lyr
{

GenTLRemoteDeviceEventLYR::GenTLRemoteDeviceEventLYR(size_t max_data_size)
    : GenTLVirtualRemoteDeviceEvent(max_data_size)
{
}

} // namespace Lyr
} // namespace GenTLCore
