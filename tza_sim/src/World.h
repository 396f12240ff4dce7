// The simulated world: the cameras, the host's networks, the open handles and the
// running discoveries. Built from the environment on first use, rebuilt by
// TzaSimConfigure.
//
// Lock order: the world's lock before a camera's; cameras never call back into
// the world.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "DeviceInfoData.h"
#include "LiveCamera.h"
#include "Session.h"
#include "WorldDescription.h"

namespace tzasim {

class World {
 public:
  static World& instance();

  // Replaces cameras and networks; null texts come from the environment. Every handle
  // and discovery ends.
  TZA_Status configure(const char* cameras, const char* networks);

  TZA_Status open(const TZA_Config& config, TZA_Handle& handle);
  TZA_Status close(TZA_Handle handle);
  std::shared_ptr<Session> session(TZA_Handle handle) const;

  TZA_Status startDiscovery(const TZA_DiscoveryConfig& config, TZA_DiscoveryHandle& handle);
  // The devices that answered; `extra` is how many more a faulty reply claims.
  TZA_Status stopDiscovery(TZA_DiscoveryHandle handle, std::vector<DeviceInfoData>& found, uint32_t& extra);

  std::vector<NetworkDescription> networks() const;

  // Test control: the camera at `index`, or every camera for a negative index; empty
  // when the index is out of range.
  std::vector<std::shared_ptr<LiveCamera>> cameras(int32_t index) const;
  uint32_t cameraCount() const;
  void setUnpaced(bool unpaced);
  uint32_t handleCount() const;
  uint32_t discoveryCount() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Discovery {
    uint32_t interfaceKind;
    int network;  // index into the networks; -1 for USB or an unknown network
    uint16_t callbackPort;
    Clock::time_point started;
  };

  World() = default;
  void installLocked(WorldDescription desc, bool unpacedDefault);
  std::vector<std::shared_ptr<Session>> takeSessionsLocked();
  static void endSession(Session& s);
  TZA_Status findCamera(const TZA_Config& config, std::shared_ptr<LiveCamera>& out) const;

  mutable std::mutex mutex_;
  bool unpacedDefault_ = false;
  std::vector<NetworkDescription> networks_;
  std::vector<std::shared_ptr<LiveCamera>> cameras_;
  std::unordered_map<uint64_t, std::shared_ptr<Session>> sessions_;
  std::unordered_map<uint64_t, Discovery> discoveries_;
  uint64_t nextId_ = 1;
};

}  // namespace tzasim
