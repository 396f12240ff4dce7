// Little-endian encoding for the stream file: a growing writer and a bounds-checked
// cursor. The cursor is the only way the reader looks at file bytes, so every read
// of untrusted data is checked against the end of its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tzasim {

class ByteWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) { put(v, 2); }
  void u32(uint32_t v) { put(v, 4); }
  void u64(uint64_t v) { put(v, 8); }
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
  }
  void bytes(const void* data, size_t size) {
    if (size == 0) return;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  void clear() { bytes_.clear(); }
  const std::vector<uint8_t>& data() const { return bytes_; }

 private:
  void put(uint64_t v, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool u8(uint8_t& v) { return get(v); }
  bool u16(uint16_t& v) { return get(v); }
  bool u32(uint32_t& v) { return get(v); }
  bool u64(uint64_t& v) { return get(v); }
  bool i32(int32_t& v) {
    uint32_t u;
    if (!get(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool f32(float& v) {
    uint32_t bits;
    if (!get(bits)) return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
  }
  // Hands out a view of the next `size` bytes and steps over them.
  bool span(size_t size, const uint8_t*& view) {
    if (size > remaining()) return false;
    view = data_ + offset_;
    offset_ += size;
    return true;
  }
  size_t remaining() const { return size_ - offset_; }
  size_t offset() const { return offset_; }

 private:
  template <class T>
  bool get(T& v) {
    if (sizeof(T) > remaining()) return false;
    uint64_t acc = 0;
    for (size_t i = 0; i < sizeof(T); ++i) acc |= uint64_t{data_[offset_ + i]} << (8 * i);
    v = static_cast<T>(acc);
    offset_ += sizeof(T);
    return true;
  }
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace tzasim
