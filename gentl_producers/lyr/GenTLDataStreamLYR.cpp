#include "GenTLDataStreamLYR.h"

#include "ErrorHandling.h"
#include "GenTLBufferLYR.h"

namespace GenTLCore
{
namespace Lyr
{

GenTLDataStreamLYR::GenTLDataStreamLYR(const SharedPointer<StreamTagLYR>& tag, const SharedPointer<TzaBox>& box_)
    : GenTLDataStream(tag), box(box_)
{
}

bool GenTLDataStreamLYR::GetCustomModuleEventConfig(size_t& data_size)
{
    data_size = TzaBox::GetMaxEventDataSize();
    return true;
}

SharedPointer<GenTLBuffer> GenTLDataStreamLYR::CreateBuffer(void* base, size_t size, void* user_ptr, bool aux)
{
    return MakeSharedPointer<GenTLBufferLYR>(base, size, user_ptr, aux, GetStreamTag());
}

GC_ERROR GenTLDataStreamLYR::ConfigureStream()
{
    return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, "DSStartAcquisition: the camera stream cannot acquire yet");
}

bool GenTLDataStreamLYR::PrepareBufferForStreaming(GenTLBuffer*) { return true; }
bool GenTLDataStreamLYR::DeconfigureStream() { return true; }

GC_ERROR GenTLDataStreamLYR::StartStream()
{
    return RetErrMsg(GenTL::GC_ERR_NOT_AVAILABLE, "DSStartAcquisition: the camera stream cannot acquire yet");
}

bool GenTLDataStreamLYR::StopStream() { return true; }
void GenTLDataStreamLYR::AbortAcquisitionEngine() {}
void GenTLDataStreamLYR::ArmAcquisitionEngine() {}
void GenTLDataStreamLYR::ScheduleBufferForAcquisition(GenTLBuffer*) {}

GenTLDataStream::WaitBufStatus GenTLDataStreamLYR::WaitForBuffer(GenTLBuffer*&)
{
    return WAITBUF_ABORTED;
}

void GenTLDataStreamLYR::ReleaseScheduledBuffers(std::vector<GenTLBuffer*>&) {}
uint64_t GenTLDataStreamLYR::GetCounterValue(StreamCounter) const { return 0; }
GC_ERROR GenTLDataStreamLYR::ResetAcquisitionEngine() { return GenTL::GC_ERR_SUCCESS; }
void GenTLDataStreamLYR::CleanupAcquisitionEngine() {}

} // namespace Lyr
} // namespace GenTLCore
