#ifndef LYR_XML_TESTS_XML_TREE_H
#define LYR_XML_TESTS_XML_TREE_H

// A small reader for the producer's GenApi documents: elements, attributes, text and the
// five predefined entities. Enough to walk the documents in tests; it refuses (throws)
// anything it does not understand rather than guessing.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace LyrXmlTest
{

struct XmlElement
{
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text; // character data directly inside the element, entities resolved
    std::vector<std::unique_ptr<XmlElement>> children;

    // The first child of that name, or null.
    const XmlElement* Child(const std::string& child_name) const;
    // The text of the first child of that name; throws when there is none.
    const std::string& ChildText(const std::string& child_name) const;
    std::vector<const XmlElement*> Children(const std::string& child_name) const;
    std::string Attribute(const std::string& attribute) const;
};

struct XmlError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Parses a whole document; its root element is returned.
std::unique_ptr<XmlElement> ParseXml(const std::string& text);

// A parsed document with its nodes (the root's children) by their Name attribute.
class GenApiDocument
{
public:
    explicit GenApiDocument(const std::string& text);
    const XmlElement& Root() const { return *root_; }
    // The node of that name; throws when the document has none.
    const XmlElement& Node(const std::string& name) const;
    bool HasNode(const std::string& name) const { return nodes_.count(name) != 0; }
    const std::map<std::string, const XmlElement*>& Nodes() const { return nodes_; }

private:
    std::unique_ptr<XmlElement> root_;
    std::map<std::string, const XmlElement*> nodes_;
};

} // namespace LyrXmlTest

#endif
