// Event sources: which events each kind of module offers, and registration and
// unregistration as the service and the handle pool drive them, on fake modules.

#include "EventTestSupport.h"

#include "GenTLEventSrc.h"
#include "GenTLNewBufferEvent.h"
#include "GenTLRemoteDeviceEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;
using namespace EventTest;

namespace
{
// How each module kind of the system builds its events.
struct ModuleConfig
{
    // Serves as the module's ID through GetID and as the trace label that tells which table row
    // failed.
    const char* name;
    bool add_error_event;
    bool add_module_event;
    // The module's own minimum for module event data. When the producer also asks for a size, the
    // larger of the two wins.
    size_t module_data_size;
    bool custom_module_event; // the producer asks for one
    size_t custom_module_size;
    // Enough on its own to bring in an error event: a row with add_error_event false and this true
    // still ends up with one.
    bool custom_error_event;
    bool new_buffer_event;    // a data stream's output queue
    bool remote_device_event; // a device whose producer creates one
};

// These rows are filled by position, as are the literal rows in the size test below. A field
// inserted in the middle of ModuleConfig shifts the later values, so all rows have to change with
// it.
const ModuleConfig system_module{"System", true, true, 4, false, 0, false, false, false};
const ModuleConfig interface_module{"Interface", true, false, 0, true, 1024, false, false, false};
const ModuleConfig device_with_channel{"Device with an event channel", true, false, 0, false, 0, false, false, true};
const ModuleConfig device_without_channel{"Device without", true, false, 0, false, 0, false, false, false};
const ModuleConfig data_stream_module{"DataStream", true, false, 0, true, 4, false, true, false};
const ModuleConfig buffer_module{"Buffer", true, false, 0, false, 0, false, false, false};

// A module as far as its event source goes: its handle part gives the lock and the open
// state, as the module base does.
class FakeModule : public GenTLHandle, public GenTLEventSrc
{
public:
    // Calling PostConstruct from the constructor body reaches this class's own DoPostConstruct,
    // and config is already set by then. An override in a further derived class would not be
    // reached from here.
    explicit FakeModule(const ModuleConfig& config_) : config(config_) { PostConstruct(); }
    ~FakeModule() override
    {
        // Closing has to happen in this destructor: once the base destructors run, the DoClose
        // override below is gone and the children would stay open.
        if (IsOpen())
            Close();
    }

    std::string GetID() const override { return config.name; }

    GC_ERROR register_result = GC_ERR_SUCCESS;
    bool unregister_result = true;
    std::atomic<int> register_calls{0};
    std::atomic<int> unregister_calls{0};
    // Set once and never reset, so a single breach among thousands of racing rounds is still
    // visible at the end of the test.
    std::atomic<bool> registered_while_closed{false};

    // What the handle pool does when the module closes: the events under it close first.
    std::vector<SharedPointer<GenTLEvent>> children;

protected:
    // Puts the handle part and the event source under one lock, so open state and event
    // registration are guarded together. The GenTLHandle qualifier matters: without it this
    // function would call itself forever.
    SimpleLock& GetInstLock() const override { return GenTLHandle::GetInstLock(); }
    bool IsEventSrcOpen() const override { return IsOpen(); }

    // The preparation hook. An error returned here goes back to whoever asked for the event, and
    // no matching DoUnregisterEvent call is expected. The call is counted even when it ends in an
    // error.
    GC_ERROR DoRegisterEvent(EVENT_TYPE) override
    {
        ++register_calls;
        // Checked inside the hook itself, so a close that slips in after the source's own open
        // check but before the preparation would be noticed.
        if (!IsOpen())
            registered_while_closed = true;
        return register_result;
    }
    // Returning false turns the unregistration into GC_ERR_ERROR, but the event is still handed
    // out so that it can be closed.
    bool DoUnregisterEvent(EVENT_TYPE) override
    {
        ++unregister_calls;
        return unregister_result;
    }
    // The size is filled in either way; the return value alone says whether the producer asks for
    // a module event.
    bool GetCustomModuleEventConfig(size_t& data_size) override
    {
        data_size = config.custom_module_size;
        return config.custom_module_event;
    }
    bool GetCustomErrorEventConfig() override { return config.custom_error_event; }

    // Builds the whole set of events during construction, before the first Open. Events peculiar
    // to the module kind and the shared ones may only be added until FinalizeEventSrc, which
    // therefore comes last.
    void DoPostConstruct() override
    {
        if (config.new_buffer_event)
        {
            SharedPointer<GenTLNewBufferEvent> event = MakeSharedPointer<GenTLNewBufferEvent>();
            event->PostConstruct();
            AddSupportedEvent(event);
        }
        if (config.remote_device_event)
        {
            SharedPointer<GenTLVirtualRemoteDeviceEvent> event = MakeSharedPointer<GenTLVirtualRemoteDeviceEvent>(1024);
            event->PostConstruct();
            AddSupportedEvent(event);
        }
        // Called even when both flags are false, because the producer's wishes from the two
        // GetCustom functions can still add an event. It may run only once per source.
        AddSharedEvents(config.add_error_event, config.add_module_event, config.module_data_size);
        FinalizeEventSrc();
    }
    GC_ERROR DoClose() override
    {
        for (SharedPointer<GenTLEvent>& child : children)
        {
            // An event can be closed already, or be listed twice. Register, unregister and
            // register again leaves two entries for the same event: the first pass closes it and
            // the second skips it.
            if (child->IsOpen())
                child->Close();
        }
        // Drops the references, so a module that is opened again starts with no registrations left
        // from its earlier life.
        children.clear();
        return GC_ERR_SUCCESS;
    }

private:
    // A copy, so the module does not depend on how long the table row it was built from lives.
    const ModuleConfig config;
};

// The service's GCRegisterEvent and GCUnregisterEvent with the pool's part reduced to what
// concerns an event: one open handle per event, closed with its module.
GC_ERROR RegisterEvent(FakeModule& module, EVENT_TYPE type, SharedPointer<GenTLEvent>* registered = nullptr)
{
    SharedPointer<GenTLEvent> event;
    // On success the module's preparation hook has already run, so each later way out must either
    // open the event or undo that preparation.
    const GC_ERROR err = module.GetEventToRegister(type, event);
    if (err != GC_ERR_SUCCESS)
    {
        EXPECT_FALSE(event) << "a refused registration hands out nothing";
        return err;
    }
    EXPECT_TRUE(event);
    // An open event is a registered one. The hook has just run for this second attempt too, so
    // OnEventRegisterFailure has to balance it while the first registration stays untouched.
    if (event->IsOpen())
    {
        module.OnEventRegisterFailure(type);
        return RetErrMsg(GC_ERR_RESOURCE_IN_USE, "Open/Register: requested object is already in use");
    }
    EXPECT_EQ(event->Open(), GC_ERR_SUCCESS);
    // Lets the module's DoClose find the event, standing in for the parent link of the pool.
    module.children.push_back(event);
    if (registered != nullptr)
        *registered = event;
    return GC_ERR_SUCCESS;
}

GC_ERROR UnregisterEvent(FakeModule& module, EVENT_TYPE type)
{
    SharedPointer<GenTLEvent> event;
    // Runs the module's clean-up hook before anything is known about whether the event is
    // registered.
    const GC_ERROR err = module.GetEventToUnregister(type, event);
    // Success must come with an event, but an error may come with one too: a failed clean-up still
    // delivers the event for closing.
    EXPECT_TRUE(event || err != GC_ERR_SUCCESS);
    if (!event)
        return err;
    if (!event->IsOpen())
        return RetErrMsg(GC_ERR_NOT_INITIALIZED, "Close/Unregister: requested handle not found in the pool");
    const GC_ERROR close_err = event->Close();
    // A failed close takes precedence; otherwise the clean-up result is reported, although the
    // event is closed by now.
    return close_err != GC_ERR_SUCCESS ? close_err : err;
}

TEST(EventSourceTest, EachModuleKindOffersItsEventTypes)
{
    struct Case
    {
        const ModuleConfig& config;
        std::vector<EVENT_TYPE> supported;
    };
    const Case cases[] = {
        {system_module, {EVENT_ERROR, EVENT_MODULE}},
        {interface_module, {EVENT_ERROR, EVENT_MODULE}},
        {device_with_channel, {EVENT_ERROR, EVENT_REMOTE_DEVICE}},
        {device_without_channel, {EVENT_ERROR}},
        {data_stream_module, {EVENT_ERROR, EVENT_NEW_BUFFER, EVENT_MODULE}},
        {buffer_module, {EVENT_ERROR}},
    };
    // Holds types that no module here offers, and -1, so that refusal is checked as well as
    // support.
    const EVENT_TYPE every_type[] = {
        EVENT_ERROR,         EVENT_NEW_BUFFER, EVENT_FEATURE_INVALIDATE, EVENT_FEATURE_CHANGE,
        EVENT_REMOTE_DEVICE, EVENT_MODULE,     EVENT_CUSTOM_ID,          -1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.config.name);
        FakeModule module(c.config);
        ASSERT_EQ(module.Open(), GC_ERR_SUCCESS);
        for (EVENT_TYPE type : every_type)
        {
            SCOPED_TRACE(type);
            const bool supported = std::find(c.supported.begin(), c.supported.end(), type) != c.supported.end();
            EXPECT_EQ(module.SupportsEvent(type), supported);
            SharedPointer<GenTLEvent> event;
            if (!supported)
            {
                EXPECT_EVENT_ERROR(RegisterEvent(module, type), GC_ERR_NOT_IMPLEMENTED,
                                   "RegisterEvent: requested event type not implemented for given module.");
                EXPECT_EVENT_ERROR(UnregisterEvent(module, type), GC_ERR_NOT_IMPLEMENTED,
                                   "UnregisterEvent: requested event type not implemented for given module.");
                continue;
            }
            ASSERT_EQ(RegisterEvent(module, type, &event), GC_ERR_SUCCESS);
            EXPECT_EQ(event->GetEventType(), type);
            EXPECT_TRUE(event->IsOpen());
            EXPECT_EQ(UnregisterEvent(module, type), GC_ERR_SUCCESS);
            EXPECT_FALSE(event->IsOpen());
        }
        // For the data stream, eight types are tried and three are supported, so the count must be
        // 3: a refused type never reaches the hook.
        EXPECT_EQ(module.register_calls, static_cast<int>(c.supported.size())) << "the hook runs for supported types";
    }
}

// The modules stay closed throughout, since events exist from construction on. Interface brings 0
// and its producer asks 1024, giving 1024; System's own 4 against a request of 2 stays 4.
TEST(EventSourceTest, TheModuleEventCarriesTheLargerOfTheModulesAndTheProducersSize)
{
    struct Case
    {
        ModuleConfig config;
        bool has_error_event;
        bool has_module_event;
        size_t data_size;
    };
    const Case cases[] = {
        {system_module, true, true, 4},
        {interface_module, true, true, 1024},
        {data_stream_module, true, true, 4},
        {buffer_module, true, false, 0},
        {{"System, producer asks 1024", true, true, 4, true, 1024, false, false, false}, true, true, 1024},
        {{"System, producer asks 2", true, true, 4, true, 2, false, false, false}, true, true, 4},
        {{"producer asks for an error event", false, false, 0, false, 0, true, false, false}, true, false, 0},
        {{"no events at all", false, false, 0, false, 0, false, false, false}, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.config.name);
        FakeModule module(c.config);
        EXPECT_EQ(static_cast<bool>(module.GetErrorEvent()), c.has_error_event);
        EXPECT_EQ(module.SupportsEvent(EVENT_ERROR), c.has_error_event);
        // Stops the test on a mismatch, because the size check below dereferences the event.
        ASSERT_EQ(static_cast<bool>(module.GetModuleEvent()), c.has_module_event);
        if (c.has_module_event)
        {
            EXPECT_EQ(module.GetModuleEvent()->GetDataSize(), c.data_size);
        }
    }
}

TEST(EventSourceTest, TheSystemModuleEventReportsEightBytesOfValue)
{
    FakeModule module(system_module);
    ASSERT_EQ(module.Open(), GC_ERR_SUCCESS);
    SharedPointer<GenTLEvent> event;
    ASSERT_EQ(RegisterEvent(module, EVENT_MODULE, &event), GC_ERR_SUCCESS);
    size_t value = 0;
    size_t size = sizeof(value);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(event->GetEventInfo(EVENT_INFO_DATA_SIZE_MAX, &type, &value, &size), GC_ERR_SUCCESS);
    // The reported maximum is not the 4 that GetDataSize gives for the same module; the two
    // figures must not be mixed up.
    EXPECT_EQ(value, 8u);
}

TEST(EventSourceTest, RegisteringTwiceIsRefusedAndUndoesTheModulesPreparation)
{
    FakeModule module(device_with_channel);
    ASSERT_EQ(module.Open(), GC_ERR_SUCCESS);
    SharedPointer<GenTLEvent> first;
    ASSERT_EQ(RegisterEvent(module, EVENT_REMOTE_DEVICE, &first), GC_ERR_SUCCESS);
    EXPECT_EVENT_ERROR(RegisterEvent(module, EVENT_REMOTE_DEVICE), GC_ERR_RESOURCE_IN_USE,
                       "Open/Register: requested object is already in use");
    EXPECT_EQ(module.register_calls, 2);
    // Two preparations and one undo leave a balance of one, which belongs to the registration
    // still in force.
    EXPECT_EQ(module.unregister_calls, 1);
    EXPECT_TRUE(first->IsOpen()) << "the first registration keeps working";
}

TEST(EventSourceTest, AModuleThatRefusesPreparationGetsNoCleanUp)
{
    FakeModule module(device_without_channel);
    ASSERT_EQ(module.Open(), GC_ERR_SUCCESS);
    // RetErrMsg records the text as this thread's last error right here, and the hook later
    // returns only the code. The check below thus also shows that the source does not replace the
    // module's message with its own.
    module.register_result =
        RetErrMsg(GC_ERR_NOT_AVAILABLE, "RegisterEvent: the message channel not available on this device.");
    EXPECT_EVENT_ERROR(RegisterEvent(module, EVENT_ERROR), GC_ERR_NOT_AVAILABLE,
                       "RegisterEvent: the message channel not available on this device.");
    EXPECT_EQ(module.unregister_calls, 0);
    EXPECT_FALSE(module.GetErrorEvent()->IsOpen());
}

TEST(EventSourceTest, AFailedCleanUpStillUnregisters)
{
    FakeModule module(buffer_module);
    ASSERT_EQ(module.Open(), GC_ERR_SUCCESS);
    ASSERT_EQ(RegisterEvent(module, EVENT_ERROR), GC_ERR_SUCCESS);
    module.unregister_result = false;
    EXPECT_EVENT_ERROR(UnregisterEvent(module, EVENT_ERROR), GC_ERR_ERROR,
                       "UnregisterEvent: the event type specific cleanup failed.");
    // An event left open would count as registered and make the next registration fail with
    // GC_ERR_RESOURCE_IN_USE.
    EXPECT_FALSE(module.GetErrorEvent()->IsOpen());
}

TEST(EventSourceTest, UnregisteringAnUnregisteredEventRunsTheHookThenThePoolRefuses)
{
    FakeModule module(buffer_module);
    ASSERT_EQ(module.Open(), GC_ERR_SUCCESS);
    EXPECT_EVENT_ERROR(UnregisterEvent(module, EVENT_ERROR), GC_ERR_NOT_INITIALIZED,
                       "Close/Unregister: requested handle not found in the pool");
    // A module's clean-up hook therefore has to cope with a call that no registration came before.
    EXPECT_EQ(module.unregister_calls, 1);
}

TEST(EventSourceTest, AClosedModuleHandsOutNoEvent)
{
    FakeModule module(system_module);
    EXPECT_EVENT_ERROR(RegisterEvent(module, EVENT_MODULE), GC_ERR_INVALID_HANDLE,
                       "RegisterEvent: the module of the event source is not open.");
    EXPECT_EQ(module.register_calls, 0) << "nothing to undo";

    ASSERT_EQ(module.Open(), GC_ERR_SUCCESS);
    // Keeps its own reference, so the event can still be examined after the module's close has
    // cleared its children.
    SharedPointer<GenTLEvent> event;
    ASSERT_EQ(RegisterEvent(module, EVENT_MODULE, &event), GC_ERR_SUCCESS);
    ASSERT_EQ(module.Close(), GC_ERR_SUCCESS);
    EXPECT_FALSE(event->IsOpen()) << "the module's close closed its events";
    EXPECT_EVENT_ERROR(RegisterEvent(module, EVENT_MODULE), GC_ERR_INVALID_HANDLE,
                       "RegisterEvent: the module of the event source is not open.");
}

// A registration racing the close of its module on another thread: the module's preparation
// never runs on a closed module, and whatever the order, the call ends with an answer.
TEST(EventSourceTest, RegistrationRacingTheModulesCloseAnswersAnError)
{
    Watchdog watchdog(std::chrono::seconds(60));
    FakeModule module(data_stream_module);
    std::mutex pool_lock; // the library lock: held by every open and close of a handle
    std::atomic<bool> stop{false};
    // Starts from a closed module and toggles it 2000 times, so even rounds open it, odd rounds
    // close it, and it ends closed.
    std::thread opener([&] {
        for (int i = 0; i < 2000; ++i)
        {
            {
                std::lock_guard<std::mutex> guard(pool_lock);
                if (module.IsOpen())
                    module.Close();
                else
                    module.Open();
            }
            // Rounds divisible by eight are even and have just opened the module, so each pause
            // leaves it open with pool_lock free, which gives the registering thread its chance.
            if (i % 8 == 0)
                std::this_thread::sleep_for(50us);
        }
        stop = true;
    });
    int refused = 0;
    int registered = 0;
    while (!stop)
    {
        SharedPointer<GenTLEvent> event;
        // Called without pool_lock on purpose, so that it can overlap a close. Success only says
        // that the module was open at that moment, hence the second look under the lock.
        const GC_ERROR err = module.GetEventToRegister(EVENT_NEW_BUFFER, event);
        if (err == GC_ERR_SUCCESS)
        {
            std::lock_guard<std::mutex> guard(pool_lock);
            // The pool enters the event only while its parent is still there.
            if (module.IsOpen() && !event->IsOpen())
            {
                event->Open();
                module.children.push_back(event);
                ++registered;
            }
            else
            {
                // Either the module has closed since, or the event is still open from an earlier
                // round. In both cases the preparation already ran and has to be undone.
                module.OnEventRegisterFailure(EVENT_NEW_BUFFER);
            }
        }
        else
        {
            // A closed module is the only acceptable reason for a refusal here, since the data
            // stream offers this event type.
            ASSERT_EQ(err, GC_ERR_INVALID_HANDLE);
            ++refused;
        }
    }
    opener.join();
    EXPECT_FALSE(module.registered_while_closed);
    // Attempts undone at the pool step are in neither count.
    EXPECT_GT(refused + registered, 0);
}

TEST(EventSourceTest, FiringReachesOnlyTheModulesOwnRegisteredEvents)
{
    FakeModule buffer(buffer_module);
    EXPECT_FALSE(buffer.FireModuleEvent(1, nullptr, 0)) << "a buffer has no module event";
    EXPECT_FALSE(buffer.FireErrorEvent("not registered")) << "an unregistered error event drops it";

    FakeModule system(system_module);
    ASSERT_EQ(system.Open(), GC_ERR_SUCCESS);
    ASSERT_EQ(RegisterEvent(system, EVENT_ERROR), GC_ERR_SUCCESS);
    ASSERT_EQ(RegisterEvent(system, EVENT_MODULE), GC_ERR_SUCCESS);
    EXPECT_TRUE(system.FireErrorEvent("This is a test event"));
    const uint32_t value = 0xCAFE;
    EXPECT_TRUE(system.FireModuleEvent(0x11111101, &value, sizeof(value)));
    // The refusal has to come from the size alone, before any copying, as value holds only 4
    // bytes.
    EXPECT_FALSE(system.FireModuleEvent(0x11111101, &value, 5)) << "more than the System's 4 data bytes";

    char text[64];
    size_t size = sizeof(text);
    ASSERT_EQ(system.GetErrorEvent()->GetData(text, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(text), "This is a test event");
    // Two module events were fired and the oversized one was refused, so one entry is queued.
    EXPECT_EQ(system.GetModuleEvent()->GetQueueSize(), 1u);

    FakeModule other(system_module);
    EXPECT_NE(other.GetErrorEvent().get(), system.GetErrorEvent().get()) << "no event belongs to two modules";
}

// ---- Programming errors ----

class BareSource : public GenTLEventSrc
{
public:
    SimpleLock& GetInstLock() const override { return lock; }
    bool IsEventSrcOpen() const override { return true; }
    // Mutable because GetInstLock is const yet returns a lock the caller can take.
    mutable SimpleLock lock;
};

void AddNull()
{
    BareSource source;
    source.AddSupportedEvent(SharedPointer<GenTLEvent>());
}

void AddTwiceOfOneType()
{
    BareSource source;
    // Already adds an error event, so the one added below is the second of its type.
    source.AddSharedEvents(true, false, 0);
    SharedPointer<GenTLErrorEvent> event = MakeSharedPointer<GenTLErrorEvent>();
    event->PostConstruct();
    source.AddSupportedEvent(event);
}

void AddAfterFinalizing()
{
    BareSource source;
    source.FinalizeEventSrc();
    source.AddSharedEvents(true, false, 0);
}

void AddSharedEventsTwice()
{
    BareSource source;
    // Both flags are false, so no event is added; what is refused is the repeated call itself, not
    // a duplicate type.
    source.AddSharedEvents(false, false, 0);
    source.AddSharedEvents(false, false, 0);
}

void FinalizeTwice()
{
    BareSource source;
    source.FinalizeEventSrc();
    source.FinalizeEventSrc();
}

void RegisterBeforeFinalizing()
{
    BareSource source;
    SharedPointer<GenTLEvent> event;
    source.GetEventToRegister(EVENT_ERROR, event);
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others, so these start before
// the racing test creates threads.
TEST(EventSourceDeathTest, BuildingMisuseIsAProgrammingError)
{
    // The second argument is a pattern searched for in the error output. Several patterns quote
    // the asserted expression, so renaming finalized or shared_events_added in the source means
    // changing them here too.
    EXPECT_DEATH(AddNull(), "event");
    EXPECT_DEATH(AddTwiceOfOneType(), "A second event of one type in one module");
    EXPECT_DEATH(AddAfterFinalizing(), "!finalized");
    EXPECT_DEATH(AddSharedEventsTwice(), "!shared_events_added");
    EXPECT_DEATH(FinalizeTwice(), "!finalized");
    EXPECT_DEATH(RegisterBeforeFinalizing(), "finalized");
}

} // namespace
