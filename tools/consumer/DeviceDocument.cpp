/*
 * Turns a GenICam register description into register addresses that a consumer can read and write
 * directly. Parse loads the XML and indexes its named nodes; Find then looks a feature up by name,
 * checks its kind, follows its pValue links to a register, and accepts that register only if its
 * address, length, byte order and port are fixed and simple. The index holds pointers into the
 * parsed tree, so both are replaced together and a failed Parse leaves the index empty. Whatever
 * does not fit comes back as a FeatureLookup without a feature and with a reason, not as an
 * exception.
 */
#include "DeviceDocument.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <tinyxml2.h>

namespace GenTLTools
{
namespace
{
using tinyxml2::XMLElement;

// A feature reaches its register through a few value nodes at most; more is a loop.
constexpr int longest_value_chain = 8;

// Returns a view into the given text without copying it, so a result taken from a node is valid as
// long as the XML tree. An element without text gives null, which becomes an empty view that the
// number parsers refuse.
std::string_view Trimmed(const char* text)
{
    std::string_view view = text != nullptr ? text : "";
    // The cast matters: isspace is undefined for a negative char, which bytes above 127 are where
    // char is signed.
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.front())))
        view.remove_prefix(1);
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.back())))
        view.remove_suffix(1);
    return view;
}

// A GenApi integer: decimal, or hexadecimal after "0x"; at most 64 bits.
std::optional<uint64_t> ParseUnsigned(std::string_view text)
{
    unsigned base = 10;
    // More than two characters are required, so a bare "0x" stays decimal and is refused at its x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        unsigned digit = 0;
        if (std::isdigit(u))
            digit = static_cast<unsigned>(u - '0');
        else if (base == 16 && std::isxdigit(u))
            digit = static_cast<unsigned>(std::tolower(u) - 'a' + 10);
        else
            return std::nullopt;
        // Tests for overflow before it can happen. For 18446744073709551615 the value before the
        // last digit is 1844674407370955161, which equals (UINT64_MAX - 5) / 10 and passes; with a
        // last digit of 6 the limit is one lower and the text is refused.
        if (value > (UINT64_MAX - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// A signed GenApi integer; hexadecimal values take their 64-bit pattern.
std::optional<int64_t> ParseSigned(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::optional<uint64_t> magnitude = ParseUnsigned(text);
    // A negative number may have a magnitude one above INT64_MAX, which is that of INT64_MIN.
    if (!magnitude || (negative && *magnitude > uint64_t(INT64_MAX) + 1))
        return std::nullopt;
    // Negates in unsigned arithmetic, where wrapping is defined; negating INT64_MIN as a signed
    // value would overflow. "0xFFFFFFFFFFFFFFFF" comes out as -1.
    return negative ? static_cast<int64_t>(0 - *magnitude) : static_cast<int64_t>(*magnitude);
}

std::string NodeText(const XMLElement& node)
{
    return std::string(node.Name()) + " \"" + (node.Attribute("Name") ? node.Attribute("Name") : "") + "\"";
}

bool IsElement(const XMLElement& node, const char* type)
{
    return std::strcmp(node.Name(), type) == 0;
}

FeatureLookup NotPlain(const std::string& detail)
{
    return {std::nullopt, "not a plain register in the device's document (" + detail + ")"};
}

// The node types a feature of each kind may be.
bool FitsKind(const XMLElement& node, FeatureKind kind)
{
    // A register node may itself be the feature, in which case ResolveRegister ends at its first
    // step.
    switch (kind)
    {
    case FeatureKind::Integer: return IsElement(node, "Integer") || IsElement(node, "IntReg");
    case FeatureKind::Float: return IsElement(node, "Float") || IsElement(node, "FloatReg");
    case FeatureKind::Command: return IsElement(node, "Command");
    case FeatureKind::Enumeration: return IsElement(node, "Enumeration");
    }
    return false;
}

const char* KindName(FeatureKind kind)
{
    switch (kind)
    {
    case FeatureKind::Integer: return "an Integer";
    case FeatureKind::Float: return "a Float";
    case FeatureKind::Command: return "a Command";
    case FeatureKind::Enumeration: return "an Enumeration";
    }
    return "";
}
} // namespace

// Defined here, where tinyxml2.h is included: the header only forward-declares XMLDocument, and
// the unique_ptr needs the complete type to delete it.
DeviceDocument::DeviceDocument() = default;
DeviceDocument::~DeviceDocument() = default;

bool DeviceDocument::Parse(const std::string& text, std::string& problem)
{
    xml = std::make_unique<tinyxml2::XMLDocument>();
    // These pointers belonged to the tree just replaced, so they must go before anything looks a
    // node up.
    nodes.clear();
    if (xml->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        // The error text belongs to the document, so it is copied before the reset.
        problem = std::string("not XML (") + xml->ErrorStr() + ")";
        xml.reset();
        return false;
    }
    const XMLElement* root = xml->RootElement();
    if (root == nullptr || !IsElement(*root, "RegisterDescription"))
    {
        problem = "not a GenICam register description";
        xml.reset();
        return false;
    }
    IndexNodes(*root);
    return true;
}

// Indexes direct children and those inside Groups. Elements nested in other nodes, such as an
// EnumEntry, are not entered and cannot be the target of a pValue.
void DeviceDocument::IndexNodes(const XMLElement& parent)
{
    for (const XMLElement* node = parent.FirstChildElement(); node != nullptr; node = node->NextSiblingElement())
    {
        // Groups only gather nodes for the document's readers; the parser's depth limit
        // bounds how deep they nest.
        if (IsElement(*node, "Group"))
        {
            IndexNodes(*node);
            continue;
        }
        if (const char* name = node->Attribute("Name"))
            nodes.emplace(name, node);
    }
}

const XMLElement* DeviceDocument::Node(const std::string& name) const
{
    const auto found = nodes.find(name);
    return found != nodes.end() ? found->second : nullptr;
}

FeatureLookup DeviceDocument::Find(const std::string& name, FeatureKind kind) const
{
    const XMLElement* node = Node(name);
    if (node == nullptr)
        return {std::nullopt, "not in the device's document"};
    if (!FitsKind(*node, kind))
        return {std::nullopt,
                std::string("not ") + KindName(kind) + " in the device's document (" + NodeText(*node) + ")"};
    FeatureLookup lookup = ResolveRegister(*node, kind);
    if (!lookup.feature)
        return lookup;
    if (kind == FeatureKind::Command)
    {
        const XMLElement* value = node->FirstChildElement("CommandValue");
        // Only a literal CommandValue counts. A command without one is refused, because the
        // consumer would not know what to write.
        const std::optional<int64_t> command = value ? ParseSigned(Trimmed(value->GetText())) : std::nullopt;
        if (!command)
            return NotPlain("no fixed CommandValue");
        lookup.feature->command_value = *command;
    }
    if (kind == FeatureKind::Enumeration)
    {
        for (const XMLElement* entry = node->FirstChildElement("EnumEntry"); entry != nullptr;
             entry = entry->NextSiblingElement("EnumEntry"))
        {
            const XMLElement* value = entry->FirstChildElement("Value");
            const std::optional<int64_t> number = value ? ParseSigned(Trimmed(value->GetText())) : std::nullopt;
            // An entry without a readable number or a Name is passed over and the feature is still
            // found. If two entries share a number, the first is kept.
            if (number && entry->Attribute("Name") != nullptr)
                lookup.feature->entries.emplace(*number, entry->Attribute("Name"));
        }
    }
    return lookup;
}

// Walks from the feature along pValue until it meets a register. For example, an Enumeration
// pointing to an Integer that points to an IntReg ends at hop 2.
FeatureLookup DeviceDocument::ResolveRegister(const XMLElement& feature, FeatureKind kind) const
{
    const XMLElement* node = &feature;
    // Looks at nine nodes at most, the feature being hop 0. Two nodes that point at each other
    // therefore end in the refusal below instead of looping forever.
    for (int hop = 0; hop <= longest_value_chain; ++hop)
    {
        if (IsElement(*node, "IntReg") || IsElement(*node, "FloatReg"))
            return PlainRegister(*node, kind);
        // Between the feature and its register only plain value nodes pass the value on.
        if (node != &feature && !IsElement(*node, "Integer") && !IsElement(*node, "Float"))
            return NotPlain("reached through " + NodeText(*node));
        // With a selector the register depends on another feature's current value, so no single
        // address would be right.
        if (node->FirstChildElement("pIndex") != nullptr || node->FirstChildElement("pValueIndexed") != nullptr)
            return NotPlain(NodeText(*node) + " is picked by a selector");
        const XMLElement* p_value = node->FirstChildElement("pValue");
        if (p_value == nullptr)
            return NotPlain(NodeText(*node) + " holds no register");
        const std::string next = std::string(Trimmed(p_value->GetText()));
        node = Node(next);
        if (node == nullptr)
            return NotPlain("its value node \"" + next + "\" is missing");
    }
    return NotPlain("its value nodes go on beyond " + std::to_string(longest_value_chain));
}

FeatureLookup DeviceDocument::PlainRegister(const XMLElement& reg, FeatureKind kind) const
{
    // Integer, Command and Enumeration all need an IntReg; a Float needs a FloatReg. Mixing them
    // would misread the bits.
    const bool is_float = IsElement(reg, "FloatReg");
    if (is_float != (kind == FeatureKind::Float))
        return NotPlain("its register " + NodeText(reg) + (is_float ? " is not an IntReg" : " is not a FloatReg"));
    const XMLElement* address = reg.FirstChildElement("Address");
    // GenApi adds up several address elements, so a second Address, a pAddress, a formula or an
    // index means the lone number is not the whole address.
    if (address == nullptr || address->NextSiblingElement("Address") != nullptr ||
        reg.FirstChildElement("pAddress") != nullptr || reg.FirstChildElement("IntSwissKnife") != nullptr ||
        reg.FirstChildElement("pIndex") != nullptr)
        return NotPlain(NodeText(reg) + " has a computed address");
    const std::optional<uint64_t> where = ParseUnsigned(Trimmed(address->GetText()));
    const XMLElement* length = reg.FirstChildElement("Length");
    const std::optional<uint64_t> bytes = length ? ParseUnsigned(Trimmed(length->GetText())) : std::nullopt;
    if (!where || !bytes)
        return NotPlain(NodeText(reg) + " has no fixed Address and Length");
    // A float is 4 or 8 bytes; an integer must fit the 64 bits it is handled in.
    if (is_float ? (*bytes != 4 && *bytes != 8) : (*bytes == 0 || *bytes > 8))
        return NotPlain(NodeText(reg) + " is " + std::to_string(*bytes) + " bytes long");
    // GenICam spells the element this way. Without it the register is taken as little-endian.
    const XMLElement* endianness = reg.FirstChildElement("Endianess");
    if (endianness != nullptr && Trimmed(endianness->GetText()) != "LittleEndian")
        return NotPlain(NodeText(reg) + " is big-endian");
    // A register of a chunk port lies in the buffers, not in the device.
    const XMLElement* p_port = reg.FirstChildElement("pPort");
    const XMLElement* port = p_port ? Node(std::string(Trimmed(p_port->GetText()))) : nullptr;
    if (port == nullptr || !IsElement(*port, "Port") || port->FirstChildElement("ChunkID") != nullptr)
        return NotPlain(NodeText(reg) + " is not on the device's port");
    Feature feature;
    feature.reg.address = *where;
    feature.reg.length = static_cast<size_t>(*bytes);
    feature.reg.is_float = is_float;
    const XMLElement* sign = reg.FirstChildElement("Sign");
    feature.reg.is_signed = sign != nullptr && Trimmed(sign->GetText()) == "Signed";
    return {feature, {}};
}

} // namespace GenTLTools
