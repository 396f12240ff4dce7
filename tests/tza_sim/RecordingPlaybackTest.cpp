// Recording into stream files and playing them back as cameras.
#include <chrono>
#include <future>
#include <thread>

#include "TzaSimTestSupport.h"

using namespace tzasim_test;

namespace {

// Everything a frame carries, to compare a played-back frame with the recorded one.
struct Snapshot {
  uint32_t counter;
  uint64_t timestamp;
  uint32_t mode;
  std::vector<std::vector<uint8_t>> headers;  // each channel's fields before and after the data pointer
  std::vector<std::vector<uint8_t>> data;
  // Comparing whole header bytes also covers channel fields that this test does not name.
  bool operator==(const Snapshot& o) const {
    return counter == o.counter && timestamp == o.timestamp && mode == o.mode && headers == o.headers && data == o.data;
  }
};

// Copies the pixel data and headers out of the frame, so the snapshot holds no pointers into it
// and can be kept after the frame is gone.
Snapshot snapshot(const TZA_Frame& f) {
  Snapshot s{f.frameCounter, f.timestampUs, f.frameMode, {}, {}};
  for (uint8_t i = 0; i < f.channelCount; ++i) {
    // The channel header is copied by value, so clearing its pointer below does not touch the
    // frame itself.
    TZA_Channel c = *f.channels[i];
    const auto* bytes = static_cast<const uint8_t*>(c.data);
    s.data.emplace_back(bytes, bytes + c.dataLength);
    // The buffer address says nothing about the content and can differ between recording and
    // playback. Left in, it would make equal frames compare unequal. It must be cleared after the
    // data was copied through it and before the header bytes are taken.
    c.data = nullptr;
    const auto* raw = reinterpret_cast<const uint8_t*>(&c);
    s.headers.emplace_back(raw, raw + sizeof c);
  }
  return s;
}

float libParam(TZA_Handle h, int32_t id) {
  // No caller here expects -1, so a read that succeeds without writing a value still fails the
  // caller's comparison.
  float v = -1;
  EXPECT_EQ(TZAgetLibParam(h, id, &v), TZA_StatusOk) << id;
  return v;
}

}  // namespace

class TzaSimRecording : public ::testing::Test {
 protected:
  // The serial number and firmware version set here are looked for again in the device record of
  // the recorded file. Unpaced delivery spares the tests from waiting for the frame rate.
  void SetUp() override { configure("bus=usb,type=0x0302,unpaced=1,serial=77,fw=5.6.7"); }
  // Records `n` frames of `mode` into a file and keeps what they carried.
  std::vector<Snapshot> recordFrames(const std::string& path, uint32_t mode, int n) {
    Handle cam = openCamera();
    EXPECT_EQ(TZAsetFrameMode(cam, mode), TZA_StatusOk);
    TZA_GrabbingConfig g;
    // Needed before fileName is set: a grabbing configuration that did not go through the
    // initialiser is refused.
    TZAinitGrabbingConfig(&g);
    g.fileName = path.c_str();
    EXPECT_EQ(TZAstartGrabbing(cam, &g), TZA_StatusOk);
    std::vector<Snapshot> out;
    for (int i = 0; i < n; ++i) {
      Frame f;
      EXPECT_EQ(fetch(cam, f), TZA_StatusOk);
      out.push_back(snapshot(*f.get()));
    }
    // A null configuration stops the recording, so the file is finished before the caller opens it
    // for playback.
    EXPECT_EQ(TZAstartGrabbing(cam, nullptr), TZA_StatusOk);
    return out;
  }
  TempDir dir_;
};

TEST_F(TzaSimRecording, PlaybackReturnsTheRecordedFramesByteForByte) {
  const std::string path = dir_.file("walk.vlkstream");
  const std::vector<Snapshot> recorded = recordFrames(path, TZA_FrameModeXYZAmpColorOverlay, 3);
  Handle play = openFile(path);
  // The loop below fetches as many frames as the file holds and so stays in the first pass. A
  // fourth fetch would start over with a raised counter and match no snapshot.
  ASSERT_EQ(libParam(play, TZA_LibParamPlaybackFrameCount), 3.0f);
  for (const Snapshot& expected : recorded) {
    Frame f;
    ASSERT_EQ(fetch(play, f), TZA_StatusOk);
    EXPECT_TRUE(snapshot(*f.get()) == expected) << "frame " << expected.counter;
  }
}

// Opens the same file twice: once with information access to read the recorded identity, once as a
// full camera to see which calls playback supports. Reads answer from the recorded state, while
// calls that would change the camera report TZA_StatusNotAvailable.
TEST_F(TzaSimRecording, StreamFileIsACameraWithItsDeviceRecord) {
  const std::string path = dir_.file("probe.vlkstream");
  recordFrames(path, TZA_FrameModeDistAmp, 1);
  TZA_Config c = fileConfig(path, TZA_AccessInfo);  // how a discovery probes a file
  Handle probe;
  ASSERT_EQ(TZAopen(&c, probe.out()), TZA_StatusOk);
  TZA_DeviceInfo* info = nullptr;
  ASSERT_EQ(TZAgetDeviceInfo(probe, &info), TZA_StatusOk);
  EXPECT_EQ(info->deviceType, TZA_DeviceTypeQ320C);
  EXPECT_STREQ(info->model, "TZA-Q320C");
  EXPECT_EQ(info->serialNumber, 77u);
  EXPECT_EQ(info->firmwareMajor, 5u);
  EXPECT_EQ(info->firmwareNonFunctional, 7u);
  EXPECT_STREQ(info->streamFileName, path.c_str());
  EXPECT_EQ(info->ipAddress, nullptr);
  EXPECT_EQ(info->interfaceKind, TZA_InterfaceStreamFile);
  // Comes after the last look at info, because the strings checked above are reached through it.
  TZAfreeDeviceInfo(info);

  Handle play = openFile(path);
  EXPECT_EQ(TZAisConnected(play), 1);
  uint32_t mode = 0, version = 0;
  ASSERT_EQ(TZAgetFrameMode(play, &mode), TZA_StatusOk);
  EXPECT_EQ(mode, TZA_FrameModeDistAmp);
  ASSERT_EQ(TZAreadRegister(play, TZA_REG_VERSION_MAJOR, &version, nullptr), TZA_StatusOk);
  EXPECT_EQ(version, 2u) << "registers as they were when recording started";
  EXPECT_EQ(TZAsetFrameMode(play, TZA_FrameModeXYZ), TZA_StatusNotAvailable) << "the frames are recorded";
  EXPECT_EQ(TZAsetIntegrationTime(play, 100), TZA_StatusNotAvailable);
  EXPECT_EQ(TZAwriteCurrentConfigToNvm(play), TZA_StatusNotAvailable);
}

TEST_F(TzaSimRecording, PlaybackLoopsWithRisingCountersUnlessTold) {
  const std::string path = dir_.file("loop.vlkstream");
  const std::vector<Snapshot> recorded = recordFrames(path, TZA_FrameModeDist, 3);
  Handle play = openFile(path);
  std::vector<uint32_t> counters;
  for (int i = 0; i < 7; ++i) {
    Frame f;
    ASSERT_EQ(fetch(play, f), TZA_StatusOk);
    counters.push_back(f->frameCounter);
  }
  // Each new pass adds the last recorded counter plus one, so counters keep rising across the
  // seam. With recorded counters 1, 2, 3 the period is 4, and seven fetches give 1, 2, 3, 5, 6, 7,
  // 9.
  const uint32_t first = recorded[0].counter, period = recorded[2].counter + 1;
  EXPECT_EQ(counters, (std::vector<uint32_t>{first, first + 1, first + 2, first + period, first + period + 1,
                                             first + period + 2, first + 2 * period}));
  // Seven fetches of a three-frame file end one frame into the third pass. Two frames are
  // therefore left, and the third fetch from here meets the end.
  ASSERT_EQ(TZAsetLibParam(play, TZA_LibParamPlaybackLoop, 0.0f), TZA_StatusOk);
  Frame f;
  ASSERT_EQ(fetch(play, f), TZA_StatusOk);
  ASSERT_EQ(fetch(play, f), TZA_StatusOk);
  EXPECT_EQ(fetch(play, f), TZA_StatusNotAvailable) << "end of the recording";

  ASSERT_EQ(TZAsetLibParam(play, TZA_LibParamPlaybackPosition, 1.0f), TZA_StatusOk);
  ASSERT_EQ(fetch(play, f), TZA_StatusOk);
  // Positions count from 0, so 1 selects the second recorded frame. Only the pixel data is
  // compared, which keeps the check independent of counter offsets from earlier passes.
  EXPECT_EQ(snapshot(*f.get()).data, recorded[1].data) << "seeking";
  // Three frames have positions 0 to 2, so 3 is the first one out of range.
  EXPECT_EQ(TZAsetLibParam(play, TZA_LibParamPlaybackPosition, 3.0f), TZA_StatusOutOfRange);
  EXPECT_EQ(TZAsetLibParam(play, TZA_LibParamPlaybackFrameCount, 9.0f), TZA_StatusAccessDenied);
}

// Tests a step in both orders: requested before the fetch, and requested while a fetch is already
// waiting.
TEST_F(TzaSimRecording, PausedPlaybackReleasesOneFramePerSingleStep) {
  const std::string path = dir_.file("step.vlkstream");
  recordFrames(path, TZA_FrameModeDist, 3);
  Handle play = openFile(path);
  EXPECT_EQ(libParam(play, TZA_LibParamPlaybackContinuous), 1.0f) << "plays by default";
  ASSERT_EQ(TZAsetLibParam(play, TZA_LibParamPlaybackContinuous, 0.0f), TZA_StatusOk);
  Frame f;
  EXPECT_EQ(fetch(play, f, 30), TZA_StatusTimeout);

  ASSERT_EQ(TZAsetLibParam(play, TZA_LibParamPlaybackSingleStep, 1.0f), TZA_StatusOk);
  EXPECT_EQ(libParam(play, TZA_LibParamPlaybackSingleStep), 1.0f) << "pending until the frame went out";
  ASSERT_EQ(fetch(play, f), TZA_StatusOk);
  EXPECT_EQ(libParam(play, TZA_LibParamPlaybackSingleStep), 0.0f);
  // The step was used up by the frame before, so playback is paused again.
  EXPECT_EQ(fetch(play, f, 30), TZA_StatusTimeout);

  // The future is declared after play and is therefore destroyed first. Its destructor waits for
  // the thread, so the fetch cannot outlive the handle even if an assertion below leaves the test
  // early.
  auto waiting = std::async(std::launch::async, [&] {
    Frame g;
    return fetch(play, g, 10000);
  });
  // Gives the thread time to block inside the fetch, so that the step has to wake a waiting call.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(TZAsetLibParam(play, TZA_LibParamPlaybackSingleStep, 1.0f), TZA_StatusOk);
  // The fetch itself may wait 10 seconds but the test allows 5, so a missed wake-up fails here
  // instead of passing late.
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), TZA_StatusOk);
  // Two steps released frames 0 and 1, so the position now names frame 2, the next to go out.
  EXPECT_EQ(libParam(play, TZA_LibParamPlaybackPosition), 2.0f);

  ASSERT_EQ(TZAsendReset(play), TZA_StatusOk);
  EXPECT_EQ(libParam(play, TZA_LibParamPlaybackPosition), 0.0f) << "reset rewinds";
}

TEST_F(TzaSimRecording, PlaybackIsPacedByTheRecordedFrameRate) {
  const std::string path = dir_.file("paced.vlkstream");
  {
    Handle cam = openCamera();
    ASSERT_EQ(TZAsetFrameRate(cam, 0.5f), TZA_StatusOk);
    record(cam, path, 2);
  }
  // The fixture configured unpaced delivery, which would hide the recorded rate. Pacing has to be
  // on before the file is opened and played.
  ASSERT_EQ(TzaSimSetUnpaced(0), TZA_StatusOk);
  Handle play = openFile(path);
  float fps = 0;
  ASSERT_EQ(TZAgetFrameRate(play, &fps), TZA_StatusOk);
  EXPECT_EQ(fps, 0.5f);
  Frame f;
  ASSERT_EQ(fetch(play, f), TZA_StatusOk);
  // At 0.5 frames per second the gap is 2000 ms, so a 50 ms wait ends long before the next frame
  // is due.
  EXPECT_EQ(fetch(play, f, 50), TZA_StatusTimeout) << "the next frame is two seconds away";
  ASSERT_EQ(TZAsetLibParam(play, TZA_LibParamUnpaced, 1.0f), TZA_StatusOk);
  // With pacing off the frame is due at once, so even a timeout of zero succeeds.
  EXPECT_EQ(fetch(play, f, 0), TZA_StatusOk);
}

TEST_F(TzaSimRecording, RecordingStartsOnceStopsWithTheHandleAndKnowsItsLimit) {
  Handle cam = openCamera();
  const std::string first = dir_.file("a.vlkstream"), second = dir_.file("b.vlkstream");
  TZA_GrabbingConfig g;
  TZAinitGrabbingConfig(&g);
  g.fileName = first.c_str();
  ASSERT_EQ(TZAstartGrabbing(cam, &g), TZA_StatusOk);
  g.fileName = second.c_str();
  // One handle records into one file at a time. The refused second start must not disturb the
  // first recording, which still has to take the next frame.
  EXPECT_EQ(TZAstartGrabbing(cam, &g), TZA_StatusResourceInUse);
  Frame f;
  ASSERT_EQ(fetch(cam, f), TZA_StatusOk);
  cam = Handle();  // closing ends the recording with a complete file
  Handle play = openFile(first);
  EXPECT_EQ(libParam(play, TZA_LibParamPlaybackFrameCount), 1.0f);

  cam = openCamera();
  // g still names the second file. Its earlier start was refused, so this is the first recording
  // into it.
  g.maxFrames = 2;
  ASSERT_EQ(TZAstartGrabbing(cam, &g), TZA_StatusOk);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(fetch(cam, f), TZA_StatusOk);
  // The camera is still open and was not told to stop. That the file already opens with 2 of the 5
  // fetched frames shows that the limit ended the recording and completed the file.
  Handle limited = openFile(second);
  EXPECT_EQ(libParam(limited, TZA_LibParamPlaybackFrameCount), 2.0f) << "stopped by itself";
  EXPECT_EQ(TZAstartGrabbing(cam, nullptr), TZA_StatusOk) << "stopping twice is harmless";
}

TEST_F(TzaSimRecording, RefusedRecordings) {
  Handle cam = openCamera();
  TZA_GrabbingConfig g;
  TZAinitGrabbingConfig(&g);
  EXPECT_EQ(TZAstartGrabbing(cam, &g), TZA_StatusInvalidParameter) << "no file name";
  g.fileName = "";
  EXPECT_EQ(TZAstartGrabbing(cam, &g), TZA_StatusInvalidParameter);
  g.fileName = "/nonexistent-dir/x.vlkstream";
  EXPECT_EQ(TZAstartGrabbing(cam, &g), TZA_StatusIoError);
  // Zero-initialising is not the same as calling the initialiser: the file name is usable here, so
  // the refusal comes from the missing initialisation.
  TZA_GrabbingConfig raw{};
  raw.fileName = "x.vlkstream";
  EXPECT_EQ(TZAstartGrabbing(cam, &raw), TZA_StatusInvalidParameter) << "not initialised";
}

// Uses playback as the source of a second recording. Counters and timestamps must come through
// unchanged, so the copy has to match the first snapshots and not just look similar.
TEST_F(TzaSimRecording, ReplayedFramesCanBeRecordedAgain) {
  const std::string original = dir_.file("one.vlkstream"), copy = dir_.file("two.vlkstream");
  const std::vector<Snapshot> recorded = recordFrames(original, TZA_FrameModeXYZ, 2);
  {
    Handle play = openFile(original);
    // The scope closes the playback handle before the copy is opened.
    record(play, copy, 2);
  }
  Handle play = openFile(copy);
  for (const Snapshot& expected : recorded) {
    Frame f;
    ASSERT_EQ(fetch(play, f), TZA_StatusOk);
    EXPECT_TRUE(snapshot(*f.get()) == expected);
  }
}
