// What the consumer learns from the buffer and part queries of a delivered camera frame,
// a single image and a multi-part frame: each answer's value, or its refusal code
// together with the text the consumer then reads as its last error.

#include "LyrProducerSupport.h"
#include "ScriptedFrames.h"
#include "ScriptedStreamSupport.h"
#include "StreamRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace LyrFramesTest;
using namespace GenTL;

namespace
{
// Selects which of the two buffers kept by the fixture a row asks about.
enum class Frame
{
    Image,     // one amplitude channel of 4 x 2 pixels
    MultiPart, // distance, amplitude and the synthesized confidence, 4 x 2 pixels each
};

// The largest index can't be confused with the part numbers in the table, which run from 0 to 3.
constexpr uint32_t NO_PART = UINT32_MAX; // a buffer query, not a part query

// One query and its expected outcome. The part field decides which export is called, and thereby
// which set of commands cmd belongs to: the same number may mean something else to the other
// export. On success only the value is compared, on refusal only the code and the text, so the
// unused field of a row is just a filler.
struct AnswerCase
{
    const char* name;
    Frame frame;
    uint32_t part;
    // A plain integer, because it holds buffer commands, part commands and bare numbers such as
    // 3300 alike.
    int32_t cmd;
    GC_ERROR code;
    uint64_t value;   // answered on success
    // Compared character by character, so spacing counts: the image offset text has two spaces
    // before "for", and tidying it here would fail the test.
    const char* text; // the last error after a refusal
};

// The rows only read from buffers that stay delivered, so they can be added or reordered freely
// within the table. Expected sizes follow from the 4 x 2 pixel frames: every height is 2, for the
// image as for a part. The multi-part frame has parts 0 to 2, which makes index 3 the first
// invalid one. Part 0 of the single image is refused with a different code, GC_ERR_NO_DATA,
// because that buffer has no parts to count at all.
const AnswerCase ANSWERS[] = {
    // A single image answers the image-wide questions itself.
    {"image height", Frame::Image, NO_PART, BUFFER_INFO_HEIGHT, GC_ERR_SUCCESS, 2, ""},
    {"image x-offset", Frame::Image, NO_PART, BUFFER_INFO_XOFFSET, GC_ERR_SUCCESS, 0, ""},
    {"image y-offset", Frame::Image, NO_PART, BUFFER_INFO_YOFFSET, GC_ERR_SUCCESS, 0, ""},
    {"image x-padding", Frame::Image, NO_PART, BUFFER_INFO_XPADDING, GC_ERR_SUCCESS, 0, ""},
    {"image y-padding", Frame::Image, NO_PART, BUFFER_INFO_YPADDING, GC_ERR_SUCCESS, 0, ""},
    {"image delivered height", Frame::Image, NO_PART, BUFFER_INFO_DELIVERED_IMAGEHEIGHT, GC_ERR_SUCCESS, 2, ""},
    {"image offset", Frame::Image, NO_PART, BUFFER_INFO_IMAGEOFFSET, GC_ERR_SUCCESS, 0, ""},
    {"image pixel format namespace", Frame::Image, NO_PART, BUFFER_INFO_PIXELFORMAT_NAMESPACE, GC_ERR_SUCCESS,
     PIXELFORMAT_NAMESPACE_PFNC_32BIT, ""},
    {"image pixel endianness", Frame::Image, NO_PART, BUFFER_INFO_PIXEL_ENDIANNESS, GC_ERR_SUCCESS,
     PIXELENDIANNESS_LITTLE, ""},
    {"image chunk payload size", Frame::Image, NO_PART, BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE, GC_ERR_NOT_AVAILABLE, 0,
     "GetBufferInfo: chunk payload size available only for chunk-based payload types"},
    {"image chunk layout ID", Frame::Image, NO_PART, BUFFER_INFO_CHUNKLAYOUTID, GC_ERR_NOT_AVAILABLE, 0,
     "GetBufferInfo: chunk layout ID not supported by the device"},
    {"image file name", Frame::Image, NO_PART, BUFFER_INFO_FILENAME, GC_ERR_NOT_AVAILABLE, 0,
     "GetBufferInfo: file payload not supported by this implementation"},
    {"image timestamp", Frame::Image, NO_PART, BUFFER_INFO_TIMESTAMP, GC_ERR_NOT_AVAILABLE, 0,
     "GetBufferInfo: timestamps not supported by the device"},
    {"image part data type", Frame::Image, 0, BUFFER_PART_INFO_DATA_TYPE, GC_ERR_NO_DATA, 0,
     "GetBufferPartInfo: buffer does not contain multi-part payload"},

    // A multi-part frame sends image-wide questions to the parts.
    {"multi-part width", Frame::MultiPart, NO_PART, BUFFER_INFO_WIDTH, GC_ERR_NO_DATA, 0,
     "GetBufferInfo: width should be queried per-part for multi-part payload"},
    {"multi-part height", Frame::MultiPart, NO_PART, BUFFER_INFO_HEIGHT, GC_ERR_NO_DATA, 0,
     "GetBufferInfo: height should be queried per-part for multi-part payload"},
    {"multi-part x-offset", Frame::MultiPart, NO_PART, BUFFER_INFO_XOFFSET, GC_ERR_NO_DATA, 0,
     "GetBufferInfo: x-offset should be queried per-part for multi-part payload"},
    {"multi-part y-offset", Frame::MultiPart, NO_PART, BUFFER_INFO_YOFFSET, GC_ERR_NO_DATA, 0,
     "GetBufferInfo: y-offset should be queried per-part for multi-part payload"},
    {"multi-part x-padding", Frame::MultiPart, NO_PART, BUFFER_INFO_XPADDING, GC_ERR_NO_DATA, 0,
     "GetBufferInfo: x-padding should be queried per-part for multi-part payload"},
    {"multi-part delivered-height", Frame::MultiPart, NO_PART, BUFFER_INFO_DELIVERED_IMAGEHEIGHT, GC_ERR_NO_DATA, 0,
     "GetBufferInfo: delivered-height should be queried per-part for multi-part payload"},
    {"multi-part pixel format", Frame::MultiPart, NO_PART, BUFFER_INFO_PIXELFORMAT, GC_ERR_NO_DATA, 0,
     "GetBufferInfo: pixel format should be queried per-part for multi-part payload"},
    {"multi-part pixel format namespace", Frame::MultiPart, NO_PART, BUFFER_INFO_PIXELFORMAT_NAMESPACE, GC_ERR_NO_DATA,
     0, "GetBufferInfo: pixel format namespace should be queried per-part for multi-part payload"},
    {"multi-part y-padding", Frame::MultiPart, NO_PART, BUFFER_INFO_YPADDING, GC_ERR_NO_DATA, 0,
     "GetBufferInfo: y-padding not available for multi-part payload"},
    {"multi-part image offset", Frame::MultiPart, NO_PART, BUFFER_INFO_IMAGEOFFSET, GC_ERR_NO_DATA, 0,
     "GetBufferInfo: image offset query not supported  for multi-part and GenDC payloads"},
    {"multi-part pixel endianness", Frame::MultiPart, NO_PART, BUFFER_INFO_PIXEL_ENDIANNESS, GC_ERR_SUCCESS,
     PIXELENDIANNESS_LITTLE, ""},
    {"multi-part chunk payload size", Frame::MultiPart, NO_PART, BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE,
     GC_ERR_NOT_AVAILABLE, 0, "GetBufferInfo: chunk payload size available only for chunk-based payload types"},
    {"multi-part chunk layout ID", Frame::MultiPart, NO_PART, BUFFER_INFO_CHUNKLAYOUTID, GC_ERR_NOT_AVAILABLE, 0,
     "GetBufferInfo: chunk layout ID not supported by the device"},
    {"multi-part file name", Frame::MultiPart, NO_PART, BUFFER_INFO_FILENAME, GC_ERR_NOT_AVAILABLE, 0,
     "GetBufferInfo: file payload not supported by this implementation"},

    // The parts: distance (0), amplitude (1), confidence (2).
    {"distance data type", Frame::MultiPart, 0, BUFFER_PART_INFO_DATA_TYPE, GC_ERR_SUCCESS, PART_DATATYPE_3D_IMAGE, ""},
    {"amplitude data type", Frame::MultiPart, 1, BUFFER_PART_INFO_DATA_TYPE, GC_ERR_SUCCESS, PART_DATATYPE_2D_IMAGE,
     ""},
    {"confidence data type", Frame::MultiPart, 2, BUFFER_PART_INFO_DATA_TYPE, GC_ERR_SUCCESS,
     PART_DATATYPE_CONFIDENCE_MAP, ""},
    {"part format namespace", Frame::MultiPart, 1, BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE, GC_ERR_SUCCESS,
     PIXELFORMAT_NAMESPACE_PFNC_32BIT, ""},
    {"part height", Frame::MultiPart, 0, BUFFER_PART_INFO_HEIGHT, GC_ERR_SUCCESS, 2, ""},
    {"part delivered height", Frame::MultiPart, 2, BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT, GC_ERR_SUCCESS, 2, ""},
    {"part x-offset", Frame::MultiPart, 1, BUFFER_PART_INFO_XOFFSET, GC_ERR_SUCCESS, 0, ""},
    {"part y-offset", Frame::MultiPart, 1, BUFFER_PART_INFO_YOFFSET, GC_ERR_SUCCESS, 0, ""},
    {"part x-padding", Frame::MultiPart, 1, BUFFER_PART_INFO_XPADDING, GC_ERR_SUCCESS, 0, ""},
    {"part source ID", Frame::MultiPart, 1, BUFFER_PART_INFO_SOURCE_ID, GC_ERR_SUCCESS, 0, ""},
    {"part region ID", Frame::MultiPart, 1, BUFFER_PART_INFO_REGION_ID, GC_ERR_SUCCESS, 0, ""},
    {"part region ID under its other number", Frame::MultiPart, 2, 3300, GC_ERR_SUCCESS, 0, ""},
    {"part purpose ID under its other number", Frame::MultiPart, 2, 3301, GC_ERR_SUCCESS, 6, ""},
    {"part beyond the parts", Frame::MultiPart, 3, BUFFER_PART_INFO_DATA_TYPE, GC_ERR_INVALID_INDEX, 0,
     "GetBufferPartInfo: invalid part index, exceeding number of reported parts."},
};

// The frames are delivered once, before the table: the consumer keeps both buffers.
class BufferAnswers : public ScriptedStream
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the lines below already use its rig.
        ScriptedStream::SetUp();
        // One buffer for each frame. Neither is queued again, so the second frame can't overwrite
        // the first, and both handles keep describing their own frame for the whole table.
        rig->Announce(2, 4096);
        ASSERT_EQ(rig->Start(), GC_ERR_SUCCESS);
        // Eight samples for 4 x 2 pixels. The frame is fetched before the next one is scripted,
        // which ties each handle to its frame without a look at the frame ID.
        Script({U16(TZA_ChannelIdAmplitude, 4, 2, Filled<uint16_t>(8, 9))}, 1);
        image = rig->Next();
        // A missing frame ends the setup here, and the test body doesn't run, so the table is
        // never asked of a null handle.
        ASSERT_NE(image, nullptr);
        // Only distance and amplitude are scripted; the confidence that the table expects as part
        // 2 is added on the way to the consumer.
        Script(DistanceAmplitude(), 2);
        multi_part = rig->Next();
        ASSERT_NE(multi_part, nullptr);
    }

    BUFFER_HANDLE image = nullptr;
    BUFFER_HANDLE multi_part = nullptr;
};

// Runs the whole table in one test on the same two buffers. Most checks are EXPECTs, so one wrong
// answer doesn't hide the rows after it, and the trace names the row that failed.
TEST_F(BufferAnswers, EachQueryAnswersItsValueOrItsRefusalAndText)
{
    for (const AnswerCase& c : ANSWERS)
    {
        SCOPED_TRACE(c.name);
        const BUFFER_HANDLE b = c.frame == Frame::Image ? image : multi_part;
        // A pattern, so that a zero answer shows it was written.
        uint8_t raw[16];
        std::memset(raw, 0xA5, sizeof raw);
        // In: the room in raw. Out: the bytes written. It is set anew for each row, or a short
        // answer would shrink the room for the next query.
        size_t size = sizeof raw;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // The type is passed because the call has a parameter for it, but it isn't compared; the
        // rows check value, code and text.
        const GC_ERROR code = c.part == NO_PART
                                  ? rig->api.DSGetBufferInfo(rig->stream, b, c.cmd, &type, raw, &size)
                                  : rig->api.DSGetBufferPartInfo(rig->stream, b, c.part, c.cmd, &type, raw, &size);
        EXPECT_EQ(code, c.code);
        // With an unexpected code neither the value nor the text of the row applies. The mismatch
        // is already recorded, so the next row follows.
        if (code != c.code)
            continue;
        if (code == GC_ERR_SUCCESS)
        {
            // Keeps the copy below inside value, as raw has room for 16 bytes and value for 8.
            // This one is fatal: a longer answer ends the test.
            ASSERT_LE(size, sizeof(uint64_t));
            // Starting from zero lets answers of different widths share one comparison: on a
            // little-endian host a 4-byte height of 2 fills the low half and the rest stays 0, so
            // value is 2. Had the query reported 4 bytes without writing them, the pattern would
            // give 0xA5A5A5A5 instead, which matches no row.
            uint64_t value = 0;
            std::memcpy(&value, raw, size);
            EXPECT_EQ(value, c.value);
            continue;
        }
        // Read straight after the refused query, before another call into the library can replace
        // the error. The stored code must agree with the returned one, and the text with the row.
        const TestSupport::LastError last = consumer.GetLastError();
        EXPECT_EQ(last.code, c.code);
        EXPECT_EQ(last.text, c.text);
    }
}

} // namespace
