#ifndef TOOLS_CONSUMER_DEVICE_DOCUMENT_H
#define TOOLS_CONSUMER_DEVICE_DOCUMENT_H

// A device's GenICam XML document, as far as this consumer reads it: the features it uses,
// each followed from its node through pValue to the register that holds its value. Only
// plain registers are followed (a fixed Address and Length on the device's own port);
// a feature computed by a formula or a converter, or picked by a selector, is reported
// as not plain, for the consumer to skip.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tinyxml2
{
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace GenTLTools
{

// Where a feature's value lies in the port.
struct FeatureRegister
{
    uint64_t address = 0;
    size_t length = 0;      // an IntReg: 1 to 8 bytes; a FloatReg: 4 or 8
    bool is_float = false;  // FloatReg (IEEE 754); else IntReg
    bool is_signed = false; // an IntReg's Sign
};

enum class FeatureKind
{
    Integer,
    Float,
    Command,
    Enumeration,
};

struct Feature
{
    FeatureRegister reg;
    int64_t command_value = 0;              // a Command: what executing it writes
    std::map<int64_t, std::string> entries; // an Enumeration: value to entry name
};

// A feature found, or why not, worded to follow "<feature>: ".
struct FeatureLookup
{
    std::optional<Feature> feature;
    std::string why_not;
};

class DeviceDocument
{
public:
    DeviceDocument();
    ~DeviceDocument();
    DeviceDocument(const DeviceDocument&) = delete;
    DeviceDocument& operator=(const DeviceDocument&) = delete;

    // Reads the text; false, with the reason, when it is not a GenICam register
    // description. The text comes from the device and is checked as untrusted input.
    bool Parse(const std::string& text, std::string& problem);

    FeatureLookup Find(const std::string& name, FeatureKind kind) const;

private:
    void IndexNodes(const tinyxml2::XMLElement& parent);
    const tinyxml2::XMLElement* Node(const std::string& name) const;
    FeatureLookup ResolveRegister(const tinyxml2::XMLElement& feature, FeatureKind kind) const;
    FeatureLookup PlainRegister(const tinyxml2::XMLElement& reg, FeatureKind kind) const;

    std::unique_ptr<tinyxml2::XMLDocument> xml;
    // Every node of the document by its Name; the first of a name wins.
    std::map<std::string, const tinyxml2::XMLElement*> nodes;
};

} // namespace GenTLTools

#endif
