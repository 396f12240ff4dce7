/*
 * Answers every identity question with a constant or a type check; the object holds no state, so
 * instances are interchangeable.
 */
#include "InterfaceTagLYR.h"

#include "CoreAssert.h"

namespace GenTLCore
{
namespace Lyr
{

std::string InterfaceTagLYR::GetUniqueString() const
{
    return "TZA-GenTL-IF";
}

std::string InterfaceTagLYR::GetInfoString() const
{
    return "Varno System ToF camera";
}

bool InterfaceTagLYR::IsSameInterface(const InterfaceTag* other) const
{
    // The cast yields null for a null or foreign tag, which fails the condition.
    GENTL_ASSERT_MSG(dynamic_cast<const InterfaceTagLYR*>(other) != nullptr,
                     "Comparing interfaces using invalid interface tag");
    return true;
}

bool InterfaceTagLYR::VerifyAlternativeID(const std::string&, const std::string&) const
{
    return false;
}

} // namespace Lyr
} // namespace GenTLCore
