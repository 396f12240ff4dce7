#ifndef LYR_XML_TESTS_MODULE_PORTS_H
#define LYR_XML_TESTS_MODULE_PORTS_H

// A consumer of LyrTL.cti with a port open for each of the five documents: the System,
// the Interface, the simulated USB camera's Device, its first data stream and its remote
// device. Typed helpers read and write those ports and fetch URL information.

#include "LyrProducerSupport.h"
#include "XmlDocuments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace LyrXmlTest
{

constexpr uint64_t XML_ADDRESS = 0xF0000000;

class ModulePorts
{
public:
    // Opens the USB camera of a world of prompt cameras; failures fail the test.
    ModulePorts();
    ~ModulePorts();
    ModulePorts(const ModulePorts&) = delete;
    ModulePorts& operator=(const ModulePorts&) = delete;

    GenTL::PORT_HANDLE Port(Doc doc) const;
    const GenTLTools::GenTLApi& Api() const { return consumer->api; }
    TestSupport::LastError LastError() const { return consumer->GetLastError(); }

    // GCReadPort of `size` bytes; `read` receives the size the call leaves.
    GenTL::GC_ERROR Read(Doc doc, uint64_t address, size_t size, std::string* bytes = nullptr,
                         size_t* read = nullptr) const;
    GenTL::GC_ERROR Write(Doc doc, uint64_t address, const std::string& bytes) const;
    // The document as the port serves it: the length from the URL information, the text
    // from the port at 0xF0000000.
    std::string ServedDocument(Doc doc) const;

    GenTL::GC_ERROR UrlInfo(Doc doc, uint32_t index, GenTL::URL_INFO_CMD cmd, GenTL::INFO_DATATYPE* type,
                            std::string* bytes) const;
    std::string UrlInfoString(Doc doc, GenTL::URL_INFO_CMD cmd) const;
    template <class T>
    T UrlInfoValue(Doc doc, GenTL::URL_INFO_CMD cmd, GenTL::INFO_DATATYPE expected_type) const
    {
        GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
        std::string bytes;
        EXPECT_EQ(UrlInfo(doc, 0, cmd, &type, &bytes), GenTL::GC_ERR_SUCCESS) << LastError().text;
        EXPECT_EQ(type, expected_type) << "URL info " << cmd;
        T value{};
        EXPECT_EQ(bytes.size(), sizeof value) << "URL info " << cmd;
        if (bytes.size() == sizeof value)
            std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }

private:
    std::unique_ptr<LyrSupport::LyrConsumer> consumer;
    GenTL::DEV_HANDLE device = GENTL_INVALID_HANDLE;
    GenTL::DS_HANDLE stream = GENTL_INVALID_HANDLE;
    GenTL::PORT_HANDLE remote = GENTL_INVALID_HANDLE;
};

} // namespace LyrXmlTest

#endif
