#ifndef GENTL_PRODUCERS_LYR_GENTL_REMOTE_DEVICE_EVENT_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_REMOTE_DEVICE_EVENT_LYR_H

#include "GenTLRemoteDeviceEvent.h"

#include <cstddef>

namespace GenTLCore
{
namespace Lyr
{

// The Device's remote-device event: virtual packets of at most `max_data_size` data bytes.
class GenTLRemoteDeviceEventLYR : public GenTLVirtualRemoteDeviceEvent
{
public:
    explicit GenTLRemoteDeviceEventLYR(size_t max_data_size);
    ~GenTLRemoteDeviceEventLYR() override = default;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
