#include "GenTLEventSrc.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"

#include <algorithm>

namespace GenTLCore
{

void GenTLEventSrc::AddSupportedEvent(const SharedPointer<GenTLEvent>& event)
{
    GENTL_ASSERT(!finalized);
    GENTL_ASSERT(event);
    const bool added = supported_events.emplace(event->GetEventType(), event).second;
    GENTL_ASSERT_MSG(added, "A second event of one type in one module");
}

void GenTLEventSrc::AddSharedEvents(bool add_error_event, bool add_module_event, size_t module_data_size)
{
    GENTL_ASSERT(!finalized);
    GENTL_ASSERT(!shared_events_added);
    shared_events_added = true;

    if (GetCustomErrorEventConfig() || add_error_event)
    {
        SharedPointer<GenTLErrorEvent> error_event = MakeSharedPointer<GenTLErrorEvent>();
        error_event->PostConstruct();
        AddSupportedEvent(error_event);
        err_evt = error_event;
    }

    size_t custom_size = 0;
    const bool custom_module_event = GetCustomModuleEventConfig(custom_size);
    if (add_module_event || custom_module_event)
    {
        const size_t data_size = add_module_event ? std::max(module_data_size, custom_size) : custom_size;
        SharedPointer<GenTLModuleEvent> module_event = MakeSharedPointer<GenTLModuleEvent>(data_size);
        module_event->PostConstruct();
        AddSupportedEvent(module_event);
        mod_evt = module_event;
    }
}

void GenTLEventSrc::FinalizeEventSrc()
{
    GENTL_ASSERT(!finalized);
    finalized = true;
}

SharedPointer<GenTLEvent> GenTLEventSrc::FindEvent(GenTL::EVENT_TYPE type) const
{
    const auto found = supported_events.find(type);
    return found != supported_events.end() ? found->second : SharedPointer<GenTLEvent>();
}

bool GenTLEventSrc::SupportsEvent(GenTL::EVENT_TYPE type) const
{
    return supported_events.count(type) != 0;
}

GC_ERROR GenTLEventSrc::GetEventToRegister(GenTL::EVENT_TYPE type, SharedPointer<GenTLEvent>& event)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(finalized);
    GENTL_ASSERT(!event);
    SharedPointer<GenTLEvent> candidate = FindEvent(type);
    if (!candidate)
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "RegisterEvent: requested event type not implemented for given module.");
    // The service resolved the module before this call; another thread may have closed it
    // since. Its events were closed with it and must not be registered under it again.
    if (!IsEventSrcOpen())
        return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE, "RegisterEvent: the module of the event source is not open.");
    const GC_ERROR err = DoRegisterEvent(type);
    if (err != GenTL::GC_ERR_SUCCESS)
        return RetRethrow(err);
    event = candidate;
    return RetOK();
}

GC_ERROR GenTLEventSrc::GetEventToUnregister(GenTL::EVENT_TYPE type, SharedPointer<GenTLEvent>& event)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    GENTL_ASSERT(!event);
    SharedPointer<GenTLEvent> candidate = FindEvent(type);
    if (!candidate)
        return RetErrMsg(GenTL::GC_ERR_NOT_IMPLEMENTED,
                         "UnregisterEvent: requested event type not implemented for given module.");
    event = candidate;
    if (!DoUnregisterEvent(type))
        return RetErrMsg(GenTL::GC_ERR_ERROR, "UnregisterEvent: the event type specific cleanup failed.");
    return RetOK();
}

void GenTLEventSrc::OnEventRegisterFailure(GenTL::EVENT_TYPE type)
{
    ScopeLock<SimpleLock> guard(GetInstLock());
    DoUnregisterEvent(type);
}

bool GenTLEventSrc::FireErrorEvent(const std::string& text)
{
    return err_evt ? err_evt->AddErrorEvent(text) : false;
}

bool GenTLEventSrc::FireModuleEvent(uint32_t event_id, const void* data, size_t size)
{
    return mod_evt ? mod_evt->AddModuleEvent(event_id, data, size) : false;
}

GC_ERROR GenTLEventSrc::DoRegisterEvent(GenTL::EVENT_TYPE type)
{
    MARK_UNUSED(type);
    return GenTL::GC_ERR_SUCCESS;
}

bool GenTLEventSrc::DoUnregisterEvent(GenTL::EVENT_TYPE type)
{
    MARK_UNUSED(type);
    return true;
}

bool GenTLEventSrc::GetCustomModuleEventConfig(size_t& data_size)
{
    data_size = 0;
    return false;
}

bool GenTLEventSrc::GetCustomErrorEventConfig()
{
    return false;
}

} // namespace GenTLCore
