#include "GenTLPort.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "InfoCommandHandling.h"
#include "MiscUtils.h"

#include <cstdio>
#include <cstring>

namespace GenTLCore
{
using namespace GenTL;

namespace
{
// "?SchemaVersion=<major>.<minor>.0" of one URL, as GetPortURL appends it.
struct SchemaSuffix
{
    explicit SchemaSuffix(const URLInfo_& info)
    {
        const int written =
            std::snprintf(text, sizeof(text), "?SchemaVersion=%d.%d.0", info.schema_ver_major, info.schema_ver_minor);
        GENTL_ASSERT(written > 0 && static_cast<size_t>(written) < sizeof(text));
        length = static_cast<size_t>(written);
    }
    char text[64];
    size_t length;
};

// A configured URL that breaks these cannot be answered meaningfully: a broken
// producer table, found the first time anyone asks.
void AssertWellFormed(const URLInfo_& info)
{
    GENTL_ASSERT(!info.url.empty());
    GENTL_ASSERT(!info.filename.empty());
    GENTL_ASSERT(info.sha1_hash.size() == SHA1_HASH_SIZE);
    GENTL_ASSERT(info.scheme != URL_SCHEME_LOCAL || info.reg_size != 0);
}
} // namespace

URLInfo MakeURLInfo(const std::string& url, int32_t file_ver_major, int32_t file_ver_minor, int32_t file_ver_subminor,
                    int32_t schema_ver_major, int32_t schema_ver_minor, const Sha1Digest& sha1_hash,
                    URL_SCHEME_ID scheme, uint64_t reg_address, uint64_t reg_size, const std::string& filename,
                    bool file_ver_available, bool schema_ver_available, bool sha1_available)
{
    GENTL_ASSERT(sha1_hash.size() == SHA1_HASH_SIZE);
    URLInfo info;
    info.url = url;
    info.file_ver_major = file_ver_major;
    info.file_ver_minor = file_ver_minor;
    info.file_ver_subminor = file_ver_subminor;
    info.schema_ver_major = schema_ver_major;
    info.schema_ver_minor = schema_ver_minor;
    info.sha1_hash = sha1_hash;
    info.scheme = scheme;
    info.reg_address = reg_address;
    info.reg_size = reg_size;
    info.filename = filename;
    info.file_ver_available = file_ver_available;
    info.schema_ver_available = schema_ver_available;
    info.sha1_available = sha1_available;
    return info;
}

URLInfo MakeModuleURLInfo(const std::string& xml_name, const std::string& xml_file, const Sha1Digest& sha1)
{
    const GenTLBranding* brand = GetBranding();
    return MakeURLInfo(BuildLocalURL(xml_name, xml_file, xml_port_address),
                       static_cast<int32_t>(brand->XMLVersionMajor()), static_cast<int32_t>(brand->XMLVersionMinor()),
                       static_cast<int32_t>(brand->XMLVersionSubminor()), sch_version_major, sch_version_minor, sha1,
                       URL_SCHEME_LOCAL, xml_port_address, xml_file.size(), xml_name, true, true, true);
}

// ---- Register access --------------------------------------------------------------------

GC_ERROR GenTLPort::ReadPort(uint64_t address, void* buffer, size_t* size)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (buffer == nullptr || size == nullptr || *size == 0)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "ReadPort: invalid buffer/size pointer");
    const GC_ERROR err = DoReadPort(address, buffer, *size);
    if (err != GC_ERR_SUCCESS)
    {
        *size = 0;
        return RetRethrow(err);
    }
    return RetOK();
}

GC_ERROR GenTLPort::WritePort(uint64_t address, const void* buffer, size_t* size)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (buffer == nullptr || size == nullptr || *size == 0)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "WritePort: invalid buffer/size pointer");
    const GC_ERROR err = DoWritePort(address, buffer, *size);
    if (err != GC_ERR_SUCCESS)
    {
        *size = 0;
        return RetRethrow(err);
    }
    return RetOK();
}

GC_ERROR GenTLPort::ReadPortStacked(PORT_REGISTER_STACK_ENTRY* entries, size_t* count)
{
    return TransferStacked(entries, count, false);
}

GC_ERROR GenTLPort::WritePortStacked(PORT_REGISTER_STACK_ENTRY* entries, size_t* count)
{
    return TransferStacked(entries, count, true);
}

GC_ERROR GenTLPort::TransferStacked(PORT_REGISTER_STACK_ENTRY* entries, size_t* count, bool write)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    const char* const invalid_text = write ? "WritePortStacked: invalid pointer to register entries or their size"
                                           : "ReadPortStacked: invalid pointer to register entries or their size";
    // Whatever way this ends early (an exception from a hook included), the consumer
    // must not believe that entries were done.
    ScopeExitValueSetter<size_t> zero_count_on_exit(count, 0);
    if (entries == nullptr || count == nullptr)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, invalid_text);

    const size_t total = *count;
    for (size_t i = 0; i < total; ++i)
    {
        // The entries are packed: copy the fields rather than bind references to them.
        const uint64_t address = entries[i].Address;
        void* const buffer = entries[i].pBuffer;
        size_t size = entries[i].Size;
        GC_ERROR err;
        if (buffer == nullptr || size == 0)
            err = RetErrMsg(GC_ERR_INVALID_PARAMETER, invalid_text);
        else
            err = write ? DoWritePort(address, buffer, size) : DoReadPort(address, buffer, size);
        if (err != GC_ERR_SUCCESS)
        {
            *count = i;
            zero_count_on_exit.Deactivate();
            return RetRethrow(err);
        }
        entries[i].Size = size;
    }
    zero_count_on_exit.Deactivate();
    return RetOK();
}

// ---- Port and URL information -----------------------------------------------------------

void GenTLPort::ConfigurePort(const std::vector<URLInfo_>& url_list)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(!configured);
    GENTL_ASSERT(urls.empty());
    urls = url_list;
    configured = true;
}

GC_ERROR GenTLPort::GetNumPortURLs(uint32_t* num_urls) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!configured)
        return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "GetNumPortURLs: this module does not implement a port");
    if (num_urls == nullptr)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "GetNumPortURLs: invalid num_urls pointer");
    *num_urls = static_cast<uint32_t>(urls.size());
    return RetOK();
}

GC_ERROR GenTLPort::GetPortURLInfo(uint32_t index, URL_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                                   size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!configured)
        return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "GetPortURLInfo: this module does not implement a port");
    if (index >= urls.size())
        return RetErrMsg(GC_ERR_INVALID_INDEX, "GetPortURLInfo: invalid URL index, not that many URLs available");
    const URLInfo_& info = urls[index];
    AssertWellFormed(info);

    switch (cmd)
    {
    case URL_INFO_URL: return ReportStringInfo(type, buffer, size, info.url);
    case URL_INFO_SCHEMA_VER_MAJOR:
    case URL_INFO_SCHEMA_VER_MINOR:
        if (!info.schema_ver_available)
            return RetErrMsg(GC_ERR_NOT_AVAILABLE, "GetPortURLInfo: schema version not available");
        return ReportInt32Info(type, buffer, size,
                               cmd == URL_INFO_SCHEMA_VER_MAJOR ? info.schema_ver_major : info.schema_ver_minor);
    case URL_INFO_FILE_VER_MAJOR:
    case URL_INFO_FILE_VER_MINOR:
    case URL_INFO_FILE_VER_SUBMINOR:
        if (!info.file_ver_available)
            return RetErrMsg(GC_ERR_NOT_AVAILABLE, "GetPortURLInfo: XML version not available");
        return ReportInt32Info(type, buffer, size,
                               cmd == URL_INFO_FILE_VER_MAJOR   ? info.file_ver_major
                               : cmd == URL_INFO_FILE_VER_MINOR ? info.file_ver_minor
                                                                : info.file_ver_subminor);
    case URL_INFO_FILE_SHA1_HASH:
        if (!info.sha1_available)
            return RetErrMsg(GC_ERR_NOT_AVAILABLE, "GetPortURLInfo: SHA1 hash not available");
        return ReportBufferInfo(type, buffer, size, info.sha1_hash.data(), info.sha1_hash.size());
    case URL_INFO_FILE_REGISTER_ADDRESS:
    case URL_INFO_FILE_SIZE:
        if (info.scheme != URL_SCHEME_LOCAL)
            return RetErrMsg(GC_ERR_NOT_AVAILABLE,
                             "GetPortURLInfo: XML file register address/size  available only for local URL scheme");
        return ReportUint64Info(type, buffer, size,
                                cmd == URL_INFO_FILE_REGISTER_ADDRESS ? info.reg_address : info.reg_size);
    case URL_INFO_SCHEME: return ReportInt32Info(type, buffer, size, info.scheme);
    case URL_INFO_FILENAME:
        if (info.scheme != URL_SCHEME_LOCAL && info.scheme != URL_SCHEME_FILE)
            return RetErrMsg(GC_ERR_NOT_AVAILABLE,
                             "GetPortURLInfo: XML file name available only for local or file URL scheme");
        return ReportStringInfo(type, buffer, size, info.filename);
    default: return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "GetPortURLInfo: unknown URL info command requested");
    }
}

GC_ERROR GenTLPort::GetPortURL(char* buffer, size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (size == nullptr)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "GetPortURL: invalid buffer size pointer");
    if (urls.empty())
        return RetErrMsg(GC_ERR_NO_DATA, "GetPortURL: no URL's available for this port");

    // Measured first and copied piece by piece, so the answer needs no allocation.
    size_t length = 1; // the NUL after the last URL
    for (const URLInfo_& info : urls)
        length += info.url.size() + SchemaSuffix(info).length + 1;
    if (buffer == nullptr)
    {
        *size = length;
        return RetOK();
    }
    if (*size < length)
        return RetErrMsg(GC_ERR_BUFFER_TOO_SMALL, "GetPortURL: the buffer is not sufficient for the URL string.");

    char* out = buffer;
    for (const URLInfo_& info : urls)
    {
        const SchemaSuffix suffix(info);
        std::memcpy(out, info.url.data(), info.url.size());
        out += info.url.size();
        std::memcpy(out, suffix.text, suffix.length);
        out += suffix.length;
        *out++ = '\0';
    }
    *out = '\0';
    *size = length;
    return RetOK();
}

} // namespace GenTLCore
