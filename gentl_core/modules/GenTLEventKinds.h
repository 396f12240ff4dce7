#ifndef GENTL_CORE_GENTL_EVENT_KINDS_H
#define GENTL_CORE_GENTL_EVENT_KINDS_H

// The event kinds whose entries the modules make themselves: error texts, module event
// packets and feature names. Each fixes the bytes EventGetData delivers and answers
// EventGetDataInfo on such bytes. The new-buffer event and the remote-device events have
// files of their own.

#include "GenTLEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{

// ---- Error event ----

struct ErrorEventData_
{
    std::string err_msg;
};
using ErrorEventData = ErrorEventData_;

class GenTLErrorEvent : public GenTLEventImpl<ErrorEventData>
{
public:
    // Texts are delivered with their NUL, so the longest that fits is one byte shorter.
    static constexpr size_t max_event_size = 1024;
    static constexpr size_t max_value_size = 1024;

    GenTLErrorEvent();
    ~GenTLErrorEvent() override = default;

    // False for a text of max_event_size characters or more: a consumer that sizes its
    // buffer from EVENT_SIZE_MAX could never take it.
    bool AddErrorEvent(const std::string& text);

    GC_ERROR GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                         GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const override;
    GenTL::EVENT_TYPE GetEventType() const override { return GenTL::EVENT_ERROR; }
    size_t GetMaxEventSize() const override { return max_event_size; }
    size_t GetMaxValueSize() const override { return max_value_size; }

protected:
    GC_ERROR DoGetData(const ErrorEventData& entry, void* buffer, size_t* size) override;
};

// ---- Module event and the packet it shares with virtual remote-device events ----

// Packet: magic (4 bytes), event ID (4 bytes), data; host byte order.
constexpr uint32_t VIRT_EVT_MAGIC = 0x717A6D6F;
// The value of a packet starts with the event ID word.
constexpr size_t VIRT_EVT_DATA_OFFSET = 4;
constexpr size_t VIRT_EVT_HEADER_SIZE = 8;

using ModuleEventData = std::vector<unsigned char>;

// Replaces `packet` by magic, event ID and the `size` bytes of `data`. Throws on
// allocation failure; `data` may be null only with `size` 0.
void BuildVirtualEventPacket(uint32_t event_id, const void* data, size_t size, std::vector<unsigned char>& packet);

class GenTLModuleEvent : public GenTLEventImpl<ModuleEventData>
{
public:
    // `data_size`: the most data bytes one event carries.
    explicit GenTLModuleEvent(size_t data_size);
    ~GenTLModuleEvent() override = default;

    // False (and logged) for more than the data size or a null `data` with a size.
    bool AddModuleEvent(uint32_t event_id, const void* data, size_t size);
    size_t GetDataSize() const { return data_size; }

    GC_ERROR GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                         GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const override;
    GenTL::EVENT_TYPE GetEventType() const override { return GenTL::EVENT_MODULE; }
    size_t GetMaxEventSize() const override;
    size_t GetMaxValueSize() const override { return GetMaxEventSize() - VIRT_EVT_DATA_OFFSET; }

protected:
    GC_ERROR DoGetData(const ModuleEventData& entry, void* buffer, size_t* size) override;

private:
    const size_t data_size;
};

// ---- Feature events (no module of this system creates them) ----

constexpr size_t max_feature_name_len = 64;
constexpr size_t max_feature_value_len = 64;

struct FeatureInvalidateEventData_
{
    std::string ftr_name;
};
using FeatureInvalidateEventData = FeatureInvalidateEventData_;

struct FeatureChangeEventData_
{
    std::string ftr_name;
    std::string value;
};
using FeatureChangeEventData = FeatureChangeEventData_;

class GenTLFeatureInvalidateEvent : public GenTLEventImpl<FeatureInvalidateEventData>
{
public:
    static constexpr size_t max_event_size = max_feature_name_len;
    static constexpr size_t max_value_size = 0;

    GenTLFeatureInvalidateEvent();
    ~GenTLFeatureInvalidateEvent() override = default;

    // False for a name the delivery cannot carry: 64 characters or more, or an inner NUL.
    bool AddFeatureInvalidateEvent(const std::string& name);

    GC_ERROR GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                         GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const override;
    GenTL::EVENT_TYPE GetEventType() const override { return GenTL::EVENT_FEATURE_INVALIDATE; }
    size_t GetMaxEventSize() const override { return max_event_size; }
    size_t GetMaxValueSize() const override { return max_value_size; }

protected:
    GC_ERROR DoGetData(const FeatureInvalidateEventData& entry, void* buffer, size_t* size) override;
};

class GenTLFeatureChangeEvent : public GenTLEventImpl<FeatureChangeEventData>
{
public:
    static constexpr size_t max_event_size = max_feature_name_len + max_feature_value_len;
    static constexpr size_t max_value_size = max_feature_value_len;

    GenTLFeatureChangeEvent();
    ~GenTLFeatureChangeEvent() override = default;

    // False when name or value has 64 characters or more or an inner NUL: the consumer's
    // data query could not find them again in the delivered bytes.
    bool AddFeatureChangeEvent(const std::string& name, const std::string& value);

    GC_ERROR GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                         GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const override;
    GenTL::EVENT_TYPE GetEventType() const override { return GenTL::EVENT_FEATURE_CHANGE; }
    size_t GetMaxEventSize() const override { return max_event_size; }
    size_t GetMaxValueSize() const override { return max_value_size; }

protected:
    GC_ERROR DoGetData(const FeatureChangeEventData& entry, void* buffer, size_t* size) override;
};

// Lower-case hexadecimal with leading zeros, as the event-ID answers give it.
std::string EventIDHexString(uint64_t value, int digits);

} // namespace GenTLCore

#endif
