#ifndef GENTL_CORE_GENTL_PORT_H
#define GENTL_CORE_GENTL_PORT_H

// The GenTL port face of everything a consumer reaches with the port functions: every
// module (through GenTLRegMapPort) and the remote device. The consumer-visible port
// operations are implemented once here; data access and port information are hooks.
// Every public operation holds the handle's recursive lock for its whole duration, so a
// port serves one request at a time and a stacked request is atomic on its port.

#include "GenTLBranding.h"
#include "GenTLHandle.h"
#include "GenTL_v1_6.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{
using GenTL::GC_ERROR;
using GenTL::INFO_DATATYPE;

// Where every module's XML text lies in its own port, and the GenApi schema version of
// every module URL.
constexpr uint64_t xml_port_address = 0xF0000000;
constexpr int32_t sch_version_major = 1;
constexpr int32_t sch_version_minor = 1;
constexpr size_t SHA1_HASH_SIZE = 20;

// One XML description URL of a port.
struct URLInfo_
{
    std::string url;
    int32_t file_ver_major = 0;
    int32_t file_ver_minor = 0;
    int32_t file_ver_subminor = 0;
    int32_t schema_ver_major = 0;
    int32_t schema_ver_minor = 0;
    Sha1Digest sha1_hash; // SHA1_HASH_SIZE bytes once built by MakeURLInfo
    GenTL::URL_SCHEME_ID scheme = GenTL::URL_SCHEME_LOCAL;
    uint64_t reg_address = 0; // Local scheme: port address of the XML text
    uint64_t reg_size = 0;    // Local scheme: length of the XML text
    std::string filename;
    bool file_ver_available = false;
    bool schema_ver_available = false;
    bool sha1_available = false;
};
using URLInfo = URLInfo_;

// Fills the record field by field; a SHA1 of other than SHA1_HASH_SIZE bytes ends the
// process (a broken producer table).
URLInfo MakeURLInfo(const std::string& url, int32_t file_ver_major, int32_t file_ver_minor, int32_t file_ver_subminor,
                    int32_t schema_ver_major, int32_t schema_ver_minor, const Sha1Digest& sha1_hash,
                    GenTL::URL_SCHEME_ID scheme, uint64_t reg_address, uint64_t reg_size, const std::string& filename,
                    bool file_ver_available, bool schema_ver_available, bool sha1_available);

// The one Local URL of a framework module: its XML text `xml_file` named `xml_name` at
// xml_port_address of its own port, the branding's file version, schema 1.1, everything
// known. The module passes the result to ConfigurePort.
URLInfo MakeModuleURLInfo(const std::string& xml_name, const std::string& xml_file, const Sha1Digest& sha1);

class GenTLPort : public GenTLHandle
{
public:
    GenTLPort() = default;
    ~GenTLPort() override = default;

    // GCReadPort / GCWritePort: `*size` bytes in, the bytes transferred out (0 on failure).
    GC_ERROR ReadPort(uint64_t address, void* buffer, size_t* size);
    GC_ERROR WritePort(uint64_t address, const void* buffer, size_t* size);
    // GCReadPortStacked / GCWritePortStacked: entries in the consumer's order; on failure
    // `*count` becomes the number of entries that succeeded.
    GC_ERROR ReadPortStacked(GenTL::PORT_REGISTER_STACK_ENTRY* entries, size_t* count);
    GC_ERROR WritePortStacked(GenTL::PORT_REGISTER_STACK_ENTRY* entries, size_t* count);
    // GCGetPortInfo: answered by the derived port. Inline: a call frame between the
    // handle lookup and the port lock costs as much as the answer.
    GC_ERROR GetPortInfo(GenTL::PORT_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const
    {
        ScopeLock<SimpleLock> guard(GetInstLock());
        return DoGetPortInfo(cmd, type, buffer, size);
    }
    GC_ERROR GetNumPortURLs(uint32_t* num_urls) const;
    GC_ERROR GetPortURLInfo(uint32_t index, GenTL::URL_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                            size_t* size) const;
    // GCGetPortURL (deprecated by GenTL, still served): every URL with its schema suffix
    // and a NUL, plus one more NUL after the last.
    GC_ERROR GetPortURL(char* buffer, size_t* size) const;

    // Called once by the owner's post-construction; the URL list never changes after.
    void ConfigurePort(const std::vector<URLInfo_>& url_list);

protected:
    // Run under the port's lock with a non-null buffer and a non-zero size.
    virtual GC_ERROR DoReadPort(uint64_t address, void* buffer, size_t& size) = 0;
    virtual GC_ERROR DoWritePort(uint64_t address, const void* buffer, size_t& size) = 0;
    virtual GC_ERROR DoGetPortInfo(GenTL::PORT_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const = 0;

private:
    GC_ERROR TransferStacked(GenTL::PORT_REGISTER_STACK_ENTRY* entries, size_t* count, bool write);

    std::vector<URLInfo_> urls;
    bool configured = false;
};

} // namespace GenTLCore

#endif
