// The recording of one handle: every frame TZAgetFrame hands out while it runs is
// appended to the stream file. A write failure ends the recording; the next stop
// reports it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "StreamWriter.h"

namespace tzasim {

class Recorder {
 public:
  // TZA_StatusResourceInUse while a recording runs.
  TZA_Status start(const std::string& path, uint32_t maxFrames, const RecordedDevice& device);
  // Finishes the file. TZA_StatusOk also when nothing was recording; TZA_StatusIoError
  // when a write of this recording failed, TZA_StatusOutOfMemory when encoding a frame ran
  // out of memory.
  TZA_Status stop();
  // Never throws: the frame belongs to the caller whatever becomes of the recording.
  void record(const TZA_Frame& frame) noexcept;

 private:
  TZA_Status finishLocked();

  std::mutex mutex_;
  std::unique_ptr<StreamWriter> writer_;
  uint32_t maxFrames_ = 0;
  TZA_Status failure_ = TZA_StatusOk;
};

}  // namespace tzasim
