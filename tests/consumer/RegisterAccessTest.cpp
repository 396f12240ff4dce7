// Feature values through a port: the registers' little-endian bytes, the sign of short
// signed registers, both float widths, and ports that refuse or read short.
#include "RegisterAccess.h"
#include "FakePort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace GenTLTools;
using namespace GenTL;
using ConsumerTest::FakePort;

namespace
{
constexpr uint64_t base = 0x50000000;

// Takes an offset from base, so that tests can speak of positions in the port's memory. A float
// register needs both flags spelled out, as in Register(0, 4, false, true).
FeatureRegister Register(uint64_t offset, size_t length, bool is_signed = false, bool is_float = false)
{
    FeatureRegister reg;
    reg.address = base + offset;
    reg.length = length;
    reg.is_signed = is_signed;
    reg.is_float = is_float;
    return reg;
}

struct IntegerRead_
{
    // Serves as the port's whole memory, and its size as the register's length.
    std::vector<uint8_t> bytes;
    bool is_signed;
    int64_t value;
};

// The same bytes FE FF give 65534 unsigned and -2 signed, because the sign is taken from the top
// bit of the register's own width. 80000000 unsigned still fits the 64-bit result as 2147483648.
// Eight bytes of FF come out as -1 even when unsigned, since int64_t has no room for the larger
// number.
const IntegerRead_ integer_reads[] = {
    {{0x01, 0x02, 0x03, 0x04}, false, 0x04030201},
    {{0xFE, 0xFF}, false, 0xFFFE},
    {{0xFE, 0xFF}, true, -2},
    {{0x80}, true, -128},
    {{0x7F}, true, 127},
    {{0x00, 0x00, 0x00, 0x80}, true, INT32_MIN},
    {{0x00, 0x00, 0x00, 0x80}, false, 0x80000000},
    {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, true, INT64_MIN + 1},
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, -1},
};

TEST(RegisterAccess, ReadsIntegersLittleEndianWithTheirSign)
{
    for (const IntegerRead_& c : integer_reads)
    {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + (c.is_signed ? " signed" : " unsigned"));
        FakePort port;
        port.base = base;
        port.memory = c.bytes;
        // A value that no row expects, so a read that succeeds without storing anything is
        // noticed.
        int64_t value = 0x5A5A;
        ASSERT_EQ(ReadIntegerRegister(port.Api(), port.Handle(), Register(0, c.bytes.size(), c.is_signed), value),
                  GC_ERR_SUCCESS);
        EXPECT_EQ(value, c.value);
    }
}

TEST(RegisterAccess, WritesAnIntegersLowBytesOnly)
{
    FakePort port;
    port.base = base;
    // The filler shows any byte written outside the register.
    port.memory.assign(8, 0xEE);
    // The two-byte register at offset 2 takes 0x3344 as 44 33; the upper half, 0x1122, is dropped
    // without an error.
    ASSERT_EQ(WriteIntegerRegister(port.Api(), port.Handle(), Register(2, 2), 0x11223344), GC_ERR_SUCCESS);
    EXPECT_EQ(port.memory, (std::vector<uint8_t>{0xEE, 0xEE, 0x44, 0x33, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(RegisterAccess, WritesAndReadsFloatsOfEitherWidth)
{
    FakePort port;
    port.base = base;
    port.memory.assign(12, 0);
    ASSERT_EQ(WriteFloatRegister(port.Api(), port.Handle(), Register(0, 4, false, true), 25.5), GC_ERR_SUCCESS);
    // 0.1 has no exact binary form and differs between float and double, so the exact comparison
    // below would fail if the 8-byte register went through a float. 25.5 is exact in both.
    ASSERT_EQ(WriteFloatRegister(port.Api(), port.Handle(), Register(4, 8, false, true), 0.1), GC_ERR_SUCCESS);
    // 25.5f is 0x41CC0000.
    EXPECT_EQ(std::vector<uint8_t>(port.memory.begin(), port.memory.begin() + 4),
              (std::vector<uint8_t>{0x00, 0x00, 0xCC, 0x41}));
    double single = 0.0;
    double twice = 0.0;
    ASSERT_EQ(ReadFloatRegister(port.Api(), port.Handle(), Register(0, 4, false, true), single), GC_ERR_SUCCESS);
    ASSERT_EQ(ReadFloatRegister(port.Api(), port.Handle(), Register(4, 8, false, true), twice), GC_ERR_SUCCESS);
    EXPECT_EQ(single, 25.5);
    EXPECT_EQ(twice, 0.1);
}

TEST(RegisterAccess, PassesRefusalsOnAndTakesNoShortRead)
{
    FakePort port;
    port.base = base;
    port.memory.assign(4, 0x12);
    int64_t value = 7;
    // Offset 4 is just behind the 4 bytes of memory.
    EXPECT_EQ(ReadIntegerRegister(port.Api(), port.Handle(), Register(4, 4), value), GC_ERR_INVALID_ADDRESS);
    port.refusal = GC_ERR_ACCESS_DENIED;
    EXPECT_EQ(ReadIntegerRegister(port.Api(), port.Handle(), Register(0, 4), value), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(WriteIntegerRegister(port.Api(), port.Handle(), Register(0, 4), 1), GC_ERR_ACCESS_DENIED);
    port.refusal = GC_ERR_SUCCESS;
    // The port now answers success with a size of 2 for a read of 4, so the reader has to compare
    // the size itself to notice.
    port.most_bytes_read = 2;
    EXPECT_NE(ReadIntegerRegister(port.Api(), port.Handle(), Register(0, 4), value), GC_ERR_SUCCESS);
    // The value from before the three failed reads must still be there.
    EXPECT_EQ(value, 7);
}
} // namespace
