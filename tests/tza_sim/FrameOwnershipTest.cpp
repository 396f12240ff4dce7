// Who owns what: frames and channels go back to the library exactly once, also after
// the caller has edited the channel list the way a receiver cleans up a frame.
#include "TzaSimTestSupport.h"

using namespace tzasim_test;

namespace {

// Takes frames from a camera, edits their channel lists and frees them, using the live counters to
// show what is still owed to the library. TZAfreeFrame releases the frame and the channels still
// listed in it; a channel taken off the list is the caller's to free. The fixture configures the
// simulator before opening the camera, as configuring ends open handles.
TZA_Frame* grab(TZA_Handle h) {
  TZA_Frame* f = nullptr;
  EXPECT_EQ(TZAgetFrame(h, &f, 2000), TZA_StatusOk);
  return f;
}

}  // namespace

class TzaSimFrameOwnership : public ::testing::Test {
 protected:
  void SetUp() override {
    configure("bus=usb,type=0x0101,unpaced=1,mode=3");  // distance, amplitude, flags
    h_ = openCamera();
  }
  Handle h_;
};

TEST_F(TzaSimFrameOwnership, FreeFrameGivesBackTheFrameAndItsChannels) {
  TZA_Frame* f = grab(h_);
  ASSERT_EQ(f->channelCount, 3);
  EXPECT_EQ(live().frames, 1u);
  EXPECT_EQ(live().channels, 3u);
  ASSERT_EQ(TZAfreeFrame(&f), TZA_StatusOk);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(live().frames, 0u);
  EXPECT_EQ(live().channels, 0u);
}

TEST_F(TzaSimFrameOwnership, ChannelsRemovedFromTheListAreFreedOnce) {
  TZA_Frame* f = grab(h_);
  // A copy of the pointer, because TZAfreeChannel nulls what it is given. The list keeps the freed
  // address until the shift below overwrites it.
  TZA_Channel* first = f->channels[0];
  ASSERT_EQ(TZAfreeChannel(&first), TZA_StatusOk);
  EXPECT_EQ(first, nullptr);
  f->channels[0] = f->channels[1];
  f->channels[1] = f->channels[2];
  f->channelCount = 2;
  ASSERT_EQ(TZAfreeFrame(&f), TZA_StatusOk);
  EXPECT_EQ(live().channels, 0u);
}

TEST_F(TzaSimFrameOwnership, ChannelTakenOutWithoutFreeingStaysWithTheCaller) {
  TZA_Frame* f = grab(h_);
  TZA_Channel* kept = f->channels[2];
  // Lowering the count takes the third channel off the list, so freeing the frame passes it over.
  f->channelCount = 2;
  ASSERT_EQ(TZAfreeFrame(&f), TZA_StatusOk);
  EXPECT_EQ(live().channels, 1u) << "a leak the counters make visible";
  EXPECT_EQ(kept->id, TZA_ChannelIdPixelFlags);
  EXPECT_EQ(TZAfreeChannel(&kept), TZA_StatusOk);
  EXPECT_EQ(live().channels, 0u);
}

TEST_F(TzaSimFrameOwnership, ForeignAndRepeatedFreesAreRefused) {
  TZA_Frame* f = grab(h_);
  // Copied before the free, which sets f to null; the stale address is needed to try a second
  // free.
  TZA_Frame* again = f;
  TZA_Channel* channel = f->channels[0];
  ASSERT_EQ(TZAfreeFrame(&f), TZA_StatusOk);
  EXPECT_EQ(TZAfreeFrame(&again), TZA_StatusInvalidParameter);
  // This channel went back together with its frame.
  EXPECT_EQ(TZAfreeChannel(&channel), TZA_StatusInvalidParameter);
  TZA_Frame local{};
  TZA_Frame* foreign = &local;
  EXPECT_EQ(TZAfreeFrame(&foreign), TZA_StatusInvalidParameter);
  TZA_Frame* none = nullptr;
  EXPECT_EQ(TZAfreeFrame(&none), TZA_StatusInvalidParameter);
  EXPECT_EQ(TZAfreeFrame(nullptr), TZA_StatusInvalidParameter);
  EXPECT_EQ(TZAfreeChannel(nullptr), TZA_StatusInvalidParameter);
}

TEST_F(TzaSimFrameOwnership, ListEditsBeyondTheFrameAreIgnored) {
  TZA_Frame* f = grab(h_);
  TZA_Channel* listed = f->channels[1];
  f->channels[0] = listed;  // listed twice
  f->channelCount = 200;    // more than the list holds
  TZA_Channel** list = f->channels;
  f->channels = nullptr;  // and the list pointer gone
  ASSERT_EQ(TZAfreeFrame(&f), TZA_StatusOk);
  EXPECT_EQ(live().channels, 1u) << "the overwritten first channel is the caller's leak";
  (void)list;
}
