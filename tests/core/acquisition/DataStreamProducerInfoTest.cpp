// The stream information and register rows whose answer depends on the producer: the
// payload size rows for each combination of the producer's payload answers, the flow
// table, the GenDC prefetch descriptor and custom commands, and the scheduling registers,
// whose reads must leave the configured values alone.

#include "AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace StreamTest;

namespace
{
constexpr uint64_t MODIFIES_PAYLOAD = 0x10000010;
constexpr uint64_t PAYLOAD_SIZE = 0x10000014;
constexpr uint64_t SCHED_POLICY = 0x20000004;
constexpr uint64_t PRIORITY = 0x20000008;
constexpr uint64_t APPLY_PRIORITY = 0x2000000C;

const char* const REMOTE_PAYLOAD_TEXT =
    "GetStreamInfo: the payload size of this data stream is not modified by the producer, PayloadSize of the remote "
    "device should be used.";

class DataStreamProducerInfoTest : public StreamFixture
{
protected:
    template <class T>
    GC_ERROR Read(uint64_t address, T& value)
    {
        size_t size = sizeof(value);
        return stream->ReadPort(address, &value, &size);
    }
    template <class T>
    T ReadOk(uint64_t address)
    {
        T value{};
        EXPECT_EQ(Read(address, value), GC_ERR_SUCCESS) << std::hex << address;
        return value;
    }
    template <class T>
    GC_ERROR Write(uint64_t address, T value)
    {
        size_t size = sizeof(value);
        return stream->WritePort(address, &value, &size);
    }
    std::pair<int32_t, int32_t> ReadScheduling() { return {ReadOk<int32_t>(SCHED_POLICY), ReadOk<int32_t>(PRIORITY)}; }
};

TEST_F(DataStreamProducerInfoTest, PayloadRowsAnswerOnlyForAStreamThatDefinesAndKnowsThePayload)
{
    const struct
    {
        const char* name;
        bool modifies;
        bool knows;
        size_t payload;
        GC_ERROR info_code; // STREAM_INFO_PAYLOAD_SIZE
        const char* info_text;
    } cases[] = {
        {"the remote device defines it", false, false, 0, GC_ERR_NOT_AVAILABLE, REMOTE_PAYLOAD_TEXT},
        {"known, but the remote device defines it", false, true, 1000, GC_ERR_NOT_AVAILABLE, REMOTE_PAYLOAD_TEXT},
        {"defined by the stream, above 32 bits", true, true, size_t(0x123456789), GC_ERR_SUCCESS, nullptr},
        // A producer that breaks the rule that defining implies knowing is not asked.
        {"defined, not known yet", true, false, 1000, GC_ERR_NOT_AVAILABLE,
         "GetStreamInfo: the payload size of this data stream is not known yet"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        stream->modifies_payload = c.modifies;
        stream->knows_payload = c.knows;
        stream->payload = c.payload;

        EXPECT_EQ(ReadOk<uint32_t>(MODIFIES_PAYLOAD), c.modifies ? 1u : 0u);
        EXPECT_EQ(InfoBool(STREAM_INFO_DEFINES_PAYLOADSIZE), c.modifies);
        uint32_t reg_payload = 0;
        if (c.modifies && c.knows)
        {
            ASSERT_EQ(Read(PAYLOAD_SIZE, reg_payload), GC_ERR_SUCCESS);
            EXPECT_EQ(reg_payload, uint32_t(c.payload)) << "the low 32 bits";
        }
        else
        {
            EXPECT_EQ(Read(PAYLOAD_SIZE, reg_payload), GC_ERR_NOT_AVAILABLE);
        }

        size_t value = 0;
        size_t size = sizeof(value);
        INFO_DATATYPE type = 0;
        if (c.info_code == GC_ERR_SUCCESS)
        {
            ASSERT_EQ(stream->GetStreamInfo(STREAM_INFO_PAYLOAD_SIZE, &type, &value, &size), GC_ERR_SUCCESS);
            EXPECT_EQ(value, c.payload);
            EXPECT_EQ(type, INFO_DATATYPE_SIZET);
        }
        else
        {
            EXPECT_STREAM_ERROR(stream->GetStreamInfo(STREAM_INFO_PAYLOAD_SIZE, &type, &value, &size), c.info_code,
                                c.info_text);
        }
    }
}

TEST_F(DataStreamProducerInfoTest, FlowTablePrefetchDescriptorAndCustomCommandsComeFromTheProducer)
{
    const std::vector<uint8_t> table = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> descriptor = {9, 8, 7};
    const struct
    {
        STREAM_INFO_CMD cmd;
        const char* empty_text; // the producer has nothing to give
        std::vector<uint8_t> ScriptedStream::*bytes;
        const std::vector<uint8_t>& value;
    } rows[] = {
        {STREAM_INFO_FLOW_TABLE, "GetStreamInfo: flow configuration currently not available/applicable/queriable",
         &ScriptedStream::flow_table, table},
        {STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR,
         "GetStreamInfo: GenDC prefetch descriptor currently not available/applicable/queriable",
         &ScriptedStream::prefetch_descriptor, descriptor},
    };
    branding->composite = true;
    stream->implements_gendc = true;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.cmd);
        uint8_t out[8] = {};
        size_t size = sizeof(out);
        INFO_DATATYPE type = 0;
        EXPECT_STREAM_ERROR(stream->GetStreamInfo(row.cmd, &type, out, &size), GC_ERR_NO_DATA, row.empty_text);

        (*stream).*row.bytes = row.value;
        size = 0;
        ASSERT_EQ(stream->GetStreamInfo(row.cmd, &type, nullptr, &size), GC_ERR_SUCCESS) << "a size query";
        EXPECT_EQ(size, row.value.size());
        EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
        size = sizeof(out);
        ASSERT_EQ(stream->GetStreamInfo(row.cmd, &type, out, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(std::vector<uint8_t>(out, out + size), row.value);
    }

    stream->custom_info_value = 0xC0FFEE;
    EXPECT_EQ(InfoU64(ScriptedStream::CUSTOM_INFO_CMD), 0xC0FFEEu);
    uint64_t value = 0;
    size_t size = sizeof(value);
    INFO_DATATYPE type = 0;
    EXPECT_STREAM_ERROR(stream->GetStreamInfo(ScriptedStream::CUSTOM_INFO_CMD + 1, &type, &value, &size),
                        GC_ERR_NOT_IMPLEMENTED, "GetStreamInfo: unknown stream info command requested");
}

// Reading the registers reports the engine thread's scheduling; if a read replaced the
// configured values, the apply after it would apply what was read instead of what the
// consumer wrote. At open the thread is configured one step above its creator under a
// real-time policy; the written values are chosen to differ from what a read reports first.
TEST_F(DataStreamProducerInfoTest, ReadingTheSchedulingRegistersKeepsTheConfiguredValues)
{
    const std::pair<int32_t, int32_t> other = {SCHED_OTHER, 0};
    const std::pair<int32_t, int32_t> written = ReadScheduling() != other ? other : std::make_pair(SCHED_BATCH, 0);
    ASSERT_EQ(Write(SCHED_POLICY, written.first), GC_ERR_SUCCESS);
    ASSERT_EQ(Write(PRIORITY, written.second), GC_ERR_SUCCESS);
    EXPECT_NE(ReadScheduling(), written) << "not applied yet: the thread's values";
    ASSERT_EQ(Write(APPLY_PRIORITY, uint32_t(1)), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadScheduling(), written);

    // The same with the engine thread running: the apply reaches the running thread.
    QueueAll(AllocMany(1));
    ASSERT_EQ(stream->StartAcquisition(ACQ_START_FLAGS_DEFAULT, ACQUIRE_INFINITE), GC_ERR_SUCCESS);
    EXPECT_EQ(ReadScheduling(), written) << "started with the applied values";
    ASSERT_EQ(stream->StopAcquisition(ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

} // namespace
