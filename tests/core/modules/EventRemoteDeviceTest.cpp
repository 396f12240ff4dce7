// Remote-device events: verification, splitting and data queries of GigE Vision, USB3
// Vision and virtual event packets, on packets crafted well-formed and broken.

#include "EventTestSupport.h"

#include "GenTLRemoteDeviceEvent.h"
#include "Logger.h"
#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;
using namespace EventTest;

namespace
{
using Bytes = std::vector<unsigned char>;

// The two limits here cover the whole packet with its headers: a GigE Vision item of 568 bytes
// plus the 8-byte command header just reaches 576. The virtual size below counts the data alone.
constexpr size_t gev_limit = 576;
constexpr size_t u3v_limit = 1024;
constexpr size_t virt_data_size = 16; // largest virtual packet: 24 bytes

// GigE Vision fields are big-endian: 0x0ABC is stored as 0A BC. The helpers do not check the
// index, so the caller must have sized the vector for the field.
void PutBE16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

// USB3 Vision fields are little-endian: 0xBEEF is stored as EF BE.
void PutLE16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void PutLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// One GigE Vision event item of `total` bytes: its size field, event ID, then a fill pattern.
Bytes GevItem(size_t total, uint16_t size_field, uint16_t event_id)
{
    // The total must be at least 4, since the two fields written below take the first four bytes.
    Bytes item(total);
    // A fill byte holds its offset within the item, so data copied from the wrong place shows up
    // in a comparison.
    for (size_t i = 4; i < total; ++i)
        item[i] = static_cast<unsigned char>(i);
    // The size field is written as given and need not match the total. That lets a case use 0 or a
    // false size.
    PutBE16(item, 0, size_field);
    PutBE16(item, 2, event_id);
    return item;
}

// The defaults describe a valid plain EVENT packet. A case changes the one field it wants to break
// and leaves the others right.
struct GevShape
{
    uint8_t key = GEV_GVCP_MAGIC;
    uint8_t flags = 0;
    uint16_t command = GEV_EVENT_CMDID;
    int length_adjust = 0; // added to the true length in the length field
    size_t trailing = 0;   // bytes appended after the length says the packet ends
};

// Puts an 8-byte command header in front of the items: key, flags, command at offset 2, length at
// 4 and a fixed number at 6. The length covers the items without the header, so one 16-byte item
// gives a packet of 24 bytes with length 16.
Bytes GevPacket(const std::vector<Bytes>& items, GevShape shape = GevShape())
{
    Bytes packet(8);
    packet[0] = shape.key;
    packet[1] = shape.flags;
    PutBE16(packet, 2, shape.command);
    size_t length = 0;
    for (const Bytes& item : items)
    {
        packet.insert(packet.end(), item.begin(), item.end());
        length += item.size();
    }
    // The sum is formed as int so that a negative adjustment works: 16 with -1 is written as 15.
    // Trailing bytes are appended afterwards and stay out of the length.
    PutBE16(packet, 4, static_cast<uint16_t>(static_cast<int>(length) + shape.length_adjust));
    PutBE16(packet, 6, 0x0001);
    packet.insert(packet.end(), shape.trailing, 0xAA);
    return packet;
}

// Changes nothing but the command, so it can be laid over a shape that already has other changes.
GevShape EventData(GevShape shape = GevShape())
{
    shape.command = GEV_EVENTDATA_CMDID;
    return shape;
}

// The command stays EVENT. With this flag the item header takes 24 bytes instead of 16, as the
// cases below show.
GevShape ExtendedIDs()
{
    GevShape shape;
    shape.flags = GEV_GVCP_EXTID_FLAG;
    return shape;
}

// The event ID ends at byte 16, so a shorter packet gets no header and keeps the fill pattern. A
// 23-byte packet still has a right header, which leaves its length as the only thing wrong with
// it.
Bytes U3vPacket(size_t size, uint16_t event_id, uint32_t prefix = U3V_EVENT_PREFIX, uint16_t command = U3V_EVENT_CMDID)
{
    Bytes packet(size, 0x5A);
    if (size >= 16)
    {
        PutLE32(packet, 0, prefix);
        PutLE16(packet, 4, 0);
        PutLE16(packet, 6, command);
        PutLE16(packet, 14, event_id);
    }
    return packet;
}

// Magic and event ID are copied in the byte order of the machine, followed by the data. The ID
// takes 32 bits, which leaves room to craft one beyond the 16 bits that verification accepts.
Bytes VirtualPacket(uint32_t event_id, size_t data_bytes, uint32_t magic = VIRT_EVT_MAGIC)
{
    Bytes packet(8 + data_bytes, 0x33);
    std::memcpy(packet.data(), &magic, 4);
    std::memcpy(packet.data() + 4, &event_id, 4);
    return packet;
}

enum Format
{
    GEV,
    U3V,
    VIRT
};

// The three formats with their limits set, registered.
struct Events
{
    // The virtual event takes its data size when it is constructed. The other two get their limits
    // through setters and reject every packet until then.
    Events() : virt(true, virt_data_size)
    {
        gev->SetMaxEventPacket(gev_limit);
        u3v->SetMaxEventTransfer(u3v_limit);
    }
    // Lets one table of cases drive the three classes through their common base. The default
    // branch serves VIRT, so each path returns an event.
    GenTLRemoteDeviceEvent& Of(Format f)
    {
        switch (f)
        {
        case GEV: return *gev;
        case U3V: return *u3v;
        default: return *virt;
        }
    }
    EventUnderTest<GenTLRemoteDeviceEventGEV> gev{true};
    EventUnderTest<GenTLRemoteDeviceEventU3V> u3v{true};
    EventUnderTest<GenTLVirtualRemoteDeviceEvent> virt;
};

TEST(RemoteDevicePacketTest, VerificationOfCraftedPackets)
{
    const Bytes item16 = GevItem(16, 16, 0x0101);
    const Bytes item16_zero = GevItem(16, 0, 0x0102);
    GevShape trailing;
    // This shape and the ones after it each change a single field, so a rejected case points to
    // one check.
    trailing.trailing = 1;
    GevShape overlong_length;
    overlong_length.length_adjust = 1;
    GevShape short_length;
    short_length.length_adjust = -1;
    GevShape wrong_key;
    wrong_key.key = 0x43;
    GevShape wrong_command;
    wrong_command.command = 0x00C4;
    // Also cut to its first 7, 8 and 9 bytes below. The length field then still promises 16 bytes
    // of item that are not there.
    const Bytes valid_event = GevPacket({item16});
    const Bytes valid_virtual = VirtualPacket(1, 0);

    // The single check is the stricter one: no case passes it without being well-formed, while
    // packets with several items pass just the first.
    struct Case
    {
        const char* name;
        Format format;
        Bytes packet;
        bool well_formed; // VerifyEventPacket(..., false)
        bool single;      // VerifyEventPacket(..., true)
    };
    // An EVENT packet holds items of a fixed size, so 48 bytes are three items and 20 bytes are
    // rejected. EVENTDATA items are walked along their size fields: 20 and 24 end exactly at 44,
    // but 20 and 30 run past it, and a size of 10 is below the 16-byte item header. A first size
    // of 0 means one item that fills the whole length. The limits are tested on both sides: 568 +
    // 8 gives 576 and passes, 569 + 8 gives 577 and fails.
    const Case cases[] = {
        {"GEV EVENT, one item", GEV, valid_event, true, true},
        {"GEV EVENT, one item with size field 0", GEV, GevPacket({item16_zero}), true, true},
        {"GEV EVENT, three items", GEV, GevPacket({item16_zero, item16_zero, item16_zero}), true, false},
        {"GEV EVENT, first size field neither 0 nor the item header", GEV, GevPacket({GevItem(16, 12, 1)}), false,
         false},
        {"GEV EVENT, length not a multiple of the item header", GEV, GevPacket({GevItem(20, 0, 1)}), false, false},
        {"GEV EVENT, extended IDs", GEV, GevPacket({GevItem(24, 24, 1)}, ExtendedIDs()), true, true},
        {"GEV EVENT, extended IDs but a short item", GEV, GevPacket({GevItem(16, 16, 1)}, ExtendedIDs()), false, false},
        {"GEV EVENTDATA, first size 0", GEV, GevPacket({GevItem(30, 0, 1)}, EventData()), true, true},
        {"GEV EVENTDATA, one item the whole length", GEV, GevPacket({GevItem(40, 40, 1)}, EventData()), true, true},
        {"GEV EVENTDATA, two items", GEV, GevPacket({GevItem(20, 20, 1), GevItem(24, 24, 2)}, EventData()), true,
         false},
        {"GEV EVENTDATA, item sizes beyond the length", GEV,
         GevPacket({GevItem(20, 20, 1), GevItem(24, 30, 2)}, EventData()), false, false},
        {"GEV EVENTDATA, item below an item header", GEV,
         GevPacket({GevItem(20, 20, 1), GevItem(10, 10, 2), GevItem(16, 16, 3)}, EventData()), false, false},
        {"GEV EVENTDATA, one byte left after the items", GEV, GevPacket({GevItem(20, 20, 1), Bytes{0}}, EventData()),
         false, false},
        {"GEV, a byte beyond length + 8", GEV, GevPacket({item16}, trailing), false, false},
        {"GEV, length one more than the bytes", GEV, GevPacket({item16}, overlong_length), false, false},
        {"GEV, length one less than the bytes", GEV, GevPacket({item16}, short_length), false, false},
        {"GEV, shorter than the command header", GEV, Bytes(valid_event.begin(), valid_event.begin() + 7), false,
         false},
        {"GEV, shorter than the event header", GEV, GevPacket({GevItem(12, 0, 1)}, EventData()), false, false},
        {"GEV, the command header alone", GEV, Bytes(valid_event.begin(), valid_event.begin() + 8), false, false},
        {"GEV, the command header and one byte", GEV, Bytes(valid_event.begin(), valid_event.begin() + 9), false,
         false},
        {"GEV, wrong key", GEV, GevPacket({item16}, wrong_key), false, false},
        {"GEV, wrong command", GEV, GevPacket({item16}, wrong_command), false, false},
        {"GEV, exactly the largest packet", GEV, GevPacket({GevItem(gev_limit - 8, 0, 1)}, EventData()), true, true},
        {"GEV, beyond the largest packet", GEV, GevPacket({GevItem(gev_limit - 7, 0, 1)}, EventData()), false, false},
        {"U3V, 24 bytes", U3V, U3vPacket(24, 7), true, true},
        {"U3V, 23 bytes", U3V, U3vPacket(23, 7), false, false},
        {"U3V, wrong prefix", U3V, U3vPacket(24, 7, 0x45563356), false, false},
        {"U3V, wrong command", U3V, U3vPacket(24, 7, U3V_EVENT_PREFIX, 0x0C02), false, false},
        {"U3V, exactly the largest transfer", U3V, U3vPacket(u3v_limit, 7), true, true},
        {"U3V, beyond the largest transfer", U3V, U3vPacket(u3v_limit + 1, 7), false, false},
        {"virtual, no data", VIRT, VirtualPacket(0x1234, 0), true, true},
        {"virtual, largest ID", VIRT, VirtualPacket(0xFFFF, 4), true, true},
        {"virtual, ID beyond 16 bits", VIRT, VirtualPacket(0x10000, 4), false, false},
        {"virtual, wrong magic", VIRT, VirtualPacket(1, 4, 0x6F6D7A71), false, false},
        {"virtual, 7 bytes", VIRT, Bytes(valid_virtual.begin(), valid_virtual.begin() + 7), false, false},
        {"virtual, exactly the largest packet", VIRT, VirtualPacket(1, virt_data_size), true, true},
        {"virtual, beyond the largest packet", VIRT, VirtualPacket(1, virt_data_size + 1), false, false},
    };
    Events events;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Verification works through a const reference and queues nothing, so one set of events
        // serves the whole table.
        const GenTLRemoteDeviceEvent& event = events.Of(c.format);
        EXPECT_EQ(event.VerifyEventPacket(c.packet.data(), c.packet.size(), false), c.well_formed);
        EXPECT_EQ(event.VerifyEventPacket(c.packet.data(), c.packet.size(), true), c.single);
        // A null pointer is refused even though the size passed with it is not 0.
        EXPECT_FALSE(event.VerifyEventPacket(nullptr, c.packet.size(), false));
    }
}

TEST(RemoteDevicePacketTest, AnEventWhoseLimitWasNeverSetRejectsEveryPacket)
{
    EventUnderTest<GenTLRemoteDeviceEventGEV> gev(true);
    EventUnderTest<GenTLRemoteDeviceEventU3V> u3v(true);
    // Both packets are well-formed and 24 bytes long, so it is the missing limit that gets them
    // rejected.
    const Bytes gev_packet = GevPacket({GevItem(16, 16, 1)});
    const Bytes u3v_packet = U3vPacket(24, 1);
    EXPECT_FALSE(gev->AddRemoteDeviceEvents(gev_packet.data(), gev_packet.size()));
    EXPECT_FALSE(u3v->AddRemoteDeviceEvents(u3v_packet.data(), u3v_packet.size()));
    EXPECT_EQ(gev->GetMaxEventSize(), 0u);
    // With no limit set, the largest value is reported as 0 and not as 0 minus the header size,
    // which would wrap.
    EXPECT_EQ(gev->GetMaxValueSize(), 0u);
    EXPECT_EQ(u3v->GetMaxValueSize(), 0u);

    char out[64];
    size_t size = sizeof(out);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // Data queries verify the packet against the same limit, so they refuse it too.
    EXPECT_EVENT_ERROR(gev->GetDataInfo(gev_packet.data(), gev_packet.size(), EVENT_DATA_ID, &type, out, &size),
                       GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: invalid event buffer passed");
    EXPECT_EVENT_ERROR(u3v->GetDataInfo(u3v_packet.data(), u3v_packet.size(), EVENT_DATA_ID, &type, out, &size),
                       GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: invalid event buffer passed");
}

// Takes packets while the queue reports entries, using a buffer of the largest event size. The
// event must have its limit set, or the buffer would be empty. Meant for use by one thread, since
// the queue size is read before the entry is taken.
std::vector<Bytes> DrainPackets(GenTLRemoteDeviceEvent& event)
{
    std::vector<Bytes> packets;
    while (event.GetQueueSize() != 0)
    {
        Bytes buffer(event.GetMaxEventSize());
        size_t size = buffer.size();
        // A failed call may leave its entry queued, and without the break the loop would then go
        // on for good.
        if (event.GetData(buffer.data(), &size, 0) != GC_ERR_SUCCESS)
            break;
        // The size now holds the bytes written, so the buffer is cut down to the real packet.
        buffer.resize(size);
        packets.push_back(buffer);
    }
    return packets;
}

// Reads a field the way PutBE16 writes it: the bytes 00 10 give 16.
uint16_t BE16At(const Bytes& b, size_t at)
{
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

TEST(RemoteDevicePacketTest, AnEventPacketWithSeveralItemsBecomesOneEntryPerItem)
{
    Events events;
    const Bytes packet = GevPacket({GevItem(16, 0, 0xA1), GevItem(16, 0, 0xA2), GevItem(16, 0, 0xA3)});
    // The 8-byte header and three items of 16 bytes.
    ASSERT_EQ(packet.size(), 56u);
    ASSERT_TRUE(events.gev->AddRemoteDeviceEvents(packet.data(), packet.size()));
    const std::vector<Bytes> entries = DrainPackets(*events.gev);
    ASSERT_EQ(entries.size(), 3u);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        // An entry is a complete packet of its own, 8 header bytes plus 16 item bytes, so the ID
        // and data queries work on it without the packet it came from.
        EXPECT_EQ(entries[i].size(), 24u);
        EXPECT_EQ(BE16At(entries[i], 4), 16u) << "length of the single item";
        EXPECT_TRUE(std::equal(entries[i].begin(), entries[i].begin() + 4, packet.begin()))
            << "key, flags and command of the incoming header";
        // Item i starts at 8 + 16 * i in the incoming packet, that is at 8, 24 and 40.
        EXPECT_TRUE(std::equal(entries[i].begin() + 8, entries[i].end(), packet.begin() + 8 + 16 * i));
        EXPECT_EQ(events.gev->ParseEventID(entries[i].data(), entries[i].size()), 0xA1 + i);
    }
}

TEST(RemoteDevicePacketTest, AnEventDataPacketIsSplitAlongItsItemSizes)
{
    Events events;
    const Bytes packet = GevPacket({GevItem(20, 20, 0xB1), GevItem(24, 24, 0xB2)}, EventData());
    ASSERT_TRUE(events.gev->AddRemoteDeviceEvents(packet.data(), packet.size()));
    const std::vector<Bytes> entries = DrainPackets(*events.gev);
    ASSERT_EQ(entries.size(), 2u);
    // The entries differ in size because each is the 8-byte header plus its own item: 8 + 20 and 8
    // + 24. The length field is rewritten to match.
    EXPECT_EQ(entries[0].size(), 28u);
    EXPECT_EQ(BE16At(entries[0], 4), 20u);
    EXPECT_EQ(entries[1].size(), 32u);
    EXPECT_EQ(BE16At(entries[1], 4), 24u);
    // The event ID is the second field of the item, so it lies at 8 + 2.
    EXPECT_EQ(BE16At(entries[1], 10), 0xB2u);

    const Bytes whole = GevPacket({GevItem(40, 0, 0xB3)}, EventData());
    ASSERT_TRUE(events.gev->AddRemoteDeviceEvents(whole.data(), whole.size()));
    EXPECT_EQ(DrainPackets(*events.gev), std::vector<Bytes>{whole}) << "first size 0: one event, queued whole";
}

TEST(RemoteDevicePacketTest, RejectedPacketsAreLoggedAndQueueNothingBeyondTheFirstBadEvent)
{
    // Rejections are logged as errors, so the level must let them through before the first packet
    // is added.
    SetLogLevel(TLLOG_ERROR);
    Events events;
    TestSupport::StderrCapture capture;
    // The sizes 20 and 30 add up to more than the 44 bytes present. The check of the whole packet
    // fails before anything is split, and nothing is queued.
    const Bytes broken = GevPacket({GevItem(20, 20, 1), GevItem(24, 30, 2)}, EventData());
    EXPECT_FALSE(events.gev->AddRemoteDeviceEvents(broken.data(), broken.size()));
    // The text is read while the capture goes on, so the message for this packet is kept apart
    // from that for the next one.
    const std::string broken_log = capture.Text();

    // The first item's size field passes the whole packet's check, the second one's does not.
    const Bytes half_bad = GevPacket({GevItem(16, 16, 1), GevItem(16, 12, 2), GevItem(16, 16, 3)});
    // The items are checked again one at a time as they are queued. The first goes in, the second
    // with its size field of 12 stops the work, and the third is not queued. A false result
    // therefore does not mean that the queue is unchanged.
    EXPECT_FALSE(events.gev->AddRemoteDeviceEvents(half_bad.data(), half_bad.size()));
    const std::string log = capture.Stop();
    // Set back before the checks, so that a failing assertion cannot leave the level changed for
    // later tests.
    SetLogLevel(0);

    EXPECT_NE(broken_log.find("Rejected invalid device event packet"), std::string::npos) << broken_log;
    EXPECT_NE(log.find("Rejected invalid device single-event packet"), std::string::npos) << log;
    const std::vector<Bytes> entries = DrainPackets(*events.gev);
    ASSERT_EQ(entries.size(), 1u) << "the events before the bad one stay queued";
    EXPECT_EQ(events.gev->ParseEventID(entries[0].data(), entries[0].size()), 1u);
}

TEST(RemoteDevicePacketTest, UnregisteredEventsTakeNoPackets)
{
    EventUnderTest<GenTLVirtualRemoteDeviceEvent> event(false, virt_data_size);
    // The packet is valid in itself, so the refusal is due to the missing registration.
    const Bytes packet = VirtualPacket(1, 0);
    EXPECT_FALSE(event->AddRemoteDeviceEvents(packet.data(), packet.size()));
    EXPECT_EQ(event->GetQueueSize(), 0u);
}

TEST(RemoteDevicePacketTest, DataQueriesOfEachFormat)
{
    Events events;
    const Bytes gev = GevPacket({GevItem(16, 16, 0x0ABC)});
    const Bytes u3v = U3vPacket(28, 0xBEEF);
    const Bytes virt = VirtualPacket(0x1234, 0);
    struct Case
    {
        const char* name;
        Format format;
        Bytes packet;
        // The ID as text has four lower-case hex digits with leading zeros: 0x0ABC becomes "0abc".
        std::string id;
        uint64_t numeric_id;
        // The value starts at a different offset in each format: 8 for GigE Vision, 12 for USB3
        // Vision and 4 for virtual packets. It still contains the event ID, so a virtual packet
        // without data has a value of 4 bytes.
        Bytes value;
    };
    const Case cases[] = {
        {"GEV", GEV, gev, "0abc", 0x0ABC, Bytes(gev.begin() + 8, gev.end())},
        {"U3V", U3V, u3v, "beef", 0xBEEF, Bytes(u3v.begin() + 12, u3v.end())},
        {"virtual, 8 bytes", VIRT, virt, "1234", 0x1234, Bytes(virt.begin() + 4, virt.end())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GenTLRemoteDeviceEvent& event = events.Of(c.format);
        ASSERT_TRUE(event.AddRemoteDeviceEvents(c.packet.data(), c.packet.size()));
        const std::vector<Bytes> delivered = DrainPackets(event);
        // A packet with one event is queued and delivered byte for byte.
        ASSERT_EQ(delivered, std::vector<Bytes>{c.packet});

        char text[16] = {};
        size_t size = sizeof(text);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // The query reads the packet passed in and not the queue, which is empty by now.
        ASSERT_EQ(event.GetDataInfo(c.packet.data(), c.packet.size(), EVENT_DATA_ID, &type, text, &size),
                  GC_ERR_SUCCESS);
        EXPECT_EQ(type, INFO_DATATYPE_STRING);
        EXPECT_EQ(std::string(text), c.id);

        uint64_t numeric = 0;
        // A query writes the size of its answer here, so the capacity is set again before the next
        // one.
        size = sizeof(numeric);
        ASSERT_EQ(event.GetDataInfo(c.packet.data(), c.packet.size(), EVENT_DATA_NUMID, &type, &numeric, &size),
                  GC_ERR_SUCCESS);
        EXPECT_EQ(type, INFO_DATATYPE_UINT64);
        EXPECT_EQ(numeric, c.numeric_id);

        // Larger than the longest value in the table (16 bytes), then cut to the size reported.
        Bytes value(64);
        size = value.size();
        ASSERT_EQ(event.GetDataInfo(c.packet.data(), c.packet.size(), EVENT_DATA_VALUE, &type, value.data(), &size),
                  GC_ERR_SUCCESS);
        EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
        value.resize(size);
        EXPECT_EQ(value, c.value);

        // The GenTL event data commands run from 0 to 2, so 3 is the first unknown one.
        EXPECT_EVENT_ERROR(event.GetDataInfo(c.packet.data(), c.packet.size(), 3, &type, text, &size),
                           GC_ERR_NOT_IMPLEMENTED, "GetEventDataInfo: unknown event data info command requested");
        EXPECT_EVENT_ERROR(event.GetDataInfo(nullptr, c.packet.size(), EVENT_DATA_ID, &type, text, &size),
                           GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: null event buffer passed");
        // Seven bytes are too short for every format.
        EXPECT_EVENT_ERROR(event.GetDataInfo(c.packet.data(), 7, EVENT_DATA_ID, &type, text, &size),
                           GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: invalid event buffer passed");
    }

    // Well-formed, and accepted when added to the queue, but a data query needs a packet with a
    // single event, because with two there is no one ID to report.
    const Bytes multi = GevPacket({GevItem(16, 0, 1), GevItem(16, 0, 2)});
    char text[16];
    size_t size = sizeof(text);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    EXPECT_EVENT_ERROR(events.gev->GetDataInfo(multi.data(), multi.size(), EVENT_DATA_ID, &type, text, &size),
                       GC_ERR_INVALID_PARAMETER, "GetEventDataInfo: invalid event buffer passed");
}

TEST(RemoteDevicePacketTest, ATooSmallBufferKeepsThePacket)
{
    Events events;
    const Bytes packet = VirtualPacket(9, 4);
    ASSERT_TRUE(events.virt->AddRemoteDeviceEvents(packet.data(), packet.size()));
    // The packet has 8 + 4 = 12 bytes, so the buffer is one byte short.
    Bytes buffer(packet.size() - 1);
    size_t size = buffer.size();
    EXPECT_EVENT_ERROR(events.virt->GetData(buffer.data(), &size, 0), GC_ERR_BUFFER_TOO_SMALL,
                       "EventGetData: the buffer is too small to hold the data.");
    // The refused call leaves the size as it was and does not report the size it would need.
    EXPECT_EQ(size, packet.size() - 1);
    EXPECT_EQ(DrainPackets(*events.virt), std::vector<Bytes>{packet});
}

TEST(RemoteDevicePacketTest, SizesOfEachFormat)
{
    Events events;
    struct Case
    {
        Format format;
        size_t max_event;
        size_t max_value;
    };
    // The largest value is the largest event less the bytes in front of the value. For virtual
    // packets that is 16 + 8 = 24 for the event and 20 for the value, since the value begins at
    // the event ID.
    const Case cases[] = {
        {GEV, gev_limit, gev_limit - 8},
        {U3V, u3v_limit, u3v_limit - 12},
        {VIRT, virt_data_size + 8, virt_data_size + 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(events.Of(c.format).GetEventType(), EVENT_REMOTE_DEVICE);
        EXPECT_EQ(events.Of(c.format).GetMaxEventSize(), c.max_event);
        EXPECT_EQ(events.Of(c.format).GetMaxValueSize(), c.max_value);
    }
    // Sizes can be asked for without registration. A limit of 4 lies below the 8-byte header, and
    // a plain unsigned subtraction would give a huge number instead of 0.
    EventUnderTest<GenTLRemoteDeviceEventGEV> tiny(false);
    tiny->SetMaxEventPacket(4);
    EXPECT_EQ(tiny->GetMaxValueSize(), 0u) << "no wrap below the header size";
}

TEST(RemoteDevicePacketTest, BuildEventPacketMakesVirtualPackets)
{
    const unsigned char data[4] = {1, 2, 3, 4};
    // VirtualPacket fills the data with a pattern, so the four real bytes are copied over it from
    // offset 8.
    Bytes expected = VirtualPacket(0x0042, 4);
    std::memcpy(expected.data() + 8, data, 4);
    EXPECT_EQ(GenTLVirtualRemoteDeviceEvent::BuildEventPacket(0x0042, data, 4), expected);
    // Null data is accepted as long as the length is 0.
    EXPECT_EQ(GenTLVirtualRemoteDeviceEvent::BuildEventPacket(0x1234, nullptr, 0), VirtualPacket(0x1234, 0));

    SetLogLevel(TLLOG_ERROR);
    TestSupport::StderrCapture capture;
    // Null data with a length of 4 is refused: the result is an empty vector and an error is
    // logged, so a caller has to test for an empty packet.
    EXPECT_TRUE(GenTLVirtualRemoteDeviceEvent::BuildEventPacket(1, nullptr, 4).empty());
    const std::string log = capture.Stop();
    SetLogLevel(0);
    EXPECT_NE(log.find("Rejected invalid virtual remote device event packet"), std::string::npos) << log;

    // The builder does not know the receiver's data size; the receiver checks it.
    Events events;
    // The temporary vector lives until the end of the full expression, so its data pointer stays
    // valid for the whole call.
    const Bytes too_big =
        GenTLVirtualRemoteDeviceEvent::BuildEventPacket(1, Bytes(virt_data_size + 1).data(), virt_data_size + 1);
    // One byte more than the largest data size, plus the 8-byte header: 17 + 8 = 25, against the
    // 24 that the receiver accepts.
    EXPECT_EQ(too_big.size(), virt_data_size + 9);
    EXPECT_FALSE(events.virt->AddRemoteDeviceEvents(too_big.data(), too_big.size()));
}

} // namespace
