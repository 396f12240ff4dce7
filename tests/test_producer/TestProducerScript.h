#ifndef TEST_PRODUCER_SCRIPT_H
#define TEST_PRODUCER_SCRIPT_H

// Knobs and counters of the test producer. The test producer's module and the tests both
// link this library, so a test sets a knob and the loaded producer sees it.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace TestProducer
{

struct Script
{
    enum class Throw
    {
        Nothing,
        BadAlloc,
        LengthError,
        RuntimeError
    };

    // Counted by the producer's factories and hooks.
    std::atomic<int> brandings_created{0};
    std::atomic<int> libraries_created{0};
    std::atomic<int> branding_default_at_library_creation{0};
    std::atomic<int> tl_specific_init_calls{0};
    std::atomic<int> tl_specific_uninit_calls{0};

    // Answers of the library hooks.
    std::atomic<bool> tl_specific_init_result{true};
    std::atomic<bool> tl_specific_uninit_result{true};
    std::atomic<bool> single_instance_enforced{false};
    // What TLSpecificInit throws, to exercise the export boundary.
    std::atomic<Throw> init_throws{Throw::Nothing};

    // How CreateSystem answers: with a System, with nothing (out of memory), or by throwing.
    enum class SystemFactory
    {
        Create,
        ReturnEmpty,
        ThrowBadAlloc
    };
    std::atomic<SystemFactory> create_system{SystemFactory::Create};
    // Test Systems in existence, and closes of their handles.
    std::atomic<int> systems_alive{0};
    std::atomic<int> system_closes{0};

    // ---- The interfaces the test System lists ----
    // One listed interface: its unique string (empty: a tag without identity) and the
    // value its "MAC" alternative ID key accepts (empty: none).
    struct Interface
    {
        std::string unique;
        std::string mac;
    };
    void SetInterfaces(std::vector<Interface> list)
    {
        std::lock_guard<std::mutex> guard(interfaces_mutex);
        interfaces = std::move(list);
    }
    std::vector<Interface> Interfaces() const
    {
        std::lock_guard<std::mutex> guard(interfaces_mutex);
        return interfaces;
    }
    // Non-zero: the listing fails with this GenTL code.
    std::atomic<int32_t> list_interfaces_error{0};
    std::atomic<int> list_interfaces_calls{0};
    std::atomic<uint64_t> last_list_interfaces_timeout{0};
    // The Interface factory answers nothing (out of memory).
    std::atomic<bool> create_interface_returns_empty{false};
    // Test Interfaces in existence.
    std::atomic<int> interfaces_alive{0};

    // ---- The devices the test Interfaces list, and how the devices behave ----
    // Port addresses: the remote device's one camera register (read-write, 32 bits), and
    // the Device's register whose write makes the event engine deliver one virtual
    // remote-device event (the low 16 bits written are its ID, all 32 bits its data).
    static constexpr uint64_t camera_register = 0x50000000;
    static constexpr uint64_t fire_remote_device_event = 0x50000000;
    // One listed device. Its ID is its unique string; "SN" (the direct-probe key) finds it
    // by serial number, "RGB" by `rgb` (empty: no such alternative ID).
    struct Device
    {
        std::string unique; // empty: a tag without identity
        std::string serial;
        std::string rgb;
        std::string model = "TestCam";
        bool supports_user_id = false;
        std::string user_id;
        bool misconfigured = false;
        bool control_ready = true;
        int32_t tl_version_major = 0;
        int32_t tl_version_minor = 0;
    };
    void SetDevices(std::vector<Device> list)
    {
        std::lock_guard<std::mutex> guard(devices_mutex);
        devices = std::move(list);
    }
    std::vector<Device> Devices() const
    {
        std::lock_guard<std::mutex> guard(devices_mutex);
        return devices;
    }
    // Non-zero: the listing (the probe) fails with this GenTL code.
    std::atomic<int32_t> list_devices_error{0};
    std::atomic<int> list_devices_calls{0};
    std::atomic<uint64_t> last_list_devices_timeout{0};
    // Run at the start of every device listing, on the listing thread: a test holds a
    // listing there (with a barrier) to see what other calls do meanwhile. Empty: none.
    void SetListDevicesHook(std::function<void()> hook)
    {
        std::lock_guard<std::mutex> guard(devices_mutex);
        list_devices_hook = std::move(hook);
    }
    std::function<void()> ListDevicesHook() const
    {
        std::lock_guard<std::mutex> guard(devices_mutex);
        return list_devices_hook;
    }
    std::atomic<int32_t> probe_device_error{0};
    std::atomic<int> probe_device_calls{0};
    // The Device factory answers nothing (out of memory).
    std::atomic<bool> create_device_returns_empty{false};
    // Non-zero: Interfaces created from now on offer a module event of this data size.
    std::atomic<size_t> interface_module_event_size{0};
    // Test Devices and remote devices in existence.
    std::atomic<int> devices_alive{0};
    std::atomic<int> remote_devices_alive{0};

    // Device connection: non-zero `connect_error` fails every Connect with that code.
    std::atomic<int32_t> connect_error{0};
    // Run at the start of every Connect, on the opening thread, which holds the library
    // lock there: a test blocks an open in it. Empty: none.
    void SetConnectHook(std::function<void()> hook)
    {
        std::lock_guard<std::mutex> guard(devices_mutex);
        connect_hook = std::move(hook);
    }
    std::function<void()> ConnectHook() const
    {
        std::lock_guard<std::mutex> guard(devices_mutex);
        return connect_hook;
    }
    std::atomic<int> connect_calls{0};
    std::atomic<int32_t> last_connect_flags{0};
    std::atomic<int> disconnect_calls{0};
    std::atomic<int> disconnects_without_tag{0};
    // What a Device makes at its post-construction and at each open.
    std::atomic<bool> has_streaming_interface{true};
    std::atomic<int> streams_per_device{1};
    std::atomic<bool> create_streams_returns_empty{false};
    std::atomic<bool> create_remote_returns_empty{false};
    std::atomic<bool> has_event_interface{true};
    std::atomic<bool> create_remote_event{true};
    // Non-zero: DEVICE_INFO_TIMESTAMP_FREQUENCY fails with this code.
    std::atomic<int32_t> timestamp_frequency_error{0};

    // The Devices' remote-device event engine (it runs no thread of its own).
    std::atomic<int32_t> start_event_engine_error{0};
    std::atomic<int> start_event_engine_calls{0};
    std::atomic<int> stop_event_engine_calls{0};
    // The engine hands one more packet over while it stops, as a real engine's last
    // delivery may overlap its stop.
    std::atomic<bool> deliver_while_stopping{false};
    // The branding's EventsEngineControlFeatures, and the engine thread's scheduling as
    // the Device's priority hooks see it.
    std::atomic<bool> events_engine_control{false};
    std::atomic<bool> engine_priority_query_result{true};
    std::atomic<bool> engine_priority_set_result{true};
    std::atomic<int32_t> engine_thread_policy{0};
    std::atomic<int32_t> engine_thread_priority{0};
    std::atomic<int> engine_priority_set_calls{0};

    // ---- The Devices' data streams ----
    // One frame the engine of an open data stream puts into the oldest buffer it holds:
    // `data_size` bytes of FramePatternByte(id, offset) (the whole buffer when the frame
    // is longer, which is then reported as overflowing), with `id` as the frame ID.
    struct Frame
    {
        uint64_t id = 0;
        uint64_t data_size = UINT64_MAX;
        bool complete = true;
    };
    // What a test can do to an open data stream of the producer (WithStream).
    class StreamControl
    {
    public:
        // False when the engine holds no buffer or is stopped: the frame is lost, as a
        // camera's would be.
        virtual bool Fill(const Frame& frame) = 0;
        // Waits until the framework's engine thread has taken every filled buffer, or has
        // ended, or the engine was stopped; false when that took longer than the limit.
        virtual bool Settle(uint32_t limit_ms) = 0;
        // The engine thread's next wait for a filled buffer fails with `status` (2 or 3).
        virtual void FailEngine(int32_t status) = 0;
        // Buffers the engine holds and has not filled yet.
        virtual size_t NumScheduled() const = 0;
        // The stream's producer hooks that ran since it opened, in order ("ConfigureStream",
        // "Prepare", "StartStream", "Arm", "Schedule", "StopStream", "Abort", ...).
        virtual std::vector<std::string> Calls() const = 0;
        // Breaches of the engine contract seen so far (a buffer scheduled twice, a wait
        // that got a buffer back, ...); empty when the framework kept to it.
        virtual std::vector<std::string> Faults() const = 0;

    protected:
        ~StreamControl() = default;
    };
    // The producer's streams enter themselves while they are open.
    void RegisterStream(const std::string& id, StreamControl* control)
    {
        std::lock_guard<std::mutex> guard(streams_mutex);
        open_streams[id] = control;
    }
    void UnregisterStream(const std::string& id, const StreamControl* control)
    {
        std::lock_guard<std::mutex> guard(streams_mutex);
        const auto found = open_streams.find(id);
        if (found != open_streams.end() && found->second == control)
            open_streams.erase(found);
    }
    // Runs `command` on the open data stream `id`, which cannot close meanwhile; false when
    // no stream of that ID is open.
    bool WithStream(const std::string& id, const std::function<void(StreamControl&)>& command)
    {
        std::lock_guard<std::mutex> guard(streams_mutex);
        const auto found = open_streams.find(id);
        if (found == open_streams.end())
            return false;
        command(*found->second);
        return true;
    }
    // Non-zero: the stream's ConfigureStream, StartStream or ResetAcquisitionEngine (run
    // when the stream opens) fails with this GenTL code.
    std::atomic<int32_t> configure_stream_error{0};
    std::atomic<int32_t> start_stream_error{0};
    std::atomic<int32_t> reset_engine_error{0};
    // Answers of StopStream, DeconfigureStream and PrepareBufferForStreaming.
    std::atomic<bool> stop_stream_result{true};
    std::atomic<bool> deconfigure_stream_result{true};
    std::atomic<bool> prepare_buffer_result{true};
    // Non-zero: the stream knows its payload size, and it is this.
    std::atomic<size_t> stream_payload_size{0};
    // The stream defines the payload size itself (it modifies the payload), whether or not
    // it knows it yet.
    std::atomic<bool> stream_modifies_payload{false};
    // Test data streams in existence; opens of a stream whose Device connection had
    // already ended (a stream of an earlier connection).
    std::atomic<int> streams_alive{0};
    std::atomic<int> streams_opened_without_connection{0};
    // Buffer handles opened for a buffer that its stream no longer knows (one announced
    // before a close of the stream, opened after it).
    std::atomic<int> buffers_opened_unknown_to_their_stream{0};
    // Breaches of the engine contract (StreamControl::Faults) that streams saw before they
    // closed.
    std::atomic<int> engine_contract_breaches{0};
    // Threads inside the stream engines' WaitForBuffer.
    std::atomic<int> engine_waits_in_progress{0};
    // Non-zero: stream engines armed from now on fill their oldest buffer by themselves
    // every this many milliseconds, as a free-running camera would.
    std::atomic<uint32_t> free_run_interval_ms{0};

private:
    mutable std::mutex streams_mutex;
    std::map<std::string, StreamControl*> open_streams;
    mutable std::mutex interfaces_mutex;
    std::vector<Interface> interfaces;
    mutable std::mutex devices_mutex;
    std::vector<Device> devices;
    std::function<void()> list_devices_hook;
    std::function<void()> connect_hook;
};

// The test branding's default discovery time-out in milliseconds: not 0, so that tests
// can tell "0 means the default" from a 0 passed on.
constexpr uint64_t default_discovery_timeout_ms = 321;

// The one script of the process. When the environment variable TEST_PRODUCER_DEMO_FRAME_MS
// holds a number of milliseconds (1 to 60000), the script starts as a demonstration
// instead of empty: one interface "DemoInterface" with one device "DemoCamera" (serial
// "0001") whose streams run free at that interval, so that a consumer that knows nothing
// of the script can stream from the producer.
Script& GetScript();

// What the producer's buffers report of a frame they hold: two parts of `part_size` bytes
// at the start of the buffer, and the image's size and pixel format.
struct FrameLayout
{
    static constexpr uint32_t parts = 2;
    static constexpr size_t part_size = 16;
    static constexpr size_t width = 640;
    static constexpr size_t height = 480;
    static constexpr uint64_t pixel_format = 0x01100007;
};

// Byte `offset` of a buffer filled with frame `frame`: the frame number in the first eight
// bytes (host order), then the low byte of frame + offset.
inline uint8_t FramePatternByte(uint64_t frame, uint64_t offset)
{
    if (offset < sizeof frame)
    {
        uint8_t stamp[sizeof frame];
        std::memcpy(stamp, &frame, sizeof frame);
        return stamp[offset];
    }
    return static_cast<uint8_t>(frame + offset);
}

} // namespace TestProducer

#endif
