#include "InfoCommandHandling.h"

#include "CoreAssert.h"

namespace GenTLCore
{
using namespace GenTL;

namespace
{
// The failures build their texts out of line, so that the answer itself, asked all the
// time, runs without the stack frame the text needs.
[[gnu::cold]] GC_ERROR RetInfoFailure(GC_ERROR code, const char* text)
{
    return RetErrMsg(code, text);
}

// String-like answers share everything but the bytes, the type and the too-small text.
// A size pointer is required even under relaxed handling: without it nothing tells how
// much of the caller's buffer may be written. Built into each answer rather than called:
// string answers are the commonest info calls.
[[gnu::always_inline]] inline GC_ERROR ReportBytes(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize,
                                                   INFO_DATATYPE datatype, const void* bytes, size_t needed,
                                                   const char* too_small_text)
{
    if (piSize == nullptr)
        return RetInfoFailure(GC_ERR_INVALID_PARAMETER,
                              "Output buffer size pointer set to NULL in a get-info function.");
    if (piType == nullptr && !GetBranding()->RelaxedErrorHandling())
        return RetInfoFailure(GC_ERR_INVALID_PARAMETER,
                              "Pointer for datatype value set to NULL in a get-info function.");
    if (pBuffer != nullptr)
    {
        if (*piSize < needed)
            return RetInfoFailure(GC_ERR_BUFFER_TOO_SMALL, too_small_text);
        std::memcpy(pBuffer, bytes, needed);
    }
    if (piType != nullptr)
        *piType = datatype;
    *piSize = needed;
    return RetOK();
}
} // namespace

GC_ERROR ReportInt32Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, int32_t value)
{
    return ReportNumericInfo<int32_t>(piType, pBuffer, piSize, INFO_DATATYPE_INT32, value);
}

GC_ERROR ReportUint32Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint32_t value)
{
    return ReportNumericInfo<uint32_t>(piType, pBuffer, piSize, INFO_DATATYPE_UINT32, value);
}

GC_ERROR ReportUint16Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint16_t value)
{
    return ReportNumericInfo<uint16_t>(piType, pBuffer, piSize, INFO_DATATYPE_UINT16, value);
}

GC_ERROR ReportUint64Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint64_t value)
{
    return ReportNumericInfo<uint64_t>(piType, pBuffer, piSize, INFO_DATATYPE_UINT64, value);
}

GC_ERROR ReportBool8Info(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, bool value)
{
    static_assert(sizeof(bool8_t) == 1, "bool8_t is one byte");
    return ReportNumericInfo<bool8_t>(piType, pBuffer, piSize, INFO_DATATYPE_BOOL8, value);
}

GC_ERROR ReportSizetInfo(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, size_t value)
{
    return ReportNumericInfo<size_t>(piType, pBuffer, piSize, INFO_DATATYPE_SIZET, value);
}

GC_ERROR ReportPtrInfo(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* value)
{
    return ReportNumericInfo<const void*>(piType, pBuffer, piSize, INFO_DATATYPE_PTR, value);
}

GC_ERROR ReportStringInfo(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const std::string& value)
{
    // c_str() is NUL-terminated, so length + 1 bytes are always there to copy.
    return ReportBytes(piType, pBuffer, piSize, INFO_DATATYPE_STRING, value.c_str(), value.size() + 1,
                       "A buffer passed to the get-info function is too small to hold given string value.");
}

GC_ERROR ReportBufferInfo(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* data, size_t data_size)
{
    GENTL_ASSERT_MSG(data != nullptr && data_size > 0, "data!=NULL && data_size>0");
    return ReportBytes(piType, pBuffer, piSize, INFO_DATATYPE_BUFFER, data, data_size,
                       "A buffer passed to the get-info function is too small to hold given buffer data.");
}

GC_ERROR ReportSimpleString(char* pBuffer, size_t* piSize, const std::string& value)
{
    if (piSize == nullptr)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "Output buffer size pointer set to NULL in a get-info function.");
    const size_t needed = value.size() + 1;
    if (pBuffer != nullptr)
    {
        if (*piSize < needed)
            return RetErrMsg(GC_ERR_BUFFER_TOO_SMALL,
                             "A string buffer passed to the function is too small to hold given string value.");
        std::memcpy(pBuffer, value.c_str(), needed);
    }
    *piSize = needed;
    return RetOK();
}

} // namespace GenTLCore
