// The chunk trailer parsers over crafted byte areas: valid chains in both byte orders,
// lengths that reach before the start of the area at every position of a chain, areas
// shorter than a trailer, areas beyond the data or the memory, the walk over a GenDC
// region, and the consumer's chunk query on top of a parser.

#include "AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace StreamTest;

namespace
{
using ChunkList = std::vector<S_SINGLE_CHUNK_DATA>;

const char* const OVERFLOW_TEXT = "GetBufferChunkData: reported chunk data size overflows the buffer";

enum class Layout
{
    U3V,
    GEV
};

const char* LayoutErrorText(Layout layout)
{
    return layout == Layout::U3V ? "GetBufferChunkData: invalid U3V chunk data layout discovered"
                                 : "GetBufferChunkData: invalid GEV chunk data layout discovered";
}

// A buffer whose producer lists its chunks with the U3V parser over the filled bytes, as
// the camera producer does, and which lets the tests call every parser.
class ChunkAreaBuffer : public ScriptedBuffer
{
public:
    using GenTLBuffer::ParseChunkDataGenDC;
    using GenTLBuffer::ParseChunkDataGEV;
    using GenTLBuffer::ParseChunkDataU3V;
    using ScriptedBuffer::ScriptedBuffer;

    GC_ERROR Parse(Layout layout, size_t length, ChunkList& out) const
    {
        return layout == Layout::U3V ? ParseChunkDataU3V(length, out) : ParseChunkDataGEV(length, out);
    }

protected:
    GC_ERROR ParseChunkData(std::vector<SINGLE_CHUNK_DATA>& out) const override
    {
        size_t filled = 0;
        size_t size = sizeof(filled);
        INFO_DATATYPE type = 0;
        const GC_ERROR err = GetBufferInfo(BUFFER_INFO_SIZE_FILLED, &type, &filled, &size);
        return err != GC_ERR_SUCCESS ? err : ParseChunkDataU3V(filled, out);
    }
};

struct Chunk
{
    uint32_t id;
    uint32_t length;
};

void PutU32(std::vector<uint8_t>& area, size_t at, uint32_t value, Layout layout)
{
    for (size_t i = 0; i < 4; ++i)
    {
        const size_t shift = layout == Layout::U3V ? 8 * i : 8 * (3 - i);
        area[at + i] = static_cast<uint8_t>(value >> shift);
    }
}

// Chunks back to back, each with its data bytes and its trailer.
std::vector<uint8_t> BuildArea(const std::vector<Chunk>& chunks, Layout layout)
{
    std::vector<uint8_t> area;
    for (const Chunk& chunk : chunks)
    {
        for (uint32_t i = 0; i < chunk.length; ++i)
            area.push_back(static_cast<uint8_t>(0xA0 + i));
        area.resize(area.size() + 8);
        PutU32(area, area.size() - 8, chunk.id, layout);
        PutU32(area, area.size() - 4, chunk.length, layout);
    }
    return area;
}

// Where the trailer of chunk `index` keeps its length field.
size_t LengthFieldOffset(const std::vector<Chunk>& chunks, size_t index)
{
    size_t end = 0;
    for (size_t i = 0; i <= index; ++i)
        end += chunks[i].length + 8;
    return end - 4;
}

// What a consumer must see in the list: the last chunk first.
ChunkList ExpectedList(const std::vector<Chunk>& chunks)
{
    ChunkList list;
    ptrdiff_t offset = 0;
    for (const Chunk& chunk : chunks)
    {
        list.insert(list.begin(), S_SINGLE_CHUNK_DATA{chunk.id, offset, chunk.length});
        offset += static_cast<ptrdiff_t>(chunk.length) + 8;
    }
    return list;
}

// Field-wise, so a failure names the field that differs.
void ExpectSameList(const ChunkList& actual, const ChunkList& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ(actual[i].ChunkID, expected[i].ChunkID) << "entry " << i;
        EXPECT_EQ(actual[i].ChunkOffset, expected[i].ChunkOffset) << "entry " << i;
        EXPECT_EQ(actual[i].ChunkLength, expected[i].ChunkLength) << "entry " << i;
    }
}

// A list the caller had before a failed parse; it must come back as it was.
const ChunkList EARLIER_ENTRIES = {{0x5EED, 1, 2}};

class ChunkParseTest : public ::testing::Test
{
protected:
    // A delivered buffer whose memory is exactly `bytes` (so a read past it is caught),
    // with `data_size` valid bytes.
    SharedPointer<ChunkAreaBuffer> Delivered(const std::vector<uint8_t>& bytes, uint64_t data_size)
    {
        memory.push_back(bytes.empty() ? std::vector<uint8_t>(1, 0) : bytes);
        auto buffer =
            MakeSharedPointer<ChunkAreaBuffer>(memory.back().data(), memory.back().size(), nullptr, false, tag);
        buffer->PostConstruct();
        buffer->SetQueuedStatus(true);
        buffer->SetScheduledStatus(true);
        buffer->StoreTransferResults(BufferTransferResults_(data_size, data_size, true, false));
        buffer->SetScheduledStatus(false);
        buffer->SetQueuedStatus(false);
        return buffer;
    }
    SharedPointer<ChunkAreaBuffer> Delivered(const std::vector<uint8_t>& bytes)
    {
        return Delivered(bytes, bytes.size());
    }

    ScopedStreamBranding branding;
    SharedPointer<StreamTag> tag = MakeTestTag();
    std::vector<std::vector<uint8_t>> memory;
};

class ChunkParseLayoutTest : public ChunkParseTest, public ::testing::WithParamInterface<Layout>
{
protected:
    // Parses the first `length` bytes and expects the layout error, the list untouched.
    void ExpectLayoutError(const ChunkAreaBuffer& buffer, size_t length)
    {
        ChunkList list = EARLIER_ENTRIES;
        EXPECT_STREAM_ERROR(buffer.Parse(GetParam(), length, list), GC_ERR_PARSING_CHUNK_DATA,
                            LayoutErrorText(GetParam()));
        ExpectSameList(list, EARLIER_ENTRIES);
    }
};

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ChunkParseLayoutTest, ::testing::Values(Layout::U3V, Layout::GEV),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return info.param == Layout::U3V ? std::string("U3V") : std::string("GEV");
                         });

TEST_P(ChunkParseLayoutTest, ValidChainsListFromTheLastChunkToTheFirst)
{
    const struct
    {
        const char* name;
        std::vector<Chunk> chunks;
    } cases[] = {
        {"empty area", {}},
        {"one chunk", {{0x12345678, 20}}},
        {"image then chunk", {{0xA, 100}, {0xB, 16}}},
        {"empty chunks around data", {{0xDEADBEEF, 0}, {0xF000BAAA, 52}, {0xFFFFFFFF, 0}}},
        {"odd lengths", {{1, 3}, {2, 1}, {3, 7}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> area = BuildArea(c.chunks, GetParam());
        auto buffer = Delivered(area);
        ChunkList list = EARLIER_ENTRIES;
        ASSERT_EQ(buffer->Parse(GetParam(), area.size(), list), GC_ERR_SUCCESS);
        ChunkList expected = EARLIER_ENTRIES; // the parser appends
        const ChunkList chunks = ExpectedList(c.chunks);
        expected.insert(expected.end(), chunks.begin(), chunks.end());
        ExpectSameList(list, expected);
    }
}

TEST_P(ChunkParseLayoutTest, ExampleAreaOfTwoChunksGivesTheSecondFirst)
{
    auto buffer = Delivered(BuildArea({{0xA, 100}, {0xB, 16}}, GetParam()));
    ChunkList list;
    ASSERT_EQ(buffer->Parse(GetParam(), 132, list), GC_ERR_SUCCESS);
    ExpectSameList(list, {{0xB, 108, 16}, {0xA, 0, 100}});
}

// Each trailer in turn claims a chunk reaching before the start of the area, the chunks
// after it stay valid, so the walk reaches the broken trailer. The huge lengths wrap in
// 32-bit arithmetic: 0xFFFFFFF8 + 8 is 0, 0xFFFFFFFF + 8 is 7.
TEST_P(ChunkParseLayoutTest, LengthReachingBeforeTheAreaIsLayoutErrorAtEveryPosition)
{
    const std::vector<Chunk> chunks = {{0xA, 100}, {0xB, 16}, {0xC, 0}};
    for (size_t index = 0; index < chunks.size(); ++index)
    {
        const size_t field = LengthFieldOffset(chunks, index);
        const uint32_t one_byte_too_far = static_cast<uint32_t>(field + 4 - 8 + 1);
        for (uint32_t bad_length : {one_byte_too_far, 0xFFFFFFF8u, 0xFFFFFFFFu})
        {
            SCOPED_TRACE("chunk " + std::to_string(index) + ", length " + std::to_string(bad_length));
            std::vector<uint8_t> area = BuildArea(chunks, GetParam());
            PutU32(area, field, bad_length, GetParam());
            ExpectLayoutError(*Delivered(area), area.size());
        }
    }
}

TEST_P(ChunkParseLayoutTest, AreaShorterThanATrailerIsLayoutError)
{
    // Eight zero bytes would be one valid empty chunk: only the length of the area is wrong.
    auto buffer = Delivered(std::vector<uint8_t>(8, 0));
    for (size_t length = 1; length < 8; ++length)
    {
        SCOPED_TRACE("area of " + std::to_string(length) + " bytes");
        ExpectLayoutError(*buffer, length);
    }
    // The same shortfall at the front of a chain: 3 stray bytes before the first chunk.
    std::vector<uint8_t> area(3, 0);
    const std::vector<uint8_t> chain = BuildArea({{0xA, 4}, {0xB, 0}}, GetParam());
    area.insert(area.end(), chain.begin(), chain.end());
    ExpectLayoutError(*Delivered(area), area.size());
}

TEST_P(ChunkParseLayoutTest, AreaBeyondTheDataOrTheMemoryIsRefusedBeforeAnyRead)
{
    const std::vector<uint8_t> area = BuildArea({{0xA, 24}}, GetParam()); // 32 bytes
    const struct
    {
        const char* name;
        uint64_t data_size;
        size_t length;
    } cases[] = {
        {"one byte past the data", 16, 17},
        {"whole memory, half of it data", 16, 32},
        // A producer may report more data than fitted; the memory still bounds the area.
        {"past the memory, within the reported data", 1000, 33},
        {"largest length", UINT64_MAX, SIZE_MAX},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto buffer = Delivered(area, c.data_size);
        ChunkList list = EARLIER_ENTRIES;
        EXPECT_STREAM_ERROR(buffer->Parse(GetParam(), c.length, list), GC_ERR_ERROR, OVERFLOW_TEXT);
        ExpectSameList(list, EARLIER_ENTRIES);
    }
}

TEST_P(ChunkParseLayoutTest, TrailersOfTheOtherByteOrderAreNotAccepted)
{
    // Written in the other order, the 16-byte chunk's length reads as 0x10000000.
    const Layout other = GetParam() == Layout::U3V ? Layout::GEV : Layout::U3V;
    const std::vector<uint8_t> area = BuildArea({{0xA, 100}, {0xB, 16}}, other);
    ExpectLayoutError(*Delivered(area), area.size());
}

// ---- The walk over a GenDC region ----

const char* const GENDC_TEXT = "GetBufferChunkData: invalid GenDC chunk data layout discovered";

TEST_F(ChunkParseTest, GenDCWalkCountsOffsetsFromTheRegionStart)
{
    // The region sits 40 bytes into the buffer, after bytes that are no trailers; its end
    // is 12 bytes before the end of the memory, which must not be read.
    std::vector<uint8_t> bytes(40, 0xEE);
    const std::vector<uint8_t> chain = BuildArea({{0xA, 100}, {0xB, 16}}, Layout::U3V);
    bytes.insert(bytes.end(), chain.begin(), chain.end());
    bytes.resize(bytes.size() + 12, 0xEE);
    auto buffer = Delivered(bytes);

    ChunkList list;
    ASSERT_EQ(buffer->ParseChunkDataGenDC(memory.back().data() + 40, chain.size(), list), GC_ERR_SUCCESS);
    ExpectSameList(list, {{0xB, 108, 16}, {0xA, 0, 100}});

    list.clear();
    ASSERT_EQ(buffer->ParseChunkDataGenDC(nullptr, 0, list), GC_ERR_SUCCESS);
    EXPECT_TRUE(list.empty());
}

TEST_F(ChunkParseTest, GenDCWalkRefusesBrokenChainsAndMissingMemory)
{
    std::vector<uint8_t> too_long = BuildArea({{0xA, 4}, {0xB, 8}}, Layout::U3V);
    PutU32(too_long, too_long.size() - 4, 13, Layout::U3V); // 13 + 8 > 20 bytes before it
    const std::vector<uint8_t> big_endian = BuildArea({{0xA, 4}, {0xB, 8}}, Layout::GEV);
    const std::vector<uint8_t> short_area(5, 0);
    auto buffer = Delivered(std::vector<uint8_t>(8, 0));
    const struct
    {
        const char* name;
        const void* region;
        size_t length;
    } cases[] = {
        {"length before the region", too_long.data(), too_long.size()},
        {"big-endian trailers", big_endian.data(), big_endian.size()},
        {"shorter than a trailer", short_area.data(), short_area.size()},
        {"no memory", nullptr, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChunkList list = EARLIER_ENTRIES;
        EXPECT_STREAM_ERROR(buffer->ParseChunkDataGenDC(c.region, c.length, list), GC_ERR_PARSING_CHUNK_DATA,
                            GENDC_TEXT);
        ExpectSameList(list, EARLIER_ENTRIES);
    }
}

// ---- The consumer's query on top of the parser ----

TEST_F(ChunkParseTest, ChunkQueryListsTheParsedTrailersOrPassesTheParseErrorOn)
{
    const std::vector<uint8_t> area = BuildArea({{0xDEADBEEF, 100}, {0xF000BAAA, 52}}, Layout::U3V);
    auto good = Delivered(area);
    size_t count = 0;
    ASSERT_EQ(good->GetBufferChunkData(nullptr, &count), GC_ERR_SUCCESS);
    ASSERT_EQ(count, 2u);
    SINGLE_CHUNK_DATA list[3] = {};
    count = 3;
    ASSERT_EQ(good->GetBufferChunkData(list, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    ExpectSameList(ChunkList(list, list + 2), {{0xF000BAAA, 108, 52}, {0xDEADBEEF, 0, 100}});

    std::vector<uint8_t> broken = area;
    PutU32(broken, broken.size() - 4, 0xFFFFFFF8u, Layout::U3V);
    auto bad = Delivered(broken);
    count = 3;
    EXPECT_STREAM_ERROR(bad->GetBufferChunkData(list, &count), GC_ERR_PARSING_CHUNK_DATA,
                        "GetBufferChunkData: invalid U3V chunk data layout discovered");
    EXPECT_EQ(count, 3u);
}

} // namespace
