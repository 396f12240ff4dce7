#ifndef GENTL_PRODUCERS_LYR_GENTL_DATA_STREAM_LYR_H
#define GENTL_PRODUCERS_LYR_GENTL_DATA_STREAM_LYR_H

#include "GenTLDataStream.h"
#include "StreamTagLYR.h"
#include "TzaBox.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GenTLCore
{
namespace Lyr
{

// The camera's one data stream, sharing the Device's camera wrapper. It opens, closes
// and takes buffers; it does not acquire yet, so a start is refused.
class GenTLDataStreamLYR : public GenTLDataStream
{
public:
    GenTLDataStreamLYR(const SharedPointer<StreamTagLYR>& tag, const SharedPointer<TzaBox>& box);
    ~GenTLDataStreamLYR() override = default;

protected:
    bool GetCustomModuleEventConfig(size_t& data_size) override;
    bool ModifiesPayload() const override { return false; }
    bool KnowsPayloadSize() const override { return false; }
    bool ImplementsGenDC() const override { return false; }
    SharedPointer<GenTLBuffer> CreateBuffer(void* base, size_t size, void* user_ptr, bool aux) override;

    GC_ERROR ConfigureStream() override;
    bool PrepareBufferForStreaming(GenTLBuffer* buffer) override;
    bool DeconfigureStream() override;
    GC_ERROR StartStream() override;
    bool StopStream() override;
    void AbortAcquisitionEngine() override;
    void ArmAcquisitionEngine() override;
    void ScheduleBufferForAcquisition(GenTLBuffer* buffer) override;
    WaitBufStatus WaitForBuffer(GenTLBuffer*& buffer) override;
    void ReleaseScheduledBuffers(std::vector<GenTLBuffer*>& buffers) override;
    uint64_t GetCounterValue(StreamCounter counter) const override;
    GC_ERROR ResetAcquisitionEngine() override;
    void CleanupAcquisitionEngine() override;

private:
    const SharedPointer<TzaBox> box;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
