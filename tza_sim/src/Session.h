// One open handle: the device it is open on, how it was opened, and its recording.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Device.h"
#include "Recorder.h"

namespace tzasim {

class Session {
 public:
  Session(uint64_t id, std::shared_ptr<Device> device, uint16_t accessMode, bool reconnect)
      : id(id), device(std::move(device)), accessMode(accessMode), reconnect(reconnect) {}

  bool canControl() const { return (accessMode & TZA_AccessControl) != 0; }

  const uint64_t id;
  const std::shared_ptr<Device> device;
  const uint16_t accessMode;
  const bool reconnect;
  std::atomic<uint64_t> linkEpoch{0};  // the camera's connection epoch when opened
  std::atomic<bool> closed{false};
  std::atomic<int> logLevel{0};  // library parameter 200
  Recorder recorder;
};

}  // namespace tzasim
