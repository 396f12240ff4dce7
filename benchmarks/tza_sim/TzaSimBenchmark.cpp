// Throughput of the simulated camera library with unpaced frames: how fast frames
// can be synthesised, and played back from a stream file, in the sizes the device
// catalogue offers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "TzaCamLib.h"
#include "TzaSimControl.h"

namespace {

// Sets up the simulated world first, because the open that follows takes its camera from it. The
// config keeps the defaults of TZAinitConfig, and the caller closes the returned handle.
TZA_Handle openUsbCamera(benchmark::State& state, const std::string& cameras) {
  if (TzaSimConfigure(cameras.c_str(), "") != TZA_StatusOk) state.SkipWithError("configure");
  TZA_Config c;
  TZAinitConfig(&c);
  TZA_Handle h = nullptr;
  if (TZAopen(&c, &h) != TZA_StatusOk) state.SkipWithError("open");
  return h;
}

uint64_t frameBytes(const TZA_Frame* f) {
  uint64_t n = 0;
  for (uint8_t i = 0; i < f->channelCount; ++i) n += f->channels[i]->dataLength;
  return n;
}

// Timed loop of both benchmarks: one iteration is one frame fetched, measured and released, so
// items per second reads as frames per second. A failed fetch ends the run with an error.
void fetchLoop(benchmark::State& state, TZA_Handle h) {
  uint64_t bytes = 0;
  for (auto _ : state) {
    TZA_Frame* f = nullptr;
    if (TZAgetFrame(h, &f, 1000) != TZA_StatusOk) {
      state.SkipWithError("TZAgetFrame");
      break;
    }
    // Sums the channel lengths while the frame is still held, since TZAfreeFrame gives it back.
    // Two 8 x 8 channels of 2-byte samples would add 256 bytes.
    bytes += frameBytes(f);
    TZAfreeFrame(&f);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// Argument 0: device type, argument 1: frame mode.
void BM_SyntheticFrame(benchmark::State& state) {
  const std::string cameras =
      "bus=usb,unpaced=1,type=" + std::to_string(state.range(0)) + ",mode=" + std::to_string(state.range(1));
  TZA_Handle h = openUsbCamera(state, cameras);
  fetchLoop(state, h);
  TZAclose(&h);
}
BENCHMARK(BM_SyntheticFrame)
    ->Args({TZA_DeviceTypeS8, TZA_FrameModeDistAmp})
    ->Args({TZA_DeviceTypeQ160, TZA_FrameModeDistAmp})
    ->Args({TZA_DeviceTypeQ160, TZA_FrameModeXYZAmp})
    ->Args({TZA_DeviceTypeV640, TZA_FrameModeXYZAmpFlags})
    ->Args({TZA_DeviceTypeQ320C, TZA_FrameModeDistAmpColor})
    ->Unit(benchmark::kMicrosecond);

void BM_Playback(benchmark::State& state) {
  // The process id keeps benchmark processes running side by side from sharing one recording.
  const std::string path = "/tmp/tzasim_bench_" + std::to_string(getpid()) + ".vlkstream";
  TZA_Handle cam = openUsbCamera(state, "bus=usb,unpaced=1,type=" + std::to_string(TZA_DeviceTypeQ160) + ",mode=5");
  TZA_GrabbingConfig g;
  TZAinitGrabbingConfig(&g);
  g.fileName = path.c_str();
  g.maxFrames = 16;
  TZAstartGrabbing(cam, &g);
  // Fetches as many frames as maxFrames allows, before the timed loop, so recording stays out of
  // the figure.
  for (int i = 0; i < 16; ++i) {
    TZA_Frame* f = nullptr;
    if (TZAgetFrame(cam, &f, 1000) == TZA_StatusOk) TZAfreeFrame(&f);
  }
  TZAclose(&cam);

  TZA_Config c;
  TZAinitConfig(&c);
  c.deviceKind = TZA_DeviceKindStreamFile;
  c.fileName = path.c_str();
  TZA_Handle play = nullptr;
  if (TZAopen(&c, &play) != TZA_StatusOk) state.SkipWithError("open stream file");
  // The unpaced=1 above went to the recording camera; the playback handle gets its own setting.
  TZAsetLibParam(play, TZA_LibParamUnpaced, 1.0f);
  // The iteration count can exceed the 16 frames requested, so this relies on playback going on
  // after the last one.
  fetchLoop(state, play);
  TZAclose(&play);
  std::remove(path.c_str());
}
BENCHMARK(BM_Playback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
