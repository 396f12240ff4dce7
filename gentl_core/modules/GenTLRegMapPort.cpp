#include "GenTLRegMapPort.h"

#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "InfoCommandHandling.h"
#include "Logger.h"
#include "MiscUtils.h"

#include <utility>

namespace GenTLCore
{
using namespace GenTL;

namespace
{
GC_ERROR PortNotImplemented()
{
    return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "Port functionality not implemented for this module.");
}
} // namespace

GC_ERROR GenTLRegMapPort::DoReadPort(uint64_t address, void* buffer, size_t& size)
{
    if (!PortImplemented())
        return PortNotImplemented();
    return ReadFromRegMap(address, buffer, size);
}

GC_ERROR GenTLRegMapPort::DoWritePort(uint64_t address, const void* buffer, size_t& size)
{
    if (!PortImplemented())
        return PortNotImplemented();
    return WriteToRegMap(address, buffer, size);
}

GC_ERROR GenTLRegMapPort::DoGetPortInfo(PORT_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const
{
    if (!PortImplemented())
        return PortNotImplemented();
    switch (cmd)
    {
    case PORT_INFO_ID: return ReportStringInfo(type, buffer, size, GetID());
    case PORT_INFO_VENDOR: return ReportStringInfo(type, buffer, size, BrandingTexts().vendor);
    case PORT_INFO_MODEL: return ReportStringInfo(type, buffer, size, BrandingTexts().model);
    case PORT_INFO_TLTYPE: return ReportStringInfo(type, buffer, size, BrandingTexts().tl_type);
    case PORT_INFO_MODULE: return ReportStringInfo(type, buffer, size, GetModuleName());
    case PORT_INFO_LITTLE_ENDIAN: return ReportBool8Info(type, buffer, size, IsLittleEndian());
    case PORT_INFO_BIG_ENDIAN: return ReportBool8Info(type, buffer, size, !IsLittleEndian());
    case PORT_INFO_ACCESS_READ:
    case PORT_INFO_ACCESS_WRITE: return ReportBool8Info(type, buffer, size, true);
    case PORT_INFO_ACCESS_NA:
    case PORT_INFO_ACCESS_NI: return ReportBool8Info(type, buffer, size, false);
    case PORT_INFO_VERSION: return ReportStringInfo(type, buffer, size, BrandingTexts().version);
    case PORT_INFO_PORTNAME: return ReportStringInfo(type, buffer, size, GetPortName());
    default: return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "GetPortInfo: unknown port info command requested");
    }
}

void GenTLRegMapPort::TakeBrandingTexts() const
{
    // All four or none: an allocation failure leaves them to be taken at the next question.
    const GenTLBranding* brand = GetBranding();
    BrandingTexts_ texts{brand->TLVendorName(), brand->TLModelName(), brand->TLTypeName(), brand->TLVersionString()};
    branding_texts = std::move(texts);
    branding_texts_taken = true;
}

GC_ERROR GenTLRegMapPort::PrepareFeaturePersistence()
{
    if (!OnCustomFeaturesPersistStart())
        return RetErrMsg(GC_ERR_ACCESS_DENIED,
                         "TL-specific features refused to prepare for feature persistence operation.");
    if (!OnCoreFeaturesPersistStart())
    {
        // The producer's side already started: close it again; its answer changes nothing.
        OnCustomFeaturesPersistEnd();
        return RetErrMsg(GC_ERR_ACCESS_DENIED, "Core features refused to prepare for feature persistence operation.");
    }
    return RetOK();
}

void GenTLRegMapPort::CleanupFeaturePersistence()
{
    const bool ok = OnCoreFeaturesPersistEnd() && OnCustomFeaturesPersistEnd();
    if (!ok)
    {
        TLLOG("Control", TLLOG_WARNING)
            << "Failure reported during cleanup at the end of feature persistence operation." << std::endl;
    }
}

GC_ERROR GenTLRegMapPort::PrepareRegisterStreaming()
{
    if (!OnCustomRegistersStreamStart())
        return RetErrMsg(GC_ERR_ACCESS_DENIED,
                         "TL-specific registers refused to prepare for register streaming operation.");
    if (!OnCoreRegistersStreamStart())
    {
        OnCustomRegistersStreamEnd();
        return RetErrMsg(GC_ERR_ACCESS_DENIED, "Core registers refused to prepare for register streaming operation.");
    }
    return RetOK();
}

void GenTLRegMapPort::CleanupRegisterStreaming()
{
    const bool ok = OnCoreRegistersStreamEnd() && OnCustomRegistersStreamEnd();
    if (!ok)
    {
        TLLOG("Control", TLLOG_ERROR) << "Failure reported during cleanup at the end of register streaming operation."
                                      << std::endl;
    }
}

} // namespace GenTLCore
