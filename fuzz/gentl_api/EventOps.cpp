// Event registration on every module and the event calls. Arguments as in LibraryOps.cpp.
// Waits are short (PickTimeout): nothing else would ever end an infinite one, as the
// fuzzer runs no thread that could kill the event.

#include "Ops.h"

#include <algorithm>
#include <cstring>

namespace GenTLApiFuzz
{
namespace
{
constexpr int32_t LAST_EVENT_INFO = EVENT_INFO_DATA_SIZE_MAX;
constexpr int32_t LAST_EVENT_DATA_INFO = EVENT_DATA_NUMID;

EVENT_TYPE PickEventType(FuzzInput& in)
{
    static const EVENT_TYPE odd[4] = {EVENT_CUSTOM_ID, EVENT_CUSTOM_ID + 1, -1, INT32_MAX};
    const uint8_t choice = in.Byte();
    return choice < 0xF0 ? choice % (EVENT_MODULE + 2) : odd[(choice & 0x0F) % 4];
}

// A new-buffer event names a buffer the consumer announced, with the private pointer it
// announced it with.
void TakeNewBuffer(Consumer& c, const uint8_t* data, size_t size)
{
    if (size < sizeof(EVENT_NEW_BUFFER_DATA))
        return;
    EVENT_NEW_BUFFER_DATA entry;
    std::memcpy(&entry, data, sizeof entry);
    const Consumer::Announcement* announcement = c.FindAnnouncement(entry.BufferHandle);
    if (announcement != nullptr && announcement->user != entry.pUserPointer)
        c.Breach("a new-buffer event carried a private pointer other than the one its buffer was announced with");
    c.AddHandle(entry.BufferHandle, KIND_BUFFER);
}

// module, event type, out
void OpGCRegisterEvent(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KINDS_MODULE);
    const EVENT_TYPE type = PickEventType(in);
    const bool null_out = NullOutput(in);
    EVENT_HANDLE event = nullptr;
    const GC_ERROR rc = c.api.GCRegisterEvent(h.value, type, null_out ? nullptr : &event);
    if (rc == GC_ERR_SUCCESS)
    {
        c.AddHandle(event, KIND_EVENT);
        c.SetEventType(event, type);
    }
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_out, "a null output pointer");
    c.Result("GCRegisterEvent", rc, invalid, c.H(h.value), type, c.H(event));
}

// module, event type
void OpGCUnregisterEvent(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KINDS_MODULE);
    const EVENT_TYPE type = PickEventType(in);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    c.Result("GCUnregisterEvent", c.api.GCUnregisterEvent(h.value, type), invalid, c.H(h.value), type);
}

// event, buffer (its byte: the size's index, and null buffer or size pointer), time-out
void OpEventGetData(Consumer& c, FuzzInput& in)
{
    // The new-buffer entry's size first, then the sizes around it and around the larger
    // entries of the other kinds.
    static const size_t sizes[16] = {
        sizeof(EVENT_NEW_BUFFER_DATA), 0, 1, 4, 8, 15, 17, 24, 32, 64, 72, 128, 256, 1024, 4096, SIZE_MAX};
    const Handle h = c.PickHandle(in, KIND_EVENT);
    const uint8_t shape = in.Byte();
    const uint64_t timeout = PickTimeout(in);
    const size_t capacity = sizes[shape & 0x0F];
    const bool null_buffer = capacity == SIZE_MAX || (shape & 0x30) == 0x30;
    const bool null_size = (shape & 0xC0) == 0xC0;
    uint8_t* const buffer = null_buffer ? nullptr : static_cast<uint8_t*>(c.Scratch(capacity));
    size_t size = capacity;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    // A null buffer with no size is a request to drop the oldest entry.
    invalid.Add(null_size && buffer != nullptr, "a null size pointer");
    const GC_ERROR rc = c.api.EventGetData(h.value, buffer, null_size ? nullptr : &size, timeout);
    if (rc == GC_ERR_SUCCESS && buffer != nullptr && !null_size)
    {
        if (size > capacity)
            c.Breach("EventGetData reported more bytes than its buffer holds");
        c.last_event_data.assign(buffer, buffer + size);
        if (c.EventTypeOf(h.value) == EVENT_NEW_BUFFER)
            TakeNewBuffer(c, buffer, size);
    }
    c.Result("EventGetData", rc, invalid, c.H(h.value), capacity, size, timeout);
}

// event, input (its mode byte, then for mode 1 a text, for mode 3 a size), command, info
void OpEventGetDataInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_EVENT);
    const uint8_t mode = in.Byte() % 6;
    const void* data = nullptr;
    size_t data_size = 0;
    const std::vector<uint8_t>& last = c.last_event_data;
    auto copy = [&](const uint8_t* bytes, size_t size, size_t extra) {
        uint8_t* const copied = static_cast<uint8_t*>(c.Scratch(size + extra));
        std::copy(bytes, bytes + size, copied);
        data = copied;
        data_size = size + extra;
    };
    switch (mode)
    {
    case 0: copy(last.data(), last.size(), 0); break; // what the event handed out
    case 1:
    {
        const std::string text = in.Text();
        copy(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
        break;
    }
    case 2: break;                                                           // null, no size
    case 3: data_size = PickAnySize(in); break;                              // null with a size
    case 4: copy(last.data(), last.empty() ? 0 : last.size() - 1, 0); break; // cut short
    case 5: copy(last.data(), last.size(), 1); break;                        // one byte more (the memory pattern)
    }
    const EVENT_DATA_INFO_CMD cmd = PickCommand(in, LAST_EVENT_DATA_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(data == nullptr, "a null event data pointer");
    const InfoResult r = InfoQuery(c, in, "EventGetDataInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.EventGetDataInfo(h.value, data, data_size, cmd, t, b, s);
    });
    c.Result("EventGetDataInfo", r.rc, invalid, c.H(h.value), data_size, cmd);
}

// event, command, info
void OpEventGetInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_EVENT);
    const EVENT_INFO_CMD cmd = PickCommand(in, LAST_EVENT_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "EventGetInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.EventGetInfo(h.value, cmd, t, b, s);
    });
    c.Result("EventGetInfo", r.rc, invalid, c.H(h.value), cmd);
}

// event
void OpEventFlush(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_EVENT);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    c.Result("EventFlush", c.api.EventFlush(h.value), invalid, c.H(h.value));
}

// event
void OpEventKill(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_EVENT);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    c.Result("EventKill", c.api.EventKill(h.value), invalid, c.H(h.value));
}

const Op ops[] = {
    {"GCRegisterEvent", OpGCRegisterEvent},
    {"GCUnregisterEvent", OpGCUnregisterEvent},
    {"EventGetData", OpEventGetData},
    {"EventGetDataInfo", OpEventGetDataInfo},
    {"EventGetInfo", OpEventGetInfo},
    {"EventFlush", OpEventFlush},
    {"EventKill", OpEventKill},
};
} // namespace

OpList EventOps()
{
    return ListOf(ops);
}

} // namespace GenTLApiFuzz
