#include "GenTLNewBufferEvent.h"

#include <cstring>

namespace GenTLCore
{
namespace
{
void Unqueue(GenTL::BUFFER_HANDLE handle)
{
    if (GenTLOutputBuffer* buffer = OutputBufferFromHandle(handle))
        buffer->SetQueuedStatus(false);
}
} // namespace

GenTLOutputBuffer* OutputBufferFromHandle(GenTL::BUFFER_HANDLE handle)
{
    if (handle == nullptr)
        return nullptr;
    // A buffer handle is the address of the buffer module's GenTLHandle part.
    return dynamic_cast<GenTLOutputBuffer*>(static_cast<GenTLHandle*>(HandleToRawPointer(handle)));
}

GenTLNewBufferEvent::GenTLNewBufferEvent() : GenTLEventImpl<NewBufferEventData>(true) {}

bool GenTLNewBufferEvent::AddNewBufferEvent(GenTL::BUFFER_HANDLE buffer, void* user_pointer)
{
    return AddEventData(NewBufferEventData{buffer, user_pointer});
}

bool GenTLNewBufferEvent::AddNewBufferEvent(GenTL::BUFFER_HANDLE buffer, void* user_pointer, EvtQModification mode,
                                            std::vector<GenTL::BUFFER_HANDLE>& returned_bufs)
{
    GENTL_ASSERT(returned_bufs.empty());
    try
    {
        ScopeLock<ConditionVariable> guard(QueueMutex());
        // Room for every buffer that can be handed back, before the queue changes: buffers
        // removed from the queue but not reported would never return to the engine.
        if (mode == EVTQ_OVERWRITE_OLDEST_KEEP_ONE || mode == EVTQ_REPLACE_ALL)
            returned_bufs.reserve(QueueSizeLocked());
        // A member guarded by the queue mutex: its capacity stays, so the frame path does
        // not allocate.
        returned_scratch.clear();
        if (!AddEventDataLocked(NewBufferEventData{buffer, user_pointer}, mode, returned_scratch))
            return false;
        for (const NewBufferEventData& entry : returned_scratch)
            returned_bufs.push_back(entry.BufferHandle);
        returned_scratch.clear();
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

void GenTLNewBufferEvent::OnAcquisitionStart()
{
    ScopeLock<ConditionVariable> guard(QueueMutex());
    ResetDeliveredLocked();
}

uint64_t GenTLNewBufferEvent::GetDeliveredBufferCount() const
{
    return GetNumDelivered();
}

size_t GenTLNewBufferEvent::GetWaitingBufferCount() const
{
    return GetQueueSize();
}

GC_ERROR GenTLNewBufferEvent::DoGetData(const NewBufferEventData& entry, void* buffer, size_t* size)
{
    if (*size < sizeof(entry))
        return RetEventBufferTooSmall();
    std::memcpy(buffer, &entry, sizeof(entry));
    *size = sizeof(entry);
    Unqueue(entry.BufferHandle);
    return GenTL::GC_ERR_SUCCESS;
}

void GenTLNewBufferEvent::DoFlushQueueEntry(const NewBufferEventData& entry)
{
    Unqueue(entry.BufferHandle);
}

void GenTLNewBufferEvent::DeepOverwriteQueueEntry(NewBufferEventData& queued, const NewBufferEventData& new_entry)
{
    GenTLOutputBuffer* target = OutputBufferFromHandle(queued.BufferHandle);
    GenTLOutputBuffer* aux = OutputBufferFromHandle(new_entry.BufferHandle);
    GENTL_ASSERT_MSG(target != nullptr && aux != nullptr, "Output queue entries name buffer modules");
    target->CopyFromAuxBuffer(aux);
}

GC_ERROR GenTLNewBufferEvent::GetDataInfo(const void* event_buffer, size_t event_size, GenTL::EVENT_DATA_INFO_CMD cmd,
                                          GenTL::INFO_DATATYPE* type, void* out, size_t* out_size) const
{
    if (event_buffer == nullptr)
        return RetNullEventBuffer();
    if (event_size < sizeof(NewBufferEventData))
        return RetInvalidEventBuffer();
    NewBufferEventData entry{};
    std::memcpy(&entry, event_buffer, sizeof(entry));
    switch (cmd)
    {
    case GenTL::EVENT_DATA_ID: return ReportPtrInfo(type, out, out_size, entry.BufferHandle);
    case GenTL::EVENT_DATA_VALUE: return ReportPtrInfo(type, out, out_size, entry.pUserPointer);
    case GenTL::EVENT_DATA_NUMID:
        return ReportUint64Info(type, out, out_size, reinterpret_cast<uintptr_t>(entry.BufferHandle));
    default: return RetUnknownEventDataInfoCmd();
    }
}

} // namespace GenTLCore
