/*
 * Implements the Interface module: it answers information queries, discovers devices, resolves
 * device IDs for opening and serves a register map whose device registers follow a selector. List
 * updates, opening by ID and the discovery calls all end in DiscoverUnchecked, which collects tags
 * by listening or by probing one device and merges them into devs. Index queries and registers see
 * the published devices, while opening by ID can also find a device that has not been published.
 * The Interface lock is held during a discovery, so closing first aborts the listening and then
 * clears the list.
 */
#include "GenTLInterface.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLEvent.h"
#include "GenTLLocalDevice.h"
#include "InfoCommandHandling.h"
#include "Logger.h"
#include "MiscUtils.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <set>
#include <stdexcept>

namespace GenTLCore
{
using namespace GenTL;

namespace
{
// Register ids of the Interface's own registers.
enum InterfaceRegister : unsigned int
{
    // An id ties a row of the table below to the case that serves it in DoReadRegister or
    // DoWriteRegister; an id without a case there goes on to GenTLModule. The ids count up from
    // here to 2024.
    REG_INTERFACE_ID = 2001,
    REG_INTERFACE_DISPLAY_NAME,
    REG_TL_VERSIONS_AVAILABLE,
    REG_TL_VERSION_MAJOR,
    REG_TL_VERSION_MINOR,
    REG_DEVICE_UPDATE_LIST,
    REG_NR_DEVICES,
    REG_DEVICE_SELECTOR,
    REG_DEVICE_ACCESS_STATUS,
    REG_DEVICE_ID,
    REG_DEVICE_VENDOR_NAME,
    REG_DEVICE_MODEL_NAME,
    REG_DEVICE_SERIAL_NUMBER,
    REG_DEVICE_USER_ID,
    REG_DEVICE_USER_ID_AVAILABLE,
    REG_DEVICE_TL_VERSION_MAJOR,
    REG_DEVICE_TL_VERSION_MINOR,
    REG_DEVICE_UPDATE_TIMEOUT,
    REG_MAGIC_READ_ZERO,
    REG_FEATURE_PERSISTENCE_START,
    REG_FEATURE_PERSISTENCE_END,
    REG_REGISTERS_STREAMING_START,
    REG_REGISTERS_STREAMING_END,
    // Has no row in the table, because its length is known only once the XML text is there;
    // BuildRegisterMap adds it.
    REG_XML_TEXT
};

// The registers behind the Interface XML, in its order.
const RegisterInfo_ interface_registers[] = {
    {REG_INTERFACE_ID, REG_TYPE_STRING, 0x00000000, 128, REG_RO, false},
    {REG_INTERFACE_DISPLAY_NAME, REG_TYPE_STRING, 0x00000080, 128, REG_RO, false},
    {REG_TL_VERSIONS_AVAILABLE, REG_TYPE_UINT32, 0x00000100, 4, REG_RO, false},
    {REG_TL_VERSION_MAJOR, REG_TYPE_UINT32, 0x00000104, 4, REG_RO, false},
    {REG_TL_VERSION_MINOR, REG_TYPE_UINT32, 0x00000108, 4, REG_RO, false},
    {REG_DEVICE_UPDATE_LIST, REG_TYPE_UINT32, 0x10000000, 4, REG_WO, false},
    {REG_NR_DEVICES, REG_TYPE_UINT32, 0x10000004, 4, REG_RO, false},
    {REG_DEVICE_SELECTOR, REG_TYPE_UINT32, 0x10000008, 4, REG_RW, false},
    {REG_DEVICE_ACCESS_STATUS, REG_TYPE_UINT32, 0x1000000C, 4, REG_RO, false},
    {REG_DEVICE_ID, REG_TYPE_STRING, 0x10000010, 128, REG_RO, false},
    {REG_DEVICE_VENDOR_NAME, REG_TYPE_STRING, 0x10000090, 64, REG_RO, false},
    {REG_DEVICE_MODEL_NAME, REG_TYPE_STRING, 0x100000D0, 64, REG_RO, false},
    {REG_DEVICE_SERIAL_NUMBER, REG_TYPE_STRING, 0x10000110, 64, REG_RO, false},
    {REG_DEVICE_USER_ID, REG_TYPE_STRING, 0x10000150, 64, REG_RO, false},
    {REG_DEVICE_USER_ID_AVAILABLE, REG_TYPE_UINT32, 0x10000190, 4, REG_RO, false},
    {REG_DEVICE_TL_VERSION_MAJOR, REG_TYPE_UINT32, 0x10000194, 4, REG_RO, false},
    {REG_DEVICE_TL_VERSION_MINOR, REG_TYPE_UINT32, 0x10000198, 4, REG_RO, false},
    {REG_DEVICE_UPDATE_TIMEOUT, REG_TYPE_UINT32, 0x1000019C, 4, REG_RW, false},
    {REG_MAGIC_READ_ZERO, REG_TYPE_UINT32, 0x0F000000, 4, REG_RO, false},
    {REG_FEATURE_PERSISTENCE_START, REG_TYPE_UINT32, 0x0E000000, 4, REG_WO, false},
    {REG_FEATURE_PERSISTENCE_END, REG_TYPE_UINT32, 0x0E000004, 4, REG_WO, false},
    {REG_REGISTERS_STREAMING_START, REG_TYPE_UINT32, 0x0E000008, 4, REG_WO, false},
    {REG_REGISTERS_STREAMING_END, REG_TYPE_UINT32, 0x0E00000C, 4, REG_WO, false},
};

// The register has 32 bits and the discovery time-out 64, so this value stands for the 64-bit
// maximum. UpdateListTimeout translates it.
constexpr uint32_t UPDATE_TIMEOUT_INFINITE = 0xFFFFFFFF;

// Asked of the branding at each use, not kept in statics: the exports read them until the
// process ends, after statics first built at a call would be gone.
IDKeyList SupportedKeys()
{
    return GetBranding()->AlternativeInterfaceIDKeys();
}

// The ID keys with which GetDeviceToOpen can ask for one device directly instead of listening for
// all of them.
IDKeyList DirectProbeKeys()
{
    return GetBranding()->AlternativeDeviceIDKeys(true);
}

// Callers pass the name of the export the consumer used where it differs from the method, so
// GetDeviceToOpen reports as "DevOpen".
GC_ERROR RetInterfaceClosed(const char* operation)
{
    return RetErrMsg(GC_ERR_INVALID_HANDLE, std::string(operation) + ": the Interface module is not open");
}

GC_ERROR RetUnknownInfoCmd()
{
    return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "GetInterfaceInfo: unknown interface info command requested");
}

} // namespace

// The tag must be set, since it is dereferenced here. The ID is built from the parameter and not
// from itf_tag, so it does not depend on the order in which the members are declared.
GenTLInterface::GenTLInterface(const SharedPointer<InterfaceTag>& tag)
    : itf_tag(tag), module_id(BuildInterfaceID(tag->GetUniqueString()))
{
}

// Closing has to come first: DoClose is what empties devs and calls Disconnect, and by now the
// derived producer's part of the object is already gone.
GenTLInterface::~GenTLInterface()
{
    GENTL_ASSERT(!IsOpen());
    GENTL_ASSERT(devs.Empty());
}

// The branding may supply the name. An empty answer means it has none, and the name is then made
// of the tag's text and the module ID: "eth0" and "X" give "eth0 (X)".
std::string GenTLInterface::GetDisplayName() const
{
    const std::string name = GetBranding()->ItfDisplayName(itf_tag->GetUniqueString(), itf_tag->GetInfoString());
    if (!name.empty())
        return name;
    return itf_tag->GetInfoString() + " (" + module_id + ")";
}

// ---- Interface information --------------------------------------------------------------

GC_ERROR GenTLInterface::GetInterfaceInfo(INTERFACE_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const
{
    // There is no open check, unlike in the device queries below: the answers come from the tag,
    // the ID and the branding, which a closed Interface has too.
    ScopeLock<SimpleLock> guard(GetInstLock());
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        switch (cmd)
        {
        case INTERFACE_INFO_ID: return ReportStringInfo(type, buffer, size, module_id);
        case INTERFACE_INFO_DISPLAYNAME: return ReportStringInfo(type, buffer, size, GetDisplayName());
        case INTERFACE_INFO_TLTYPE: return ReportStringInfo(type, buffer, size, GetBranding()->TLTypeName());
        default:
            // Commands from the custom range upwards belong to the producer. Anything below it
            // that has no case is unknown and never reaches GetInterfaceInfoCustom.
            if (cmd >= INTERFACE_INFO_CUSTOM_ID)
                return GetInterfaceInfoCustom(cmd, type, buffer, size);
            return RetUnknownInfoCmd();
        }
    });
}

// The answer for a producer without commands of its own. It is called with the Interface lock
// held.
GC_ERROR GenTLInterface::GetInterfaceInfoCustom(INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*) const
{
    return RetUnknownInfoCmd();
}

// ---- Published devices ------------------------------------------------------------------

GC_ERROR GenTLInterface::GetNumDevices(uint32_t* num_devices) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // The open check comes before the pointer check, so a closed Interface answers
    // GC_ERR_INVALID_HANDLE even when the pointer is null too.
    if (!IsOpenLocked())
        return RetInterfaceClosed("GetNumDevices");
    if (num_devices == nullptr)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "GetNumDevices: invalid num_devices pointer");
    *num_devices = devs.NumPublished();
    return RetOK();
}

GC_ERROR GenTLInterface::GetDeviceID(uint32_t index, char* id, size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!IsOpenLocked())
        return RetInterfaceClosed("GetDeviceID");
    // The check and the access below share one lock, so no discovery can shorten the list in
    // between. With three published devices the indexes 0 to 2 pass; with none, every index is
    // refused.
    if (index >= devs.NumPublished())
        return RetErrMsg(GC_ERR_INVALID_INDEX, "GetDeviceID: invalid device index, exceeding number of devices");
    return AnswerOrOutOfMemory([&] { return ReportSimpleString(id, size, devs.Published(index)->GetID()); });
}

GC_ERROR GenTLInterface::GetDeviceInfo(const char* id, DEVICE_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                                       size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!IsOpenLocked())
        return RetInterfaceClosed("GetDeviceInfo");
    if (id == nullptr)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "GetDeviceInfo: invalid device ID pointer");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        // Looks among the published devices only, so a device that only an opening by ID has
        // discovered is unknown here until a list update publishes it. The raw pointer is used
        // under the lock, while no discovery can change the list.
        const GenTLLocalDevice* device = devs.FindPublished(id);
        if (device == nullptr)
            return RetErrMsg(GC_ERR_INVALID_ID, "GetDeviceInfo: invalid device ID, no such device exists");
        return RetRethrow(device->GetDeviceInfo(cmd, type, buffer, size));
    });
}

// ---- Open by ID and discovery -----------------------------------------------------------

GC_ERROR GenTLInterface::GetDeviceToOpen(const char* id, SharedPointer<GenTLLocalDevice>& dev)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // The caller passes an empty pointer. It is set only on success, so after a failure it is
    // still empty.
    GENTL_ASSERT(!dev);
    if (!IsOpenLocked())
        return RetInterfaceClosed("DevOpen");
    if (id == nullptr)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "DevOpen: invalid device ID pointer");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        const TestModIDAltID<GenTLLocalDevice> named(id);
        SharedPointer<GenTLLocalDevice> match = devs.Find(named);
        // A discovery runs only if the known devices do not settle the request: none matches, or
        // the match is dead and may have come back. A live match costs no listening time.
        if (!match || match->IsDead())
        {
            // Not published: index-based queries stay as the consumer last saw them. The
            // producer bounds the listening time the default time-out stands for.
            const GC_ERROR err =
                named.BelongsToAltIDGroup(DirectProbeKeys())
                    ? DiscoverUnchecked("DevOpen", false, 0, named.GetAltIDKey(), named.GetAltIDValue())
                    : DiscoverUnchecked("DevOpen", false, GetBranding()->DefaultDiscoveryTimeout(), std::string(),
                                        std::string());
            if (err != GC_ERR_SUCCESS)
                return RetRethrow(err);
            // The search is repeated because the merge may have added the device or revived it. No
            // match now means GC_ERR_INVALID_ID; a match that is still dead means
            // GC_ERR_ACCESS_DENIED below.
            match = devs.Find(named);
            if (!match)
                return RetErrMsg(GC_ERR_INVALID_ID, "DevOpen: invalid device ID, no such device exists");
        }
        if (match->IsDead())
            return RetErrMsg(GC_ERR_ACCESS_DENIED,
                             "DevOpen: the requested device exists in the list, but is marked as inaccessible");
        dev = match;
        return RetOK();
    });
}

// Confirms a device that was looked up earlier. The lock was free in between, so a close or
// another discovery may have removed the device or marked it dead; false then tells the caller not
// to open it. The access flags are stored under the same lock as the check.
bool GenTLInterface::ClaimDeviceToOpen(const SharedPointer<GenTLLocalDevice>& dev, DEVICE_ACCESS_FLAGS flags)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(dev);
    // A closed Interface has forgotten its devices.
    if (!devs.Contains(dev.get()) || dev->IsDead())
        return false;
    dev->SetNextOpenFlag(flags);
    return true;
}

GC_ERROR GenTLInterface::UpdateDeviceList(bool8_t* changed, uint64_t timeout)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!IsOpenLocked())
        return RetInterfaceClosed("UpdateDeviceList");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        // Taken before the discovery, because the merge changes the published list and the
        // comparison below needs its earlier state.
        const DeviceList::ModuleList published = devs.PublishedSnapshot();
        const GC_ERROR err = DiscoverUnchecked("UpdateDeviceList", true, timeout, std::string(), std::string());
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        // The output is optional. It is written only after a successful discovery, so on failure
        // the consumer's variable keeps its old value.
        if (changed != nullptr)
            *changed = devs.PublishedDiffers(published) ? 1 : 0;
        return RetOK();
    });
}

GC_ERROR GenTLInterface::DiscoverDevices(bool update, uint64_t timeout)
{
    return DeviceDiscoveryWorker(update, timeout, std::string(), std::string());
}

// The key must not be empty, as an empty one selects ordinary listening in DiscoverUnchecked. With
// a key the time-out of 0 is not used. The published list is not updated.
GC_ERROR GenTLInterface::DirectDiscoverDevice(const std::string& key, const std::string& value)
{
    return DeviceDiscoveryWorker(false, 0, key, value);
}

GC_ERROR GenTLInterface::DeviceDiscoveryWorker(bool update, uint64_t timeout, const std::string& key,
                                               const std::string& value)
{
    // Held for the whole discovery, so the other queries that take this lock wait for as long as
    // the producer listens.
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!IsOpenLocked())
        return RetInterfaceClosed("DiscoverDevices");
    return AnswerOrOutOfMemory([&] { return DiscoverUnchecked("DiscoverDevices", update, timeout, key, value); });
}

// Runs under the Interface lock on an open Interface.
GC_ERROR GenTLInterface::DiscoverUnchecked(const char* operation, bool update, uint64_t timeout, const std::string& key,
                                           const std::string& value)
{
    TLLOG("DevDisc", TLLOG_INFO) << "Started new device discovery procedure" << (update ? " including" : " without")
                                 << " update of the published device list" << std::endl;
    TLLOG("DevDisc", TLLOG_INFO) << "Asking the discovery engine for updated device list" << std::endl;
    std::vector<SharedPointer<DeviceTag>> tags;
    GC_ERROR err = GC_ERR_SUCCESS;
    // An empty key selects listening for all devices, any other key a probe for one. Both paths
    // fill the same tag list, so found devices are merged alike.
    if (key.empty())
    {
        err = ListCurrentDevices(tags, timeout);
    }
    else
    {
        TLLOG("DevDisc", TLLOG_INFO) << "Direct discovery with device probe key/value " << key << "/" << value
                                     << std::endl;
        SharedPointer<DeviceTag> probed;
        err = ProbeSpecificDevice(key, value, probed);
        // A probe may succeed without finding anything. The list then stays empty, and
        // GetDeviceToOpen ends with GC_ERR_INVALID_ID after its second search.
        if (probed)
            tags.push_back(probed);
    }
    // The close waiting for the Interface lock forgets every device right after: merging
    // what a shortened listening found would only be undone.
    if (listening.IsAborted())
        return RetErrMsg(GC_ERR_INVALID_HANDLE,
                         std::string(operation) + ": the Interface module was closed during the device discovery");
    // Tested after the abort, so a listening that failed because of the close is reported as the
    // close and not as the error it happened to return.
    if (err != GC_ERR_SUCCESS)
        return RetRethrow(err);

    // The hooks give the list its device-specific parts: matching a tag to a known device,
    // refreshing that device with the new tag, and creating a device for a tag without a match.
    // They are local to this call, so the captured `this` does not outlive it.
    DeviceList::Hooks_ hooks;
    hooks.noun = "device";
    hooks.article = "A";
    hooks.no_memory_text = "Discovery: out of memory, the new device could not be created";
    hooks.is_same = [](const GenTLLocalDevice& dev, const DeviceTag* tag) { return dev.IsSameDevice(tag); };
    hooks.rediscovered = [](GenTLLocalDevice& dev, const DeviceTag* tag) { dev.UpdateDeviceTag(tag); };
    hooks.create = [this](const SharedPointer<DeviceTag>& tag) { return CreateDevice(tag); };
    return devs.Merge(update, tags, hooks);
}

bool GenTLInterface::IsSameInterface(const InterfaceTag* tag) const
{
    GENTL_ASSERT(tag != nullptr);
    GENTL_ASSERT(itf_tag);
    return itf_tag->IsSameInterface(tag);
}

bool GenTLInterface::VerifyAlternativeID(const std::string& key, const std::string& value) const
{
    // Tested before the lock is taken, since the keys come from the branding and not from this
    // object. The tag is asked only about keys the branding supports.
    const IDKeyList keys = SupportedKeys();
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        return false;
    ScopeLock<SimpleLock> guard(GetInstLock());
    return itf_tag->VerifyAlternativeID(key, value);
}

// ---- Selector ---------------------------------------------------------------------------

GenTLLocalDevice* GenTLInterface::GetSelectedDevice()
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // An empty list has no index to clamp the selector to, so callers must expect null.
    if (devs.NumPublished() == 0)
        return nullptr;
    return devs.Published(devs.ClampSelector(nodemap_dev_sel)).get();
}

// Translates the register value: 0 gives the producer's default, 0xFFFFFFFF the 64-bit maximum and
// 500 stays 500. Without the first test 0xFFFFFFFF would pass as an ordinary finite time-out.
uint64_t GenTLInterface::UpdateListTimeout() const
{
    if (dev_update_timeout == UPDATE_TIMEOUT_INFINITE)
        return std::numeric_limits<uint64_t>::max();
    if (dev_update_timeout == 0)
        return GetBranding()->DefaultDiscoveryTimeout();
    return dev_update_timeout;
}

// ---- Life cycle and register map --------------------------------------------------------

GC_ERROR GenTLInterface::DoOpen()
{
    // Undoes the abort left by an earlier close. Without it, each discovery after reopening would
    // report that the Interface was closed.
    listening.Restore();
    return Connect();
}

void GenTLInterface::DoPrepareClose()
{
    // Takes no lock itself: a running discovery holds the Interface lock while it listens, and
    // waiting for it here would defeat the purpose of cutting it short.
    listening.Abort();
}

GC_ERROR GenTLInterface::DoClose()
{
    // The pool has closed every open Device before the Interface.
    devs.Clear();
    // The next opening starts at the first device again. The update time-out is not reset and
    // keeps its last written value.
    nodemap_dev_sel = 0;
    Disconnect();
    return GC_ERR_SUCCESS;
}

void GenTLInterface::DoPostConstruct()
{
    static constexpr ModuleXml_ xml = {&GenTLBranding::XMLFileInterface, &GenTLBranding::XMLNameInterface,
                                       &GenTLBranding::XMLSha1Interface};
    // Passed as a callback because BuildRegisterMap takes the size of the XML register from
    // xml_text, which must be filled first.
    const auto build_register_map = [this] { BuildRegisterMap(); };
    PostConstructModule(xml, xml_text, build_register_map, {}, false, 0);
}

void GenTLInterface::BuildRegisterMap()
{
    // The order counts: ExtendRegMap gives the producer its turn to add registers, and
    // FinalizeRegMap must follow the last addition.
    AddRegisterSet(interface_registers);
    AddStringRegister(xml_port_address, xml_text.size(), REG_RO, REG_XML_TEXT);
    ExtendRegMap();
    FinalizeRegMap();
}

GC_ERROR GenTLInterface::DoWritePort(uint64_t address, const void* buffer, size_t& size)
{
    // A write that raced IFClose must not change a closed Interface (an update-list write
    // would refill its list).
    if (!IsOpen())
        return RetInterfaceClosed("WritePort");
    return GenTLModule::DoWritePort(address, buffer, size);
}

bool GenTLInterface::DoViewStringRegister(unsigned int id, std::string_view& text)
{
    if (id != REG_XML_TEXT)
        return GenTLModule::DoViewStringRegister(id, text);
    // The view points into the member and copies nothing, so it is valid only while this object
    // lives and xml_text stays unchanged.
    text = xml_text;
    return true;
}

GC_ERROR GenTLInterface::DoReadRegister(unsigned int id, std::string& value)
{
    GenTLLocalDevice* selected = nullptr;
    switch (id)
    {
    case REG_INTERFACE_ID: value = module_id; return RetOK();
    case REG_INTERFACE_DISPLAY_NAME: value = GetDisplayName(); return RetOK();
    case REG_XML_TEXT: value = xml_text; return RetOK();
    // The five device registers share one lookup and one answer for a missing device. A device
    // register added here also needs a case in the second switch, or it would read as the user ID.
    case REG_DEVICE_ID:
    case REG_DEVICE_VENDOR_NAME:
    case REG_DEVICE_MODEL_NAME:
    case REG_DEVICE_SERIAL_NUMBER:
    case REG_DEVICE_USER_ID: selected = GetSelectedDevice(); break;
    default: return GenTLModule::DoReadRegister(id, value);
    }
    value.clear();
    // With no published device the register reads as empty text and the read succeeds.
    if (selected == nullptr)
        return RetOK();
    switch (id)
    {
    case REG_DEVICE_ID: value = selected->GetID(); break;
    case REG_DEVICE_VENDOR_NAME: value = selected->GetVendor(); break;
    case REG_DEVICE_MODEL_NAME: value = selected->GetModel(); break;
    case REG_DEVICE_SERIAL_NUMBER: value = selected->GetSerialNumber(); break;
    // Without a user-defined name the register reads all NULs, as an empty name would.
    default: value = selected->GetUserID(); break;
    }
    return RetOK();
}

GC_ERROR GenTLInterface::DoReadRegister(unsigned int id, uint32_t& value)
{
    const GenTLBranding* brand = GetBranding();
    const GenTLLocalDevice* selected = nullptr;
    switch (id)
    {
    case REG_TL_VERSIONS_AVAILABLE: value = brand->TLTypeName() == "Custom" ? 0 : 1; return RetOK();
    case REG_TL_VERSION_MAJOR: value = brand->TLSpecVersionMajor(); return RetOK();
    case REG_TL_VERSION_MINOR: value = brand->TLSpecVersionMinor(); return RetOK();
    case REG_NR_DEVICES: value = devs.NumPublished(); return RetOK();
    // Reads back the selector as it is applied, which can differ from the number written if the
    // list is shorter.
    case REG_DEVICE_SELECTOR: value = devs.ClampSelector(nodemap_dev_sel); return RetOK();
    case REG_DEVICE_UPDATE_TIMEOUT: value = dev_update_timeout; return RetOK();
    case REG_MAGIC_READ_ZERO: value = 0; return RetOK();
    case REG_DEVICE_ACCESS_STATUS:
    case REG_DEVICE_USER_ID_AVAILABLE:
    case REG_DEVICE_TL_VERSION_MAJOR:
    case REG_DEVICE_TL_VERSION_MINOR: selected = GetSelectedDevice(); break;
    default: return GenTLModule::DoReadRegister(id, value);
    }
    // Stays 0 if no device is published; for the access status GenTL defines 0 as unknown.
    value = 0;
    if (selected == nullptr)
        return RetOK();
    // The default case serves the minor version, so a register added to the group above needs its
    // own case here.
    switch (id)
    {
    case REG_DEVICE_ACCESS_STATUS: value = static_cast<uint32_t>(selected->GetAccessStatus()); break;
    case REG_DEVICE_USER_ID_AVAILABLE: value = selected->SupportsUserID() ? 1 : 0; break;
    case REG_DEVICE_TL_VERSION_MAJOR: value = static_cast<uint32_t>(selected->GetTLSpecVersionMajor()); break;
    default: value = static_cast<uint32_t>(selected->GetTLSpecVersionMinor()); break;
    }
    return RetOK();
}

GC_ERROR GenTLInterface::DoWriteRegister(unsigned int id, uint32_t value)
{
    switch (id)
    {
    case REG_DEVICE_UPDATE_LIST:
        // The write succeeds whatever the discovery found; its failure is in the last error.
        DeviceDiscoveryWorker(true, UpdateListTimeout(), std::string(), std::string());
        break;
    // Stored as written, without a range check. Clamping at each use keeps it valid when the list
    // later shrinks or grows.
    case REG_DEVICE_SELECTOR: nodemap_dev_sel = value; break;
    // Applies to list updates started through the register; UpdateDeviceList uses the time-out its
    // caller passes.
    case REG_DEVICE_UPDATE_TIMEOUT: dev_update_timeout = value; break;
    // A start hook can refuse, and its error becomes the result of the write. The matching end
    // writes report success.
    case REG_FEATURE_PERSISTENCE_START: return RetRethrow(PrepareFeaturePersistence());
    case REG_FEATURE_PERSISTENCE_END: CleanupFeaturePersistence(); break;
    case REG_REGISTERS_STREAMING_START: return RetRethrow(PrepareRegisterStreaming());
    case REG_REGISTERS_STREAMING_END: CleanupRegisterStreaming(); break;
    default: return GenTLModule::DoWriteRegister(id, value);
    }
    return RetOK();
}

// Reached only through a direct probe, so a producer that offers no such keys and makes no direct
// discovery can leave it alone.
GC_ERROR GenTLInterface::ProbeSpecificDevice(const std::string&, const std::string&, SharedPointer<DeviceTag>&)
{
    GENTL_FAIL("A producer with direct-probe device keys must override ProbeSpecificDevice");
}

// The default for a producer with nothing to set up. An error from an override becomes the result
// of DoOpen.
GC_ERROR GenTLInterface::Connect()
{
    return GC_ERR_SUCCESS;
}

// Returns nothing, so DoClose reports success whatever happens in the producer's cleanup. It runs
// after the devices have been dropped.
void GenTLInterface::Disconnect() {}

} // namespace GenTLCore
