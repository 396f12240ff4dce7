#ifndef GENTL_CORE_GENTL_NEW_BUFFER_EVENT_H
#define GENTL_CORE_GENTL_NEW_BUFFER_EVENT_H

// The output queue of a data stream: each entry names a filled buffer (handle and user
// pointer). It queues even while the consumer has not registered it, and it keeps the
// buffers' queued status in step with what the consumer has taken.

#include "GenTLEvent.h"
#include "GenTLOutputBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GenTLCore
{

using NewBufferEventData = GenTL::S_EVENT_NEW_BUFFER;

class GenTLNewBufferEvent : public GenTLEventImpl<NewBufferEventData>
{
public:
    static constexpr size_t max_event_size = sizeof(NewBufferEventData);
    static constexpr size_t max_value_size = sizeof(void*);

    GenTLNewBufferEvent();
    ~GenTLNewBufferEvent() override = default;

    bool AddNewBufferEvent(GenTL::BUFFER_HANDLE buffer, void* user_pointer);
    // `returned_bufs` comes in empty and receives, oldest first, the buffers of the entries
    // handed back. False leaves the queue unchanged.
    bool AddNewBufferEvent(GenTL::BUFFER_HANDLE buffer, void* user_pointer, EvtQModification mode,
                           std::vector<GenTL::BUFFER_HANDLE>& returned_bufs);

    // The delivered count restarts with every acquisition.
    void OnAcquisitionStart();
    uint64_t GetDeliveredBufferCount() const;
    size_t GetWaitingBufferCount() const;

    GC_ERROR GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                         GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const override;
    GenTL::EVENT_TYPE GetEventType() const override { return GenTL::EVENT_NEW_BUFFER; }
    size_t GetMaxEventSize() const override { return max_event_size; }
    size_t GetMaxValueSize() const override { return max_value_size; }

protected:
    GC_ERROR DoGetData(const NewBufferEventData& entry, void* buffer, size_t* size) override;
    void DoFlushQueueEntry(const NewBufferEventData& entry) override;
    // The queued entry keeps its own buffer and user pointer; its buffer takes over the
    // data of the auxiliary buffer the new entry names.
    void DeepOverwriteQueueEntry(NewBufferEventData& queued, const NewBufferEventData& new_entry) override;

private:
    // Entries handed back by the last add; only touched under the queue mutex.
    std::vector<NewBufferEventData> returned_scratch;
};

} // namespace GenTLCore

#endif
