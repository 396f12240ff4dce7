// The camera producer's core configuration: its branding and its library object.
#include "GenTLBrandingLYR.h"
#include "GenTLCore.h"
#include "GenTLLibraryLYR.h"
#include "SmartPointers.h"

namespace
{
GenTLCore::SharedPointer<GenTLCore::GenTLBranding> CreateBrandingLYR()
{
    return GenTLCore::MakeSharedPointer<GenTLCore::Lyr::GenTLBrandingLYR>();
}

GenTLCore::SharedPointer<GenTLCore::GenTLLibrary> CreateLibraryLYR()
{
    return GenTLCore::MakeSharedPointer<GenTLCore::Lyr::GenTLLibraryLYR>();
}
} // namespace

GenTLCore::CoreConfig GenTLCore::CreateGenTLCoreConfig()
{
    return {&CreateBrandingLYR, &CreateLibraryLYR, nullptr};
}
