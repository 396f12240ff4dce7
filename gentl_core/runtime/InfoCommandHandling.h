#ifndef GENTL_CORE_INFO_COMMAND_HANDLING_H
#define GENTL_CORE_INFO_COMMAND_HANDLING_H

// The GenTL "get-info" answer protocol, implemented once for every *GetInfo query:
// a null buffer asks for the size (and type) only, the size of a string counts its NUL,
// and on failure nothing at all is written to the caller's buffer, type or size.
// Modules decide what to answer; these functions decide how it is handed over.

#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTL_v1_6.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace GenTLCore
{
using GenTL::GC_ERROR;
using GenTL::INFO_DATATYPE;

// Answers a fixed-size value of type T, copied in host byte order. Under relaxed error
// handling a consumer may give a buffer without a size pointer; the value is then
// written unchecked, as such consumers expect.
template <class T>
GC_ERROR ReportNumericInfo(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, INFO_DATATYPE datatype, T value)
{
    if (piSize == nullptr && !(pBuffer != nullptr && GetBranding()->RelaxedErrorHandling()))
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "Invalid buffer size pointer in a get-info function.");
    if (piType == nullptr && !GetBranding()->RelaxedErrorHandling())
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER,
                         "Pointer for datatype value set to NULL in a get-info function.");
    if (pBuffer != nullptr)
    {
        if (piSize != nullptr && *piSize < sizeof(T))
            return RetErrMsg(GenTL::GC_ERR_BUFFER_TOO_SMALL,
                             "A buffer passed to the get-info function is too small to hold given numeric value.");
        std::memcpy(pBuffer, &value, sizeof(T));
    }
    if (piType != nullptr)
        *piType = datatype;
    if (piSize != nullptr)
        *piSize = sizeof(T);
    return RetOK();
}

GC_ERROR ReportInt32Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, int32_t value);
GC_ERROR ReportUint32Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint32_t value);
GC_ERROR ReportUint16Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint16_t value);
GC_ERROR ReportUint64Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint64_t value);
// One byte, 0 or 1 (bool8_t).
GC_ERROR ReportBool8Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, bool value);
GC_ERROR ReportSizetInfo(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, size_t value);
// The pointer value itself (8 bytes), not what it points to.
GC_ERROR ReportPtrInfo(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* value);

// A string with its terminating NUL; the size answered is length + 1.
GC_ERROR ReportStringInfo(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const std::string& value);
// Raw bytes without terminator. `data` must be non-null and `data_size` non-zero:
// callers that may have nothing to report answer otherwise.
GC_ERROR ReportBufferInfo(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* data, size_t data_size);
// A string for the ID queries that carry no data type (TLGetInterfaceID and the like).
GC_ERROR ReportSimpleString(char* pBuffer, size_t* piSize, const std::string& value);

} // namespace GenTLCore

#endif
