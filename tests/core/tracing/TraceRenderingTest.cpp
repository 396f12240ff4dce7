// The texts the call trace shows for GenTL values: names of codes and enumeration values,
// and the capped dumps of texts, raw bytes, get-info values, arrays and output pointers.

#include "GenTLSrvLoggedDumps.h"
#include "GenTLSrvLoggedNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;

namespace
{
using NameFunction = const char* (*)(int);

// The names of one function, value 0 first; a null entry is a value left unnamed.
struct NameTable
{
    const char* function;
    // A plain int parameter lets the test pass values that no enumerator has, such as 999 or
    // INT32_MIN.
    NameFunction name;
    // The index is the value, so an entry inserted or dropped shifts the expectation for those
    // after it, and a gap needs an explicit nullptr. In the DataTypeToStr table the null sits at
    // index 2: value 2 must give "Unknown" and value 3 INFO_DATATYPE_INT16.
    std::vector<const char*> names;
};

// Every enumerator of the GenTL 1.6 header below its custom base, in value order, written
// out here rather than taken from the tracer so that a misspelt or shifted name fails.
const std::vector<NameTable>& NameTables()
{
    // clang-format off
    static const std::vector<NameTable> tables = {
        {"DataTypeToStr", DataTypeToStr,
         {"INFO_DATATYPE_UNKNOWN", "INFO_DATATYPE_STRING", nullptr /* the string list shows as raw bytes */,
          "INFO_DATATYPE_INT16", "INFO_DATATYPE_UINT16", "INFO_DATATYPE_INT32", "INFO_DATATYPE_UINT32",
          "INFO_DATATYPE_INT64", "INFO_DATATYPE_UINT64", "INFO_DATATYPE_FLOAT64", "INFO_DATATYPE_PTR",
          "INFO_DATATYPE_BOOL8", "INFO_DATATYPE_SIZET", "INFO_DATATYPE_BUFFER", "INFO_DATATYPE_PTRDIFF"}},
        {"DeviceAccessFlagsToStr", DeviceAccessFlagsToStr,
         {"DEVICE_ACCESS_UNKNOWN", "DEVICE_ACCESS_NONE", "DEVICE_ACCESS_READONLY", "DEVICE_ACCESS_CONTROL",
          "DEVICE_ACCESS_EXCLUSIVE"}},
        {"AcqStartFlagsToStr", AcqStartFlagsToStr, {"ACQ_START_FLAGS_DEFAULT"}},
        {"AcqStopFlagsToStr", AcqStopFlagsToStr, {"ACQ_STOP_FLAGS_DEFAULT", "ACQ_STOP_FLAGS_KILL"}},
        {"AcqQueueTypeToStr", AcqQueueTypeToStr,
         {"ACQ_QUEUE_INPUT_TO_OUTPUT", "ACQ_QUEUE_OUTPUT_DISCARD", "ACQ_QUEUE_ALL_TO_INPUT",
          "ACQ_QUEUE_UNQUEUED_TO_INPUT", "ACQ_QUEUE_ALL_DISCARD"}},
        {"TLInfoCmdToStr", TLInfoCmdToStr,
         {"TL_INFO_ID", "TL_INFO_VENDOR", "TL_INFO_MODEL", "TL_INFO_VERSION", "TL_INFO_TLTYPE", "TL_INFO_NAME",
          "TL_INFO_PATHNAME", "TL_INFO_DISPLAYNAME", "TL_INFO_CHAR_ENCODING", "TL_INFO_GENTL_VER_MAJOR",
          "TL_INFO_GENTL_VER_MINOR"}},
        {"InterfaceInfoCmdToStr", InterfaceInfoCmdToStr,
         {"INTERFACE_INFO_ID", "INTERFACE_INFO_DISPLAYNAME", "INTERFACE_INFO_TLTYPE"}},
        {"DeviceInfoCmdToStr", DeviceInfoCmdToStr,
         {"DEVICE_INFO_ID", "DEVICE_INFO_VENDOR", "DEVICE_INFO_MODEL", "DEVICE_INFO_TLTYPE",
          "DEVICE_INFO_DISPLAYNAME", "DEVICE_INFO_ACCESS_STATUS", "DEVICE_INFO_USER_DEFINED_NAME",
          "DEVICE_INFO_SERIAL_NUMBER", "DEVICE_INFO_VERSION", "DEVICE_INFO_TIMESTAMP_FREQUENCY"}},
        {"StreamInfoCmdToStr", StreamInfoCmdToStr,
         {"STREAM_INFO_ID", "STREAM_INFO_NUM_DELIVERED", "STREAM_INFO_NUM_UNDERRUN", "STREAM_INFO_NUM_ANNOUNCED",
          "STREAM_INFO_NUM_QUEUED", "STREAM_INFO_NUM_AWAIT_DELIVERY", "STREAM_INFO_NUM_STARTED",
          "STREAM_INFO_PAYLOAD_SIZE", "STREAM_INFO_IS_GRABBING", "STREAM_INFO_DEFINES_PAYLOADSIZE",
          "STREAM_INFO_TLTYPE", "STREAM_INFO_NUM_CHUNKS_MAX", "STREAM_INFO_BUF_ANNOUNCE_MIN",
          "STREAM_INFO_BUF_ALIGNMENT", "STREAM_INFO_FLOW_TABLE", "STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR"}},
        {"BufferInfoCmdToStr", BufferInfoCmdToStr,
         {"BUFFER_INFO_BASE",
          "BUFFER_INFO_SIZE",
          "BUFFER_INFO_USER_PTR",
          "BUFFER_INFO_TIMESTAMP",
          "BUFFER_INFO_NEW_DATA",
          "BUFFER_INFO_IS_QUEUED",
          "BUFFER_INFO_IS_ACQUIRING",
          "BUFFER_INFO_IS_INCOMPLETE",
          "BUFFER_INFO_TLTYPE",
          "BUFFER_INFO_SIZE_FILLED",
          "BUFFER_INFO_WIDTH",
          "BUFFER_INFO_HEIGHT",
          "BUFFER_INFO_XOFFSET",
          "BUFFER_INFO_YOFFSET",
          "BUFFER_INFO_XPADDING",
          "BUFFER_INFO_YPADDING",
          "BUFFER_INFO_FRAMEID",
          "BUFFER_INFO_IMAGEPRESENT",
          "BUFFER_INFO_IMAGEOFFSET",
          "BUFFER_INFO_PAYLOADTYPE",
          "BUFFER_INFO_PIXELFORMAT",
          "BUFFER_INFO_PIXELFORMAT_NAMESPACE",
          "BUFFER_INFO_DELIVERED_IMAGEHEIGHT",
          "BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE",
          "BUFFER_INFO_CHUNKLAYOUTID",
          "BUFFER_INFO_FILENAME",
          "BUFFER_INFO_PIXEL_ENDIANNESS",
          "BUFFER_INFO_DATA_SIZE",
          "BUFFER_INFO_TIMESTAMP_NS",
          "BUFFER_INFO_DATA_LARGER_THAN_BUFFER",
          "BUFFER_INFO_CONTAINS_CHUNKDATA",
          "BUFFER_INFO_IS_COMPOSITE"}},
        {"BufferPartInfoCmdToStr", BufferPartInfoCmdToStr,
         {"BUFFER_PART_INFO_BASE", "BUFFER_PART_INFO_DATA_SIZE", "BUFFER_PART_INFO_DATA_TYPE",
          "BUFFER_PART_INFO_DATA_FORMAT", "BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE", "BUFFER_PART_INFO_WIDTH",
          "BUFFER_PART_INFO_HEIGHT", "BUFFER_PART_INFO_XOFFSET", "BUFFER_PART_INFO_YOFFSET",
          "BUFFER_PART_INFO_XPADDING", "BUFFER_PART_INFO_SOURCE_ID", "BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT",
          "BUFFER_PART_INFO_REGION_ID", "BUFFER_PART_INFO_DATA_PURPOSE_ID"}},
        {"PortInfoCmdToStr", PortInfoCmdToStr,
         {"PORT_INFO_ID", "PORT_INFO_VENDOR", "PORT_INFO_MODEL", "PORT_INFO_TLTYPE", "PORT_INFO_MODULE",
          "PORT_INFO_LITTLE_ENDIAN", "PORT_INFO_BIG_ENDIAN", "PORT_INFO_ACCESS_READ", "PORT_INFO_ACCESS_WRITE",
          "PORT_INFO_ACCESS_NA", "PORT_INFO_ACCESS_NI", "PORT_INFO_VERSION", "PORT_INFO_PORTNAME"}},
        {"URLInfoCmdToStr", URLInfoCmdToStr,
         {"URL_INFO_URL", "URL_INFO_SCHEMA_VER_MAJOR", "URL_INFO_SCHEMA_VER_MINOR", "URL_INFO_FILE_VER_MAJOR",
          "URL_INFO_FILE_VER_MINOR", "URL_INFO_FILE_VER_SUBMINOR", "URL_INFO_FILE_SHA1_HASH",
          "URL_INFO_FILE_REGISTER_ADDRESS", "URL_INFO_FILE_SIZE", "URL_INFO_SCHEME", "URL_INFO_FILENAME"}},
        {"EventTypeToStr", EventTypeToStr,
         {"EVENT_ERROR", "EVENT_NEW_BUFFER", "EVENT_FEATURE_INVALIDATE", "EVENT_FEATURE_CHANGE",
          "EVENT_REMOTE_DEVICE", "EVENT_MODULE"}},
        {"EventInfoCmdToStr", EventInfoCmdToStr,
         {"EVENT_EVENT_TYPE", "EVENT_NUM_IN_QUEUE", "EVENT_NUM_FIRED", "EVENT_SIZE_MAX",
          "EVENT_INFO_DATA_SIZE_MAX"}},
        {"EventDataInfoCmdToStr", EventDataInfoCmdToStr, {"EVENT_DATA_ID", "EVENT_DATA_VALUE", "EVENT_DATA_NUMID"}},
        {"FlowInfoCmdToStr", FlowInfoCmdToStr, {"FLOW_INFO_SIZE"}},
        {"SegmentInfoCmdToStr", SegmentInfoCmdToStr,
         {"SEGMENT_INFO_BASE", "SEGMENT_INFO_SIZE", "SEGMENT_INFO_IS_INCOMPLETE", "SEGMENT_INFO_SIZE_FILLED",
          "SEGMENT_INFO_DATA_SIZE"}},
    };
    // clang-format on
    return tables;
}

// Makes two passes over each table: the indexes it holds, then values outside them. The second
// pass ties the table's length to the function, so naming a further value without extending the
// table fails. AcqStartFlagsToStr has one name, so 0 must be named while 1, 2 and 11 must be
// "Unknown".
TEST(TraceNamesTest, EachFunctionGivesTheStandardNameOfEveryValueItNamesAndUnknownElsewhere)
{
    for (const NameTable& table : NameTables())
    {
        // All functions share the loops below, and the value printed on failure does not tell
        // which function was being checked.
        SCOPED_TRACE(table.function);
        // Signed, because the braced list below mixes count with negative values and must deduce a
        // single element type; a size_t here would not compile there.
        const int count = static_cast<int>(table.names.size());
        // EXPECT_STREQ compares characters rather than addresses, and a failure does not end the
        // loop, so one run reports all the wrong names.
        for (int v = 0; v < count; ++v)
            EXPECT_STREQ(table.name(v), table.names[v] != nullptr ? table.names[v] : "Unknown") << v;
        // Past the last name, below zero, and the producer-specific values from the custom base up.
        for (int v : {-1, -2, count, count + 1, count + 10, 999, 1000, 1001, INT32_MAX, INT32_MIN})
            EXPECT_STREQ(table.name(v), "Unknown") << v;
    }
}

// Result codes are negative and cannot index a NameTable, so position n in the list stands for
// code -1001 - n. The 23 names reach down to -1023, which makes -1024 the first code below them
// that must be "Unknown". A new name belongs at the end of the list, and the first unnamed value
// then has to move too.
TEST(TraceNamesTest, ResultCodesFromSuccessToAmbiguous)
{
    // The codes run downwards from -1001 without gaps.
    const char* const errors[] = {
        "GC_ERR_ERROR",
        "GC_ERR_NOT_INITIALIZED",
        "GC_ERR_NOT_IMPLEMENTED",
        "GC_ERR_RESOURCE_IN_USE",
        "GC_ERR_ACCESS_DENIED",
        "GC_ERR_INVALID_HANDLE",
        "GC_ERR_INVALID_ID",
        "GC_ERR_NO_DATA",
        "GC_ERR_INVALID_PARAMETER",
        "GC_ERR_IO",
        "GC_ERR_TIMEOUT",
        "GC_ERR_ABORT",
        "GC_ERR_INVALID_BUFFER",
        "GC_ERR_NOT_AVAILABLE",
        "GC_ERR_INVALID_ADDRESS",
        "GC_ERR_BUFFER_TOO_SMALL",
        "GC_ERR_INVALID_INDEX",
        "GC_ERR_PARSING_CHUNK_DATA",
        "GC_ERR_INVALID_VALUE",
        "GC_ERR_RESOURCE_EXHAUSTED",
        "GC_ERR_OUT_OF_MEMORY",
        "GC_ERR_BUSY",
        "GC_ERR_AMBIGUOUS",
    };
    // Success is 0 and lies apart from the run of errors, so the loop cannot reach it.
    EXPECT_STREQ(RetValToStr(0), "GC_ERR_SUCCESS");
    int code = -1001;
    for (const char* name : errors)
    {
        EXPECT_STREQ(RetValToStr(code), name) << code;
        // The step has to follow the check, since the first name belongs to -1001 itself. The
        // ninth name, GC_ERR_INVALID_PARAMETER, is thus compared with -1009.
        --code;
    }
    // -1024 and -1000 are the neighbours of the error run, and -1 and 1 those of success, so an
    // off-by-one in either range shows here.
    for (int unnamed : {-1024, -1000, -1, 1, -10000, INT32_MIN, INT32_MAX})
        EXPECT_STREQ(RetValToStr(unnamed), "Unknown") << unnamed;
}

// Heap copies of exactly the declared size, so that a read past it is an ASan report.
std::unique_ptr<uint8_t[]> Exactly(const std::vector<uint8_t>& bytes)
{
    // An empty vector still gets one byte, which is left uninitialised and does not count towards
    // the declared size. The dumps then receive a non-null pointer with size 0 and are expected to
    // answer "{ }" or an empty text, not "{ null }".
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    // The caller owns the block and must keep it in a named variable for as long as a dump, or a
    // pointer cast from it, is in use.
    return copy;
}

// Gives the bytes of a value as they lie in memory, in the host's byte order. T must be trivially
// copyable. Callers name it explicitly, as in BytesOf<int16_t>(-2), because the literal alone
// would deduce int and produce four bytes instead of two.
template <class T>
std::vector<uint8_t> BytesOf(T value)
{
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The type picks the text form only if the buffer holds enough bytes for it; otherwise, and for
// types without a form of their own, hex bytes are expected. The hex form stops after eight bytes:
// a buffer of 8 appears whole, while one of 9 ends with "07 ...".
TEST(TraceDumpTest, InfoBufferByTypeWithinTheDeclaredSize)
{
    struct Case
    {
        const char* what;
        // An integer type rather than an enumeration, which lets cases hold 15, -1 and 1000.
        INFO_DATATYPE type;
        std::vector<uint8_t> bytes; // also the declared size
        const char* expected;
    };
    // Limit values reveal a mixed-up sign or width: eight ff bytes must read 18446744073709551615
    // as UINT64 but -1 as PTRDIFF. Floating-point values are expected with six significant digits,
    // so 3.14159265 becomes 3.14159 and 1e10 becomes 1e+10. A null pointer value prints "0",
    // without the 0x prefix.
    const std::vector<Case> cases = {
        {"int16", INFO_DATATYPE_INT16, BytesOf<int16_t>(-2), "-2"},
        {"uint16", INFO_DATATYPE_UINT16, BytesOf<uint16_t>(65535), "65535"},
        {"int32", INFO_DATATYPE_INT32, BytesOf<int32_t>(-7), "-7"},
        {"uint32", INFO_DATATYPE_UINT32, BytesOf<uint32_t>(4000000000u), "4000000000"},
        {"int64", INFO_DATATYPE_INT64, BytesOf<int64_t>(INT64_MIN), "-9223372036854775808"},
        {"uint64", INFO_DATATYPE_UINT64, BytesOf<uint64_t>(UINT64_MAX), "18446744073709551615"},
        {"ptrdiff", INFO_DATATYPE_PTRDIFF, BytesOf<int64_t>(-1), "-1"},
        {"size_t", INFO_DATATYPE_SIZET, BytesOf<uint64_t>(42), "42"},
        {"float 1.5", INFO_DATATYPE_FLOAT64, BytesOf<double>(1.5), "1.5"},
        {"float 0.001", INFO_DATATYPE_FLOAT64, BytesOf<double>(0.001), "0.001"},
        {"float 1e10", INFO_DATATYPE_FLOAT64, BytesOf<double>(1e10), "1e+10"},
        {"float 6 digits", INFO_DATATYPE_FLOAT64, BytesOf<double>(3.14159265), "3.14159"},
        {"pointer", INFO_DATATYPE_PTR, BytesOf<uint64_t>(0x7a2), "0x7a2"},
        {"null pointer", INFO_DATATYPE_PTR, BytesOf<uint64_t>(0), "0"},
        {"bool true", INFO_DATATYPE_BOOL8, {1}, "1"},
        {"bool false", INFO_DATATYPE_BOOL8, {0}, "0"},
        {"string", INFO_DATATYPE_STRING, {'a', 'b', 'c', 0}, "abc"},
        {"string without NUL", INFO_DATATYPE_STRING, {'a', 'b'}, "ab"},
        {"string stops at NUL", INFO_DATATYPE_STRING, {'a', 0, 'b', 0}, "a"},
        {"unknown type", INFO_DATATYPE_UNKNOWN, {1, 2, 3}, "{ 01 02 03 }"},
        {"string list", INFO_DATATYPE_STRINGLIST, {'a', 0, 0}, "{ 61 00 00 }"},
        {"buffer of 0", INFO_DATATYPE_BUFFER, {}, "{ }"},
        {"buffer of 8", INFO_DATATYPE_BUFFER, {0, 1, 2, 3, 4, 5, 6, 0xff}, "{ 00 01 02 03 04 05 06 ff }"},
        {"buffer of 9", INFO_DATATYPE_BUFFER, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "{ 00 01 02 03 04 05 06 07 ... }"},
        {"type above 14", 15, {0xab}, "{ ab }"},
        {"negative type", -1, {0xab}, "{ ab }"},
        {"custom type", 1000, {0xab, 0xcd}, "{ ab cd }"},
        // A type wider than the declared buffer reads only the buffer's bytes.
        {"uint64 in 2 bytes", INFO_DATATYPE_UINT64, {0x01, 0x02}, "{ 01 02 }"},
        {"int32 in 3 bytes", INFO_DATATYPE_INT32, {0x01, 0x02, 0x03}, "{ 01 02 03 }"},
        {"int16 in 1 byte", INFO_DATATYPE_INT16, {0x7f}, "{ 7f }"},
        {"bool in 0 bytes", INFO_DATATYPE_BOOL8, {}, "{ }"},
        {"pointer in 4 bytes", INFO_DATATYPE_PTR, {1, 0, 0, 0}, "{ 01 00 00 00 }"},
    };
    for (const Case& c : cases)
    {
        const auto data = Exactly(c.bytes);
        // The dump takes the size by address, as the info calls do, so it needs a variable of its
        // own.
        const size_t size = c.bytes.size();
        EXPECT_EQ(DumpInfoBuffer(data.get(), &c.type, &size), c.expected) << c.what;
    }
}

// A null buffer outranks the other two gaps: the first case lacks buffer, type and size and still
// expects "{ null }". No case here lacks both type and size with a buffer present;
// GetInfoOutputsNameTheirTypeAndShowTheSize covers that one and expects the datatype text.
TEST(TraceDumpTest, MissingDataTypeOrSizeGiveFixedTexts)
{
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const size_t size = sizeof data;
    struct Case
    {
        const void* data;
        // False passes a null type pointer; the type field is then unused by the dump and only
        // appears in the failure message.
        bool with_type;
        INFO_DATATYPE type;
        bool with_size;
        const char* expected;
    };
    // A missing size gives the same text for strings, raw buffers and fixed-width types. Even a
    // one-byte BOOL8 is not shown, although its width is known from the type.
    const Case cases[] = {
        {nullptr, false, 0, false, "{ null }"},
        {nullptr, true, INFO_DATATYPE_STRING, true, "{ null }"},
        {nullptr, true, INFO_DATATYPE_UINT64, false, "{ null }"},
        {data, false, 0, true, "{ unknown command datatype }"},
        {data, true, INFO_DATATYPE_STRING, false, "{ unknown buffer size }"},
        {data, true, INFO_DATATYPE_BUFFER, false, "{ unknown buffer size }"},
        {data, true, INFO_DATATYPE_UINT64, false, "{ unknown buffer size }"},
        {data, true, INFO_DATATYPE_BOOL8, false, "{ unknown buffer size }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DumpInfoBuffer(c.data, c.with_type ? &c.type : nullptr, c.with_size ? &size : nullptr), c.expected)
            << c.expected << " type " << c.type;
}

// Two rules act separately: at most 128 characters are shown, and "..." follows when the declared
// size exceeds 128, even if the text ended earlier. Ten characters declared as 129 bytes therefore
// get the mark, and the same ten declared as 128 do not.
TEST(TraceDumpTest, TextsAreCutAt128CharactersAndMarkedByTheDeclaredSize)
{
    const std::string long_text(200, 'x');
    const std::string short_text = "0123456789";
    struct Case
    {
        const char* what;
        std::string text; // stored with its NUL in a buffer of `size` bytes
        // Both the length of the heap block and the size told to the dump. With 4, the block holds
        // "0123" and no NUL, so only the size can end the read.
        size_t size;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"200 characters in 201 bytes", long_text, 201, std::string(128, 'x') + "..."},
        {"10 characters declared 129 bytes", short_text, 129, short_text + "..."},
        {"10 characters declared 128 bytes", short_text, 128, short_text},
        {"128 characters without NUL", std::string(128, 'y'), 128, std::string(128, 'y')},
        {"size 0", short_text, 0, ""},
        {"size cuts the text", short_text, 4, "0123"},
    };
    for (const Case& c : cases)
    {
        // Zero filling makes the rest of an oversized buffer NUL: ten characters in 129 bytes are
        // followed by 119 zeros.
        std::vector<uint8_t> bytes(c.size, 0);
        // The + 1 takes the string's NUL along where it fits. For 128 characters in 128 bytes,
        // min(129, 128) copies 128 and leaves the NUL out, which is what that case needs. Size 0
        // is skipped because the vector's data() may be null.
        if (c.size != 0)
            std::memcpy(bytes.data(), c.text.data(), std::min(c.text.size() + 1, c.size));
        const auto data = Exactly(bytes);
        EXPECT_EQ(DumpString(reinterpret_cast<const char*>(data.get()), &c.size), c.expected) << c.what;
    }
    // Both arguments are null, which shows that the buffer is tested before the size.
    EXPECT_EQ(DumpString(nullptr, nullptr), "{ null }");
    EXPECT_EQ(DumpString("abc", nullptr), "{ unknown buffer size }");
}

// Without a declared size the NUL is the only end mark, and "..." depends on the text itself. 128
// characters appear unmarked, while 129 are cut to 128 and marked. Telling the two apart takes a
// look at index 128, which in the first case is the NUL, the last byte of the block.
TEST(TraceDumpTest, SimpleTextsReadNoFurtherThanTheirNul)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"cam1", "cam1"},
        {std::string(128, 'z'), std::string(128, 'z')},
        {std::string(129, 'z'), std::string(128, 'z') + "..."},
        {std::string(500, 'z'), std::string(128, 'z') + "..."},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
        // The iterator range leaves out the string's NUL, so it is added by hand and the block
        // becomes exactly one byte longer than the text.
        bytes.push_back(0);
        const auto data = Exactly(bytes); // a read past the NUL is an ASan report
        EXPECT_EQ(DumpStringSimple(reinterpret_cast<const char*>(data.get())), c.expected) << c.text.size();
    }
    EXPECT_EQ(DumpStringSimple(nullptr), "{ null }");
}

// The numeric view reads the same bytes twice, as unsigned (U) and as signed (S), least
// significant byte first. 01 00 00 80 is 0x80000001, so 2147483649 unsigned and, less 4294967296,
// -2147483647 signed. Lengths 0, 1, 3 and 10 have no such view.
TEST(TraceDumpTest, RawBytesWithTheirNumericViewForTwoFourAndEightBytes)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{0x2a, 0, 0, 0}, "{ 2a 00 00 00 } [42U, 42S]"},
        {{0xff, 0xff}, "{ ff ff } [65535U, -1S]"},
        {{0x01, 0x00, 0x00, 0x80}, "{ 01 00 00 80 } [2147483649U, -2147483647S]"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "{ ff ff ff ff ff ff ff ff } [18446744073709551615U, -1S]"},
        {{1, 2, 3}, "{ 01 02 03 }"},
        {{7}, "{ 07 }"},
        {{}, "{ }"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "{ 00 01 02 03 04 05 06 07 ... }"},
    };
    for (const Case& c : cases)
    {
        const auto data = Exactly(c.bytes);
        const size_t size = c.bytes.size();
        EXPECT_EQ(DumpGenericBufferWithDeref(data.get(), &size), c.expected);
        // Derives the expectation for the plain dump by cutting the text at " [", so both
        // functions share one table. Where there is no numeric view, find returns npos and substr
        // keeps the whole text.
        const std::string bytes_only = std::string(c.expected).substr(0, std::string(c.expected).find(" ["));
        EXPECT_EQ(DumpGenericBuffer(data.get(), &size), bytes_only);
    }
    const size_t four = 4;
    // A valid size does not help a null buffer, and in the next check a readable buffer does not
    // help a missing size.
    EXPECT_EQ(DumpGenericBufferWithDeref(nullptr, &four), "{ null }");
    EXPECT_EQ(DumpGenericBufferWithDeref("abcd", nullptr), "{ unknown buffer size }");
}

// The reply is shown in three parts, each with its own fallback, so one missing pointer does not
// hide the others. The variables are passed by address and reused, which makes the order of
// assignments and checks matter.
TEST(TraceDumpTest, GetInfoOutputsNameTheirTypeAndShowTheSize)
{
    const uint32_t value = 7;
    INFO_DATATYPE type = INFO_DATATYPE_UINT32;
    size_t size = sizeof value;
    EXPECT_EQ(DumpInfoCmdVals(&type, &value, &size), "*piType=6 [INFO_DATATYPE_UINT32], *pBuffer=7, *piSize=4");
    char text[] = "abc";
    type = INFO_DATATYPE_STRING;
    // sizeof counts the NUL, so the size is 4 while the text shown is the three letters before it.
    size = sizeof text;
    EXPECT_EQ(DumpInfoCmdVals(&type, text, &size), "*piType=1 [INFO_DATATYPE_STRING], *pBuffer=abc, *piSize=4");
    // Type and size are both missing here, and the buffer part names the datatype: the type is
    // tested before the size.
    EXPECT_EQ(DumpInfoCmdVals(nullptr, text, nullptr),
              "*piType={ null }, *pBuffer={ unknown command datatype }, *piSize={ null }");
    type = 1000;
    // size still holds 4 from the text above. It is shown as given even though there is no buffer
    // for it to describe.
    EXPECT_EQ(DumpInfoCmdVals(&type, nullptr, &size), "*piType=1000 [Unknown], *pBuffer={ null }, *piSize=4");
    // The buffer is read within the declared size while the size shown is the caller's.
    type = INFO_DATATYPE_UINT64;
    // The caller's size claims 64 bytes although text holds only four, so reading by it would run
    // past the array.
    size = 64;
    const size_t declared = 2;
    // A UINT64 needs eight bytes and only two are declared, so the value falls back to hex: 61 62
    // are the letters a and b. The 64 is printed but not used for reading.
    EXPECT_EQ(DumpInfoCmdValsWithin(&type, text, &size, &declared),
              "*piType=8 [INFO_DATATYPE_UINT64], *pBuffer={ 61 62 }, *piSize=64");
}

// Covers the pointee types used for outputs: sizes, counts, flags, handles, and codes with a
// function that names them. The null checks come first and expect the same text for all of these,
// with or without a naming function.
TEST(TraceDumpTest, ValuesBehindOutputPointers)
{
    EXPECT_EQ(DumpDereferencedPointer<unsigned long>(nullptr), "{ null }");
    EXPECT_EQ(DumpDereferencedPointer<unsigned int>(nullptr), "{ null }");
    EXPECT_EQ(DumpDereferencedPointer<bool>(nullptr), "{ null }");
    EXPECT_EQ(DumpDereferencedPointer<void*>(nullptr), "{ null }");
    // The cast supplies the pointee type, which a bare nullptr does not carry.
    EXPECT_EQ(DumpDereferencedPointer(static_cast<const int*>(nullptr), RetValToStr), "{ null }");

    const unsigned long size = 18446744073709551615ul;
    const unsigned int count = 4000000000u;
    // An arbitrary number that is only printed. The dump reads the variable holding the handle and
    // must not follow the handle itself.
    void* const handle = reinterpret_cast<void*>(0x5a8);
    // A null handle in a valid variable prints "0", which keeps it distinct from the "{ null }" of
    // a missing output pointer.
    void* const null_handle = nullptr;
    const int code = -1009;
    EXPECT_EQ(DumpDereferencedPointer(&size), "18446744073709551615");
    EXPECT_EQ(DumpDereferencedPointer(&count), "4000000000");
    EXPECT_EQ(DumpDereferencedPointer(&handle), "0x5a8");
    EXPECT_EQ(DumpDereferencedPointer(&null_handle), "0");
    // The number comes first and the name in brackets after it, so a code without a name can still
    // be identified.
    EXPECT_EQ(DumpDereferencedPointer(&code, RetValToStr), "-1009 [GC_ERR_INVALID_PARAMETER]");

    // A flag is any non-zero byte, as a consumer's bool8_t holds it.
    for (const uint8_t byte : {0, 1, 2, 255})
    {
        // Assigning 2 or 255 to a bool would turn it into 1, so the byte is stored as uint8_t and
        // viewed through a bool pointer. alignas gives the storage the alignment that such a
        // pointer needs.
        alignas(bool) uint8_t flag = byte;
        EXPECT_EQ(DumpDereferencedPointer(reinterpret_cast<const bool*>(&flag)), byte != 0 ? "true" : "false")
            << int(byte);
    }
}

// The size argument counts records, so the bytes available are the count times the record size,
// and the dump shows at most eight of them. A count of 0 gives "{ }" even though the pointer is
// valid.
TEST(TraceDumpTest, ArraysShowTheFirstBytesOfTheirRecords)
{
    PORT_REGISTER_STACK_ENTRY entry{};
    // Address is the first member and the braces zeroed the rest, so on a little-endian host the
    // dump starts with 02 01 and six zeros.
    entry.Address = 0x0102;
    size_t one = 1;
    size_t zero = 0;
    size_t huge = SIZE_MAX / 2; // saturates instead of wrapping into a small byte count
    EXPECT_EQ(DumpGenericArray(&entry, &one), "{ 02 01 00 00 00 00 00 00 ... }");
    EXPECT_EQ(DumpGenericArray(&entry, &zero), "{ }");
    EXPECT_EQ(DumpGenericArray(&entry, &huge), "{ 02 01 00 00 00 00 00 00 ... }");
    EXPECT_EQ(DumpGenericArray(&entry, nullptr), "{ unknown buffer size }");
    // nullptr has no record type to deduce from, so the template argument is spelled out. With
    // both arguments null, the array is reported rather than the size.
    EXPECT_EQ(DumpGenericArray<PORT_REGISTER_STACK_ENTRY>(nullptr, nullptr), "{ null }");
    EXPECT_EQ(DumpGenericArray<PORT_REGISTER_STACK_ENTRY>(nullptr, &one), "{ null }");

    // One pointer or one size is exactly eight bytes: no "...".
    const auto segment = Exactly(BytesOf<uint64_t>(0x1122334455667788ull));
    // The eight bytes are viewed as an array of one pointer. Its value is not a usable address, so
    // the dump must show the element's bytes without following it.
    const auto* as_pointer = reinterpret_cast<void* const*>(segment.get());
    const auto* as_size = reinterpret_cast<const size_t*>(segment.get());
    // The bytes appear in memory order, least significant first, so 0x1122334455667788 starts with
    // 88.
    EXPECT_EQ(DumpGenericArray(as_pointer, &one), "{ 88 77 66 55 44 33 22 11 }");
    EXPECT_EQ(DumpGenericArray(as_size, &one), "{ 88 77 66 55 44 33 22 11 }");

    // Record sizes of the packed GenTL structures: a count of one covers only its record.
    const auto chunk = Exactly(std::vector<uint8_t>(sizeof(SINGLE_CHUNK_DATA), 0xaa));
    // Each structure gets its own fill byte (aa, bb or cc), so the text tells which block was
    // dumped. All three records are longer than eight bytes, hence the "..." in the expectations.
    const auto info = Exactly(std::vector<uint8_t>(sizeof(DS_BUFFER_INFO_STACKED), 0xbb));
    const auto part = Exactly(std::vector<uint8_t>(sizeof(DS_BUFFER_PART_INFO_STACKED), 0xcc));
    EXPECT_EQ(DumpGenericArray(reinterpret_cast<const SINGLE_CHUNK_DATA*>(chunk.get()), &one),
              "{ aa aa aa aa aa aa aa aa ... }");
    EXPECT_EQ(DumpGenericArray(reinterpret_cast<const DS_BUFFER_INFO_STACKED*>(info.get()), &one),
              "{ bb bb bb bb bb bb bb bb ... }");
    EXPECT_EQ(DumpGenericArray(reinterpret_cast<const DS_BUFFER_PART_INFO_STACKED*>(part.get()), &one),
              "{ cc cc cc cc cc cc cc cc ... }");
}

// The two forms differ only at zero among these values: PointerForm gives "0" and HexForm "0x0".
// Both use lower-case digits without leading zeros, so 0xABCDEF appears as 0xabcdef.
TEST(TraceDumpTest, PointerAndAddressForms)
{
    EXPECT_EQ(PointerForm(nullptr), "0");
    EXPECT_EQ(PointerForm(reinterpret_cast<void*>(0x561)), "0x561");
    EXPECT_EQ(PointerForm(reinterpret_cast<void*>(0xABCDEFull)), "0xabcdef");
    EXPECT_EQ(HexForm(0), "0x0");
    EXPECT_EQ(HexForm(0x1000), "0x1000");
    // The largest value needs all sixteen digits, so a form that narrowed to 32 bits would fail
    // here.
    EXPECT_EQ(HexForm(UINT64_MAX), "0xffffffffffffffff");
    // The expected text is empty for a set handle and a null one alike, so adding it to a trace
    // line changes nothing in these cases.
    EXPECT_EQ(DumpHandleInfo(reinterpret_cast<void*>(0x561)), "");
    EXPECT_EQ(DumpHandleInfo(nullptr), "");
}
} // namespace
