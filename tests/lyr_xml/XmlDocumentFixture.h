/*
 * Gives the tests one shared parse of each document, built for all five on the first call, and
 * recognises register nodes by their element name.
 */
#ifndef LYR_XML_TESTS_XML_DOCUMENT_FIXTURE_H
#define LYR_XML_TESTS_XML_DOCUMENT_FIXTURE_H

// The five documents parsed once per test process, from the files in the source tree.

#include "XmlDocuments.h"
#include "XmlTree.h"

#include <memory>

namespace LyrXmlTest
{

inline const GenApiDocument& Parsed(Doc doc)
{
    // Entries must stand in the order of the Doc enumerators, because the enum value is the index:
    // Doc::Device is 2 and picks the third entry.
    static const std::unique_ptr<GenApiDocument> parsed[] = {
        std::make_unique<GenApiDocument>(ReadDocumentFile(Doc::System)),
        std::make_unique<GenApiDocument>(ReadDocumentFile(Doc::Interface)),
        std::make_unique<GenApiDocument>(ReadDocumentFile(Doc::Device)),
        std::make_unique<GenApiDocument>(ReadDocumentFile(Doc::DataStream)),
        std::make_unique<GenApiDocument>(ReadDocumentFile(Doc::Remote)),
    };
    return *parsed[static_cast<int>(doc)];
}

inline bool IsRegisterNode(const XmlElement& node)
{
    return node.name == "IntReg" || node.name == "FloatReg" || node.name == "StringReg";
}

} // namespace LyrXmlTest

#endif
