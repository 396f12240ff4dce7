/*
 * Computes the simulated images purely from frame number, size and settings, so equal inputs give
 * equal pixels. renderTof decides for every pixel whether it carries a distance or a code, and the
 * write functions derive their channels from that finished image without looking at the scene
 * again. renderColor draws its own picture but takes the ball from the same ballAt, which keeps
 * both views in step. The only state shared between calls is the table of pixel rays, kept per
 * image size behind a mutex.
 */
#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "TzaCamLib.h"

namespace tzasim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfLightSpeedMmHz = 149896229000.0;  // c / 2 in mm * Hz
constexpr double kAmplitudeGain = 30.0e6;               // amplitude * mm^2 per microsecond of exposure
constexpr double kLowAmplitude = 40.0;
constexpr double kMaxAmplitude = 65535.0;
constexpr uint16_t kMinValidDistance = 10;      // 0..9 are pixel codes
constexpr uint16_t kMaxValidDistance = 0xFFFE;  // 0xFFFF marks saturation
constexpr int kMinValidZ = -32758;              // -32768..-32759 are pixel codes
constexpr int kMaxValidZ = 32766;               // 32767 marks saturation

// The cast cuts towards zero, so the half is added with the sign of the value: 2.5 gives 3 and
// -2.5 gives -3.
int roundToInt(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// Where the ball is in a frame, in pixels of an image of the given size.
struct Ball {
  double cx, cy, radius;
};

// One lap takes 150 ticks; the vertical phase runs twice as fast, which makes the path a figure of
// eight. At 640 x 480 and tick 0 the centre is (512, 240) and the radius 86.4. The remainder is
// taken before the conversion to double, so large ticks lose no precision.
Ball ballAt(uint64_t tick, double width, double height) {
  double phase = 2.0 * kPi * static_cast<double>(tick % 150) / 150.0;
  return {width * (0.5 + 0.3 * std::cos(phase)), height * (0.5 + 0.25 * std::sin(2.0 * phase)),
          std::max(1.5, 0.18 * std::min(width, height))};
}

// Unsigned arithmetic wraps by definition, so the same pixel, tick and seed give the same noise on
// every platform.
uint32_t hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = (a * 0x9E3779B1u) ^ ((b + 0x7F4A7C15u) * 0x85EBCA77u) ^ (c * 0xC2B2AE3Du);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Unit rays of every pixel through a 60-degree horizontal field of view, and the
// factor from depth to radial distance. Computed once per sensor size.
struct Ray {
  float x, y, z;
  float radialPerDepth;  // 1 / z
};

// The lock is held while a table is built, so threads asking for the same new size compute it
// once. Tables stay cached for the life of the process.
std::shared_ptr<const std::vector<Ray>> raysFor(int width, int height) {
  // Never destroyed: frames may still be rendered while the process exits.
  static auto* mutex = new std::mutex;
  static auto* cache = new std::map<std::pair<int, int>, std::shared_ptr<const std::vector<Ray>>>;
  std::lock_guard<std::mutex> lock(*mutex);
  // A new size inserts a null entry first; if building the table throws, the entry stays null and
  // the next call tries again.
  auto& entry = (*cache)[{width, height}];
  if (!entry) {
    auto rays = std::make_shared<std::vector<Ray>>(size_t(width) * height);
    // Focal length in pixels from half the field of view, 30 degrees: a width of 640 gives about
    // 554. The centre lies between pixels when the size is even, for example 319.5.
    const double f = width / (2.0 * std::tan(kPi / 6.0)), cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    for (int v = 0; v < height; ++v) {
      for (int u = 0; u < width; ++u) {
        const double x = (u - cx) / f, y = (v - cy) / f, len = std::sqrt(1.0 + x * x + y * y);
        (*rays)[size_t(v) * width + u] = {float(x / len), float(y / len), float(1.0 / len), float(len)};
      }
    }
    entry = std::move(rays);
  }
  return entry;
}

bool isCode(uint16_t d) { return d < kMinValidDistance || d == TZA_PixelCodeDistanceSaturated; }

int16_t clampCoordinate(double c, int low, int high) {
  return static_cast<int16_t>(std::clamp(roundToInt(c), low, high));
}

}  // namespace

// The order of the tests decides each pixel: the left and right columns carry no signal, then the
// last row shows the codes, and only what remains sees the scene.
void renderTof(const SceneInput& in, TofImage& out) {
  const int w = in.width, h = in.height;
  out.width = in.width;
  out.height = in.height;
  out.distance.resize(size_t(w) * h);
  out.amplitude.resize(size_t(w) * h);
  // Leaves before the remainder by w below, which would divide by zero; the vectors are already
  // resized to empty.
  if (w == 0 || h == 0) return;
  const auto rays = raysFor(w, h);
  const Ball ball = ballAt(in.tick, w, h);
  const double r2 = ball.radius * ball.radius;
  // Beyond this range the phase repeats: 24 MHz gives about 6246 mm, 60 MHz about 2498 mm, which
  // turns the lit wall, at 2700 mm or more, ambiguous while the ball stays measurable. The lower
  // bound of 1 avoids dividing by zero.
  const double unambiguousMm = kHalfLightSpeedMmHz / std::max<uint32_t>(in.modulationHz, 1);
  const double exposure = kAmplitudeGain * in.integrationUs;
  const int patchX = static_cast<int>(in.tick * 2 % uint64_t(w));
  const int patchW = std::max(1, w / 8);
  // At least one row high even for tiny images: h = 1 gives rows 0 up to, not including, 1.
  const int patchTop = h / 8, patchBottom = std::max(h / 4, h / 8 + 1);
  const uint32_t noiseSeed = static_cast<uint32_t>(in.tick) ^ in.seed;

  for (int v = 0; v < h; ++v) {
    const double dy = v - ball.cy;
    const bool patchRow = v >= patchTop && v < patchBottom;
    const bool codeRow = v == h - 1 && h > 2;  // every pixel code, sliding along
    for (int u = 0; u < w; ++u) {
      const size_t i = size_t(v) * w + u;
      uint16_t d, a;
      if (u == 0 || u == w - 1) {
        d = TZA_PixelCodeNoSignal;
        a = 0;
      } else if (codeRow) {
        d = static_cast<uint16_t>((uint64_t(u) + in.tick) % 10);
        a = 0;
      } else {
        const Ray& r = (*rays)[i];
        double dist = (3000.0 + 600.0 * (double(u) / w - 0.5)) * r.radialPerDepth;  // the tilted wall
        double reflect = 0.5, highlight = 1.0;
        const double dx = u - ball.cx, rr = dx * dx + dy * dy;
        if (rr < r2) {
          // t is 1 in the ball's centre and 0 at its rim, so the distance runs from 1150 to 1400
          // mm; the eighth power keeps the highlight small.
          const double t = std::sqrt(1.0 - rr / r2), t2 = t * t, t4 = t2 * t2;
          dist = 1400.0 - 250.0 * t;
          reflect = 0.9;
          highlight = 1.0 + 3.0 * t4 * t4;  // specular spot in the middle
        }
        // Wraps the patch around the right edge: with w = 640 and patchX = 630, column 10 gives
        // -620, then 20, which is inside the 80 wide patch.
        int du = u - patchX;
        if (du < 0) du += w;
        if (patchRow && du < patchW) reflect = 0.004;  // the dark patch
        // Inverse square law. At 1000 us the wall at 3000 mm gives about 1667, the dark patch
        // there about 13 (low amplitude), and the ball's centre over 81000 (saturated).
        const double amp = exposure * reflect * highlight / (dist * dist);
        // Added after the amplitude, which therefore stays free of noise.
        dist += int(hash(uint32_t(u), uint32_t(v), noiseSeed) % 7) - 3;  // sensor noise, +-3 mm
        a = static_cast<uint16_t>(std::min(amp, kMaxAmplitude));
        if (amp >= kMaxAmplitude) {
          d = TZA_PixelCodeDistanceSaturated;
        } else if (amp < kLowAmplitude) {
          d = TZA_PixelCodeLowAmplitude;
        } else if (dist > unambiguousMm) {
          d = TZA_PixelCodeAmbiguous;
        } else {
          // The offset shifts only the reported distance, not the range test above. The clamp
          // keeps a measured value from turning into a pixel code.
          d = static_cast<uint16_t>(
              std::clamp(roundToInt(dist + in.offsetMm), int(kMinValidDistance), int(kMaxValidDistance)));
        }
      }
      out.distance[i] = d;
      out.amplitude[i] = a;
    }
  }
}

void writeCartesian(const TofImage& tof, int16_t* x, int16_t* y, int16_t* z) {
  const int w = tof.width, h = tof.height;
  if (w == 0 || h == 0) return;
  const auto rays = raysFor(w, h);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const uint16_t d = tof.distance[i];
    int16_t cx = 0, cy = 0, cz;
    if (d == TZA_PixelCodeDistanceSaturated) {
      cz = static_cast<int16_t>(kMaxValidZ + 1);
    } else if (isCode(d)) {
      // Code 0 becomes -32768 and code 9 -32759; x and y stay 0. The clamp of z below keeps
      // measured points out of these values and off 32767.
      cz = static_cast<int16_t>(-32768 + d);
    } else {
      const Ray& r = (*rays)[i];
      cx = clampCoordinate(d * r.x, -32768, 32767);
      cy = clampCoordinate(d * r.y, -32768, 32767);
      cz = clampCoordinate(d * r.z, kMinValidZ, kMaxValidZ);
    }
    if (x) x[i] = cx;
    if (y) y[i] = cy;
    if (z) z[i] = cz;
  }
}

// Full confidence is reached at amplitude 4080. renderTof gives no distance below amplitude 40, so
// its valid pixels get at least 2 and 0 means a code.
void writeConfidence(const TofImage& tof, uint8_t* out) {
  for (size_t i = 0; i < tof.distance.size(); ++i)
    out[i] = isCode(tof.distance[i]) ? 0 : static_cast<uint8_t>(std::min(255u, tof.amplitude[i] / 16u));
}

void writePixelFlags(const TofImage& tof, uint16_t* out) {
  for (size_t i = 0; i < tof.distance.size(); ++i) {
    const uint16_t d = tof.distance[i];
    uint16_t f = 0;
    if (isCode(d)) f |= TZA_PixelFlagInvalid;
    if (d == TZA_PixelCodeDistanceSaturated || d == TZA_PixelCodeSaturated) f |= TZA_PixelFlagSaturated;
    if (d == TZA_PixelCodeAmbiguous) f |= TZA_PixelFlagAmbiguous;
    // A weak but valid pixel is flagged too: amplitude 150 sets low amplitude without invalid, and
    // its distance remains usable.
    if (d == TZA_PixelCodeLowAmplitude || (!isCode(d) && tof.amplitude[i] < 200)) f |= TZA_PixelFlagLowAmplitude;
    out[i] = f;
  }
}

// The sum cannot overflow 16 bits: 14 bits of distance and tick plus a quarter of the amplitude
// reach at most 16383 + 16383 = 32766.
void writeRaw(const TofImage& tof, uint64_t tick, uint16_t* out) {
  const uint32_t t = static_cast<uint32_t>(tick) * 257u;
  for (size_t i = 0; i < tof.distance.size(); ++i)
    out[i] = static_cast<uint16_t>(((tof.distance[i] * 13u + t) & 0x3FFFu) + (tof.amplitude[i] >> 2));
}

void renderColor(uint16_t width, uint16_t height, uint32_t format, uint64_t tick, bool overlay, uint8_t* out) {
  const int w = width, h = height;
  if (w == 0 || h == 0) return;
  const Ball ball = ballAt(tick, w, h);
  // 22 steps of 8 make 176, the gradient's period, so the pattern runs on without a jump when the
  // tick wraps.
  const int shift = static_cast<int>(tick % 22) * 8;  // the gradient slides diagonally
  std::vector<uint8_t> uOfColumn(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) uOfColumn[size_t(x)] = static_cast<uint8_t>(96 + x * 64 / w);
  const bool yuv422 = format == TZA_DataFormatYuv422;

  for (int y = 0; y < h; ++y) {
    // The ball's span in this row.
    const double dy = y - ball.cy, half2 = ball.radius * ball.radius - dy * dy;
    int ballFrom = w, ballTo = w;
    if (half2 > 0) {
      const double half = std::sqrt(half2);
      // Half-open span of whole pixels: centre 512 and half width 86.4 give 426 up to, not
      // including, 599. Rows without the ball keep an empty span at w.
      ballFrom = std::clamp(int(std::ceil(ball.cx - half)), 0, w);
      ballTo = std::clamp(int(std::floor(ball.cx + half)) + 1, 0, w);
    }
    const uint8_t rowV = static_cast<uint8_t>(96 + y * 64 / h);
    const uint8_t overlayU = static_cast<uint8_t>(96 + (uint32_t(y) + uint32_t(tick) * 4) % 64);
    int gradient = (y + shift) % 176;
    uint8_t* p = out + size_t(y) * w * (yuv422 ? 2 : 3);
    for (int x = 0; x < w; ++x) {
      uint8_t Y, U, V;
      if (x >= ballFrom && x < ballTo) {
        Y = 180, U = 90, V = 200;
      } else {
        Y = static_cast<uint8_t>(40 + gradient);
        U = uOfColumn[size_t(x)];
        V = rowV;
      }
      if (++gradient == 176) gradient = 0;
      if (overlay) {
        Y = static_cast<uint8_t>(Y / 2 + 64);
        U = overlayU;
        V = 96;
      }
      if (yuv422) {  // U Y V Y: even pixels carry U, odd ones V
        // The choice restarts with every row, so with an odd width the last pixel carries a U that
        // has no V beside it.
        p[0] = (x % 2 == 0) ? U : V;
        p[1] = Y;
        p += 2;
      } else {
        p[0] = Y;
        p[1] = U;
        p[2] = V;
        p += 3;
      }
    }
  }
}

}  // namespace tzasim
