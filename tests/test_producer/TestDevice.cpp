/*
 * Plays a camera whose answers come from the process-wide script, read anew at each call, so a
 * test can change them between calls. Connect makes a shared flag, CreateDataStreams hands it to
 * the streams, and Disconnect turns it false; streams created before a Connect succeeds would get
 * no flag. An event starts as a register write or as a stop of the engine, and DeliverTestEvent
 * passes it on within that same call.
 */
#include "TestDevice.h"

#include "ErrorHandling.h"
#include "TestDataStream.h"
#include "TestProducerScript.h"
#include "TestRemoteDevice.h"

#include <functional>
#include <string>

namespace TestProducer
{
namespace
{
constexpr unsigned int FIRE_EVENT_REGISTER_ID = 10000;
// DeliverTestEvent sends four data bytes, well within this limit.
constexpr size_t MAX_EVENT_DATA = 64;

} // namespace

TestDevice::TestDevice(const GenTLCore::SharedPointer<TestDeviceTag>& tag_) : GenTLLocalDevice(tag_), tag(tag_)
{
    ++GetScript().devices_alive;
}

TestDevice::~TestDevice()
{
    --GetScript().devices_alive;
}

GenTLCore::SharedPointer<GenTLCore::GenTLRemoteDeviceEvent> TestDevice::CreateRemoteDeviceEvent()
{
    if (!GetScript().create_remote_event)
        return GenTLCore::SharedPointer<GenTLCore::GenTLRemoteDeviceEvent>();
    return GenTLCore::MakeSharedPointer<GenTLCore::GenTLVirtualRemoteDeviceEvent>(MAX_EVENT_DATA);
}

GenTLCore::SharedPointer<GenTLCore::GenTLRemoteDevice> TestDevice::CreateRemoteDevice()
{
    if (GetScript().create_remote_returns_empty)
        return GenTLCore::SharedPointer<GenTLCore::GenTLRemoteDevice>();
    return GenTLCore::MakeSharedPointer<TestRemoteDevice>(tag);
}

std::vector<GenTLCore::SharedPointer<GenTLCore::GenTLDataStream>> TestDevice::CreateDataStreams()
{
    std::vector<GenTLCore::SharedPointer<GenTLCore::GenTLDataStream>> streams;
    if (GetScript().create_streams_returns_empty)
        return streams;
    // Indexes start at 0, so a count of 2 gives streams 0 and 1, and a count of 0 or less gives
    // none.
    for (int i = 0; i < GetScript().streams_per_device; ++i)
    {
        streams.push_back(GenTLCore::MakeSharedPointer<TestDataStream>(
            GenTLCore::MakeSharedPointer<TestStreamTag>(tag->GetUniqueString(), i), connection));
    }
    return streams;
}

GenTL::GC_ERROR TestDevice::Connect(GenTL::DEVICE_ACCESS_FLAGS flags)
{
    Script& script = GetScript();
    // ConnectHook returns a copy and has released the script's lock by the time the hook runs, so
    // a hook that blocks does not stop a test from changing devices or hooks.
    if (const std::function<void()> hook = script.ConnectHook())
        hook();
    // Counted and recorded ahead of the checks, so refused attempts show up too.
    ++script.connect_calls;
    script.last_connect_flags = flags;
    if (flags != GenTL::DEVICE_ACCESS_READONLY && flags != GenTL::DEVICE_ACCESS_CONTROL &&
        flags != GenTL::DEVICE_ACCESS_EXCLUSIVE)
        return GenTLCore::RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "Connect: unsupported device access flags");
    if (const int32_t error = script.connect_error; error != GenTL::GC_ERR_SUCCESS)
        return GenTLCore::RetErrMsg(error, "Connect: the test device refused the connection");
    // Each connection gets its own flag, so that a stream can tell its own connection
    // from a later one.
    connection = std::make_shared<std::atomic<bool>>(true);
    return GenTL::GC_ERR_SUCCESS;
}

void TestDevice::Disconnect(GenTLCore::DeviceTag* disconnected)
{
    // Null when no Connect has succeeded since the last Disconnect. The flag must turn false
    // before the reset, which only drops this Device's reference: streams still holding theirs
    // would otherwise go on reading true.
    if (connection)
        *connection = false;
    connection.reset();
    ++GetScript().disconnect_calls;
    if (disconnected == nullptr)
        ++GetScript().disconnects_without_tag;
}

bool TestDevice::HasStreamingInterface() const
{
    return GetScript().has_streaming_interface;
}

bool TestDevice::HasEventInterface() const
{
    return GetScript().has_event_interface;
}

GenTL::GC_ERROR TestDevice::GetTimestampFrequency(uint64_t& ticks_per_second) const
{
    if (const int32_t error = GetScript().timestamp_frequency_error; error != GenTL::GC_ERR_SUCCESS)
        return GenTLCore::RetErrMsg(error, "GetTimestampFrequency: the test device has no clock");
    // One tick is a microsecond. On the error path above, the output keeps the caller's value.
    ticks_per_second = 1000000;
    return GenTL::GC_ERR_SUCCESS;
}

std::string TestDevice::GetCurrentUserID() const
{
    return tag->GetUserID();
}

GenTL::GC_ERROR TestDevice::StartEventEngine(GenTLCore::GenTLRemoteDeviceEvent*)
{
    Script& script = GetScript();
    ++script.start_event_engine_calls;
    if (const int32_t error = script.start_event_engine_error; error != GenTL::GC_ERR_SUCCESS)
        return GenTLCore::RetErrMsg(error, "StartEventEngine: the test engine failed to start");
    return GenTL::GC_ERR_SUCCESS;
}

bool TestDevice::StopEventEngine()
{
    ++GetScript().stop_event_engine_calls;
    // The answer is ignored, so the stop succeeds even if no event takes the packet. 0xD1E fits in
    // 16 bits, so the packet's ID and its data are the same number.
    if (GetScript().deliver_while_stopping)
        DeliverTestEvent(0xD1E);
    return true;
}

bool TestDevice::SetEventEngineThreadPriority(int32_t policy, int32_t priority)
{
    Script& script = GetScript();
    ++script.engine_priority_set_calls;
    // A refused set is counted but leaves the stored policy and priority alone, so a later query
    // still reports the old pair.
    if (!script.engine_priority_set_result)
        return false;
    script.engine_thread_policy = policy;
    script.engine_thread_priority = priority;
    return true;
}

bool TestDevice::GetEventEngineThreadPriority(int32_t& policy, int32_t& priority)
{
    const Script& script = GetScript();
    if (!script.engine_priority_query_result)
        return false;
    policy = script.engine_thread_policy;
    priority = script.engine_thread_priority;
    return true;
}

void TestDevice::AddCustomRegisters()
{
    AddUint32Register(Script::fire_remote_device_event, GenTLCore::REG_WO, FIRE_EVENT_REGISTER_ID);
}

GenTL::GC_ERROR TestDevice::DoWriteCustomRegister(unsigned int id, uint32_t value)
{
    // This ID, not the port address, ties the write to the register added in AddCustomRegisters;
    // other IDs go to the base class.
    if (id != FIRE_EVENT_REGISTER_ID)
        return GenTLLocalDevice::DoWriteCustomRegister(id, value);
    if (!DeliverTestEvent(value))
        return GenTLCore::RetErrMsg(GenTL::GC_ERR_NO_DATA, "WritePort: the remote-device event took no packet");
    return GenTLCore::RetOK();
}

bool TestDevice::DeliverTestEvent(uint32_t value)
{
    if (!HasEventInterface() || !SupportsEvent(GenTL::EVENT_REMOTE_DEVICE))
        return false;
    // Writing 0x00012345 gives event ID 0x2345, while the data keeps all four bytes in host order.
    const std::vector<unsigned char> packet = GenTLCore::GenTLVirtualRemoteDeviceEvent::BuildEventPacket(
        static_cast<uint16_t>(value & 0xFFFF), &value, sizeof value);
    return !packet.empty() && DeliverRemoteDeviceEvent(packet.data(), packet.size());
}

} // namespace TestProducer
