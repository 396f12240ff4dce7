// The stream file (".vlkstream"): what a recording keeps and how it is laid out.
// Byte layout in README.md ("Stream file format"). Version 1.0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Settings.h"
#include "TzaCamLib.h"

namespace tzasim {

class ByteWriter;

constexpr uint8_t kStreamMagic[8] = {'T', 'Z', 'A', 'S', 'T', 'R', 'M', 0x1A};
constexpr uint16_t kStreamVersionMajor = 1;
constexpr uint16_t kStreamVersionMinor = 0;
constexpr size_t kFileHeaderSize = 16;
constexpr size_t kRecordHeaderSize = 12;  // type, payload length, payload CRC-32
constexpr size_t kMinFramePayload = 18;   // counter, timestamp, mode, channel count
constexpr size_t kChannelHeaderSize = 41;
constexpr size_t kMaxModelLength = 255;
constexpr size_t kMaxFrameChannels = 255;
// The highest frame rate a stream file may give, and playback may be set to.
constexpr float kMaxStreamFrameRate = 1000.0f;

enum RecordType : uint32_t { kRecordDevice = 1, kRecordFrame = 2, kRecordEnd = 3 };

// The recorded camera: identity, settings and register snapshot at the start.
struct RecordedDevice {
  uint32_t deviceType = 0;
  uint32_t serialNumber = 0;
  std::array<uint32_t, 3> firmware{};
  CameraSettings settings;
  std::optional<std::string> model;
  std::vector<std::pair<uint16_t, uint32_t>> registers;  // address < 4096, value
};

struct RecordedChannel {
  uint32_t id = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t dataFormat = 0;
  uint32_t pixelSize = 0;
  uint64_t timestampUs = 0;
  float unitScale = 0.0f;
  float unitOffset = 0.0f;
  uint8_t lensIndex = 0;
  uint32_t flags = 0;
  size_t dataOffset = 0;  // into RecordedFrame::payload
  uint32_t dataLength = 0;
};

// A frame read back; the channels' samples stay inside the record's payload.
struct RecordedFrame {
  uint32_t frameCounter = 0;
  uint64_t timestampUs = 0;
  uint32_t frameMode = 0;
  std::vector<RecordedChannel> channels;
  std::vector<uint8_t> payload;
};

void encodeFileHeader(ByteWriter& out);
void encodeDevice(const RecordedDevice& device, ByteWriter& out);
void encodeFrame(const TZA_Frame& frame, ByteWriter& out);
void encodeEnd(uint32_t frameCount, ByteWriter& out);

// Decoders of one record payload each. A newer minor version may append fields, so
// bytes after the known ones are accepted only when `minor` is above ours.
bool decodeDevice(const uint8_t* data, size_t size, uint16_t minor, RecordedDevice& out);
bool decodeFrame(std::vector<uint8_t> payload, uint16_t minor, RecordedFrame& out);

}  // namespace tzasim
