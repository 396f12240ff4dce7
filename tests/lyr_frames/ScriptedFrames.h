#ifndef TESTS_LYR_FRAMES_SCRIPTED_FRAMES_H
#define TESTS_LYR_FRAMES_SCRIPTED_FRAMES_H

// Crafted camera frames for the conversion tests: a single simulated camera whose next
// frames a test scripts channel by channel, fetched straight from the library so that
// every frame is the library's own and goes back to it the ordinary way.

#include "TzaCamLib.h"
#include "TzaSimControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace LyrFramesTest
{

struct Channel
{
    uint32_t id = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t format = 0;
    std::vector<uint8_t> bytes;
    uint8_t lens = 0;
    uint32_t flags = 0;
    int64_t length = -1; // the channel's dataLength; -1: the size of `bytes`
    bool null_data = false;
};

template <class T>
std::vector<uint8_t> Bytes(std::initializer_list<T> values)
{
    std::vector<uint8_t> out(values.size() * sizeof(T));
    size_t i = 0;
    for (T v : values)
        std::memcpy(out.data() + sizeof(T) * i++, &v, sizeof(T));
    return out;
}

template <class T>
std::vector<uint8_t> Filled(size_t count, T value)
{
    std::vector<uint8_t> out(count * sizeof(T));
    for (size_t i = 0; i < count; ++i)
        std::memcpy(out.data() + sizeof(T) * i, &value, sizeof(T));
    return out;
}

inline Channel U16(uint32_t id, uint16_t w, uint16_t h, std::vector<uint8_t> bytes)
{
    return Channel{id, w, h, TZA_DataFormatUInt16, std::move(bytes)};
}

inline Channel S16(uint32_t id, uint16_t w, uint16_t h, std::vector<uint8_t> bytes)
{
    return Channel{id, w, h, TZA_DataFormatSInt16, std::move(bytes)};
}

inline std::vector<TzaSimScriptChannel> ToScript(const std::vector<Channel>& channels)
{
    std::vector<TzaSimScriptChannel> script;
    for (const Channel& c : channels)
    {
        TzaSimScriptChannel s{};
        s.id = c.id;
        s.width = c.width;
        s.height = c.height;
        s.dataFormat = c.format;
        s.lensIndex = c.lens;
        s.flags = c.flags;
        s.samples = c.bytes.data();
        s.sampleBytes = static_cast<uint32_t>(c.bytes.size());
        s.dataLength = c.length >= 0 ? static_cast<uint32_t>(c.length) : static_cast<uint32_t>(c.bytes.size());
        s.nullData = c.null_data ? 1 : 0;
        script.push_back(s);
    }
    return script;
}

// One USB camera that delivers only what the test scripts (single-frame mode, never
// triggered); every frame and channel handed out must be back at the end. (Counted from
// the start: a frame an earlier test of the process could not give back stays out.)
class ScriptedCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(TzaSimConfigure("bus=usb,type=0x0101,delay=0,continuous=0", ""), TZA_StatusOk);
        ASSERT_EQ(TzaSimGetLiveObjects(&live_at_start), TZA_StatusOk);
        TZA_Config config;
        ASSERT_EQ(TZAinitConfig(&config), TZA_StatusOk);
        config.deviceKind = TZA_DeviceKindCamera;
        ASSERT_EQ(TZAopen(&config, &handle), TZA_StatusOk);
    }
    void TearDown() override
    {
        TZAclose(&handle);
        TzaSimLiveObjects live{};
        ASSERT_EQ(TzaSimGetLiveObjects(&live), TZA_StatusOk);
        EXPECT_EQ(live.frames, live_at_start.frames) << "frames not given back";
        EXPECT_EQ(live.channels, live_at_start.channels) << "channels not given back";
    }

    TZA_Frame* Fetch(const std::vector<Channel>& channels, uint32_t counter = 7)
    {
        const std::vector<TzaSimScriptChannel> script = ToScript(channels);
        EXPECT_EQ(TzaSimScriptFrame(0, counter, script.data(), static_cast<uint32_t>(script.size())), TZA_StatusOk);
        TZA_Frame* frame = nullptr;
        EXPECT_EQ(TZAgetFrame(handle, &frame, 0), TZA_StatusOk);
        return frame;
    }

    TZA_Handle handle = nullptr;
    TzaSimLiveObjects live_at_start{};
};

} // namespace LyrFramesTest

#endif
