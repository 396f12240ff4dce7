#ifndef GENTL_CORE_GENTL_EVENT_SRC_H
#define GENTL_CORE_GENTL_EVENT_SRC_H

// The event half of every module: the event kinds it supports, keyed by type, and its own
// error and module events. GCRegisterEvent and GCUnregisterEvent find the event here and
// give the module a chance to prepare and clean up; the module fires its error and module
// events through it.

#include "GenTLEvent.h"
#include "GenTLEventKinds.h"
#include "SmartPointers.h"
#include "SyncObjects.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace GenTLCore
{

class GenTLEventSrc
{
public:
    GenTLEventSrc() = default;
    virtual ~GenTLEventSrc() = default;
    GenTLEventSrc(const GenTLEventSrc&) = delete;
    GenTLEventSrc& operator=(const GenTLEventSrc&) = delete;

    // Building, in the module's post-construction, before the module is reachable.
    void AddSupportedEvent(const SharedPointer<GenTLEvent>& event);
    void AddSharedEvents(bool add_error_event, bool add_module_event, size_t module_data_size);
    void FinalizeEventSrc();

    // Registration, for the service. `event` comes in empty and is set only on success.
    // A module that is not open (closed while the call raced its close) hands out nothing.
    GC_ERROR GetEventToRegister(GenTL::EVENT_TYPE type, SharedPointer<GenTLEvent>& event);
    // Hands the event out whenever the type is supported, even when the module's clean-up
    // fails: the caller closes its handle in every such case.
    GC_ERROR GetEventToUnregister(GenTL::EVENT_TYPE type, SharedPointer<GenTLEvent>& event);
    // The handle pool refused an event that GetEventToRegister handed out.
    void OnEventRegisterFailure(GenTL::EVENT_TYPE type);

    // Firing, by the module; false when the module has no such event or the event did
    // not take the entry. No lock of the module is needed.
    bool FireErrorEvent(const std::string& text);
    bool FireModuleEvent(uint32_t event_id, const void* data, size_t size);

    bool SupportsEvent(GenTL::EVENT_TYPE type) const;
    const SharedPointer<GenTLErrorEvent>& GetErrorEvent() const { return err_evt; }
    const SharedPointer<GenTLModuleEvent>& GetModuleEvent() const { return mod_evt; }

protected:
    // Module preparation before an event of this type is handed out; it may be asked for
    // a type whose event is already registered.
    virtual GC_ERROR DoRegisterEvent(GenTL::EVENT_TYPE type);
    // Module clean-up at unregistration or after a refused registration.
    virtual bool DoUnregisterEvent(GenTL::EVENT_TYPE type);
    // The module's instance lock (the one of its GenTLHandle part).
    virtual SimpleLock& GetInstLock() const = 0;
    // The producer asks for a module event and names its data size.
    virtual bool GetCustomModuleEventConfig(size_t& data_size);
    // The producer asks for an error event.
    virtual bool GetCustomErrorEventConfig();
    // Whether the module's handle is open; asked under the instance lock, which the
    // module's close holds too.
    virtual bool IsEventSrcOpen() const = 0;

private:
    SharedPointer<GenTLEvent> FindEvent(GenTL::EVENT_TYPE type) const;

    std::map<GenTL::EVENT_TYPE, SharedPointer<GenTLEvent>> supported_events;
    SharedPointer<GenTLErrorEvent> err_evt;
    SharedPointer<GenTLModuleEvent> mod_evt;
    bool finalized = false;
    bool shared_events_added = false;
};

} // namespace GenTLCore

#endif
