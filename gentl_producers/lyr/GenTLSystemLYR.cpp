#include "GenTLSystemLYR.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLInterfaceLYR.h"
#include "InterfaceTagLYR.h"

namespace GenTLCore
{
namespace Lyr
{

// The one interface needs no discovery, so the time-out has nothing to bound.
GC_ERROR GenTLSystemLYR::ListCurrentInterfaces(std::vector<SharedPointer<InterfaceTag>>& tags, uint64_t)
{
    GENTL_ASSERT_MSG(tags.empty(), "cur_itfs.empty ()");
    tags.push_back(MakeSharedPointer<InterfaceTagLYR>());
    return GenTL::GC_ERR_SUCCESS;
}

SharedPointer<GenTLInterface> GenTLSystemLYR::CreateInterface(const SharedPointer<InterfaceTag>& tag)
{
    GENTL_ASSERT_MSG(DynamicPointerCast<InterfaceTagLYR>(tag), "Creating interface using invalid interface tag");
    return MakeSharedPointer<GenTLInterfaceLYR>(tag);
}

} // namespace Lyr
} // namespace GenTLCore
