// CRC-32 (IEEE 802.3, reflected, as used by zlib) over the payload of every stream
// record, so that a damaged file is told apart from a merely unusual one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tzasim {

uint32_t crc32(const uint8_t* data, size_t size);

}  // namespace tzasim
