// Fuzz target of the stream-file reader: any bytes, opened as a stream file and
// every frame read, must end in a status, never in a crash or an out-of-bounds read.
//
// Records carry a CRC, so nearly every mutation would stop at the CRC check. Each
// input is therefore read twice: as it is, and with the CRC of every record
// recomputed, which lets mutations reach the record decoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ByteSource.h"
#include "Crc32.h"
#include "StreamReader.h"

namespace {

constexpr size_t kMaxFramesRead = 64;

uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void readAll(const uint8_t* data, size_t size) {
  std::unique_ptr<tzasim::StreamReader> reader;
  if (tzasim::StreamReader::open(std::make_unique<tzasim::MemorySource>(data, size), reader) != TZA_StatusOk) return;
  const tzasim::RecordedDevice& device = reader->device();
  if (device.settings.selection.count > TZA_CHANNEL_SELECTION_MAX) std::abort();
  for (size_t i = 0; i < reader->frameCount() && i < kMaxFramesRead; ++i) {
    tzasim::RecordedFrame frame;
    if (reader->readFrame(i, frame) != TZA_StatusOk) continue;
    for (const tzasim::RecordedChannel& c : frame.channels) {
      // Every channel's samples must lie inside the record the reader holds.
      if (c.dataOffset > frame.payload.size() || c.dataLength > frame.payload.size() - c.dataOffset) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readAll(data, size);

  std::vector<uint8_t> sealed(data, data + size);
  for (size_t off = tzasim::kFileHeaderSize; off + tzasim::kRecordHeaderSize <= size;) {
    const uint32_t length = get32(&sealed[off + 4]);
    if (length > size - off - tzasim::kRecordHeaderSize) break;
    put32(&sealed[off + 8], tzasim::crc32(&sealed[off + tzasim::kRecordHeaderSize], length));
    off += tzasim::kRecordHeaderSize + length;
  }
  readAll(sealed.data(), sealed.size());
  return 0;
}
