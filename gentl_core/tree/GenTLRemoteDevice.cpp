/*
 * Answers identity and port queries for a device's remote port from the device's tag, and routes
 * the port's reads and writes to one of two sources. The virtual variant passes them to its own
 * register map, where the XML text is a string register; the genuine variant passes them to the
 * producer's hooks. Post-construction must come before port use, because it fills the map in the
 * virtual case and sets the URL list in both.
 */
#include "GenTLRemoteDevice.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "InfoCommandHandling.h"
#include "MiscUtils.h"

namespace GenTLCore
{
using namespace GenTL;

namespace
{
// Ties the register added in DoPostConstruct to the two string hooks below, which recognise the
// XML text by this number.
constexpr unsigned int REMOTE_XML_REG_ID = 5001;

// The one module name GenTL gives the remote device, also used as its port name.
const char* const REMOTE_MODULE_NAME = "Device";

// Runs in the initializer of dev_tag, which is declared before remote_id, so the check comes
// before the tag is dereferenced to build the ID.
const SharedPointer<DeviceTag>& CheckedTag(const SharedPointer<DeviceTag>& tag)
{
    GENTL_ASSERT_MSG(tag, "dev_tag");
    return tag;
}
} // namespace

// ---- GenTLRemoteDevice --------------------------------------------------------------------

GenTLRemoteDevice::GenTLRemoteDevice(const SharedPointer<DeviceTag>& tag)
    : dev_tag(CheckedTag(tag)), remote_id(BuildDeviceID(tag->GetUniqueString(), tag->GetVendor(), tag->GetModel()))
{
}

GenTLRemoteDevice::~GenTLRemoteDevice()
{
    GENTL_ASSERT(!IsOpen());
}

// Built from the tag on each call, unlike remote_id, which is fixed at construction and also takes
// in vendor and model.
std::string GenTLRemoteDevice::GetSimpleID() const
{
    return BuildRemoteID(dev_tag->GetUniqueString());
}

// A DevGetPort whose lookup raced a close and reopen of the Device may still hold the
// port of the earlier connection.
GC_ERROR GenTLRemoteDevice::DoOpen()
{
    if (IsRetired())
        return RetErrMsg(GC_ERR_INVALID_HANDLE,
                         "DevGetPort: the device was closed while its remote port was requested");
    return GC_ERR_SUCCESS;
}

GC_ERROR GenTLRemoteDevice::DoGetPortInfo(PORT_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const
{
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        switch (cmd)
        {
        case PORT_INFO_ID: return ReportStringInfo(type, buffer, size, GetID());
        case PORT_INFO_VENDOR: return ReportStringInfo(type, buffer, size, dev_tag->GetVendor());
        case PORT_INFO_MODEL: return ReportStringInfo(type, buffer, size, dev_tag->GetModel());
        case PORT_INFO_TLTYPE: return ReportStringInfo(type, buffer, size, GetBranding()->TLTypeName());
        case PORT_INFO_MODULE:
        case PORT_INFO_PORTNAME: return ReportStringInfo(type, buffer, size, REMOTE_MODULE_NAME);
        case PORT_INFO_LITTLE_ENDIAN: return ReportBool8Info(type, buffer, size, IsLittleEndianPort());
        case PORT_INFO_BIG_ENDIAN: return ReportBool8Info(type, buffer, size, !IsLittleEndianPort());
        // The three access answers move together: a live writable port gives read 1, write 1, NA
        // 0, and a dead one gives 0, 0, 1.
        case PORT_INFO_ACCESS_READ: return ReportBool8Info(type, buffer, size, !IsDead());
        case PORT_INFO_ACCESS_WRITE: return ReportBool8Info(type, buffer, size, !IsDead() && IsWritablePort());
        case PORT_INFO_ACCESS_NA: return ReportBool8Info(type, buffer, size, IsDead());
        case PORT_INFO_ACCESS_NI: return ReportBool8Info(type, buffer, size, false);
        case PORT_INFO_VERSION: return ReportStringInfo(type, buffer, size, dev_tag->GetVersion());
        default:
            return RetErrMsg(GC_ERR_NOT_IMPLEMENTED,
                             "GetPortInfo: unknown port info command requested for remote device");
        }
    });
}

// ---- GenTLVirtualRemoteDevice -------------------------------------------------------------

GenTLVirtualRemoteDevice::GenTLVirtualRemoteDevice(const SharedPointer<DeviceTag>& tag) : GenTLRemoteDevice(tag) {}

GenTLVirtualRemoteDevice::~GenTLVirtualRemoteDevice()
{
    // Derived destructors run first, so this check happens while the register map and the XML text
    // still exist.
    GENTL_ASSERT(!IsOpen());
}

void GenTLVirtualRemoteDevice::DoPostConstruct()
{
    const GenTLBranding* brand = GetBranding();
    // The text must be loaded first: its size becomes the register's length, and the URL entry is
    // made from the same text.
    xml_text = brand->XMLFileRemoteDevice();
    AddStringRegister(xml_port_address, xml_text.size(), REG_RO, REMOTE_XML_REG_ID);
    ExtendRegMap();
    FinalizeRegMap();
    ConfigurePort({MakeModuleURLInfo(brand->XMLNameRemoteDevice(), xml_text, brand->XMLSha1RemoteDevice())});
}

GC_ERROR GenTLVirtualRemoteDevice::DoReadPort(uint64_t address, void* buffer, size_t& size)
{
    return ReadFromRegMap(address, buffer, size);
}

GC_ERROR GenTLVirtualRemoteDevice::DoWritePort(uint64_t address, const void* buffer, size_t& size)
{
    return WriteToRegMap(address, buffer, size);
}

bool GenTLVirtualRemoteDevice::IsLittleEndianPort() const
{
    // The map's byte order also decides the port info, where big endian is reported as the
    // negation of this answer.
    return IsLittleEndian();
}

GC_ERROR GenTLVirtualRemoteDevice::DoReadRegister(unsigned int id, std::string& value)
{
    // The map asks this hook only for its core string registers, and the XML text is the
    // only one.
    GENTL_ASSERT(id == REMOTE_XML_REG_ID);
    value = xml_text;
    return RetOK();
}

bool GenTLVirtualRemoteDevice::DoViewStringRegister(unsigned int id, std::string_view& text)
{
    if (id != REMOTE_XML_REG_ID)
        return GenTLRegisterMap::DoViewStringRegister(id, text);
    // The view points into xml_text without copying, so the member must stay unchanged while a
    // view is in use; only DoPostConstruct assigns it.
    text = xml_text;
    return true;
}

// ---- GenTLGenuineRemoteDevice -------------------------------------------------------------

GenTLGenuineRemoteDevice::GenTLGenuineRemoteDevice(const SharedPointer<DeviceTag>& tag) : GenTLRemoteDevice(tag) {}

GenTLGenuineRemoteDevice::~GenTLGenuineRemoteDevice()
{
    GENTL_ASSERT(!IsOpen());
}

// GetRemoteURLs is pure virtual here, so it can't be called from the constructor, where the
// producer's override is not yet in place.
void GenTLGenuineRemoteDevice::DoPostConstruct()
{
    const std::vector<URLInfo_> rmt_urls = GetRemoteURLs();
    GENTL_ASSERT_MSG(!rmt_urls.empty(), "!rmt_urls.empty ()");
    ConfigurePort(rmt_urls);
}

GC_ERROR GenTLGenuineRemoteDevice::DoReadPort(uint64_t address, void* buffer, size_t& size)
{
    // `size` is passed by reference, so a count the producer changes reaches the caller along with
    // its unaltered result code.
    return ReadRemotePort(address, buffer, size);
}

GC_ERROR GenTLGenuineRemoteDevice::DoWritePort(uint64_t address, const void* buffer, size_t& size)
{
    return WriteRemotePort(address, buffer, size);
}

} // namespace GenTLCore
