/*
 * These tests check how a register map reads, writes, guards its bounds and rejects broken tables,
 * on small maps whose contents are known byte for byte. A map declares its core registers, pulls
 * in custom ones through ExtendRegMap where it has any, and must be finalized before the first
 * access. Most of the maps here serve their hooks from a table of values by register id and log
 * every hook call, so a test can compare the bytes moved and also which hooks ran and in what
 * order. The read, write, bounds and variable-size tables build a fresh fixture for each case,
 * which keeps logs and values from carrying over. Declaration errors end the process and are
 * checked as death tests.
 */
#include "GenTLRegisterMap.h"

#include "ErrorHandling.h"
#include "RegisterMapTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace GenTLCore;
using namespace GenTL;
using namespace RegMapTest;

namespace
{
// One small map with every value type and access mode, a gap and a custom part:
//   0x100 string[8] RW 1    0x108 u32 RO 2      0x10C u32 RW 3      0x110 u32 WO 4
//   0x114 i32 RW 5          0x118 u64 RW 6      0x120 i64 RO 7      0x128 f64 RW 8
//   0x130 f32 RW 9          0x134 u32 (3) 10    0x138 string[8] WO 11
//   0x140 .. 0x150 gap
//   0x150 raw[8] RW 12      0x158 raw[4] WO 13  0x15C u32 runtime 14
//   0x160 raw[8] RW variable 15                 0x168 u32 RW 16     0x16C u32 RW 17
//   0x170 raw[8] RW 18      0x178 u32 RW 19
//   0x180 .. 0x50000000 gap
//   0x50000000 u32 RW 10000 (custom)           0x50000004 string[8] RO 10001 (custom)
constexpr uint64_t END = 0x5000000C;

// Columns are id, type, address, size, access and variable size. Row 6 tests the rule for numeric
// rows: its width of 8 ends at 0x120, where register 7 begins, while the stated 99 would run over
// its neighbours. Row 10 needs a cast because 3 has no named access constant. Register 19 and the
// custom registers are added separately, so the fixture mixes both ways of declaring.
const RegisterInfo_ core_table[] = {
    {1, REG_TYPE_STRING, 0x100, 8, REG_RW, false},
    {2, REG_TYPE_UINT32, 0x108, 0, REG_RO, false},
    {3, REG_TYPE_UINT32, 0x10C, 0, REG_RW, false},
    {4, REG_TYPE_UINT32, 0x110, 0, REG_WO, false},
    {5, REG_TYPE_INT32, 0x114, 0, REG_RW, false},
    // Numeric rows take their type's width whatever the row says.
    {6, REG_TYPE_UINT64, 0x118, 99, REG_RW, true},
    {7, REG_TYPE_INT64, 0x120, 0, REG_RO, false},
    {8, REG_TYPE_FLOAT64, 0x128, 0, REG_RW, false},
    {9, REG_TYPE_FLOAT32, 0x130, 0, REG_RW, false},
    {10, REG_TYPE_UINT32, 0x134, 0, static_cast<RegAccess>(3), false},
    {11, REG_TYPE_STRING, 0x138, 8, REG_WO, false},
    {12, REG_TYPE_RAW, 0x150, 8, REG_RW, false},
    {13, REG_TYPE_RAW, 0x158, 4, REG_WO, false},
    {14, REG_TYPE_UINT32, 0x15C, 0, REG_RUNTIME_ACCESS, false},
    {15, REG_TYPE_RAW, 0x160, 8, REG_RW, true},
    {16, REG_TYPE_UINT32, 0x168, 0, REG_RW, false},
    {17, REG_TYPE_UINT32, 0x16C, 0, REG_RW, false},
    {18, REG_TYPE_RAW, 0x170, 8, REG_RW, false},
};

class FixtureMap : public LoggingRegisterMap
{
public:
    // Declares the table, one single register and the custom part, finalizes, and then fills the
    // values. Values can come last because the hooks look at them when a request arrives, not when
    // a register is declared.
    void Build()
    {
        AddRegisterSet(core_table);
        AddUint32Register(0x178, REG_RW, 19);
        ExtendRegMap();
        FinalizeRegMap();

        values[1] = Text("abc", 3);
        // On a little-endian host this lies in memory as 11 22 33 44, so the expected bytes of a
        // partial read can be counted off from the register's start.
        values[2] = BytesOf<uint32_t>(0x44332211);
        values[3] = BytesOf<uint32_t>(0xDDCCBBAA);
        values[4] = BytesOf<uint32_t>(0);
        values[5] = BytesOf<int32_t>(-2);
        values[6] = BytesOf<uint64_t>(0x0807060504030201);
        values[7] = BytesOf<int64_t>(-3);
        values[8] = BytesOf<double>(1.5);
        values[9] = BytesOf<float>(-0.25f);
        values[12] = {1, 2, 3, 4, 5, 6, 7, 8};
        values[14] = BytesOf<uint32_t>(0x0E0E0E0E);
        values[15] = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7};
        values[16] = BytesOf<uint32_t>(16);
        values[17] = BytesOf<uint32_t>(17);
        values[18] = {0x18, 0x18, 0x18}; // shorter than its register
        values[19] = BytesOf<uint32_t>(19);
        values[10000] = BytesOf<uint32_t>(7);
        values[10001] = Text("0123456789", 10); // longer than its register
        // The hook of register 17 is still called and logged, but it returns this error. Its
        // neighbour 16 works, which lets a request fail halfway.
        failing_ids[17] = GC_ERR_IO;
        // Register 19 is declared but acts as if no hook knew its id, and nothing is logged for
        // it.
        unserved_id = 19;
    }

protected:
    // Reached through ExtendRegMap. Ids from 10000 and addresses from 0x50000000 are what make
    // these registers custom; their hook calls are logged with a leading C.
    void AddCustomRegisters() override
    {
        AddUint32Register(0x50000000, REG_RW, 10000);
        AddStringRegister(0x50000004, 8, REG_RO, 10001);
    }
};

std::unique_ptr<FixtureMap> MakeFixture()
{
    auto map = std::make_unique<FixtureMap>();
    map->Build();
    return map;
}

// Fails the test if no error is recorded, so an expected text is not compared with silence
// unnoticed.
std::string LastErrorText()
{
    ErrorInfo info;
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info.text;
}

// This byte occurs in none of the fixture's values, so any byte the map did not write stands out.
constexpr uint8_t FILL = 0xEE;
// Larger than any successful read in these tables, leaving filled bytes behind the data where an
// overrun would show.
constexpr size_t BUFFER_SIZE = 64;

struct ReadCase
{
    const char* name;
    uint64_t address;
    size_t size;
    GC_ERROR code;
    RegBytes leading;             // expected first bytes of the buffer; the rest stays FILL
    const char* text;             // recorded text on failure
    std::vector<std::string> log; // hook calls, in order
};

// A request is first checked against every register it touches, and hooks run only if all of them
// pass. Eight bytes at 0x10C cover a readable and a write-only register, so the log stays empty. A
// hook always delivers its whole register and the map cuts out the part: four bytes at 0x10A take
// 33 44 from register 2 and AA BB from register 3. A hook that fails later does not undo earlier
// bytes.
TEST(RegisterMapTest, ReadsByteForByte)
{
    // When a request breaks several rules, the lowest address decides. Eight bytes at 0x13C begin
    // in a write-only register and run into the gap at 0x140, so the answer is this text and not
    // the one for invalid addresses.
    const char* const unreadable = "The read request contains unreadable register(s).";
    const char* const invalid = "The read request contains invalid addresses.";
    // clang-format off
    const ReadCase cases[] = {
        {"string NUL-padded to its register", 0x100, 8, GC_ERR_SUCCESS, Text("abc\0\0\0\0\0", 8), "", {"R1"}},
        {"string part from offset 1", 0x101, 2, GC_ERR_SUCCESS, Text("bc", 2), "", {"R1"}},
        {"string part behind its text", 0x105, 2, GC_ERR_SUCCESS, Text("\0\0", 2), "", {"R1"}},
        {"string longer than its register is cut", 0x50000004, 8, GC_ERR_SUCCESS, Text("01234567", 8), "",
         {"CR10001"}},
        {"u32 whole, host order", 0x108, 4, GC_ERR_SUCCESS, {0x11, 0x22, 0x33, 0x44}, "", {"R2"}},
        {"u32 upper half", 0x10A, 2, GC_ERR_SUCCESS, {0x33, 0x44}, "", {"R2"}},
        {"u32 lower half, from its start", 0x108, 2, GC_ERR_SUCCESS, {0x11, 0x22}, "", {"R2"}},
        {"i64 first byte, from its start", 0x120, 1, GC_ERR_SUCCESS, {0xFD}, "", {"R7"}},
        {"u32 one middle byte", 0x109, 1, GC_ERR_SUCCESS, {0x22}, "", {"R2"}},
        {"i32", 0x114, 4, GC_ERR_SUCCESS, BytesOf<int32_t>(-2), "", {"R5"}},
        {"u64 inner bytes", 0x11B, 4, GC_ERR_SUCCESS, {0x04, 0x05, 0x06, 0x07}, "", {"R6"}},
        {"i64", 0x120, 8, GC_ERR_SUCCESS, BytesOf<int64_t>(-3), "", {"R7"}},
        {"f64", 0x128, 8, GC_ERR_SUCCESS, BytesOf<double>(1.5), "", {"R8"}},
        {"f32 upper half (-0.25f is 0xBE800000)", 0x132, 2, GC_ERR_SUCCESS, {0x80, 0xBE}, "", {"R9"}},
        {"raw part", 0x152, 3, GC_ERR_SUCCESS, {3, 4, 5}, "", {"R12"}},
        {"raw value shorter than the bytes asked", 0x170, 4, GC_ERR_IO, {},
         "Failed to read all requested data from raw register", {"R18"}},
        {"raw value long enough for a part", 0x171, 2, GC_ERR_SUCCESS, {0x18, 0x18}, "", {"R18"}},
        {"two neighbours, each through its hook", 0x108, 8, GC_ERR_SUCCESS,
         {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD}, "", {"R2", "R3"}},
        {"parts of two neighbours", 0x10A, 4, GC_ERR_SUCCESS, {0x33, 0x44, 0xAA, 0xBB}, "", {"R2", "R3"}},
        {"string into u32", 0x106, 4, GC_ERR_SUCCESS, {0, 0, 0x11, 0x22}, "", {"R1", "R2"}},
        {"write-only register", 0x110, 4, GC_ERR_ACCESS_DENIED, {}, unreadable, {}},
        {"register of unnamed access 3", 0x134, 4, GC_ERR_ACCESS_DENIED, {}, unreadable, {}},
        {"readable then write-only: nothing moves", 0x10C, 8, GC_ERR_ACCESS_DENIED, {}, unreadable, {}},
        {"raw write-only", 0x158, 4, GC_ERR_ACCESS_DENIED, {}, unreadable, {}},
        {"gap", 0x140, 4, GC_ERR_INVALID_ADDRESS, {}, invalid, {}},
        {"readable register then gap", 0x17C, 8, GC_ERR_INVALID_ADDRESS, {}, invalid, {}},
        {"gap then readable register", 0x14C, 8, GC_ERR_INVALID_ADDRESS, {}, invalid, {}},
        {"write-only register then gap: the first failing one decides", 0x13C, 8, GC_ERR_ACCESS_DENIED, {},
         unreadable, {}},
        {"hook failure keeps earlier bytes", 0x168, 8, GC_ERR_IO, BytesOf<uint32_t>(16), "hook 17 failed",
         {"R16", "R17"}},
        {"runtime access asked (read-only)", 0x15C, 4, GC_ERR_SUCCESS, BytesOf<uint32_t>(0x0E0E0E0E), "", {"R14"}},
        {"declared but served by no hook", 0x178, 4, GC_ERR_NOT_IMPLEMENTED, {},
         "Reading register id 19 is not implemented.", {}},
        {"custom register through the custom hook", 0x50000000, 4, GC_ERR_SUCCESS, BytesOf<uint32_t>(7), "",
         {"CR10000"}},
        {"last byte of the map", END - 1, 1, GC_ERR_SUCCESS, Text("7", 1), "", {"CR10001"}},
    };
    // clang-format on
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto map = MakeFixture();
        RegBytes buffer(BUFFER_SIZE, FILL);
        size_t size = c.size;
        // Guards the buffer against a table row that asks for more than it holds.
        ASSERT_LE(c.size, BUFFER_SIZE);
        EXPECT_EQ(map->ReadFromRegMap(c.address, buffer.data(), size), c.code);
        EXPECT_EQ(size, c.size); // the map never changes the size
        // The expected buffer is the leading bytes followed by filler up to the full 64, so the
        // comparison also covers the bytes behind the request. A row with no leading bytes demands
        // an untouched buffer.
        RegBytes expected = c.leading;
        expected.resize(BUFFER_SIZE, FILL);
        EXPECT_EQ(Hex(buffer), Hex(expected));
        EXPECT_EQ(map->log, c.log);
        if (c.code != GC_ERR_SUCCESS)
        {
            EXPECT_EQ(LastErrorText(), c.text);
        }
    }
}

// String registers served from a text the module keeps (as its XML document is) must
// read exactly as when the read hook builds the text: the same map is built twice, once
// answering DoViewStringRegister and once leaving it to the hook, and every slice class of
// every such register is read from both.
//   0x100 string[10] "0123456789" (the text fills it)   0x10A u32 RO 0x44332211
//   0x110 string[12] "abcdefghij" (NUL-padded)          0x11C string[4] "ABCDEFGH" (cut)
//   0x120 string[8] "xyz12345", the end of the map
class KeptTextMap : public LoggingRegisterMap
{
public:
    // Registers 1 and 2 touch at 0x10A, a gap of two bytes follows from 0x10E, and registers 3, 4
    // and 5 then lie side by side up to 0x128. Slices can thus cross into a number, a gap, another
    // text or the end of the map.
    explicit KeptTextMap(bool keep) : keep_texts(keep)
    {
        AddStringRegister(0x100, 10, REG_RO, 1);
        AddUint32Register(0x10A, REG_RO, 2);
        AddStringRegister(0x110, 12, REG_RO, 3);
        AddStringRegister(0x11C, 4, REG_RO, 4);
        AddStringRegister(0x120, 8, REG_RO, 5);
        ExtendRegMap();
        FinalizeRegMap();
        texts = {{1, "0123456789"}, {3, "abcdefghij"}, {4, "ABCDEFGH"}, {5, "xyz12345"}};
        // The values for the read hook are copied from the same texts that the view hands out, so
        // both paths start from equal content.
        for (const auto& text : texts)
            values[text.first] = Text(text.second.data(), text.second.size());
        values[2] = BytesOf<uint32_t>(0x44332211);
    }

protected:
    // Returning true means the text is served from the view and the read hook is not needed;
    // otherwise the base class answers and the map falls back to that hook. The view points into
    // the member map, which is not changed after construction, so it stays valid while the bytes
    // are copied.
    bool DoViewStringRegister(unsigned int id, std::string_view& text) override
    {
        const auto kept = texts.find(id);
        if (!keep_texts || kept == texts.end())
            return GenTLRegisterMap::DoViewStringRegister(id, text);
        // The V entry takes the place of the R entry the read hook would have logged, and the
        // comparison below depends on that.
        log.push_back("V" + std::to_string(id));
        text = kept->second;
        return true;
    }

private:
    const bool keep_texts;
    std::map<unsigned int, std::string> texts;
};

// Holds everything a caller can observe of one read, plus the hooks it caused, so that two maps
// can be compared field by field.
struct ReadOutcome
{
    GC_ERROR code;
    size_t size;
    std::string bytes;
    std::string text;
    std::vector<std::string> log;
};

// Reads into a freshly filled buffer and keeps all 64 bytes, so untouched ones are compared too.
// The log is cleared afterwards, which is what allows the same map to be used for every slice.
ReadOutcome ReadFrom(KeptTextMap& map, uint64_t address, size_t size)
{
    RegBytes buffer(BUFFER_SIZE, FILL);
    ReadOutcome outcome;
    outcome.size = size;
    outcome.code = map.ReadFromRegMap(address, buffer.data(), outcome.size);
    outcome.bytes = Hex(buffer);
    if (outcome.code != GC_ERR_SUCCESS)
        outcome.text = LastErrorText();
    outcome.log = map.log;
    map.log.clear();
    return outcome;
}

// Each slice is read from both maps and every part of the outcome must agree, errors included.
// Slices that end in a gap or beyond the map are therefore as useful as successful ones.
TEST(RegisterMapTest, KeptTextReadsAsTheReadHookWouldAtEveryOffset)
{
    struct KeptRegister
    {
        uint64_t address;
        size_t size;
        unsigned int id;
    };
    const KeptRegister kept_registers[] = {{0x100, 10, 1}, {0x110, 12, 3}, {0x11C, 4, 4}, {0x120, 8, 5}};
    struct Slice
    {
        const char* name;
        size_t offset; // from the register's start
        size_t size;
    };
    KeptTextMap kept(true);
    KeptTextMap built(false);
    for (const KeptRegister& reg : kept_registers)
    {
        // Offsets follow from the register's size. For the 10-byte register the middle slice takes
        // bytes 4 and 5, and the slice across the end takes two text bytes and two of the number
        // behind it. The last slice runs one byte past the final text byte's distance to 0x128:
        // for register 3 that is 13 bytes from 0x11B, exactly to the end of the map, while for
        // register 1 it meets the gap at 0x10E.
        const Slice slices[] = {
            {"first byte", 0, 1},
            {"from the start", 0, 3},
            {"whole register", 0, reg.size},
            {"middle", reg.size / 2 - 1, 2},
            {"end", reg.size - 3, 3},
            {"last byte", reg.size - 1, 1},
            {"one past the end", reg.size, 1},
            {"across the end", reg.size - 2, 4},
            {"across the end into everything behind", reg.size - 1, 0x128 - (reg.address + reg.size) + 1},
        };
        for (const Slice& slice : slices)
        {
            SCOPED_TRACE(std::to_string(reg.id) + ": " + slice.name);
            const uint64_t address = reg.address + slice.offset;
            const ReadOutcome from_view = ReadFrom(kept, address, slice.size);
            const ReadOutcome from_hook = ReadFrom(built, address, slice.size);
            EXPECT_EQ(from_view.code, from_hook.code);
            EXPECT_EQ(from_view.size, from_hook.size);
            EXPECT_EQ(from_view.bytes, from_hook.bytes);
            EXPECT_EQ(from_view.text, from_hook.text);
            // Wherever the hook built a kept text, the view served it instead.
            std::vector<std::string> expected_log = from_hook.log;
            for (std::string& entry : expected_log)
            {
                // Register 2 is a number and has no text to view, so its entry stays R2 in both
                // logs. All other entries belong to kept texts, and R4, for example, becomes V4.
                if (entry != "R2")
                    entry[0] = 'V';
            }
            EXPECT_EQ(from_view.log, expected_log);
        }
    }
    // The comparison alone would pass if both paths were wrong the same way.
    const ReadOutcome first = ReadFrom(kept, 0x100, 14);
    ASSERT_EQ(first.code, GC_ERR_SUCCESS);
    RegBytes expected_first = Text("0123456789\x11\x22\x33\x44", 14);
    expected_first.resize(BUFFER_SIZE, FILL);
    EXPECT_EQ(first.bytes, Hex(expected_first));
    EXPECT_EQ(first.log, (std::vector<std::string>{"V1", "R2"}));
    // 0x18 is 24 bytes: twelve for register 3 with two NULs of padding, four for register 4, whose
    // text is cut to "ABCD", and eight for register 5.
    const ReadOutcome rest = ReadFrom(kept, 0x110, 0x18);
    ASSERT_EQ(rest.code, GC_ERR_SUCCESS);
    // The length is passed explicitly because the text contains NULs that would otherwise end it.
    RegBytes expected_rest = Text("abcdefghij\0\0ABCDxyz12345", 24);
    expected_rest.resize(BUFFER_SIZE, FILL);
    EXPECT_EQ(rest.bytes, Hex(expected_rest));
    EXPECT_EQ(rest.log, (std::vector<std::string>{"V3", "V4", "V5"}));
}

// The last field is the answer the map gets when it asks for the access of a runtime-access
// register. Register 14 is the one this applies to; in the other rows it has no effect.
struct WriteCase
{
    const char* name;
    uint64_t address;
    RegBytes data;
    GC_ERROR code;
    const char* text;
    std::vector<std::string> log;
    RegAccess runtime_access;
};

// Writing a whole register needs write access alone. A part must be merged with the present value,
// so the register is read first: 01 02 at 0x10E turns AA BB CC DD into AA BB 01 02. A string
// written from its start with a NUL inside is complete and needs no read. A single Z at 0x104
// extends "abc" with a NUL in between. All access checks come before the first write, but a hook
// failing later leaves earlier registers written.
TEST(RegisterMapTest, WritesByteForByte)
{
    const char* const unwritable = "The write request contains unwritable register(s).";
    // The texts are compared exactly, and the two blanks before the register kind are part of
    // them.
    const char* const partial_num =
        "The partial write request not possible on unreadable  numeric register (read-modify-write needed).";
    const char* const partial_str =
        "The partial write request not possible on unreadable  string register (read-modify-write needed).";
    const char* const partial_raw =
        "The partial write request not possible on unreadable  raw register (read-modify-write needed).";
    // clang-format off
    const WriteCase cases[] = {
        {"u32 whole", 0x10C, {0x11, 0x22, 0x33, 0x44}, GC_ERR_SUCCESS, "", {"W3:11 22 33 44"}, REG_RO},
        {"u32 whole needs only write access", 0x110, {1, 0, 0, 0}, GC_ERR_SUCCESS, "", {"W4:01 00 00 00"}, REG_RO},
        {"u32 upper half is read-modify-write", 0x10E, {0x01, 0x02}, GC_ERR_SUCCESS, "",
         {"R3", "W3:AA BB 01 02"}, REG_RO},
        {"u32 part of a write-only register", 0x112, {0x01, 0x02}, GC_ERR_ACCESS_DENIED, partial_num, {}, REG_RO},
        {"i32", 0x114, BytesOf<int32_t>(-5), GC_ERR_SUCCESS, "", {"W5:FB FF FF FF"}, REG_RO},
        {"u64 one byte", 0x11F, {0xFF}, GC_ERR_SUCCESS, "", {"R6", "W6:01 02 03 04 05 06 07 FF"}, REG_RO},
        {"f64", 0x128, BytesOf<double>(-2.0), GC_ERR_SUCCESS, "", {"W8:" + Hex(BytesOf<double>(-2.0))}, REG_RO},
        {"f32", 0x130, BytesOf<float>(3.0f), GC_ERR_SUCCESS, "", {"W9:" + Hex(BytesOf<float>(3.0f))}, REG_RO},
        {"read-only register", 0x108, {1, 2, 3, 4}, GC_ERR_ACCESS_DENIED, unwritable, {}, REG_RO},
        {"string whole register keeps its NULs", 0x100, Text("ab\0\0\0\0\0\0", 8), GC_ERR_SUCCESS, "",
         {"W1:61 62 00 00 00 00 00 00"}, REG_RO},
        {"string from its start with NUL", 0x138, Text("ab\0", 3), GC_ERR_SUCCESS, "", {"W11:61 62"}, REG_RO},
        {"string from its start, NUL inside", 0x138, Text("a\0b\0", 4), GC_ERR_SUCCESS, "", {"W11:61"}, REG_RO},
        {"string without NUL on write-only", 0x138, Text("ab", 2), GC_ERR_ACCESS_DENIED, partial_str, {}, REG_RO},
        {"string inner part", 0x101, Text("XY", 2), GC_ERR_SUCCESS, "", {"R1", "W1:61 58 59"}, REG_RO},
        {"string part behind its text extends it", 0x104, Text("Z", 1), GC_ERR_SUCCESS, "",
         {"R1", "W1:61 62 63 00 5A"}, REG_RO},
        {"raw whole", 0x150, {9, 9, 9, 9, 9, 9, 9, 9}, GC_ERR_SUCCESS, "", {"W12:09 09 09 09 09 09 09 09"}, REG_RO},
        {"raw part", 0x152, {0xA, 0xB}, GC_ERR_SUCCESS, "", {"R12", "W12:01 02 0A 0B 05 06 07 08"}, REG_RO},
        {"raw part of write-only", 0x159, {1}, GC_ERR_ACCESS_DENIED, partial_raw, {}, REG_RO},
        {"raw part beyond a short value", 0x176, {1, 2}, GC_ERR_IO,
         "Failed to read-modify-write all requested data to raw register", {"R18"}, REG_RO},
        {"raw whole replaces a short value", 0x170, {1, 2, 3, 4, 5, 6, 7, 8}, GC_ERR_SUCCESS, "",
         {"W18:01 02 03 04 05 06 07 08"}, REG_RO},
        {"three neighbours", 0x10C, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, GC_ERR_SUCCESS, "",
         {"W3:01 00 00 00", "W4:02 00 00 00", "W5:03 00 00 00"}, REG_RO},
        {"second not writable: nothing written", 0x104, {1, 2, 3, 4, 5, 6, 7, 8}, GC_ERR_ACCESS_DENIED, unwritable,
         {}, REG_RO},
        {"second hook fails: first stays written", 0x168, {1, 0, 0, 0, 2, 0, 0, 0}, GC_ERR_IO, "hook 17 failed",
         {"W16:01 00 00 00", "W17:02 00 00 00"}, REG_RO},
        {"gap", 0x13C, RegBytes(8, 0), GC_ERR_INVALID_ADDRESS, "The write request contains invalid addresses.", {},
         REG_RO},
        {"runtime access read-only", 0x15C, {1, 2, 3, 4}, GC_ERR_ACCESS_DENIED, unwritable, {}, REG_RO},
        {"runtime access write-only, whole", 0x15C, {1, 2, 3, 4}, GC_ERR_SUCCESS, "", {"W14:01 02 03 04"}, REG_WO},
        {"runtime access write-only, part", 0x15C, {1, 2}, GC_ERR_ACCESS_DENIED, partial_num, {}, REG_WO},
        {"runtime access read-write, part", 0x15E, {1, 2}, GC_ERR_SUCCESS, "", {"R14", "W14:0E 0E 01 02"}, REG_RW},
        {"declared but served by no hook", 0x178, {1, 2, 3, 4}, GC_ERR_NOT_IMPLEMENTED,
         "Writing register id 19 is not implemented.", {}, REG_RO},
        {"custom register through the custom hook", 0x50000000, {5, 0, 0, 0}, GC_ERR_SUCCESS, "",
         {"CW10000:05 00 00 00"}, REG_RO},
        {"custom read-only", 0x50000004, Text("x\0", 2), GC_ERR_ACCESS_DENIED, unwritable, {}, REG_RO},
    };
    // clang-format on
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto map = MakeFixture();
        // Set after building, since the map asks for this access while it handles the request.
        map->runtime_access = c.runtime_access;
        size_t size = c.data.size();
        EXPECT_EQ(map->WriteToRegMap(c.address, c.data.data(), size), c.code);
        // As with reads, the size comes back unchanged whether the request succeeds or not.
        EXPECT_EQ(size, c.data.size());
        // The entries hold the bytes handed to the hook, so this checks the merged value and not
        // just that a write took place.
        EXPECT_EQ(map->log, c.log);
        if (c.code != GC_ERR_SUCCESS)
        {
            EXPECT_EQ(LastErrorText(), c.text);
        }
    }
}

// A module-sized table is small; a producer's may hold thousands of registers, with gaps
// between them. Each register is found from its first byte and from inside it, and each
// gap is still refused, whatever the size of the map.
TEST(RegisterMapTest, EveryRegisterOfALargeMapIsFoundFromItsStartAndFromInside)
{
    // With a step of 12 the registers run from 0x1000 to 0x9C94, well below the custom window, and
    // ids 1 to 3000 stay below the custom ids.
    constexpr unsigned int count = 3000;
    class LargeMap : public LoggingRegisterMap
    {
    public:
        void Build()
        {
            // Four bytes of register, eight of gap.
            for (unsigned int i = 0; i < count; ++i)
            {
                AddUint32Register(0x1000 + 12 * i, REG_RO, i + 1);
                // The lower half carries the index, so a whole read proves that the right register
                // was found. The upper half is 0xA000 for all of them, because the index stays
                // below 0x10000.
                values[i + 1] = BytesOf<uint32_t>(0xA0000000u + i);
            }
            ExtendRegMap();
            FinalizeRegMap();
        }
    };
    LargeMap map;
    map.Build();
    // Misses are counted and checked once at the end, so a broken lookup gives one failure instead
    // of thousands.
    unsigned int wrong = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        const uint64_t address = 0x1000 + 12 * i;
        uint32_t whole = 0;
        size_t size = sizeof whole;
        uint16_t upper = 0;
        size_t upper_size = sizeof upper;
        uint32_t gap = 0;
        size_t gap_size = sizeof gap;
        // Each register is read whole, then from two bytes inside it, then the gap behind it is
        // tried. The last register skips that third step, since the end of the map follows it and
        // not a gap.
        const bool right =
            map.ReadFromRegMap(address, &whole, size) == GC_ERR_SUCCESS && whole == 0xA0000000u + i &&
            map.ReadFromRegMap(address + 2, &upper, upper_size) == GC_ERR_SUCCESS && upper == 0xA000 &&
            (i + 1 == count || map.ReadFromRegMap(address + 4, &gap, gap_size) == GC_ERR_INVALID_ADDRESS);
        if (!right)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
}

// The bounds are checked before the size: an empty request outside the map is an invalid address,
// while one at the lowest or at the end address is inside the bounds and fails for being empty.
// The end address itself therefore counts as in range for zero bytes, but not for one.
TEST(RegisterMapTest, BoundsAndSizesAreCheckedWithoutWrapping)
{
    constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();
    const char* const read_bounds = "The read request exceeds bounds of the register map.";
    const char* const write_bounds = "The write request exceeds bounds of the register map.";
    struct Case
    {
        const char* name;
        uint64_t address;
        size_t size;
        GC_ERROR code;
    };
    // Adding address and size must not be trusted to stay in 64 bits. MAX - 3 plus 8 wraps to 4,
    // which would look like an end far below the map's. The huge size from 0x108 wraps in the same
    // way, to 0x107.
    const Case cases[] = {
        {"below the lowest address", 0xFC, 8, GC_ERR_INVALID_ADDRESS},
        {"starting at the end address", END, 1, GC_ERR_INVALID_ADDRESS},
        {"running past the end address", END - 2, 4, GC_ERR_INVALID_ADDRESS},
        {"far beyond", 0xF0000000, 4, GC_ERR_INVALID_ADDRESS},
        {"address plus size wraps past 2^64", MAX - 3, 8, GC_ERR_INVALID_ADDRESS},
        {"huge size inside the map", 0x108, std::numeric_limits<size_t>::max(), GC_ERR_INVALID_ADDRESS},
        {"empty beyond the end", END + 1, 0, GC_ERR_INVALID_ADDRESS},
        {"empty below the lowest address", 0, 0, GC_ERR_INVALID_ADDRESS},
        {"empty at the lowest address", 0x100, 0, GC_ERR_INVALID_PARAMETER},
        {"empty at the end address", END, 0, GC_ERR_INVALID_PARAMETER},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto map = MakeFixture();
        // Eight bytes are enough even for the huge sizes, because a refused request must not touch
        // the buffer; the checks at the end of the loop confirm that.
        RegBytes buffer(8, FILL);
        size_t size = c.size;
        EXPECT_EQ(map->ReadFromRegMap(c.address, buffer.data(), size), c.code);
        EXPECT_EQ(LastErrorText(),
                  c.code == GC_ERR_INVALID_ADDRESS ? read_bounds : "The read request of zero size required.");
        EXPECT_EQ(map->WriteToRegMap(c.address, buffer.data(), size), c.code);
        EXPECT_EQ(LastErrorText(),
                  c.code == GC_ERR_INVALID_ADDRESS ? write_bounds : "The write request of zero size required.");
        EXPECT_EQ(buffer, RegBytes(8, FILL));
        EXPECT_TRUE(map->log.empty());
    }
}

// The map asks the size hook first and measures the write against its answer, not against the
// declared eight bytes. With a current size of 4, four bytes at 0x160 replace the whole value
// without a read, and two bytes at 0x162 are merged into F0 F1 03 03. A write starting at or
// running past the current size is refused before any value is read or written, even if it would
// continue into the next register.
TEST(RegisterMapTest, VariableSizeRegisterWritesStayInsideItsCurrentSize)
{
    const char* const beyond = "The write request exceeds the current size of a variable-size register.";
    struct Case
    {
        const char* name;
        size_t current_size;
        uint64_t address;
        RegBytes data;
        GC_ERROR code;
        std::vector<std::string> log;
    };
    // clang-format off
    const Case cases[] = {
        {"whole at full size", 8, 0x160, RegBytes(8, 1), GC_ERR_SUCCESS, {"S15", "W15:01 01 01 01 01 01 01 01"}},
        {"current size is the whole register", 4, 0x160, RegBytes(4, 2), GC_ERR_SUCCESS,
         {"S15", "W15:02 02 02 02"}},
        {"part inside the current size", 4, 0x162, RegBytes(2, 3), GC_ERR_SUCCESS,
         {"S15", "R15", "W15:F0 F1 03 03"}},
        {"offset at the current size", 4, 0x164, RegBytes(2, 4), GC_ERR_INVALID_ADDRESS, {"S15"}},
        {"offset past the current size", 2, 0x166, RegBytes(2, 4), GC_ERR_INVALID_ADDRESS, {"S15"}},
        {"running past the current size", 4, 0x162, RegBytes(4, 5), GC_ERR_INVALID_ADDRESS, {"S15"}},
        {"running on into the next register", 4, 0x164, RegBytes(8, 6), GC_ERR_INVALID_ADDRESS, {"S15"}},
        {"empty value", 0, 0x160, RegBytes(1, 7), GC_ERR_INVALID_ADDRESS, {"S15"}},
        {"current size above the declared one counts as declared", 12, 0x160, RegBytes(8, 8), GC_ERR_SUCCESS,
         {"S15", "W15:08 08 08 08 08 08 08 08"}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto map = MakeFixture();
        // Shrinking keeps the first bytes, F0 F1 F2 F3 for a size of 4. Growing to 12 appends FF
        // bytes and gives a value larger than its register, which the map must treat as 8.
        map->values[15].resize(c.current_size, 0xFF);
        size_t size = c.data.size();
        EXPECT_EQ(map->WriteToRegMap(c.address, c.data.data(), size), c.code);
        EXPECT_EQ(map->log, c.log);
        if (c.code == GC_ERR_INVALID_ADDRESS)
        {
            EXPECT_EQ(LastErrorText(), beyond);
        }
    }

    auto map = MakeFixture();
    // Now the size hook itself fails. Its code and its text must reach the caller unchanged,
    // without being replaced by the bounds error.
    map->size_result = GC_ERR_BUSY;
    const RegBytes data(8, 0);
    size_t size = data.size();
    EXPECT_EQ(map->WriteToRegMap(0x160, data.data(), size), GC_ERR_BUSY);
    EXPECT_EQ(LastErrorText(), "size hook failed");
}

// An exception from a hook must not leave the map; both directions turn it into a return code and
// also record it as the last error. The write covers the whole register, so it is the write hook
// that throws there and not a preceding read.
TEST(RegisterMapTest, MemoryExhaustionInAHookBecomesAnErrorCode)
{
    auto map = MakeFixture();
    map->throwing_id = 3;
    uint32_t value = 0;
    size_t size = sizeof(value);
    EXPECT_EQ(map->ReadFromRegMap(0x10C, &value, size), GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(map->WriteToRegMap(0x10C, &value, size), GC_ERR_OUT_OF_MEMORY);
    ErrorInfo info;
    ASSERT_TRUE(GetTLErrorInfo(info));
    EXPECT_EQ(info.code, GC_ERR_OUT_OF_MEMORY);
}

// A map that overrides nothing: every declared register reaches a default hook.
class BareMap : public GenTLRegisterMap
{
public:
    // The registers come from a function pointer, so a lambda passed here cannot capture anything.
    // ExtendRegMap is not called, which means these maps have no custom part.
    void Build(void (*declare)(BareMap&))
    {
        declare(*this);
        FinalizeRegMap();
    }
};

// The texts name the first hook that was needed. A write of the whole string goes straight to the
// write hook, while the variable-size register fails earlier, when its size is asked.
TEST(RegisterMapTest, DefaultHooksRefuseInsteadOfEndingTheProcess)
{
    BareMap map;
    map.Build([](BareMap& m) {
        m.AddStringRegister(0x0, 8, REG_RW, 1);
        m.AddUint32Register(0x8, REG_RUNTIME_ACCESS, 2);
        m.AddRawRegister(0x10, 4, REG_RW, 3, true);
    });
    uint8_t buffer[8] = {};
    size_t size = 8;
    EXPECT_EQ(map.ReadFromRegMap(0x0, buffer, size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(LastErrorText(), "Reading register id 1 is not implemented.");
    EXPECT_EQ(map.WriteToRegMap(0x0, buffer, size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(LastErrorText(), "Writing register id 1 is not implemented.");
    // Nobody decides the runtime access: the register is neither readable nor writable.
    size = 4;
    EXPECT_EQ(map.ReadFromRegMap(0x8, buffer, size), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(map.WriteToRegMap(0x8, buffer, size), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(map.WriteToRegMap(0x10, buffer, size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(LastErrorText(), "Reading the size of register id 3 is not implemented.");
}

// With no registers, the lowest and the end address are both 0. A byte at 0 is out of bounds, yet
// an empty request there passes the bounds check and is refused for its size, the same order as in
// a filled map.
TEST(RegisterMapTest, EmptyMapAndEmptyRegisters)
{
    BareMap empty;
    empty.Build([](BareMap&) {});
    uint8_t byte = 0;
    size_t size = 1;
    EXPECT_EQ(empty.ReadFromRegMap(0, &byte, size), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(empty.WriteToRegMap(0x10, &byte, size), GC_ERR_INVALID_ADDRESS);
    size = 0;
    EXPECT_EQ(empty.ReadFromRegMap(0, &byte, size), GC_ERR_INVALID_PARAMETER);

    // An XML text that is still empty gives a register without bytes: nothing to serve,
    // and it must not disturb the map (two of them at one address included).
    BareMap zero;
    // Registers of zero bytes cover no address, so three declarations at 0xF0000000 do not
    // overlap. The lookup has to pass over both empty ones and find the number.
    zero.Build([](BareMap& m) {
        m.AddStringRegister(0xF0000000, 0, REG_RO, 1);
        m.AddStringRegister(0xF0000000, 0, REG_RO, 2);
        m.AddUint32Register(0xF0000000, REG_RO, 3);
    });
    uint32_t value = 0;
    size = sizeof(value);
    EXPECT_EQ(zero.ReadFromRegMap(0xF0000000, &value, size), GC_ERR_NOT_IMPLEMENTED); // reaches register 3
    EXPECT_EQ(LastErrorText(), "Reading register id 3 is not implemented.");
}

TEST(RegisterMapTest, RegisterEndingTheAddressSpace)
{
    constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();
    class TopMap : public LoggingRegisterMap
    {
    public:
        void Build()
        {
            // The eight bytes end at MAX - 1, so the end address is MAX, the highest one that 64
            // bits can hold. A register one byte further up would have an end that wraps to 0.
            AddRawRegister(MAX - 8, 8, REG_RW, 1, false);
            FinalizeRegMap();
            values[1] = {1, 2, 3, 4, 5, 6, 7, 8};
        }
    } map;
    map.Build();
    uint8_t buffer[8] = {};
    size_t size = 8;
    ASSERT_EQ(map.ReadFromRegMap(MAX - 8, buffer, size), GC_ERR_SUCCESS);
    EXPECT_EQ(buffer[7], 8);
    size = 2;
    // Two bytes from MAX - 1 would end at 2^64 and wrap to 0. The request must be refused although
    // its first byte belongs to the register.
    EXPECT_EQ(map.ReadFromRegMap(MAX - 1, buffer, size), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(map.ReadFromRegMap(MAX, buffer, size), GC_ERR_INVALID_ADDRESS);
    size = 1;
    buffer[0] = 0x42;
    // One byte is a partial write, so the first seven bytes come from the present value. The last
    // log entry is checked because reads have been logged before it.
    EXPECT_EQ(map.WriteToRegMap(MAX - 1, buffer, size), GC_ERR_SUCCESS);
    EXPECT_EQ(map.log.back(), "W1:01 02 03 04 05 06 07 42");
}

// Mistakes in a declaration are programming errors and end the process instead of returning a
// code. Each row breaks one rule and names a piece of the message that must appear.
TEST(RegisterMapDeathTest, BrokenTablesEndTheProcess)
{
    struct Case
    {
        const char* name;
        void (*declare)(BareMap&);
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"overlap", [](BareMap& m) { m.AddUint32Register(0x0, REG_RW, 1); m.AddUint32Register(0x2, REG_RW, 2); },
         "overlaps"},
        {"core register inside the custom window", [](BareMap& m) { m.AddUint32Register(0x50000000, REG_RW, 1); },
         "core register inside the custom address window"},
        {"core register reaching into the window",
         [](BareMap& m) { m.AddStringRegister(0x4FFFFFFC, 8, REG_RO, 1); },
         "core register inside the custom address window"},
        {"custom id outside ExtendRegMap", [](BareMap& m) { m.AddUint32Register(0x0, REG_RW, 10000); },
         "core register with a custom register id"},
        {"range past 2^64",
         [](BareMap& m) { m.AddRawRegister(std::numeric_limits<uint64_t>::max() - 2, 4, REG_RW, 1, false); },
         "register range passes the end of the address space"},
        {"access out of range",
         [](BareMap& m) { m.AddUint32Register(0x0, static_cast<RegAccess>(6), 1); }, "register access out of range"},
        {"numeric size other than its width",
         [](BareMap& m) { m.AddSimpleRegister(0x0, 8, REG_RW, REG_TYPE_UINT32, 1, false); },
         "numeric register size differs"},
        {"row of unknown type",
         [](BareMap& m) {
             const RegisterInfo_ rows[] = {{1, REG_TYPE_NONE, 0x0, 4, REG_RW, false}};
             m.AddRegisterSet(rows);
         },
         "register table row of unknown type"},
        {"variable size on a string",
         [](BareMap& m) { m.AddSimpleRegister(0x0, 8, REG_RW, REG_TYPE_STRING, 1, true); },
         "only raw registers can have a variable size"},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The statement runs in a child process, so the test itself survives. The map is built
        // inside it, which catches a check made while declaring as well as one made while
        // finalizing.
        EXPECT_DEATH(
            {
                BareMap map;
                map.Build(c.declare);
            },
            c.message);
    }
}

TEST(RegisterMapDeathTest, CustomRegistersMustStayInTheirWindow)
{
    class CustomMap : public GenTLRegisterMap
    {
    public:
        // The row is kept as a member because AddCustomRegisters takes no arguments and runs
        // later, from ExtendRegMap.
        explicit CustomMap(RegisterInfo_ row_) : row(row_) {}
        void Build()
        {
            ExtendRegMap();
            FinalizeRegMap();
        }

    protected:
        void AddCustomRegisters() override
        {
            AddSimpleRegister(row.address, row.size, REG_RW, row.type, row.id, false);
        }

    private:
        RegisterInfo_ row;
    };
    struct Case
    {
        RegisterInfo_ row;
        const char* message;
    };
    // The first row ends exactly where the window begins, so none of it is custom. The second
    // starts inside but runs to 0xA0000004, four bytes past the window's end. The third has a
    // valid address, and its id is one below the first custom id.
    const Case cases[] = {
        {{10000, REG_TYPE_UINT32, 0x4FFFFFFC, 4, REG_RW, false}, "custom register outside the custom address window"},
        {{10000, REG_TYPE_STRING, 0x9FFFFFFC, 8, REG_RW, false}, "custom register outside the custom address window"},
        {{9999, REG_TYPE_UINT32, 0x50000000, 4, REG_RW, false}, "custom register with a core register id"},
    };
    for (const Case& c : cases)
    {
        EXPECT_DEATH(
            {
                CustomMap map(c.row);
                map.Build();
            },
            c.message);
    }
    // The window's last bytes are still custom.
    CustomMap fits({10000, REG_TYPE_STRING, 0x9FFFFFF8, 8, REG_RW, false});
    // Eight bytes from 0x9FFFFFF8 end exactly at 0xA0000000. This runs in the test process itself,
    // so a rejection here would end the whole run.
    fits.Build();
}

// Not finalizing is treated differently from being empty: a finalized map without registers
// returns an error code, while this one ends the process on the first request in either direction.
TEST(RegisterMapDeathTest, ServingBeforeFinalizingIsAProgrammingError)
{
    BareMap map;
    uint8_t byte = 0;
    size_t size = 1;
    EXPECT_DEATH(map.ReadFromRegMap(0, &byte, size), "read before it was finalized");
    EXPECT_DEATH(map.WriteToRegMap(0, &byte, size), "written before it was finalized");
}

} // namespace
