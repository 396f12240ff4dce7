#ifndef TEST_PRODUCER_TEST_INTERFACE_TAG_H
#define TEST_PRODUCER_TEST_INTERFACE_TAG_H

#include "GenTLModule.h"

#include <string>
#include <utility>

namespace TestProducer
{

// One interface of the test script: the same interface as another tag when the unique
// strings match; its "MAC" alternative ID accepts the scripted value.
class TestInterfaceTag : public GenTLCore::InterfaceTag
{
public:
    TestInterfaceTag(std::string unique_, std::string mac_) : unique(std::move(unique_)), mac(std::move(mac_)) {}

    std::string GetUniqueString() const override { return unique; }
    std::string GetInfoString() const override { return "Test interface " + unique; }
    bool IsSameInterface(const GenTLCore::InterfaceTag* other) const override;
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const override;

private:
    const std::string unique;
    const std::string mac;
};

} // namespace TestProducer

#endif
