/*
 * Takes raw device event packets, cuts those holding several events into single-event packets,
 * hands each to AddEventData, and later parses the event ID and value back out of a buffer the
 * consumer passes in. The common class drives the order: verify the whole packet, split it, verify
 * every piece as a single event, add it. The GigE Vision, USB3 Vision and virtual classes supply
 * the size limits and the verify, split and parse steps for their own layout. The parse methods
 * merely assert a minimum size, so they must follow a successful VerifyEventPacket with single set
 * to true.
 */
#include "GenTLRemoteDeviceEvent.h"

#include <cstring>
#include <limits>

namespace GenTLCore
{
namespace
{
// GVCP command header: key, flags, command, length, request ID.
constexpr size_t gev_command_header_size = 8;
// The 8-byte command header plus a 16-byte item header; the extended-ID form below has a 24-byte
// item header instead.
constexpr size_t gev_full_header_size = 24;
constexpr size_t gev_full_header_size_extid = 32;
constexpr size_t gev_command_offset = 2;
constexpr size_t gev_length_offset = 4;
// The first two bytes of the first item. In a packet cut out by GevSinglePacket they are the
// item's own size.
constexpr size_t gev_first_item_size_offset = 8;
// The same offset serves both header forms, so ParseEventID need not look at the extended-ID flag.
constexpr size_t gev_event_id_offset = 10;

constexpr size_t u3v_min_packet_size = 24;
constexpr size_t u3v_command_offset = 6;
constexpr size_t u3v_event_id_offset = 14;

// The ID field of a virtual packet is 32 bits wide, but ParseEventID returns 16, so larger IDs are
// refused at verification instead of being cut short.
constexpr uint32_t virt_max_event_id = 0xFFFF;

const unsigned char* Bytes(const void* packet)
{
    return static_cast<const unsigned char*>(packet);
}

// Assembles the value byte by byte, so neither alignment nor host byte order matters: bytes 0x12
// 0x34 give 0x1234.
uint16_t ReadBE16(const unsigned char* at)
{
    return static_cast<uint16_t>((at[0] << 8) | at[1]);
}

void WriteBE16(unsigned char* at, uint16_t value)
{
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value & 0xFF);
}

// The little-endian counterpart: bytes 0x34 0x12 give 0x1234.
uint16_t ReadLE16(const unsigned char* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t ReadLE32(const unsigned char* at)
{
    // Each byte is widened to unsigned before shifting; a byte of 0x80 or more shifted left by 24
    // as a plain int would not fit.
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

uint32_t ReadHost32(const unsigned char* at)
{
    uint32_t value = 0;
    // Copied rather than read through a cast pointer, because a packet may start at any alignment.
    std::memcpy(&value, at, sizeof(value));
    return value;
}

size_t SaturatingAdd(size_t a, size_t b)
{
    // Tests against the maximum minus b, which cannot wrap, so the sum is formed only when it
    // fits.
    return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b;
}

size_t SaturatingSub(size_t a, size_t b)
{
    // Gives 0 rather than a wrapped, huge size when a limit is still unset or smaller than the
    // value's offset.
    return a < b ? 0 : a - b;
}

// The header facts of a GigE Vision packet.
struct GevLayout
{
    size_t full_header; // command header plus the first item's header
    size_t item_header;
    uint16_t command;
    size_t length; // bytes after the command header
    size_t first_item_size;
};

// Reads byte 1 for the extended-ID flag, so the caller must already know that the command header
// is present.
size_t GevFullHeaderSize(const unsigned char* p)
{
    return (p[1] & GEV_GVCP_EXTID_FLAG) != 0 ? gev_full_header_size_extid : gev_full_header_size;
}

// Only for packets of at least GevFullHeaderSize bytes.
GevLayout ReadGevLayout(const unsigned char* p)
{
    GevLayout layout{};
    layout.full_header = GevFullHeaderSize(p);
    layout.item_header = layout.full_header - gev_command_header_size;
    layout.command = ReadBE16(p + gev_command_offset);
    // Excludes the command header: a packet with one standard item has length 16 and is 24 bytes
    // long.
    layout.length = ReadBE16(p + gev_length_offset);
    layout.first_item_size = ReadBE16(p + gev_first_item_size_offset);
    return layout;
}

// Walks the self-sized items of an EVENTDATA packet, calling visit(offset, size) for each;
// false as soon as an item's size does not fit what is left or is below an item header.
template <class Visit>
bool WalkEventDataItems(const unsigned char* p, const GevLayout& layout, Visit&& visit)
{
    size_t offset = gev_command_header_size;
    // The walk trusts the length field, so the caller must first have matched it against the real
    // packet size, as VerifyEventPacket does.
    size_t remaining = layout.length;
    while (remaining != 0)
    {
        // The size field takes two bytes; a single leftover byte would make the next read run past
        // the packet.
        if (remaining < 2)
            return false;
        const size_t item_size = ReadBE16(p + offset);
        // The lower bound also guarantees progress: an item size of 0 would otherwise loop
        // forever. Items of 20 and 28 bytes in a length of 48 leave 28, then 0, and the walk
        // succeeds.
        if (item_size > remaining || item_size < layout.item_header)
            return false;
        visit(offset, item_size);
        offset += item_size;
        remaining -= item_size;
    }
    return true;
}

// A single-event packet: the incoming command header with its length set to the item's,
// followed by the item.
std::vector<unsigned char> GevSinglePacket(const unsigned char* p, size_t item_offset, size_t item_size)
{
    std::vector<unsigned char> single(gev_command_header_size + item_size);
    // Keeps the flags byte, so the extended-ID flag still describes the copied item's header.
    std::memcpy(single.data(), p, gev_command_header_size);
    // The cast loses nothing: item sizes come from a 16-bit field or are the 16- or 24-byte item
    // header. With length equal to the item's own size, an EVENTDATA piece passes the single-event
    // check.
    WriteBE16(single.data() + gev_length_offset, static_cast<uint16_t>(item_size));
    std::memcpy(single.data() + gev_command_header_size, p + item_offset, item_size);
    return single;
}
} // namespace

// ---- Common part ----

GenTLRemoteDeviceEvent::GenTLRemoteDeviceEvent() : GenTLEventImpl<RemoteDeviceEventData>(false) {}

// Returns false on rejection or when memory runs out. A false result does not mean nothing was
// added: pieces ahead of the failing one have already gone to AddEventData.
bool GenTLRemoteDeviceEvent::AddRemoteDeviceEvents(const void* packet, size_t size)
{
    try
    {
        if (!VerifyEventPacket(packet, size, false))
        {
            TLLOG("Event", TLLOG_ERROR) << "Rejected invalid device event packet" << std::endl;
            return false;
        }
        std::vector<std::vector<unsigned char>> single_events;
        // False from the split means one event, so the original bytes are used without an extra
        // copy.
        if (!SplitMultiEventPacket(packet, size, single_events))
            return AddSingleRemoteDeviceEvent(packet, size);
        for (const std::vector<unsigned char>& single : single_events)
        {
            // Each piece is verified again, which matters for EVENT packets: the check of the
            // whole packet looks at the first item's size field and not at those of later items.
            if (!AddSingleRemoteDeviceEvent(single.data(), single.size()))
                return false;
        }
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
}

bool GenTLRemoteDeviceEvent::AddSingleRemoteDeviceEvent(const void* packet, size_t size)
{
    if (!VerifyEventPacket(packet, size, true))
    {
        TLLOG("Event", TLLOG_ERROR) << "Rejected invalid device single-event packet" << std::endl;
        return false;
    }
    // Building the entry allocates; running out of memory becomes a false result here instead of
    // an exception in the caller.
    try
    {
        const unsigned char* bytes = Bytes(packet);
        return AddEventData(RemoteDeviceEventData(bytes, bytes + size));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
}

GC_ERROR GenTLRemoteDeviceEvent::DoGetData(const RemoteDeviceEventData& entry, void* buffer, size_t* size)
{
    // A short buffer is refused before any byte is copied, and *size keeps the caller's value.
    if (*size < entry.size())
        return RetEventBufferTooSmall();
    std::memcpy(buffer, entry.data(), entry.size());
    *size = entry.size();
    return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLRemoteDeviceEvent::GetDataInfo(const void* event_buffer, size_t event_size,
                                             GenTL::EVENT_DATA_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* out,
                                             size_t* out_size) const
{
    if (event_buffer == nullptr)
        return RetNullEventBuffer();
    // The buffer comes from the caller and may hold anything, so it is verified afresh before the
    // parsers touch it. The check uses the size limit in force now, so lowering the limit also
    // affects packets that were delivered earlier.
    if (!VerifyEventPacket(event_buffer, event_size, true))
        return RetInvalidEventBuffer();
    switch (cmd)
    {
    case GenTL::EVENT_DATA_ID:
        // Building the hex string may allocate, hence the wrapper; the numeric ID below needs
        // none.
        return AnswerOrOutOfMemory([&]() -> GC_ERROR {
            return ReportStringInfo(type, out, out_size, EventIDHexString(ParseEventID(event_buffer, event_size), 4));
        });
    case GenTL::EVENT_DATA_VALUE:
    {
        // ParseEventValue subtracts without checking. If the offset lies beyond the packet, the
        // size wraps to a huge number, and the offset test that follows rejects it before its own
        // subtraction is evaluated.
        const EventDataValue value = ParseEventValue(event_buffer, event_size);
        // A format that locates no value, or one outside the packet, has nothing to answer.
        if (value.size == 0 || value.offset > event_size || value.size > event_size - value.offset)
            return RetInvalidEventBuffer();
        return ReportBufferInfo(type, out, out_size, Bytes(event_buffer) + value.offset, value.size);
    }
    case GenTL::EVENT_DATA_NUMID: return ReportUint64Info(type, out, out_size, ParseEventID(event_buffer, event_size));
    default: return RetUnknownEventDataInfoCmd();
    }
}

// ---- GigE Vision ----

void GenTLRemoteDeviceEventGEV::SetMaxEventPacket(size_t size)
{
    GENTL_ASSERT(size > 0);
    // Every verification loads the limit again, so a new value applies from the next packet on.
    max_event_packet.store(size);
}

size_t GenTLRemoteDeviceEventGEV::GetMaxEventSize() const
{
    return max_event_packet.load();
}

size_t GenTLRemoteDeviceEventGEV::GetMaxValueSize() const
{
    return SaturatingSub(max_event_packet.load(), event_data_offset);
}

// The checks run from cheap to deep, each making the next one's reads valid: 8 bytes allow the
// flags to be read, the full header allows the layout to be read, and an exact size match allows
// the items to be walked.
bool GenTLRemoteDeviceEventGEV::VerifyEventPacket(const void* packet, size_t size, bool single) const
{
    // A limit that was never set (0) rejects every packet.
    if (packet == nullptr || size > max_event_packet.load() || size < gev_command_header_size)
        return false;
    const unsigned char* p = Bytes(packet);
    if (size < GevFullHeaderSize(p))
        return false;
    const GevLayout layout = ReadGevLayout(p);
    // The size must match exactly, so trailing bytes are refused as well as truncated packets.
    if (p[0] != GEV_GVCP_MAGIC || (layout.command != GEV_EVENT_CMDID && layout.command != GEV_EVENTDATA_CMDID) ||
        size != layout.length + gev_command_header_size)
        return false;
    if (layout.command == GEV_EVENT_CMDID)
    {
        // EVENT items have a fixed size; a first size field of 0 is accepted as well as one
        // stating exactly the item header.
        if (layout.first_item_size != 0 && layout.first_item_size != layout.item_header)
            return false;
        if (layout.length % layout.item_header != 0)
            return false;
        // For standard IDs, length 16 is one event and length 48 is three, which passes only when
        // single is false.
        return !single || layout.length / layout.item_header <= 1;
    }
    // Either form means that one item fills the whole packet, so there is nothing to walk.
    if (layout.first_item_size == 0 || layout.first_item_size == layout.length)
        return true;
    if (single)
        return false;
    // The visitor does nothing; only the verdict on the item sizes is wanted.
    return WalkEventDataItems(p, layout, [](size_t, size_t) {});
}

bool GenTLRemoteDeviceEventGEV::SplitMultiEventPacket(const void* packet, size_t size,
                                                      std::vector<std::vector<unsigned char>>& single_events) const
{
    GENTL_ASSERT(single_events.empty());
    // Only verified packets are split; anything else is left whole for the single-event check.
    if (!VerifyEventPacket(packet, size, false))
        return false;
    const unsigned char* p = Bytes(packet);
    const GevLayout layout = ReadGevLayout(p);
    if (layout.command == GEV_EVENTDATA_CMDID)
    {
        if (layout.first_item_size == 0 || layout.first_item_size == layout.length)
            return false;
        // The result can be ignored because verification has just walked the same items
        // successfully.
        WalkEventDataItems(p, layout, [&](size_t offset, size_t item_size) {
            single_events.push_back(GevSinglePacket(p, offset, item_size));
        });
        return true;
    }
    // At least 1, since verification required a full header and therefore a length of no less than
    // one item header.
    const size_t count = layout.length / layout.item_header;
    if (count == 1)
        return false;
    // With three standard items the offsets are 8, 24 and 40, and each piece becomes a 24-byte
    // packet.
    for (size_t i = 0; i < count; ++i)
        single_events.push_back(
            GevSinglePacket(p, gev_command_header_size + i * layout.item_header, layout.item_header));
    return true;
}

uint16_t GenTLRemoteDeviceEventGEV::ParseEventID(const void* packet, size_t size) const
{
    GENTL_ASSERT_MSG(packet != nullptr && size >= gev_full_header_size, "Parsing an unverified event packet");
    return ReadBE16(Bytes(packet) + gev_event_id_offset);
}

GenTLRemoteDeviceEvent::EventDataValue GenTLRemoteDeviceEventGEV::ParseEventValue(const void* packet, size_t size) const
{
    GENTL_ASSERT_MSG(packet != nullptr && size >= gev_full_header_size, "Parsing an unverified event packet");
    // The value runs to the end of the packet; GetDataInfo checks that this range is real before
    // using it.
    return EventDataValue{event_data_offset, size - event_data_offset};
}

// ---- USB3 Vision ----

void GenTLRemoteDeviceEventU3V::SetMaxEventTransfer(size_t size)
{
    GENTL_ASSERT(size > 0);
    max_event_transfer.store(size);
}

size_t GenTLRemoteDeviceEventU3V::GetMaxEventSize() const
{
    return max_event_transfer.load();
}

size_t GenTLRemoteDeviceEventU3V::GetMaxValueSize() const
{
    return SaturatingSub(max_event_transfer.load(), event_data_offset);
}

// Compares size limits, prefix and command; no length field is matched against the size here.
bool GenTLRemoteDeviceEventU3V::VerifyEventPacket(const void* packet, size_t size, bool single) const
{
    MARK_UNUSED(single); // a USB3 Vision event packet holds one event
    if (packet == nullptr || size > max_event_transfer.load() || size < u3v_min_packet_size)
        return false;
    const unsigned char* p = Bytes(packet);
    return ReadLE32(p) == U3V_EVENT_PREFIX && ReadLE16(p + u3v_command_offset) == U3V_EVENT_CMDID;
}

bool GenTLRemoteDeviceEventU3V::SplitMultiEventPacket(const void*, size_t,
                                                      std::vector<std::vector<unsigned char>>& single_events) const
{
    GENTL_ASSERT(single_events.empty());
    // Sends the packet whole to AddSingleRemoteDeviceEvent.
    return false;
}

uint16_t GenTLRemoteDeviceEventU3V::ParseEventID(const void* packet, size_t size) const
{
    GENTL_ASSERT_MSG(packet != nullptr && size >= u3v_min_packet_size, "Parsing an unverified event packet");
    return ReadLE16(Bytes(packet) + u3v_event_id_offset);
}

GenTLRemoteDeviceEvent::EventDataValue GenTLRemoteDeviceEventU3V::ParseEventValue(const void* packet, size_t size) const
{
    GENTL_ASSERT_MSG(packet != nullptr && size >= u3v_min_packet_size, "Parsing an unverified event packet");
    return EventDataValue{event_data_offset, size - event_data_offset};
}

// ---- Virtual packets ----

GenTLVirtualRemoteDeviceEvent::GenTLVirtualRemoteDeviceEvent(size_t data_size_) : data_size(data_size_) {}

// An empty result means failure, either from a null pointer with a nonzero size or from running
// out of memory. Null data with size 0 is accepted as an event without data.
std::vector<unsigned char> GenTLVirtualRemoteDeviceEvent::BuildEventPacket(uint16_t event_id, const void* data,
                                                                           size_t size)
{
    std::vector<unsigned char> packet;
    if (data == nullptr && size > 0)
    {
        TLLOG("Event", TLLOG_ERROR) << "Rejected invalid virtual remote device event packet" << std::endl;
        return packet;
    }
    try
    {
        BuildVirtualEventPacket(event_id, data, size, packet);
    }
    catch (const std::bad_alloc&)
    {
        // The builder may have thrown after partly filling the packet; clearing keeps an empty
        // vector as the one sign of failure.
        packet.clear();
    }
    catch (const std::length_error&)
    {
        packet.clear();
    }
    return packet;
}

size_t GenTLVirtualRemoteDeviceEvent::GetMaxEventSize() const
{
    // Saturates because a data size near the maximum would otherwise wrap to a tiny limit, and
    // VerifyEventPacket would then reject nearly every packet.
    return SaturatingAdd(data_size, VIRT_EVT_HEADER_SIZE);
}

bool GenTLVirtualRemoteDeviceEvent::VerifyEventPacket(const void* packet, size_t size, bool single) const
{
    MARK_UNUSED(single); // a virtual packet holds one event
    if (packet == nullptr || size > GetMaxEventSize() || size < VIRT_EVT_HEADER_SIZE)
        return false;
    const unsigned char* p = Bytes(packet);
    // Both fields are read in host byte order, unlike the fixed byte orders of the two camera
    // formats.
    return ReadHost32(p) == VIRT_EVT_MAGIC && ReadHost32(p + VIRT_EVT_DATA_OFFSET) <= virt_max_event_id;
}

bool GenTLVirtualRemoteDeviceEvent::SplitMultiEventPacket(const void*, size_t,
                                                          std::vector<std::vector<unsigned char>>& single_events) const
{
    GENTL_ASSERT(single_events.empty());
    return false;
}

uint16_t GenTLVirtualRemoteDeviceEvent::ParseEventID(const void* packet, size_t size) const
{
    GENTL_ASSERT_MSG(packet != nullptr && size >= VIRT_EVT_HEADER_SIZE, "Parsing an unverified event packet");
    return static_cast<uint16_t>(ReadHost32(Bytes(packet) + VIRT_EVT_DATA_OFFSET) & 0xFFFF);
}

GenTLRemoteDeviceEvent::EventDataValue GenTLVirtualRemoteDeviceEvent::ParseEventValue(const void* packet,
                                                                                      size_t size) const
{
    GENTL_ASSERT_MSG(packet != nullptr && size >= VIRT_EVT_HEADER_SIZE, "Parsing an unverified event packet");
    // Starts at the same offset the ID is read from, so the reported value begins with the ID's
    // own bytes.
    return EventDataValue{VIRT_EVT_DATA_OFFSET, size - VIRT_EVT_DATA_OFFSET};
}

} // namespace GenTLCore
