/*
 * Answers System info queries under the instance lock through a virtual method, whose default
 * refuses every command.
 */
#include "GenTLSystem.h"

#include "ErrorHandling.h"

namespace GenTLCore
{

GC_ERROR GenTLSystem::GetSystemInfo(GenTL::TL_INFO_CMD iInfoCmd, GenTL::INFO_DATATYPE* piType, void* pBuffer,
                                    size_t* piSize)
{
    // Held across the virtual call, so an override runs with the lock already taken.
    ScopeLock<SimpleLock> guard(GetInstLock());
    return DoGetSystemInfo(iInfoCmd, piType, pBuffer, piSize);
}

GC_ERROR GenTLSystem::DoGetSystemInfo(GenTL::TL_INFO_CMD, GenTL::INFO_DATATYPE*, void*, size_t*)
{
    return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetSystemInfo: system information is not available yet.");
}

} // namespace GenTLCore
