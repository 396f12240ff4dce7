// A data stream from the consumer's side before any acquisition: its DSGetInfo table, its
// port with the DataStream XML, what DSClose closes below it and how it reopens, and an
// open that the producer's engine refuses.

#include "DataStreamTestSupport.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using namespace DataStreamTest;

// Compared byte for byte with what the port serves. Its length is taken as sizeof minus 1, because
// the array also holds the terminating null: 49 characters, not 50.
const char kStreamXml[] = "<RegisterDescription ModelName=\"TestDataStream\"/>";
// The same address appears in the expected URL as bare lowercase hex, f0000000, so the two have to
// change together.
constexpr uint64_t XML_ADDRESS = 0xF0000000;

using DataStreamInfoTest = DataStreamFixture;

TEST_F(DataStreamInfoTest, AFreshStreamAnswersItsInformationTable)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    char text[128] = {};
    // The size goes in as the capacity of the buffer and comes back as the bytes used, null
    // included: 7 for "cam1 0". It is therefore set again before each call that reuses it.
    size_t size = sizeof text;
    ASSERT_EQ(api.DSGetInfo(stream, STREAM_INFO_ID, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "cam1 0");
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_EQ(size, std::strlen("cam1 0") + 1);
    size = sizeof text;
    ASSERT_EQ(api.DSGetInfo(stream, STREAM_INFO_TLTYPE, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "Custom");

    // With nothing announced, queued or delivered every counter is 0, while the announce minimum
    // and the alignment are 1. The data type is part of the expectation, since a consumer sizes
    // its variable by it.
    const struct
    {
        STREAM_INFO_CMD cmd;
        INFO_DATATYPE type;
        uint64_t value;
    } numbers[] = {
        {STREAM_INFO_NUM_DELIVERED, INFO_DATATYPE_UINT64, 0},     {STREAM_INFO_NUM_UNDERRUN, INFO_DATATYPE_UINT64, 0},
        {STREAM_INFO_NUM_ANNOUNCED, INFO_DATATYPE_SIZET, 0},      {STREAM_INFO_NUM_QUEUED, INFO_DATATYPE_SIZET, 0},
        {STREAM_INFO_NUM_AWAIT_DELIVERY, INFO_DATATYPE_SIZET, 0}, {STREAM_INFO_NUM_STARTED, INFO_DATATYPE_UINT64, 0},
        {STREAM_INFO_BUF_ANNOUNCE_MIN, INFO_DATATYPE_SIZET, 1},   {STREAM_INFO_BUF_ALIGNMENT, INFO_DATATYPE_SIZET, 1},
    };
    for (const auto& n : numbers)
    {
        // A nonzero start value exposes a call that reports success without writing. It fits in
        // the low four bytes, so on a little-endian machine a 4-byte size_t answer would overwrite
        // it completely too.
        uint64_t value = 0xDEAD;
        size = sizeof value;
        ASSERT_EQ(api.DSGetInfo(stream, n.cmd, &type, &value, &size), GC_ERR_SUCCESS) << n.cmd;
        EXPECT_EQ(value, n.value) << n.cmd;
        EXPECT_EQ(type, n.type) << n.cmd;
    }
    for (const STREAM_INFO_CMD flag : {STREAM_INFO_IS_GRABBING, STREAM_INFO_DEFINES_PAYLOADSIZE})
    {
        // 7 is neither true nor false, so a flag left unwritten fails the comparison.
        bool8_t value = 7;
        size = sizeof value;
        ASSERT_EQ(api.DSGetInfo(stream, flag, &type, &value, &size), GC_ERR_SUCCESS) << flag;
        EXPECT_EQ(value, 0) << flag;
        EXPECT_EQ(type, INFO_DATATYPE_BOOL8) << flag;
    }

    // Shared by the commands the stream has no entry for: numbers between and beyond the known
    // ones, a negative one, and the first of the custom range. Commands it knows but can't answer
    // have a message of their own.
    const char* const unknown = "GetStreamInfo: unknown stream info command requested";
    const struct
    {
        STREAM_INFO_CMD cmd;
        GC_ERROR code;
        const char* text;
    } refused[] = {
        {STREAM_INFO_PAYLOAD_SIZE, GC_ERR_NOT_AVAILABLE,
         "GetStreamInfo: the payload size of this data stream is not modified by the producer, PayloadSize of the "
         "remote device should be used."},
        {STREAM_INFO_NUM_CHUNKS_MAX, GC_ERR_NOT_AVAILABLE,
         "GetStreamInfo: the max number of chunks is unknown, the chunk layout is device specific."},
        {STREAM_INFO_FLOW_TABLE, GC_ERR_NOT_IMPLEMENTED,
         "GetStreamInfo: this transport layer implementation does not support flows"},
        {STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR, GC_ERR_NOT_IMPLEMENTED,
         "GetStreamInfo: this transport layer implementation (or device) does not GenDC streaming"},
        {16, GC_ERR_NOT_IMPLEMENTED, unknown},
        {999, GC_ERR_NOT_IMPLEMENTED, unknown},
        {-1, GC_ERR_NOT_IMPLEMENTED, unknown},
        {STREAM_INFO_CUSTOM_ID, GC_ERR_NOT_IMPLEMENTED, unknown},
    };
    for (const auto& r : refused)
    {
        size = sizeof text;
        EXPECT_API_ERROR(api.DSGetInfo(stream, r.cmd, &type, text, &size), r.code, r.text);
    }

    // The flow functions refuse with the same code as the flow table command above, so a consumer
    // gets one consistent answer whichever way it asks.
    uint32_t flows = 0;
    EXPECT_API_ERROR(api.DSGetNumFlows(stream, &flows), GC_ERR_NOT_IMPLEMENTED,
                     "GetNumFlows: this transport layer implementation does not support flows");
    size = sizeof text;
    EXPECT_API_ERROR(api.DSGetFlowInfo(stream, 0, FLOW_INFO_SIZE, &type, text, &size), GC_ERR_NOT_IMPLEMENTED,
                     "GetFlowInfo: this transport layer implementation does not support flows");
}

TEST_F(DataStreamInfoTest, StreamAnswersFollowTheGetInfoProtocol)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    // A null buffer asks only for the size needed, so a capacity of 0 is no error here and comes
    // back as 7.
    ASSERT_EQ(api.DSGetInfo(stream, STREAM_INFO_ID, &type, nullptr, &size), GC_ERR_SUCCESS) << "a size query";
    EXPECT_EQ(size, std::strlen("cam1 0") + 1);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    char small[3] = {'x', 'x', 'x'};
    // Three bytes can't hold the 7 that the ID needs, and the call must refuse instead of
    // returning a shortened string.
    size = sizeof small;
    EXPECT_EQ(api.DSGetInfo(stream, STREAM_INFO_ID, &type, small, &size), GC_ERR_BUFFER_TOO_SMALL);
    uint64_t count = 0;
    // The size pointer is required even when the buffer is large enough, because the capacity is
    // passed through it.
    EXPECT_EQ(api.DSGetInfo(stream, STREAM_INFO_NUM_DELIVERED, &type, &count, nullptr), GC_ERR_INVALID_PARAMETER);
    size = sizeof count;
    // Every other argument is valid, so the null handle alone causes the refusal.
    EXPECT_EQ(api.DSGetInfo(nullptr, STREAM_INFO_NUM_DELIVERED, &type, &count, &size), GC_ERR_INVALID_HANDLE);
}

TEST_F(DataStreamInfoTest, ThePortServesTheDataStreamXMLWhereItsURLSays)
{
    // The URL carries the length in hex without a prefix: 49 characters become "31".
    char length_hex[16];
    std::snprintf(length_hex, sizeof length_hex, "%zx", sizeof kStreamXml - 1);
    char url[256] = {};
    size_t size = sizeof url;
    ASSERT_EQ(api.GCGetPortURL(stream, url, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(url),
              "local:Test_Datastream.xml;f0000000;" + std::string(length_hex) + "?SchemaVersion=1.1.0");
    uint32_t urls = 0;
    ASSERT_EQ(api.GCGetNumPortURLs(stream, &urls), GC_ERR_SUCCESS);
    EXPECT_EQ(urls, 1u);
    uint64_t file_size = 0;
    size = sizeof file_size;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(api.GCGetPortURLInfo(stream, 0, URL_INFO_FILE_SIZE, &type, &file_size, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(file_size, sizeof kStreamXml - 1);
    // Reading at the advertised address for the advertised length ties the URL to the register
    // contents; a correct URL over other data would fail here.
    EXPECT_EQ(ReadString(stream, XML_ADDRESS, sizeof kStreamXml - 1), kStreamXml);

    const std::pair<PORT_INFO_CMD, const char*> names[] = {
        {PORT_INFO_ID, "cam1 0"}, {PORT_INFO_MODULE, "TLDataStream"}, {PORT_INFO_PORTNAME, "StreamPort"}};
    for (const auto& [cmd, expected] : names)
    {
        char text[64] = {};
        size = sizeof text;
        ASSERT_EQ(api.GCGetPortInfo(stream, cmd, &type, text, &size), GC_ERR_SUCCESS) << cmd;
        EXPECT_STREQ(text, expected) << cmd;
    }
}

TEST_F(DataStreamInfoTest, DSCloseClosesEverythingBelowAndTheStreamReopensEmpty)
{
    // One buffer in consumer memory that gets queued and one allocated by the producer that stays
    // unqueued, so the close meets both kinds and both states.
    const BUFFER_HANDLE consumer = Announce(Memory(64), 64);
    const BUFFER_HANDLE producer = Alloc(64);
    QueueAll({consumer});
    EVENT_HANDLE events[2] = {RegisterNewBuffer(), GENTL_INVALID_HANDLE};
    ASSERT_EQ(api.GCRegisterEvent(stream, EVENT_ERROR, &events[1]), GC_ERR_SUCCESS);
    DEV_HANDLE parent = GENTL_INVALID_HANDLE;
    ASSERT_EQ(api.DSGetParentDev(stream, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, device);

    ASSERT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
    // Checked before the reopen, since a handle value can become valid again once its object is
    // opened anew, as the stream's does below.
    for (void* handle : {consumer, producer, events[0], events[1]})
    {
        void* out = nullptr;
        EXPECT_EQ(api.DSGetParentDev(handle, &out), GC_ERR_INVALID_HANDLE) << "closed with the stream";
    }
    uint64_t count = 0;
    size_t size = sizeof count;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    EXPECT_EQ(api.DSGetInfo(stream, STREAM_INFO_NUM_ANNOUNCED, &type, &count, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(api.DSClose(stream), GC_ERR_INVALID_HANDLE);

    const DS_HANDLE reopened = OpenStream(device);
    // Because the value is the same, the helpers below that use the fixture's stream work without
    // assigning it again.
    EXPECT_EQ(reopened, stream) << "the Device's stream object, opened again";
    EXPECT_EQ(StreamInfo<size_t>(STREAM_INFO_NUM_ANNOUNCED), 0u);
    EXPECT_EQ(NumQueued(), 0u);
    EXPECT_NE(Alloc(64), nullptr) << "it announces afresh";
    EVENT_HANDLE again = GENTL_INVALID_HANDLE;
    // This event type was registered before the close; a leftover registration would make the call
    // answer GC_ERR_RESOURCE_IN_USE.
    EXPECT_EQ(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &again), GC_ERR_SUCCESS) << "nothing left registered";
}

TEST_F(DataStreamInfoTest, AStreamWhoseEngineCannotBeResetDoesNotOpen)
{
    // The fixture's stream has to be closed first, so that the next open goes through the engine
    // reset again.
    ASSERT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
    script.reset_engine_error = GC_ERR_IO;
    DS_HANDLE refused = GENTL_INVALID_HANDLE;
    EXPECT_API_ERROR(api.DevOpenDataStream(device, "cam1 0", &refused), GC_ERR_IO,
                     "StreamOpen: the test engine could not be reset");
    EXPECT_EQ(refused, nullptr);
    EXPECT_FALSE(script.WithStream("cam1 0", [](StreamControl&) {})) << "the producer's stream stayed closed";

    // With the error cleared the same stream opens, which shows that the refused attempt left it
    // neither held nor half open.
    script.reset_engine_error = GC_ERR_SUCCESS;
    stream = OpenStream(device);
    EXPECT_NE(stream, nullptr);
}

} // namespace
