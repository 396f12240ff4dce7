// Frames: fetching them from the camera library, cleaning them up and converting them
// into consumer buffers. The conversion itself lives in FrameConversion.

#include "TzaBox.h"

#include "FrameConversion.h"
#include "GenTLBufferLYR.h"
#include "Logger.h"

namespace GenTLCore
{
namespace Lyr
{
namespace
{
constexpr uint32_t FRAME_WAIT_MS = 2000;
}

GC_ERROR TzaBox::GetFrame(void*& frame)
{
    TZA_Frame* received = nullptr;
    const TZA_Status status = TZAgetFrame(handle, &received, FRAME_WAIT_MS);
    if (status != TZA_StatusOk)
        return ToGcErr(status);
    frame = received;
    return GenTL::GC_ERR_SUCCESS;
}

bool TzaBox::CleanUpFrame(void* frame)
{
    if (CleanUpChannels(*static_cast<TZA_Frame*>(frame)))
        return true;
    FreeFrame(frame);
    return false;
}

void TzaBox::ToBufferLyr(void* frame, GenTLBufferLYR* buffer)
{
    GENTL_ASSERT_MSG(!IsGendcEnabled(), "!gendc_enabled");
    ConvertFrame(*static_cast<const TZA_Frame*>(frame), static_cast<uint8_t*>(buffer->GetContiguousBase()),
                 buffer->GetContiguousSize(), buffer->Description());
    FreeFrame(frame);
}

// A frame the library refuses to take back is lost to it, but the stream goes on: the
// refusal is logged, never fatal.
void TzaBox::FreeFrame(void*& frame)
{
    TZA_Frame* f = static_cast<TZA_Frame*>(frame);
    const TZA_Status status = TZAfreeFrame(&f);
    if (status != TZA_StatusOk)
    {
        TLLOG("Stream", TLLOG_ERROR) << "TZAfreeFrame failed with status " << static_cast<int32_t>(status)
                                     << ", the frame is not given back" << std::endl;
    }
    frame = nullptr;
}

uint64_t TzaBox::ToPixelFormat(TZA_ChannelId id, TZA_DataFormat format, bool)
{
    return PixelFormatOf(id, format);
}

GenTL::PARTDATATYPE_ID TzaBox::ToDataType(TZA_ChannelId id, TZA_DataFormat format, bool xyz)
{
    return DataTypeOf(id, format, xyz);
}

uint64_t TzaBox::ToPurposeId(TZA_ChannelId id)
{
    return PurposeIdOf(id);
}

} // namespace Lyr
} // namespace GenTLCore
