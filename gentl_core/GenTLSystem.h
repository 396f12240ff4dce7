#ifndef GENTL_CORE_GENTL_SYSTEM_H
#define GENTL_CORE_GENTL_SYSTEM_H

// The System module: the root of the module tree, owned by the library object while it
// is initialised and opened by TLOpen. For now it only answers what the library asks of
// it; interface lists, ports and events join it with the module base.

#include "GenTLHandle.h"
#include "GenTL_v1_6.h"

#include <cstddef>

namespace GenTLCore
{

class GenTLSystem : public GenTLHandle
{
public:
    ~GenTLSystem() override = default;

    // TLGetInfo and GCGetInfo; runs under the System's instance lock.
    GC_ERROR GetSystemInfo(GenTL::TL_INFO_CMD iInfoCmd, GenTL::INFO_DATATYPE* piType, void* pBuffer,
                           size_t* piSize);

protected:
    // The producer's System answers the info commands.
    virtual GC_ERROR DoGetSystemInfo(GenTL::TL_INFO_CMD iInfoCmd, GenTL::INFO_DATATYPE* piType, void* pBuffer,
                                     size_t* piSize);
};

} // namespace GenTLCore

#endif
