// Reads a stream file. Opening checks the whole structure (header, device record,
// every record header, the end record) without reading the frames; each frame is
// checked (CRC, layout) when it is read. A file is untrusted: any inconsistency is a
// status, and no length from the file is used before it is checked against the
// bytes that are really there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteSource.h"
#include "StreamFormat.h"

namespace tzasim {

class StreamReader {
 public:
  // TZA_StatusCorruptData for anything that is not a complete stream file of a known
  // major version (TZA_StatusNotImplemented for a newer major version).
  static TZA_Status open(std::unique_ptr<ByteSource> source, std::unique_ptr<StreamReader>& out);

  const RecordedDevice& device() const { return device_; }
  size_t frameCount() const { return frames_.size(); }
  // The largest frame counter in the file: playback that starts over continues the
  // counters above it.
  uint32_t maxFrameCounter() const { return maxCounter_; }

  // Safe to call from several threads at once.
  TZA_Status readFrame(size_t index, RecordedFrame& out) const;

 private:
  struct FrameEntry {
    uint64_t payloadOffset;
    uint32_t length;
    uint32_t crc;
  };
  StreamReader() = default;
  TZA_Status scan();

  std::unique_ptr<ByteSource> source_;
  uint16_t minor_ = 0;
  RecordedDevice device_;
  std::vector<FrameEntry> frames_;
  uint32_t maxCounter_ = 0;
};

}  // namespace tzasim
