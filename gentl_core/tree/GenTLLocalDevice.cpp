/*
 * Implements the Device module: it answers identity and info queries from a device tag, serves the
 * Device register map and XML, and owns the data streams, the remote device and the remote-device
 * event. Streams and remote exist only between a successful DoOpen and the matching DoClose, so a
 * closed device reports no streams. The flags for an open are stored beforehand through
 * SetNextOpenFlag and read by DoOpen. The instance lock guards the tag, which discoveries refresh
 * in place, and nested calls take it again on the same thread. Register reads and writes end in
 * the same accessors and fields that the direct calls use.
 */
#include "GenTLLocalDevice.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLDataStream.h"
#include "GenTLEvent.h"
#include "GenTLRemoteDevice.h"
#include "InfoCommandHandling.h"
#include "Logger.h"
#include "MiscUtils.h"
#include "SyncObjects.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace GenTLCore
{
using namespace GenTL;

namespace
{
// Register ids of the Device's own registers.
enum DeviceRegister : unsigned int
{
    // The ids count up from 3001, so a new one inserted in the middle shifts those after it; the
    // last, REG_XML_TEXT, is 3024.
    REG_DEVICE_ID = 3001,
    REG_SERIAL_NUMBER,
    REG_USER_ID,
    REG_VENDOR_NAME,
    REG_MODEL_NAME,
    REG_VERSION,
    REG_MANUFACTURER_INFO,
    REG_DISPLAY_NAME,
    REG_ACCESS_STATUS,
    REG_USER_ID_AVAILABLE,
    REG_NR_STREAMS,
    REG_STREAM_SELECTOR,
    REG_STREAM_ID,
    REG_EVENT_ENGINE_CONTROL_IMPL,
    REG_EVT_SCHED_POLICY_IMPL,
    REG_EVT_SCHED_POLICY,
    REG_EVT_PRIORITY,
    REG_EVT_APPLY_PRIORITY,
    REG_MAGIC_READ_ZERO,
    REG_FEATURE_PERSISTENCE_START,
    REG_FEATURE_PERSISTENCE_END,
    REG_REGISTERS_STREAMING_START,
    REG_REGISTERS_STREAMING_END,
    // Has no row in device_registers, because its length is the size of the XML text and is known
    // only at run time; BuildRegisterMap adds it.
    REG_XML_TEXT
};

// The registers behind the Device XML, in its order.
const RegisterInfo_ device_registers[] = {
    {REG_DEVICE_ID, REG_TYPE_STRING, 0x00000000, 128, REG_RO, false},
    {REG_SERIAL_NUMBER, REG_TYPE_STRING, 0x00000080, 64, REG_RO, false},
    {REG_USER_ID, REG_TYPE_STRING, 0x000000C0, 64, REG_RO, false},
    {REG_VENDOR_NAME, REG_TYPE_STRING, 0x00000100, 64, REG_RO, false},
    {REG_MODEL_NAME, REG_TYPE_STRING, 0x00000140, 64, REG_RO, false},
    {REG_VERSION, REG_TYPE_STRING, 0x00000180, 64, REG_RO, false},
    {REG_MANUFACTURER_INFO, REG_TYPE_STRING, 0x000001C0, 64, REG_RO, false},
    {REG_DISPLAY_NAME, REG_TYPE_STRING, 0x00000200, 128, REG_RO, false},
    {REG_ACCESS_STATUS, REG_TYPE_UINT32, 0x00000280, 4, REG_RO, false},
    {REG_USER_ID_AVAILABLE, REG_TYPE_UINT32, 0x00000284, 4, REG_RO, false},
    {REG_NR_STREAMS, REG_TYPE_UINT32, 0x10000000, 4, REG_RO, false},
    {REG_STREAM_SELECTOR, REG_TYPE_UINT32, 0x10000004, 4, REG_RW, false},
    {REG_STREAM_ID, REG_TYPE_STRING, 0x10000010, 128, REG_RO, false},
    {REG_EVENT_ENGINE_CONTROL_IMPL, REG_TYPE_UINT32, 0x20000000, 4, REG_RO, false},
    {REG_EVT_SCHED_POLICY_IMPL, REG_TYPE_UINT32, 0x20000004, 4, REG_RO, false},
    {REG_EVT_SCHED_POLICY, REG_TYPE_INT32, 0x20000008, 4, REG_RW, false},
    {REG_EVT_PRIORITY, REG_TYPE_INT32, 0x2000000C, 4, REG_RW, false},
    {REG_EVT_APPLY_PRIORITY, REG_TYPE_UINT32, 0x20000010, 4, REG_WO, false},
    {REG_MAGIC_READ_ZERO, REG_TYPE_UINT32, 0x0F000000, 4, REG_RO, false},
    {REG_FEATURE_PERSISTENCE_START, REG_TYPE_UINT32, 0x0E000000, 4, REG_WO, false},
    {REG_FEATURE_PERSISTENCE_END, REG_TYPE_UINT32, 0x0E000004, 4, REG_WO, false},
    {REG_REGISTERS_STREAMING_START, REG_TYPE_UINT32, 0x0E000008, 4, REG_WO, false},
    {REG_REGISTERS_STREAMING_END, REG_TYPE_UINT32, 0x0E00000C, 4, REG_WO, false},
};

// A device answers to its ordinary keys and to the direct-probe keys alike. Asked of the
// branding at each use, not kept in a static: the exports read them until the process
// ends, after statics first built at a call would be gone.
IDKeyList SupportedKeys()
{
    const GenTLBranding* brand = GetBranding();
    IDKeyList all = brand->AlternativeDeviceIDKeys(false);
    const IDKeyList probe = brand->AlternativeDeviceIDKeys(true);
    all.insert(all.end(), probe.begin(), probe.end());
    return all;
}

// Shared answer for a command that the GetDeviceInfo switch doesn't know and for the base
// GetDeviceInfoCustom, so both report the same error.
GC_ERROR RetUnknownInfoCmd()
{
    return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "GetDeviceInfo: unknown device info command requested");
}

// Marked noreturn, which lets the two bool hooks that call it end without a return statement.
[[noreturn]] void HandleUnexpectedEventEngineCall()
{
    GENTL_FAIL("A producer with event engine control features must override the event thread priority hooks");
}

// Post-constructs every object, even after one of them ran out of memory, so that each
// of them can be destroyed again; false when any ran out.
template <class T>
bool PostConstructAll(const std::vector<SharedPointer<T>>& objects)
{
    bool complete = true;
    for (const SharedPointer<T>& object : objects)
    {
        try
        {
            object->PostConstruct();
        }
        catch (const std::bad_alloc&)
        {
            complete = false;
        }
        catch (const std::length_error&)
        {
            // A string or container asked to grow past its maximum size throws length_error
            // instead of bad_alloc, so it counts as running out too. Other exception types leave
            // the loop and reach the caller.
            complete = false;
        }
    }
    return complete;
}

// Compares each stream with those before it; the first has an empty range and can't match. With
// the IDs A, B, A the repeat is found at i = 2.
bool HasDuplicateID(const std::vector<SharedPointer<GenTLDataStream>>& streams)
{
    for (size_t i = 0; i < streams.size(); ++i)
    {
        if (std::any_of(streams.begin(), streams.begin() + static_cast<std::ptrdiff_t>(i),
                        TestModID<GenTLDataStream>(streams[i]->GetID())))
            return true;
    }
    return false;
}
} // namespace

// `tag` must not be empty, as it is dereferenced here. The ID is built once from the unique
// string, vendor and model, and stays the same even if UpdateDeviceTag later changes the tag's
// contents.
GenTLLocalDevice::GenTLLocalDevice(const SharedPointer<DeviceTag>& tag)
    : dev_tag(tag), module_id(BuildDeviceID(tag->GetUniqueString(), tag->GetVendor(), tag->GetModel()))
{
}

// The device must have been closed first: DoClose, or the clean-up of a failed DoOpen, is what
// empties the streams and the remote. A device that was never opened meets these conditions as
// well.
GenTLLocalDevice::~GenTLLocalDevice()
{
    GENTL_ASSERT(!IsOpen());
    GENTL_ASSERT(!evt_engine_started);
    GENTL_ASSERT(!remote);
    GENTL_ASSERT(all_stms.empty());
}

// ---- Identity and tag accessors ---------------------------------------------------------

std::string GenTLLocalDevice::GetDisplayName() const
{
    const std::string unique = dev_tag->GetUniqueString();
    const std::string vendor = GetVendor();
    const std::string model = GetModel();
    const std::string name = GetBranding()->DevDisplayName(unique, vendor, model);
    // A name from the branding wins. If it gives none, vendor V, model M and ID X yield "V M (X)".
    if (!name.empty())
        return name;
    return vendor + " " + model + " (" + module_id + ")";
}

std::string GenTLLocalDevice::GetVendor() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return dev_tag->GetVendor();
}

std::string GenTLLocalDevice::GetModel() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return dev_tag->GetModel();
}

std::string GenTLLocalDevice::GetVersion() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return dev_tag->GetVersion();
}

std::string GenTLLocalDevice::GetSerialNumber() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return dev_tag->GetSerialNumber();
}

bool GenTLLocalDevice::SupportsUserID() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return dev_tag->SupportsUserID();
}

std::string GenTLLocalDevice::GetManufacturerInfo() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return dev_tag->GetManufacturerInfo();
}

int32_t GenTLLocalDevice::GetTLSpecVersionMajor() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return dev_tag->GetTLSpecVersionMajor();
}

int32_t GenTLLocalDevice::GetTLSpecVersionMinor() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return dev_tag->GetTLSpecVersionMinor();
}

std::string GenTLLocalDevice::GetUserID() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // The producer's hook is only defined for devices with user-defined names.
    if (!dev_tag->SupportsUserID())
        return std::string();
    // The producer's hook runs with the instance lock still held, so the tag can't be refreshed
    // between the support check and the read.
    return GetCurrentUserID();
}

bool GenTLLocalDevice::IsSameDevice(const DeviceTag* tag) const
{
    GENTL_ASSERT(tag != nullptr);
    GENTL_ASSERT(dev_tag);
    return dev_tag->IsSameDevice(tag);
}

// Refreshes the existing tag object rather than replacing it, so the dev_tag pointer stays valid.
// The string accessors above take the same lock to avoid reading a half-updated tag.
void GenTLLocalDevice::UpdateDeviceTag(const DeviceTag* fresh)
{
    GENTL_ASSERT(fresh != nullptr);
    ScopeLock<SimpleLock> guard(GetInstLock());
    dev_tag->UpdateTag(fresh);
}

bool GenTLLocalDevice::VerifyAlternativeID(const std::string& key, const std::string& value) const
{
    // A key outside the branding's lists is rejected before the tag is asked, so the tag sees
    // supported keys only.
    const IDKeyList keys = SupportedKeys();
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        return false;
    ScopeLock<SimpleLock> guard(GetInstLock());
    return dev_tag->VerifyAlternativeID(key, value);
}

// ---- Access status ----------------------------------------------------------------------

GenTL::DEVICE_ACCESS_STATUS GenTLLocalDevice::GetAccessStatus() const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    return AccessStatusLocked();
}

// Expects the instance lock to be held by the caller. An open device reports how it was opened,
// whatever the tag says: exactly DEVICE_ACCESS_READONLY gives the read-only status, any other
// flags value read-write. For a closed one, misconfiguration is tested first, so a misconfigured
// device is NOACCESS even when its control is ready; one that is neither is BUSY.
GenTL::DEVICE_ACCESS_STATUS GenTLLocalDevice::AccessStatusLocked() const
{
    if (IsOpen())
        return open_flags == DEVICE_ACCESS_READONLY ? DEVICE_ACCESS_STATUS_OPEN_READONLY
                                                    : DEVICE_ACCESS_STATUS_OPEN_READWRITE;
    if (dev_tag->IsMisconfigured())
        return DEVICE_ACCESS_STATUS_NOACCESS;
    if (dev_tag->IsControlReady())
        return DEVICE_ACCESS_STATUS_READWRITE;
    return DEVICE_ACCESS_STATUS_BUSY;
}

// Must run before the open it is meant for: DoOpen takes no flags of its own and reads this field.
// The value is kept after the open until the next call overwrites it.
void GenTLLocalDevice::SetNextOpenFlag(GenTL::DEVICE_ACCESS_FLAGS flags)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    next_open_flags = flags;
}

// ---- Device information -----------------------------------------------------------------

GC_ERROR GenTLLocalDevice::GetDeviceInfo(DEVICE_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // The answers build temporary strings that can run out of memory; the wrapper turns that into
    // an error code, so no such exception crosses the call.
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        switch (cmd)
        {
        case DEVICE_INFO_ID: return ReportStringInfo(type, buffer, size, module_id);
        case DEVICE_INFO_VENDOR: return ReportStringInfo(type, buffer, size, dev_tag->GetVendor());
        case DEVICE_INFO_MODEL: return ReportStringInfo(type, buffer, size, dev_tag->GetModel());
        case DEVICE_INFO_TLTYPE: return ReportStringInfo(type, buffer, size, GetBranding()->TLTypeName());
        // GetDisplayName goes through GetVendor and GetModel, which take the instance lock again
        // while it is held here, so this lock has to stay re-enterable by its owner.
        case DEVICE_INFO_DISPLAYNAME: return ReportStringInfo(type, buffer, size, GetDisplayName());
        case DEVICE_INFO_ACCESS_STATUS: return ReportInt32Info(type, buffer, size, AccessStatusLocked());
        case DEVICE_INFO_USER_DEFINED_NAME:
            if (!dev_tag->SupportsUserID())
                return RetErrMsg(GC_ERR_NOT_AVAILABLE, "GetDeviceInfo: user defined name not supported by the device");
            // A device without user-defined names is refused with GC_ERR_NOT_AVAILABLE just above,
            // whereas the REG_USER_ID register reads as an empty string for the same device.
            return ReportStringInfo(type, buffer, size, GetCurrentUserID());
        case DEVICE_INFO_SERIAL_NUMBER: return ReportStringInfo(type, buffer, size, dev_tag->GetSerialNumber());
        case DEVICE_INFO_VERSION: return ReportStringInfo(type, buffer, size, dev_tag->GetVersion());
        case DEVICE_INFO_TIMESTAMP_FREQUENCY:
        {
            uint64_t frequency = 0;
            const GC_ERROR err = GetTimestampFrequency(frequency);
            // A failed query is passed on as it is, and neither `buffer` nor `size` is touched
            // here.
            if (err != GC_ERR_SUCCESS)
                return RetRethrow(err);
            return ReportUint64Info(type, buffer, size, frequency);
        }
        default:
            // Commands from DEVICE_INFO_CUSTOM_ID upwards belong to the producer; unknown ones
            // below it never reach the producer's override.
            if (cmd >= DEVICE_INFO_CUSTOM_ID)
                return GetDeviceInfoCustom(cmd, type, buffer, size);
            return RetUnknownInfoCmd();
        }
    });
}

GC_ERROR GenTLLocalDevice::GetDeviceInfoCustom(DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*) const
{
    return RetUnknownInfoCmd();
}

// ---- Data streams and remote device -----------------------------------------------------

GC_ERROR GenTLLocalDevice::GetNumDataStreams(uint32_t* num_streams) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (num_streams == nullptr)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "GetNumDataStreams: invalid num_datastreams pointer");
    *num_streams = static_cast<uint32_t>(all_stms.size());
    return RetOK();
}

GC_ERROR GenTLLocalDevice::GetDataStreamID(uint32_t index, char* id, size_t* size) const
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    // Tested before the index, so a closed device answers GC_ERR_NOT_IMPLEMENTED for index 0 as
    // for any other. With one stream, index 0 is valid and index 1 gives GC_ERR_INVALID_INDEX.
    if (all_stms.empty())
        return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "GetDataStreamID: no data stream available for this device");
    if (index >= all_stms.size())
        return RetErrMsg(GC_ERR_INVALID_INDEX, "GetDataStreamID: invalid stream index, exceeding number of streams");
    return AnswerOrOutOfMemory([&] { return ReportSimpleString(id, size, all_stms[index]->GetID()); });
}

// Looks a stream up by exact or alternative ID and hands out a shared reference without opening
// it. The order of checks decides the answer: a device without streams reports that even for a
// null `id`, and a dead one refuses before the ID is looked at.
GC_ERROR GenTLLocalDevice::GetStreamToOpen(const char* id, SharedPointer<GenTLDataStream>& stream)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(!stream);
    if (all_stms.empty())
        return RetErrMsg(GC_ERR_NOT_IMPLEMENTED, "StmOpen: no data stream available for this device");
    if (id == nullptr)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, "StmOpen: invalid datastream ID pointer");
    if (IsDead())
        return RetErrMsg(GC_ERR_ACCESS_DENIED,
                         "StmOpen: the device is marked as inaccessible, refusing to open the datastream");
    return AnswerOrOutOfMemory([&]() -> GC_ERROR {
        const auto match = std::find_if(all_stms.begin(), all_stms.end(), TestModIDAltID<GenTLDataStream>(id));
        if (match == all_stms.end())
            return RetErrMsg(GC_ERR_INVALID_ID, "StmOpen: invalid datastream ID, no such datastream exists");
        stream = *match;
        return RetOK();
    });
}

// Same pattern as GetStreamToOpen for the remote port: `remote_out` must be empty on entry and
// receives a shared reference. On a closed device there is no remote, which ends in GC_ERR_ERROR.
GC_ERROR GenTLLocalDevice::GetRemoteToOpen(SharedPointer<GenTLRemoteDevice>& remote_out)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(!remote_out);
    if (IsDead())
        return RetErrMsg(GC_ERR_ACCESS_DENIED,
                         "DevGetPort: the device is marked as inaccessible, refusing to open the remote port");
    if (!remote)
        return RetErrMsg(GC_ERR_ERROR, "DevGetPort: no remote device instantiated for this local device");
    remote_out = remote;
    return RetOK();
}

// Gives a plain pointer that shares no ownership: it can be used only as long as the device stays
// open, since DoClose drops the streams.
GenTLDataStream* GenTLLocalDevice::GetSelectedStream()
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (all_stms.empty())
        return nullptr;
    return all_stms[ClampedStreamSelector()].get();
}

// The selector register accepts any value on writing, and the range is enforced here on reading.
// With 2 streams a written 5 becomes 1, and that 1 is stored, so the 5 is gone afterwards. Without
// streams the result is 0 and the stored value stays untouched; callers must not use that 0 as an
// index.
uint32_t GenTLLocalDevice::ClampedStreamSelector()
{
    if (all_stms.empty())
        return 0;
    if (nodemap_stm_sel >= all_stms.size())
        nodemap_stm_sel = static_cast<uint32_t>(all_stms.size() - 1);
    return nodemap_stm_sel;
}

// ---- Open and close ---------------------------------------------------------------------

GC_ERROR GenTLLocalDevice::DoOpen()
{
    // For a closed device this refuses only a misconfigured one. A busy device passes, and the
    // answer of Connect decides whether it can be opened.
    if (AccessStatusLocked() == DEVICE_ACCESS_STATUS_NOACCESS)
        return RetErrMsg(GC_ERR_ACCESS_DENIED, "DeviceOpen: the device is currently not accessible");
    const GC_ERROR err = Connect(next_open_flags);
    if (err != GC_ERR_SUCCESS)
        return RetRethrow(err);
    if (!CreateStreamsAndRemote())
    {
        // Undoes the partial open: the remote or some streams may already be stored in the
        // members. They go before Disconnect, in the same order of children first as DoClose, and
        // the destructor relies on both being empty after a failed open.
        remote.reset();
        all_stms.clear();
        Disconnect(nullptr);
        return RetErrMsgNoThrow(GC_ERR_OUT_OF_MEMORY,
                                "DeviceOpen: out of memory, its data streams or remote device could not be created");
    }
    // Stored only once everything has been created, so a failed open leaves the previous value in
    // place.
    open_flags = next_open_flags;
    return GC_ERR_SUCCESS;
}

// Returns false on any shortage and leaves what it has stored so far to DoOpen for removal.
// Expects Connect to have succeeded.
bool GenTLLocalDevice::CreateStreamsAndRemote()
{
    const bool streaming = HasStreamingInterface();
    try
    {
        if (streaming)
        {
            // Kept in a local list until all entries are post-constructed. If one fails, the list
            // is destroyed on return and all_stms never holds an incomplete stream.
            std::vector<SharedPointer<GenTLDataStream>> created = CreateDataStreams();
            for (const SharedPointer<GenTLDataStream>& stream : created)
                GENTL_ASSERT_MSG(stream, "CreateDataStreams yields no empty entry");
            GENTL_ASSERT_MSG(!HasDuplicateID(created), "CreateDataStreams yields distinct stream IDs");
            if (!PostConstructAll(created))
                return false;
            all_stms.swap(created);
        }
        SharedPointer<GenTLRemoteDevice> created_remote = CreateRemoteDevice();
        if (created_remote)
        {
            // Stored before its post-construction, unlike the streams: if PostConstruct throws,
            // the member still holds the remote and DoOpen resets it.
            remote = created_remote;
            remote->PostConstruct();
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
    // Empty results count as failure too: a missing remote, or a streaming device that yielded no
    // stream, makes DoOpen report out of memory. A device without a streaming interface needs just
    // the remote.
    return remote && (!streaming || !all_stms.empty());
}

GC_ERROR GenTLLocalDevice::DoClose()
{
    // The handle pool has closed the streams and the remote port before the Device.
    open_flags = 0;
    for (const SharedPointer<GenTLDataStream>& stream : all_stms)
    {
        GENTL_ASSERT(!stream->IsOpen());
        // Retire comes before the list drops its reference, because GetStreamToOpen hands out
        // shared references and the stream object may outlive this list.
        stream->Retire();
    }
    all_stms.clear();
    nodemap_stm_sel = 0;
    GENTL_ASSERT(remote);
    GENTL_ASSERT(!remote->IsOpen());
    remote->Retire();
    remote.reset();
    // The engine may still run if the event was never unregistered. It must be stopped before
    // Disconnect takes the connection away; DoUnregisterEvent clears the flag, so it isn't stopped
    // twice.
    if (evt_engine_started)
    {
        StopEventEngine();
        evt_engine_started = false;
    }
    Disconnect(dev_tag.get());
    // Forgets the thread settings, so the next open starts with unset values and not with those of
    // the previous consumer.
    evt_thread_policy = EVT_THREAD_VALUE_UNSET;
    evt_thread_priority = EVT_THREAD_VALUE_UNSET;
    return GC_ERR_SUCCESS;
}

// ---- Post-construction and register map -------------------------------------------------

void GenTLLocalDevice::DoPostConstruct()
{
    // The branding's member functions that supply this module's XML; PostConstructModule gets them
    // together with the two steps below. xml_text has to be filled before the register step runs,
    // because that step takes its size.
    static constexpr ModuleXml_ xml = {&GenTLBranding::XMLFileLocalDevice, &GenTLBranding::XMLNameLocalDevice,
                                       &GenTLBranding::XMLSha1LocalDevice};
    const auto build_register_map = [this] { BuildRegisterMap(); };
    const auto add_own_events = [this] { AddOwnEvents(); };
    PostConstructModule(xml, xml_text, build_register_map, add_own_events, false, 0);
}

// The producer's remote-device event, when it makes one.
void GenTLLocalDevice::AddOwnEvents()
{
    // May be empty for a producer without device events. HasEventInterface must then answer false,
    // as DoRegisterEvent and DeliverRemoteDeviceEvent assert that the event exists.
    dev_evt = CreateRemoteDeviceEvent();
    if (dev_evt)
    {
        dev_evt->PostConstruct();
        AddSupportedEvent(dev_evt);
    }
}

void GenTLLocalDevice::BuildRegisterMap()
{
    // The rows must not overlap: REG_DEVICE_ID, for example, begins at 0 and takes 128 bytes, so
    // the serial number follows at 0x80.
    AddRegisterSet(device_registers);
    // The register length is fixed here from the current text, so xml_text must not change
    // afterwards.
    AddStringRegister(xml_port_address, xml_text.size(), REG_RO, REG_XML_TEXT);
    // The derived class adds its own registers here, before the map is finalized.
    ExtendRegMap();
    FinalizeRegMap();
}

GC_ERROR GenTLLocalDevice::DoReadRegister(unsigned int id, std::string& value)
{
    switch (id)
    {
    case REG_DEVICE_ID: value = module_id; break;
    case REG_SERIAL_NUMBER: value = GetSerialNumber(); break;
    // Without a user-defined name the register reads all NULs, as an empty name would.
    case REG_USER_ID: value = GetUserID(); break;
    case REG_VENDOR_NAME: value = GetVendor(); break;
    case REG_MODEL_NAME: value = GetModel(); break;
    case REG_VERSION: value = GetVersion(); break;
    case REG_MANUFACTURER_INFO: value = GetManufacturerInfo(); break;
    case REG_DISPLAY_NAME: value = GetDisplayName(); break;
    case REG_STREAM_ID:
    {
        const GenTLDataStream* selected = GetSelectedStream();
        // Without any stream the ID reads as an empty string and the read still succeeds.
        value = selected != nullptr ? selected->GetID() : std::string();
        break;
    }
    case REG_XML_TEXT: value = xml_text; break;
    default: return GenTLModule::DoReadRegister(id, value);
    }
    return RetOK();
}

bool GenTLLocalDevice::DoViewStringRegister(unsigned int id, std::string_view& text)
{
    if (id != REG_XML_TEXT)
        return GenTLModule::DoViewStringRegister(id, text);
    // Hands out a view into xml_text, which spares a copy of the whole document per read. The view
    // is valid as long as the device exists and its text is unchanged.
    text = xml_text;
    return true;
}

GC_ERROR GenTLLocalDevice::DoReadRegister(unsigned int id, uint32_t& value)
{
    switch (id)
    {
    case REG_ACCESS_STATUS: value = static_cast<uint32_t>(AccessStatusLocked()); break;
    case REG_USER_ID_AVAILABLE: value = SupportsUserID() ? 1 : 0; break;
    case REG_NR_STREAMS: value = static_cast<uint32_t>(all_stms.size()); break;
    // Reading also corrects the stored selector when it is out of range, so the consumer sees the
    // index that is really in effect.
    case REG_STREAM_SELECTOR: value = ClampedStreamSelector(); break;
    case REG_EVENT_ENGINE_CONTROL_IMPL: value = EventEngineControlled() ? 1 : 0; break;
    case REG_EVT_SCHED_POLICY_IMPL: value = SimpleThread::SupportsSchedulingPolicy() ? 1 : 0; break;
    case REG_MAGIC_READ_ZERO: value = 0; break;
    default: return GenTLModule::DoReadRegister(id, value);
    }
    return RetOK();
}

GC_ERROR GenTLLocalDevice::DoReadRegister(unsigned int id, int32_t& value)
{
    switch (id)
    {
    case REG_EVT_SCHED_POLICY: value = EventThreadSetting(true); break;
    case REG_EVT_PRIORITY: value = EventThreadSetting(false); break;
    default: return GenTLModule::DoReadRegister(id, value);
    }
    return RetOK();
}

GC_ERROR GenTLLocalDevice::DoWritePort(uint64_t address, const void* buffer, size_t& size)
{
    // A write that raced DevClose would store thread settings after the close reset them,
    // or apply them to a camera that is disconnected already.
    if (!IsOpen())
        return RetErrMsg(GC_ERR_INVALID_HANDLE, "WritePort: the Device module is not open");
    return GenTLModule::DoWritePort(address, buffer, size);
}

GC_ERROR GenTLLocalDevice::DoWriteRegister(unsigned int id, uint32_t value)
{
    switch (id)
    {
    // Stored unchecked; ClampedStreamSelector brings it into range at the next use.
    case REG_STREAM_SELECTOR: nodemap_stm_sel = value; break;
    case REG_EVT_APPLY_PRIORITY: ApplyConfiguredThreadPriority(); break;
    // The two prepare steps can fail, and their error becomes the result of the register write.
    // The clean-up steps report nothing, so those writes succeed.
    case REG_FEATURE_PERSISTENCE_START: return RetRethrow(PrepareFeaturePersistence());
    case REG_FEATURE_PERSISTENCE_END: CleanupFeaturePersistence(); break;
    case REG_REGISTERS_STREAMING_START: return RetRethrow(PrepareRegisterStreaming());
    case REG_REGISTERS_STREAMING_END: CleanupRegisterStreaming(); break;
    default: return GenTLModule::DoWriteRegister(id, value);
    }
    return RetOK();
}

GC_ERROR GenTLLocalDevice::DoWriteRegister(unsigned int id, int32_t value)
{
    switch (id)
    {
    // Only remembered here. Policy and priority reach the event thread together, through
    // REG_EVT_APPLY_PRIORITY or at the end of register streaming.
    case REG_EVT_SCHED_POLICY: evt_thread_policy = value; break;
    case REG_EVT_PRIORITY: evt_thread_priority = value; break;
    default: return GenTLModule::DoWriteRegister(id, value);
    }
    return RetOK();
}

// ---- Event engine -----------------------------------------------------------------------

bool GenTLLocalDevice::EventEngineControlled() const
{
    // Both are needed: the branding must offer the control features and this device must have
    // events. The thread priority hooks are called only when this holds, so other producers need
    // not override them.
    return GetBranding()->EventsEngineControlFeatures() && HasEventInterface();
}

int32_t GenTLLocalDevice::EventThreadSetting(bool policy)
{
    // A reference, so a successful query below also overwrites the remembered setting: reading the
    // register replaces a written value that hasn't been applied yet with the thread's current
    // one. If control is off or the query fails, the remembered value is returned, which may be
    // EVT_THREAD_VALUE_UNSET.
    int32_t& stored = policy ? evt_thread_policy : evt_thread_priority;
    if (!EventEngineControlled())
        return stored;
    int32_t current_policy = 0;
    int32_t current_priority = 0;
    if (!GetEventEngineThreadPriority(current_policy, current_priority))
    {
        TLLOG("Event", TLLOG_ERROR) << "Failed to query thread priority parameters" << std::endl;
        return stored;
    }
    stored = policy ? current_policy : current_priority;
    return stored;
}

void GenTLLocalDevice::ApplyConfiguredThreadPriority()
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    if (!EventEngineControlled())
        return;
    const bool policy_unset = evt_thread_policy == EVT_THREAD_VALUE_UNSET;
    const bool priority_unset = evt_thread_priority == EVT_THREAD_VALUE_UNSET;
    // Fills in what the consumer left unset from the thread's current values, so setting one value
    // doesn't disturb the other: with priority 10 written and no policy, the current policy is
    // fetched and the 10 is kept. Where scheduling policies aren't supported, an unset policy
    // alone triggers no query and is passed on as unset.
    if (priority_unset || (policy_unset && SimpleThread::SupportsSchedulingPolicy()))
    {
        int32_t current_policy = 0;
        int32_t current_priority = 0;
        if (GetEventEngineThreadPriority(current_policy, current_priority))
        {
            if (policy_unset)
                evt_thread_policy = current_policy;
            if (priority_unset)
                evt_thread_priority = current_priority;
        }
    }
    if (!SetEventEngineThreadPriority(evt_thread_policy, evt_thread_priority))
    {
        // A failure is logged and not returned, so the register write that triggered it still
        // succeeds.
        TLLOG("Event", TLLOG_ERROR) << "Failed to configure thread priority parameters" << std::endl;
    }
}

// Values written during register streaming take effect here in one step. The result is true even
// if applying them failed.
bool GenTLLocalDevice::OnCoreRegistersStreamEnd()
{
    ApplyConfiguredThreadPriority();
    return true;
}

bool GenTLLocalDevice::SetEventEngineThreadPriority(int32_t, int32_t)
{
    HandleUnexpectedEventEngineCall();
}

bool GenTLLocalDevice::GetEventEngineThreadPriority(int32_t&, int32_t&)
{
    HandleUnexpectedEventEngineCall();
}

// Starts the event engine when the remote-device event is registered; other event types need no
// work here. The started flag is set only on success, so a failed start can be tried again, while
// a second registration during a run is refused as in use.
GC_ERROR GenTLLocalDevice::DoRegisterEvent(EVENT_TYPE type)
{
    if (type != EVENT_REMOTE_DEVICE)
        return GC_ERR_SUCCESS;
    if (evt_engine_started)
        return RetErrMsg(GC_ERR_RESOURCE_IN_USE, "Open/Register: requested object is already in use");
    if (!HasEventInterface())
        return RetErrMsg(GC_ERR_NOT_AVAILABLE, "RegisterEvent: the message channel not available on this device.");
    GENTL_ASSERT_MSG(dev_evt, "a device with an event interface has a remote-device event");
    const GC_ERROR err = StartEventEngine(dev_evt.get());
    if (err == GC_ERR_SUCCESS)
        evt_engine_started = true;
    return err;
}

bool GenTLLocalDevice::DoUnregisterEvent(EVENT_TYPE type)
{
    if (type != EVENT_REMOTE_DEVICE)
        return true;
    if (!HasEventInterface())
        return false;
    if (!evt_engine_started)
        return true;
    // Cleared before the stop and whatever its result, so neither a repeated unregistration nor
    // DoClose stops the engine again.
    evt_engine_started = false;
    const bool stopped = StopEventEngine();
    // Runs after the stop, so that it also covers packets the engine delivered while it was
    // ending.
    dev_evt->Flush();
    return stopped;
}

// Entry point for the producer's engine: `packet` must not be null and `size` must be above 0. The
// result is what the event answers for the packet.
bool GenTLLocalDevice::DeliverRemoteDeviceEvent(const void* packet, size_t size)
{
    GENTL_ASSERT(packet != nullptr);
    GENTL_ASSERT(size > 0);
    GENTL_ASSERT(HasEventInterface());
    GENTL_ASSERT(dev_evt);
    // An event that is not registered drops the packet: the engine's last deliveries may
    // overlap the consumer's unregistration or the close of the Device.
    return dev_evt->AddRemoteDeviceEvents(packet, size);
}

} // namespace GenTLCore
