#ifndef TESTS_LYR_FRAMES_SCRIPTED_STREAM_SUPPORT_H
#define TESTS_LYR_FRAMES_SCRIPTED_STREAM_SUPPORT_H

// A stream of LyrTL.cti over one simulated camera in single-frame mode, so that only the
// frames a test scripts arrive; at the end every frame must be back with the library.

#include "LyrProducerSupport.h"
#include "ScriptedFrames.h"
#include "StreamRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace LyrFramesTest
{
constexpr const char* QUIET_CAMERA = "bus=usb,type=0x0101,delay=0,continuous=0";
constexpr const char* QUIET_CAMERA_ID = "TZA-S8-001001";

inline TzaSimLiveObjects LiveObjects()
{
    TzaSimLiveObjects live{};
    EXPECT_EQ(TzaSimGetLiveObjects(&live), TZA_StatusOk);
    return live;
}

// Every frame and channel the library handed out since `before` went back to it, exactly
// once, but for the frames (of two channels each) whose release the library refused. (A
// refused frame stays with the caller for the rest of the process.)
inline void ExpectEveryFrameGivenBack(const TzaSimLiveObjects& before, uint32_t refused = 0)
{
    const TzaSimLiveObjects live = LiveObjects();
    EXPECT_EQ(live.frames, before.frames + refused);
    EXPECT_EQ(live.channels, before.channels + 2 * refused);
}

class ScriptedStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LyrSupport::ConfigureWorld(QUIET_CAMERA, "");
        live_at_start = LiveObjects();
        consumer.UpdateDevices(500);
        rig.reset(new StreamRig(consumer, QUIET_CAMERA_ID));
    }
    // Unplugged, the camera ends the acquisition thread's frame wait at once, so that the
    // stop does not wait out the frame time-out.
    void TearDown() override
    {
        TzaSimSetConnected(0, 0);
        rig.reset();
        ExpectEveryFrameGivenBack(live_at_start, refused_frames);
    }

    static void Script(const std::vector<Channel>& channels, uint32_t counter)
    {
        const std::vector<TzaSimScriptChannel> script = ToScript(channels);
        ASSERT_EQ(TzaSimScriptFrame(0, counter, script.data(), static_cast<uint32_t>(script.size())), TZA_StatusOk);
    }
    static std::vector<Channel> DistanceAmplitude()
    {
        return {U16(TZA_ChannelIdDistance, 4, 2, Filled<uint16_t>(8, 1000)),
                U16(TZA_ChannelIdAmplitude, 4, 2, Filled<uint16_t>(8, 2920))};
    }
    uint64_t Started() { return rig->StreamInfo<uint64_t>(STREAM_INFO_NUM_STARTED); }

    LyrSupport::LyrConsumer consumer;
    std::unique_ptr<StreamRig> rig;
    TzaSimLiveObjects live_at_start{};
    uint32_t refused_frames = 0;
};

} // namespace LyrFramesTest

#endif
