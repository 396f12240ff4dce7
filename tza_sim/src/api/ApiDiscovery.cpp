// Discovery, the host's networks and device-information records.
#include <algorithm>
#include <vector>

#include "ApiGuard.h"
#include "CallLog.h"
#include "ObjectRegistry.h"
#include "TzaCamLib.h"

using namespace tzasim;

TZA_Status TZAstartDiscoveryEx(const TZA_DiscoveryConfig* config, TZA_DiscoveryHandle* discovery) {
  logCall(Op::StartDiscovery, [&] { return describeDiscovery(config); });
  return guarded(Op::StartDiscovery, [&] {
    if (!config || !discovery) return TZA_StatusInvalidParameter;
    return World::instance().startDiscovery(*config, *discovery);
  });
}

TZA_Status TZAstopDiscoveryEx(TZA_DiscoveryHandle* discovery, TZA_DeviceInfo** devices, uint16_t* count) {
  logCall(Op::StopDiscovery, [&] { return "capacity=" + (count ? std::to_string(*count) : std::string("null")); });
  return guarded(Op::StopDiscovery, [&] {
    if (!discovery || !count) return TZA_StatusInvalidParameter;
    // `count` works both ways: room in `devices` on entry, number reported on return. With a
    // capacity of 4 and an `extra` of 2 it returns 6, however many records were filled; the result
    // is capped at 0xFFFF.
    const uint16_t capacity = *count;
    // A null array is accepted with capacity 0, which ends the discovery without fetching any
    // record.
    if (capacity > 0 && !devices) return TZA_StatusInvalidBuffer;
    std::vector<DeviceInfoData> found;
    uint32_t extra = 0;
    // On failure the caller's handle and count stay untouched. After success the handle is cleared
    // before any record is created, so a later allocation failure does not bring the discovery
    // back.
    if (TZA_Status s = World::instance().stopDiscovery(*discovery, found, extra)) return s;
    *discovery = nullptr;
    // Devices beyond the capacity are dropped: five found with room for three fills three.
    const size_t filled = std::min<size_t>(found.size(), capacity);
    ObjectRegistry& registry = ObjectRegistry::instance();
    for (size_t i = 0; i < filled; ++i) {
      try {
        devices[i] = registry.newDeviceInfo(found[i]);
      } catch (...) {
        // Gives back the records made so far, so a failure halfway leaves none for the caller to
        // free; guarded turns the rethrown exception into a status.
        for (size_t k = 0; k < i; ++k) registry.freeDeviceInfo(devices[k]);
        *count = 0;
        throw;
      }
    }
    // A faulty reply claims more devices than the caller has room for.
    *count = static_cast<uint16_t>(std::min<size_t>(extra ? size_t(capacity) + extra : filled, 0xFFFF));
    return TZA_StatusOk;
  });
}

TZA_Status TZAgetNetworkBroadcastAddrs(TZA_IPv4Addr** broadcast, TZA_IPv4Addr** local, uint32_t* count) {
  logCall(Op::GetNetworkBroadcastAddrs);
  return guarded(Op::GetNetworkBroadcastAddrs, [&] {
    if (!broadcast || !local || !count) return TZA_StatusInvalidParameter;
    // Works on a copy, so both lists get the same length and content even if the world is
    // reconfigured meanwhile.
    const std::vector<NetworkDescription> nets = World::instance().networks();
    *broadcast = *local = nullptr;
    *count = 0;
    // No networks is a success with null lists and a zero count, which
    // TZAfreeNetworkBroadcastAddrs accepts.
    if (nets.empty()) return TZA_StatusOk;
    ObjectRegistry& registry = ObjectRegistry::instance();
    TZA_IPv4Addr* b = registry.newAddressList(nets.size());
    TZA_IPv4Addr* l;
    try {
      l = registry.newAddressList(nets.size());
    } catch (...) {
      // The first list is not yet visible to the caller, so it would leak if the second allocation
      // failed.
      registry.freeAddressList(b);
      throw;
    }
    // The lists run in parallel: entry i of both describes the same network.
    for (size_t i = 0; i < nets.size(); ++i) {
      const IPv4 bc = nets[i].broadcast();
      std::copy(bc.begin(), bc.end(), b[i].bytes);
      std::copy(nets[i].local.begin(), nets[i].local.end(), l[i].bytes);
    }
    *broadcast = b;
    *local = l;
    *count = static_cast<uint32_t>(nets.size());
    return TZA_StatusOk;
  });
}

TZA_Status TZAfreeNetworkBroadcastAddrs(TZA_IPv4Addr** broadcast, TZA_IPv4Addr** local, uint32_t count) {
  logCall(Op::FreeNetworkBroadcastAddrs, [&] { return "count=" + std::to_string(count); });
  return guarded(Op::FreeNetworkBroadcastAddrs, [&] {
    if (!broadcast || !local) return TZA_StatusInvalidParameter;
    ObjectRegistry& registry = ObjectRegistry::instance();
    TZA_Status status = TZA_StatusOk;
    // A failure on one list does not stop the other from being freed. The last failure is
    // returned, and only a freed list has its pointer cleared; `count` is merely logged.
    for (TZA_IPv4Addr** list : {broadcast, local}) {
      if (!*list) continue;
      if (TZA_Status s = registry.freeAddressList(*list)) {
        status = s;
        continue;
      }
      *list = nullptr;
    }
    return status;
  });
}

TZA_Status TZAgetDeviceInfo(TZA_Handle handle, TZA_DeviceInfo** info) {
  logCall(Op::GetDeviceInfo, [&] { return handleField(handle); });
  // Access::Info lets a probing handle through. The caller gets a new record and returns it with
  // TZAfreeDeviceInfo.
  return withSession(Op::GetDeviceInfo, handle, Access::Info, [&](Session& s) {
    if (!info) return TZA_StatusInvalidParameter;
    *info = ObjectRegistry::instance().newDeviceInfo(s.device->info());
    return TZA_StatusOk;
  });
}

// Takes the pointer by value, so unlike the frame and channel functions it cannot clear the
// caller's copy.
TZA_Status TZAfreeDeviceInfo(TZA_DeviceInfo* info) {
  logCall(Op::FreeDeviceInfo);
  return guarded(Op::FreeDeviceInfo, [&] {
    if (!info) return TZA_StatusInvalidParameter;
    return ObjectRegistry::instance().freeDeviceInfo(info);
  });
}
