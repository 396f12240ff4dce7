/*
 * Checks the get-info answer protocol by sending one table of answer helpers through a series of
 * query shapes: size only, exact and larger buffers, one byte short, and null pointers. AllKinds
 * supplies the rows, each pairing a ready-made call with the bytes, data type and error texts it
 * must produce, so a rule is written once and applied to the whole table. The null-pointer tests
 * first install a branding whose relaxed flag they control, because the expected answers depend on
 * it. Sentinel values and a fill pattern in the caller's variables show whether a refused call
 * wrote anything.
 */
#include "InfoCommandHandling.h"

#include "ErrorHandling.h"
#include "GenTLBranding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;

namespace
{
// A branding whose relaxed error handling can be switched while a test runs: the
// helpers must ask it at every check, not once.
class SwitchableBranding : public DefaultBranding
{
public:
    bool RelaxedErrorHandling() const override { return relaxed; }
    bool relaxed = false;
};

// Configures a new branding and returns a reference to the installed object, so a test can flip
// the flag afterwards without configuring again. The static_cast is unchecked: it relies on
// GetBranding() giving back the object that was configured just before.
SwitchableBranding& InjectSwitchableBranding(bool relaxed)
{
    SharedPointer<GenTLBranding> brand = MakeSharedPointer<SwitchableBranding>();
    InitBranding()->StartupConfigure(brand);
    auto& switchable = static_cast<SwitchableBranding&>(*GetBranding());
    switchable.relaxed = relaxed;
    return switchable;
}

// Gives the value's bytes as they lie in memory, so the expectation follows the host's byte order.
// On a little-endian host 0x11223344 becomes 44 33 22 11.
template <class T>
std::vector<uint8_t> BytesOf(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// The terminating NUL belongs to a string answer, so "hello" gives 6 bytes and "dev0" gives 5.
// Being a non-template, this overload wins for a std::string; the template would copy the string
// object itself instead of its characters.
std::vector<uint8_t> BytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1);
}

// EXPECT is used because gtest's ASSERT macros cannot appear in a function that returns a value. A
// failed read is recorded and the caller still gets a string to compare.
std::string LastErrorText()
{
    ErrorInfo info;
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info.text;
}

using Reporter = std::function<GC_ERROR(INFO_DATATYPE*, void*, size_t*)>;

// Only the address matters. Static storage keeps it the same for the call and for the expected
// bytes.
const int dummy_target = 0;
// The zero bytes at the start and in the middle would cut the answer short if the helper treated
// the data as text.
const uint8_t sha_like[5] = {0x00, 0xFF, 0x10, 0x00, 0x7F};

// Numeric and text answers word the same failure differently. The tests compare whole messages, so
// a change of wording in the helpers must be repeated here.
const char* const numeric_too_small =
    "A buffer passed to the get-info function is too small to hold given numeric value.";
const char* const numeric_null_size = "Invalid buffer size pointer in a get-info function.";
const char* const text_null_size = "Output buffer size pointer set to NULL in a get-info function.";
const char* const null_type = "Pointer for datatype value set to NULL in a get-info function.";

// One answer helper with the answer it must give. `type` 0 marks the plain string
// answer, which reports no data type.
struct Kind
{
    const char* name;
    // Takes the consumer's three pointers; the value to report is already fixed inside the
    // callable.
    Reporter report;
    // Its length is also the size the helper must report. It must hold at least one byte, because
    // the one-byte-short test subtracts 1 from an unsigned size.
    std::vector<uint8_t> bytes;
    INFO_DATATYPE type;
    // Decides what a null size pointer means under relaxed handling: accepted for a numeric answer
    // that has a buffer, refused for the others.
    bool numeric;
    const char* too_small_text;
    const char* null_size_text;
};

// The values are chosen so that a wrong copy shows: the integer rows mostly have differing bytes,
// and the size_t value needs 48 bits, so passing it through a 32-bit type would change it.
std::vector<Kind> AllKinds()
{
    return {
        {"int32", [](INFO_DATATYPE* t, void* b, size_t* s) { return ReportInt32Info(t, b, s, -123456); },
         BytesOf<int32_t>(-123456), INFO_DATATYPE_INT32, true, numeric_too_small, numeric_null_size},
        {"uint32", [](INFO_DATATYPE* t, void* b, size_t* s) { return ReportUint32Info(t, b, s, 0x11223344u); },
         BytesOf<uint32_t>(0x11223344u), INFO_DATATYPE_UINT32, true, numeric_too_small, numeric_null_size},
        {"uint16", [](INFO_DATATYPE* t, void* b, size_t* s) { return ReportUint16Info(t, b, s, 0xBEEF); },
         BytesOf<uint16_t>(0xBEEF), INFO_DATATYPE_UINT16, true, numeric_too_small, numeric_null_size},
        {"uint64",
         [](INFO_DATATYPE* t, void* b, size_t* s) { return ReportUint64Info(t, b, s, 0x0102030405060708ull); },
         BytesOf<uint64_t>(0x0102030405060708ull), INFO_DATATYPE_UINT64, true, numeric_too_small, numeric_null_size},
        // Its one-byte-short case is the bool query with size 0.
        {"bool8", [](INFO_DATATYPE* t, void* b, size_t* s) { return ReportBool8Info(t, b, s, true); },
         BytesOf<bool8_t>(true), INFO_DATATYPE_BOOL8, true, numeric_too_small, numeric_null_size},
        {"sizet",
         [](INFO_DATATYPE* t, void* b, size_t* s) { return ReportSizetInfo(t, b, s, size_t(0xA5A5A5A5F00Dull)); },
         BytesOf<size_t>(0xA5A5A5A5F00Dull), INFO_DATATYPE_SIZET, true, numeric_too_small, numeric_null_size},
        {"ptr", [](INFO_DATATYPE* t, void* b, size_t* s) { return ReportPtrInfo(t, b, s, &dummy_target); },
         BytesOf<const void*>(&dummy_target), INFO_DATATYPE_PTR, true, numeric_too_small, numeric_null_size},
        {"string", [](INFO_DATATYPE* t, void* b, size_t* s) { return ReportStringInfo(t, b, s, "hello"); },
         BytesOf(std::string("hello")), INFO_DATATYPE_STRING, false,
         "A buffer passed to the get-info function is too small to hold given string value.", text_null_size},
        {"buffer",
         [](INFO_DATATYPE* t, void* b, size_t* s) { return ReportBufferInfo(t, b, s, sha_like, sizeof(sha_like)); },
         std::vector<uint8_t>(sha_like, sha_like + sizeof(sha_like)), INFO_DATATYPE_BUFFER, false,
         "A buffer passed to the get-info function is too small to hold given buffer data.", text_null_size},
        {"simple string",
         [](INFO_DATATYPE*, void* b, size_t* s) { return ReportSimpleString(static_cast<char*>(b), s, "dev0"); },
         BytesOf(std::string("dev0")), 0, false,
         "A string buffer passed to the function is too small to hold given string value.", text_null_size},
    };
}

constexpr uint8_t FILL = 0xAA;
// No row expects this value, so a type variable that was left alone can be told from one that was
// written.
constexpr INFO_DATATYPE TYPE_SENTINEL = -77;

TEST(GetInfoProtocolTest, NullBufferReportsSizeAndTypeOnly)
{
    for (const Kind& kind : AllKinds())
    {
        SCOPED_TRACE(kind.name);
        INFO_DATATYPE type = TYPE_SENTINEL;
        // Larger than any answer in the table. With a null buffer the incoming size is no
        // capacity, and the helper must replace it with the real length.
        size_t size = 12345;
        EXPECT_EQ(kind.report(&type, nullptr, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(size, kind.bytes.size());
        if (kind.type != 0)
        {
            EXPECT_EQ(type, kind.type);
        }
    }
}

TEST(GetInfoProtocolTest, BufferOfExactOrLargerSizeGetsTheAnswerAndItsSize)
{
    for (const Kind& kind : AllKinds())
    {
        for (const size_t extra : {size_t(0), size_t(16)})
        {
            SCOPED_TRACE(std::string(kind.name) + " with " + std::to_string(extra) + " spare bytes");
            std::vector<uint8_t> buffer(kind.bytes.size() + extra, FILL);
            INFO_DATATYPE type = TYPE_SENTINEL;
            // The size goes in as capacity and comes out as answer length. For "hello" with 16
            // spare bytes, 22 goes in, 6 comes out, and the last 16 bytes keep the fill value.
            size_t size = buffer.size();
            ASSERT_EQ(kind.report(&type, buffer.data(), &size), GC_ERR_SUCCESS);
            EXPECT_EQ(size, kind.bytes.size());
            if (kind.type != 0)
            {
                EXPECT_EQ(type, kind.type);
            }
            const std::vector<uint8_t> answer(buffer.begin(), buffer.begin() + kind.bytes.size());
            EXPECT_EQ(answer, kind.bytes);
            // Nothing beyond the answer is touched.
            EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + kind.bytes.size(), buffer.end()),
                      std::vector<uint8_t>(extra, FILL));
        }
    }
}

TEST(GetInfoProtocolTest, BufferOneByteShortFailsAndWritesNothing)
{
    for (const Kind& kind : AllKinds())
    {
        SCOPED_TRACE(kind.name);
        std::vector<uint8_t> buffer(kind.bytes.size(), FILL);
        INFO_DATATYPE type = TYPE_SENTINEL;
        // Only the stated size is short; the buffer itself has full length. A helper that ignored
        // the size would therefore show up in the content check below instead of writing past the
        // end. For uint32 the buffer has 4 bytes and the size says 3.
        size_t size = kind.bytes.size() - 1;
        EXPECT_EQ(kind.report(&type, buffer.data(), &size), GC_ERR_BUFFER_TOO_SMALL);
        EXPECT_EQ(LastErrorText(), kind.too_small_text);
        // The needed size is not handed back on failure. A consumer learns it from a query with a
        // null buffer.
        EXPECT_EQ(size, kind.bytes.size() - 1);
        EXPECT_EQ(type, TYPE_SENTINEL);
        EXPECT_EQ(buffer, std::vector<uint8_t>(kind.bytes.size(), FILL));
    }
}

TEST(GetInfoProtocolTest, NullPointersUnderStrictHandling)
{
    // Strictness is set explicitly, so the result does not depend on the branding configured
    // before.
    InjectSwitchableBranding(false);
    for (const Kind& kind : AllKinds())
    {
        SCOPED_TRACE(kind.name);
        std::vector<uint8_t> buffer(kind.bytes.size(), FILL);
        INFO_DATATYPE type = TYPE_SENTINEL;
        EXPECT_EQ(kind.report(&type, buffer.data(), nullptr), GC_ERR_INVALID_PARAMETER);
        EXPECT_EQ(LastErrorText(), kind.null_size_text);
        // The size pointer must be checked before the first write, otherwise the type or the
        // buffer would already have changed when the call is refused.
        EXPECT_EQ(type, TYPE_SENTINEL);
        EXPECT_EQ(buffer, std::vector<uint8_t>(kind.bytes.size(), FILL));

        if (kind.type == 0)
            continue; // the plain string answer has no type pointer
        // Everything else valid: the missing type pointer alone fails.
        size_t size = buffer.size();
        EXPECT_EQ(kind.report(nullptr, buffer.data(), &size), GC_ERR_INVALID_PARAMETER);
        EXPECT_EQ(LastErrorText(), null_type);
        EXPECT_EQ(size, buffer.size());
        EXPECT_EQ(buffer, std::vector<uint8_t>(kind.bytes.size(), FILL));
    }
}

TEST(GetInfoProtocolTest, RelaxedHandlingAcceptsMissingTypeAndNumericSizePointers)
{
    SwitchableBranding& brand = InjectSwitchableBranding(true);
    for (const Kind& kind : AllKinds())
    {
        SCOPED_TRACE(kind.name);
        std::vector<uint8_t> buffer(kind.bytes.size(), FILL);
        size_t size = buffer.size();
        EXPECT_EQ(kind.report(nullptr, buffer.data(), &size), GC_ERR_SUCCESS);
        EXPECT_EQ(buffer, kind.bytes);

        // A numeric value fits a buffer the consumer gave without a size; a string's
        // length is unknown to the consumer, so it still needs the size pointer.
        std::fill(buffer.begin(), buffer.end(), FILL);
        INFO_DATATYPE type = TYPE_SENTINEL;
        if (kind.numeric)
        {
            EXPECT_EQ(kind.report(&type, buffer.data(), nullptr), GC_ERR_SUCCESS);
            EXPECT_EQ(buffer, kind.bytes);
            EXPECT_EQ(type, kind.type);
            // Without a buffer there is nothing to answer into.
            EXPECT_EQ(kind.report(&type, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
            EXPECT_EQ(LastErrorText(), numeric_null_size);
        }
        else
        {
            EXPECT_EQ(kind.report(&type, buffer.data(), nullptr), GC_ERR_INVALID_PARAMETER);
            EXPECT_EQ(LastErrorText(), text_null_size);
            EXPECT_EQ(buffer, std::vector<uint8_t>(kind.bytes.size(), FILL));
        }
    }

    // The switch is asked at every call.
    brand.relaxed = false;
    uint32_t value = 0;
    size_t size = sizeof(value);
    // The same missing type pointer was accepted in the loop above, so this refusal can only come
    // from the changed flag.
    EXPECT_EQ(ReportUint32Info(nullptr, &value, &size, 7), GC_ERR_INVALID_PARAMETER);
}

TEST(GetInfoProtocolTest, EmptyStringIsASingleNul)
{
    INFO_DATATYPE type = TYPE_SENTINEL;
    size_t size = 0;
    ASSERT_EQ(ReportStringInfo(&type, nullptr, &size, ""), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 1u);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The size of 1 from the query before is passed on as the capacity, although the array holds 4
    // bytes. This is the usual sequence of asking for the length and then fetching.
    ASSERT_EQ(ReportStringInfo(&type, buffer, &size, ""), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');

    // Even empty text needs room for its NUL, so a capacity of 0 is refused and 1 is enough.
    size = 0;
    EXPECT_EQ(ReportSimpleString(buffer, &size, ""), GC_ERR_BUFFER_TOO_SMALL);
    size = 1;
    EXPECT_EQ(ReportSimpleString(buffer, &size, ""), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 1u);
}

TEST(GetInfoProtocolDeathTest, BufferAnswerWithoutDataIsAProgrammingError)
{
    uint8_t byte = 0;
    INFO_DATATYPE type = 0;
    size_t size = 1;
    // EXPECT_DEATH runs the call in a child process, so the abort does not end the test run. One
    // call breaks only the pointer and the other only the length, which tests each half of the
    // condition alone.
    EXPECT_DEATH(ReportBufferInfo(&type, &byte, &size, nullptr, 1), "data!=NULL && data_size>0");
    EXPECT_DEATH(ReportBufferInfo(&type, &byte, &size, &byte, 0), "data!=NULL && data_size>0");
}

} // namespace
