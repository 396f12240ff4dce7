#include "WorldDescription.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

#include "DeviceCatalogue.h"

namespace tzasim {
namespace {

uint32_t toU32(const IPv4& a) { return (uint32_t{a[0]} << 24) | (uint32_t{a[1]} << 16) | (uint32_t{a[2]} << 8) | a[3]; }

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Keeps empty parts: "a;" gives "a" and "", and an empty text gives one empty part. Callers
// therefore have to skip or refuse empty parts themselves.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t pos = s.find(sep, start);
    parts.push_back(trim(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start)));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
  return parts;
}

// Decimal, or hexadecimal after "0x"; a leading zero does not mean octal.
bool parseU32(const std::string& text, uint32_t& out) {
  // Signs are refused here because strtoull would accept "-1" and wrap it to a huge value.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
  // Trailing characters fail the end check: a bare "0x" is read as decimal, stops at the 'x' and
  // is refused. `out` is written only on success, so a caller's default survives a failed parse.
  if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool parseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // strtof accepts "inf" and "nan" without setting errno, so the finite check has to refuse them.
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parseBool(const std::string& text, bool& out) {
  // The comma operator assigns first and then returns true: the result says whether the text was
  // valid, `out` holds the value.
  if (text == "1") return out = true, true;
  if (text == "0") return out = false, true;
  return false;
}

// "a/b/c" or "a.b.c" into three numbers.
bool parseTriple(const std::string& text, char sep, std::array<uint32_t, 3>& out) {
  std::vector<std::string> parts = split(text, sep);
  if (parts.size() != 3) return false;
  // A bad later part leaves the earlier numbers already stored, so `out` is usable only when the
  // result is true.
  for (size_t i = 0; i < 3; ++i)
    if (!parseU32(parts[i], out[i])) return false;
  return true;
}

bool parseNetworks(const std::string& text, std::vector<NetworkDescription>& out, std::string& error) {
  for (const std::string& entry : split(text, ';')) {
    // Skipping empty entries allows a trailing ';' and makes an empty text mean a host without
    // networks.
    if (entry.empty()) continue;
    size_t slash = entry.find('/');
    NetworkDescription net;
    uint32_t prefix = 24;
    // Without a slash, substr takes the whole entry and the prefix stays 24. The range 1..30
    // leaves at least two host bits, so the broadcast address differs from usable host addresses.
    if (!parseIPv4(entry.substr(0, slash), net.local) ||
        (slash != std::string::npos && (!parseU32(entry.substr(slash + 1), prefix) || prefix < 1 || prefix > 30))) {
      error = "network '" + entry + "' is not an address/prefix (prefix 1..30)";
      return false;
    }
    net.prefixLength = static_cast<uint8_t>(prefix);
    out.push_back(net);
  }
  return true;
}

bool applyKey(CameraDescription& cam, const std::string& key, const std::string& value, std::string& error) {
  // Dereferenced unchecked: parseCamera must have found the device type in the catalogue before it
  // applies any key.
  const DeviceModel& model = *findDeviceModel(cam.deviceType);
  SettingValue sv;
  // Settings pass the camera's own limits: a description cannot hold a value the
  // camera would refuse.
  auto setting = [&](Setting which, bool parsed) {
    if (!parsed) {
      error = "bad value in " + key + "=" + value;
      return false;
    }
    if (writeSetting(cam.settings, model, which, sv) != TZA_StatusOk) {
      error = key + "=" + value + " is not a setting a " + model.model + " accepts";
      return false;
    }
    return true;
  };
  // The parse is an argument, so it has filled `sv` before the lambda's body hands it to
  // writeSetting. Each key must fill the member its setting uses, `u` for integers and `f` for
  // floats.
  if (key == "mode") return setting(Setting::FrameMode, parseU32(value, sv.u));
  if (key == "fps") return setting(Setting::FrameRate, parseFloat(value, sv.f));
  if (key == "integration") return setting(Setting::IntegrationTime, parseU32(value, sv.u));
  if (key == "modulation") return setting(Setting::ModulationFrequency, parseU32(value, sv.u));
  if (key == "offset") return setting(Setting::GlobalOffset, parseFloat(value, sv.f));

  bool ok = true;
  if (key == "model") {
    // parseWorldDescription searches the whole entry for "ip=", so a model text such as "ip=x"
    // would pass for a given address if '=' were allowed here.
    ok = value.find('=') == std::string::npos;
    // An empty value removes the model altogether instead of storing an empty string.
    cam.model = value.empty() ? std::nullopt : std::optional<std::string>(value);
  } else if (key == "serial") {
    ok = parseU32(value, cam.serial);
  } else if (key == "fw") {
    ok = parseTriple(value, '.', cam.firmware);
  } else if (key == "version") {
    // The last two numbers must fit in a byte, the first may use 32 bits: "2.3.1" passes,
    // "2.256.1" does not.
    ok = parseTriple(value, '.', cam.deviceVersion) && cam.deviceVersion[1] <= 0xFF && cam.deviceVersion[2] <= 0xFF;
  } else if (key == "ip") {
    ok = parseIPv4(value, cam.address);
  } else if (key == "ports") {
    std::array<uint32_t, 3> p{};
    ok = parseTriple(value, '/', p) && p[0] <= 0xFFFF && p[1] <= 0xFFFF && p[2] <= 0xFFFF;
    // The narrowing casts also run after a failed check, but then the false result rejects the
    // whole description.
    cam.controlPort = static_cast<uint16_t>(p[0]);
    cam.dataPort = static_cast<uint16_t>(p[1]);
    cam.eventPort = static_cast<uint16_t>(p[2]);
  } else if (key == "continuous") {
    ok = parseBool(value, cam.continuous);
  } else if (key == "unpaced") {
    ok = parseBool(value, cam.unpaced);
  } else if (key == "delay") {
    ok = parseU32(value, cam.discoveryDelayMs) && cam.discoveryDelayMs <= 60000;
  } else if (key == "temps") {
    std::array<uint32_t, 3> t{};
    ok = parseTriple(value, '/', t);
    cam.tempSensor = t[0];
    cam.tempMainboard = t[1];
    cam.tempIllumination = t[2];
  } else {
    error = "unknown key '" + key + "'";
    return false;
  }
  if (!ok) error = "bad value in " + key + "=" + value;
  return ok;
}

bool parseCamera(const std::string& entry, CameraDescription& cam, bool unpacedDefault, std::string& error) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& item : split(entry, ',')) {
    // Only the first '=' separates, so later ones stay in the value. An empty item, as left by a
    // trailing ',', has none and is an error.
    size_t eq = item.find('=');
    if (eq == std::string::npos) {
      error = "'" + item + "' is not key=value";
      return false;
    }
    pairs.emplace_back(trim(item.substr(0, eq)), trim(item.substr(eq + 1)));
  }
  // bus and type first: every other default depends on them.
  std::string bus, type;
  for (const auto& [k, v] : pairs) {
    if (k == "bus") bus = v;
    if (k == "type") type = v;
  }
  if (bus == "usb") {
    cam.interfaceKind = TZA_InterfaceUsb;
  } else if (bus == "net") {
    cam.interfaceKind = TZA_InterfaceNetwork;
  } else {
    error = "bus must be usb or net";
    return false;
  }
  const DeviceModel* model = nullptr;
  // The lookup runs only after the number has parsed, and a successful one is what applyKey relies
  // on.
  if (!parseU32(type, cam.deviceType) || (model = findDeviceModel(cam.deviceType)) == nullptr) {
    error = "type '" + type + "' is not a device type of the catalogue";
    return false;
  }
  cam.model = std::string(model->model);
  cam.settings.frameMode = model->defaultFrameMode;
  // The default is 30, lowered to the model's maximum: a maximum of 20 gives 20, one of 60 gives
  // 30.
  cam.settings.frameRate = model->maxFrameRate < 30.0f ? model->maxFrameRate : 30.0f;
  cam.settings.selection.codes[0] = TZA_ChannelSelectDistance;
  cam.settings.selection.codes[1] = TZA_ChannelSelectAmplitude;
  cam.settings.selection.count = 2;
  cam.unpaced = unpacedDefault;
  for (const auto& [k, v] : pairs) {
    // Both were consumed above, and applyKey would report them as unknown keys.
    if (k == "bus" || k == "type") continue;
    if (!applyKey(cam, k, v, error)) return false;
  }
  return true;
}

}  // namespace

// Prefix 0 needs its own case because shifting a 32-bit value by 32 is undefined. A prefix of 24
// gives 0xFFFFFF00.
uint32_t NetworkDescription::mask() const { return prefixLength == 0 ? 0 : 0xFFFFFFFFu << (32 - prefixLength); }

IPv4 NetworkDescription::broadcast() const {
  uint32_t b = toU32(local) | ~mask();
  return {static_cast<uint8_t>(b >> 24), static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 8),
          static_cast<uint8_t>(b)};
}

bool NetworkDescription::contains(const IPv4& address) const {
  return (toU32(address) & mask()) == (toU32(local) & mask());
}

bool parseIPv4(const std::string& text, IPv4& out) {
  std::vector<std::string> parts = split(text, '.');
  if (parts.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    uint32_t v;
    // Leading zeros stay decimal, so "010" is 10; the length limit refuses longer padding such as
    // "0010".
    if (parts[i].empty() || parts[i].size() > 3 || !parseU32(parts[i], v) || v > 255) return false;
    out[i] = static_cast<uint8_t>(v);
  }
  return true;
}

bool parseWorldDescription(const std::string& cameras, const std::string& networks, bool unpacedDefault,
                           WorldDescription& out, std::string& error) {
  out = WorldDescription{};
  if (!parseNetworks(networks, out.networks, error)) return false;
  std::set<IPv4> addresses;
  uint32_t usbCount = 0, netCount = 0;
  for (const std::string& entry : split(cameras, ';')) {
    if (entry.empty()) continue;
    CameraDescription cam;
    cam.serial = 1001 + static_cast<uint32_t>(out.cameras.size());
    bool ipGiven = entry.find("ip=") != std::string::npos;
    if (!parseCamera(entry, cam, unpacedDefault, error)) {
      error = "camera '" + entry + "': " + error;
      return false;
    }
    if (cam.interfaceKind == TZA_InterfaceUsb) {
      // Each USB camera is a small point-to-point network of its own.
      uint8_t subnet = static_cast<uint8_t>(7 + usbCount++);
      cam.hostAddress = {169, 254, subnet, 1};
      if (!ipGiven) cam.address = {169, 254, subnet, 2};
    } else if (!ipGiven) {
      if (out.networks.empty()) {
        error = "camera '" + entry + "': a network camera needs ip= when there is no network";
        return false;
      }
      cam.address = out.networks.front().local;
      cam.address[3] = static_cast<uint8_t>(42 + netCount);
    }
    if (cam.interfaceKind == TZA_InterfaceNetwork) ++netCount;
    if (!addresses.insert(cam.address).second) {
      error = "camera '" + entry + "': address already taken by another camera";
      return false;
    }
    out.cameras.push_back(cam);
  }
  return true;
}

}  // namespace tzasim
