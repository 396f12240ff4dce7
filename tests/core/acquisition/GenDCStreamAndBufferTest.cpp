// The two places the framework uses the GenDC toolkit: the data stream's default flow
// mapping table, and the parser a buffer hands out over its own memory.

#include "AcquisitionTestSupport.h"
#include "GenDCProtocolSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace StreamTest;

namespace
{
using Bytes = std::vector<uint8_t>;

// Adds nothing to StreamFixture; a type of its own gives these tests their own suite name.
class GenDCStreamTest : public StreamFixture
{
};

TEST_F(GenDCStreamTest, FlowTableIsBuiltFromTheProducersFlowSizes)
{
    branding->composite = true;
    stream->flows = {100, 200};
    const Bytes expected = {0x00, 0x70, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                            0x00, 0x02, 0x00, 0x00, 0x00, 100,  0,    0,    0,    0,    0,
                            0,    0,    200,  0,    0,    0,    0,    0,    0,    0};
    // The output is larger than the table and prefilled with a nonzero byte, so the zeros in the
    // result must have been written by the call, and size must drop from 64 to the 32 bytes of the
    // table.
    Bytes out(64, 0xEE);
    size_t size = out.size();
    INFO_DATATYPE type = 0;
    ASSERT_EQ(stream->GetStreamInfo(STREAM_INFO_FLOW_TABLE, &type, out.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + size), expected);

    // The table follows the producer's current flows.
    stream->flows = {7};
    // The previous call left the length of the first table in size, so the full capacity has to be
    // set again.
    size = out.size();
    ASSERT_EQ(stream->GetStreamInfo(STREAM_INFO_FLOW_TABLE, &type, out.data(), &size), GC_ERR_SUCCESS);
    // The second table is read back through the parser instead of compared byte by byte. The
    // single flow of 7 shows that nothing of the earlier 100 and 200 remains.
    EXPECT_EQ(FlowMappingTable(Bytes(out.begin(), out.begin() + size)).GetFlowSizes(), std::vector<uint64_t>{7});
}

// A buffer that lets the test ask for its GenDC parser.
class GenDCBuffer : public ScriptedBuffer
{
public:
    using GenTLBuffer::GetGenDCParser;
    using ScriptedBuffer::ScriptedBuffer;
};

// Works on buffers without any stream. The branding is declared before the tag, so it is
// constructed first and destroyed last.
class GenDCBufferTest : public ::testing::Test
{
protected:
    ScopedStreamBranding branding;
    SharedPointer<StreamTag> tag = MakeTestTag();
};

TEST_F(GenDCBufferTest, AContiguousBufferIsOneRegion)
{
    GenDCBuilder builder;
    builder.AppendImage(0, 16, 1, 4, 4, 0, 0, 0x01080001);
    // The image is appended at data offset 0 because the descriptor's size is known only once the
    // image is in it. Shifting by that size then places the 16 data bytes right behind the
    // descriptor. The bytes are fetched after the shift, or they would still hold the old offset.
    const uint64_t descriptor_size = builder.GetDescriptorSize();
    builder.ShiftDataOffsets(descriptor_size);
    Bytes memory = builder.GetDescriptor();
    // The resize adds the 16 bytes of image data and may move the storage, so it has to come
    // before memory.data() is handed to a buffer.
    memory.resize(descriptor_size + 16);
    auto buffer = MakeSharedPointer<GenDCBuffer>(memory.data(), memory.size(), nullptr, false, tag);
    buffer->PostConstruct();

    const GenDCContainerInfo_ info = buffer->GetGenDCParser().GetParsedInfo();
    ASSERT_TRUE(info.valid);
    const GenDCPartInfo_& part = info.components.at(0).parts.at(0);
    EXPECT_EQ(part.data_region.address, memory.data() + descriptor_size);
    EXPECT_FALSE(part.out_of_bounds);

    // One byte less memory and the part no longer fits.
    auto smaller = MakeSharedPointer<GenDCBuffer>(memory.data(), memory.size() - 1, nullptr, false, tag);
    smaller->PostConstruct();
    // The component and its part are still listed when the data is cut short; only the part's flag
    // tells that its last byte lies outside the buffer.
    EXPECT_TRUE(smaller->GetGenDCParser().GetParsedInfo().components.at(0).parts.at(0).out_of_bounds);
}

TEST_F(GenDCBufferTest, ACompositeBufferHasOneFlowPerSegment)
{
    GenDCBuilder builder;
    builder.SetFlowMappingTable({0, 16});
    // The flow id applies to the component appended next, so it has to be set before AppendImage.
    builder.SetNextComponentFlowId(1);
    // The image starts at offset 4 of flow 1 and has 12 bytes, so it ends at 16, exactly the size
    // of that flow, and still counts as within bounds.
    builder.AppendImage(4, 12, 1, 4, 3, 0, 0, 0x01080001);
    Bytes descriptor = builder.GetDescriptor();
    Bytes flow1(16, 0);
    // The position of a segment is its flow id: the descriptor is flow 0 and the image data flow
    // 1. The segments hold plain pointers into the two vectors, which must not be resized from
    // here on.
    const SegmentInfos segments = {{descriptor.data(), descriptor.size()}, {flow1.data(), flow1.size()}};
    auto buffer = MakeSharedPointer<GenDCBuffer>(segments, nullptr, false, tag);
    buffer->PostConstruct();

    const GenDCContainerInfo_ info = buffer->GetGenDCParser().GetParsedInfo();
    ASSERT_TRUE(info.valid);
    const GenDCPartInfo_& part = info.components.at(0).parts.at(0);
    EXPECT_EQ(part.flow_id, 1);
    EXPECT_EQ(part.data_region.address, flow1.data() + 4);
    EXPECT_EQ(part.data_region.size, 12u);
    EXPECT_FALSE(part.out_of_bounds);
}
} // namespace
