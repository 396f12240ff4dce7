/*
 * Answers consumer queries about the library, keeps the list of Interface modules and serves the
 * System's registers. Consumer calls take the instance lock, check that the System is open (the
 * general info query skips this) and then work on the list; the ones that build strings or objects
 * run inside a wrapper that turns failed allocations into an error code. Discovery has one path,
 * DiscoverInterfacesUnchecked, reached from the list update, from opening an unknown or dead
 * interface and from a register write; a derived class supplies the tags and the modules.
 * Post-construction builds the register map, and closing empties the list, which the destructor
 * asserts.
 */
#include "GenTLSystem.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLInterface.h"
#include "InfoCommandHandling.h"
#include "Logger.h"
#include "MiscUtils.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

namespace GenTLCore
{
// Changed only through the atomic helpers, because Systems can be created and released on
// different threads.
long sys_inst_counter = 0;

namespace
{
// Register ids of the System's own registers.
enum SystemRegister : unsigned int
{
    // The ids count up from here, so REG_TL_PATH is 1002. They join a row of the register map to
    // its case in the DoReadRegister and DoWriteRegister switches; an id without a case there goes
    // on to GenTLModule.
    REG_TLID = 1001,
    REG_TL_PATH,
    REG_TL_VENDOR_NAME,
    REG_TL_MODEL_NAME,
    REG_TL_FILE_NAME,
    REG_TL_DISPLAY_NAME,
    REG_TL_VERSION,
    REG_GENTL_VERSION_MAJOR,
    REG_GENTL_VERSION_MINOR,
    REG_INTERFACE_UPDATE_LIST,
    REG_NR_INTERFACES,
    REG_INTERFACE_SELECTOR,
    REG_INTERFACE_UPDATE_TIMEOUT,
    REG_INTERFACE_ID,
    REG_MAGIC_READ_ZERO,
    REG_FEATURE_PERSISTENCE_START,
    REG_FEATURE_PERSISTENCE_END,
    REG_REGISTERS_STREAMING_START,
    REG_REGISTERS_STREAMING_END,
    // Absent from the table below because its length is that of the loaded XML; BuildRegisterMap
    // adds it, along with the debug registers.
    REG_XML_TEXT,
    REG_DBG_FIRE_ERROR_EVENT,
    REG_DBG_U32_WO,
    REG_DBG_U32_RW,
    // A read-only register of its own that returns the last value written to REG_DBG_U32_WO, which
    // cannot itself be read.
    REG_DBG_U32_WO_READBACK,
    REG_DBG_STR_WO,
    REG_DBG_STR_RW,
    REG_DBG_STR_WO_READBACK,
    REG_DBG_FIRE_MODULE_EVENT
};

// The registers behind the System XML, in its order.
const RegisterInfo_ system_registers[] = {
    {REG_TLID, REG_TYPE_STRING, 0x00000000, 512, REG_RO, false},
    {REG_TL_PATH, REG_TYPE_STRING, 0x00000200, 512, REG_RO, false},
    {REG_TL_VENDOR_NAME, REG_TYPE_STRING, 0x00000400, 32, REG_RO, false},
    {REG_TL_MODEL_NAME, REG_TYPE_STRING, 0x00000420, 32, REG_RO, false},
    {REG_TL_FILE_NAME, REG_TYPE_STRING, 0x00000440, 32, REG_RO, false},
    {REG_TL_DISPLAY_NAME, REG_TYPE_STRING, 0x00000460, 32, REG_RO, false},
    {REG_TL_VERSION, REG_TYPE_STRING, 0x00000480, 16, REG_RO, false},
    {REG_GENTL_VERSION_MAJOR, REG_TYPE_UINT32, 0x00000490, 4, REG_RO, false},
    {REG_GENTL_VERSION_MINOR, REG_TYPE_UINT32, 0x00000494, 4, REG_RO, false},
    {REG_INTERFACE_UPDATE_LIST, REG_TYPE_UINT32, 0x10000000, 4, REG_WO, false},
    {REG_NR_INTERFACES, REG_TYPE_UINT32, 0x10000004, 4, REG_RO, false},
    {REG_INTERFACE_SELECTOR, REG_TYPE_UINT32, 0x10000008, 4, REG_RW, false},
    {REG_INTERFACE_UPDATE_TIMEOUT, REG_TYPE_UINT32, 0x1000000C, 4, REG_RW, false},
    {REG_INTERFACE_ID, REG_TYPE_STRING, 0x10000010, 128, REG_RO, false},
    {REG_MAGIC_READ_ZERO, REG_TYPE_UINT32, 0x0F000000, 4, REG_RO, false},
    {REG_FEATURE_PERSISTENCE_START, REG_TYPE_UINT32, 0x0E000000, 4, REG_WO, false},
    {REG_FEATURE_PERSISTENCE_END, REG_TYPE_UINT32, 0x0E000004, 4, REG_WO, false},
    {REG_REGISTERS_STREAMING_START, REG_TYPE_UINT32, 0x0E000008, 4, REG_WO, false},
    {REG_REGISTERS_STREAMING_END, REG_TYPE_UINT32, 0x0E00000C, 4, REG_WO, false},
};

// Used by both the info commands and the version registers, so that the two ways of asking agree.
constexpr uint32_t GENTL_VERSION_MAJOR = 1;
constexpr uint32_t GENTL_VERSION_MINOR = 6;
// This and the next command lie in the custom range, so they need their own cases ahead of the
// default branch of GetSystemInfo; GetSystemInfoCustom is not asked for them.
constexpr GenTL::TL_INFO_CMD TL_INFO_CORE_NAME = 3300;
constexpr GenTL::TL_INFO_CMD TL_INFO_CORE_VALUE = 3301;
// The timeout register has 32 bits, so its all-ones value has to be translated into the 64-bit "no
// limit" by UpdateListTimeout.
constexpr uint32_t UPDATE_TIMEOUT_INFINITE = 0xFFFFFFFF;

// Puts the operation's name in front of the text, for example "ItfOpen: the System module is not
// open".
GC_ERROR RetSystemClosed(const char* operation)
{
    return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE, std::string(operation) + ": the System module is not open");
}

GC_ERROR RetUnknownInfoCmd()
{
    return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED, "GetTLInfo: unknown system info command requested");
}

// An empty result of GetCtiPath, or a path without a file name, counts as a failed query and is
// reported as an error, not as an empty string.
GC_ERROR RetNoProducerPath()
{
    return RetErrMsg(GenTL::GC_ERR_ERROR, "Internal error: failed to query the producer path");
}

} // namespace

// The ID is built once and is const, so it stays the same for the life of the object. The XML and
// the register map are set up later, in DoPostConstruct.
GenTLSystem::GenTLSystem() : module_id(BuildSystemID(true))
{
    // Counted, not asserted to be one: a consumer call that looked the System up keeps it
    // alive after GCCloseLib, so a GCInitLib on another thread meanwhile rightly creates
    // the next System while the old one still exists.
    AtomicIncrement(&sys_inst_counter);
}

GenTLSystem::~GenTLSystem()
{
    // The System has to be closed before its last reference goes, because DoClose is what empties
    // the interface list checked next.
    GENTL_ASSERT(!IsOpen());
    GENTL_ASSERT(itfs.Empty());
    AtomicDecrement(&sys_inst_counter);
}

std::string GenTLSystem::GetSimpleID() const
{
    return BuildSystemID(false);
}

std::string GenTLSystem::GetDisplayName() const
{
    return GetBranding()->SysDisplayName();
}

// ---- TL information ---------------------------------------------------------------------

GC_ERROR GenTLSystem::GetSystemInfo(GenTL::TL_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer,
                                    size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // Building the strings can throw when memory runs out; the wrapper turns that into an error
    // code before it can leave the call.
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        switch (cmd)
        {
        case GenTL::TL_INFO_ID: return ReportStringInfo(type, buffer, size, module_id);
        case GenTL::TL_INFO_VENDOR: return ReportStringInfo(type, buffer, size, BrandingTexts().vendor);
        case GenTL::TL_INFO_MODEL: return ReportStringInfo(type, buffer, size, BrandingTexts().model);
        case GenTL::TL_INFO_VERSION: return ReportStringInfo(type, buffer, size, BrandingTexts().version);
        case GenTL::TL_INFO_TLTYPE: return ReportStringInfo(type, buffer, size, BrandingTexts().tl_type);
        case GenTL::TL_INFO_NAME:
        {
            const std::string name = FilenameFromPath(GetCtiPath());
            return name.empty() ? RetNoProducerPath() : ReportStringInfo(type, buffer, size, name);
        }
        case GenTL::TL_INFO_PATHNAME:
        {
            const std::string path = GetCtiPath();
            return path.empty() ? RetNoProducerPath() : ReportStringInfo(type, buffer, size, path);
        }
        case GenTL::TL_INFO_DISPLAYNAME: return ReportStringInfo(type, buffer, size, GetDisplayName());
        // Reported as a signed 32-bit value, unlike the version numbers below, which are unsigned;
        // the reported data type differs accordingly.
        case GenTL::TL_INFO_CHAR_ENCODING: return ReportInt32Info(type, buffer, size, GenTL::TL_CHAR_ENCODING_UTF8);
        case GenTL::TL_INFO_GENTL_VER_MAJOR: return ReportUint32Info(type, buffer, size, GENTL_VERSION_MAJOR);
        case GenTL::TL_INFO_GENTL_VER_MINOR: return ReportUint32Info(type, buffer, size, GENTL_VERSION_MINOR);
        case TL_INFO_CORE_NAME: return ReportStringInfo(type, buffer, size, "gentl_core");
        case TL_INFO_CORE_VALUE: return ReportUint32Info(type, buffer, size, 0);
        default:
            // Reached only by commands without a case above. Those in the custom range go to the
            // derived class, the rest are answered as not implemented.
            if (cmd >= GenTL::TL_INFO_CUSTOM_ID)
                return GetSystemInfoCustom(cmd, type, buffer, size);
            return RetUnknownInfoCmd();
        }
    });
}

// The default for a producer without commands of its own. An override runs with the System lock
// held and inside the out-of-memory wrapper of GetSystemInfo.
GC_ERROR GenTLSystem::GetSystemInfoCustom(GenTL::TL_INFO_CMD, GenTL::INFO_DATATYPE*, void*, size_t*) const
{
    return RetUnknownInfoCmd();
}

// ---- Published interfaces ---------------------------------------------------------------

GC_ERROR GenTLSystem::GetNumInterfaces(uint32_t* num_interfaces) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!IsOpenLocked())
        return RetSystemClosed("GetNumInterfaces");
    // Checked after the open state, so a closed System answers GC_ERR_INVALID_HANDLE even for a
    // null pointer.
    if (num_interfaces == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetNumInterfaces: invalid num_interfaces pointer");
    *num_interfaces = itfs.NumPublished();
    return RetOK();
}

GC_ERROR GenTLSystem::GetInterfaceID(uint32_t index, char* id, size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!IsOpenLocked())
        return RetSystemClosed("GetInterfaceID");
    // Also covers an empty list: with nothing published even index 0 is refused, so
    // Published(index) below is asked only for entries that exist.
    if (index >= itfs.NumPublished())
        return RetErrMsg(GenTL::GC_ERR_INVALID_INDEX,
                         "GetInterfaceID: invalid interface index, exceeding number of interfaces");
    return AnswerOrOutOfMemory([&] { return ReportSimpleString(id, size, itfs.Published(index)->GetID()); });
}

GC_ERROR GenTLSystem::GetInterfaceInfo(const char* id, GenTL::INTERFACE_INFO_CMD cmd, GenTL::INFO_DATATYPE* type,
                                       void* buffer, size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!IsOpenLocked())
        return RetSystemClosed("GetInterfaceInfo");
    if (id == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "GetInterfaceInfo: invalid interface ID pointer");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        // Searches the published part only. An interface that became known through
        // GetInterfaceToOpen alone is still GC_ERR_INVALID_ID here until an update publishes it.
        // The raw pointer is used only within this call, under the lock.
        const GenTLInterface* itf = itfs.FindPublished(id);
        if (itf == nullptr)
            return RetErrMsg(GenTL::GC_ERR_INVALID_ID,
                             "GetInterfaceInfo: invalid interface ID, no such interface exists");
        return RetRethrow(itf->GetInterfaceInfo(cmd, type, buffer, size));
    });
}

// ---- Open by ID and discovery -----------------------------------------------------------

GC_ERROR GenTLSystem::GetInterfaceToOpen(const char* id, SharedPointer<GenTLInterface>& itf)
{
    // Taken again although the caller already holds it, which relies on the lock being re-entrant.
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(!itf);
    if (!IsOpenLocked())
        return RetSystemClosed("ItfOpen");
    if (id == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "ItfOpen: invalid interface ID pointer");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        // Matches the exact or an alternative ID and serves both searches, before and after the
        // discovery.
        const TestModIDAltID<GenTLInterface> named(id);
        SharedPointer<GenTLInterface> match = itfs.Find(named);
        // A dead entry is treated like a missing one at first, since a new discovery may change
        // what the list holds for this ID.
        if (!match || match->IsDead())
        {
            // Not published: index-based queries stay as the consumer last saw them.
            Discover(false, GetBranding()->DefaultDiscoveryTimeout());
            // The list is searched again whatever the discovery returned. Without publishing, the
            // merge does not erase vanished interfaces, so a dead entry can still be found here
            // and ends in GC_ERR_ACCESS_DENIED, while an unknown ID ends in GC_ERR_INVALID_ID.
            match = itfs.Find(named);
            if (!match)
                return RetErrMsg(GenTL::GC_ERR_INVALID_ID, "ItfOpen: invalid interface ID, no such interface exists");
        }
        if (match->IsDead())
            return RetErrMsg(GenTL::GC_ERR_ACCESS_DENIED,
                             "ItfOpen: the requested interface exists in the list, but is marked as inaccessible");
        // The only assignment to the output, so it stays empty on every error.
        itf = match;
        return RetOK();
    });
}

GC_ERROR GenTLSystem::UpdateInterfaceList(bool8_t* changed, uint64_t timeout)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!IsOpenLocked())
        return RetSystemClosed("UpdateInterfaceList");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        // Taken before the merge, because the merge alters the published list in place and the old
        // state is needed for the comparison below. The copy allocates, hence its place inside the
        // wrapper.
        const InterfaceList::ModuleList published = itfs.PublishedSnapshot();
        const GC_ERROR err = DiscoverInterfacesUnchecked(true, timeout);
        if (err != GenTL::GC_ERR_SUCCESS)
            return RetRethrow(err);
        // Written only after a successful discovery; on an error the caller's variable keeps its
        // value.
        if (changed != nullptr)
            *changed = itfs.PublishedDiffers(published) ? 1 : 0;
        return RetOK();
    });
}

// The entry for outside callers: it adds the lock and the open check that the private Discover
// leaves to whoever calls it.
GC_ERROR GenTLSystem::DiscoverInterfaces(bool update, uint64_t timeout)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!IsOpenLocked())
        return RetSystemClosed("DiscoverInterfaces");
    return Discover(update, timeout);
}

GC_ERROR GenTLSystem::Discover(bool update, uint64_t timeout)
{
    // Having its own wrapper matters inside GetInterfaceToOpen: a discovery that runs out of
    // memory comes back as a code, and the second search still runs.
    return AnswerOrOutOfMemory([&] { return DiscoverInterfacesUnchecked(update, timeout); });
}

// Runs under the System lock on an open System. Allocation failures may leave the work
// done so far, but never a published count beyond the list.
GC_ERROR GenTLSystem::DiscoverInterfacesUnchecked(bool update, uint64_t timeout)
{
    TLLOG("DevDisc", TLLOG_INFO) << "Started new interface discovery procedure" << (update ? " including" : " without")
                                 << " update of the published interface list" << std::endl;
    TLLOG("DevDisc", TLLOG_INFO) << "Asking the discovery engine for updated interface list" << std::endl;
    std::vector<SharedPointer<InterfaceTag>> tags;
    // An error returns before the merge, so a failed listing leaves the known and the published
    // interfaces as they were.
    const GC_ERROR err = ListCurrentInterfaces(tags, timeout);
    if (err != GenTL::GC_ERR_SUCCESS)
        return RetRethrow(err);

    // The merge is generic over module and tag types; the hooks give it the wording for interfaces
    // and the two operations that depend on the type.
    InterfaceList::Hooks_ hooks;
    hooks.noun = "interface";
    hooks.article = "An";
    hooks.no_memory_text = "Discovery: out of memory, the new interface could not be created";
    // Decides whether a tag belongs to an interface already in the list or needs a new module.
    hooks.is_same = [](const GenTLInterface& itf, const InterfaceTag* tag) { return itf.IsSameInterface(tag); };
    hooks.create = [this](const SharedPointer<InterfaceTag>& tag) { return CreateInterface(tag); };
    return itfs.Merge(update, tags, hooks);
}

// ---- Selector ---------------------------------------------------------------------------

GenTLInterface* GenTLSystem::GetSelectedInterface()
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // Must come before the clamping, since an empty list has no index to clamp to.
    if (itfs.NumPublished() == 0)
        return nullptr;
    // The stored selector may be any value written to the register, so it is fitted to the present
    // list at each use. The returned pointer holds no reference: it is usable only while the list
    // or another owner keeps the interface.
    return itfs.Published(itfs.ClampSelector(nodemap_itf_sel)).get();
}

uint64_t GenTLSystem::UpdateListTimeout() const
{
    // Without this case 0xFFFFFFFF would widen to the finite timeout 4294967295.
    if (itf_update_timeout == UPDATE_TIMEOUT_INFINITE)
        return std::numeric_limits<uint64_t>::max();
    // Zero is also the initial value, so the branding's default applies until the register is
    // written. Any other value passes unchanged: 5000 gives 5000.
    if (itf_update_timeout == 0)
        return GetBranding()->DefaultDiscoveryTimeout();
    return itf_update_timeout;
}

void GenTLSystem::FireTestModuleEvent(uint32_t value)
{
    // Sends 4 bytes, the size GetMaxModEventSize announces at post-construction; a larger payload
    // would need that value raised too.
    FireModuleEvent(TEST_EVENT_ID, &value, sizeof value);
}

// ---- Life cycle and register map --------------------------------------------------------

GC_ERROR GenTLSystem::DoClose()
{
    // The pool has closed every open Interface before the System.
    itfs.Clear();
    // Only the selector is reset; the update timeout and the debug values keep what was last
    // written.
    nodemap_itf_sel = 0;
    return GenTL::GC_ERR_SUCCESS;
}

void GenTLSystem::DoPostConstruct()
{
    // Pointers to the branding's member functions, which let the shared post-construction code ask
    // for the System's own XML.
    static constexpr ModuleXml_ xml = {&GenTLBranding::XMLFileSystem, &GenTLBranding::XMLNameSystem,
                                       &GenTLBranding::XMLSha1System};
    // Handed over as a callback because the map needs the length of xml_text, which
    // post-construction fills.
    const auto build_register_map = [this] { BuildRegisterMap(); };
    PostConstructModule(xml, xml_text, build_register_map, {}, true, GetMaxModEventSize());
}

void GenTLSystem::BuildRegisterMap()
{
    AddRegisterSet(system_registers);
    // Takes the length from xml_text as it is now, so the text must be complete here and must not
    // change afterwards.
    AddStringRegister(xml_port_address, xml_text.size(), REG_RO, REG_XML_TEXT);
    AddUint32Register(dbg_reg_base + 0x00, REG_WO, REG_DBG_FIRE_ERROR_EVENT);
    AddUint32Register(dbg_reg_base + 0x04, REG_WO, REG_DBG_U32_WO);
    AddUint32Register(dbg_reg_base + 0x08, REG_RW, REG_DBG_U32_RW);
    AddUint32Register(dbg_reg_base + 0x0C, REG_RO, REG_DBG_U32_WO_READBACK);
    // The three 32-byte strings start at 0x20, 0x40 and 0x60 and so end exactly at 0x80, where the
    // next register begins. A longer string would overlap its neighbour.
    AddStringRegister(dbg_reg_base + 0x20, 32, REG_WO, REG_DBG_STR_WO);
    AddStringRegister(dbg_reg_base + 0x40, 32, REG_RW, REG_DBG_STR_RW);
    AddStringRegister(dbg_reg_base + 0x60, 32, REG_RO, REG_DBG_STR_WO_READBACK);
    AddUint32Register(dbg_reg_base + 0x80, REG_WO, REG_DBG_FIRE_MODULE_EVENT);
    // Further registers have to be added here, before the map is finalized.
    ExtendRegMap();
    FinalizeRegMap();
}

GC_ERROR GenTLSystem::DoWritePort(uint64_t address, const void* buffer, size_t& size)
{
    // A write that raced TLClose must not change a closed System (an update-list write
    // would refill its lists).
    if (!IsOpen())
        return RetSystemClosed("WritePort");
    return GenTLModule::DoWritePort(address, buffer, size);
}

GC_ERROR GenTLSystem::DoReadRegister(unsigned int id, std::string& value)
{
    const GenTLBranding* brand = GetBranding();
    switch (id)
    {
    case REG_TLID: value = module_id; break;
    case REG_TL_PATH: value = GetCtiPath(); break;
    case REG_TL_VENDOR_NAME: value = brand->TLVendorName(); break;
    case REG_TL_MODEL_NAME: value = brand->TLModelName(); break;
    case REG_TL_FILE_NAME: value = FilenameFromPath(GetCtiPath()); break;
    case REG_TL_DISPLAY_NAME: value = GetDisplayName(); break;
    case REG_TL_VERSION: value = brand->TLVersionString(); break;
    case REG_INTERFACE_ID:
    {
        // Null when nothing is published; the register then reads as an empty string.
        const GenTLInterface* selected = GetSelectedInterface();
        value = selected != nullptr ? selected->GetID() : std::string();
        break;
    }
    case REG_XML_TEXT: value = xml_text; break;
    case REG_DBG_STR_RW: value = dbg_str_rw; break;
    case REG_DBG_STR_WO_READBACK: value = dbg_str_wo; break;
    default: return GenTLModule::DoReadRegister(id, value);
    }
    return RetOK();
}

bool GenTLSystem::DoViewStringRegister(unsigned int id, std::string_view& text)
{
    // Only the XML is offered as a view; the other strings are produced as copies by
    // DoReadRegister.
    if (id != REG_XML_TEXT)
        return GenTLModule::DoViewStringRegister(id, text);
    // The view points into the member itself, so xml_text must not be reassigned while a port read
    // uses it.
    text = xml_text;
    return true;
}

GC_ERROR GenTLSystem::DoReadRegister(unsigned int id, uint32_t& value)
{
    switch (id)
    {
    case REG_GENTL_VERSION_MAJOR: value = GENTL_VERSION_MAJOR; break;
    case REG_GENTL_VERSION_MINOR: value = GENTL_VERSION_MINOR; break;
    case REG_NR_INTERFACES: value = itfs.NumPublished(); break;
    // Returns the clamped value, not the stored one. If 7 is written while three interfaces are
    // published, the read gives an index within those three, but the stored 7 takes effect again
    // once an eighth is published.
    case REG_INTERFACE_SELECTOR: value = itfs.ClampSelector(nodemap_itf_sel); break;
    case REG_INTERFACE_UPDATE_TIMEOUT: value = itf_update_timeout; break;
    case REG_MAGIC_READ_ZERO: value = 0; break;
    case REG_DBG_U32_RW: value = dbg_u32_rw; break;
    case REG_DBG_U32_WO_READBACK: value = dbg_u32_wo; break;
    default: return GenTLModule::DoReadRegister(id, value);
    }
    return RetOK();
}

GC_ERROR GenTLSystem::DoWriteRegister(unsigned int id, const std::string& value)
{
    switch (id)
    {
    case REG_DBG_STR_WO: dbg_str_wo = value; break;
    case REG_DBG_STR_RW: dbg_str_rw = value; break;
    default: return GenTLModule::DoWriteRegister(id, value);
    }
    return RetOK();
}

GC_ERROR GenTLSystem::DoWriteRegister(unsigned int id, uint32_t value)
{
    switch (id)
    {
    // Discover does not check the open state itself; for port writes DoWritePort has done so.
    case REG_INTERFACE_UPDATE_LIST:
        // The write succeeds whatever the discovery found; its failure is in the last error.
        Discover(true, UpdateListTimeout());
        break;
    // Stored without a range check, so the write succeeds for any value; the readers clamp it.
    case REG_INTERFACE_SELECTOR: nodemap_itf_sel = value; break;
    case REG_INTERFACE_UPDATE_TIMEOUT: itf_update_timeout = value; break;
    // Both start registers pass a failed preparation on as the result of the write, whereas the
    // end registers report success.
    case REG_FEATURE_PERSISTENCE_START: return RetRethrow(PrepareFeaturePersistence());
    case REG_FEATURE_PERSISTENCE_END: CleanupFeaturePersistence(); break;
    case REG_REGISTERS_STREAMING_START: return RetRethrow(PrepareRegisterStreaming());
    case REG_REGISTERS_STREAMING_END: CleanupRegisterStreaming(); break;
    case REG_DBG_FIRE_ERROR_EVENT: FireErrorEvent("This is a test event"); break;
    case REG_DBG_U32_WO: dbg_u32_wo = value; break;
    case REG_DBG_U32_RW: dbg_u32_rw = value; break;
    case REG_DBG_FIRE_MODULE_EVENT: FireTestModuleEvent(value); break;
    default: return GenTLModule::DoWriteRegister(id, value);
    }
    return RetOK();
}

} // namespace GenTLCore
