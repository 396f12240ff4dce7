#ifndef API_TESTS_DATA_STREAM_TEST_SUPPORT_H
#define API_TESTS_DATA_STREAM_TEST_SUPPORT_H

// A consumer with the test producer's device "cam1" open and its first data stream
// ("cam1 0") open, and short forms of the calls the data stream tests repeat: announcing
// buffers in consumer or producer memory, queueing them, taking them from the new-buffer
// event, asking for stream and buffer information, and making the producer's engine fill
// the oldest buffer it holds (through the script, the way a camera would deliver a frame).

#include "DeviceTestSupport.h"
#include "TestProducerScript.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace DataStreamTest
{
using namespace DeviceTest;
using Frame = TestProducer::Script::Frame;
using StreamControl = TestProducer::Script::StreamControl;
using TestProducer::FramePatternByte;

constexpr uint64_t INFINITE_COUNT = GENTL_INFINITE;
// EventGetData limits: long enough for the engine thread, never reached when it works.
constexpr uint64_t WAIT_MS = 5000;

// Expects `call` to answer `code` with `text` as the thread's last error; takes a message.
#define EXPECT_API_ERROR(call_, code_, text_) EXPECT_TRUE(Answered((call_), (code_), (text_)))

class DataStreamFixture : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ListsDevices({"cam1", "cam2"});
        ASSERT_EQ(UpdateDevices(), 1);
        device = OpenDevice("cam1");
        ASSERT_NE(device, nullptr);
        stream = OpenStream(device);
        ASSERT_NE(stream, nullptr);
    }

    // The framework kept to the engine contract on every stream, open or closed.
    void TearDown() override
    {
        for (const char* id : {"cam1 0", "cam1 1", "cam2 0"})
            script.WithStream(
                id, [&](StreamControl& control) { EXPECT_EQ(control.Faults(), std::vector<std::string>{}) << id; });
        EXPECT_EQ(script.engine_contract_breaches, 0);
        DeviceFixture::TearDown();
        EXPECT_EQ(script.engine_contract_breaches, 0) << "seen by a stream closed with the library";
    }

    // The call's result `got` is `code`, and the thread's last error names `text`.
    ::testing::AssertionResult Answered(GC_ERROR got, GC_ERROR code, const std::string& text)
    {
        const TestSupport::LastError last = GetLastError(api);
        if (got == code && last.text == text)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "answered " << got << " with last error \"" << last.text
                                             << "\", expected " << code << " with \"" << text << "\"";
    }

    // ---- Buffers ----

    // Consumer memory that lives as long as the fixture, filled with `fill`.
    uint8_t* Memory(size_t size, uint8_t fill = 0)
    {
        memory.emplace_back(size, fill);
        return memory.back().data();
    }

    BUFFER_HANDLE Announce(void* base, size_t size, void* user = nullptr, DS_HANDLE on = nullptr)
    {
        BUFFER_HANDLE buffer = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.DSAnnounceBuffer(on != nullptr ? on : stream, base, size, user, &buffer), GC_ERR_SUCCESS)
            << GetLastError(api).text;
        return buffer;
    }

    BUFFER_HANDLE Alloc(size_t size = 64, void* user = nullptr, DS_HANDLE on = nullptr)
    {
        BUFFER_HANDLE buffer = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.DSAllocAndAnnounceBuffer(on != nullptr ? on : stream, size, user, &buffer), GC_ERR_SUCCESS)
            << GetLastError(api).text;
        return buffer;
    }

    // `count` buffers in consumer memory, buffer i with user pointer UserOf(i).
    std::vector<BUFFER_HANDLE> AnnounceMany(size_t count, size_t size = 256)
    {
        std::vector<BUFFER_HANDLE> buffers;
        for (size_t i = 0; i < count; ++i)
            buffers.push_back(Announce(Memory(size), size, UserOf(i)));
        return buffers;
    }
    static void* UserOf(size_t index) { return reinterpret_cast<void*>(uintptr_t{0x1000} + index); }

    void QueueAll(const std::vector<BUFFER_HANDLE>& buffers)
    {
        for (BUFFER_HANDLE buffer : buffers)
            ASSERT_EQ(api.DSQueueBuffer(stream, buffer), GC_ERR_SUCCESS) << GetLastError(api).text;
    }

    // ---- The new-buffer event ----

    EVENT_HANDLE RegisterNewBuffer(DS_HANDLE on = nullptr)
    {
        EVENT_HANDLE event = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.GCRegisterEvent(on != nullptr ? on : stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
        return event;
    }

    // EventGetData on the new-buffer event; null when it answered otherwise (the code in
    // `result`).
    BUFFER_HANDLE Take(EVENT_HANDLE event, uint64_t timeout_ms = 0, GC_ERROR* result = nullptr, void** user = nullptr)
    {
        S_EVENT_NEW_BUFFER data{};
        size_t size = sizeof data;
        const GC_ERROR err = api.EventGetData(event, &data, &size, timeout_ms);
        if (result != nullptr)
            *result = err;
        if (err != GC_ERR_SUCCESS)
            return nullptr;
        EXPECT_EQ(size, sizeof data);
        if (user != nullptr)
            *user = data.pUserPointer;
        return data.BufferHandle;
    }

    // Everything the output queue holds, oldest first.
    std::vector<BUFFER_HANDLE> Drain(EVENT_HANDLE event)
    {
        std::vector<BUFFER_HANDLE> taken;
        for (BUFFER_HANDLE buffer = Take(event); buffer != nullptr; buffer = Take(event))
            taken.push_back(buffer);
        return taken;
    }

    // ---- The producer's engine ----

    // Runs `command` on the producer's open stream `id`; fails the test when it is not open.
    void OnStream(const std::function<void(StreamControl&)>& command, const std::string& id)
    {
        EXPECT_TRUE(script.WithStream(id, command)) << "stream " << id << " is not open";
    }

    // Frame `id` into the oldest buffer the engine holds, and the engine thread has dealt
    // with it; false when the engine held no buffer.
    bool Fill(uint64_t id, uint64_t data_size = UINT64_MAX, const std::string& on = "cam1 0")
    {
        bool filled = false;
        OnStream(
            [&](StreamControl& control) {
                Frame frame;
                frame.id = id;
                frame.data_size = data_size;
                filled = control.Fill(frame);
                EXPECT_TRUE(control.Settle(10000)) << "the engine thread took the frame";
            },
            on);
        return filled;
    }

    // The producer hooks the stream ran since it opened, in order.
    std::vector<std::string> Calls(const std::string& id = "cam1 0")
    {
        std::vector<std::string> calls;
        OnStream([&](StreamControl& control) { calls = control.Calls(); }, id);
        return calls;
    }
    // The hooks that ran after the first `since` of them.
    std::vector<std::string> CallsSince(size_t since, const std::string& id = "cam1 0")
    {
        const std::vector<std::string> calls = Calls(id);
        return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(since, calls.size())), calls.end()};
    }

    size_t NumScheduled(const std::string& id = "cam1 0")
    {
        size_t held = 0;
        OnStream([&](StreamControl& control) { held = control.NumScheduled(); }, id);
        return held;
    }

    // ---- Information ----

    template <class T>
    T StreamInfo(STREAM_INFO_CMD cmd, DS_HANDLE on = nullptr)
    {
        T value{};
        size_t size = sizeof value;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.DSGetInfo(on != nullptr ? on : stream, cmd, &type, &value, &size), GC_ERR_SUCCESS)
            << cmd << " " << GetLastError(api).text;
        EXPECT_EQ(size, sizeof value) << cmd;
        return value;
    }
    size_t NumQueued() { return StreamInfo<size_t>(STREAM_INFO_NUM_QUEUED); }
    size_t NumAwaitingDelivery() { return StreamInfo<size_t>(STREAM_INFO_NUM_AWAIT_DELIVERY); }
    bool IsGrabbing() { return StreamInfo<bool8_t>(STREAM_INFO_IS_GRABBING) != 0; }

    template <class T>
    T BufferInfo(BUFFER_HANDLE buffer, BUFFER_INFO_CMD cmd)
    {
        T value{};
        size_t size = sizeof value;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.DSGetBufferInfo(stream, buffer, cmd, &type, &value, &size), GC_ERR_SUCCESS)
            << cmd << " " << GetLastError(api).text;
        return value;
    }
    bool IsQueued(BUFFER_HANDLE buffer) { return BufferInfo<bool8_t>(buffer, BUFFER_INFO_IS_QUEUED) != 0; }
    uint8_t* BaseOf(BUFFER_HANDLE buffer) { return static_cast<uint8_t*>(BufferInfo<void*>(buffer, BUFFER_INFO_BASE)); }

    GC_ERROR BufferInfoCode(BUFFER_HANDLE buffer, BUFFER_INFO_CMD cmd)
    {
        uint8_t value[64] = {};
        size_t size = sizeof value;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        return api.DSGetBufferInfo(stream, buffer, cmd, &type, value, &size);
    }

    // Whether the first `length` bytes at `base` are frame `id`'s.
    static bool HoldsFrame(const uint8_t* base, uint64_t id, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            if (base[i] != FramePatternByte(id, i))
                return false;
        return true;
    }

    TestSupport::Watchdog watchdog{std::chrono::seconds(90)};
    DEV_HANDLE device = GENTL_INVALID_HANDLE;
    DS_HANDLE stream = GENTL_INVALID_HANDLE;
    const std::string stream_id = "cam1 0";
    std::deque<std::vector<uint8_t>> memory;
};

} // namespace DataStreamTest

#endif
