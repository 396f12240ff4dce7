// What a data stream tells about itself: identity, events, its port's XML text, the
// stream information commands and the flow queries.

#include "AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StreamTest;

namespace
{
using DataStreamInfoTest = StreamFixture;

TEST_F(DataStreamInfoTest, IdentityEventsAndPort)
{
    EXPECT_EQ(stream->GetID(), "LyrTL_STMSTM0_DEV1");
    EXPECT_EQ(stream->GetModuleName(), "TLDataStream");
    EXPECT_EQ(stream->GetPortName(), "StreamPort");
    EXPECT_TRUE(stream->SupportsEvent(EVENT_NEW_BUFFER));
    EXPECT_TRUE(stream->SupportsEvent(EVENT_ERROR));
    EXPECT_FALSE(stream->SupportsEvent(EVENT_MODULE));
    EXPECT_EQ(stream->GetDisplayName(), "test stream");
    EXPECT_TRUE(stream->VerifyAlternativeID("KEY", "STM0"));
    EXPECT_FALSE(stream->VerifyAlternativeID("KEY", "STM1")) << "the tag decides on the value";
    EXPECT_FALSE(stream->VerifyAlternativeID("OTHER", "STM0")) << "only keys the branding accepts";

    const std::string xml = "<RegisterDescription/>";
    std::vector<char> text(xml.size());
    size_t size = text.size();
    ASSERT_EQ(stream->ReadPort(0xF0000000, text.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(text.begin(), text.end()), xml);
    uint32_t urls = 0;
    ASSERT_EQ(stream->GetNumPortURLs(&urls), GC_ERR_SUCCESS);
    EXPECT_EQ(urls, 1u);
}

TEST_F(DataStreamInfoTest, StreamWithoutATagIsBornDead)
{
    SharedPointer<ScriptedStream> orphan = MakeSharedPointer<ScriptedStream>(SharedPointer<StreamTag>());
    EXPECT_TRUE(orphan->IsDead());
    EXPECT_TRUE(orphan->IsMarkedNonFunctional());
    EXPECT_EQ(orphan->GetID(), "");
    orphan->PostConstruct();
}

TEST_F(DataStreamInfoTest, InformationCommandsAnswerTheirTable)
{
    stream->counter_value = 5; // the producer's own counts are added where they belong
    const std::vector<BUFFER_HANDLE> h = AllocMany(3);
    ASSERT_EQ(stream->QueueBuffer(h[0]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->QueueBuffer(h[1]), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->FlushQueue(ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    ASSERT_EQ(stream->QueueBuffer(h[2]), GC_ERR_SUCCESS);
    ASSERT_NE(Take(), nullptr);

    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_ANNOUNCED), 3u);
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_QUEUED), 1u + 5u);
    EXPECT_EQ(InfoSize(STREAM_INFO_NUM_AWAIT_DELIVERY), 1u);
    EXPECT_EQ(InfoU64(STREAM_INFO_NUM_DELIVERED), 1u);
    EXPECT_EQ(InfoU64(STREAM_INFO_NUM_UNDERRUN), 5u);
    EXPECT_EQ(InfoU64(STREAM_INFO_NUM_STARTED), 5u);
    EXPECT_EQ(InfoSize(STREAM_INFO_BUF_ANNOUNCE_MIN), 1u);
    EXPECT_EQ(InfoSize(STREAM_INFO_BUF_ALIGNMENT), 1u);
    EXPECT_FALSE(InfoBool(STREAM_INFO_IS_GRABBING));
    EXPECT_FALSE(InfoBool(STREAM_INFO_DEFINES_PAYLOADSIZE));

    char id[64] = {};
    size_t size = sizeof(id);
    INFO_DATATYPE type = 0;
    ASSERT_EQ(stream->GetStreamInfo(STREAM_INFO_ID, &type, id, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_STREQ(id, "LyrTL_STMSTM0_DEV1");

    uint64_t value = 0;
    size = sizeof(value);
    const struct
    {
        STREAM_INFO_CMD cmd;
        GC_ERROR code;
        const char* text;
    } refusals[] = {
        {STREAM_INFO_PAYLOAD_SIZE, GC_ERR_NOT_AVAILABLE,
         "GetStreamInfo: the payload size of this data stream is not modified by the producer, PayloadSize of the "
         "remote device should be used."},
        {STREAM_INFO_NUM_CHUNKS_MAX, GC_ERR_NOT_AVAILABLE,
         "GetStreamInfo: the max number of chunks is unknown, the chunk layout is device specific."},
        {STREAM_INFO_FLOW_TABLE, GC_ERR_NOT_IMPLEMENTED,
         "GetStreamInfo: this transport layer implementation does not support flows"},
        {STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR, GC_ERR_NOT_IMPLEMENTED,
         "GetStreamInfo: this transport layer implementation (or device) does not GenDC streaming"},
        {16, GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested"},
        {-1, GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested"},
        {1000, GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested"},
    };
    for (const auto& r : refusals)
        EXPECT_STREAM_ERROR(stream->GetStreamInfo(r.cmd, &type, &value, &size), r.code, r.text);
}

TEST_F(DataStreamInfoTest, FlowsNeedCompositeSupportAndAFlowConfiguration)
{
    uint32_t flows = 0;
    size_t value = 0;
    size_t size = sizeof(value);
    INFO_DATATYPE type = 0;
    EXPECT_STREAM_ERROR(stream->GetNumFlows(&flows), GC_ERR_NOT_IMPLEMENTED,
                        "GetNumFlows: this transport layer implementation does not support flows");
    EXPECT_STREAM_ERROR(stream->GetFlowInfo(0, FLOW_INFO_SIZE, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED,
                        "GetFlowInfo: this transport layer implementation does not support flows");

    branding->composite = true;
    EXPECT_STREAM_ERROR(stream->GetNumFlows(nullptr), GC_ERR_INVALID_PARAMETER,
                        "GetNumFlows: invalid num_flows pointer");
    EXPECT_STREAM_ERROR(stream->GetNumFlows(&flows), GC_ERR_NO_DATA,
                        "GetNumFlows: flow configuration currently not available/applicable/queriable");
    EXPECT_STREAM_ERROR(stream->GetFlowInfo(0, FLOW_INFO_SIZE, &type, &value, &size), GC_ERR_NO_DATA,
                        "GetFlowInfo: flow configuration currently not available/applicable/queriable");

    stream->flows = {100, 50};
    ASSERT_EQ(stream->GetNumFlows(&flows), GC_ERR_SUCCESS);
    EXPECT_EQ(flows, 2u);
    ASSERT_EQ(stream->GetFlowInfo(1, FLOW_INFO_SIZE, &type, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, 50u);
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
    EXPECT_STREAM_ERROR(stream->GetFlowInfo(2, FLOW_INFO_SIZE, &type, &value, &size), GC_ERR_INVALID_INDEX,
                        "GetFlowInfo: invalid flow index, exceeding number of flows");
    EXPECT_STREAM_ERROR(stream->GetFlowInfo(0, 1, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED,
                        "GetFlowInfo: unknown flow info command requested");
}

} // namespace
