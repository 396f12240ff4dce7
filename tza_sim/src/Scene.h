// The synthetic scene the simulated cameras look at: a tilted wall with a ball
// circling in front of it and a dark patch sliding along the top. It moves from frame
// to frame, reacts to the camera settings and contains every special pixel value a
// receiver has to handle: pixels without signal, codes 1..9, saturated pixels
// (distance 0xFFFF, Z 32767) and out-of-range Z codes (-32768..-32759).
#pragma once

#include <cstdint>
#include <vector>

namespace tzasim {

struct SceneInput {
  uint16_t width = 0;
  uint16_t height = 0;
  uint64_t tick = 0;  // frame number; the scene is a function of it
  uint32_t integrationUs = 1000;
  uint32_t modulationHz = 24000000;
  float offsetMm = 0.0f;
  uint32_t seed = 0;
};

// One ToF measurement: distance as the distance channel carries it (pixel codes
// included) and amplitude.
struct TofImage {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint16_t> distance;
  std::vector<uint16_t> amplitude;
};

void renderTof(const SceneInput& in, TofImage& out);

// Channels derived from a measurement; each writes width x height samples.
void writeCartesian(const TofImage& tof, int16_t* x, int16_t* y, int16_t* z);  // any may be null
void writeConfidence(const TofImage& tof, uint8_t* out);
void writePixelFlags(const TofImage& tof, uint16_t* out);
void writeRaw(const TofImage& tof, uint64_t tick, uint16_t* out);

// Colour image in the colour format of the sensor: TZA_DataFormatYuv444 (Y U V per
// pixel) or TZA_DataFormatYuv422 (U Y V Y per two pixels). The overlay tints the
// same view with depth bands.
void renderColor(uint16_t width, uint16_t height, uint32_t format, uint64_t tick, bool overlay, uint8_t* out);

}  // namespace tzasim
