#include "FrameScript.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "ObjectRegistry.h"

namespace tzasim {

FrameScripts& FrameScripts::instance() {
  // Never destroyed, like the world: every frame request of a producer's thread asks for
  // scripts, and such a thread may still call in while the process exits.
  static FrameScripts* scripts = new FrameScripts;
  return *scripts;
}

void FrameScripts::push(const void* camera, uint32_t frameCounter, const TzaSimScriptChannel* channels,
                        uint32_t count) {
  ScriptedFrame frame;
  frame.frameCounter = frameCounter;
  frame.channels.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    ScriptedChannel& c = frame.channels[i];
    c.record = channels[i];
    if (channels[i].samples && channels[i].sampleBytes) {
      const auto* bytes = static_cast<const uint8_t*>(channels[i].samples);
      c.samples.assign(bytes, bytes + channels[i].sampleBytes);
    }
    c.record.samples = nullptr;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  queues_[camera].push_back(std::move(frame));
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::deque<Stamp>& stamps = stamps_[camera];
  stamps.push_back(
      {frameCounter, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())});
  if (stamps.size() > kStampsKept) stamps.pop_front();
}

// On false, out is left as it was.
bool FrameScripts::pop(const void* camera, ScriptedFrame& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = queues_.find(camera);
  if (it == queues_.end() || it->second.empty()) return false;
  out = std::move(it->second.front());
  it->second.pop_front();
  return true;
}

bool FrameScripts::stampOf(const void* camera, uint32_t frameCounter, uint64_t& steadyNs) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = stamps_.find(camera);
  if (it == stamps_.end()) return false;
  const auto newest = std::find_if(it->second.rbegin(), it->second.rend(),
                                   [frameCounter](const Stamp& s) { return s.frameCounter == frameCounter; });
  if (newest == it->second.rend()) return false;
  steadyNs = newest->steadyNs;
  return true;
}

void FrameScripts::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  queues_.clear();
  stamps_.clear();
}

TZA_Frame* buildScriptedFrame(const ScriptedFrame& script, uint64_t timestampUs) {
  ObjectRegistry& registry = ObjectRegistry::instance();
  // A frame takes at most 255 channels and later ones are dropped. Without the limit, the cast
  // would turn 300 into 44.
  const uint8_t capacity = static_cast<uint8_t>(std::min<size_t>(script.channels.size(), 255));
  TZA_Frame* frame = registry.newFrame(capacity);
  try {
    frame->timestampUs = timestampUs;
    frame->frameCounter = script.frameCounter;
    for (size_t i = 0; i < capacity; ++i) {
      const ScriptedChannel& s = script.channels[i];
      TZA_Channel* c = registry.addChannel(frame, s.record.dataLength);
      // Turns a null return into an exception so that the handler below frees the half-built
      // frame.
      if (!c) throw std::bad_alloc();
      c->id = s.record.id;
      c->width = s.record.width;
      c->height = s.record.height;
      c->dataFormat = s.record.dataFormat;
      c->pixelSize = s.record.dataFormat & 0x0F;
      c->timestampUs = timestampUs;
      c->lensIndex = s.record.lensIndex;
      c->flags = s.record.flags;
      if (c->data) {
        // Zeroed first because the samples may be shorter than the channel: 6 bytes in a channel
        // of 8 leave two zero bytes, while 10 are cut to 8.
        std::memset(c->data, 0, c->dataLength);
        std::memcpy(c->data, s.samples.data(), std::min<size_t>(s.samples.size(), c->dataLength));
      }
      // The registry keeps its own note of the allocation, so the record may lie.
      if (s.record.nullData) c->data = nullptr;
    }
  } catch (...) {
    registry.freeFrame(frame);
    throw;
  }
  return frame;
}

}  // namespace tzasim
