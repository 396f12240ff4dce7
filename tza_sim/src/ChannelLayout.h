// The shape of one channel before its frame is allocated: planned from the frame
// mode, then possibly bent by test malformations, then filled.
#pragma once

#include <cstdint>

namespace tzasim {

// clang-format off
enum class Fill : uint8_t { Distance, Amplitude, X, Y, Z, Confidence, PixelFlags, Raw, Color, Overlay, Pattern, Nothing };
// clang-format on

struct ChannelLayout {
  uint32_t id = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t dataFormat = 0;
  uint32_t pixelSize = 0;
  uint32_t dataLength = 0;  // normally width x height x pixelSize
  float unitScale = 1.0f;
  uint8_t lensIndex = 0;
  uint32_t flags = 0;
  Fill fill = Fill::Nothing;

  uint32_t naturalLength() const { return uint32_t(width) * height * pixelSize; }
};

}  // namespace tzasim
