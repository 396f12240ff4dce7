#ifndef LYR_XML_TESTS_XML_DOCUMENTS_H
#define LYR_XML_TESTS_XML_DOCUMENTS_H

// The five documents as the tests know them: the file in the source tree and the port
// node through which each document's registers are reached.

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace LyrXmlTest
{

enum class Doc
{
    System,
    Interface,
    Device,
    DataStream,
    Remote
};

struct DocumentInfo_
{
    Doc doc;
    const char* label; // for test names
    const char* file_name;
    const char* port; // the port node every register node of the document names
};

constexpr DocumentInfo_ documents[] = {
    {Doc::System, "System", "VarnoSystemsGmbH_lyr_System_0_1_0_220304143240.xml", "TLPort"},
    {Doc::Interface, "Interface", "VarnoSystemsGmbH_lyr_Interface_0_1_0_220304143240.xml", "InterfacePort"},
    {Doc::Device, "Device", "VarnoSystemsGmbH_lyr_Localdevice_0_1_0_220304143240.xml", "DevicePort"},
    {Doc::DataStream, "DataStream", "VarnoSystemsGmbH_lyr_Datastream_0_1_0_220304143240.xml", "StreamPort"},
    {Doc::Remote, "Remote", "VarnoSystemsGmbH_lyr_Remotedevice_0_1_0_220304143240.xml", "Device"},
};

// Names the document in test output instead of dumping the record's bytes.
inline void PrintTo(const DocumentInfo_& info, std::ostream* os)
{
    *os << info.label;
}

inline const DocumentInfo_& Info(Doc doc)
{
    return documents[static_cast<int>(doc)];
}

// The document's bytes exactly as they stand in the source tree.
inline std::string ReadDocumentFile(Doc doc)
{
    std::ifstream in(std::string(LYR_XML_SOURCE_DIR) + "/" + Info(doc).file_name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace LyrXmlTest

#endif
