#ifndef LYR_XML_TESTS_XML_NODE_TEXT_H
#define LYR_XML_TESTS_XML_NODE_TEXT_H

// Short forms of what a node holds, for tables of expected contents.

#include "XmlDocumentFixture.h"

#include <string>

namespace LyrXmlTest
{

// The texts of every child element of that name, joined by ","; empty when there is none.
inline std::string Joined(const XmlElement& node, const std::string& element)
{
    std::string joined;
    for (const XmlElement* child : node.Children(element))
        joined += (joined.empty() ? "" : ",") + child->text;
    return joined;
}

// The text of the first child element of that name; empty when there is none.
inline std::string ChildTextOrEmpty(const XmlElement& node, const char* element)
{
    const XmlElement* child = node.Child(element);
    return child ? child->text : std::string();
}

// A node addressed as "Node" or "Enumeration/Entry".
inline const XmlElement& Addressed(Doc doc, const std::string& path)
{
    const size_t slash = path.find('/');
    const XmlElement& node = Parsed(doc).Node(path.substr(0, slash));
    if (slash == std::string::npos)
        return node;
    for (const XmlElement* entry : node.Children("EnumEntry"))
        if (entry->Attribute("Name") == path.substr(slash + 1))
            return *entry;
    throw XmlError("no entry " + path);
}

// Where a feature's value comes from: the pValue node, "=v" for a value the node holds,
// "[index]" for a value picked by an index node.
inline std::string ValueSource(const XmlElement& node)
{
    if (const XmlElement* p = node.Child("pValue"))
        return p->text;
    if (const XmlElement* v = node.Child("Value"))
        return "=" + v->text;
    if (const XmlElement* index = node.Child("pIndex"))
        return "[" + index->text + "]";
    return "";
}

} // namespace LyrXmlTest

#endif
