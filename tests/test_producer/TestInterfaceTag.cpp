/*
 * Matches interface tags by unique string, a null or foreign tag matching nothing, and by MAC only
 * where one is scripted.
 */
#include "TestInterfaceTag.h"

namespace TestProducer
{

bool TestInterfaceTag::IsSameInterface(const GenTLCore::InterfaceTag* other) const
{
    const auto* tag = dynamic_cast<const TestInterfaceTag*>(other);
    return tag != nullptr && tag->unique == unique;
}

bool TestInterfaceTag::VerifyAlternativeID(const std::string& key, const std::string& value) const
{
    return key == "MAC" && !mac.empty() && value == mac;
}

} // namespace TestProducer
