#ifndef TESTS_CORE_GENDC_TEST_SUPPORT_H
#define TESTS_CORE_GENDC_TEST_SUPPORT_H

// Byte access for the GenDC tests, written independently of the code under test so that
// a wrong byte order or offset there cannot hide itself.

#include "GenDCRecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GenDCTest
{
using Bytes = std::vector<uint8_t>;

// The little-endian number of `width` bytes at `offset`.
inline uint64_t ReadField(const Bytes& bytes, size_t offset, size_t width)
{
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = (value << 8) | bytes.at(offset + i);
    return value;
}

inline void WriteField(Bytes& bytes, size_t offset, size_t width, uint64_t value)
{
    for (size_t i = 0; i < width; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// Every field the descriptor carries; the data region is the parser's own.
inline void ExpectSamePart(const GenTLCore::GenDCPartInfo_& got, const GenTLCore::GenDCPartInfo_& want)
{
    EXPECT_EQ(got.header_type, want.header_type);
    EXPECT_EQ(got.data_size, want.data_size);
    EXPECT_EQ(got.data_offset, want.data_offset);
    EXPECT_EQ(got.flow_id, want.flow_id);
    EXPECT_EQ(got.flow_offset, want.flow_offset);
    EXPECT_EQ(got.format, want.format);
    EXPECT_EQ(got.size_x, want.size_x);
    EXPECT_EQ(got.size_y, want.size_y);
    EXPECT_EQ(got.padding_x, want.padding_x);
}

inline void ExpectSameComponent(const GenTLCore::GenDCComponentInfo_& got, const GenTLCore::GenDCComponentInfo_& want)
{
    EXPECT_EQ(got.type_id, want.type_id);
    EXPECT_EQ(got.format, want.format);
    EXPECT_EQ(got.region_offset_x, want.region_offset_x);
    EXPECT_EQ(got.region_offset_y, want.region_offset_y);
    EXPECT_EQ(got.group_id, want.group_id);
    EXPECT_EQ(got.source_id, want.source_id);
    EXPECT_EQ(got.region_id, want.region_id);
    EXPECT_EQ(got.timestamp, want.timestamp);
    ASSERT_EQ(got.parts.size(), want.parts.size());
    for (size_t i = 0; i < got.parts.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "part " << i);
        ExpectSamePart(got.parts[i], want.parts[i]);
    }
}
} // namespace GenDCTest

#endif
