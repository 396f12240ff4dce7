// Writes a stream file: header and device record at creation, one record per frame,
// the end record when finished. A file without its end record (recording cut off)
// is refused by the reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "LittleEndian.h"
#include "StreamFormat.h"

namespace tzasim {

class StreamWriter {
 public:
  // TZA_StatusIoError when the file cannot be created.
  static TZA_Status create(const std::string& path, const RecordedDevice& device, std::unique_ptr<StreamWriter>& out);
  ~StreamWriter();
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  TZA_Status append(const TZA_Frame& frame);
  TZA_Status finish();
  uint32_t framesWritten() const { return frames_; }

 private:
  explicit StreamWriter(std::FILE* file) : file_(file) {}
  TZA_Status writeRecord(RecordType type);

  std::FILE* file_;
  ByteWriter payload_;
  uint32_t frames_ = 0;
};

}  // namespace tzasim
