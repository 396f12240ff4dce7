/*
 * Connects the framework's stream hooks to the scripted engine and to the process-wide script.
 * Buffer traffic goes to the engine, while the hooks that may fail log their call and answer with
 * the result the script holds. An open stream registers its control with the script under its ID,
 * which is how test commands reach the engine, and leaves it again at close. Counters in the
 * script record lifetimes and breaches for tests to check.
 */
#include "TestDataStream.h"

#include "ErrorHandling.h"

#include <chrono>

namespace TestProducer
{
namespace
{
GenTL::GC_ERROR ScriptedResult(const char* failure_text, int32_t error)
{
    if (error == GenTL::GC_ERR_SUCCESS)
        return GenTL::GC_ERR_SUCCESS;
    return GenTLCore::RetErrMsg(error, failure_text);
}
// A buffer that counts opens of its handle after its stream forgot it: the stream closed
// while the buffer was being announced.
class TestBuffer : public ScriptedBuffer
{
public:
    TestBuffer(const TestDataStream& stream_, void* base, size_t size, void* user_ptr, bool aux,
               const GenTLCore::SharedPointer<GenTLCore::StreamTag>& tag)
        : ScriptedBuffer(base, size, user_ptr, aux, tag), stream(stream_)
    {
    }

protected:
    // The announce that made the buffer holds the stream for as long as the open runs.
    GenTL::GC_ERROR DoOpen() override
    {
        // The base opens first, so a failed open is not counted. Knows takes the stream's
        // known_mutex, so this must not run with that mutex held.
        const GenTL::GC_ERROR err = ScriptedBuffer::DoOpen();
        if (err == GenTL::GC_ERR_SUCCESS && !stream.Knows(this))
            ++GetScript().buffers_opened_unknown_to_their_stream;
        return err;
    }

private:
    // Not owned; read only during DoOpen.
    const TestDataStream& stream;
};
} // namespace

TestStreamTag::TestStreamTag(std::string device_unique_, int index)
    : device_unique(std::move(device_unique_)), unique(std::to_string(index))
{
}

// The connection flag is shared and read at open, not here, so a connection that ends between
// creation and open is noticed.
TestDataStream::TestDataStream(const GenTLCore::SharedPointer<GenTLCore::StreamTag>& tag,
                               std::shared_ptr<const std::atomic<bool>> connection_)
    : GenTLDataStream(tag), connection(std::move(connection_))
{
    ++GetScript().streams_alive;
}

TestDataStream::~TestDataStream()
{
    // Closed streams have left the script already; this only covers a stream destroyed
    // without its close having run to the end.
    if (!registered_id.empty())
        GetScript().UnregisterStream(registered_id, &control);
    --GetScript().streams_alive;
}

GenTL::GC_ERROR TestDataStream::DoOpen()
{
    const GenTL::GC_ERROR err = GenTLDataStream::DoOpen();
    if (err != GenTL::GC_ERR_SUCCESS)
        return err;
    // A stream lives on the connection it was made for: opened after that connection
    // ended, it would stream from a camera that is no longer there.
    if (!*connection)
        ++GetScript().streams_opened_without_connection;
    // Drops the calls logged so far, including any from the base open, so the log covers this
    // opening alone.
    engine.ClearCalls();
    // Kept because both DoClose and the destructor unregister by it; empty means not registered.
    registered_id = GetID();
    GetScript().RegisterStream(registered_id, &control);
    return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR TestDataStream::DoClose()
{
    // Out of the tests' reach first, so that no test command runs into the close.
    GetScript().UnregisterStream(registered_id, &control);
    registered_id.clear();
    // The error is returned only at the end, so the bookkeeping below runs even when the base
    // close fails.
    const GenTL::GC_ERROR err = GenTLDataStream::DoClose();
    // Read after the base close so that breaches during it count too. The engine keeps each fault
    // text once, so this adds the number of different faults, not of occurrences.
    GetScript().engine_contract_breaches += static_cast<int>(engine.Faults().size());
    std::lock_guard<std::mutex> guard(known_mutex);
    known.clear();
    return err;
}

bool TestDataStream::GetCustomModuleEventConfig(size_t& data_size)
{
    data_size = MODULE_EVENT_DATA_SIZE;
    return true;
}

bool TestDataStream::KnowsPayloadSize() const
{
    // A scripted size of 0 stands for a payload size the stream does not know.
    return GetScript().stream_payload_size != 0;
}

size_t TestDataStream::PayloadSize() const
{
    return GetScript().stream_payload_size;
}

GenTLCore::SharedPointer<GenTLCore::GenTLBuffer> TestDataStream::CreateBuffer(void* base, size_t size, void* user_ptr,
                                                                              bool aux)
{
    GenTLCore::SharedPointer<GenTLCore::GenTLBuffer> buffer =
        GenTLCore::MakeSharedPointer<TestBuffer>(*this, base, size, user_ptr, aux, GetStreamTag());
    // Entered before the caller gets the buffer, so TestBuffer::DoOpen finds it missing only if
    // DoClose has cleared the set in between.
    std::lock_guard<std::mutex> guard(known_mutex);
    known.insert(buffer.get());
    return buffer;
}

bool TestDataStream::Knows(const GenTLCore::GenTLBuffer* buffer) const
{
    std::lock_guard<std::mutex> guard(known_mutex);
    return known.count(buffer) != 0;
}

GenTL::GC_ERROR TestDataStream::ConfigureStream()
{
    engine.Log("ConfigureStream");
    return ScriptedResult("ConfigureStream: the test stream refused its configuration",
                          GetScript().configure_stream_error);
}

bool TestDataStream::PrepareBufferForStreaming(GenTLCore::GenTLBuffer* buffer)
{
    // Auxiliary buffers get a name of their own, so counting "Prepare" calls leaves them out.
    engine.Log(buffer->IsAuxiliary() ? "PrepareAux" : "Prepare");
    return GetScript().prepare_buffer_result;
}

bool TestDataStream::DeconfigureStream()
{
    engine.Log("DeconfigureStream");
    return GetScript().deconfigure_stream_result;
}

GenTL::GC_ERROR TestDataStream::StartStream()
{
    engine.Log("StartStream");
    return ScriptedResult("StartStream: the test device refused to stream", GetScript().start_stream_error);
}

bool TestDataStream::StopStream()
{
    // Logs the call itself, and marks the engine as ended when the caller is the thread that last
    // waited for a buffer, which also lets Settle return.
    engine.NoteStopStream();
    return GetScript().stop_stream_result;
}

void TestDataStream::AbortAcquisitionEngine()
{
    engine.Abort();
}

void TestDataStream::ArmAcquisitionEngine()
{
    // The interval is read from the script at each arming, so a change there waits for the next
    // one. At 0 buffers are filled only by Fill; at 20 a wait of 20 ms without a delivery fills
    // the oldest scheduled buffer.
    engine.SetFreeRun(std::chrono::milliseconds(GetScript().free_run_interval_ms.load()));
    engine.Arm();
}

void TestDataStream::ScheduleBufferForAcquisition(GenTLCore::GenTLBuffer* buffer)
{
    engine.Schedule(buffer);
}

GenTLCore::GenTLDataStream::WaitBufStatus TestDataStream::WaitForBuffer(GenTLCore::GenTLBuffer*& buffer)
{
    // Raised for as long as the engine thread is inside the wait, and lowered whatever status ends
    // it.
    ++GetScript().engine_waits_in_progress;
    const WaitBufStatus status = engine.Wait(buffer);
    --GetScript().engine_waits_in_progress;
    return status;
}

void TestDataStream::ReleaseScheduledBuffers(std::vector<GenTLCore::GenTLBuffer*>& buffers)
{
    engine.Release(buffers);
}

uint64_t TestDataStream::GetCounterValue(StreamCounter) const
{
    // The engine keeps no counts of its own, as the camera producer's does not.
    return 0;
}

GenTL::GC_ERROR TestDataStream::ResetAcquisitionEngine()
{
    engine.Log("ResetEngine");
    return ScriptedResult("StreamOpen: the test engine could not be reset", GetScript().reset_engine_error);
}

void TestDataStream::CleanupAcquisitionEngine()
{
    engine.Log("CleanupEngine");
}

bool TestDataStream::SetAcquisitionEngineThreadPriority(int policy, int priority)
{
    // The values are only stored for the getter to hand back; no thread's priority changes here.
    engine_policy = policy;
    engine_priority = priority;
    return true;
}

bool TestDataStream::GetAcquisitionEngineThreadPriority(int& policy, int& priority)
{
    policy = engine_policy;
    priority = engine_priority;
    return true;
}

// ---- Control ----

bool TestDataStream::Control::Fill(const Script::Frame& frame)
{
    // False means the frame was lost, because no buffer was scheduled or the engine was aborted;
    // the engine counts it as a drop.
    return engine.Fill(frame.id, frame.data_size, frame.complete) != nullptr;
}

bool TestDataStream::Control::Settle(uint32_t limit_ms)
{
    // False when the limit passes before the engine thread has dealt with the filled buffers.
    return engine.Settle(std::chrono::milliseconds(limit_ms));
}

void TestDataStream::Control::FailEngine(int32_t status)
{
    // The number is passed on unchecked as the status the wait returns, so it must be a
    // WaitBufStatus value.
    engine.FailNextWait(static_cast<WaitBufStatus>(status));
}

size_t TestDataStream::Control::NumScheduled() const
{
    // Filled buffers not yet collected are left out: after three are scheduled and one is filled,
    // this gives 2.
    return engine.Scheduled().size();
}

std::vector<std::string> TestDataStream::Control::Calls() const
{
    return engine.Calls();
}

std::vector<std::string> TestDataStream::Control::Faults() const
{
    return engine.Faults();
}

} // namespace TestProducer
