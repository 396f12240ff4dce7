#include "StreamReader.h"

#include <cstring>
#include <new>

#include "Crc32.h"
#include "LittleEndian.h"

namespace tzasim {
namespace {

struct RecordHeader {
  uint32_t type = 0;
  uint32_t length = 0;
  uint32_t crc = 0;
};

bool readRecordHeader(const ByteSource& src, uint64_t offset, RecordHeader& h) {
  uint8_t raw[kRecordHeaderSize];
  if (!src.read(offset, raw, sizeof raw)) return false;
  ByteCursor in(raw, sizeof raw);
  return in.u32(h.type) && in.u32(h.length) && in.u32(h.crc);
}

// The payload of a record whose header sits at `offset`, checked against its CRC.
TZA_Status readPayload(const ByteSource& src, uint64_t offset, const RecordHeader& h, std::vector<uint8_t>& out) {
  // Allocates whatever length the header gives, so callers must first have established that the
  // record fits in the file.
  out.resize(h.length);
  if (!src.read(offset + kRecordHeaderSize, out.data(), h.length)) return TZA_StatusCorruptData;
  return crc32(out.data(), out.size()) == h.crc ? TZA_StatusOk : TZA_StatusCorruptData;
}

}  // namespace

TZA_Status StreamReader::open(std::unique_ptr<ByteSource> source, std::unique_ptr<StreamReader>& out) {
  if (!source) return TZA_StatusInvalidParameter;
  std::unique_ptr<StreamReader> reader(new StreamReader);
  reader->source_ = std::move(source);
  TZA_Status status = reader->scan();
  // On failure the caller's pointer is left as it was.
  if (status == TZA_StatusOk) out = std::move(reader);
  return status;
}

TZA_Status StreamReader::scan() {
  const ByteSource& src = *source_;
  const uint64_t size = src.size();
  uint8_t header[kFileHeaderSize];
  if (!src.read(0, header, sizeof header)) return TZA_StatusCorruptData;
  if (std::memcmp(header, kStreamMagic, sizeof kStreamMagic) != 0) return TZA_StatusCorruptData;
  ByteCursor hc(header + sizeof kStreamMagic, sizeof header - sizeof kStreamMagic);
  uint16_t major = 0;
  if (!hc.u16(major) || !hc.u16(minor_)) return TZA_StatusCorruptData;
  if (major != kStreamVersionMajor) return TZA_StatusNotImplemented;

  // Every record must lie inside the file: checked before anything is allocated.
  auto fits = [size](uint64_t offset, const RecordHeader& h) {
    return offset + kRecordHeaderSize <= size && h.length <= size - offset - kRecordHeaderSize;
  };

  uint64_t offset = kFileHeaderSize;
  RecordHeader h;
  if (!readRecordHeader(src, offset, h) || h.type != kRecordDevice || !fits(offset, h)) return TZA_StatusCorruptData;
  std::vector<uint8_t> payload;
  if (readPayload(src, offset, h, payload) != TZA_StatusOk ||
      !decodeDevice(payload.data(), payload.size(), minor_, device_))
    return TZA_StatusCorruptData;
  offset += kRecordHeaderSize + h.length;

  for (;;) {
    if (!readRecordHeader(src, offset, h) || !fits(offset, h)) return TZA_StatusCorruptData;  // no end record
    const uint64_t next = offset + kRecordHeaderSize + h.length;
    switch (h.type) {
      case kRecordFrame: {
        uint8_t counter[4];
        if (h.length < kMinFramePayload || !src.read(offset + kRecordHeaderSize, counter, sizeof counter))
          return TZA_StatusCorruptData;
        uint32_t c = 0;
        ByteCursor(counter, sizeof counter).u32(c);
        if (frames_.empty() || c > maxCounter_) maxCounter_ = c;
        frames_.push_back({offset + kRecordHeaderSize, h.length, h.crc});
        break;
      }
      case kRecordEnd: {
        uint32_t count = 0;
        if (h.length != 4 || readPayload(src, offset, h, payload) != TZA_StatusOk ||
            !ByteCursor(payload.data(), payload.size()).u32(count) || count != frames_.size() || next != size)
          return TZA_StatusCorruptData;
        return TZA_StatusOk;
      }
      case kRecordDevice: return TZA_StatusCorruptData;  // one camera per file
      default: break;                                    // a record of a later version: skipped
    }
    offset = next;
  }
}

TZA_Status StreamReader::readFrame(size_t index, RecordedFrame& out) const {
  if (index >= frames_.size()) return TZA_StatusInvalidParameter;
  const FrameEntry& e = frames_[index];
  std::vector<uint8_t> payload(e.length);
  // The range was checked when the file was opened, so a failure here is reported as a read error
  // and not as corrupt data.
  if (!source_->read(e.payloadOffset, payload.data(), payload.size())) return TZA_StatusIoError;
  if (crc32(payload.data(), payload.size()) != e.crc) return TZA_StatusCorruptData;
  return decodeFrame(std::move(payload), minor_, out) ? TZA_StatusOk : TZA_StatusCorruptData;
}

}  // namespace tzasim
