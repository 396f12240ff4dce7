#include "World.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Log.h"
#include "Malformations.h"
#include "PlaybackDevice.h"
#include "TzaSimControl.h"

namespace tzasim {
namespace {

constexpr size_t kMaxDiscoveries = 64;
constexpr uint16_t kKnownAccessBits = TZA_AccessInfo | TZA_AccessControl;

// Handles are numbers, not addresses: a stale handle can never reach a newer
// object that happens to sit at the same address.
template <class H>
H toHandle(uint64_t id) {
  // The shift leaves the low four bits zero: id 5 becomes 0x50.
  return reinterpret_cast<H>(static_cast<uintptr_t>(id << 4));
}

template <class H>
uint64_t fromHandle(H handle) {
  const auto v = reinterpret_cast<uintptr_t>(handle);
  // toHandle leaves the low four bits clear, so a value with one of them set did not come from it
  // and maps to 0.
  return (v & 0xF) ? 0 : v >> 4;
}

std::string envOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as given; the fallback applies only when it is unset.
  return v ? v : fallback;
}

bool unpacedFromEnvironment() {
  // Unset, empty and "0" mean paced; any other text, even "false", switches pacing off.
  const char* v = std::getenv("TZASIM_UNPACED");
  return v && std::strcmp(v, "0") != 0 && *v != '\0';
}

bool parse(const char* cameras, const char* networks, bool unpaced, WorldDescription& desc, std::string& error) {
  // An argument goes before the environment, and the environment before the built-in default. Only
  // null means not given, so an empty string is parsed as it is.
  const std::string cam = cameras ? cameras : envOr("TZASIM_CAMERAS", kDefaultCameras);
  const std::string net = networks ? networks : envOr("TZASIM_NETWORKS", kDefaultNetworks);
  return parseWorldDescription(cam, net, unpaced, desc, error);
}

IPv4 addressOf(const uint8_t* bytes) { return {bytes[0], bytes[1], bytes[2], bytes[3]}; }

}  // namespace

World& World::instance() {
  // Never destroyed: producer threads may still call in while the process exits.
  static World* world = [] {
    auto* w = new World;
    WorldDescription desc;
    std::string error;
    const bool unpaced = unpacedFromEnvironment();
    if (!parse(nullptr, nullptr, unpaced, desc, error)) {
      // A bad description in the environment does not stop the process: the world starts empty,
      // and configure can still fill it.
      std::fprintf(stderr, "tzasim: %s; simulating no cameras and no networks\n", error.c_str());
      desc = WorldDescription{};
    }
    std::lock_guard<std::mutex> lock(w->mutex_);
    w->installLocked(std::move(desc), unpaced);
    return w;
  }();
  return *world;
}

// Needs mutex_ held. The networks are stored before the cameras because each network camera takes
// its host address from the first network that contains it. A camera outside all of them keeps the
// host address it was described with.
void World::installLocked(WorldDescription desc, bool unpacedDefault) {
  unpacedDefault_ = unpacedDefault;
  networks_ = std::move(desc.networks);
  cameras_.clear();
  for (CameraDescription& cam : desc.cameras) {
    if (cam.interfaceKind == TZA_InterfaceNetwork) {
      for (const NetworkDescription& n : networks_) {
        if (n.contains(cam.address)) {
          cam.hostAddress = n.local;
          break;
        }
      }
    }
    cameras_.push_back(std::make_shared<LiveCamera>(cam));
  }
}

// Needs mutex_ held. The sessions are handed back so that the caller can end them once the lock is
// released; discoveries have nothing to shut down and are dropped.
std::vector<std::shared_ptr<Session>> World::takeSessionsLocked() {
  std::vector<std::shared_ptr<Session>> out;
  for (auto& [id, s] : sessions_) out.push_back(s);
  sessions_.clear();
  discoveries_.clear();
  return out;
}

// Both callers run this without mutex_, after taking the session out of the table, so no new
// lookup can find it. A call that already holds the session can see the end through the closed
// flag, which is raised before the device is detached.
void World::endSession(Session& s) {
  s.closed.store(true);
  s.device->detach(s);
  s.recorder.stop();
}

TZA_Status World::configure(const char* cameras, const char* networks) {
  WorldDescription desc;
  std::string error;
  const bool unpaced = unpacedFromEnvironment();
  // Parsing comes before any change, so a bad description leaves cameras and open handles as they
  // were.
  if (!parse(cameras, networks, unpaced, desc, error)) {
    logLine(kLogError, 0, "TzaSimConfigure: %s", error.c_str());
    return TZA_StatusInvalidParameter;
  }
  std::vector<std::shared_ptr<Session>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Emptying the tables and installing the new world share one lock, so no open can slip in
    // between and attach to an outgoing camera.
    ended = takeSessionsLocked();
    installLocked(std::move(desc), unpaced);
  }
  for (auto& s : ended) endSession(*s);
  return TZA_StatusOk;
}

TZA_Status World::findCamera(const TZA_Config& c, std::shared_ptr<LiveCamera>& out) const {
  if (c.addressLength != 0 && c.addressLength != 4) return TZA_StatusInvalidParameter;
  const bool hasAddress = c.addressLength == 4 && c.address != nullptr && addressOf(c.address) != IPv4{0, 0, 0, 0};
  std::vector<std::shared_ptr<LiveCamera>> matches;
  for (const auto& cam : cameras_) {
    const CameraDescription& desc = cam->description();
    if (hasAddress) {
      if (desc.address == addressOf(c.address) && (c.controlPort == 0 || c.controlPort == desc.controlPort) &&
          (c.dataPort == 0 || c.dataPort == desc.dataPort))
        matches.push_back(cam);
    } else if (desc.interfaceKind == TZA_InterfaceUsb && cam->pluggedIn()) {
      matches.push_back(cam);  // without an address: the USB camera, if there is only one
    }
  }
  if (matches.empty()) return TZA_StatusNotAvailable;
  if (matches.size() > 1) return TZA_StatusAmbiguous;
  out = matches.front();
  return TZA_StatusOk;
}

TZA_Status World::open(const TZA_Config& c, TZA_Handle& handle) {
  if (c.recordSize != sizeof(TZA_Config) || c.layoutRevision != 1) return TZA_StatusInvalidParameter;
  // At least one access bit is required, and an unknown bit is refused rather than ignored.
  if (c.accessMode == 0 || (c.accessMode & ~kKnownAccessBits) != 0) return TZA_StatusInvalidParameter;
  const bool reconnect = c.reconnect != 0;

  if (c.deviceKind == TZA_DeviceKindStreamFile) {
    if (c.fileName == nullptr || *c.fileName == '\0') return TZA_StatusInvalidParameter;
    bool unpaced;
    {
      // Only the flag is copied under this lock; it is released before the file is read, so other
      // calls need not wait for the disk.
      std::lock_guard<std::mutex> lock(mutex_);
      unpaced = unpacedDefault_;
    }
    std::shared_ptr<PlaybackDevice> player;  // reading the file happens outside the lock
    if (TZA_Status s = PlaybackDevice::open(c.fileName, unpaced, player)) return s;
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t id = nextId_++;
    auto session = std::make_shared<Session>(id, player, c.accessMode, reconnect);
    sessions_.emplace(id, session);
    handle = toHandle<TZA_Handle>(id);
    return TZA_StatusOk;
  }
  if (c.deviceKind != TZA_DeviceKindCamera) return TZA_StatusNotImplemented;

  // Held from the search to the table entry, so configure cannot replace the cameras in between.
  std::lock_guard<std::mutex> lock(mutex_);
  std::shared_ptr<LiveCamera> camera;
  if (TZA_Status s = findCamera(c, camera)) return s;
  // An id is used up even if attaching fails; ids are not handed out again, which keeps old
  // handles from matching a new session.
  const uint64_t id = nextId_++;
  auto session = std::make_shared<Session>(id, camera, c.accessMode, reconnect);
  if (TZA_Status s = camera->attach(*session)) return s;
  try {
    sessions_.emplace(id, session);
  } catch (...) {
    // If the table cannot grow, the attachment is undone, since no handle would exist to close
    // this session.
    camera->detach(*session);
    throw;
  }
  handle = toHandle<TZA_Handle>(id);
  return TZA_StatusOk;
}

TZA_Status World::close(TZA_Handle handle) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(fromHandle(handle));
    if (it == sessions_.end()) return TZA_StatusInvalidParameter;
    // Taken out under the lock, so of two threads closing the same handle one gets the session and
    // the other TZA_StatusInvalidParameter.
    s = std::move(it->second);
    sessions_.erase(it);
  }
  endSession(*s);
  return TZA_StatusOk;
}

// The returned pointer keeps the session alive even if another thread closes the handle meanwhile.
// An unknown handle gives null.
std::shared_ptr<Session> World::session(TZA_Handle handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(fromHandle(handle));
  return it == sessions_.end() ? nullptr : it->second;
}

TZA_Status World::startDiscovery(const TZA_DiscoveryConfig& c, TZA_DiscoveryHandle& handle) {
  if (c.recordSize != sizeof(TZA_DiscoveryConfig)) return TZA_StatusInvalidParameter;
  std::lock_guard<std::mutex> lock(mutex_);
  // The network index starts at -1 and stays there when no simulated network has both the given
  // local and broadcast address. Such a discovery still starts, but finds nothing.
  Discovery d{c.interfaceKind, -1, 0, Clock::now()};
  if (c.interfaceKind == TZA_InterfaceNetwork) {
    if (!c.localAddress || c.localAddressLength != 4 || !c.broadcastAddress || c.broadcastAddressLength != 4 ||
        c.callbackPort == 0)
      return TZA_StatusInvalidParameter;
    for (const auto& [id, other] : discoveries_)
      if (other.interfaceKind == TZA_InterfaceNetwork && other.callbackPort == c.callbackPort)
        return TZA_StatusResourceInUse;  // the port answers are sent to is taken
    d.callbackPort = c.callbackPort;
    const IPv4 local = addressOf(c.localAddress), broadcast = addressOf(c.broadcastAddress);
    for (size_t i = 0; i < networks_.size(); ++i)
      if (networks_[i].local == local && networks_[i].broadcast() == broadcast) d.network = static_cast<int>(i);
  } else if (c.interfaceKind != TZA_InterfaceUsb) {
    return TZA_StatusInvalidParameter;
  }
  // Counts USB and network discoveries together; a slot is freed by stopDiscovery or by a new
  // configuration.
  if (discoveries_.size() >= kMaxDiscoveries) return TZA_StatusResourceInUse;
  const uint64_t id = nextId_++;
  discoveries_.emplace(id, d);
  handle = toHandle<TZA_DiscoveryHandle>(id);
  return TZA_StatusOk;
}

TZA_Status World::stopDiscovery(TZA_DiscoveryHandle handle, std::vector<DeviceInfoData>& found, uint32_t& extra) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = discoveries_.find(fromHandle(handle));
  if (it == discoveries_.end()) return TZA_StatusInvalidParameter;
  // Copied because erasing invalidates the iterator. The handle is used up here, so stopping it a
  // second time is refused.
  const Discovery d = it->second;
  discoveries_.erase(it);
  const Clock::time_point now = Clock::now();
  extra = 0;
  for (const auto& cam : cameras_) {
    const CameraDescription& desc = cam->description();
    if (desc.interfaceKind != d.interfaceKind || !cam->pluggedIn()) continue;
    // With a delay of 300 ms, a camera is missing from a discovery stopped after 200 ms and listed
    // from 300 ms on.
    if (d.started + std::chrono::milliseconds(desc.discoveryDelayMs) > now) continue;  // has not answered yet
    IPv4 host = desc.hostAddress;
    if (d.interfaceKind == TZA_InterfaceNetwork) {
      // The stored index still fits networks_, because a new configuration drops all discoveries
      // under the same lock that replaces the networks.
      if (d.network < 0 || !networks_[size_t(d.network)].contains(desc.address)) continue;
      // Reports the side the search ran on, which can differ from the camera's own host address
      // when networks overlap.
      host = networks_[size_t(d.network)].local;
    }
    found.push_back(cam->discoveryInfo(host));
    // One listed camera with this malformation is enough, and several do not add up.
    if (cam->malformations() & TzaSimMalformDiscoveryCount) extra = kExtraDiscoveryCount;
  }
  return TZA_StatusOk;
}

std::vector<NetworkDescription> World::networks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return networks_;
}

std::vector<std::shared_ptr<LiveCamera>> World::cameras(int32_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A negative index selects every camera, and one past the end gives an empty list. The shared
  // pointers stay valid after the lock is released, even if configure replaces the cameras.
  if (index < 0) return cameras_;
  if (size_t(index) >= cameras_.size()) return {};
  return {cameras_[size_t(index)]};
}

uint32_t World::cameraCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<uint32_t>(cameras_.size());
}

void World::setUnpaced(bool unpaced) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Applies to stream files opened later and to the present cameras; playback sessions already
  // open are not touched here. The next configure takes the value from the environment again.
  unpacedDefault_ = unpaced;
  for (const auto& cam : cameras_) cam->setUnpaced(unpaced);
}

uint32_t World::handleCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<uint32_t>(sessions_.size());
}

uint32_t World::discoveryCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<uint32_t>(discoveries_.size());
}

}  // namespace tzasim
