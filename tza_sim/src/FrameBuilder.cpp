/*
 * Turns a request or a recorded frame into a registered frame that the caller owns. A synthetic
 * frame is planned as a list of layouts first, which malformations may change, and only then
 * allocated and filled channel by channel from one shared measurement. A recorded frame skips
 * planning and copies its channel headers and payload as stored. In both, a guard owns the frame
 * until the last channel is done.
 */
#include "FrameBuilder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "ChannelLayout.h"
#include "DeviceCatalogue.h"
#include "FrameModes.h"
#include "Malformations.h"
#include "ObjectRegistry.h"
#include "Scene.h"

namespace tzasim {
namespace {

constexpr float kMillimetre = 0.001f;

// Hands a half-built frame back if building fails part-way.
struct FrameGuard {
  // Owned by the guard until release() sets it to null; after that the destructor does nothing.
  TZA_Frame* frame;
  ~FrameGuard() {
    if (frame) ObjectRegistry::instance().freeFrame(frame);
  }
  TZA_Frame* release() {
    TZA_Frame* f = frame;
    frame = nullptr;
    return f;
  }
};

// Starts from a 16-bit channel of the ToF size and lets each kind override what differs. A Q320
// distance channel thus gets 320 x 240 x 2 = 153600 bytes.
ChannelLayout layoutOf(const PlannedChannel& p, const DeviceModel& m) {
  ChannelLayout c;
  c.lensIndex = p.lens;
  c.width = m.tofWidth;
  c.height = m.tofHeight;
  c.dataFormat = TZA_DataFormatUInt16;
  c.pixelSize = 2;
  switch (p.kind) {
    case ChannelKind::Distance: c.id = TZA_ChannelIdDistance, c.fill = Fill::Distance, c.unitScale = kMillimetre; break;
    case ChannelKind::Amplitude: c.id = TZA_ChannelIdAmplitude, c.fill = Fill::Amplitude; break;
    case ChannelKind::X: c.id = TZA_ChannelIdX, c.fill = Fill::X; break;
    case ChannelKind::Y: c.id = TZA_ChannelIdY, c.fill = Fill::Y; break;
    case ChannelKind::Z: c.id = TZA_ChannelIdZ, c.fill = Fill::Z; break;
    case ChannelKind::Confidence:
      c.id = TZA_ChannelIdConfidence, c.fill = Fill::Confidence;
      c.dataFormat = TZA_DataFormatUInt8, c.pixelSize = 1;
      break;
    case ChannelKind::PixelFlags: c.id = TZA_ChannelIdPixelFlags, c.fill = Fill::PixelFlags; break;
    case ChannelKind::Raw: c.id = TZA_ChannelIdRaw, c.fill = Fill::Raw; break;
    case ChannelKind::Color:
    case ChannelKind::Overlay:
      c.id = TZA_ChannelIdColor;
      // Colour and overlay share one channel ID and size, so the flags value is what tells them
      // apart in the frame.
      c.fill = p.kind == ChannelKind::Color ? Fill::Color : Fill::Overlay;
      c.flags = p.kind == ChannelKind::Color ? 1 : 0;
      c.width = m.colorWidth, c.height = m.colorHeight;
      c.dataFormat = m.colorFormat, c.pixelSize = m.colorPixelSize;
      break;
  }
  // Coordinates can be negative, so these three switch to signed samples; the pixel size stays 2.
  if (c.fill == Fill::X || c.fill == Fill::Y || c.fill == Fill::Z) {
    c.dataFormat = TZA_DataFormatSInt16;
    c.unitScale = kMillimetre;
  }
  // Must follow every change of size and format above, as it multiplies the final values.
  c.dataLength = c.naturalLength();
  return c;
}

// Fills one channel's samples; the ToF measurement and the Cartesian coordinates
// are computed once per frame, when the first channel needs them.
class ChannelFiller {
 public:
  // Keeps a reference, so the request must outlive the filler.
  explicit ChannelFiller(const SyntheticFrameRequest& r) : r_(r) {}

  // Writes the full natural length whatever dataLength says, so dst must have room for it. The
  // distance, amplitude and coordinate cases copy from images of the sensor's own size, so such a
  // channel must not be larger than the sensor.
  void fill(const ChannelLayout& c, void* dst) {
    const size_t pixels = size_t(c.width) * c.height;
    switch (c.fill) {
      case Fill::Distance: std::memcpy(dst, tof().distance.data(), pixels * 2); break;
      case Fill::Amplitude: std::memcpy(dst, tof().amplitude.data(), pixels * 2); break;
      case Fill::X: std::memcpy(dst, cartesian(0).data(), pixels * 2); break;
      case Fill::Y: std::memcpy(dst, cartesian(1).data(), pixels * 2); break;
      case Fill::Z: std::memcpy(dst, cartesian(2).data(), pixels * 2); break;
      case Fill::Confidence: writeConfidence(tof(), static_cast<uint8_t*>(dst)); break;
      case Fill::PixelFlags: writePixelFlags(tof(), static_cast<uint16_t*>(dst)); break;
      case Fill::Raw: writeRaw(tof(), r_.tick, static_cast<uint16_t*>(dst)); break;
      case Fill::Color:
      case Fill::Overlay:
        renderColor(c.width, c.height, c.dataFormat, r_.tick, c.fill == Fill::Overlay, static_cast<uint8_t*>(dst));
        break;
      case Fill::Pattern: {
        auto* p = static_cast<uint8_t*>(dst);
        // Depends only on position and tick, so a test can predict each byte: at tick 5, byte 10
        // is 315, stored as 59.
        for (size_t i = 0; i < c.naturalLength(); ++i) p[i] = static_cast<uint8_t>(i * 31 + r_.tick);
        break;
      }
      case Fill::Nothing: break;
    }
  }

 private:
  // Rendered on first use and then kept, so all ToF channels of a frame show the same measurement,
  // and a frame with colour only never pays for it.
  const TofImage& tof() {
    if (!tof_) {
      tof_.emplace();
      SceneInput in;
      in.width = r_.model->tofWidth;
      in.height = r_.model->tofHeight;
      in.tick = r_.tick;
      in.integrationUs = r_.settings.integrationUs;
      in.modulationHz = r_.settings.modulationHz;
      in.offsetMm = r_.settings.globalOffsetMm;
      in.seed = r_.seed;
      renderTof(in, *tof_);
    }
    return *tof_;
  }
  // All three axes are computed together on the first request, since one call to writeCartesian
  // yields them all; axis is 0, 1 or 2 for X, Y and Z.
  const std::vector<int16_t>& cartesian(int axis) {
    if (!xyz_) {
      const size_t n = tof().distance.size();
      xyz_.emplace();
      for (auto& v : *xyz_) v.resize(n);
      writeCartesian(tof(), (*xyz_)[0].data(), (*xyz_)[1].data(), (*xyz_)[2].data());
    }
    return (*xyz_)[axis];
  }

  const SyntheticFrameRequest& r_;
  std::optional<TofImage> tof_;
  std::optional<std::array<std::vector<int16_t>, 3>> xyz_;
};

}  // namespace

TZA_Frame* buildSyntheticFrame(const SyntheticFrameRequest& r) {
  std::vector<ChannelLayout> layouts;
  for (const PlannedChannel& p : planChannels(r.settings.frameMode, r.settings.selection, *r.model, r.powerOnMode))
    layouts.push_back(layoutOf(p, *r.model));
  // Runs before anything is allocated, so added channels and changed lengths go through the same
  // allocation and filling as planned ones.
  applyFrameMalformations(r.malformations, layouts);
  // Has to precede newFrame, so that the channel count given there matches the number of channels
  // added below.
  if (layouts.size() > kMaxFrameChannels) layouts.resize(kMaxFrameChannels);

  ObjectRegistry& registry = ObjectRegistry::instance();
  FrameGuard guard{registry.newFrame(static_cast<uint8_t>(layouts.size()))};
  TZA_Frame* frame = guard.frame;
  // The counter keeps the low 32 bits of the tick and so starts again at 0 after 4294967295.
  frame->frameCounter = static_cast<uint32_t>(r.tick);
  frame->timestampUs = r.timestampUs;
  frame->frameMode = r.settings.frameMode;

  ChannelFiller filler(r);
  std::vector<uint8_t> scratch;
  for (const ChannelLayout& l : layouts) {
    TZA_Channel* c = registry.addChannel(frame, l.dataLength);
    // Unwinding runs the guard, which returns the frame to the registry along with the exception.
    if (!c) throw std::bad_alloc();
    c->id = l.id;
    c->width = l.width;
    c->height = l.height;
    c->dataFormat = l.dataFormat;
    c->pixelSize = l.pixelSize;
    c->timestampUs = r.timestampUs;
    c->unitScale = l.unitScale;
    c->lensIndex = l.lensIndex;
    c->flags = l.flags;
    // The header fields are already set, so a channel without data still reaches the consumer with
    // its ID and size.
    if (!c->data || l.fill == Fill::Nothing) continue;
    if (l.dataLength >= l.naturalLength()) {
      filler.fill(l, c->data);
    } else {  // a malformed, shortened channel: only a prefix of the samples
      // The fill functions cannot stop early, so the whole image goes to scratch and only its
      // start is copied. An 8 x 8 distance channel cut to 64 bytes is rendered as 128 and loses
      // its second half. scratch is reused by later channels.
      scratch.resize(l.naturalLength());
      filler.fill(l, scratch.data());
      std::memcpy(c->data, scratch.data(), l.dataLength);
    }
  }
  return guard.release();
}

TZA_Frame* buildRecordedFrame(const RecordedFrame& rec, uint32_t counterOffset) {
  ObjectRegistry& registry = ObjectRegistry::instance();
  const size_t count = std::min(rec.channels.size(), kMaxFrameChannels);
  FrameGuard guard{registry.newFrame(static_cast<uint8_t>(count))};
  TZA_Frame* frame = guard.frame;
  // The offset is added modulo 2^32, so a large recorded counter wraps round to small values.
  frame->frameCounter = rec.frameCounter + counterOffset;
  frame->timestampUs = rec.timestampUs;
  frame->frameMode = rec.frameMode;
  for (size_t i = 0; i < count; ++i) {
    const RecordedChannel& rc = rec.channels[i];
    TZA_Channel* c = registry.addChannel(frame, rc.dataLength);
    if (!c) throw std::bad_alloc();
    c->id = rc.id;
    c->width = rc.width;
    c->height = rc.height;
    c->dataFormat = rc.dataFormat;
    c->pixelSize = rc.pixelSize;
    c->timestampUs = rc.timestampUs;
    c->unitScale = rc.unitScale;
    c->unitOffset = rc.unitOffset;
    c->lensIndex = rc.lensIndex;
    c->flags = rc.flags;
    // The record must already guarantee that dataOffset and dataLength lie within payload, as the
    // copy relies on it. A channel of length 0 is skipped and its data pointer is not used.
    if (rc.dataLength) std::memcpy(c->data, rec.payload.data() + rc.dataOffset, rc.dataLength);
  }
  return guard.release();
}

}  // namespace tzasim
