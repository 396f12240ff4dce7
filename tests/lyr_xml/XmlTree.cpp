/*
 * Reads an XML text into a tree of XmlElement by recursive descent and offers lookups over that
 * tree. ParseXml runs a Parser once over the text: one shared offset moves forward as each routine
 * consumes what it recognises, and a mismatch throws XmlError with that offset. GenApiDocument
 * parses on construction and then indexes the root's children by their Name attribute. The index
 * holds plain pointers into the tree, which the root element owns.
 */
#include "XmlTree.h"

#include <cctype>
#include <cstring>

namespace LyrXmlTest
{
namespace
{
class Parser
{
public:
    explicit Parser(const std::string& text) : text_(text) {}

    std::unique_ptr<XmlElement> Document()
    {
        SkipSpace();
        auto root = Element();
        SkipSpace();
        if (pos_ != text_.size())
            Fail("content after the root element");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw XmlError(what + " at offset " + std::to_string(pos_));
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Gives '\0' at the end of the text, so Expect fails there with an XmlError instead of reading
    // past the end.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    // Near the end compare sees only the characters that are left, so a prefix longer than the
    // remainder simply does not match.
    bool StartsWith(const char* prefix) const { return text_.compare(pos_, std::strlen(prefix), prefix) == 0; }

    void Expect(char c)
    {
        if (Peek() != c)
            Fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    void SkipSpace()
    {
        while (!AtEnd() && std::strchr(" \t\r\n", text_[pos_]) != nullptr)
            ++pos_;
    }

    std::string Name()
    {
        const size_t start = pos_;
        while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || std::strchr("_:-.", Peek())))
            ++pos_;
        if (pos_ == start)
            Fail("expected a name");
        return text_.substr(start, pos_ - start);
    }

    // Text up to (not including) the stop character, with entities resolved.
    std::string CharacterData(char stop)
    {
        std::string out;
        while (!AtEnd() && Peek() != stop)
        {
            if (Peek() == '&')
                out += Entity();
            else
                out += text_[pos_++];
        }
        return out;
    }

    // Called with the offset on '&'. The resolved character goes straight to the caller's output
    // and is not scanned again: "&amp;lt;" yields the text "&lt;", not '<'.
    char Entity()
    {
        static const struct
        {
            const char* name;
            char value;
        } entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& entity : entities)
        {
            if (StartsWith(entity.name))
            {
                pos_ += std::strlen(entity.name);
                return entity.value;
            }
        }
        Fail("unknown entity");
    }

    std::unique_ptr<XmlElement> Element()
    {
        // Tested before the '<' is consumed, so the error names the cause and the offset of the
        // construct. Child elements come through here too, so a comment inside an element is
        // refused like one before the root.
        if (StartsWith("<?") || StartsWith("<!"))
            Fail("declarations, comments and CDATA are not expected");
        Expect('<');
        auto element = std::make_unique<XmlElement>();
        element->name = Name();
        for (;;)
        {
            SkipSpace();
            if (StartsWith("/>"))
            {
                pos_ += 2;
                return element;
            }
            if (Peek() == '>')
                break;
            const std::string attribute = Name();
            Expect('=');
            Expect('"');
            std::string value = CharacterData('"');
            Expect('"');
            // emplace leaves an existing entry alone and reports false, which is how a repeated
            // attribute is noticed.
            if (!element->attributes.emplace(attribute, value).second)
                Fail("duplicate attribute " + attribute);
        }
        Expect('>');
        for (;;)
        {
            // Text is gathered in pieces around the children: "a<b/>c" adds "a", parses b, then
            // adds "c", leaving "ac". Where a child stood within the text is not kept.
            element->text += CharacterData('<');
            if (AtEnd())
                Fail("unterminated element " + element->name);
            if (StartsWith("</"))
                break;
            element->children.push_back(Element());
        }
        // Skips the "</" that ended the loop, so that Name starts on the end tag's name.
        pos_ += 2;
        if (Name() != element->name)
            Fail("mismatched end tag of " + element->name);
        SkipSpace();
        Expect('>');
        // Only whitespace between child elements: drop it.
        if (!element->children.empty() && element->text.find_first_not_of(" \t\r\n") == std::string::npos)
            element->text.clear();
        return element;
    }

    // A reference, not a copy: the text must outlive the parser.
    const std::string& text_;
    size_t pos_ = 0;
};
} // namespace

const XmlElement* XmlElement::Child(const std::string& child_name) const
{
    for (const auto& child : children)
        if (child->name == child_name)
            return child.get();
    return nullptr;
}

const std::string& XmlElement::ChildText(const std::string& child_name) const
{
    const XmlElement* child = Child(child_name);
    if (child == nullptr)
        throw XmlError(Attribute("Name") + " has no " + child_name);
    return child->text;
}

std::vector<const XmlElement*> XmlElement::Children(const std::string& child_name) const
{
    std::vector<const XmlElement*> found;
    for (const auto& child : children)
        if (child->name == child_name)
            found.push_back(child.get());
    return found;
}

std::string XmlElement::Attribute(const std::string& attribute) const
{
    // An absent attribute and an empty one both give an empty string.
    auto it = attributes.find(attribute);
    return it == attributes.end() ? std::string() : it->second;
}

std::unique_ptr<XmlElement> ParseXml(const std::string& text)
{
    return Parser(text).Document();
}

GenApiDocument::GenApiDocument(const std::string& text) : root_(ParseXml(text))
{
    for (const auto& node : root_->children)
    {
        const std::string name = node->Attribute("Name");
        // A node without a Name is indexed under the empty string, so a second such node throws as
        // a duplicate.
        if (!nodes_.emplace(name, node.get()).second)
            throw XmlError("two nodes named " + name);
    }
}

const XmlElement& GenApiDocument::Node(const std::string& name) const
{
    auto it = nodes_.find(name);
    if (it == nodes_.end())
        throw XmlError("no node " + name);
    return *it->second;
}

} // namespace LyrXmlTest
