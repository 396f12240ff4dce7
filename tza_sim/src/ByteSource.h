// Where a stream reader takes its bytes from: a file (playback) or memory (the fuzz
// target). Reads are positional, so one source serves concurrent readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "TzaCamLib.h"

namespace tzasim {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Exactly `size` bytes at `offset`, or false.
  virtual bool read(uint64_t offset, void* dst, size_t size) const = 0;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, void* dst, size_t size) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

class FileSource final : public ByteSource {
 public:
  // TZA_StatusNotAvailable for a missing file or one that is not a regular file,
  // TZA_StatusAccessDenied without read permission.
  static TZA_Status open(const std::string& path, std::unique_ptr<ByteSource>& out);
  ~FileSource() override;
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, void* dst, size_t size) const override;

 private:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  uint64_t size_;
};

}  // namespace tzasim
