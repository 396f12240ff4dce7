// Commands to the test producer through its script: knobs that make its hooks fail or
// answer otherwise, the interfaces and devices it lists, and frames its stream engines
// deliver. They take the place of a camera that misbehaves and of one that sends images,
// from the fuzzer's own thread.

#include "Ops.h"
#include "TestProducerScript.h"

#include <atomic>
#include <vector>

namespace GenTLApiFuzz
{
namespace
{
using TestProducer::GetScript;
using TestProducer::Script;

// Limit of the wait for the framework's engine thread to take a filled buffer. It takes
// it at once; a wait that reaches the limit means the thread hangs.
constexpr uint32_t SETTLE_LIMIT_MS = 5000;

// ---- Knobs ----

// Codes a failing hook answers with; 0 (success) turns the failure off again.
const int32_t failure_codes[8] = {GC_ERR_SUCCESS,         GC_ERR_ERROR,         GC_ERR_IO,
                                  GC_ERR_TIMEOUT,         GC_ERR_NOT_AVAILABLE, GC_ERR_ACCESS_DENIED,
                                  GC_ERR_RESOURCE_IN_USE, GC_ERR_INVALID_ID};

struct FailureKnob
{
    const char* name;
    std::atomic<int32_t> Script::*member;
};
const FailureKnob failure_knobs[] = {
    {"list_interfaces_error", &Script::list_interfaces_error},
    {"list_devices_error", &Script::list_devices_error},
    {"probe_device_error", &Script::probe_device_error},
    {"connect_error", &Script::connect_error},
    {"timestamp_frequency_error", &Script::timestamp_frequency_error},
    {"start_event_engine_error", &Script::start_event_engine_error},
    {"configure_stream_error", &Script::configure_stream_error},
    {"start_stream_error", &Script::start_stream_error},
    {"reset_engine_error", &Script::reset_engine_error},
};

// A knob that the value's low bit turns from its usual answer to the other one.
struct FlagKnob
{
    const char* name;
    std::atomic<bool> Script::*member;
    bool usual;
};
const FlagKnob flag_knobs[] = {
    {"tl_specific_init_result", &Script::tl_specific_init_result, true},
    {"tl_specific_uninit_result", &Script::tl_specific_uninit_result, true},
    {"single_instance_enforced", &Script::single_instance_enforced, false},
    {"create_interface_returns_empty", &Script::create_interface_returns_empty, false},
    {"create_device_returns_empty", &Script::create_device_returns_empty, false},
    {"has_streaming_interface", &Script::has_streaming_interface, true},
    {"create_streams_returns_empty", &Script::create_streams_returns_empty, false},
    {"create_remote_returns_empty", &Script::create_remote_returns_empty, false},
    {"has_event_interface", &Script::has_event_interface, true},
    {"create_remote_event", &Script::create_remote_event, true},
    {"deliver_while_stopping", &Script::deliver_while_stopping, false},
    {"events_engine_control", &Script::events_engine_control, false},
    {"engine_priority_query_result", &Script::engine_priority_query_result, true},
    {"engine_priority_set_result", &Script::engine_priority_set_result, true},
    {"stop_stream_result", &Script::stop_stream_result, true},
    {"deconfigure_stream_result", &Script::deconfigure_stream_result, true},
    {"prepare_buffer_result", &Script::prepare_buffer_result, true},
    {"stream_modifies_payload", &Script::stream_modifies_payload, false},
};

// The knobs with values of their own, the first of each list being the usual one.
struct SizeKnob
{
    const char* name;
    std::atomic<size_t> Script::*member;
    size_t values[4];
};
const SizeKnob size_knobs[] = {
    {"stream_payload_size", &Script::stream_payload_size, {0, 1, 64, 4096}},
    {"interface_module_event_size", &Script::interface_module_event_size, {0, 1, 4, 64}},
};
const int streams_per_device_values[4] = {1, 0, 2, 3};
const Script::Throw init_throws_values[4] = {Script::Throw::Nothing, Script::Throw::BadAlloc,
                                             Script::Throw::LengthError, Script::Throw::RuntimeError};
const Script::SystemFactory create_system_values[3] = {
    Script::SystemFactory::Create, Script::SystemFactory::ReturnEmpty, Script::SystemFactory::ThrowBadAlloc};

constexpr size_t NUM_FAILURE_KNOBS = sizeof failure_knobs / sizeof failure_knobs[0];
constexpr size_t NUM_FLAG_KNOBS = sizeof flag_knobs / sizeof flag_knobs[0];
constexpr size_t NUM_SIZE_KNOBS = sizeof size_knobs / sizeof size_knobs[0];
// streams_per_device, init_throws and create_system come after the tables.
constexpr size_t NUM_KNOBS = NUM_FAILURE_KNOBS + NUM_FLAG_KNOBS + NUM_SIZE_KNOBS + 3;

// Knob `index` set from `value` (0 is the usual answer of every knob); its name for traces.
const char* SetKnob(size_t index, uint8_t value)
{
    Script& script = GetScript();
    if (index < NUM_FAILURE_KNOBS)
    {
        script.*failure_knobs[index].member = failure_codes[value % 8];
        return failure_knobs[index].name;
    }
    index -= NUM_FAILURE_KNOBS;
    if (index < NUM_FLAG_KNOBS)
    {
        script.*flag_knobs[index].member = flag_knobs[index].usual != ((value & 1) != 0);
        return flag_knobs[index].name;
    }
    index -= NUM_FLAG_KNOBS;
    if (index < NUM_SIZE_KNOBS)
    {
        script.*size_knobs[index].member = size_knobs[index].values[value % 4];
        return size_knobs[index].name;
    }
    index -= NUM_SIZE_KNOBS;
    switch (index)
    {
    case 0: script.streams_per_device = streams_per_device_values[value % 4]; return "streams_per_device";
    case 1: script.init_throws = init_throws_values[value % 4]; return "init_throws";
    default: script.create_system = create_system_values[value % 3]; return "create_system";
    }
}

// ---- Listings ----

Script::Device ListedDevice(const char* unique)
{
    Script::Device device;
    device.unique = unique;
    device.serial = std::string("SN-") + unique;
    device.rgb = std::string("rgb-") + unique;
    return device;
}

// The interfaces the mask's bits pick: eth0 (with a MAC), eth1, eth2 (with a MAC), and
// one without identity.
std::vector<Script::Interface> ListedInterfaces(uint8_t mask)
{
    std::vector<Script::Interface> listed;
    if (mask & 1)
        listed.push_back({"eth0", "00-11-22-33-44-55"});
    if (mask & 2)
        listed.push_back({"eth1", ""});
    if (mask & 4)
        listed.push_back({"eth2", "AA-BB-CC-DD-EE-FF"});
    if (mask & 8)
        listed.push_back({"", ""});
    return listed;
}

// The devices the mask's bits pick: cam1 (or, with bit 6, cam1 with another description,
// which updates a known cam1), cam2 with a user ID, a misconfigured cam3, a cam4 not ready
// for control, a cam5 of a newer GenTL version, and one without identity.
std::vector<Script::Device> ListedDevices(uint8_t mask)
{
    std::vector<Script::Device> listed;
    if (mask & 0x41)
    {
        Script::Device cam1 = ListedDevice("cam1");
        if (mask & 0x40)
        {
            cam1.serial = "SN-cam1-new";
            cam1.model = "TestCam2";
            cam1.supports_user_id = true;
            cam1.user_id = "renamed";
        }
        listed.push_back(cam1);
    }
    if (mask & 2)
    {
        Script::Device cam2 = ListedDevice("cam2");
        cam2.supports_user_id = true;
        cam2.user_id = "left";
        listed.push_back(cam2);
    }
    if (mask & 4)
    {
        Script::Device cam3 = ListedDevice("cam3");
        cam3.misconfigured = true;
        listed.push_back(cam3);
    }
    if (mask & 8)
    {
        Script::Device cam4 = ListedDevice("cam4");
        cam4.control_ready = false;
        listed.push_back(cam4);
    }
    if (mask & 0x10)
    {
        Script::Device cam5 = ListedDevice("cam5");
        cam5.tl_version_major = 1;
        cam5.tl_version_minor = 6;
        listed.push_back(cam5);
    }
    if (mask & 0x20)
        listed.push_back(Script::Device());
    return listed;
}

// What every input starts with: two interfaces, two devices.
constexpr uint8_t USUAL_INTERFACES = 0x03;
constexpr uint8_t USUAL_DEVICES = 0x03;

// ---- Ops ----

// knob index, value
void OpSetKnob(Consumer& c, FuzzInput& in)
{
    const size_t index = in.Byte() % NUM_KNOBS;
    const uint8_t value = in.Byte();
    const char* name = SetKnob(index, value);
    if (c.Tracing())
        c.Trace(std::string("script.") + name + " <- " + std::to_string(value));
}

// interface mask, device mask
void OpSetListing(Consumer& c, FuzzInput& in)
{
    const uint8_t interfaces = in.Byte();
    const uint8_t devices = in.Byte();
    GetScript().SetInterfaces(ListedInterfaces(interfaces));
    GetScript().SetDevices(ListedDevices(devices));
    if (c.Tracing())
        c.Trace("script lists interfaces " + std::to_string(interfaces & 0x0F) + ", devices " +
                std::to_string(devices & 0x7F));
}

// stream ID, frame number, data size, complete flag
void OpDeliverFrame(Consumer& c, FuzzInput& in)
{
    static const uint64_t sizes[8] = {UINT64_MAX, 0, 1, 8, 16, 64, 4096, uint64_t{1} << 20};
    std::string id;
    if (c.PickId(in, ID_STREAM, id) == nullptr)
        id.clear();
    Script::Frame frame;
    frame.id = in.Byte();
    frame.data_size = sizes[in.Byte() % 8];
    frame.complete = (in.Byte() & 1) == 0;
    bool filled = false;
    const bool open = GetScript().WithStream(id, [&](Script::StreamControl& control) {
        filled = control.Fill(frame);
        if (filled && !control.Settle(SETTLE_LIMIT_MS))
            Fault("the engine thread did not take a filled buffer (hang)");
    });
    if (c.Tracing())
        c.Trace("deliver frame " + std::to_string(frame.id) + " (" + std::to_string(frame.data_size) + " bytes" +
                (frame.complete ? "" : ", incomplete") + ") on \"" + id + "\": " +
                (!open    ? "stream not open"
                 : filled ? "filled"
                          : "lost"));
}

// stream ID, status (its low bit: 2 or 3, the two failures WaitForBuffer may answer)
void OpFailEngine(Consumer& c, FuzzInput& in)
{
    std::string id;
    if (c.PickId(in, ID_STREAM, id) == nullptr)
        id.clear();
    const int32_t status = 2 + (in.Byte() & 1);
    const bool open = GetScript().WithStream(id, [&](Script::StreamControl& control) {
        control.FailEngine(status);
        // A running engine thread ends on the failure before the next op runs. Without
        // one the wait only reaches its limit; the next start clears the failure.
        control.Settle(100);
    });
    if (c.Tracing())
        c.Trace("fail engine of \"" + id + "\" with " + std::to_string(status) + (open ? "" : ": stream not open"));
}

const Op ops[] = {
    {"DeliverFrame", OpDeliverFrame},
    {"FailEngine", OpFailEngine},
    {"SetKnob", OpSetKnob},
    {"SetListing", OpSetListing},
};
} // namespace

OpList ProducerOps()
{
    return ListOf(ops);
}

void ResetProducerScript()
{
    for (size_t i = 0; i < NUM_KNOBS; ++i)
        SetKnob(i, 0);
    GetScript().SetInterfaces(ListedInterfaces(USUAL_INTERFACES));
    GetScript().SetDevices(ListedDevices(USUAL_DEVICES));
}

} // namespace GenTLApiFuzz
