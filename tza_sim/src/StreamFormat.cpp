/*
 * Turns the records of a stream file into bytes and back. Each encoder and its decoder must keep
 * the same field order and widths, since nothing in the bytes names a field. The decoders check
 * counts and lengths against the bytes left before relying on them and return false at the first
 * mismatch, when the output may already be partly filled and must not be used.
 */
#include "StreamFormat.h"

#include <cmath>
#include <cstring>

#include "LittleEndian.h"

namespace tzasim {

void encodeFileHeader(ByteWriter& out) {
  out.bytes(kStreamMagic, sizeof kStreamMagic);
  out.u16(kStreamVersionMajor);
  out.u16(kStreamVersionMinor);
  out.u32(0);  // reserved
}

void encodeDevice(const RecordedDevice& d, ByteWriter& out) {
  out.u32(d.deviceType);
  out.u32(d.serialNumber);
  for (uint32_t v : d.firmware) out.u32(v);
  const CameraSettings& s = d.settings;
  out.u32(s.frameMode);
  out.f32(s.frameRate);
  out.u32(s.integrationUs);
  out.u32(s.modulationHz);
  out.f32(s.globalOffsetMm);
  out.u32(s.selection.count);
  // Writes all slots, not just the first count, so this block has a fixed size and the decoder
  // reads it without knowing the count.
  for (int32_t code : s.selection.codes) out.u32(static_cast<uint32_t>(code));
  const std::string model = d.model.value_or("");
  const size_t modelLength = model.size() < kMaxModelLength ? model.size() : kMaxModelLength;
  // The separate flag keeps a device without a model apart from one whose model is empty; the
  // length alone would be 0 for both.
  out.u8(d.model ? 1 : 0);
  out.u8(static_cast<uint8_t>(modelLength));
  out.bytes(model.data(), modelLength);
  out.u16(static_cast<uint16_t>(d.registers.size()));
  for (const auto& [address, value] : d.registers) {
    out.u16(address);
    out.u32(value);
  }
}

void encodeFrame(const TZA_Frame& f, ByteWriter& out) {
  out.u32(f.frameCounter);
  out.u64(f.timestampUs);
  out.u32(f.frameMode);
  out.u16(f.channelCount);
  for (uint8_t i = 0; i < f.channelCount; ++i) {
    const TZA_Channel& c = *f.channels[i];
    // A channel without data is stored with length 0 and keeps its header.
    const uint32_t length = c.data ? c.dataLength : 0;
    out.u32(c.id);
    out.u16(c.width);
    out.u16(c.height);
    out.u32(c.dataFormat);
    out.u32(c.pixelSize);
    out.u64(c.timestampUs);
    out.f32(c.unitScale);
    out.f32(c.unitOffset);
    out.u8(c.lensIndex);
    out.u32(c.flags);
    out.u32(length);
    out.bytes(c.data, length);
  }
}

void encodeEnd(uint32_t frameCount, ByteWriter& out) { out.u32(frameCount); }

bool decodeDevice(const uint8_t* data, size_t size, uint16_t minor, RecordedDevice& d) {
  ByteCursor in(data, size);
  CameraSettings& s = d.settings;
  uint8_t hasModel = 0, modelLength = 0;
  uint16_t registerCount = 0;
  const uint8_t* model = nullptr;
  bool ok = in.u32(d.deviceType) && in.u32(d.serialNumber) && in.u32(d.firmware[0]) && in.u32(d.firmware[1]) &&
            in.u32(d.firmware[2]) && in.u32(s.frameMode) && in.f32(s.frameRate) && in.u32(s.integrationUs) &&
            in.u32(s.modulationHz) && in.f32(s.globalOffsetMm) && in.u32(s.selection.count);
  // Once a read has failed, ok stops further reads; the fields are judged only after all of them
  // arrived.
  for (int32_t& code : s.selection.codes) ok = ok && in.i32(code);
  ok = ok && in.u8(hasModel) && in.u8(modelLength) && in.span(modelLength, model) && in.u16(registerCount);
  if (!ok || hasModel > 1 || s.selection.count > TZA_CHANNEL_SELECTION_MAX) return false;
  // NaN passes both comparisons, so it needs the explicit finite test.
  if (!std::isfinite(s.frameRate) || s.frameRate <= 0.0f || s.frameRate > kMaxStreamFrameRate) return false;
  if (!std::isfinite(s.globalOffsetMm)) return false;
  if (std::memchr(model, 0, modelLength) != nullptr) return false;
  d.model = hasModel ? std::optional<std::string>(std::string(reinterpret_cast<const char*>(model), modelLength))
                     : std::nullopt;
  // Each register takes 2 + 4 bytes: a count of 100 needs 600 bytes left. Testing this first keeps
  // a wrong count from reserving memory.
  if (size_t(registerCount) * 6 > in.remaining()) return false;
  d.registers.clear();
  d.registers.reserve(registerCount);
  for (uint16_t i = 0; i < registerCount; ++i) {
    uint16_t address = 0;
    uint32_t value = 0;
    if (!in.u16(address) || !in.u32(value) || address >= TZA_REGISTER_COUNT) return false;
    d.registers.emplace_back(address, value);
  }
  // A newer minor version may append fields, which are skipped; for known versions leftover bytes
  // mean a malformed record.
  return in.remaining() == 0 || minor > kStreamVersionMinor;
}

bool decodeFrame(std::vector<uint8_t> payload, uint16_t minor, RecordedFrame& f) {
  // The frame takes over the buffer before the cursor is set on it, because the channels refer to
  // positions in this very payload.
  f.payload = std::move(payload);
  ByteCursor in(f.payload.data(), f.payload.size());
  uint16_t count = 0;
  if (!in.u32(f.frameCounter) || !in.u64(f.timestampUs) || !in.u32(f.frameMode) || !in.u16(count)) return false;
  // Bounds the count before channels are allocated for it; every channel needs at least its
  // header.
  if (count > kMaxFrameChannels || size_t(count) * kChannelHeaderSize > in.remaining()) return false;
  f.channels.assign(count, RecordedChannel{});
  for (RecordedChannel& c : f.channels) {
    const uint8_t* data = nullptr;
    if (!in.u32(c.id) || !in.u16(c.width) || !in.u16(c.height) || !in.u32(c.dataFormat) || !in.u32(c.pixelSize) ||
        !in.u64(c.timestampUs) || !in.f32(c.unitScale) || !in.f32(c.unitOffset) || !in.u8(c.lensIndex) ||
        !in.u32(c.flags) || !in.u32(c.dataLength))
      return false;
    // Taken before span steps over the data. An offset, unlike a pointer, stays right when the
    // frame is copied or moved.
    c.dataOffset = in.offset();
    if (!in.span(c.dataLength, data)) return false;
  }
  return in.remaining() == 0 || minor > kStreamVersionMinor;
}

}  // namespace tzasim
