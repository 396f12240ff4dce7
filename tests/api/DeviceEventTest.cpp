// Events of the Interface and the Device from the consumer's side: the error event both
// offer, the Interface's module event when its producer asks for one, and the Device's
// remote-device event with the producer's event engine behind it.

#include "DeviceTestSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using namespace DeviceTest;

// Registers events on the Interface and the Device and follows them through delivery,
// unregistering and close. Packets are produced by writing a value to a test register of the
// Device, which makes the scripted engine deliver it, and are read back by their numeric ID. The
// script's counters show when the engine starts and stops: a successful registration of the
// remote-device event starts it, and unregistering or closing the Device stops it. Several knobs
// are set before the module they affect is created or opened.
class DeviceEventTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ListsDevices({"cam1"});
    }

    // A failed registration is reported without ending the test, and the caller gets whatever
    // handle was left, so callers that care compare the result.
    EVENT_HANDLE Register(EVENTSRC_HANDLE source, EVENT_TYPE type)
    {
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.GCRegisterEvent(source, type, &event), GC_ERR_SUCCESS) << type << " " << GetLastError(api).text;
        return event;
    }

    // Makes the test Device's engine deliver one event with `value` as ID and data.
    GC_ERROR Fire(DEV_HANDLE device, uint32_t value)
    {
        // The write's own result tells whether the packet was queued: GC_ERR_NO_DATA while no
        // event is registered, success afterwards.
        return WriteU32(device, TestProducer::Script::fire_remote_device_event, value);
    }

    // The ID of the oldest event waiting, or -1 when none arrives.
    int64_t TakeEventID(EVENT_HANDLE event)
    {
        std::vector<unsigned char> data(256);
        size_t size = data.size();
        // The timeout of 0 means no waiting, so a packet has to be queued before this call. An
        // empty queue and an unregistered event both end as -1, which no 32-bit ID fired here can
        // equal.
        if (api.EventGetData(event, data.data(), &size, 0) != GC_ERR_SUCCESS)
            return -1;
        uint64_t id = 0;
        size_t id_size = sizeof id;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // The size passed on is the one EventGetData stored, the length of this packet, not the
        // 256 bytes of the buffer.
        EXPECT_EQ(api.EventGetDataInfo(event, data.data(), size, EVENT_DATA_NUMID, &type, &id, &id_size),
                  GC_ERR_SUCCESS);
        return static_cast<int64_t>(id);
    }
};

TEST_F(DeviceEventTest, TheInterfaceAndTheDeviceOfferTheirErrorEvents)
{
    const DEV_HANDLE device = OpenDevice("cam1");
    for (const EVENTSRC_HANDLE source : {static_cast<EVENTSRC_HANDLE>(itf), static_cast<EVENTSRC_HANDLE>(device)})
    {
        const EVENT_HANDLE event = Register(source, EVENT_ERROR);
        EXPECT_NE(event, nullptr);
        EVENT_HANDLE second = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.GCRegisterEvent(source, EVENT_ERROR, &second), GC_ERR_RESOURCE_IN_USE);
        EXPECT_EQ(api.GCUnregisterEvent(source, EVENT_ERROR), GC_ERR_SUCCESS);
        EXPECT_EQ(api.GCUnregisterEvent(source, EVENT_ERROR), GC_ERR_NOT_INITIALIZED) << "no longer registered";
        // Registering again after unregistering yields the same handle value as the first time.
        EXPECT_EQ(Register(source, EVENT_ERROR), event);
    }
    for (const EVENT_TYPE unsupported : {EVENT_NEW_BUFFER, EVENT_FEATURE_INVALIDATE, EVENT_MODULE})
    {
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.GCRegisterEvent(device, unsupported, &event), GC_ERR_NOT_IMPLEMENTED) << unsupported;
        EXPECT_EQ(GetLastError(api).text, "RegisterEvent: requested event type not implemented for given module.");
    }
}

TEST_F(DeviceEventTest, AnInterfaceWhoseProducerAsksForAModuleEventOffersIt)
{
    // The order matters: the fixture's Interface already exists, so only eth1, listed after this
    // line, is created with the new size.
    script.interface_module_event_size = 1024;
    Lists({"eth0", "eth1"});
    const IF_HANDLE other = OpenInterface(InterfaceID("eth1")); // created after the knob was set
    const EVENT_HANDLE event = Register(other, EVENT_MODULE);
    size_t max_size = 0;
    size_t size = sizeof max_size;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(api.EventGetInfo(event, EVENT_INFO_DATA_SIZE_MAX, &type, &max_size, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(max_size, 1028u) << "1024 data bytes behind the 4-byte event ID";
    EXPECT_EQ(api.GCUnregisterEvent(other, EVENT_MODULE), GC_ERR_SUCCESS);

    EVENT_HANDLE none = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.GCRegisterEvent(itf, EVENT_MODULE, &none), GC_ERR_NOT_IMPLEMENTED)
        << "eth0 was created before the producer asked";
}

TEST_F(DeviceEventTest, TheRemoteDeviceEventStartsTheEngineOnceAndDeliversItsPackets)
{
    const DEV_HANDLE device = OpenDevice("cam1");
    // This packet must not turn up later either: the first ID taken below is 0x0202, not 0x0101.
    EXPECT_EQ(Fire(device, 0x0101), GC_ERR_NO_DATA) << "nothing is queued before registration";
    const EVENT_HANDLE event = Register(device, EVENT_REMOTE_DEVICE);
    EXPECT_EQ(script.start_event_engine_calls, 1);

    EVENT_HANDLE second = GENTL_INVALID_HANDLE;
    // The refusal must happen without touching the engine, or the first registration would lose
    // its packets; both counters are checked for that.
    EXPECT_EQ(api.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, &second), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(GetLastError(api).text, "Open/Register: requested object is already in use");
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(script.start_event_engine_calls, 1);
    EXPECT_EQ(script.stop_event_engine_calls, 0) << "the refused second registration leaves the engine running";

    ASSERT_EQ(Fire(device, 0x0202), GC_ERR_SUCCESS);
    ASSERT_EQ(Fire(device, 0x0303), GC_ERR_SUCCESS);
    // Two packets were fired and the older comes out first. 0x0303 is left in the queue on
    // purpose, so that unregistering has something to discard.
    EXPECT_EQ(TakeEventID(event), 0x0202);
    ASSERT_EQ(api.GCUnregisterEvent(device, EVENT_REMOTE_DEVICE), GC_ERR_SUCCESS);
    EXPECT_EQ(script.stop_event_engine_calls, 1);
    EXPECT_EQ(TakeEventID(event), -1) << "unregistered";
    EXPECT_EQ(api.GCUnregisterEvent(device, EVENT_REMOTE_DEVICE), GC_ERR_NOT_INITIALIZED)
        << "as for an event that is not registered";
    // The failed second unregistering does not stop the engine again, so the count stays at 1.
    EXPECT_EQ(script.stop_event_engine_calls, 1);

    EXPECT_EQ(Register(device, EVENT_REMOTE_DEVICE), event) << "registered again, without the old packets";
    // 0x0303 would appear here if unregistering had kept the queue.
    EXPECT_EQ(TakeEventID(event), -1);
    ASSERT_EQ(Fire(device, 0x0404), GC_ERR_SUCCESS);
    EXPECT_EQ(TakeEventID(event), 0x0404);
}

TEST_F(DeviceEventTest, TheRemoteDeviceEventNeedsAMessageChannelAndAStartingEngine)
{
    // The message channel is looked up at registration, not at open: the same open device is
    // refused now and gets further once the knob is switched back below.
    script.has_event_interface = false;
    const DEV_HANDLE device = OpenDevice("cam1");
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, &event), GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(GetLastError(api).text, "RegisterEvent: the message channel not available on this device.");

    script.has_event_interface = true;
    script.start_event_engine_error = GC_ERR_IO;
    EXPECT_EQ(api.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, &event), GC_ERR_IO);
    EXPECT_EQ(GetLastError(api).text, "StartEventEngine: the test engine failed to start");
    EXPECT_EQ(event, nullptr);
    // The retry succeeds only if the failed start left the event unregistered; otherwise it would
    // answer GC_ERR_RESOURCE_IN_USE.
    script.start_event_engine_error = GC_ERR_SUCCESS;
    EXPECT_NE(Register(device, EVENT_REMOTE_DEVICE), nullptr) << "nothing stuck from the failed start";
}

TEST_F(DeviceEventTest, ADeviceWithoutRemoteDeviceEventDoesNotOfferIt)
{
    script.create_remote_event = false;
    // A new ID makes sure the device is created after the knob was switched off.
    ListsDevices({"cam2"});
    const DEV_HANDLE device = OpenDevice("cam2");
    EVENT_HANDLE event = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.GCRegisterEvent(device, EVENT_REMOTE_DEVICE, &event), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(script.start_event_engine_calls, 0);
}

TEST_F(DeviceEventTest, DevCloseStopsTheEngineAndAPacketItDeliversMeanwhileIsDropped)
{
    const DEV_HANDLE device = OpenDevice("cam1");
    const EVENT_HANDLE event = Register(device, EVENT_REMOTE_DEVICE);
    // This packet stays unread, so the close has to deal with one queued packet as well as the
    // late one from the stopping engine.
    ASSERT_EQ(Fire(device, 0x0505), GC_ERR_SUCCESS);
    // The engine's last delivery lands after the close unregistered the event.
    script.deliver_while_stopping = true;
    ASSERT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
    EXPECT_EQ(script.stop_event_engine_calls, 1);
    size_t size = 0;
    // After the close the event handle itself is invalid, which is stricter than an empty queue.
    EXPECT_EQ(api.EventGetData(event, nullptr, &size, 0), GC_ERR_INVALID_HANDLE);

    script.deliver_while_stopping = false;
    const DEV_HANDLE reopened = OpenDevice("cam1");
    const EVENT_HANDLE again = Register(reopened, EVENT_REMOTE_DEVICE);
    // Neither 0x0505 nor the packet delivered during the stop may reach the new registration.
    EXPECT_EQ(TakeEventID(again), -1) << "nothing survives the close";
    // One start for the registration before the close and one for the registration after it.
    EXPECT_EQ(script.start_event_engine_calls, 2);
}

} // namespace
