// Helpers shared by the tests of the simulated camera library.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TzaCamLib.h"
#include "TzaSimControl.h"

namespace tzasim_test {

// Small cameras that answer discoveries at once: camera 0 on USB (169.254.7.2),
// camera 1 on the network 192.168.1.0/24 (192.168.1.42).
inline const char* const kSmallCameras = "bus=usb,type=0x0101,delay=0,serial=11;bus=net,type=0x0201,delay=0,serial=22";
inline const std::array<uint8_t, 4> kUsbAddress{169, 254, 7, 2};
inline const std::array<uint8_t, 4> kNetAddress{192, 168, 1, 42};

// An ASSERT in a void helper returns from the helper alone: a refused description fails the test,
// but the caller's next lines still run.
inline void configure(const char* cameras, const char* networks = "192.168.1.10/24") {
  ASSERT_EQ(TzaSimConfigure(cameras, networks), TZA_StatusOk) << cameras;
}

// An open handle, closed when the test ends.
class Handle {
 public:
  Handle() = default;
  explicit Handle(TZA_Handle h) : h_(h) {}
  // The source is left with a null handle, so its destructor skips TZAclose and the handle is
  // closed once.
  Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Handle& operator=(Handle&& o) noexcept {
    // The swap hands the handle held so far to o, whose destructor closes it later.
    std::swap(h_, o.h_);
    return *this;
  }
  ~Handle() {
    if (h_) TZAclose(&h_);
  }
  TZA_Handle get() const { return h_; }
  TZA_Handle* out() { return &h_; }
  operator TZA_Handle() const { return h_; }

 private:
  TZA_Handle h_ = nullptr;
};

// The config points into *address without copying the four bytes, so the array has to outlive the
// TZAopen call. A null address leaves these fields as TZAinitConfig set them.
inline TZA_Config cameraConfig(const std::array<uint8_t, 4>* address = nullptr) {
  TZA_Config c;
  TZAinitConfig(&c);
  c.deviceKind = TZA_DeviceKindCamera;
  c.reconnect = 1;
  if (address) {
    c.address = address->data();
    c.addressLength = 4;
  }
  return c;
}

inline TZA_Config fileConfig(const std::string& name, uint16_t accessMode = TZA_AccessFull) {
  TZA_Config c;
  TZAinitConfig(&c);
  c.deviceKind = TZA_DeviceKindStreamFile;
  c.accessMode = accessMode;
  // Borrows the characters of name: the string must stay alive and unchanged until TZAopen has
  // been called with this config.
  c.fileName = name.c_str();
  return c;
}

// Opens a camera (the USB camera without an address) or fails the test.
inline Handle openCamera(const std::array<uint8_t, 4>* address = nullptr) {
  TZA_Config c = cameraConfig(address);
  Handle h;
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
  EXPECT_EQ(TZAopen(&c, h.out()), TZA_StatusOk);
  return h;
}

inline Handle openFile(const std::string& name) {
  TZA_Config c = fileConfig(name);
  Handle h;
  EXPECT_EQ(TZAopen(&c, h.out()), TZA_StatusOk) << name;
  return h;
}

// A frame, given back when it goes out of scope.
class Frame {
 public:
  Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame() { reset(); }
  void reset() {
    if (f_) TZAfreeFrame(&f_);
  }
  TZA_Frame** out() {
    // Gives back the frame of an earlier fetch before its pointer is overwritten, so one Frame can
    // serve several fetches. The old frame is therefore gone even when the new fetch times out.
    reset();
    return &f_;
  }
  TZA_Frame* get() const { return f_; }
  TZA_Frame* operator->() const { return f_; }

 private:
  TZA_Frame* f_ = nullptr;
};

inline TZA_Status fetch(TZA_Handle h, Frame& frame, uint32_t timeoutMs = 2000) {
  return TZAgetFrame(h, frame.out(), timeoutMs);
}

// The camera's control register.
inline uint32_t readControl(TZA_Handle h) {
  uint32_t v = 0;
  EXPECT_EQ(TZAreadRegister(h, TZA_REG_CONTROL, &v, nullptr), TZA_StatusOk);
  return v;
}

inline void writeControl(TZA_Handle h, uint32_t v) {
  ASSERT_EQ(TZAwriteRegister(h, TZA_REG_CONTROL, &v, nullptr), TZA_StatusOk);
}

// nth counts the channels with this id from 0, and is lowered on a match only, since && skips
// nth-- for other ids. With ids 1, 2, 1, a search for id 1 with nth 1 passes index 0 and returns
// index 2. Null when too few match.
inline const TZA_Channel* findChannel(const TZA_Frame* f, uint32_t id, int nth = 0) {
  for (uint8_t i = 0; i < f->channelCount; ++i)
    if (f->channels[i]->id == id && nth-- == 0) return f->channels[i];
  return nullptr;
}

inline std::vector<uint32_t> channelIds(const TZA_Frame* f) {
  std::vector<uint32_t> ids;
  for (uint8_t i = 0; i < f->channelCount; ++i) ids.push_back(f->channels[i]->id);
  return ids;
}

template <class T>
std::vector<T> samples(const TZA_Channel* c) {
  // The division drops an incomplete last sample: 7 bytes read as uint16_t give 3 samples.
  std::vector<T> out(c->dataLength / sizeof(T));
  // memcpy asks no alignment of the channel's data, which a cast to T* would.
  if (!out.empty()) std::memcpy(out.data(), c->data, out.size() * sizeof(T));
  return out;
}

inline TzaSimLiveObjects live() {
  TzaSimLiveObjects l{};
  EXPECT_EQ(TzaSimGetLiveObjects(&l), TZA_StatusOk);
  return l;
}

// A directory of its own under the system's temporary directory, removed with its
// files at the end.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the unique suffix over the six X in place, so this must be a writable array;
    // made points into it, and path_ takes a copy.
    char pattern[] = "/tmp/tzasim_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "/tmp";
  }
  ~TempDir() {
    std::string cmd = "rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) std::perror("rm");
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  return bytes;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Closed before the check below, because a failing ASSERT returns at once and would leave the
  // file open.
  std::fclose(f);
  ASSERT_EQ(written, bytes.size()) << path;
}

// Records `frames` frames of an open camera into `path`.
inline void record(TZA_Handle h, const std::string& path, int frames) {
  TZA_GrabbingConfig g;
  TZAinitGrabbingConfig(&g);
  g.fileName = path.c_str();
  ASSERT_EQ(TZAstartGrabbing(h, &g), TZA_StatusOk);
  for (int i = 0; i < frames; ++i) {
    // Scoped to one round, so each frame is given back before the next is fetched.
    Frame f;
    ASSERT_EQ(fetch(h, f), TZA_StatusOk);
  }
  ASSERT_EQ(TZAstartGrabbing(h, nullptr), TZA_StatusOk);
}

}  // namespace tzasim_test
