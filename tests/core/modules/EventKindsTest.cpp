// What the error, module and feature events deliver and how they answer data queries on
// delivered (or forged) bytes.

#include "EventTestSupport.h"

#include "GenTLEventKinds.h"
#include "Logger.h"
#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;
using namespace EventTest;

namespace
{
using Bytes = std::vector<unsigned char>;

// The tests put entries into one event of each kind, take the delivered bytes out with TakeOne and
// compare them with bytes built by hand. Data queries are then run on those bytes, or on forged
// ones, through tables of InfoCase that CheckInfoCases walks, calling QueryDataInfo for each row.
// The queries depend on the bytes passed in and not on the queue, so several tests leave the event
// unregistered. FromText yields text without a terminator, for malformed buffers, while
// StringBytes adds the one that a well-formed event carries.
Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The buffer starts at the largest size the event announces and is cut to the size GetData
// reports, so a comparison of the result also checks the length. The timeout is 0: the entry must
// already be queued.
template <class Event>
Bytes TakeOne(Event& event)
{
    Bytes buffer(event.GetMaxEventSize());
    size_t size = buffer.size();
    EXPECT_EQ(event.GetData(buffer.data(), &size, 0), GC_ERR_SUCCESS);
    buffer.resize(size);
    return buffer;
}

// One EventGetDataInfo answer, taken apart.
struct InfoAnswer
{
    GC_ERROR code;
    INFO_DATATYPE type;
    // Filled only on success and cut to the size the event reports.
    Bytes value;
    // Filled only on failure, from the last error.
    std::string error_text;
};

// The error text is fetched directly after the failing call, before another call can replace the
// last error.
InfoAnswer QueryDataInfo(const GenTLEvent& event, const Bytes& bytes, EVENT_DATA_INFO_CMD cmd)
{
    InfoAnswer answer{};
    // Larger than the longest answer asked for here, an error text of 1024 bytes with its
    // terminator.
    unsigned char out[2048] = {};
    size_t out_size = sizeof(out);
    answer.type = INFO_DATATYPE_UNKNOWN;
    // An empty event buffer is still a buffer: the kind must see its size, not a null pointer.
    static const unsigned char no_bytes = 0;
    const void* event_buffer = bytes.empty() ? &no_bytes : bytes.data();
    answer.code = event.GetDataInfo(event_buffer, bytes.size(), cmd, &answer.type, out, &out_size);
    if (answer.code == GC_ERR_SUCCESS)
        answer.value.assign(out, out + out_size);
    else
        answer.error_text = LastError().text;
    return answer;
}

// Copies the value in the byte order of the machine, the same form in which an answer is written
// to the caller's buffer.
Bytes Int32Bytes(int32_t v)
{
    Bytes b(sizeof(v));
    std::memcpy(b.data(), &v, sizeof(v));
    return b;
}

Bytes Uint64Bytes(uint64_t v)
{
    Bytes b(sizeof(v));
    std::memcpy(b.data(), &v, sizeof(v));
    return b;
}

// The terminator is part of the result: "abc" gives 4 bytes.
Bytes StringBytes(const std::string& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// One row of a query table. Only the fields that belong to the expected code are compared, so rows
// for a failure give 0 and an empty value, and rows for a success give a null text.
struct InfoCase
{
    const char* name;
    Bytes event_bytes;
    EVENT_DATA_INFO_CMD cmd;
    GC_ERROR code;
    INFO_DATATYPE type; // on success
    Bytes value;        // on success
    const char* text;   // on failure
};

// The branch follows the expected code, not the one received. If a query fails where success was
// expected, the type and value are reported as wrong too.
void CheckInfoCases(const GenTLEvent& event, const std::vector<InfoCase>& cases)
{
    for (const InfoCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const InfoAnswer answer = QueryDataInfo(event, c.event_bytes, c.cmd);
        EXPECT_EQ(answer.code, c.code);
        if (c.code == GC_ERR_SUCCESS)
        {
            EXPECT_EQ(answer.type, c.type);
            EXPECT_EQ(answer.value, c.value);
        }
        else
        {
            EXPECT_EQ(answer.error_text, c.text);
        }
    }
}

// Across the kinds, an empty buffer and any misshapen module packet count as invalid. Text events
// that are too long or lack a terminator count as corrupted.
const char* const invalid_text = "GetEventDataInfo: invalid event buffer passed";
const char* const corrupted_text = "GetEventDataInfo: corrupted event buffer passed";
const char* const unknown_cmd_text = "GetEventDataInfo: unknown event data info command requested";

// The size of 16 and the command are acceptable in themselves, so the null pointer alone must
// cause the refusal, with the same message from each kind.
TEST(EventKindsTest, EveryKindRefusesANullEventBuffer)
{
    EventUnderTest<GenTLErrorEvent> error_event(false);
    EventUnderTest<GenTLModuleEvent> module_event(false, 4);
    EventUnderTest<GenTLFeatureInvalidateEvent> invalidate_event(false);
    EventUnderTest<GenTLFeatureChangeEvent> change_event(false);
    // The array holds plain pointers to the wrapped events, so the four wrappers above have to
    // outlive the loop.
    const GenTLEvent* events[] = {&*error_event, &*module_event, &*invalidate_event, &*change_event};
    for (const GenTLEvent* event : events)
    {
        SCOPED_TRACE(event->GetEventType());
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        char out[16];
        size_t size = sizeof(out);
        EXPECT_EVENT_ERROR(event->GetDataInfo(nullptr, 16, EVENT_DATA_ID, &type, out, &size), GC_ERR_INVALID_PARAMETER,
                           "GetEventDataInfo: null event buffer passed");
    }
}

// ---- Error event ----

TEST(ErrorEventTest, DeliversTheTextWithItsTerminator)
{
    EventUnderTest<GenTLErrorEvent> event(true);
    ASSERT_TRUE(event->AddErrorEvent("This is a test event"));
    EXPECT_EQ(TakeOne(*event), StringBytes("This is a test event"));

    // "abc" needs 4 bytes with its terminator, one more than the buffer has. The refusal leaves
    // the size at 3 and the entry in the queue, so a caller can try again with a larger buffer.
    ASSERT_TRUE(event->AddErrorEvent("abc"));
    char small[3];
    size_t size = sizeof(small);
    EXPECT_EVENT_ERROR(event->GetData(small, &size, 0), GC_ERR_BUFFER_TOO_SMALL,
                       "EventGetData: the buffer is too small to hold the data.");
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(event->GetQueueSize(), 1u);
}

// The limit of 1024 bytes includes the terminator. A text of 1024 characters would need 1025 bytes
// and is refused; 1023 characters fill the event exactly, and both delivery and the value query
// must return them whole.
TEST(ErrorEventTest, ATextTooLongForTheLargestEventIsNotQueued)
{
    EventUnderTest<GenTLErrorEvent> event(true);
    EXPECT_FALSE(event->AddErrorEvent(std::string(GenTLErrorEvent::max_event_size, 'x')));
    EXPECT_EQ(event->GetQueueSize(), 0u);

    const std::string longest(GenTLErrorEvent::max_event_size - 1, 'y');
    ASSERT_TRUE(event->AddErrorEvent(longest));
    const Bytes delivered = TakeOne(*event); // sized from EVENT_SIZE_MAX
    EXPECT_EQ(delivered, StringBytes(longest));
    const InfoAnswer value = QueryDataInfo(*event, delivered, EVENT_DATA_VALUE);
    EXPECT_EQ(value.code, GC_ERR_SUCCESS);
    EXPECT_EQ(value.value, StringBytes(longest));
}

// The ID does not depend on the text, but the buffer must still not be empty. GC_ERR_ERROR is
// -1001; widened with its sign to 64 bits it reads 0xFFFFFFFFFFFFFC17. The value query needs a NUL
// within the buffer and returns the text up to the first one, so the bytes a, 0, b, 0 give just
// "a".
TEST(ErrorEventTest, AnswersDataQueries)
{
    // Left unregistered, since the queries work on the bytes handed in and need no queue.
    EventUnderTest<GenTLErrorEvent> event(false);
    // clang-format off
    const std::vector<InfoCase> cases = {
        {"ID is the generic error code", FromText("abc"), EVENT_DATA_ID, GC_ERR_SUCCESS, INFO_DATATYPE_INT32,
         Int32Bytes(GC_ERR_ERROR), nullptr},
        {"numeric ID is the same code widened", FromText("abc"), EVENT_DATA_NUMID, GC_ERR_SUCCESS,
         INFO_DATATYPE_UINT64, Uint64Bytes(0xFFFFFFFFFFFFFC17ull), nullptr},
        {"value is the text up to its NUL", StringBytes("abcd"), EVENT_DATA_VALUE, GC_ERR_SUCCESS,
         INFO_DATATYPE_STRING, StringBytes("abcd"), nullptr},
        {"value stops at the first NUL", Bytes{'a', 0, 'b', 0}, EVENT_DATA_VALUE, GC_ERR_SUCCESS,
         INFO_DATATYPE_STRING, StringBytes("a"), nullptr},
        {"text without NUL", FromText("abcde"), EVENT_DATA_VALUE, GC_ERR_INVALID_PARAMETER, 0, {}, corrupted_text},
        {"buffer above the largest event", Bytes(1025, 'a'), EVENT_DATA_VALUE, GC_ERR_INVALID_PARAMETER, 0, {},
         corrupted_text},
        {"the ID does not look at the text", FromText("abcde"), EVENT_DATA_ID, GC_ERR_SUCCESS, INFO_DATATYPE_INT32,
         Int32Bytes(GC_ERR_ERROR), nullptr},
        {"empty buffer", Bytes{}, EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER, 0, {}, invalid_text},
        {"unknown command", StringBytes("abcd"), 3, GC_ERR_NOT_IMPLEMENTED, 0, {}, unknown_cmd_text},
    };
    // clang-format on
    CheckInfoCases(*event, cases);
}

// ---- Module event ----

Bytes ModulePacket(uint32_t id, const Bytes& data, uint32_t magic = VIRT_EVT_MAGIC)
{
    // Builds the expected packet without the event's help: 4 bytes of magic, 4 bytes of ID, both
    // in machine order, then the data. Passing another magic makes a forged packet.
    Bytes packet(8 + data.size());
    std::memcpy(packet.data(), &magic, 4);
    std::memcpy(packet.data() + 4, &id, 4);
    std::copy(data.begin(), data.end(), packet.begin() + 8);
    return packet;
}

// The event is created for 4 bytes of data, so a full packet has 4 + 4 + 4 = 12 bytes. The table
// tries both sides of the allowed range: 7 bytes are less than the header, and 5 data bytes make a
// packet of 13.
TEST(ModuleEventTest, DeliversMagicIDAndData)
{
    EventUnderTest<GenTLModuleEvent> event(true, 4);
    const Bytes data{0x01, 0x02, 0x03, 0x04};
    ASSERT_TRUE(event->AddModuleEvent(0x11111101, data.data(), data.size()));
    const Bytes delivered = TakeOne(*event);
    EXPECT_EQ(delivered.size(), 12u);
    EXPECT_EQ(delivered, ModulePacket(0x11111101, data));

    // The value leaves out the magic but keeps the ID word, so it has 8 of the 12 bytes. The same
    // ID is asked for as text, "11111101", and as a number, 0x11111101 = 286331137.
    Bytes id_word_and_data(delivered.begin() + 4, delivered.end());
    // clang-format off
    CheckInfoCases(*event, {
                               {"ID as eight hex digits", delivered, EVENT_DATA_ID, GC_ERR_SUCCESS,
                                INFO_DATATYPE_STRING, StringBytes("11111101"), nullptr},
                               {"numeric ID", delivered, EVENT_DATA_NUMID, GC_ERR_SUCCESS, INFO_DATATYPE_UINT64,
                                Uint64Bytes(286331137), nullptr},
                               {"value is ID word and data", delivered, EVENT_DATA_VALUE, GC_ERR_SUCCESS,
                                INFO_DATATYPE_BUFFER, id_word_and_data, nullptr},
                               {"small IDs keep their leading zeros", ModulePacket(0xAB, {}), EVENT_DATA_ID,
                                GC_ERR_SUCCESS, INFO_DATATYPE_STRING, StringBytes("000000ab"), nullptr},
                               {"shorter than the header", Bytes(delivered.begin(), delivered.begin() + 7),
                                EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER, 0, {}, invalid_text},
                               {"longer than the largest event", ModulePacket(1, Bytes(5, 0)), EVENT_DATA_ID,
                                GC_ERR_INVALID_PARAMETER, 0, {}, invalid_text},
                               {"wrong magic", ModulePacket(1, data, 0x12345678), EVENT_DATA_NUMID,
                                GC_ERR_INVALID_PARAMETER, 0, {}, invalid_text},
                               {"unknown command", delivered, 7, GC_ERR_NOT_IMPLEMENTED, 0, {}, unknown_cmd_text},
                           });
    // clang-format on
}

// Two refusals are tried on an event for 4 bytes of data: 5 bytes, and a null pointer with a size
// of 1. A null pointer with size 0 is valid and gives a packet of the header alone, 8 bytes long.
TEST(ModuleEventTest, RefusesDataItCannotCarry)
{
    // The level has to be raised before the refused calls, since the test looks for the message
    // they log.
    SetLogLevel(TLLOG_ERROR);
    EventUnderTest<GenTLModuleEvent> event(true, 4);
    const Bytes data(5, 0xEE);
    TestSupport::StderrCapture capture;
    EXPECT_FALSE(event->AddModuleEvent(1, data.data(), 5));
    EXPECT_FALSE(event->AddModuleEvent(1, nullptr, 1));
    // The capture ends before anything is checked, so that the test's own failure output is not
    // swallowed.
    const std::string log = capture.Stop();
    SetLogLevel(0);
    EXPECT_EQ(event->GetQueueSize(), 0u);
    EXPECT_NE(log.find("Rejected invalid module event packet"), std::string::npos) << log;

    EXPECT_TRUE(event->AddModuleEvent(2, nullptr, 0));
    EXPECT_EQ(TakeOne(*event), ModulePacket(2, {}));
}

// The largest event is the data plus the 8 header bytes, and the largest value is 4 bytes less
// than that, because the magic is left out. For 1024 bytes of data this gives 1032 and 1028.
TEST(ModuleEventTest, SizesFollowTheDataSize)
{
    struct Case
    {
        size_t data_size;
        size_t max_event;
        size_t max_value;
    };
    // Adding 8 to this number would wrap round to 7. Eight less is the last data size whose sum
    // still fits, and the row after it has to stop at the same limits.
    const size_t all = std::numeric_limits<size_t>::max();
    const Case cases[] = {
        {0, 8, 4},           {4, 12, 8}, {1024, 1032, 1028}, {all - 8, all, all - 4},
        {all, all, all - 4}, // saturates instead of wrapping to a tiny limit
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data_size);
        EventUnderTest<GenTLModuleEvent> event(false, c.data_size);
        EXPECT_EQ(event->GetMaxEventSize(), c.max_event);
        EXPECT_EQ(event->GetMaxValueSize(), c.max_value);
    }
}

// ---- Feature events ----

TEST(FeatureInvalidateEventTest, DeliversTheNameAndAnswersOnlyItsID)
{
    // Names may have up to 63 characters, as the terminator takes the last of the 64 bytes. In the
    // table, the empty buffer is sent with the value command and still has to be called invalid:
    // the buffer is looked at before the command is answered with "not available".
    EventUnderTest<GenTLFeatureInvalidateEvent> event(true);
    ASSERT_TRUE(event->AddFeatureInvalidateEvent("ExposureTime"));
    const Bytes delivered = TakeOne(*event);
    EXPECT_EQ(delivered, StringBytes("ExposureTime"));

    EXPECT_FALSE(event->AddFeatureInvalidateEvent(std::string(64, 'n')));
    // The explicit length of 3 keeps the NUL inside the string. Such a name must be refused,
    // because a reader of the delivered text would stop after "a".
    EXPECT_FALSE(event->AddFeatureInvalidateEvent(std::string("a\0b", 3)));
    EXPECT_TRUE(event->AddFeatureInvalidateEvent(std::string(63, 'n')));

    // clang-format off
    CheckInfoCases(*event, {
                               {"ID is the name", delivered, EVENT_DATA_ID, GC_ERR_SUCCESS, INFO_DATATYPE_STRING,
                                StringBytes("ExposureTime"), nullptr},
                               {"no value", delivered, EVENT_DATA_VALUE, GC_ERR_NOT_AVAILABLE, 0, {},
                                "GetEventDataInfo: feature invalidate event carries no value, just the ID"},
                               {"no numeric ID", delivered, EVENT_DATA_NUMID, GC_ERR_NOT_AVAILABLE, 0, {},
                                "GetEventDataInfo: feature invalidate event ID has no numeric representation"},
                               {"name without NUL", FromText("Gain"), EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER, 0,
                                {}, corrupted_text},
                               {"empty buffer", Bytes{}, EVENT_DATA_VALUE, GC_ERR_INVALID_PARAMETER, 0, {},
                                invalid_text},
                               {"longer than a name", StringBytes(std::string(64, 'n')), EVENT_DATA_ID,
                                GC_ERR_INVALID_PARAMETER, 0, {}, corrupted_text},
                               {"unknown command", delivered, 3, GC_ERR_NOT_IMPLEMENTED, 0, {}, unknown_cmd_text},
                           });
    // clang-format on
}

// Name and value travel as two terminated strings, one directly behind the other: "Gain" and
// "12.5" take 5 + 5 = 10 bytes. Each may have 63 characters, which makes the largest event 64 + 64
// = 128 bytes. A query checks both strings whatever it asks for, so a name with nothing after it
// is refused even when only the ID is wanted.
TEST(FeatureChangeEventTest, DeliversNameAndValueAndAnswersBoth)
{
    EventUnderTest<GenTLFeatureChangeEvent> event(true);
    ASSERT_TRUE(event->AddFeatureChangeEvent("Gain", "12.5"));
    const Bytes delivered = TakeOne(*event);
    EXPECT_EQ(delivered, (Bytes{'G', 'a', 'i', 'n', 0, '1', '2', '.', '5', 0}));

    const std::string n63(63, 'n');
    const std::string v63(63, 'v');
    EXPECT_FALSE(event->AddFeatureChangeEvent(std::string(64, 'n'), "1"));
    EXPECT_FALSE(event->AddFeatureChangeEvent("Gain", std::string(64, 'v')));
    ASSERT_TRUE(event->AddFeatureChangeEvent(n63, v63));
    const Bytes longest = TakeOne(*event);
    EXPECT_EQ(longest.size(), 128u);

    // Two broken shapes for the table: a name that ends the buffer, and a name followed by a 7
    // without a terminator. A third one is built in the table, where 64 characters stand before
    // the first possible NUL, so that the name does not end within its 64 bytes.
    Bytes name_only = StringBytes("Gain");
    Bytes value_unterminated = StringBytes("Gain");
    value_unterminated.push_back('7');
    // clang-format off
    CheckInfoCases(*event, {
                               {"ID is the name", delivered, EVENT_DATA_ID, GC_ERR_SUCCESS, INFO_DATATYPE_STRING,
                                StringBytes("Gain"), nullptr},
                               {"value", delivered, EVENT_DATA_VALUE, GC_ERR_SUCCESS, INFO_DATATYPE_STRING,
                                StringBytes("12.5"), nullptr},
                               {"longest value", longest, EVENT_DATA_VALUE, GC_ERR_SUCCESS, INFO_DATATYPE_STRING,
                                StringBytes(v63), nullptr},
                               {"no numeric ID", delivered, EVENT_DATA_NUMID, GC_ERR_NOT_AVAILABLE, 0, {},
                                "GetEventDataInfo: feature change event ID has no numeric representation"},
                               {"empty buffer", Bytes{}, EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER, 0, {},
                                invalid_text},
                               {"above 128 bytes", Bytes(129, 0), EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER, 0, {},
                                corrupted_text},
                               {"name without NUL in its 64 bytes", StringBytes(std::string(64, 'n') + "v"),
                                EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER, 0, {}, corrupted_text},
                               {"nothing after the name", name_only, EVENT_DATA_ID, GC_ERR_INVALID_PARAMETER, 0, {},
                                corrupted_text},
                               {"value without NUL", value_unterminated, EVENT_DATA_VALUE, GC_ERR_INVALID_PARAMETER,
                                0, {}, corrupted_text},
                               {"the shape is tested before the command", value_unterminated, 9,
                                GC_ERR_INVALID_PARAMETER, 0, {}, corrupted_text},
                               {"unknown command", delivered, 9, GC_ERR_NOT_IMPLEMENTED, 0, {}, unknown_cmd_text},
                           });
    // clang-format on
}

// The three kinds whose limits do not depend on a constructor argument. The invalidate event
// announces a largest value of 0, which fits its refusal of value queries, and the change event
// announces 64, the half of its 128 bytes that a value can fill.
TEST(EventKindsTest, SizesAndTypesOfTheFixedKinds)
{
    struct Case
    {
        const char* name;
        GenTLCore::GenTLEvent* event;
        EVENT_TYPE type;
        size_t max_event;
        size_t max_value;
    };
    EventUnderTest<GenTLErrorEvent> error_event(false);
    EventUnderTest<GenTLFeatureInvalidateEvent> invalidate_event(false);
    EventUnderTest<GenTLFeatureChangeEvent> change_event(false);
    const Case cases[] = {
        {"error", &*error_event, EVENT_ERROR, 1024, 1024},
        {"feature invalidate", &*invalidate_event, EVENT_FEATURE_INVALIDATE, 64, 0},
        {"feature change", &*change_event, EVENT_FEATURE_CHANGE, 128, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.event->GetEventType(), c.type);
        size_t value = 0;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // Passed to both queries below: the size that the first answer reports is the room offered
        // to the second one.
        size_t size = sizeof(value);
        ASSERT_EQ(c.event->GetEventInfo(EVENT_SIZE_MAX, &type, &value, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(value, c.max_event);
        ASSERT_EQ(c.event->GetEventInfo(EVENT_INFO_DATA_SIZE_MAX, &type, &value, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(value, c.max_value);
    }
}

// Here the return value is what tells the caller that the entry was dropped. The module event gets
// a null pointer with size 0, which a registered event accepts, so the refusal can come only from
// the missing registration.
TEST(EventKindsTest, KindsOtherThanTheNewBufferEventDropEntriesWhileUnregistered)
{
    EventUnderTest<GenTLErrorEvent> error_event(false);
    EventUnderTest<GenTLModuleEvent> module_event(false, 4);
    EventUnderTest<GenTLFeatureInvalidateEvent> invalidate_event(false);
    EventUnderTest<GenTLFeatureChangeEvent> change_event(false);
    EXPECT_FALSE(error_event->AddErrorEvent("x"));
    EXPECT_FALSE(module_event->AddModuleEvent(1, nullptr, 0));
    EXPECT_FALSE(invalidate_event->AddFeatureInvalidateEvent("x"));
    EXPECT_FALSE(change_event->AddFeatureChangeEvent("x", "y"));
}

} // namespace
