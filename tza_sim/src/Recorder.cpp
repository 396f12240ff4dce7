#include "Recorder.h"

#include <new>

namespace tzasim {

TZA_Status Recorder::start(const std::string& path, uint32_t maxFrames, const RecordedDevice& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (writer_) return TZA_StatusResourceInUse;
  std::unique_ptr<StreamWriter> writer;
  if (TZA_Status s = StreamWriter::create(path, device, writer)) return s;
  writer_ = std::move(writer);
  maxFrames_ = maxFrames;
  failure_ = TZA_StatusOk;
  return TZA_StatusOk;
}

TZA_Status Recorder::finishLocked() {
  TZA_Status s = writer_->finish();
  writer_.reset();
  if (s != TZA_StatusOk) failure_ = s;
  return s;
}

TZA_Status Recorder::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (writer_) finishLocked();
  TZA_Status s = failure_;
  failure_ = TZA_StatusOk;
  return s;
}

void Recorder::record(const TZA_Frame& frame) noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!writer_) return;
  TZA_Status s = TZA_StatusOk;
  try {
    s = writer_->append(frame);
    if (s == TZA_StatusOk && maxFrames_ != 0 && writer_->framesWritten() >= maxFrames_) {
      finishLocked();
      return;
    }
  } catch (const std::bad_alloc&) {
    // The frame still goes to the caller; only the recording ends, as on a write failure.
    s = TZA_StatusOutOfMemory;
  }
  if (s != TZA_StatusOk) {
    failure_ = s;
    writer_.reset();  // the file stays without an end record: unreadable, as it is incomplete
  }
}

}  // namespace tzasim
