// Frames a test hands a camera to deliver next, channel by channel, instead of the
// frames of its sensor. A scripted frame goes out at the next TZAgetFrame on any handle
// of that camera, whatever its frame rate or trigger mode, in the order scripted.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "TzaCamLib.h"
#include "TzaSimControl.h"

namespace tzasim {

struct ScriptedChannel {
  TzaSimScriptChannel record{};  // samples pointer not kept: the bytes are copied below
  std::vector<uint8_t> samples;
};

struct ScriptedFrame {
  uint32_t frameCounter = 0;
  std::vector<ScriptedChannel> channels;
};

class FrameScripts {
 public:
  static FrameScripts& instance();

  // Copies the channel descriptions and their samples, then queues the frame and notes
  // the moment it became available.
  void push(const void* camera, uint32_t frameCounter, const TzaSimScriptChannel* channels, uint32_t count);
  // The oldest scripted frame of the camera, if any.
  bool pop(const void* camera, ScriptedFrame& out);
  // When the newest of the camera's last kStampsKept scripted frames with that counter was
  // queued, in nanoseconds of the steady clock.
  bool stampOf(const void* camera, uint32_t frameCounter, uint64_t& steadyNs);
  void clear();

  static constexpr size_t kStampsKept = 1024;

 private:
  struct Stamp {
    uint32_t frameCounter;
    uint64_t steadyNs;
  };

  std::mutex mutex_;
  std::unordered_map<const void*, std::deque<ScriptedFrame>> queues_;
  std::unordered_map<const void*, std::deque<Stamp>> stamps_;
};

// Builds the registered frame of a script (throws std::bad_alloc; nothing leaks then).
TZA_Frame* buildScriptedFrame(const ScriptedFrame& script, uint64_t timestampUs);

}  // namespace tzasim
