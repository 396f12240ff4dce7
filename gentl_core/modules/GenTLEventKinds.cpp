/*
 * Turns error texts, module packets and feature names into queue entries, copies them out as flat
 * bytes and later reads those bytes back. Each add method checks its input against the limits that
 * the reading side enforces, then passes an entry to the shared queue, which calls DoGetData under
 * its mutex when a consumer fetches it. GetDataInfo uses no queue state: it works on the buffer
 * and size the caller passes in, so it checks lengths and terminators before it reads a field.
 */
#include "GenTLEventKinds.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace GenTLCore
{
namespace
{
// The error event's entries carry no code of their own: every one reports GC_ERR_ERROR.
constexpr int32_t error_event_id = GenTL::GC_ERR_ERROR;

// The length of the NUL-terminated text at `text`, searching at most `limit` bytes;
// false when no NUL lies within them.
bool BoundedTextLength(const char* text, size_t limit, size_t& length)
{
    // The search is bounded because the bytes come from the caller and may lack a terminator. A
    // limit of 0 finds nothing and gives false.
    const void* nul = std::memchr(text, '\0', limit);
    if (nul == nullptr)
        return false;
    length = static_cast<size_t>(static_cast<const char*>(nul) - text);
    return true;
}

// Delivered texts are read back up to their first NUL, so an inner one would cut a name short or
// shift where the value begins.
bool HasInnerNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

uint32_t ReadHostWord(const void* bytes)
{
    // Copied rather than read through a cast pointer, since the caller's buffer need not be
    // aligned for a 32-bit word.
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

GC_ERROR DeliverBytes(const void* data, size_t length, void* buffer, size_t* size)
{
    // On this failure neither the buffer nor *size changes, and GetData removes an entry only
    // after success, so the same event can be fetched again with a larger buffer.
    if (*size < length)
        return RetEventBufferTooSmall();
    std::memcpy(buffer, data, length);
    *size = length;
    return GenTL::GC_ERR_SUCCESS;
}
} // namespace

// Fills from the right and stops once the value is used up: 0x1A with 8 digits gives "0000001a".
// Digits that do not fit are dropped from the high end, so 0x123 with 2 digits gives "23".
std::string EventIDHexString(uint64_t value, int digits)
{
    static const char hex_digits[] = "0123456789abcdef";
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0 && value != 0; --i)
    {
        text[static_cast<size_t>(i)] = hex_digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

// ---- Error event ----

GenTLErrorEvent::GenTLErrorEvent() : GenTLEventImpl<ErrorEventData>(false) {}

bool GenTLErrorEvent::AddErrorEvent(const std::string& text)
{
    // 1023 characters plus the NUL fill the 1024 bytes exactly; 1024 characters are refused.
    if (text.size() >= max_event_size)
        return false;
    // Copying the text into the entry allocates before AddEventData is entered, outside the
    // handlers the queue has for its own allocations.
    try
    {
        return AddEventData(ErrorEventData{text});
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

GC_ERROR GenTLErrorEvent::DoGetData(const ErrorEventData& entry, void* buffer, size_t* size)
{
    // The extra byte is the terminator, which GetDataInfo needs to find the end of the text.
    return DeliverBytes(entry.err_msg.c_str(), entry.err_msg.size() + 1, buffer, size);
}

GC_ERROR GenTLErrorEvent::GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                                      GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const
{
    if (event_buffer == nullptr)
        return RetNullEventBuffer();
    if (event_size == 0)
        return RetInvalidEventBuffer();
    switch (cmd)
    {
    // Answered without looking at the buffer's contents, as the ID is the same for every error
    // event.
    case GenTL::EVENT_DATA_ID: return ReportInt32Info(type, out, out_size, error_event_id);
    case GenTL::EVENT_DATA_VALUE:
        return AnswerOrOutOfMemory([&]() -> GC_ERROR {
            const char* text = static_cast<const char*>(event_buffer);
            size_t length = 0;
            // The buffer may be larger than the text; bytes after the first NUL are ignored.
            if (event_size > max_event_size || !BoundedTextLength(text, event_size, length))
                return RetCorruptedEventBuffer();
            return ReportStringInfo(type, out, out_size, std::string(text, length));
        });
    case GenTL::EVENT_DATA_NUMID:
        // Widened with its sign first, so a negative code keeps its 64-bit two's complement
        // pattern: -1 would be reported as 0xFFFFFFFFFFFFFFFF.
        return ReportUint64Info(type, out, out_size, static_cast<uint64_t>(static_cast<int64_t>(error_event_id)));
    default: return RetUnknownEventDataInfoCmd();
    }
}

// ---- Module event ----

void BuildVirtualEventPacket(uint32_t event_id, const void* data, size_t size, std::vector<unsigned char>& packet)
{
    GENTL_ASSERT(data != nullptr || size == 0);
    // Three data bytes make an 11-byte packet: magic at 0, event ID at 4, data from 8.
    packet.resize(VIRT_EVT_HEADER_SIZE + size);
    const uint32_t magic = VIRT_EVT_MAGIC;
    std::memcpy(packet.data(), &magic, sizeof(magic));
    std::memcpy(packet.data() + VIRT_EVT_DATA_OFFSET, &event_id, sizeof(event_id));
    if (size != 0)
        std::memcpy(packet.data() + VIRT_EVT_HEADER_SIZE, data, size);
}

GenTLModuleEvent::GenTLModuleEvent(size_t data_size_) : GenTLEventImpl<ModuleEventData>(false), data_size(data_size_) {}

size_t GenTLModuleEvent::GetMaxEventSize() const
{
    // Saturates instead of wrapping. A wrapped sum would be a tiny maximum that GetDataInfo
    // compares against, and GetMaxValueSize could underflow when it subtracts from it.
    if (data_size > std::numeric_limits<size_t>::max() - VIRT_EVT_HEADER_SIZE)
        return std::numeric_limits<size_t>::max();
    return data_size + VIRT_EVT_HEADER_SIZE;
}

bool GenTLModuleEvent::AddModuleEvent(uint32_t event_id, const void* data, size_t size)
{
    // An event without data is valid and may pass null; its packet is the 8-byte header alone.
    if (size > data_size || (data == nullptr && size != 0))
    {
        TLLOG("Event", TLLOG_ERROR) << "Rejected invalid module event packet" << std::endl;
        return false;
    }
    // The packet is built before the queue is touched, so running out of memory here leaves the
    // queue as it was.
    try
    {
        ModuleEventData packet;
        BuildVirtualEventPacket(event_id, data, size, packet);
        return AddEventData(packet);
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

GC_ERROR GenTLModuleEvent::DoGetData(const ModuleEventData& entry, void* buffer, size_t* size)
{
    // The packet is delivered whole, header included, because GetDataInfo recognises it by its
    // magic.
    return DeliverBytes(entry.data(), entry.size(), buffer, size);
}

GC_ERROR GenTLModuleEvent::GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                                       GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const
{
    if (event_buffer == nullptr)
        return RetNullEventBuffer();
    // The order matters: the size tests run before the magic is read, so a buffer shorter than the
    // header is never read past its end. This also makes the ID read below safe to do without
    // another check.
    if (event_size > GetMaxEventSize() || event_size < VIRT_EVT_HEADER_SIZE ||
        ReadHostWord(event_buffer) != VIRT_EVT_MAGIC)
        return RetInvalidEventBuffer();
    const unsigned char* bytes = static_cast<const unsigned char*>(event_buffer);
    const uint32_t event_id = ReadHostWord(bytes + VIRT_EVT_DATA_OFFSET);
    switch (cmd)
    {
    case GenTL::EVENT_DATA_ID:
        // Always eight digits: event ID 26 reads "0000001a" here and 26 as the numeric ID.
        return AnswerOrOutOfMemory(
            [&]() -> GC_ERROR { return ReportStringInfo(type, out, out_size, EventIDHexString(event_id, 8)); });
    case GenTL::EVENT_DATA_VALUE:
        // The value keeps the event ID word in front of the data, so an 11-byte packet reports 7
        // bytes: 4 of ID and 3 of data.
        return ReportBufferInfo(type, out, out_size, bytes + VIRT_EVT_DATA_OFFSET, event_size - VIRT_EVT_DATA_OFFSET);
    case GenTL::EVENT_DATA_NUMID: return ReportUint64Info(type, out, out_size, event_id);
    default: return RetUnknownEventDataInfoCmd();
    }
}

// ---- Feature-invalidate event ----

GenTLFeatureInvalidateEvent::GenTLFeatureInvalidateEvent() : GenTLEventImpl<FeatureInvalidateEventData>(false) {}

bool GenTLFeatureInvalidateEvent::AddFeatureInvalidateEvent(const std::string& name)
{
    // The longest accepted name has 63 characters, which with its NUL reaches the 64-byte maximum.
    if (name.size() >= max_feature_name_len || HasInnerNul(name))
        return false;
    try
    {
        return AddEventData(FeatureInvalidateEventData{name});
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

GC_ERROR GenTLFeatureInvalidateEvent::DoGetData(const FeatureInvalidateEventData& entry, void* buffer, size_t* size)
{
    return DeliverBytes(entry.ftr_name.c_str(), entry.ftr_name.size() + 1, buffer, size);
}

GC_ERROR GenTLFeatureInvalidateEvent::GetDataInfo(const void* event_buffer, size_t event_size,
                                                  GenTL::EVENT_DATA_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* out,
                                                  size_t* out_size) const
{
    if (event_buffer == nullptr)
        return RetNullEventBuffer();
    if (event_size == 0)
        return RetInvalidEventBuffer();
    switch (cmd)
    {
    case GenTL::EVENT_DATA_ID:
        // The delivered bytes are the name itself, so the name is the event's ID. Building the
        // string may allocate, hence the wrapper.
        return AnswerOrOutOfMemory([&]() -> GC_ERROR {
            const char* name = static_cast<const char*>(event_buffer);
            size_t length = 0;
            if (event_size > max_feature_name_len || !BoundedTextLength(name, event_size, length))
                return RetCorruptedEventBuffer();
            return ReportStringInfo(type, out, out_size, std::string(name, length));
        });
    case GenTL::EVENT_DATA_VALUE:
        return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                         "GetEventDataInfo: feature invalidate event carries no value, just the ID");
    case GenTL::EVENT_DATA_NUMID:
        return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                         "GetEventDataInfo: feature invalidate event ID has no numeric representation");
    default: return RetUnknownEventDataInfoCmd();
    }
}

// ---- Feature-change event ----

GenTLFeatureChangeEvent::GenTLFeatureChangeEvent() : GenTLEventImpl<FeatureChangeEventData>(false) {}

bool GenTLFeatureChangeEvent::AddFeatureChangeEvent(const std::string& name, const std::string& value)
{
    // Both limits leave room for a NUL, so name and value together never exceed the 128 bytes
    // announced as the maximum event size.
    if (name.size() >= max_feature_name_len || value.size() >= max_feature_value_len || HasInnerNul(name) ||
        HasInnerNul(value))
        return false;
    try
    {
        return AddEventData(FeatureChangeEventData{name, value});
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

GC_ERROR GenTLFeatureChangeEvent::DoGetData(const FeatureChangeEventData& entry, void* buffer, size_t* size)
{
    // Name and value lie back to back, each with its NUL: "Gain" and "5" take 5 + 2 = 7 bytes.
    const size_t name_part = entry.ftr_name.size() + 1;
    const size_t needed = name_part + entry.value.size() + 1;
    // Checked for both parts before the first copy, so a short buffer never receives a name
    // without its value.
    if (*size < needed)
        return RetEventBufferTooSmall();
    char* out = static_cast<char*>(buffer);
    std::memcpy(out, entry.ftr_name.c_str(), name_part);
    std::memcpy(out + name_part, entry.value.c_str(), entry.value.size() + 1);
    *size = needed;
    return GenTL::GC_ERR_SUCCESS;
}

GC_ERROR GenTLFeatureChangeEvent::GetDataInfo(const void* event_buffer, size_t event_size,
                                              GenTL::EVENT_DATA_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* out,
                                              size_t* out_size) const
{
    if (event_buffer == nullptr)
        return RetNullEventBuffer();
    if (event_size == 0)
        return RetInvalidEventBuffer();
    // Both texts are located before the command is looked at, so a malformed buffer is refused
    // even for a query that would need neither of them.
    if (event_size > max_event_size)
        return RetCorruptedEventBuffer();
    const char* name = static_cast<const char*>(event_buffer);
    size_t name_length = 0;
    // The smaller bound keeps the search inside the buffer and also refuses a name longer than the
    // add method accepts.
    if (!BoundedTextLength(name, std::min(max_feature_name_len, event_size), name_length))
        return RetCorruptedEventBuffer();
    const size_t value_start = name_length + 1; // at most event_size: the NUL lies inside it
    const char* value = name + value_start;
    size_t value_length = 0;
    // If the name's NUL is the buffer's last byte, nothing remains to search and the event counts
    // as corrupted. An empty value still needs its own NUL.
    if (!BoundedTextLength(value, std::min(max_feature_value_len, event_size - value_start), value_length))
        return RetCorruptedEventBuffer();
    switch (cmd)
    {
    case GenTL::EVENT_DATA_ID:
        return AnswerOrOutOfMemory(
            [&]() -> GC_ERROR { return ReportStringInfo(type, out, out_size, std::string(name, name_length)); });
    case GenTL::EVENT_DATA_VALUE:
        return AnswerOrOutOfMemory(
            [&]() -> GC_ERROR { return ReportStringInfo(type, out, out_size, std::string(value, value_length)); });
    case GenTL::EVENT_DATA_NUMID:
        return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE,
                         "GetEventDataInfo: feature change event ID has no numeric representation");
    default: return RetUnknownEventDataInfoCmd();
    }
}

} // namespace GenTLCore
