/*
 * Lets a test drive both ends of a framework data stream. A test calls the fixture, the fixture
 * calls the stream's public methods, and the framework calls back into the overridden hooks, which
 * answer from public members or forward to one scripted engine. That engine also holds the call
 * log and the list of contract faults, so a test can check the order of calls as well as their
 * results. The branding must be in place before the stream opens, and the stream must be closed
 * before it is released; the fixture keeps both orders.
 */
#ifndef CORE_TESTS_ACQUISITION_TEST_SUPPORT_H
#define CORE_TESTS_ACQUISITION_TEST_SUPPORT_H

// A data stream whose producer side is driven by the test: its engine keeps the scheduled
// buffers in a FIFO and fills the oldest one only when the test says Fill, so every
// delivery, overwrite and drop of the framework's engine thread can be provoked in a
// known order. Its hooks log their calls and answer what the test sets. The fixture plays
// the service and the handle pool: it opens the stream, the new-buffer event and each
// announced buffer, and closes them children first, as the pool does.

#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLBuffer.h"
#include "GenTLDataStream.h"
#include "GenTLModule.h"
#include "GenTLNewBufferEvent.h"
#include "InfoCommandHandling.h"

#include "ScriptedEngine.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace StreamTest
{
using namespace GenTLCore;
using namespace GenTL;
using namespace std::chrono_literals;

// ---- Branding with the switches the stream and buffers read ----

class StreamTestBranding : public DefaultBranding
{
public:
    // Ends up in buffer IDs together with the strings of TestStreamTag, for example
    // LyrTL_STMSTM0_DEV1_BUF1. The buffer tests compare such IDs literally, so changing this
    // prefix breaks them.
    std::string ModIDPrefix() const override { return "LyrTL"; }
    std::string TLTypeName() const override { return "Custom"; }
    std::string XMLNameDataStream() const override { return "Test_Datastream.xml"; }
    std::string XMLFileDataStream() const override { return "<RegisterDescription/>"; }
    bool AllowAnnounceDuringAcq() const override { return allow_announce_during_acq; }
    bool TolerateDoubleStopAcq() const override { return tolerate_double_stop; }
    bool MultiPartAware() const override { return multi_part; }
    bool CompositeBufferAware() const override { return composite; }
    bool AcquisitionEngineControlFeatures() const override { return engine_control; }
    uint32_t DefaultNumAuxBuffers() const override { return default_aux; }
    // Must stay the key that TestStreamTag::VerifyAlternativeID accepts.
    IDKeyList AlternativeDataStreamIDKeys() const override { return {"KEY"}; }

    // Atomic, so a test can change a switch while another thread reads it. A test that needs
    // multi-part support sets multi_part before it builds the buffer.
    std::atomic<bool> allow_announce_during_acq{false};
    std::atomic<bool> tolerate_double_stop{false};
    std::atomic<bool> multi_part{false};
    std::atomic<bool> composite{false};
    std::atomic<bool> engine_control{false};
    std::atomic<uint32_t> default_aux{0};
};

// Injects a StreamTestBranding for a scope; the defaults answer again afterwards.
class ScopedStreamBranding
{
public:
    // Keeps the pointer with its derived type, so that tests can reach the switches; the framework
    // gets the same object as a plain GenTLBranding.
    ScopedStreamBranding() : brand(MakeSharedPointer<StreamTestBranding>())
    {
        InitBranding()->StartupConfigure(SharedPointer<GenTLBranding>(brand));
    }
    // The empty pointer takes the injected branding out. Nothing remembers what was configured
    // before the scope, so ending an inner scope brings back the defaults and not the branding of
    // an outer one.
    ~ScopedStreamBranding() { InitBranding()->StartupConfigure(SharedPointer<GenTLBranding>()); }
    // The destructor of a copy would withdraw the branding while the first scope is still running.
    ScopedStreamBranding(const ScopedStreamBranding&) = delete;
    ScopedStreamBranding& operator=(const ScopedStreamBranding&) = delete;

    StreamTestBranding* operator->() const { return brand.get(); }

private:
    SharedPointer<StreamTestBranding> brand;
};

class TestStreamTag : public StreamTag
{
public:
    std::string GetDeviceUniqueString() const override { return "DEV1"; }
    std::string GetUniqueString() const override { return "STM0"; }
    std::string GetInfoString() const override { return "test stream"; }
    // Both key and value must match: KEY with STM0 is accepted, KEY with any other value is not.
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const override
    {
        return key == "KEY" && value == "STM0";
    }
};

inline SharedPointer<StreamTag> MakeTestTag()
{
    return SharedPointer<StreamTag>(MakeSharedPointer<TestStreamTag>());
}

// ---- The producer's buffer and engine, shared with the test producer module ----

using TestProducer::Scripted;
using TestProducer::ScriptedBuffer;
using TestProducer::ScriptedEngine;

// ---- The producer's data stream ----

class ScriptedStream : public GenTLDataStream
{
public:
    // Construction alone does not make the stream usable: PostConstruct and Open have to follow,
    // as OpenStream does it.
    explicit ScriptedStream(const SharedPointer<StreamTag>& tag) : GenTLDataStream(tag) {}
    ~ScriptedStream() override = default;

    // What the hooks answer. Set them while no acquisition runs, except the atomics.
    GC_ERROR configure_result = GC_ERR_SUCCESS;
    // Any value but success is returned by the hook together with its own "refused" text; the call
    // is logged either way.
    GC_ERROR start_stream_result = GC_ERR_SUCCESS;
    GC_ERROR reset_result = GC_ERR_SUCCESS;
    std::atomic<bool> stop_stream_ok{true};
    bool deconfigure_ok = true;
    // Asked for consumer and auxiliary buffers alike; a test can tell them apart with IsAuxiliary.
    // It must not be left empty, because calling an empty std::function throws.
    std::function<bool(GenTLBuffer*)> prepare = [](GenTLBuffer*) { return true; };
    bool launch_thread_ok = true;
    // Runs right after the engine thread was created, still inside the start.
    std::function<void()> after_launch;
    // While set, AddToOutputQueue returns false before the framework's version runs, so the list
    // of returned handles stays as it was.
    std::atomic<bool> output_queue_refuses{false};
    bool create_throws = false;
    bool modifies_payload = false;
    // Independent of payload: PayloadSize returns the number even while this is false.
    bool knows_payload = false;
    size_t payload = 0;
    std::vector<uint64_t> flows;
    std::vector<uint8_t> flow_table; // empty: the framework's default table
    bool implements_gendc = false;
    std::vector<uint8_t> prefetch_descriptor;
    // What the producer answers for its custom command CUSTOM_INFO_CMD.
    static constexpr STREAM_INFO_CMD CUSTOM_INFO_CMD = STREAM_INFO_CUSTOM_ID + 7;
    uint64_t custom_info_value = 0;
    // Given for every StreamCounter, so a test cannot set two counters to different values.
    uint64_t counter_value = 0;

    // ---- Producer commands (the engine's, see ScriptedEngine) ----

    ScriptedBuffer* Fill(uint64_t frame, uint64_t data_size = UINT64_MAX, bool complete = true)
    {
        return engine.Fill(frame, data_size, complete);
    }
    bool Settle(std::chrono::milliseconds limit = 10s) { return engine.Settle(limit); }
    void FailEngine(WaitBufStatus status = WAITBUF_FAILED) { engine.FailNextWait(status); }
    void HoldEngine(bool hold) { engine.Hold(hold); }

    std::vector<GenTLBuffer*> Scheduled() const { return engine.Scheduled(); }
    std::vector<GenTLBuffer*> FilledNotCollected() const { return engine.FilledNotCollected(); }
    uint64_t ProducerDrops() const { return engine.ProducerDrops(); }
    std::vector<std::string> Calls() const { return engine.Calls(); }
    size_t CountCalls(const std::string& name) const { return engine.CountCalls(name); }
    void ClearCalls() { engine.ClearCalls(); }
    bool StopStreamCalledByEngine() const { return engine.EndedByEngine(); }
    std::vector<std::string> Faults() const { return engine.Faults(); }
    // Counts auxiliary buffers created from a single size; those created from a segment list are
    // not counted.
    int aux_buffers_created() const { return aux_created; }

    // Exposed framework internals the tests look at.
    using GenTLDataStream::DoStopAcquisition;

protected:
    bool ModifiesPayload() const override { return modifies_payload; }
    bool KnowsPayloadSize() const override { return knows_payload; }
    size_t PayloadSize() const override { return payload; }
    std::vector<uint64_t> GetFlowSizes() const override { return flows; }
    std::vector<uint8_t> GetFlowTable() const override
    {
        // An empty table means "use the default", so a test cannot make the producer report an
        // empty one.
        return flow_table.empty() ? GenTLDataStream::GetFlowTable() : flow_table;
    }
    bool ImplementsGenDC() const override { return implements_gendc; }
    std::vector<uint8_t> GetPrefetchDescriptor() const override { return prefetch_descriptor; }
    GC_ERROR GetStreamInfoCustom(STREAM_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) const override
    {
        // One custom command is answered here. Every other number goes on to the base class, so
        // its handling of unknown commands stays testable.
        if (cmd == CUSTOM_INFO_CMD)
            return ReportUint64Info(type, buffer, size, custom_info_value);
        return GenTLDataStream::GetStreamInfoCustom(cmd, type, buffer, size);
    }

    SharedPointer<GenTLBuffer> CreateBuffer(void* base, size_t size, void* user_ptr, bool aux) override
    {
        // Thrown before the counter moves, so a failed creation does not show up in
        // aux_buffers_created.
        if (create_throws)
            throw std::bad_alloc();
        if (aux)
            ++aux_created;
        return SharedPointer<GenTLBuffer>(MakeSharedPointer<ScriptedBuffer>(base, size, user_ptr, aux, GetStreamTag()));
    }
    SharedPointer<GenTLBuffer> CreateBuffer(const SegmentInfos& segments, void* user_ptr, bool aux) override
    {
        if (create_throws)
            throw std::bad_alloc();
        return SharedPointer<GenTLBuffer>(MakeSharedPointer<ScriptedBuffer>(segments, user_ptr, aux, GetStreamTag()));
    }

    GC_ERROR ConfigureStream() override { return Log("ConfigureStream", configure_result, "ConfigureStream: refused"); }
    bool PrepareBufferForStreaming(GenTLBuffer* buffer) override
    {
        // Two names for one hook, so that CountCalls can count the preparation of consumer and
        // auxiliary buffers separately.
        Log(buffer->IsAuxiliary() ? "PrepareAux" : "Prepare");
        return prepare(buffer);
    }
    bool DeconfigureStream() override
    {
        Log("DeconfigureStream");
        return deconfigure_ok;
    }
    GC_ERROR StartStream() override { return Log("StartStream", start_stream_result, "StartStream: refused"); }
    bool StopStream() override
    {
        engine.NoteStopStream();
        return stop_stream_ok;
    }
    void AbortAcquisitionEngine() override { engine.Abort(); }
    void ArmAcquisitionEngine() override { engine.Arm(); }
    void ScheduleBufferForAcquisition(GenTLBuffer* buffer) override { engine.Schedule(buffer); }
    WaitBufStatus WaitForBuffer(GenTLBuffer*& buffer) override
    {
        // The framework must pass in a null pointer. EXPECT is used rather than ASSERT because an
        // ASSERT needs a function returning void.
        EXPECT_EQ(buffer, nullptr);
        return engine.Wait(buffer);
    }
    void ReleaseScheduledBuffers(std::vector<GenTLBuffer*>& released) override
    {
        // The list must arrive empty, so that what it holds afterwards came from the engine alone.
        EXPECT_TRUE(released.empty());
        engine.Release(released);
    }
    uint64_t GetCounterValue(StreamCounter) const override { return counter_value; }
    GC_ERROR ResetAcquisitionEngine() override { return Log("ResetEngine", reset_result, "ResetEngine: refused"); }
    void CleanupAcquisitionEngine() override { Log("CleanupEngine"); }
    bool SetAcquisitionEngineThreadPriority(int, int) override
    {
        Log("SetEnginePriority");
        return true;
    }
    bool GetAcquisitionEngineThreadPriority(int& policy, int& priority) override
    {
        // Fixed answers: SetAcquisitionEngineThreadPriority logs its call but stores nothing that
        // could be read back here.
        policy = 0;
        priority = 0;
        return true;
    }

    bool LaunchEngineThread() override
    {
        // Logged before the refusal, so an attempt that launch_thread_ok turns down still appears
        // in the call log.
        Log("LaunchThread");
        if (!launch_thread_ok)
            return false;
        const bool launched = GenTLDataStream::LaunchEngineThread();
        // Skipped when the launch failed, so the callback can rely on the thread having been
        // created.
        if (launched && after_launch)
            after_launch();
        return launched;
    }
    bool AddToOutputQueue(GenTLBuffer* buffer, EvtQModification mode, std::vector<BUFFER_HANDLE>& returned) override
    {
        if (output_queue_refuses)
            return false;
        return GenTLDataStream::AddToOutputQueue(buffer, mode, returned);
    }

private:
    void Log(const char* name) { engine.Log(name); }
    GC_ERROR Log(const char* name, GC_ERROR result, const char* failure_text)
    {
        // Logs before looking at the result, so a refused call is recorded like a successful one.
        // Success bypasses RetErrMsg and so leaves the last error untouched here.
        Log(name);
        return result == GC_ERR_SUCCESS ? result : RetErrMsg(result, failure_text);
    }

    // As a member it is destroyed before the GenTLDataStream base. The stream therefore has to be
    // closed first, or an engine thread still running could call hooks that use a destroyed
    // engine.
    ScriptedEngine engine;
    std::atomic<int> aux_created{0};
};

// ---- Helpers ----

inline ErrorInfo LastError()
{
    // Fails the test when no error information is available, but still returns the default-built
    // record so the caller can go on.
    ErrorInfo info;
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info;
}

// Expects `code` as the result and as the thread's last error with `text`.
#define EXPECT_STREAM_ERROR(call, expected_code, expected_text)             \
    do                                                                      \
    {                                                                       \
        EXPECT_EQ((call), (expected_code));                                 \
        const GenTLCore::ErrorInfo last_error_ = ::StreamTest::LastError(); \
        EXPECT_EQ(last_error_.code, (expected_code));                       \
        EXPECT_EQ(last_error_.text, (expected_text));                       \
    } while (0)

// Marks the thread's last error so that a test can see that a call left it alone.
inline void MarkLastError()
{
    // Pairs with ExpectLastErrorMarked on the same thread: mark, make the call, then check that
    // code and text are still these two.
    SetTLErrorInfo(GC_ERR_ABORT, "marker");
}

inline void ExpectLastErrorMarked()
{
    const ErrorInfo info = LastError();
    EXPECT_EQ(info.code, GC_ERR_ABORT);
    EXPECT_EQ(info.text, "marker");
}

// ---- Fixture: the service's and the pool's part ----

class StreamFixture : public ::testing::Test
{
protected:
    void SetUp() override { OpenStream(); }
    void TearDown() override { CloseStream(); }

    // An ASSERT here leaves just this function. After SetUp, googletest skips the test body on
    // such a failure, but a test that calls OpenStream itself carries on.
    void OpenStream()
    {
        stream = MakeSharedPointer<ScriptedStream>(MakeTestTag());
        // Has to come between construction and Open.
        stream->PostConstruct();
        ASSERT_EQ(stream->Open(), GC_ERR_SUCCESS);
        // Registration of the new-buffer event, as GCRegisterEvent does.
        ASSERT_EQ(stream->GetNewBufferEvent()->Open(), GC_ERR_SUCCESS);
    }

    // Children first, as the pool closes a data stream handle.
    void CloseStream()
    {
        // Makes a second call harmless, so a test may close the stream itself and TearDown still
        // runs through.
        if (!stream)
            return;
        if (stream->GetNewBufferEvent()->IsOpen())
            stream->GetNewBufferEvent()->Close();
        for (const SharedPointer<GenTLBuffer>& buffer : open_buffers)
            buffer->Close();
        open_buffers.clear();
        // A test may have closed the stream already; closing is expected to succeed only for one
        // that is still open.
        if (stream->IsOpen())
        {
            EXPECT_EQ(stream->Close(), GC_ERR_SUCCESS);
        }
        // Read after Close, so that faults during the shutdown count too, and before reset,
        // because the engine that holds them goes away with the stream.
        EXPECT_EQ(stream->Faults(), std::vector<std::string>{}) << "the framework kept to the engine contract";
        stream.reset();
    }

    BUFFER_HANDLE Opened(const SharedPointer<GenTLBuffer>& buffer)
    {
        // A null buffer means the announcement failed. The test is marked as failed and gets a
        // null handle instead of a crash.
        EXPECT_TRUE(buffer);
        if (!buffer)
            return nullptr;
        EXPECT_EQ(buffer->Open(), GC_ERR_SUCCESS);
        // Recorded so that CloseStream closes the buffer before the stream. A buffer that bypasses
        // Opened is not closed by the fixture.
        open_buffers.push_back(buffer);
        return buffer->GetHandle();
    }

    BUFFER_HANDLE Alloc(size_t size = 64, void* user = nullptr)
    {
        SharedPointer<GenTLBuffer> buffer;
        EXPECT_EQ(stream->AllocAndAnnounceBufferToOpen(size, user, buffer), GC_ERR_SUCCESS);
        return Opened(buffer);
    }

    BUFFER_HANDLE AnnounceAt(void* base, size_t size, void* user = nullptr)
    {
        SharedPointer<GenTLBuffer> buffer;
        EXPECT_EQ(stream->AnnounceBufferToOpen(base, size, user, buffer), GC_ERR_SUCCESS);
        return Opened(buffer);
    }

    std::vector<BUFFER_HANDLE> AllocMany(size_t count, size_t size = 64)
    {
        std::vector<BUFFER_HANDLE> handles;
        // Gives each buffer a user pointer of its own: three buffers get 0x100, 0x101 and 0x102.
        // They are mere labels and must not be dereferenced.
        for (size_t i = 0; i < count; ++i)
            handles.push_back(Alloc(size, reinterpret_cast<void*>(uintptr_t(0x100 + i))));
        return handles;
    }

    // DSRevokeBuffer: the stream's part, then the handle closes on success.
    GC_ERROR Revoke(BUFFER_HANDLE handle, void** base = nullptr, void** user = nullptr)
    {
        const auto found =
            std::find_if(open_buffers.begin(), open_buffers.end(),
                         [handle](const SharedPointer<GenTLBuffer>& b) { return b->GetHandle() == handle; });
        EXPECT_NE(found, open_buffers.end());
        if (found == open_buffers.end())
            return GC_ERR_INVALID_HANDLE;
        // A copy and not a reference, because the erase below removes the list's own pointer while
        // this one is still in use.
        const SharedPointer<GenTLBuffer> buffer = *found;
        const GC_ERROR err = stream->RevokeBufferBeingClosed(buffer, base, user);
        // On a refusal the buffer stays open and listed, so a test can go on using it and
        // CloseStream still closes it.
        if (err == GC_ERR_SUCCESS)
        {
            buffer->Close();
            open_buffers.erase(found);
        }
        return err;
    }

    // Stops at the first buffer that is refused; the handles after it are then not queued.
    void QueueAll(const std::vector<BUFFER_HANDLE>& handles)
    {
        for (BUFFER_HANDLE handle : handles)
            ASSERT_EQ(stream->QueueBuffer(handle), GC_ERR_SUCCESS);
    }

    ScriptedBuffer* Buf(BUFFER_HANDLE handle) { return Scripted(BufferFromOwnHandle(handle)); }

    // EventGetData on the output queue; null when it answered otherwise (code in `result`).
    BUFFER_HANDLE Take(uint64_t timeout_ms = 0, GC_ERROR* result = nullptr, void** user = nullptr)
    {
        S_EVENT_NEW_BUFFER data{};
        size_t size = sizeof(data);
        // With the default timeout of 0 an empty queue is expected to answer at once. The user
        // pointer is written on success alone, so a caller's variable keeps its value otherwise.
        const GC_ERROR err = stream->GetNewBufferEvent()->GetData(&data, &size, timeout_ms);
        if (result != nullptr)
            *result = err;
        if (err != GC_ERR_SUCCESS)
            return nullptr;
        if (user != nullptr)
            *user = data.pUserPointer;
        return data.BufferHandle;
    }

    uint64_t InfoU64(STREAM_INFO_CMD cmd)
    {
        uint64_t value = 0;
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        EXPECT_EQ(stream->GetStreamInfo(cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
        return value;
    }
    size_t InfoSize(STREAM_INFO_CMD cmd) { return static_cast<size_t>(InfoU64(cmd)); }
    bool InfoBool(STREAM_INFO_CMD cmd)
    {
        // Booleans travel as one byte here, hence uint8_t and not bool or a wider integer.
        uint8_t value = 0;
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        EXPECT_EQ(stream->GetStreamInfo(cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
        return value != 0;
    }

    template <class T>
    T BufferInfo(BUFFER_HANDLE handle, BUFFER_INFO_CMD cmd)
    {
        // T must have the width of the command's answer. A failed query marks the test and returns
        // a zeroed value.
        T value{};
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        EXPECT_EQ(stream->GetBufferInfo(handle, cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
        return value;
    }

    GC_ERROR BufferInfoCode(BUFFER_HANDLE handle, BUFFER_INFO_CMD cmd)
    {
        // Large enough that the numeric answers fit, so the code reported is not one about a short
        // buffer.
        uint8_t value[64] = {};
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        return stream->GetBufferInfo(handle, cmd, &type, value, &size);
    }

    // Fills the oldest scheduled buffer and lets the engine thread deal with it.
    ScriptedBuffer* FillAndSettle(uint64_t frame, uint64_t data_size = UINT64_MAX)
    {
        // Fill alone leaves the result to the engine thread; without Settle a following check
        // would race with it.
        ScriptedBuffer* filled = stream->Fill(frame, data_size);
        EXPECT_TRUE(stream->Settle());
        return filled;
    }

    // Declared first and so destroyed last: it is still there while the stream and the branding
    // are taken down.
    TestSupport::Watchdog watchdog{std::chrono::seconds(60)};
    // Built before SetUp opens the stream and destroyed after the stream pointer below, so the
    // stream sees this branding for its whole life.
    ScopedStreamBranding branding;
    SharedPointer<ScriptedStream> stream;
    // The buffer handles open in the "pool", in announce order.
    std::vector<SharedPointer<GenTLBuffer>> open_buffers;
};

} // namespace StreamTest

#endif
