#ifndef GENTL_CORE_GENTL_REMOTE_DEVICE_EVENT_H
#define GENTL_CORE_GENTL_REMOTE_DEVICE_EVENT_H

// Event messages of the camera itself (EVENT_REMOTE_DEVICE). The packets come from the
// device, so every one is verified before it is queued, packets that hold several events
// are split into one queue entry per event, and the consumer's data queries verify the
// bytes they are given again. Formats: GigE Vision GVCP event packets, USB3 Vision event
// packets, and the framework's own virtual packets for producers that make device events
// themselves.

#include "GenTLEvent.h"
#include "GenTLEventKinds.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace GenTLCore
{

// GigE Vision GVCP command header and event items (big-endian fields).
constexpr uint8_t GEV_GVCP_MAGIC = 0x42;
constexpr uint8_t GEV_GVCP_EXTID_FLAG = 0x10;
constexpr uint16_t GEV_EVENT_CMDID = 0x00C0;
constexpr uint16_t GEV_EVENTDATA_CMDID = 0x00C2;

// USB3 Vision event packets (little-endian fields).
constexpr uint32_t U3V_EVENT_PREFIX = 0x45563355;
constexpr uint16_t U3V_EVENT_CMDID = 0x0C00;

using RemoteDeviceEventData = std::vector<unsigned char>;

class GenTLRemoteDeviceEvent : public GenTLEventImpl<RemoteDeviceEventData>
{
public:
    // Where the value bytes lie inside a single-event packet; offset + size never exceeds it.
    struct EventDataValue
    {
        size_t offset;
        size_t size;
    };

    ~GenTLRemoteDeviceEvent() override = default;

    // One packet as received; a packet with several events becomes several entries (those
    // before the first bad one stay queued). False when rejected or memory ran out.
    bool AddRemoteDeviceEvents(const void* packet, size_t size);
    bool AddSingleRemoteDeviceEvent(const void* packet, size_t size);

    GC_ERROR GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                         GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const override;
    GenTL::EVENT_TYPE GetEventType() const override { return GenTL::EVENT_REMOTE_DEVICE; }

    // Format hooks. They read only the packet and constant limits, never past `size`.
    // With `single` the packet must also hold exactly one event.
    virtual bool VerifyEventPacket(const void* packet, size_t size, bool single) const = 0;
    // False when the packet holds one event; else true after appending one complete
    // single-event packet per event to the empty `single_events`.
    virtual bool SplitMultiEventPacket(const void* packet, size_t size,
                                       std::vector<std::vector<unsigned char>>& single_events) const = 0;
    // Only for packets that pass VerifyEventPacket(packet, size, true).
    virtual uint16_t ParseEventID(const void* packet, size_t size) const = 0;
    virtual EventDataValue ParseEventValue(const void* packet, size_t size) const = 0;

protected:
    GenTLRemoteDeviceEvent();

    GC_ERROR DoGetData(const RemoteDeviceEventData& entry, void* buffer, size_t* size) override;
};

class GenTLRemoteDeviceEventGEV : public GenTLRemoteDeviceEvent
{
public:
    static constexpr size_t event_data_offset = 8;

    GenTLRemoteDeviceEventGEV() = default;
    ~GenTLRemoteDeviceEventGEV() override = default;

    // Until it is set every packet is rejected.
    void SetMaxEventPacket(size_t size);

    size_t GetMaxEventSize() const override;
    size_t GetMaxValueSize() const override;

    bool VerifyEventPacket(const void* packet, size_t size, bool single) const override;
    bool SplitMultiEventPacket(const void* packet, size_t size,
                               std::vector<std::vector<unsigned char>>& single_events) const override;
    uint16_t ParseEventID(const void* packet, size_t size) const override;
    EventDataValue ParseEventValue(const void* packet, size_t size) const override;

private:
    std::atomic<size_t> max_event_packet{0};
};

class GenTLRemoteDeviceEventU3V : public GenTLRemoteDeviceEvent
{
public:
    static constexpr size_t event_data_offset = 12;

    GenTLRemoteDeviceEventU3V() = default;
    ~GenTLRemoteDeviceEventU3V() override = default;

    // Until it is set every packet is rejected.
    void SetMaxEventTransfer(size_t size);

    size_t GetMaxEventSize() const override;
    size_t GetMaxValueSize() const override;

    bool VerifyEventPacket(const void* packet, size_t size, bool single) const override;
    bool SplitMultiEventPacket(const void* packet, size_t size,
                               std::vector<std::vector<unsigned char>>& single_events) const override;
    uint16_t ParseEventID(const void* packet, size_t size) const override;
    EventDataValue ParseEventValue(const void* packet, size_t size) const override;

private:
    std::atomic<size_t> max_event_transfer{0};
};

// The module event's packet with a 16-bit event ID, in host byte order.
class GenTLVirtualRemoteDeviceEvent : public GenTLRemoteDeviceEvent
{
public:
    // `data_size`: the most data bytes one event carries.
    explicit GenTLVirtualRemoteDeviceEvent(size_t data_size);
    ~GenTLVirtualRemoteDeviceEvent() override = default;

    // For a producer's event engine. Empty (and logged) for null data with a size, or when
    // memory ran out; the receiving event checks the size.
    static std::vector<unsigned char> BuildEventPacket(uint16_t event_id, const void* data, size_t size);

    size_t GetMaxEventSize() const override;
    size_t GetMaxValueSize() const override { return GetMaxEventSize() - VIRT_EVT_DATA_OFFSET; }

    bool VerifyEventPacket(const void* packet, size_t size, bool single) const override;
    bool SplitMultiEventPacket(const void* packet, size_t size,
                               std::vector<std::vector<unsigned char>>& single_events) const override;
    uint16_t ParseEventID(const void* packet, size_t size) const override;
    EventDataValue ParseEventValue(const void* packet, size_t size) const override;

private:
    const size_t data_size;
};

} // namespace GenTLCore

#endif
