#ifndef TEST_PRODUCER_TEST_DATA_STREAM_H
#define TEST_PRODUCER_TEST_DATA_STREAM_H

#include "GenTLDataStream.h"
#include "ScriptedEngine.h"
#include "TestProducerScript.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace TestProducer
{

// Stream `index` of a device: its ID is the device's unique string, a blank and the index.
class TestStreamTag : public GenTLCore::StreamTag
{
public:
    TestStreamTag(std::string device_unique, int index);

    std::string GetDeviceUniqueString() const override { return device_unique; }
    std::string GetUniqueString() const override { return unique; }
    std::string GetInfoString() const override { return "Test stream " + unique; }
    bool VerifyAlternativeID(const std::string&, const std::string&) const override { return false; }

private:
    const std::string device_unique;
    const std::string unique;
};

// The test producer's data stream. Its engine is a ScriptedEngine: it fills the oldest
// buffer it holds only when a test says so through Script::WithStream, and its other hooks
// answer what the script sets. It offers a module event besides the new-buffer and error
// events, as a producer's stream does.
//
// `connection` is the Device's connection the stream was made for; it turns false when
// that connection ends, and the stream counts every open that finds it ended. Its buffers
// likewise count every open of a buffer the stream has forgotten.
class TestDataStream : public GenTLCore::GenTLDataStream
{
public:
    static constexpr size_t MODULE_EVENT_DATA_SIZE = 16;

    TestDataStream(const GenTLCore::SharedPointer<GenTLCore::StreamTag>& tag,
                   std::shared_ptr<const std::atomic<bool>> connection);
    ~TestDataStream() override;

    // Whether the stream made `buffer` since it last closed; a close forgets every buffer.
    bool Knows(const GenTLCore::GenTLBuffer* buffer) const;

protected:
    GenTL::GC_ERROR DoOpen() override;
    GenTL::GC_ERROR DoClose() override;
    bool GetCustomModuleEventConfig(size_t& data_size) override;

    bool ModifiesPayload() const override { return GetScript().stream_modifies_payload; }
    bool KnowsPayloadSize() const override;
    size_t PayloadSize() const override;
    bool ImplementsGenDC() const override { return false; }
    GenTLCore::SharedPointer<GenTLCore::GenTLBuffer> CreateBuffer(void* base, size_t size, void* user_ptr,
                                                                  bool aux) override;

    GenTL::GC_ERROR ConfigureStream() override;
    bool PrepareBufferForStreaming(GenTLCore::GenTLBuffer* buffer) override;
    bool DeconfigureStream() override;
    GenTL::GC_ERROR StartStream() override;
    bool StopStream() override;
    void AbortAcquisitionEngine() override;
    void ArmAcquisitionEngine() override;
    void ScheduleBufferForAcquisition(GenTLCore::GenTLBuffer* buffer) override;
    WaitBufStatus WaitForBuffer(GenTLCore::GenTLBuffer*& buffer) override;
    void ReleaseScheduledBuffers(std::vector<GenTLCore::GenTLBuffer*>& buffers) override;
    uint64_t GetCounterValue(StreamCounter counter) const override;
    GenTL::GC_ERROR ResetAcquisitionEngine() override;
    void CleanupAcquisitionEngine() override;
    bool SetAcquisitionEngineThreadPriority(int policy, int priority) override;
    bool GetAcquisitionEngineThreadPriority(int& policy, int& priority) override;

private:
    // What the tests reach through the script while the stream is open.
    class Control : public Script::StreamControl
    {
    public:
        explicit Control(ScriptedEngine& engine_) : engine(engine_) {}
        bool Fill(const Script::Frame& frame) override;
        bool Settle(uint32_t limit_ms) override;
        void FailEngine(int32_t status) override;
        size_t NumScheduled() const override;
        std::vector<std::string> Calls() const override;
        std::vector<std::string> Faults() const override;

    private:
        ScriptedEngine& engine;
    };

    const std::shared_ptr<const std::atomic<bool>> connection;
    ScriptedEngine engine;
    Control control{engine};
    // The ID the stream is entered under in the script while open.
    std::string registered_id;
    mutable std::mutex known_mutex;
    std::set<const GenTLCore::GenTLBuffer*> known; // under `known_mutex`
    // The engine thread's scheduling as the priority hooks report it.
    std::atomic<int> engine_policy{0};
    std::atomic<int> engine_priority{0};
};

} // namespace TestProducer

#endif
