// Rules every document follows: root attributes, references that resolve, the form of
// register nodes and the texts a consumer shows.
#include "XmlDocumentFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

using namespace LyrXmlTest;

namespace
{
class XmlConventions : public testing::TestWithParam<DocumentInfo_>
{
protected:
    const GenApiDocument& Document() const { return Parsed(GetParam().doc); }
};

void ForEachElement(const XmlElement& element, const std::function<void(const XmlElement&)>& visit)
{
    visit(element);
    for (const auto& child : element.children)
        ForEachElement(*child, visit);
}

const std::set<std::string> feature_kinds = {"Category",    "Integer", "Float",  "String",
                                             "Enumeration", "Command", "Boolean"};
} // namespace

TEST_P(XmlConventions, RootAttributes)
{
    const XmlElement& root = Document().Root();
    EXPECT_EQ(root.name, "RegisterDescription");
    const std::pair<const char*, const char*> expected[] = {
        {"ModelName", "lyr"},
        {"VendorName", "VarnoSystemsGmbH"},
        {"ToolTip", "LYR, a TzaCamLib based GenTL Producer"},
        {"StandardNameSpace", "None"},
        {"SchemaMajorVersion", "1"},
        {"SchemaMinorVersion", "1"},
        {"SchemaSubMinorVersion", "0"},
        {"MajorVersion", "0"},
        {"MinorVersion", "1"},
        {"SubMinorVersion", "0"},
        {"xmlns", "http://www.genicam.org/GenApi/Version_1_1"},
        {"xsi:schemaLocation",
         "http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd"},
    };
    for (const auto& attribute : expected)
        EXPECT_EQ(root.Attribute(attribute.first), attribute.second) << attribute.first;

    // One product GUID for all five, one version GUID each.
    const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(root.Attribute("ProductGuid"), guid));
    EXPECT_TRUE(std::regex_match(root.Attribute("VersionGuid"), guid));
    for (const DocumentInfo_& other : documents)
    {
        const XmlElement& other_root = Parsed(other.doc).Root();
        EXPECT_EQ(root.Attribute("ProductGuid"), other_root.Attribute("ProductGuid")) << other.label;
        if (other.doc != GetParam().doc)
        {
            EXPECT_NE(root.Attribute("VersionGuid"), other_root.Attribute("VersionGuid")) << other.label;
        }
    }
}

// Every pointer element (pValue, pFeature, pIndex, pPort, pVariable, ...) names a node of
// the same document: a misspelt name would leave a consumer's node map unresolved.
TEST_P(XmlConventions, EveryReferenceNamesANode)
{
    size_t references = 0;
    ForEachElement(Document().Root(), [&](const XmlElement& element) {
        if (element.name.size() > 1 && element.name[0] == 'p' &&
            std::isupper(static_cast<unsigned char>(element.name[1])))
        {
            ++references;
            EXPECT_TRUE(Document().HasNode(element.text)) << element.name << " -> '" << element.text << "'";
        }
    });
    EXPECT_GT(references, 0u);
}

// Pointers lead to nodes of a kind that can serve them: a float feature to a float
// register, a string to a string register, conditions and indexes to integers, registers to
// a port. A consumer refuses a document that mixes them up.
TEST_P(XmlConventions, ReferencesLeadToNodesThatCanServeThem)
{
    const std::set<std::string> integers = {"IntReg", "Integer", "IntSwissKnife", "Enumeration", "Boolean"};
    const std::set<std::string> features = {"Category",    "Integer", "Float",  "String",
                                            "Enumeration", "Command", "Boolean"};
    struct Rule_
    {
        const char* kind; // the referring node's kind, or "" for any
        const char* element;
        std::set<std::string> targets;
    };
    const Rule_ rules[] = {
        {"Float", "pValue", {"FloatReg", "Float"}},
        {"String", "pValue", {"StringReg", "String"}},
        {"Integer", "pValue", {"IntReg", "Integer", "IntSwissKnife"}},
        {"Boolean", "pValue", {"IntReg", "Integer"}},
        {"Enumeration", "pValue", {"IntReg", "Integer"}},
        {"Command", "pValue", {"IntReg", "Integer"}},
        {"Integer", "pValueIndexed", {"IntReg", "Integer", "IntSwissKnife"}},
        {"Integer", "pValueDefault", {"IntReg", "Integer", "IntSwissKnife"}},
        {"", "pIndex", integers},
        {"", "pIsAvailable", integers},
        {"", "pIsImplemented", integers},
        {"", "pIsLocked", integers},
        {"", "pMax", integers},
        {"", "pVariable", integers},
        {"", "pFeature", features},
        {"", "pSelected", features},
        {"", "pInvalidator", {"IntReg", "FloatReg", "StringReg"}},
        {"", "pPort", {"Port"}},
    };
    for (const auto& entry : Document().Nodes())
    {
        const XmlElement& node = *entry.second;
        for (const Rule_& rule : rules)
        {
            if (*rule.kind != '\0' && node.name != rule.kind)
                continue;
            for (const XmlElement* pointer : node.Children(rule.element))
            {
                if (!Document().HasNode(pointer->text))
                    continue; // reported by EveryReferenceNamesANode
                const std::string& target = Document().Node(pointer->text).name;
                EXPECT_EQ(rule.targets.count(target), 1u)
                    << entry.first << " " << rule.element << " -> " << pointer->text << " (" << target << ")";
            }
        }
    }
}

// Every visible feature hangs in the tree under Root, except the selector pair of the
// camera's channels, which a consumer finds by name.
TEST_P(XmlConventions, VisibleFeaturesHangUnderRoot)
{
    std::set<std::string> reached;
    std::function<void(const std::string&)> walk = [&](const std::string& name) {
        if (!reached.insert(name).second || !Document().HasNode(name))
            return;
        for (const XmlElement* feature : Document().Node(name).Children("pFeature"))
            walk(feature->text);
    };
    walk("Root");
    const std::set<std::string> outside = {"ChannelSelector", "ChannelSelected"};
    for (const auto& entry : Document().Nodes())
    {
        const XmlElement& node = *entry.second;
        const XmlElement* visibility = node.Child("Visibility");
        if (!feature_kinds.count(node.name) || (visibility != nullptr && visibility->text == "Invisible"))
            continue;
        const bool expected = !(GetParam().doc == Doc::Remote && outside.count(entry.first));
        EXPECT_EQ(reached.count(entry.first) == 1, expected) << entry.first;
    }
}

TEST_P(XmlConventions, TreeStartsAtRootCategory)
{
    const XmlElement& root = Document().Node("Root");
    EXPECT_EQ(root.name, "Category");
    EXPECT_EQ(root.Attribute("NameSpace"), "Standard");
    EXPECT_EQ(root.ChildText("Visibility"), "Beginner");
}

// Register nodes: invisible, without a name space, on the document's port; integers four
// bytes little-endian, unsigned unless listed as signed.
TEST_P(XmlConventions, RegisterNodeForm)
{
    const std::set<std::string> signed_registers = {
        "DeviceEventsThreadSchedulingPolicy_Val", "DeviceEventsThreadPriority_Val", "StreamThreadSchedulingPolicy_Val",
        "StreamThreadPriority_Val", "LibParamSelector_Val"};
    size_t registers = 0;
    for (const auto& entry : Document().Nodes())
    {
        const XmlElement& node = *entry.second;
        if (!IsRegisterNode(node))
            continue;
        ++registers;
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(node.ChildText("Visibility"), "Invisible");
        const bool test_event_value = entry.first == "EventTestValue";
        EXPECT_EQ(node.attributes.count("NameSpace"), test_event_value ? 1u : 0u);
        EXPECT_EQ(node.ChildText("pPort"), test_event_value ? "TestEventPort" : GetParam().port);
        if (node.name == "StringReg")
        {
            EXPECT_EQ(node.Child("Sign"), nullptr);
            continue;
        }
        EXPECT_EQ(node.ChildText("Length"), "4");
        EXPECT_EQ(node.ChildText("Endianess"), "LittleEndian");
        if (node.name == "IntReg" && !test_event_value)
        {
            EXPECT_EQ(node.ChildText("Sign"), signed_registers.count(entry.first) ? "Signed" : "Unsigned");
        }
    }
    EXPECT_GT(registers, 0u);
}

// Categories and visible features carry a tooltip, a description and a display name;
// enumeration entries carry all three too.
TEST_P(XmlConventions, VisibleNodesAreDescribed)
{
    ForEachElement(Document().Root(), [&](const XmlElement& element) {
        const bool entry = element.name == "EnumEntry";
        if (!entry && !feature_kinds.count(element.name))
            return;
        const XmlElement* visibility = element.Child("Visibility");
        if (!entry && visibility != nullptr && visibility->text == "Invisible")
            return;
        SCOPED_TRACE(element.Attribute("Name"));
        for (const char* text : {"ToolTip", "Description", "DisplayName"})
        {
            const XmlElement* child = element.Child(text);
            ASSERT_NE(child, nullptr) << text;
            EXPECT_FALSE(child->text.empty()) << text;
        }
    });
}

// Enumeration entries carry the name space of their enumeration; the remote document's
// Illumination entry is the one exception.
TEST_P(XmlConventions, EnumEntriesShareTheirEnumerationsNameSpace)
{
    for (const auto& entry : Document().Nodes())
    {
        if (entry.second->name != "Enumeration")
            continue;
        for (const XmlElement* item : entry.second->Children("EnumEntry"))
        {
            const bool exception = GetParam().doc == Doc::Remote && item->Attribute("Name") == "Illumination";
            const std::string expected = exception ? "Custom" : entry.second->Attribute("NameSpace");
            EXPECT_EQ(item->Attribute("NameSpace"), expected) << entry.first << "/" << item->Attribute("Name");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllDocuments, XmlConventions, testing::ValuesIn(documents),
                         [](const testing::TestParamInfo<DocumentInfo_>& info) { return info.param.label; });
