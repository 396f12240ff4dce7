#ifndef GENTL_PRODUCERS_LYR_INTERFACE_TAG_LYR_H
#define GENTL_PRODUCERS_LYR_INTERFACE_TAG_LYR_H

#include "GenTLModule.h"

#include <string>

namespace GenTLCore
{
namespace Lyr
{

// The producer's only interface: every camera and stream file sits behind it.
class InterfaceTagLYR : public InterfaceTag
{
public:
    ~InterfaceTagLYR() override = default;

    std::string GetUniqueString() const override;
    std::string GetInfoString() const override;
    // True for any tag of this class: there is only one interface.
    bool IsSameInterface(const InterfaceTag* other) const override;
    // The branding offers no interface keys, so nothing matches.
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const override;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
